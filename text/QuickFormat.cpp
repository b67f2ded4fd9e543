#include "text/QuickFormat.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace taxlink {

namespace {

// Widths up to this many bytes are written here; wider ones are rare and go to the C runtime.
constexpr int kMaxWidth = 64;

// Hands out room in the fixed buffer and says when a piece would not fit.
class BoundedWriter {
  public:
    explicit BoundedWriter(char (&out)[kQuickFormatCapacity]) : out_(out) {}

    // Room for `count` bytes, or null when they do not fit.
    char* Reserve(std::size_t count) {
        if (count > kQuickFormatCapacity - length_)
            return nullptr;
        char* room = out_ + length_;
        length_ += count;
        return room;
    }
    bool Put(char ch) {
        char* room = Reserve(1);
        if (room)
            *room = ch;
        return room != nullptr;
    }
    bool Put(const char* text, std::size_t count) {
        char* room = Reserve(count);
        if (room)
            std::copy_n(text, count, room);
        return room != nullptr;
    }
    int Length() const { return static_cast<int>(length_); }

  private:
    char* out_;
    std::size_t length_ = 0;
};

struct IntegerConversion {
    bool leftJustify = false;
    bool zeroPad = false;
    int width = 0;
};

std::size_t DigitCount(unsigned magnitude) {
    std::size_t count = 1;
    for (; magnitude >= 10; magnitude /= 10)
        ++count;
    return count;
}

constexpr unsigned kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                     100000, 1000000, 10000000, 100000000, 1000000000};

// "00" to "99", so that the digits are written two at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233"
    "34353637383940414243444546474849505152535455565758596061626364656667"
    "6869707172737475767778798081828384858687888990919293949596979899";

// Writes the last `count` decimal digits of `magnitude` before `end`, zeros where it has fewer.
void PutDigitsBefore(char* end, unsigned magnitude, std::size_t count) {
    for (; count >= 2; count -= 2, magnitude /= 100) {
        const char* pair = kDigitPairs + 2 * (magnitude % 100);
        *--end = pair[1];
        *--end = pair[0];
    }
    if (count != 0)
        end[-1] = static_cast<char>('0' + magnitude % 10);
}

// printf's "%d": the sign, then the digits; a width pads with spaces in front, with zeros
// between the sign and the digits under '0', or with spaces behind under '-' (which wins).
bool PutInteger(int value, const IntegerConversion& conversion, BoundedWriter& writer) {
    // The magnitude in unsigned arithmetic, so that INT_MIN has one too.
    auto magnitude = static_cast<unsigned>(value);
    if (value < 0)
        magnitude = 0u - magnitude;
    const std::size_t sign = value < 0 ? 1 : 0;
    const auto width = static_cast<std::size_t>(conversion.width);
    // A value that fits in the width needs no count of its digits (a loop that the varying
    // values would make branch differently each time).
    const bool fitsWidth = width > sign && width - sign < std::size(kPowersOfTen) &&
                           magnitude < kPowersOfTen[width - sign];
    const std::size_t digitCount = fitsWidth ? 0 : DigitCount(magnitude);
    const std::size_t length = fitsWidth ? width : std::max(width, sign + digitCount);
    char* at = writer.Reserve(length);
    if (!at)
        return false;
    if (conversion.zeroPad && !conversion.leftJustify) {
        // The zeros are the digits' own leading zeros.
        if (sign != 0)
            *at = '-';
        PutDigitsBefore(at + length, magnitude, length - sign);
        return true;
    }
    const std::size_t bodyLength = sign + (fitsWidth ? DigitCount(magnitude) : digitCount);
    const std::size_t padding = length - bodyLength;
    if (conversion.leftJustify)
        std::fill_n(at + bodyLength, padding, ' ');
    else
        at = std::fill_n(at, padding, ' ');
    if (sign != 0)
        *at = '-';
    PutDigitsBefore(at + bodyLength, magnitude, bodyLength - sign);
    return true;
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

} // namespace

int QuickFormat(const char* format, std::va_list args, char (&out)[kQuickFormatCapacity]) {
    if (!format)
        return -1;
    BoundedWriter writer(out);
    const char* at = format;
    while (*at != '\0') {
        if (*at != '%') {
            const char* end = std::strchr(at, '%');
            const std::size_t count = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
            if (!writer.Put(at, count))
                return -1;
            at += count;
            continue;
        }
        ++at;
        if (*at == '%') {
            if (!writer.Put('%'))
                return -1;
            ++at;
            continue;
        }
        if (*at == 'c') {
            // The argument is an int, written as the unsigned char it converts to, a zero byte too.
            if (!writer.Put(static_cast<char>(static_cast<unsigned char>(va_arg(args, int)))))
                return -1;
            ++at;
            continue;
        }
        IntegerConversion conversion;
        for (;; ++at) {
            if (*at == '-')
                conversion.leftJustify = true;
            else if (*at == '0')
                conversion.zeroPad = true;
            else
                break;
        }
        if (*at == '*') {
            const int width = va_arg(args, int);
            if (width < -kMaxWidth || width > kMaxWidth)
                return -1;
            if (width < 0)
                conversion.leftJustify = true;
            conversion.width = width < 0 ? -width : width;
            ++at;
        } else {
            for (; IsDigit(*at); ++at) {
                conversion.width = conversion.width * 10 + (*at - '0');
                if (conversion.width > kMaxWidth)
                    return -1;
            }
        }
        if (*at != 'd' && *at != 'i')
            return -1;
        if (!PutInteger(va_arg(args, int), conversion, writer))
            return -1;
        ++at;
    }
    return writer.Length();
}

} // namespace taxlink
