// UTF-16 as the platform's wide characters: UTF-16 on Windows, UTF-32 elsewhere (surrogate
// pairs joined). For libraries that take std::wstring, such as log4cxx.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace taxlink {

inline std::wstring ToWideString(std::u16string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if constexpr (sizeof(wchar_t) == 4) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        wide.push_back(static_cast<wchar_t>(c));
    }
    return wide;
}

} // namespace taxlink
