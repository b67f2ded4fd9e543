// Whole writes to a file descriptor and bounded reads of small files, for the Linux layers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace taxlink::posix {

// Writes all of `bytes`, going on after interruptions and short writes; false on an error.
bool WriteAll(int fd, std::string_view bytes);

enum class FollowLinks { Yes, No };

// The whole content of a regular file of at most `maxBytes`; none for anything else (with
// FollowLinks::No, a symbolic link at the name too). A FIFO or a device is never waited on nor
// read, and a file that is larger is not read past the limit.
std::optional<std::string> ReadSmallRegularFile(const std::string& path, std::size_t maxBytes,
                                                FollowLinks links = FollowLinks::Yes);

} // namespace taxlink::posix
