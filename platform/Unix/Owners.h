// Owners of the Linux layer's handles: file descriptors, open directory streams, loaded
// libraries, locale objects, iconv conversions and a child's spawn actions.
#pragma once

#include "base/UniqueResource.h"

#include <dirent.h>
#include <dlfcn.h>
#include <iconv.h>
#include <locale.h>
#include <spawn.h>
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

struct LocaleTraits {
    using Handle = locale_t;
    static constexpr locale_t None() noexcept { return locale_t{}; }
    static constexpr bool IsValid(locale_t locale) noexcept { return locale != locale_t{}; }
    static bool Close(locale_t locale) noexcept {
        ::freelocale(locale);
        return true;
    }
};
using UniqueLocale = UniqueResource<LocaleTraits>;

struct IconvTraits {
    using Handle = iconv_t;
    static iconv_t None() noexcept { return reinterpret_cast<iconv_t>(-1); }
    static bool IsValid(iconv_t conversion) noexcept { return conversion != None(); }
    static bool Close(iconv_t conversion) noexcept { return ::iconv_close(conversion) == 0; }
};
using UniqueIconv = UniqueResource<IconvTraits>;

// The file actions of one posix_spawn, destroyed with the scope. A value the library fills in
// place, not a handle, so it neither moves nor copies.
class SpawnFileActions {
  public:
    SpawnFileActions() noexcept : valid_(::posix_spawn_file_actions_init(&actions_) == 0) {}
    ~SpawnFileActions() {
        if (valid_)
            ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    explicit operator bool() const noexcept { return valid_; }
    posix_spawn_file_actions_t* Get() noexcept { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
    bool valid_;
};

} // namespace taxlink::posix
