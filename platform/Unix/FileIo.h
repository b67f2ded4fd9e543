// Whole writes to a file descriptor, for the Linux layers.
#pragma once

#include <string_view>

namespace taxlink::posix {

// Writes all of `bytes`, going on after interruptions and short writes; false on an error.
bool WriteAll(int fd, std::string_view bytes);

} // namespace taxlink::posix
