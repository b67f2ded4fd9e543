// Folders reached one component at a time through descriptors: each is opened without following
// a link and checked on the descriptor itself, and the next is opened from it, so nothing can be
// exchanged between the check and the use. What another user can write, or a file system that
// only pretends the files are the user's, is another user's, by the rule of OpenSSH's
// StrictModes for ~/.ssh.
#pragma once

#include "platform/Unix/FileIo.h"
#include "platform/Unix/Owners.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace taxlink::posix {

enum class Reached {
    Opened,  // `fd` holds the folder
    Absent,  // a component is missing (and was not to be made), or a file stands in its place
    Refused, // a component is not the user's own, is a link, or is no folder
};

struct WalkedFolder {
    Reached reached = Reached::Refused;
    UniqueFd fd;
};

// The folder `relative` ('/'-separated components, no "." or "..") below the folder open on
// `at`, every component the user's own; missing ones are made owner-only (0700) when `create`.
// An empty `relative` is the folder at `at` itself, as a descriptor of its own.
WalkedFolder WalkUserFolders(int at, std::string_view relative, bool create);

// The documents folder `documents` (absolute): its nearest existing folder (the home when it is
// missing, reached by its path, links followed: the user's own choice of place) must be the
// user's; the documents folder must also be writable by no one else; missing levels are made
// through descriptors when `create`. Nothing is made, nor anything under it read, before that.
WalkedFolder OpenDocumentsFolder(const std::string& documents, bool create);

// Makes `path` (absolute) and its missing parents, from the root down through descriptors (an
// existing link in it is followed: the path is the caller's), each owner-only (0700). True
// when the folder is there.
bool MakeFolderPath(const std::string& path);

} // namespace taxlink::posix
