// The fatal-error notice: a modal error box with a message from the program's string table and
// a fixed second line.
#pragma once

#include "launcher/LauncherServices.h"
#include "text/MbString.h"

#include <cstdint>

namespace taxlink {

// Shows the notice for string `resourceId` and returns once the user has closed it.
void ShowFatalError(const LauncherServices& services, std::uint32_t resourceId);

// Loads string `resourceId` of the program's string table into `out`, converted to the
// thread's ANSI code page. False, with `out` unchanged, when no entry of that id exists or its
// length is 0.
bool LoadStringResource(const LauncherServices& services, std::uint32_t resourceId, MbString& out);

} // namespace taxlink
