// Readable test names for byte strings: bytes outside printable ASCII as \xNN.
#pragma once

#include <string>

namespace taxlink::testing {

inline std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x21 && b < 0x7F && c != '\\') {
            out += c;
        } else {
            static const char kDigits[] = "0123456789ABCDEF";
            out += "\\x";
            out += kDigits[b >> 4];
            out += kDigits[b & 15];
        }
    }
    return out;
}

} // namespace taxlink::testing
