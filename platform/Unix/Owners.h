// Owners of the Linux layer's handles: file descriptors, open directory streams and loaded
// libraries.
#pragma once

#include "base/UniqueResource.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

namespace taxlink::posix {

// Zero is a valid descriptor, so the empty value has to be -1 and IsValid accepts 0.
struct FdTraits {
    using Handle = int;
    static constexpr int None() noexcept { return -1; }
    static constexpr bool IsValid(int fd) noexcept { return fd >= 0; }
    // On Linux the descriptor is released even when close reports an interruption, so a false
    // result must not lead to a second close: the number may already belong to another thread's
    // file.
    static bool Close(int fd) noexcept { return ::close(fd) == 0; }
};
using UniqueFd = UniqueResource<FdTraits>;

struct DirTraits {
    using Handle = DIR*;
    static constexpr DIR* None() noexcept { return nullptr; }
    static constexpr bool IsValid(DIR* dir) noexcept { return dir != nullptr; }
    // closedir also closes the descriptor beneath the stream, so that descriptor must not have a
    // UniqueFd of its own.
    static bool Close(DIR* dir) noexcept { return ::closedir(dir) == 0; }
};
using UniqueDir = UniqueResource<DirTraits>;

struct LibraryTraits {
    using Handle = void*;
    static constexpr void* None() noexcept { return nullptr; }
    static constexpr bool IsValid(void* library) noexcept { return library != nullptr; }
    // Drops one reference to the library; addresses taken from it must not be used after the last
    // one is gone.
    static bool Close(void* library) noexcept { return ::dlclose(library) == 0; }
};
using UniqueLibrary = UniqueResource<LibraryTraits>;

} // namespace taxlink::posix
