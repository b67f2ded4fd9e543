#include "platform/AnsiText.h"

#include "platform/Unix/CodeSet.h"
#include "platform/Unix/Owners.h"

#include <cerrno>
#include <iconv.h>

namespace taxlink {

std::wstring AnsiToWide(std::string_view ansi) {
    std::wstring wide;
    const posix::UniqueIconv conversion(
        iconv_open("WCHAR_T", posix::AnsiCodeSet().iconvName.c_str()));
    if (!conversion)
        return wide;
    char* in = const_cast<char*>(ansi.data());
    std::size_t inLeft = ansi.size();
    wchar_t buffer[256];
    while (inLeft > 0) {
        char* out = reinterpret_cast<char*>(buffer);
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(conversion.Get(), &in, &inLeft, &out, &outLeft);
        wide.append(buffer, static_cast<std::size_t>(reinterpret_cast<wchar_t*>(out) - buffer));
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // An invalid or cut-off sequence: one replacement character for its first byte.
            wide += L'\xFFFD';
            ++in;
            --inLeft;
            iconv(conversion.Get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return wide;
}

} // namespace taxlink
