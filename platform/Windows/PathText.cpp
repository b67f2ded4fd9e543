/*
 * Converts path text in two passes: the first asks the system for the size, the second fills a
 * buffer of that size. Before NarrowPath uses an ANSI page it asks AnsiCarries, which goes back
 * through WidePath and compares.
 */
#include "platform/Windows/PathText.h"

#include <cstring>

namespace taxlink::windows {

std::wstring WidePath(const char* path, UINT codePage) {
    const int length = static_cast<int>(std::strlen(path));
    if (length == 0)
        return {};
    const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path, length, nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path, length, wide.data(), units);
    return wide;
}

bool NarrowPath(const std::wstring& wide, UINT codePage, char* buffer, std::size_t room) {
    if (room == 0)
        return false;
    buffer[0] = '\0';
    if (wide.empty())
        return true;
    if (codePage != CP_UTF8 && !AnsiCarries(wide))
        return false;
    const int length = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    // `bytes` leaves out the terminator, so an equal room is refused too: 4 bytes of text need a
    // room of 5.
    if (bytes <= 0 || static_cast<std::size_t>(bytes) >= room)
        return false;
    WideCharToMultiByte(codePage, 0, wide.data(), length, buffer, bytes, nullptr, nullptr);
    buffer[bytes] = '\0';
    return true;
}

bool AnsiCarries(const std::wstring& wide) {
    if (wide.empty())
        return true;
    const int length = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(CP_THREAD_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return false;
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, wide.data(), length, narrow.data(), bytes, nullptr,
                        nullptr);
    // A substituted character is no error to the conversion, so the loss shows only on the way
    // back. c_str() also stops at an embedded null, which makes such a name unequal.
    return WidePath(narrow.c_str(), CP_THREAD_ACP) == wide;
}

} // namespace taxlink::windows
