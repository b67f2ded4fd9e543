// MbString driven by a script of operations, each checked against a plain byte string; the
// multibyte replace against a replace over whole characters.
#include "fuzz/FuzzSupport.h"
#include "text/MbString.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace taxlink::fuzz {
namespace {

// Runs a string class and a plain byte string side by side through operations chosen by the input,
// and aborts as soon as they differ. Each step draws an operation and its operands, applies it to
// both, and then compares text, length and terminator. For replacement the expected text comes
// from splitting text and pattern into whole characters and comparing those, so a match cannot
// begin in the middle of a double-byte character.
std::vector<std::string> Characters(std::string_view text, const LeadByteTable& leadBytes) {
    const auto starts = CharacterStarts(text, leadBytes);
    std::vector<std::string> characters;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
        characters.emplace_back(text.substr(starts[k], starts[k + 1] - starts[k]));
    return characters;
}

// Every run of whole characters equal to `from`, left to right, replaced by `to`.
std::string ReferenceReplace(std::string_view text, std::string_view from, std::string_view to,
                             const LeadByteTable& leadBytes) {
    const auto characters = Characters(text, leadBytes);
    const auto pattern = Characters(from, leadBytes);
    std::string result;
    for (std::size_t i = 0; i < characters.size();) {
        // The length test comes first, so characters[i + j] stays in range. An empty pattern
        // matches nowhere and the text passes through unchanged. Under code page 932 the bytes 83
        // 5C are one character and do not match the pattern 5C.
        bool match = !pattern.empty() && i + pattern.size() <= characters.size();
        for (std::size_t j = 0; match && j < pattern.size(); ++j)
            match = characters[i + j] == pattern[j];
        if (match) {
            result.append(to);
            // Matches do not overlap and the replacement is not searched again: aaa with aa
            // replaced by b gives ba.
            i += pattern.size();
        } else {
            result.append(characters[i++]);
        }
    }
    return result;
}

} // namespace
} // namespace taxlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace taxlink;
    using namespace taxlink::fuzz;
    Input input(data, size);
    const std::string detail(data, data + size);
    const LeadByteTable leadBytes = ChooseLeadBytes(input.Byte());
    MbString string;
    std::string model;
    for (int step = 0; step < 64 && !input.Empty(); ++step) {
        switch (input.Byte() % 10) {
        case 0: {
            const std::string text = input.Text();
            string.Assign(text);
            model = text;
            break;
        }
        case 1: {
            const std::string text = input.Text();
            string.Append(text);
            model += text;
            break;
        }
        case 2: {
            const char ch = static_cast<char>(input.Byte());
            string.Append(ch);
            model += ch;
            break;
        }
        case 3: {
            const auto value =
                static_cast<std::int64_t>(std::uint64_t{input.U32()} << 32 | input.U32());
            string.AppendInt(value);
            model += std::to_string(value);
            break;
        }
        case 4: {
            const std::string text = input.Text();
            const int width = input.Byte() % 24;
            const std::int32_t value = input.I32();
            // The precision bounds the read by the size of the text. With text ab, width 5 and
            // value -7 both sides hold ab|-0007, the sign counting towards the width.
            string.AppendFormat("%.*s|%0*d", static_cast<int>(text.size()), text.c_str(), width,
                                value);
            // %.*s stops at a zero byte, as any C text does.
            model += text.substr(0, std::strlen(text.c_str())) + "|" + ZeroPadded(width, value);
            break;
        }
        case 5: {
            // The last entry of CharacterStarts is the length, so rbegin()[1] is where the last
            // character starts. Under code page 932 a single 81 is cut and leaves an empty
            // pattern; 81 81 is one whole character and stays.
            std::string from = input.Text();
            const std::string to = input.Text();
            // A pattern that ends in a lone lead byte has no one meaning; leave it out.
            if (!from.empty() && CharacterStarts(from, leadBytes).size() >= 2 &&
                leadBytes.IsLead(from.back()) &&
                CharacterStarts(from, leadBytes).rbegin()[1] == from.size() - 1)
                from.pop_back();
            const std::string expected =
                model.size() < from.size() ? model : ReferenceReplace(model, from, to, leadBytes);
            string.ReplaceAll(from, to, leadBytes);
            model = from.empty() ? model : expected;
            break;
        }
        case 6: {
            const std::size_t count = input.Byte();
            const MbString left = string.Left(count);
            Require(left.View() == std::string_view(model).substr(0, count), "Left", detail);
            break;
        }
        case 7: {
            // A platform call writes into the buffer, then says how much it wrote.
            const std::size_t length = input.Byte();
            const std::string written = input.Bytes(length);
            char* buffer = string.Buffer(length);
            std::memcpy(buffer, written.data(), written.size());
            model.resize(length);
            model.replace(0, written.size(), written);
            // A kept count above the length must not lengthen the text: with length 4 and kept 9
            // the four bytes stay. If the input ran out before length bytes were read, kept is 0
            // and both strings end up empty.
            const std::size_t kept = input.Byte();
            string.SetLength(kept);
            if (kept < model.size())
                model.resize(kept);
            break;
        }
        case 8: {
            MbString copy(string);
            Require(copy == string && copy.View() == model, "a copy is equal", detail);
            MbString moved(std::move(copy));
            Require(moved.View() == model, "a move keeps the text", detail);
            string = moved;
            break;
        }
        default: {
            // Self-assignment must keep the text; an assignment that released its storage before
            // reading the source would lose it.
            const MbString& self = string;
            string = self;
            break;
        }
        }
        // This also runs after steps that should change nothing, such as Left, which must leave
        // its source as it was.
        Require(string.View() == model, "the string holds what was done to it", detail);
        // The text may hold zero bytes, so the terminator is looked for at Length() and not at the
        // first zero.
        Require(string.Length() == model.size() && string.CStr()[string.Length()] == '\0' &&
                    string.Empty() == model.empty(),
                "length and terminator", detail);
    }
    return 0;
}
