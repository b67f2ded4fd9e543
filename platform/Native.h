// The real platform: one object per seam, valid for the life of the process. Only the entries
// (launcher/*/), the probe, benchmarks and tests pick them up; the libraries get them passed.
// The command line comes from each platform's entry. On Linux the program's resources are data
// its entry hands down (platform/Unix/ProgramResources.h): Com() there activates from no
// manifest and Resources() holds no strings; on Windows both are the image's own.
#pragma once

#include "base/Clock.h"
#include "platform/Com.h"
#include "platform/FileSystem.h"
#include "platform/LogPlatform.h"
#include "platform/NativeFileSystem.h"
#include "platform/Notice.h"
#include "platform/Resources.h"
#include "platform/SharedLogFile.h"
#include "platform/Text.h"

namespace taxlink::native {

ComApi& Com();
TextApi& Text();
ResourceApi& Resources();
NoticeApi& Notice();
// FileSystem(): platform/NativeFileSystem.h.
LogPlatformApi& LogPlatform();
SharedLogFileApi& SharedLogFile();
// The wall clock in the process's time zone.
ClockApi& Clock();

// What the logging bootstrap reaches the user's folders through. On Windows, when the ANSI code
// page cannot carry the documents folder or the program's name exactly, their path text is
// UTF-8 (through the system's UTF-16 interfaces), so that the log lands in the real folder
// under the real name; otherwise, and elsewhere, they are the two above.
LogPlatformApi& LoggingPlatform();
FileSystemApi& LoggingFileSystem();

} // namespace taxlink::native
