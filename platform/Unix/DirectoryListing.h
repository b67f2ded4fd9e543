// Folders on Linux as the seam lists them: readdir's names and entry types, each entry's status
// read when it is asked for, relative to the folder that was listed.
#pragma once

#include "platform/FileSystem.h"

#include <memory>
#include <system_error>

namespace taxlink::posix {

// The pattern is resolved by text first ("." and ".." components, the current folder), so that
// the folder listed is the one its text names even across a link. A last component without
// wildcards can only match itself: the listing then holds that one entry, by that name, with
// its status. Otherwise it holds every entry of the folder. Errors are errno values.
std::unique_ptr<FolderListing> ListFolder(const char* pattern, std::error_code& error);

// The status of `name` in the folder `folder` (a descriptor, or AT_FDCWD): a link's target, a
// broken link as itself.
bool StatusAt(int folder, const char* name, EntryStatus& status);

} // namespace taxlink::posix
