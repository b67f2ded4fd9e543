// Owners of the Windows layer's handles: kernel objects, directory searches and libraries.
#pragma once

#include "base/UniqueResource.h"

#include <windows.h>

namespace taxlink::windows {

// A kernel object (file, mutex, process, thread). Both null and INVALID_HANDLE_VALUE are
// "none", as the functions that make them return one or the other on failure.
struct HandleTraits {
    using Handle = HANDLE;
    static HANDLE None() noexcept { return nullptr; }
    static bool IsValid(HANDLE handle) noexcept {
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
    }
    static bool Close(HANDLE handle) noexcept { return CloseHandle(handle) != 0; }
};
using UniqueHandle = UniqueResource<HandleTraits>;

// A search begun by FindFirstFile.
struct FindTraits {
    using Handle = HANDLE;
    static HANDLE None() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE handle) noexcept {
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
    }
    static bool Close(HANDLE handle) noexcept { return FindClose(handle) != 0; }
};
using UniqueFindHandle = UniqueResource<FindTraits>;

struct LibraryTraits {
    using Handle = HMODULE;
    static HMODULE None() noexcept { return nullptr; }
    static bool IsValid(HMODULE module) noexcept { return module != nullptr; }
    static bool Close(HMODULE module) noexcept { return FreeLibrary(module) != 0; }
};
using UniqueLibrary = UniqueResource<LibraryTraits>;

} // namespace taxlink::windows
