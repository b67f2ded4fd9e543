#include "platform/Unix/DocumentsFolder.h"

#include "platform/Unix/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace taxlink::posix {

namespace {

constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
constexpr std::string_view kHomeVariable = "$HOME";
// The file the desktop writes is well under 1 KiB.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// A value read by the shell's rules for double quotes.
struct ShellValue {
    std::string text;
    bool startsWithVariable = false; // a '$' first that the shell would expand
};

// The double-quoted value that starts after the opening quote at `pos`; `pos` ends after the
// closing quote. Inside double quotes a backslash escapes only $, `, ", \ and a line break (it
// goes with the line break); before anything else it stays. None without a closing quote on the
// value's own line: the desktop's readers take the file line by line, and a broken line must not
// swallow the lines after it.
std::optional<ShellValue> DoubleQuoted(std::string_view text, std::size_t& pos) {
    ShellValue value;
    for (std::size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return value;
        }
        if (c == '\n')
            return std::nullopt;
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '\n') {
                ++i;
                continue;
            }
            if (next == '$' || next == '`' || next == '"' || next == '\\') {
                value.text += next;
                ++i;
                continue;
            }
        }
        if (c == '$' && value.text.empty())
            value.startsWithVariable = true;
        value.text += c;
    }
    return std::nullopt;
}

// The value of a `XDG_DOCUMENTS_DIR="..."` line that starts at `pos`; none for any other line.
// `pos` ends at the end of the line, or of the value when it goes on after an escaped line break.
std::optional<ShellValue> DocumentsValue(std::string_view text, std::size_t& pos) {
    const std::size_t lineEnd = std::min(text.find('\n', pos), text.size());
    std::string_view line = TrimLeft(text.substr(pos, lineEnd - pos));
    const std::size_t next = lineEnd + 1;
    if (line.substr(0, kKey.size()) != kKey) {
        pos = next;
        return std::nullopt;
    }
    line = TrimLeft(line.substr(kKey.size()));
    if (line.empty() || line.front() != '=') {
        pos = next;
        return std::nullopt;
    }
    line = TrimLeft(line.substr(1));
    if (line.empty() || line.front() != '"') {
        pos = next;
        return std::nullopt;
    }
    std::size_t after = static_cast<std::size_t>(line.data() - text.data()) + 1;
    std::optional<ShellValue> value = DoubleQuoted(text, after);
    if (!value) {
        pos = next; // no closing quote: the line is passed over
        return std::nullopt;
    }
    // What follows the closing quote on its line is passed over.
    pos = std::min(text.find('\n', after), text.size()) + 1;
    return value;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::optional<std::string> DocumentsFolderFromUserDirs(std::string_view text,
                                                       std::string_view home) {
    std::optional<std::string> folder;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::optional<ShellValue> value = DocumentsValue(text, pos);
        if (!value)
            continue;
        const std::string_view v = value->text;
        if (value->startsWithVariable && v.substr(0, kHomeVariable.size()) == kHomeVariable &&
            (v.size() == kHomeVariable.size() || v[kHomeVariable.size()] == '/'))
            folder =
                WithoutTrailingSlashes(std::string(home).append(v.substr(kHomeVariable.size())));
        else if (!v.empty() && v.front() == '/')
            folder = WithoutTrailingSlashes(std::string(v));
        // The last valid line wins, as when the file is read by a shell.
    }
    return folder;
}

std::optional<std::string> DocumentsFolderPath(const char* home, const char* configHome) {
    if (!home || home[0] != '/')
        return std::nullopt;
    const std::string homeFolder = WithoutTrailingSlashes(home);
    // A relative XDG_CONFIG_HOME is invalid by the convention and ignored.
    const bool configuredElsewhere = configHome && configHome[0] == '/';
    const std::string configFolder =
        configuredElsewhere ? std::string(configHome) : homeFolder + "/.config";
    struct stat homeStatus;
    if (!configuredElsewhere &&
        (stat(homeFolder.c_str(), &homeStatus) != 0 || homeStatus.st_uid != EffectiveUser()))
        return std::nullopt;
    // A regular file of the user's of the size such a file has: a FIFO there must not hang the
    // start, nor a link to a device exhaust memory, nor another user choose the folder.
    std::string text;
    switch (ReadSmallUserFile(configFolder + "/user-dirs.dirs", kMaxUserDirsBytes, text)) {
    case UserFileRead::Refused:
        return std::nullopt;
    case UserFileRead::Read:
        if (auto named = DocumentsFolderFromUserDirs(text, homeFolder))
            return named;
        break;
    case UserFileRead::PassedOver:
        break;
    }
    return homeFolder == "/" ? "/Documents" : homeFolder + "/Documents";
}

} // namespace taxlink::posix
