#include "platform/Unix/FullPath.h"

#include "platform/Unix/ErrnoError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unistd.h>
#include <vector>

namespace taxlink::posix {

bool LexicalFullPath(std::string_view path, std::string_view currentFolder, std::size_t room,
                     std::string& result) {
    std::vector<std::string_view> components;
    const auto add = [&](std::string_view text) {
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('/', start), text.size());
            const std::string_view component = text.substr(start, end - start);
            if (component == "..") {
                if (!components.empty())
                    components.pop_back();
            } else if (!component.empty() && component != ".") {
                components.push_back(component);
            }
            start = end + 1;
        }
    };
    if (path.empty() || path.front() != '/') {
        if (currentFolder.empty() || currentFolder.front() != '/')
            return false;
        add(currentFolder);
    }
    add(path);

    // The components are views into the arguments, so `result` must not be the string behind
    // either of them.
    result.clear();
    for (const std::string_view component : components)
        result.append("/").append(component);
    if (result.empty())
        result = "/";
    else if (!path.empty() && path.back() == '/')
        result.push_back('/');
    // The 1 is the terminator: "/a" needs room for 3.
    return result.size() + 1 <= room;
}

std::error_code AbsoluteFromCurrentFolder(const char* path, std::string& absolute) {
    char current[PATH_MAX];
    const bool relative = path[0] != '/';
    if (relative && !getcwd(current, sizeof current))
        return FromErrno(errno);
    if (!LexicalFullPath(path, relative ? current : "", std::string::npos, absolute))
        return FromErrno(ENAMETOOLONG);
    return {};
}

} // namespace taxlink::posix
