/*
 * Finds, counts, cuts and copies multibyte text through one forward walk, which hands a visitor
 * the start of each character, so these operations agree on where characters begin. A visitor
 * leaves its result in a captured local and ends the walk by returning false. CompareBounded alone
 * takes no walk and compares plain bytes.
 */
#include "filesystem/MbText.h"

#include <algorithm>

namespace taxlink {

namespace {

// Calls visit(position) for each position where a character starts, until it returns false.
template <typename Visit>
void WalkCharacters(std::string_view text, const LeadByteTable& leadBytes, Visit&& visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (!visit(i))
            return;
        // A lead byte that ends the text moves i one past the size, so the loop must test with <
        // and not with !=.
        i += leadBytes.IsLead(text[i]) ? 2 : 1;
    }
}

} // namespace

std::int32_t FindFirstChar(std::string_view text, char ch, const LeadByteTable& leadBytes) {
    std::int32_t found = -1;
    WalkCharacters(text, leadBytes, [&](std::size_t i) {
        if (text[i] != ch)
            return true;
        found = static_cast<std::int32_t>(i);
        return false;
    });
    return found;
}

std::int32_t FindLastChar(std::string_view text, char ch, const LeadByteTable& leadBytes) {
    std::int32_t found = -1;
    WalkCharacters(text, leadBytes, [&](std::size_t i) {
        // No early stop: only a walk to the end shows which match is the last.
        if (text[i] == ch)
            found = static_cast<std::int32_t>(i);
        return true;
    });
    return found;
}

bool EndsWithChar(std::string_view text, char ch, const LeadByteTable& leadBytes) {
    // Without the empty test, size() - 1 would wrap and be cast to -1, the "not found" result, and
    // an empty text would seem to end in `ch`.
    return !text.empty() &&
           FindLastChar(text, ch, leadBytes) == static_cast<std::int32_t>(text.size() - 1);
}

bool IsTrailByteAt(std::string_view text, std::size_t position, const LeadByteTable& leadBytes) {
    // Stays true when the walk ends before reaching `position`: in a two-byte text that is one
    // double-byte character, position 1 is never visited. The size test below turns positions past
    // the end to false.
    bool trail = true;
    WalkCharacters(text, leadBytes, [&](std::size_t i) {
        if (i < position)
            return true;
        trail = i != position;
        return false;
    });
    return trail && position < text.size();
}

MbString SafeLeft(std::string_view text, std::int32_t count, const LeadByteTable& leadBytes) {
    if (count <= 0 || text.empty())
        return MbString();
    const std::size_t asked = static_cast<std::size_t>(count);
    if (asked >= text.size())
        return MbString(text);
    // With "a", a double-byte character and "b", a count of 2 falls on the trail byte, so 3 bytes
    // are taken.
    const std::size_t taken = IsTrailByteAt(text, asked, leadBytes) ? asked + 1 : asked;
    return MbString(text.substr(0, taken));
}

std::size_t CopyBounded(char* target, std::string_view source, std::size_t count,
                        const LeadByteTable& leadBytes) {
    std::size_t copied = 0;
    WalkCharacters(source, leadBytes, [&](std::size_t i) {
        // A zero byte ends the text, also where a lead byte would take it as its second byte; a
        // lead byte at the very end of the text is a character of its own.
        const bool pair = leadBytes.IsLead(source[i]) && i + 1 < source.size();
        if (source[i] == '\0' || (pair && source[i + 1] == '\0'))
            return false;
        const std::size_t width = pair ? 2 : 1;
        if (i + width > count)
            return false;
        copied = i + width;
        return true;
    });
    std::copy_n(source.data(), copied, target);
    std::fill(target + copied, target + count, '\0');
    return copied;
}

int CompareBounded(std::string_view a, std::string_view b, std::size_t count) {
    const std::size_t n = std::min({a.size(), b.size(), count});
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Equal so far: "ab" and "abc" give 0 for a count of 2, but -1 for 3.
    if (n == count || a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::size_t CharCount(std::string_view text, const LeadByteTable& leadBytes) {
    std::size_t count = 0;
    WalkCharacters(text, leadBytes, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

} // namespace taxlink
