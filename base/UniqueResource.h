// The one owner of an OS handle: closes it exactly once, when it goes out of scope or is reset,
// and moves but never copies. Each platform names its kinds of handle by a traits class with
// the handle's type, its "none" value, whether a value is one, and how it is closed
// (platform/Unix/Owners.h, platform/Windows/Owners.h). The C runtime's streams, the same on
// every platform, have theirs here (UniqueStream).
#pragma once

#include <cstdio>
#include <utility>

namespace taxlink {

template <class Traits> class UniqueResource {
  public:
    using Handle = typename Traits::Handle;

    UniqueResource() noexcept = default;
    explicit UniqueResource(Handle handle) noexcept : handle_(handle) {}
    ~UniqueResource() { Reset(); }

    UniqueResource(UniqueResource&& other) noexcept : handle_(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    Handle Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return Traits::IsValid(handle_); }

    // Gives the handle up without closing it.
    Handle Release() noexcept { return std::exchange(handle_, Traits::None()); }

    // Closes the handle held, if any, and holds `handle` from now on.
    void Reset(Handle handle = Traits::None()) noexcept {
        const Handle old = std::exchange(handle_, handle);
        if (Traits::IsValid(old))
            Traits::Close(old);
    }

    // Closes the handle now; false when there was none or closing it failed (for a file, a
    // write that the system reports only then).
    bool Close() noexcept {
        const Handle old = Release();
        return Traits::IsValid(old) && Traits::Close(old);
    }

  private:
    Handle handle_ = Traits::None();
};

// A stream of the C runtime (fopen, _wfopen); closing it writes out what it buffers.
struct StreamTraits {
    using Handle = std::FILE*;
    static constexpr std::FILE* None() noexcept { return nullptr; }
    static constexpr bool IsValid(std::FILE* stream) noexcept { return stream != nullptr; }
    static bool Close(std::FILE* stream) noexcept { return std::fclose(stream) == 0; }
};
using UniqueStream = UniqueResource<StreamTraits>;

} // namespace taxlink
