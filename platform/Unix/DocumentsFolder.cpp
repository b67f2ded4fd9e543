#include "platform/Unix/DocumentsFolder.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace taxlink::posix {

namespace {

constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
constexpr std::string_view kHomeVariable = "$HOME";

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// The quoted value of a `XDG_DOCUMENTS_DIR="..."` line, unescaped; none for any other line.
std::optional<std::string> QuotedValue(std::string_view line) {
    line = TrimLeft(line);
    if (line.substr(0, kKey.size()) != kKey)
        return std::nullopt;
    line = TrimLeft(line.substr(kKey.size()));
    if (line.empty() || line.front() != '=')
        return std::nullopt;
    line = TrimLeft(line.substr(1));
    if (line.empty() || line.front() != '"')
        return std::nullopt;
    std::string value;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '"')
            return value;
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        value.push_back(line[i]);
    }
    return std::nullopt; // no closing quote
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
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::optional<std::string> value = QuotedValue(text.substr(start, end - start));
        start = end + 1;
        if (!value)
            continue;
        const std::string_view v = *value;
        if (v.substr(0, kHomeVariable.size()) == kHomeVariable &&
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
    const std::string configFolder =
        configHome && configHome[0] == '/' ? std::string(configHome) : homeFolder + "/.config";
    std::ifstream file(configFolder + "/user-dirs.dirs", std::ios::binary);
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        if (auto named = DocumentsFolderFromUserDirs(text.str(), homeFolder))
            return named;
    }
    return homeFolder == "/" ? "/Documents" : homeFolder + "/Documents";
}

bool MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace taxlink::posix
