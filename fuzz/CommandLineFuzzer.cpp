// The command line formed from an argv must parse back, by the Windows C runtime's rule, into
// that argv, program name included (less any quotation mark in it), whatever its bytes. The engine
// sees the line as UTF-16, so under code page 932 a double-byte character is one character to the
// parser: its 0x5C trail byte is no backslash.
#include "fuzz/FuzzSupport.h"
#include "platform/CommandLine.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace taxlink::fuzz {
namespace {

bool IsTrailByte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The characters of the line as its conversion to UTF-16 sees them: a lead byte and a valid
// trail byte are one character; a lead byte before anything else stands alone, and so does the
// byte after it.
std::vector<std::string> Characters(std::string_view text, const LeadByteTable& leadBytes) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t width =
            leadBytes.IsLead(text[i]) && i + 1 < text.size() && IsTrailByte(text[i + 1]) ? 2 : 1;
        characters.emplace_back(text.substr(i, width));
        i += width;
    }
    return characters;
}

bool IsBlank(const std::string& c) {
    return c == " " || c == "\t";
}

// The C runtime's split: the program name runs to the first blank outside quotation marks,
// which only switch quoting there; each argument after it takes 2n backslashes before a mark
// as n and the mark as quoting, 2n+1 as n and a literal mark, "" inside quotes as a literal
// mark, and other backslashes as they stand.
std::vector<std::string> ParseCommandLine(std::string_view line, const LeadByteTable& leadBytes) {
    const auto c = Characters(line, leadBytes);
    const std::size_t n = c.size();
    std::vector<std::string> argv;
    std::size_t i = 0;
    std::string program;
    for (bool quoted = false; i < n; ++i) {
        if (c[i] == "\"") {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsBlank(c[i]))
            break;
        program += c[i];
    }
    argv.push_back(program);
    for (;;) {
        while (i < n && IsBlank(c[i]))
            ++i;
        if (i >= n)
            break;
        std::string argument;
        bool quoted = false;
        while (i < n && (quoted || !IsBlank(c[i]))) {
            if (c[i] == "\\") {
                std::size_t run = 0;
                while (i < n && c[i] == "\\")
                    ++run, ++i;
                if (i < n && c[i] == "\"") {
                    argument.append(run / 2, '\\');
                    if (run % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(run, '\\');
                }
                continue;
            }
            if (c[i] == "\"") {
                if (quoted && i + 1 < n && c[i + 1] == "\"") {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            argument += c[i++];
        }
        argv.push_back(argument);
    }
    return argv;
}

std::string Joined(const std::vector<std::string>& argv) {
    std::string all;
    for (const auto& argument : argv)
        all += argument + '\x01';
    return all;
}

} // namespace
} // namespace taxlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace taxlink;
    using namespace taxlink::fuzz;
    Input input(data, size);
    const LeadByteTable leadBytes = ChooseLeadBytes(input.Byte());
    const int argc = 1 + input.Byte() % 8;
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        std::string argument = input.Text();
        argument.resize(std::strlen(argument.c_str())); // an argv entry is a C string
        arguments.push_back(argument);
    }
    // A lead byte without its trail byte is not text of the code page: its conversion to UTF-16
    // loses it, so no line could give it back.
    for (const auto& argument : arguments)
        for (std::size_t i = 0; i < argument.size(); ++i)
            if (leadBytes.IsLead(argument[i]) && !IsTrailByte(argument[i + 1]))
                return 0;
            else if (leadBytes.IsLead(argument[i]))
                ++i;
    std::vector<const char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    const std::string line = FormCommandLine(argc, argv.data(), leadBytes);
    const auto parsed = ParseCommandLine(line, leadBytes);
    // No Windows command line can carry a quotation mark in the program's name: it is left out.
    std::vector<std::string> expected = arguments;
    expected[0].erase(std::remove(expected[0].begin(), expected[0].end(), '"'), expected[0].end());
    Require(parsed == expected, "the line parses back into the same argv",
            Joined(arguments) + "=> " + line);
    return 0;
}
