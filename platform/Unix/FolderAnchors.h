// Folders that log4cxx reaches through a descriptor of the process's own
// (/proc/self/fd/N/...): the folder checked is the folder used, whatever happens to its path
// afterwards, and its name is plain ASCII whatever bytes the folder's own name holds.
#pragma once

#include "platform/Unix/Owners.h"

#include <functional>
#include <string>

namespace taxlink::posix {

// Opens the folder again, checked as it was first, when it has been removed; an empty owner
// when it cannot.
using ReopenFolder = std::function<UniqueFd()>;

// Keeps `folder` open for good and gives its descriptor, or -1.
int AnchorFolder(UniqueFd folder, ReopenFolder reopen);

// The prefix of the names that lead through a descriptor: "/proc/self/fd/".
const char* DescriptorFolders();

// A name below an anchored folder, to be reached from the anchor's descriptor itself: what
// "/proc/self/fd/N/name" leads to, without the look-ups through /proc on the way. Any other path
// stays as it is, against the current folder.
struct AnchoredName {
    int at;
    std::string name;
};
AnchoredName ThroughAnchor(const std::string& path);

// When `path` lies in an anchored folder that has been removed since, the descriptor is pointed
// at the folder its reopening gives (made again, owner-only, when it is missing): the same name
// then reaches the folder again, as a plain path would.
void RefreshAnchorOf(const std::string& path);

} // namespace taxlink::posix
