// The platform's own file system, for code that is handed none: an engine built against the
// authors' kit reaches the documents folder, folder creation and the directory search here.
#pragma once

#include "platform/FileSystem.h"

namespace taxlink::native {

// Valid for the life of the process.
FileSystemApi& FileSystem();

} // namespace taxlink::native
