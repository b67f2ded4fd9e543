// The one contact with log4cxx: hand it the process's configuration, once.
#pragma once

#include "platform/SharedLogFile.h"

#include <string>
#include <vector>

namespace taxlink {

struct LogProperty {
    std::string key;      // ASCII
    std::u16string value; // as log4cxx is to understand it, already decoded
};

class LogConfigurator {
  public:
    virtual ~LogConfigurator() = default;

    // Configures from the properties file that log4cxx reaches by `name`.
    virtual void ConfigureFromFile(const std::u16string& name) = 0;
    // Configures from properties given directly, for values that log4cxx would misread in a
    // file (it reads properties files as ISO-8859-1) or would expand ("${...}").
    virtual void ConfigureFromProperties(const std::vector<LogProperty>& properties) = 0;
    // Configures as for a properties file that log4cxx could not read, after one line on stderr
    // naming the file by `path` (the user's path to it, in the process's multibyte code page,
    // not the name log4cxx would reach it by) and why it was refused.
    virtual void RefuseFile(const std::string& path, const std::string& reason) = 0;
    // What log4cxx substitutes for `${name}` before an override's own keys (the environment,
    // and the few names it answers itself); empty when nothing. Both in ISO-8859-1, as log4cxx
    // reads a properties file (a character beyond it becomes '?').
    virtual std::string SystemValue(const std::string& name) = 0;
    // Counts as configured but writes nothing, for a start with no sound place for its log.
    // (Left unconfigured, log4cxx would configure itself from a file in the current folder.)
    virtual void ConfigureWithoutOutput() = 0;
    // Appenders that the configuration gave no encoding write UTF-8 rather than the runtime
    // locale's code set, for a locale that cannot carry text beyond ASCII.
    virtual void EncodeUnsetAsUtf8() = 0;
};

// log4cxx's configurators. Every size-rolled file appender that a configuration asks for is
// the shared one (SharedRollingFileAppender.h), reaching its file through `sharedFiles`, which
// must outlive the process's logging.
class Log4cxxConfigurator final : public LogConfigurator {
  public:
    explicit Log4cxxConfigurator(SharedLogFileApi& sharedFiles) : sharedFiles_(sharedFiles) {}

    void ConfigureFromFile(const std::u16string& name) override;
    void ConfigureFromProperties(const std::vector<LogProperty>& properties) override;
    void RefuseFile(const std::string& path, const std::string& reason) override;
    std::string SystemValue(const std::string& name) override;
    void ConfigureWithoutOutput() override;
    void EncodeUnsetAsUtf8() override;

  private:
    SharedLogFileApi& sharedFiles_;
};

} // namespace taxlink
