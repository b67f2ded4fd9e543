// The absolute form of a path on Linux, formed lexically as the Windows runtime forms it: the
// current folder applied, "." and ".." resolved without asking the file system (a ".." above the
// root stays at the root), repeated slashes joined, a trailing slash kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace taxlink::posix {

// `currentFolder` is used for a relative path and must itself be absolute. False when the
// result, with its terminator, would need more than `room` bytes.
bool LexicalFullPath(std::string_view path, std::string_view currentFolder, std::size_t room,
                     std::string& result);

} // namespace taxlink::posix
