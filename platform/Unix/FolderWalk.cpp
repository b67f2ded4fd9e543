#include "platform/Unix/FolderWalk.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace taxlink::posix {

namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The next component of `rest` (leading separators skipped), taken off it.
std::string NextComponent(std::string_view& rest) {
    while (!rest.empty() && rest.front() == '/')
        rest.remove_prefix(1);
    const std::size_t end = std::min(rest.find('/'), rest.size());
    std::string name(rest.substr(0, end));
    rest.remove_prefix(end);
    return name;
}

bool IsDotName(const std::string& name) {
    return name == "." || name == "..";
}

} // namespace

WalkedFolder WalkUserFolders(int at, std::string_view relative, bool create) {
    WalkedFolder walked;
    std::string name = NextComponent(relative);
    if (name.empty()) {
        walked.fd.Reset(fcntl(at, F_DUPFD_CLOEXEC, 0));
        walked.reached = walked.fd ? Reached::Opened : Reached::Refused;
        return walked;
    }
    // The first level is opened from `at` itself, each further one from the level above it.
    for (; !name.empty(); name = NextComponent(relative)) {
        if (IsDotName(name))
            return {};
        const int from = walked.fd ? walked.fd.Get() : at;
        UniqueFd next(openat(from, name.c_str(), kFolderFlags | O_NOFOLLOW));
        if (!next && errno == ENOTDIR) {
            // A file in the way is no folder of anyone's; a link (which O_NOFOLLOW with
            // O_DIRECTORY reports so too) is refused.
            struct stat inTheWay;
            if (fstatat(from, name.c_str(), &inTheWay, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISLNK(inTheWay.st_mode))
                return {Reached::Absent, UniqueFd()};
            return {};
        }
        if (!next && errno == ENOENT) {
            if (!create)
                return {Reached::Absent, UniqueFd()};
            // Another start may make it meanwhile: whoever made it, it is checked below.
            if (mkdirat(from, name.c_str(), 0700) != 0 && errno != EEXIST)
                return {};
            next.Reset(openat(from, name.c_str(), kFolderFlags | O_NOFOLLOW));
        }
        struct stat status;
        if (!next || fstat(next.Get(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            !IsUsersOwn(status))
            return {};
        walked.fd = std::move(next);
    }
    walked.reached = Reached::Opened;
    return walked;
}

WalkedFolder OpenDocumentsFolder(const std::string& documents, bool create) {
    if (documents.empty() || documents.front() != '/')
        return {};
    // Most starts find the folder itself at its name, no link: it then needs no look at a link.
    UniqueFd anchor(open(documents.c_str(), kFolderFlags | O_NOFOLLOW));
    const bool linkless = static_cast<bool>(anchor);
    if (!anchor && errno != ENOENT) // a link there is followed: the user's choice of place
        anchor.Reset(open(documents.c_str(), kFolderFlags));
    // The deepest level that exists, and what below it is missing.
    std::string existing = documents;
    std::string missing;
    while (!anchor) {
        if (errno != ENOENT || existing == "/")
            return {};
        const std::size_t slash = existing.find_last_of('/');
        missing.insert(0, existing.substr(slash + 1) + "/");
        existing.resize(slash == 0 ? 1 : slash);
        anchor.Reset(open(existing.c_str(), kFolderFlags));
    }
    struct stat status;
    if (fstat(anchor.Get(), &status) != 0 || status.st_uid != EffectiveUser())
        return {};
    if (missing.empty()) {
        // The folder itself: no one else writes in it, and a link there is the user's too.
        struct stat link;
        if (!IsUsersOwn(status) ||
            (!linkless && (lstat(documents.c_str(), &link) != 0 || link.st_uid != EffectiveUser())))
            return {};
        WalkedFolder walked;
        walked.reached = Reached::Opened;
        walked.fd = std::move(anchor);
        return walked;
    }
    if (!create)
        return {Reached::Absent, UniqueFd()};
    return WalkUserFolders(anchor.Get(), missing, true);
}

bool MakeFolderPath(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return false;
    UniqueFd at(open("/", kFolderFlags));
    std::string_view rest(path);
    for (std::string name = NextComponent(rest); at && !name.empty(); name = NextComponent(rest)) {
        UniqueFd next(openat(at.Get(), name.c_str(), kFolderFlags));
        if (!next && errno == ENOENT && !IsDotName(name) &&
            (mkdirat(at.Get(), name.c_str(), 0700) == 0 || errno == EEXIST))
            next.Reset(openat(at.Get(), name.c_str(), kFolderFlags | O_NOFOLLOW));
        at = std::move(next);
    }
    return static_cast<bool>(at);
}

} // namespace taxlink::posix
