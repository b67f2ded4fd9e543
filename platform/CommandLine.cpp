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

// The program name is read up to the closing quotation mark, with no escapes.
void AppendProgramName(std::string& line, const char* name) {
    if (NeedsQuotes(name)) {
        line += '"';
        line += name;
        line += '"';
    } else {
        line += name;
    }
}

// Backslashes are literal unless they precede a quotation mark: then each is doubled and the
// mark escaped. Backslashes before the closing mark are doubled too.
void AppendArgument(std::string& line, const char* argument) {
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
        line += *c;
    }
    line += '"';
}

} // namespace

std::string FormCommandLine(int argc, const char* const* argv) {
    std::string line;
    if (argc <= 0 || !argv || !argv[0])
        return line;
    AppendProgramName(line, argv[0]);
    for (int i = 1; i < argc && argv[i]; ++i) {
        line += ' ';
        AppendArgument(line, argv[i]);
    }
    return line;
}

} // namespace taxlink
