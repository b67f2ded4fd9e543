// The Windows process's own command line.
#pragma once

#include "platform/Process.h"

namespace taxlink::native {

// GetCommandLineW (and GetCommandLineA): intact even where the C runtime's start-up code
// misreads a first argument that begins with a double-byte character.
ProcessApi& Process();

} // namespace taxlink::native
