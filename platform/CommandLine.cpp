#include "platform/CommandLine.h"

namespace taxlink {

namespace {

bool NeedsQuotes(const char* argument) {
    if (*argument == '\0')
        return true;
    for (const char* c = argument; *c; ++c)
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\v' || *c == '"')
            return true;
    return false;
}

// The program name is read with no escapes: a quotation mark only opens or closes a quoted
// stretch, so no form of the name can carry one, and one left in would end the name early and
// turn the rest of it into arguments. Windows file names never hold one; it is left out. Any
// blank or control character makes the name quoted, as some runtimes end an unquoted name at
// any of them.
void AppendProgramName(std::string& line, const char* name) {
    std::string text;
    bool quote = *name == '\0';
    for (const char* c = name; *c; ++c) {
        if (*c == '"')
            continue;
        quote = quote || static_cast<unsigned char>(*c) <= ' ';
        text += *c;
    }
    quote = quote || text.empty();
    if (quote)
        line += '"';
    line += text;
    if (quote)
        line += '"';
}

// A trail byte that makes one character with the lead byte before it, as the conversion of
// the line to UTF-16 pairs them.
bool IsTrailByte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Backslashes are literal unless they precede a quotation mark: then each is doubled and the
// mark escaped. Backslashes before the closing mark are doubled too. A double-byte character is
// copied whole and ends a backslash run like any other character.
void AppendArgument(std::string& line, const char* argument, const LeadByteTable& leadBytes) {
    if (!NeedsQuotes(argument)) {
        line += argument;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char* c = argument;; ++c) {
        if (*c == '\\') {
            ++backslashes;
            continue;
        }
        if (*c == '\0') {
            line.append(backslashes * 2, '\\');
            break;
        }
        if (*c == '"') {
            line.append(backslashes * 2 + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        if (leadBytes.IsLead(*c) && IsTrailByte(c[1]))
            line += *c++;
        line += *c;
    }
    line += '"';
}

} // namespace

std::string FormCommandLine(int argc, const char* const* argv, const LeadByteTable& leadBytes) {
    std::string line;
    if (argc <= 0 || !argv || !argv[0])
        return line;
    AppendProgramName(line, argv[0]);
    for (int i = 1; i < argc && argv[i]; ++i) {
        line += ' ';
        AppendArgument(line, argv[i], leadBytes);
    }
    return line;
}

std::vector<std::string> ParseCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    std::string name;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t'))
            break;
        name += c;
    }
    args.push_back(name);
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        quoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (!quoted && (c == ' ' || c == '\t'))
                break;
            if (c == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\')
                    ++n, ++i;
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        arg += '"';
                        continue;
                    }
                } else {
                    arg.append(n, '\\');
                    --i;
                    continue;
                }
            }
            if (line[i] == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                    continue;
                }
                quoted = !quoted;
                continue;
            }
            arg += line[i];
        }
        args.push_back(arg);
    }
    return args;
}

} // namespace taxlink
