/*
 * Passes on the system's own command-line strings without copying them. The wide one is handed out
 * as char16_t, which needs wchar_t to be of the same size, as the static_assert checks.
 */
#include "platform/Windows/Process.h"

#include <windows.h>

namespace taxlink::windows {

namespace {

class Win32Process final : public ProcessApi {
  public:
    const char* CommandLine() override { return GetCommandLineA(); }
    const char16_t* WideCommandLine() override {
        static_assert(sizeof(wchar_t) == sizeof(char16_t));
        return reinterpret_cast<const char16_t*>(GetCommandLineW());
    }
};

} // namespace

} // namespace taxlink::windows

namespace taxlink::native {
ProcessApi& Process() {
    static windows::Win32Process process;
    return process;
}
} // namespace taxlink::native
