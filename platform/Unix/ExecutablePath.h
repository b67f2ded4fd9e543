// The running executable's path as the kernel knows it, for the Linux layers.
#pragma once

#include <optional>
#include <string>

namespace taxlink::posix {

// The absolute path of the running executable; none when it cannot be read whole (a masked
// /proc, a path longer than the kernel hands out), never a cut or relative one.
std::optional<std::string> ExecutablePath();

// The folder of an absolute path, without a trailing separator ("/" for a file at the root).
std::string FolderOf(const std::string& absolutePath);

} // namespace taxlink::posix
