// What every fuzzer shares: a reader that takes typed values off the input, and the check that
// turns a broken property into a crash the fuzzer (or the corpus replay) reports.
#pragma once

#include "base/LeadByteTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace taxlink::fuzz {

// Aborts with the property that failed and the bytes it failed for, so that a replayed corpus
// file fails its test and the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* property, std::string_view detail = {}) {
    std::fprintf(stderr, "property failed: %s\n", property);
    if (!detail.empty()) {
        std::fprintf(stderr, "  bytes:");
        for (unsigned char c : detail)
            std::fprintf(stderr, " %02X", c);
        std::fprintf(stderr, "\n");
    }
    std::abort();
}

inline void Require(bool holds, const char* property, std::string_view detail = {}) {
    if (!holds)
        Fail(property, detail);
}

// Takes values off the front of the fuzzer's input; once it is used up every value is 0 or
// empty, so a short input is still a whole case.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return size_ == 0; }

    std::uint8_t Byte() {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }

    std::uint32_t U32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return value;
    }

    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

    // A text whose length is one byte of the input, then that many bytes.
    std::string Text() { return Bytes(Byte()); }

    std::string Bytes(std::size_t count) {
        count = count < size_ ? count : size_;
        std::string text(reinterpret_cast<const char*>(data_), count);
        data_ += count;
        size_ -= count;
        return text;
    }

    std::string Rest() { return Bytes(size_); }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Code page 932 or a single-byte code page, by one bit of the input.
inline LeadByteTable ChooseLeadBytes(std::uint8_t selector) {
    return selector & 1 ? LeadByteTable::CodePage932() : LeadByteTable::SingleByte();
}

// Where each character starts, walking from the first byte: a lead byte takes the byte after it
// (when there is one) into its character. The last entry is the text's length.
inline std::vector<std::size_t> CharacterStarts(std::string_view text,
                                                const LeadByteTable& leadBytes) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        i += leadBytes.IsLead(text[i]) && i + 1 < text.size() ? 2 : 1;
    }
    starts.push_back(text.size());
    return starts;
}

// "%0*d" written out by hand: the sign, then zeros up to the width, then the digits.
inline std::string ZeroPadded(int width, std::int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    const std::string sign = value < 0 ? "-" : "";
    const std::size_t length = sign.size() + digits.size();
    const auto wanted = static_cast<std::size_t>(width < 0 ? 0 : width);
    return sign + std::string(wanted > length ? wanted - length : 0, '0') + digits;
}

} // namespace taxlink::fuzz
