#include "platform/AnsiText.h"

#include <windows.h>

namespace taxlink {

std::wstring AnsiToWide(std::string_view ansi) {
    if (ansi.empty())
        return {};
    const int length = static_cast<int>(ansi.size());
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, wide.data(), units);
    return wide;
}

} // namespace taxlink
