// The process's logging bootstrap, the entry's first step: the override file when the log
// root holds one, else a properties file written for the running module; either is handed to
// log4cxx once. A failure of the platform (no documents folder, a file that cannot be written,
// a tree that is another user's) is never shown and never stops the launcher: the start then
// logs nowhere or as log4cxx manages. An allocation that fails is the exception: it raises
// HResultError (E_OUTOFMEMORY) out of these functions, which neither they nor the launcher
// catch, so the start ends there, before COM and the engine. The services are the entry's
// (launcher/Unix/Main.cpp, launcher/Windows/WinMain.cpp), the clock that dates the day's file
// included.
#pragma once

#include "base/Clock.h"
#include "logging/LogConfigurator.h"
#include "logging/LogProperties.h"
#include "platform/FileSystem.h"
#include "platform/LogPlatform.h"
#include "text/MbString.h"

#include <cstdint>

namespace taxlink {

struct LoggingServices {
    LogPlatformApi& platform;
    FileSystemApi& fileSystem;
    ClockApi& clock;
    LogConfigurator& configurator;
};

// Takes the module name from the running executable and configures for the product's version
// (TAXLINK_VERSION, 1.0.0.0 by default; version/ProductVersion.h).
void SetupProcessLogging(const LoggingServices& services);

void ConfigureLogging(const MbString& moduleName, std::int32_t version1, std::int32_t version2,
                      std::int32_t version3, std::int32_t version4,
                      const LoggingServices& services);

// Writes the generated file for today under `logRoot` and gives its path, written or not; an
// empty path when the module's folder or the file belongs to another user (nothing is written
// then, and the file is not to be used). A file that holds today's content already is left
// untouched. `composed`, when given, receives
// what was composed.
MbString WriteLogProperties(const MbString& moduleName, const MbString& logRoot,
                            std::int32_t version1, std::int32_t version2, std::int32_t version3,
                            std::int32_t version4, const LoggingServices& services,
                            LogPropertiesFile* composed = nullptr);

// The properties that configure log4cxx as the generated file does, with the appender's file
// named as log4cxx reaches it.
std::vector<LogProperty> AsLog4cxxProperties(const LogPropertyTable& table,
                                             const std::u16string& logFile);

} // namespace taxlink
