// The multibyte string: a growable, zero-terminated byte string in the process's ANSI code
// page. Paths and messages are held in it. A failed allocation raises HResultError carrying
// E_OUTOFMEMORY.
#pragma once

#include "base/LeadByteTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace taxlink {

class MbString {
  public:
    MbString() = default;
    MbString(const char* text);      // NOLINT: a null text gives the empty string
    MbString(std::string_view text); // NOLINT
    MbString(const MbString& other);
    MbString(MbString&& other) noexcept = default;
    MbString& operator=(const MbString& other);
    MbString& operator=(MbString&& other) noexcept = default;
    ~MbString() = default;

    MbString& Assign(std::string_view text);
    MbString& Append(std::string_view text);
    MbString& Append(char ch);
    // Appends a signed integer in decimal, with a minus sign when negative.
    MbString& AppendInt(std::int64_t value);
    // Appends printf-style formatted text.
    MbString& AppendFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // Replaces every occurrence of `from` that starts on a character boundary, walking the text
    // character by character so that a trail byte never starts a match.
    MbString& ReplaceAll(std::string_view from, std::string_view to,
                         const LeadByteTable& leadBytes);

    // The first `count` bytes (the whole text when it is shorter).
    MbString Left(std::size_t count) const;

    std::size_t Length() const noexcept {
        return text_.size();
    }
    bool Empty() const noexcept {
        return text_.empty();
    }
    const char* CStr() const noexcept {
        return text_.c_str();
    }
    std::string_view View() const noexcept {
        return text_;
    }
    const std::string& Str() const noexcept {
        return text_;
    }

    void Clear() noexcept {
        text_.clear();
    }
    // Makes room for `length` bytes plus the terminator and returns the buffer, for platform
    // calls that write into it; SetLength then fixes the length that was written.
    char* Buffer(std::size_t length);
    void SetLength(std::size_t length);

    friend bool operator==(const MbString& a, const MbString& b) {
        return a.text_ == b.text_;
    }
    friend bool operator!=(const MbString& a, const MbString& b) {
        return a.text_ != b.text_;
    }

  private:
    std::string text_;
};

} // namespace taxlink
