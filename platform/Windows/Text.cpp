/*
 * Converts between UTF-16 and the calling thread's ANSI code page. Lengths and results pass
 * straight through, so the system's rules hold: a target room of 0 asks for the size needed, and a
 * source length of -1 takes in the terminator.
 */
#include "platform/Native.h"

#include <windows.h>

namespace taxlink::windows {

namespace {

class Win32Text final : public TextApi {
  public:
    int MultiByteToWide(const char* source, int sourceLength, char16_t* target,
                        int targetRoom) override {
        // Without MB_ERR_INVALID_CHARS, bytes that are invalid in the page do not make the call
        // fail.
        return MultiByteToWideChar(CP_THREAD_ACP, 0, source, sourceLength,
                                   reinterpret_cast<wchar_t*>(target), targetRoom);
    }

    int WideToMultiByte(const char16_t* source, int sourceLength, char* target,
                        int targetRoom) override {
        return WideCharToMultiByte(CP_THREAD_ACP, 0, reinterpret_cast<const wchar_t*>(source),
                                   sourceLength, target, targetRoom, nullptr, nullptr);
    }
};

} // namespace

} // namespace taxlink::windows

namespace taxlink::native {
TextApi& Text() {
    static windows::Win32Text text;
    return text;
}
} // namespace taxlink::native
