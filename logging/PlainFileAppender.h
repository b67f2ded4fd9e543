// log4cxx's plain file appender made safe for the program's starts: it never waits on a pipe or
// a device at its path, and a record it cannot write never reaches the code that logged.
#pragma once

#include "platform/SharedLogFile.h"

namespace taxlink {

// Makes the names a configuration can give log4cxx's plain file appender
// ("org.apache.log4j.FileAppender", "FileAppender") create this appender for the next
// configurations of this process, each readying its file through `sharedFiles` (the platform's,
// or a test's fake), which must outlive them. Options and file layout stay log4cxx's own.
void UsePlainFileAppender(SharedLogFileApi& sharedFiles);

} // namespace taxlink
