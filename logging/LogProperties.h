// The generated log configuration: seven log4j property lines naming one size-rolled file
// appender whose file carries the module's name, a version text and the date of the start.
#pragma once

#include "base/LeadByteTable.h"
#include "calendar/Date.h"
#include "text/MbString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace taxlink {

// ".1.0.0" for 1, 0, 0, 0; the fourth number only when it is not 0.
MbString VersionText(std::int32_t version1, std::int32_t version2, std::int32_t version3,
                     std::int32_t version4);

// One line of the configuration, its value as log4cxx is to understand it (unescaped).
struct LogPropertyLine {
    std::string_view key;
    MbString value;
};

// The seven lines, in file order. Only the appender's file differs between starts and modules.
constexpr std::size_t kLogPropertyCount = 7;
constexpr std::size_t kLogFileProperty = 4;
using LogPropertyTable = std::array<LogPropertyLine, kLogPropertyCount>;

LogPropertyTable LogPropertiesFor(const MbString& logFile);

// The table as the properties file holds it: "key = value" and CR LF per line. Values are
// escaped as the properties format reads them back: every real backslash doubled (a 0x5C trail
// byte stays single), line breaks written as \n and \r so that a name cannot add lines.
MbString RenderLogProperties(const LogPropertyTable& table, const LeadByteTable& leadBytes);

struct LogPropertiesFile {
    MbString path;      // log root + separator + module name + ".ini"
    MbString logFolder; // log root + separator + module name + separator
    MbString logFile;   // the appender's file, unescaped
    LogPropertyTable table;
    MbString content; // the rendered table
};

// Composes the file for `date` without touching the disk.
LogPropertiesFile ComposeLogProperties(const MbString& moduleName, const MbString& logRoot,
                                       std::int32_t version1, std::int32_t version2,
                                       std::int32_t version3, std::int32_t version4,
                                       const IDate& date, char separator,
                                       const LeadByteTable& leadBytes);

} // namespace taxlink
