// The era names in UTF-8 and UTF-16 say what their code page 932 bytes say.
#include "calendar/EraTable.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace taxlink {
namespace {

// Code page 932 bytes as the system's own conversion reads them.
std::u16string FromCodePage932(std::string_view bytes) {
    // Stays empty when the conversion fails, so the caller's comparison with a two-unit name fails
    // too.
    std::u16string out;
#ifdef _WIN32
    wchar_t buffer[64];
    // With MB_ERR_INVALID_CHARS an invalid byte makes the call return 0 instead of substituting a
    // character, and the loop below then adds nothing.
    const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(),
                                          static_cast<int>(bytes.size()), buffer, 64);
    for (int i = 0; i < units; ++i)
        out += static_cast<char16_t>(buffer[i]);
#else
    // Naming the byte order keeps iconv from writing a byte order mark and lets the loop below put
    // the low byte first on any host.
    iconv_t conversion = iconv_open("UTF-16LE", "CP932");
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return out;
    char buffer[64];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* target = buffer;
    std::size_t outLeft = sizeof buffer;
    // iconv moves target past the last byte written, which bounds the loop.
    if (iconv(conversion, &in, &inLeft, &target, &outLeft) != static_cast<std::size_t>(-1))
        for (char* unit = buffer; unit < target; unit += 2)
            out += static_cast<char16_t>(static_cast<unsigned char>(unit[0]) |
                                         static_cast<unsigned char>(unit[1]) << 8);
    iconv_close(conversion);
#endif
    return out;
}

// UTF-16 without surrogates, as UTF-8.
std::string Utf8Of(std::u16string_view text) {
    std::string out;
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | unit >> 6);
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            // For example 0x660E becomes E6 98 8E: the top 4 bits, the middle 6 and the low 6.
            out += static_cast<char>(0xE0 | unit >> 12);
            out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

TEST(EraNames, InUtf16AndUtf8SayWhatTheirCodePage932BytesSay) {
    for (std::size_t era = 0; era < kEraName.size(); ++era) {
        SCOPED_TRACE(era);
        EXPECT_EQ(std::u16string(kEraNameUtf16[era]), FromCodePage932(kEraName[era]));
        EXPECT_EQ(std::string(kEraNameUtf8[era]), Utf8Of(kEraNameUtf16[era]));
        // Also catches an empty name, which would otherwise equal the empty result of a failed
        // conversion.
        EXPECT_EQ(kEraNameUtf16[era].size(), 2u);
    }
}

} // namespace
} // namespace taxlink
