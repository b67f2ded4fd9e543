/*
 * Answers the NoticeApi interface with ANSI user32 calls, so text and caption go out as bytes in
 * the system's code page and the box's result comes back unchanged. Notice() hands out one static
 * object.
 */
#include "platform/Native.h"

#include <windows.h>

namespace taxlink::windows {

namespace {

class Win32Notice final : public NoticeApi {
  public:
    WindowHandle ActiveWindow() override { return GetActiveWindow(); }

    int ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                       std::uint32_t style) override {
        return MessageBoxA(static_cast<HWND>(owner), text, caption, style);
    }
};

} // namespace

} // namespace taxlink::windows

namespace taxlink::native {
NoticeApi& Notice() {
    static windows::Win32Notice notice;
    return notice;
}
} // namespace taxlink::native
