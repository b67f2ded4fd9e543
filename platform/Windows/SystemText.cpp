/*
 * Turns the system's UTF-16 into UTF-8. ErrorMeaning fetches a message, trims its end and hands it
 * to Utf8, which measures first and converts second.
 */
#include "platform/Windows/SystemText.h"

#include "platform/Windows/Owners.h"

namespace taxlink::windows {

std::string Utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    // A failed measuring call returns 0, and the empty string then goes back as it is.
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                            size, nullptr, nullptr);
    return out;
}

std::string ErrorMeaning(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length =
        FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                       reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0)
        length =
            FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER leaves the buffer to the caller, so it needs an owner before
    // anything below can throw.
    const UniqueLocalMemory buffer(text);
    std::wstring message(text ? text : L"", length);
    // "Access is denied.\r\n" loses three characters and becomes "Access is denied".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return message.empty() ? "no text for this code" : Utf8(message);
}

} // namespace taxlink::windows
