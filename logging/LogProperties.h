// The generated log configuration: seven log4j property lines naming one size-rolled file
// appender whose file carries the module's name, a version text and the date of the start.
#pragma once

#include "calendar/Date.h"
#include "platform/CodePage.h"
#include "text/MbString.h"

#include <cstdint>

namespace taxlink {

// ".1.0.0" for 1, 0, 0, 0; the fourth number only when it is not 0.
MbString VersionText(std::int32_t version1, std::int32_t version2, std::int32_t version3,
                     std::int32_t version4);

struct LogPropertiesFile {
    MbString path;      // log root + separator + module name + ".ini"
    MbString logFolder; // log root + separator + module name + separator
    MbString logFile;   // the appender's file, unescaped
    MbString content;   // the seven lines, each ending in CR LF
};

// Composes the file for `date` without touching the disk. The folder in the File line has its
// backslashes doubled, walking the text so that a 0x5C trail byte stays single.
LogPropertiesFile ComposeLogProperties(const MbString& moduleName, const MbString& logRoot,
                                       std::int32_t version1, std::int32_t version2,
                                       std::int32_t version3, std::int32_t version4,
                                       const IDate& date, char separator,
                                       const LeadByteTable& leadBytes);

} // namespace taxlink
