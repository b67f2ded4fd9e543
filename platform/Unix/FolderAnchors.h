// Folders that log4cxx reaches through a descriptor of the process's own
// (/proc/self/fd/N/...), for folders whose bytes the runtime locale cannot name.
#pragma once

#include <string>

namespace taxlink::posix {

// Opens `folder` for good and gives its descriptor, or -1.
int AnchorFolder(const std::string& folder);

// When `path` lies in an anchored folder that has been removed since, the descriptor is pointed
// at the folder now at that folder's path, which is made (owner-only) when it is missing: the
// same name then reaches the folder again, as a plain path would.
void RefreshAnchorOf(const std::string& path);

} // namespace taxlink::posix
