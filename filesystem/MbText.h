// Character-wise walks over multibyte text. A walk always starts at the first byte, since
// whether a byte is the trail byte of a double-byte character depends on every byte before it;
// so a trail byte (0x5C in 表) is never taken for a separator and no cut splits a character.
#pragma once

#include "base/LeadByteTable.h"
#include "text/MbString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace taxlink {

// The first / last position where `ch` stands as a character of its own, or -1.
std::int32_t FindFirstChar(std::string_view text, char ch, const LeadByteTable& leadBytes);
std::int32_t FindLastChar(std::string_view text, char ch, const LeadByteTable& leadBytes);

// Whether the text ends in `ch` standing as a character of its own.
bool EndsWithChar(std::string_view text, char ch, const LeadByteTable& leadBytes);

// Whether the byte at `position` is the second byte of a double-byte character.
bool IsTrailByteAt(std::string_view text, std::size_t position, const LeadByteTable& leadBytes);

// The first `count` bytes, one more when the cut would split a double-byte character; empty for
// a count of 0 or less, the whole text for a count at or past its length.
MbString SafeLeft(std::string_view text, std::int32_t count, const LeadByteTable& leadBytes);

// Copies at most `count` bytes of `source` into `target` and zero-fills the rest of the
// `count` bytes; writes nothing beyond them. The copy stops at a zero byte, also one that
// follows a lead byte (the lead byte is left out with it); a double-byte character that does not
// fit whole is left out. Returns the number of text bytes copied. `target` needs room for count + 1
// bytes when the caller wants it terminated in every case (its last byte is never written).
std::size_t CopyBounded(char* target, std::string_view source, std::size_t count,
                        const LeadByteTable& leadBytes);

// Compares at most the first `count` bytes; 0 when they are equal, else the sign of the first
// difference (bytes compared unsigned; a text that ends first is the smaller).
int CompareBounded(std::string_view a, std::string_view b, std::size_t count);

// The number of characters; a double-byte character counts one, and so does a lead byte that
// the text ends in.
std::size_t CharCount(std::string_view text, const LeadByteTable& leadBytes);

} // namespace taxlink
