// The multibyte walks, SafeLeft, CopyBounded, CompareBounded and CharCount, under code page 932
// and a single-byte code page, against the character starts worked out one by one.
#include "filesystem/MbText.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace taxlink::fuzz {
namespace {

bool IsStart(const std::vector<std::size_t>& starts, std::size_t position) {
    return std::binary_search(starts.begin(), starts.end() - 1, position);
}

std::int32_t ReferenceFind(std::string_view text, const std::vector<std::size_t>& starts, char ch,
                           bool last) {
    std::int32_t found = -1;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        if (text[starts[k]] != ch)
            continue;
        found = static_cast<std::int32_t>(starts[k]);
        if (!last)
            break;
    }
    return found;
}

// The bytes the bounded copy takes: whole characters up to `count` bytes, none from the first
// zero byte on. A lead byte standing right before that zero may or may not be taken: the text
// ends there for the C runtime, and both readings of a lone lead byte at the end are sound.
void CheckCopy(std::string_view text, std::size_t count, const LeadByteTable& leadBytes,
               const std::string& detail) {
    const std::size_t zero = std::min(text.find('\0'), text.size());
    const std::string_view terminated = text.substr(0, zero);
    const auto starts = CharacterStarts(terminated, leadBytes);
    std::size_t expected = 0;
    for (std::size_t start : starts)
        if (start <= count)
            expected = start;
    const bool loneLeadAtZero = zero < text.size() && expected == zero && zero > 0 &&
                                starts.size() >= 2 && starts[starts.size() - 2] == zero - 1 &&
                                leadBytes.IsLead(text[zero - 1]);

    constexpr char kCanary = '\x5A';
    std::vector<char> target(count + 2, kCanary);
    const std::size_t copied = CopyBounded(target.data(), text, count, leadBytes);
    Require(copied == expected || (loneLeadAtZero && copied == expected - 1),
            "CopyBounded takes whole characters up to the count and stops at a zero byte", detail);
    Require(std::memcmp(target.data(), text.data(), copied) == 0, "CopyBounded copies the text",
            detail);
    for (std::size_t i = copied; i < count; ++i)
        Require(target[i] == '\0', "CopyBounded zero-fills the rest of the count", detail);
    Require(target[count] == kCanary && target[count + 1] == kCanary,
            "CopyBounded writes nothing past the count", detail);
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace
} // namespace taxlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace taxlink;
    using namespace taxlink::fuzz;
    Input input(data, size);
    const std::uint8_t selector = input.Byte();
    const LeadByteTable leadBytes = ChooseLeadBytes(selector);
    const char ch = static_cast<char>(input.Byte());
    const std::int32_t count = static_cast<std::int8_t>(input.Byte()) * 3;
    const std::string other = input.Text();
    const std::string text = input.Rest();
    const std::string detail = std::string(data, data + size);
    const auto starts = CharacterStarts(text, leadBytes);

    Require(FindFirstChar(text, ch, leadBytes) == ReferenceFind(text, starts, ch, false),
            "FindFirstChar finds the first character, never a trail byte", detail);
    Require(FindLastChar(text, ch, leadBytes) == ReferenceFind(text, starts, ch, true),
            "FindLastChar finds the last character, never a trail byte", detail);
    Require(EndsWithChar(text, ch, leadBytes) ==
                (!text.empty() && text.back() == ch && IsStart(starts, text.size() - 1)),
            "EndsWithChar", detail);
    Require(CharCount(text, leadBytes) == starts.size() - 1, "CharCount", detail);
    for (std::size_t position = 0; position <= text.size() + 1; ++position)
        Require(IsTrailByteAt(text, position, leadBytes) ==
                    (position < text.size() && !IsStart(starts, position)),
                "IsTrailByteAt", detail);

    // SafeLeft never cuts a character in two: it takes one byte more instead.
    const MbString left = SafeLeft(text, count, leadBytes);
    std::size_t expectedLeft = 0;
    if (count > 0) {
        const auto asked = static_cast<std::size_t>(count);
        expectedLeft = asked >= text.size()     ? text.size()
                       : IsStart(starts, asked) ? asked
                                                : asked + 1;
    }
    Require(left.View() == std::string_view(text).substr(0, expectedLeft), "SafeLeft", detail);

    CheckCopy(text, count < 0 ? 0 : static_cast<std::size_t>(count), leadBytes, detail);

    // Bytes compared unsigned; a text that ends first is the smaller.
    const std::size_t bound = count < 0 ? 0 : static_cast<std::size_t>(count);
    const std::string a = text.substr(0, std::min(bound, text.size()));
    const std::string b = other.substr(0, std::min(bound, other.size()));
    Require(Sign(CompareBounded(text, other, bound)) == Sign(a.compare(b)), "CompareBounded",
            detail);
    return 0;
}
