// The absolute form of a path on Linux, formed lexically as the Windows runtime forms it: the
// current folder applied, "." and ".." resolved without asking the file system (a ".." above the
// root stays at the root), repeated slashes joined, a trailing slash kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace taxlink::posix {

// `currentFolder` is used for a relative path and must itself be absolute. False when the
// result, with its terminator, would need more than `room` bytes.
bool LexicalFullPath(std::string_view path, std::string_view currentFolder, std::size_t room,
                     std::string& result);

// `path` made absolute against the process's current folder (read only for a relative path),
// as LexicalFullPath forms it: getcwd's errno when the current folder cannot be read,
// ENAMETOOLONG when the result cannot be formed.
std::error_code AbsoluteFromCurrentFolder(const char* path, std::string& absolute);

} // namespace taxlink::posix
