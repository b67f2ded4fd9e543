#include "text/MbString.h"

#include "text/HResultError.h"
#include "text/QuickFormat.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <new>

namespace taxlink {

namespace {

// Runs a string operation and turns an allocation failure into the project's own failure.
template <typename Operation> void Guarded(Operation&& operation) {
    try {
        operation();
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    } catch (const std::length_error&) {
        ThrowOutOfMemory();
    }
}

} // namespace

MbString::MbString(const char* text) {
    if (text)
        Assign(text);
}

MbString::MbString(std::string_view text) {
    Assign(text);
}

MbString::MbString(const MbString& other) {
    Assign(other.text_);
}

MbString& MbString::operator=(const MbString& other) {
    if (this != &other)
        Assign(other.text_);
    return *this;
}

MbString& MbString::Assign(std::string_view text) {
    Guarded([&] { text_.assign(text.data(), text.size()); });
    return *this;
}

MbString& MbString::Append(std::string_view text) {
    Guarded([&] { text_.append(text.data(), text.size()); });
    return *this;
}

MbString& MbString::Append(char ch) {
    Guarded([&] { text_.push_back(ch); });
    return *this;
}

MbString& MbString::AppendInt(std::int64_t value) {
    // What "%lld" writes, without the C runtime's formatter (whose code a start need not touch).
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

MbString& MbString::AppendFormat(const char* format, ...) {
    // The common pieces are written here; the C runtime's formatter takes everything else, from
    // the arguments started afresh (a copy of the list just started would cost more than the
    // quick writer).
    std::va_list args;
    va_start(args, format);
    char quick[kQuickFormatCapacity];
    const int quickLength = QuickFormat(format, args, quick);
    va_end(args);
    if (quickLength >= 0)
        return Append(std::string_view(quick, static_cast<std::size_t>(quickLength)));
    va_start(args, format);
    // Measuring uses up a list, so it runs on a copy and `args` stays fresh for the write.
    std::va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed > 0) {
        const std::size_t start = text_.size();
        // A failed resize must not leave before va_end has closed `args`.
        try {
            Guarded([&] { text_.resize(start + static_cast<std::size_t>(needed)); });
        } catch (...) {
            va_end(args);
            throw;
        }
        // vsnprintf writes the terminator too, into the byte that std::string keeps for it.
        std::vsnprintf(&text_[start], static_cast<std::size_t>(needed) + 1, format, args);
    }
    va_end(args);
    return *this;
}

MbString& MbString::ReplaceAll(std::string_view from, std::string_view to,
                               const LeadByteTable& leadBytes) {
    // An empty `from` would match at each position without moving i forward.
    if (from.empty() || text_.size() < from.size())
        return *this;
    // The result is built aside: `from` and `to` may point into this string, and a failed
    // allocation leaves it as it was.
    std::string result;
    Guarded([&] {
        result.reserve(text_.size());
        std::size_t i = 0;
        while (i < text_.size()) {
            if (text_.compare(i, from.size(), from) == 0) {
                result.append(to.data(), to.size());
                i += from.size();
                continue;
            }
            // With 0x81 a lead byte, 0x81 0x5C is copied as one pair, so its 0x5C never matches a
            // backslash. A lead byte at the very end is copied alone.
            const std::size_t width = leadBytes.IsLead(text_[i]) && i + 1 < text_.size() ? 2 : 1;
            result.append(text_, i, width);
            i += width;
        }
    });
    text_.swap(result);
    return *this;
}

MbString MbString::Left(std::size_t count) const {
    return MbString(std::string_view(text_).substr(0, count));
}

// Resizing keeps the earlier bytes and fills new ones with zeros; the pointer lasts until the text
// is next resized or replaced.
char* MbString::Buffer(std::size_t length) {
    Guarded([&] { text_.resize(length); });
    return text_.data();
}

// Only shortens; a larger `length` is ignored.
void MbString::SetLength(std::size_t length) {
    if (length < text_.size())
        text_.resize(length);
}

} // namespace taxlink
