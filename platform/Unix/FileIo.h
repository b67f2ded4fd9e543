// Whole writes to a file descriptor and bounded reads of small files, for the Linux layers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace taxlink::posix {

// Writes all of `bytes`, going on after interruptions and short writes; false on an error.
bool WriteAll(int fd, std::string_view bytes);

enum class FollowLinks { Yes, No };

// The whole content of a regular file of at most `maxBytes`; none for anything else (with
// FollowLinks::No, a symbolic link at the name too). A FIFO or a device is never waited on nor
// read, and a file that is larger is not read past the limit.
std::optional<std::string> ReadSmallRegularFile(const std::string& path, std::size_t maxBytes,
                                                FollowLinks links = FollowLinks::Yes);
// The same for `name` in the folder open on `folder`.
std::optional<std::string> ReadSmallRegularFileAt(int folder, const std::string& name,
                                                  std::size_t maxBytes, FollowLinks links);

// The effective user, asked of the kernel once: the program never changes it, and a start asks
// for it at every level of its folders.
uid_t EffectiveUser();

// Whether an entry is the effective user's and no one else may write it (the rule of OpenSSH's
// StrictModes): a file system that reports every file as the user's with modes open to all
// counts as another user's.
bool IsUsersOwn(const struct stat& status);

enum class UserFileRead { Read, PassedOver, Refused };

// A small regular file read as ReadSmallRegularFile does, and only when it is the user's own
// (IsUsersOwn): Refused when it is someone else's; PassedOver when nothing readable is there (or
// something else than such a file); `content` holds it when Read.
UserFileRead ReadSmallUserFile(const std::string& path, std::size_t maxBytes, std::string& content);

} // namespace taxlink::posix
