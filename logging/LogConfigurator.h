// The one contact with log4cxx: hand it the process's configuration, once.
#pragma once

#include "text/MbString.h"

#include <string>
#include <vector>

namespace taxlink {

struct LogProperty {
    std::string key;      // ASCII
    std::u16string value; // already decoded from the ANSI code page
};

class LogConfigurator {
  public:
    virtual ~LogConfigurator() = default;

    // Configures from a properties file named in the ANSI code page.
    virtual void ConfigureFromFile(const MbString& path) = 0;
    // Configures from properties given directly, for values that log4cxx would misread in a
    // file (it reads properties files as ISO-8859-1).
    virtual void ConfigureFromProperties(const std::vector<LogProperty>& properties) = 0;
};

// log4cxx's PropertyConfigurator.
LogConfigurator& Log4cxxConfigurator();

} // namespace taxlink
