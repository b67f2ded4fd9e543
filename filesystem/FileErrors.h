// The Windows error numbers the file-system operations leave as the thread's error code, from
// what the seam reports: the Windows layer's own numbers as they are, errno values as Windows
// would give the same failure.
#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <system_error>

namespace taxlink {

// errno's "no such file or directory", which does not tell whether the name or a folder on
// its way is missing; Windows tells (2 or 3), so the caller must find out which.
bool IsMissingEntry(const std::error_code& error);

// The number for `error`; for a missing entry, kErrorFileNotFound.
std::uint32_t WindowsErrorNumber(const std::error_code& error);

} // namespace taxlink
