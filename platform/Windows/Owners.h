// Owners of the Windows layer's handles: kernel objects, directory searches, libraries,
// activation contexts, memory the system allocated for its caller (LocalAlloc) and registry
// keys.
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

// An activation context made by CreateActCtx (its activation is undone apart, by its cookie).
struct ActCtxTraits {
    using Handle = HANDLE;
    static HANDLE None() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE context) noexcept {
        return context != nullptr && context != INVALID_HANDLE_VALUE;
    }
    static bool Close(HANDLE context) noexcept {
        ReleaseActCtx(context);
        return true;
    }
};
using UniqueActCtx = UniqueResource<ActCtxTraits>;

// Memory a system function allocated for its caller (FormatMessage's buffer, for one).
struct LocalMemoryTraits {
    using Handle = HLOCAL;
    static HLOCAL None() noexcept { return nullptr; }
    static bool IsValid(HLOCAL memory) noexcept { return memory != nullptr; }
    static bool Close(HLOCAL memory) noexcept { return LocalFree(memory) == nullptr; }
};
using UniqueLocalMemory = UniqueResource<LocalMemoryTraits>;

// An open registry key.
struct RegistryKeyTraits {
    using Handle = HKEY;
    static HKEY None() noexcept { return nullptr; }
    static bool IsValid(HKEY key) noexcept { return key != nullptr; }
    static bool Close(HKEY key) noexcept { return RegCloseKey(key) == ERROR_SUCCESS; }
};
using UniqueRegistryKey = UniqueResource<RegistryKeyTraits>;

} // namespace taxlink::windows
