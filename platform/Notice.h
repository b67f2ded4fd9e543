// The modal message box that the fatal-error notice shows.
#pragma once

#include <cstdint>

namespace taxlink {

using WindowHandle = void*;

constexpr std::uint32_t kMbIconError = 0x10;

class NoticeApi {
  public:
    virtual ~NoticeApi() = default;

    // The active window attached to the calling thread, or null.
    virtual WindowHandle ActiveWindow() = 0;
    // Shows a modal box with multibyte text (thread's ANSI code page) and returns once it is
    // closed; a null caption asks for the platform's default one. 0 when it could not be shown.
    virtual int ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                               std::uint32_t style) = 0;
};

} // namespace taxlink
