// A look at a shared library before the dynamic loader sees it. The loader trusts what it maps:
// a library cut short kills the process with SIGBUS, and a FIFO blocks it for ever, both
// before the caller could report anything.
#pragma once

#include <string>

namespace taxlink::posix {

enum class LibraryImage {
    Usable,     // a regular file whose ELF headers and loaded segments lie within it
    Missing,    // nothing by that name
    Unreadable, // not a regular file, or not ours to read
    Damaged,    // not a shared library of this machine, or cut short
};

LibraryImage CheckLibraryImage(const std::string& path);

} // namespace taxlink::posix
