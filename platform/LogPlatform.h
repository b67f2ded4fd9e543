// What the logging bootstrap needs of the platform besides the file system: the running
// executable's path, the runtime locale, whole-file reads and writes, and the names under which
// log4cxx reaches our files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace taxlink {

// A small file read whole: its bytes, or why not.
struct SmallFile {
    enum class Outcome { Read, TooLarge, Unreadable };
    Outcome outcome = Outcome::Unreadable;
    std::string content;
};

class LogPlatformApi {
  public:
    virtual ~LogPlatformApi() = default;

    // The full path of the running executable into `buffer` (`size` bytes with the
    // terminator); its length, or 0 when it cannot be had or does not fit.
    virtual std::uint32_t ModuleFileName(char* buffer, std::uint32_t size) = 0;
    // The runtime library's locale for all categories becomes the user's default.
    virtual void UseUserLocale() = 0;
    // Whether the runtime locale in force can write text beyond ASCII (the untouched "C" locale
    // cannot).
    virtual bool LocaleCarriesText() = 0;
    // Whether the entry at `path` is the effective user's own, or nothing is there (a link and
    // what it leads to must both be): an entry another user owns, or one that a group or others
    // can write where the platform has modes, may steer where this user's log goes and what
    // configures it. Always true where the platform has no such owners.
    virtual bool BelongsToUser(const char* path) = 0;
    // Takes hold of `folder`, the folder the log tree hangs off, when it belongs to the user as
    // BelongsToUser judges it: where the platform can, the tree's paths are reached through the
    // folder held from now on (a folder exchanged for a link after its check changes nothing).
    // False when it is not the user's.
    virtual bool HoldLogTree(const char* folder) { return BelongsToUser(folder); }
    // BelongsToUser for a folder of the log tree that the start goes on to use: where the
    // platform holds the tree, the folder is judged as it is held for the steps below it, once.
    virtual bool FolderBelongsToUser(const char* path) { return BelongsToUser(path); }
    // Whether nothing at all stands at `path`, told without a search by the path (from the
    // folders held since HoldLogTree, or one look at the path); false when something is there or
    // the platform cannot tell.
    virtual bool KnownAbsent(const char* path) {
        (void)path;
        return false;
    }
    // Whether the regular file `path` holds exactly `content`.
    virtual bool FileHolds(const char* path, std::string_view content) = 0;
    // The whole content of the regular file `path` (links followed) when it holds at most
    // `maxBytes`, read at once; a pipe or a device is never waited on nor read (Unreadable).
    virtual SmallFile ReadSmallFile(const char* path, std::size_t maxBytes) = 0;
    // Makes `content` the whole content of the file `path`: written beside it under a fresh
    // name, then moved over it in one step, so that a concurrent reader sees the old file or
    // the new one, never a partial one. A file the user made read-only is left as it is. False
    // when nothing was replaced.
    virtual bool ReplaceFileContent(const char* path, std::string_view content) = 0;
    // A name by which log4cxx reaches exactly the file `path` (the folder part must exist):
    // log4cxx turns its names back into bytes through the runtime locale on Linux, and from
    // UTF-16 on Windows, so a path in the ANSI code page cannot be handed over as it is.
    virtual std::u16string Log4cxxName(const char* path) = 0;
    // Whether log4cxx can open and roll to a file named `path` (a roll's backup included), so
    // that a start whose log cannot be kept writes nothing rather than a log that never opens or
    // never rolls.
    virtual bool LogFileNameFits(const char* path) {
        (void)path;
        return true;
    }
};

} // namespace taxlink
