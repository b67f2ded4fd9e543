// Code-page conversions through iconv, between the locale environment's code set and UTF-16.
// As on Windows without an error flag, an invalid byte sequence is replaced, not a failure.
#include "platform/Text.h"

#include "platform/Unix/CodeSet.h"
#include "platform/Unix/Owners.h"
#include "platform/Unix/TextConversion.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

namespace taxlink::posix {

namespace {

// Converts all of `input`, replacing what cannot be converted by `replacement` (already in the
// target encoding) and skipping one unit of input for it.
bool ConvertAll(const char* to, const char* from, const char* input, std::size_t inputSize,
                std::size_t inputUnit, const std::string& replacement, std::string& output) {
    const UniqueIconv converter(iconv_open(to, from));
    if (!converter)
        return false;
    output.clear();
    char buffer[1024];
    char* in = const_cast<char*>(input);
    std::size_t inLeft = inputSize;
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter.Get(), &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        if (result != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ: an invalid or unconvertible unit; EINVAL: a sequence cut off at the end.
        output += replacement;
        const std::size_t skip = std::min(inputUnit, inLeft);
        in += skip;
        inLeft -= skip;
        iconv(converter.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(converter.Get(), nullptr, nullptr, &out, &outLeft);
    output.append(buffer, static_cast<std::size_t>(out - buffer));
    return true;
}

// The text must end in a zero unit, which is not counted.
std::size_t UnitsUpTo(const char16_t* text) {
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

// True when `codeSet` is UTF-8 and the text is ASCII, which it keeps unit for unit: the
// conversion is then a copy, with no converter to open (and no gconv module to load at a start).
template <typename Unit>
bool IsAsciiInUtf8(const std::string& codeSet, const Unit* text, std::size_t count) {
    if (codeSet != "UTF-8")
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<std::uint32_t>(text[i]) >= 0x80)
            return false;
    return true;
}

bool ToUtf16(const std::string& codeSet, const char* text, std::size_t size, std::u16string& out) {
    if (IsAsciiInUtf8(codeSet, text, size)) {
        out.assign(text, text + size);
        return true;
    }
    const std::string replacement("\xFD\xFF", 2); // U+FFFD, little-endian
    std::string bytes;
    if (!ConvertAll("UTF-16LE", codeSet.c_str(), text, size, 1, replacement, bytes))
        return false;
    out.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return true;
}

bool FromUtf16(const std::string& codeSet, const char16_t* text, std::size_t units,
               std::string& out) {
    if (IsAsciiInUtf8(codeSet, text, units)) {
        out.assign(text, text + units);
        return true;
    }
    std::string bytes(units * 2, '\0');
    for (std::size_t i = 0; i < units; ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return ConvertAll(codeSet.c_str(), "UTF-16LE", bytes.data(), bytes.size(), 2, "?", out);
}

namespace {

class IconvText final : public TextApi {
  public:
    int MultiByteToWide(const char* source, int sourceLength, char16_t* target,
                        int targetRoom) override {
        if (!source || targetRoom < 0 || (targetRoom > 0 && !target))
            return 0;
        // A negative length means terminated text, and its terminator is converted and counted
        // too: "ab" with -1 gives 3, with 2 it gives 2 and no terminator.
        const std::size_t size =
            sourceLength < 0 ? std::strlen(source) + 1 : static_cast<std::size_t>(sourceLength);
        std::u16string wide;
        if (!ToUtf16(AnsiCodeSet().iconvName, source, size, wide))
            return 0;
        return Deliver(wide.data(), wide.size(), target, targetRoom);
    }

    int WideToMultiByte(const char16_t* source, int sourceLength, char* target,
                        int targetRoom) override {
        if (!source || targetRoom < 0 || (targetRoom > 0 && !target))
            return 0;
        const std::size_t units =
            sourceLength < 0 ? UnitsUpTo(source) + 1 : static_cast<std::size_t>(sourceLength);
        std::string bytes;
        if (!FromUtf16(AnsiCodeSet().iconvName, source, units, bytes))
            return 0;
        return Deliver(bytes.data(), bytes.size(), target, targetRoom);
    }

  private:
    template <typename Unit>
    static int Deliver(const Unit* converted, std::size_t count, Unit* target, int targetRoom) {
        // Zero means failure to the caller, and an empty source yields it as well. The upper limit
        // keeps the count within the int returned.
        if (count == 0 || count > static_cast<std::size_t>(INT32_MAX))
            return 0;
        // With no room offered the call is a question: it writes nothing and returns the units
        // needed, bytes for char and UTF-16 units for char16_t.
        if (targetRoom == 0)
            return static_cast<int>(count);
        // Nothing is written when the whole result does not fit, so the target never holds a
        // partial text.
        if (count > static_cast<std::size_t>(targetRoom))
            return 0; // too little room
        std::memcpy(target, converted, count * sizeof(Unit));
        return static_cast<int>(count);
    }
};

} // namespace

} // namespace taxlink::posix

namespace taxlink::native {
TextApi& Text() {
    static posix::IconvText text;
    return text;
}
} // namespace taxlink::native
