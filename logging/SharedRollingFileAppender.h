// log4cxx's size-rolled file appender made safe for a log file that several processes append
// to at once, as every start of one module does with the day's file.
#pragma once

#include "platform/SharedLogFile.h"

namespace taxlink {

// Makes every name a configuration can give log4cxx's size-rolled file appender
// ("org.apache.log4j.RollingFileAppender", "org.apache.log4j.rolling.RollingFileAppender",
// "RollingFileAppender") create the shared appender for the next configurations of this
// process, each reaching its file and the file's lock through `sharedFiles` (the platform's, or
// a test's fake), which must outlive them. Options and file layout stay log4cxx's own.
void UseSharedRollingFileAppender(SharedLogFileApi& sharedFiles);

} // namespace taxlink
