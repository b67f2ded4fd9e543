// The file-system seam on Linux: our own layer with the Windows semantics the portable code is
// written against. The special-folder library is served from within: "shfolder.dll" opens a
// built-in lookup of the XDG documents folder.
#include "platform/NativeFileSystem.h"

#include "platform/Unix/CodeSet.h"
#include "platform/Unix/DirectorySearch.h"
#include "platform/Unix/DocumentsFolder.h"
#include "platform/Unix/FileTimes.h"
#include "platform/Unix/FullPath.h"
#include "platform/Unix/LastError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pwd.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace taxlink::posix {

namespace {

constexpr std::int32_t kFolderNumberMask = 0xFF;
constexpr std::int32_t kFolderFlagMask = 0xFF00;

// Addresses that stand for the built-in library and its function.
const char kBuiltInLibrary = 'L';
const char kBuiltInFunction = 'F';

LibraryHandle BuiltInLibrary() {
    return reinterpret_cast<LibraryHandle>(const_cast<char*>(&kBuiltInLibrary));
}
FunctionHandle BuiltInFunction() {
    return reinterpret_cast<FunctionHandle>(const_cast<char*>(&kBuiltInFunction));
}

// HOME, else the account database's home of the effective user, as the shells and desktop
// programs take it when HOME is unset. A HOME that is set, even to nothing usable, stands.
std::optional<std::string> HomeFolder() {
    if (const char* home = std::getenv("HOME"))
        return std::string(home);
    long room = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(room > 0 ? static_cast<std::size_t>(room) : 16384);
    for (;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        const int failed = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (failed == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (failed != 0 || !found || !found->pw_dir)
            return std::nullopt;
        return std::string(found->pw_dir);
    }
}

HResult LookUpDocumentsFolder(std::int32_t folder, char* path) {
    const bool create = (folder & kCsidlFlagCreate) != 0;
    const std::optional<std::string> home = HomeFolder();
    const auto found =
        DocumentsFolderPath(home ? home->c_str() : nullptr, std::getenv("XDG_CONFIG_HOME"));
    if (!found)
        return HResultFromWin32(kErrorPathNotFound);
    if (found->size() + 1 > kMaxNativePathBytes)
        return HResultFromWin32(kErrorFilenameTooLong);
    struct stat status;
    const bool exists = stat(found->c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    if (!exists && !(create && MakeFolders(*found)))
        return HResultFromWin32(kErrorFileNotFound);
    std::memcpy(path, found->c_str(), found->size() + 1);
    return kSOk;
}

class PosixFileSystem final : public FileSystemApi {
  public:
    PathStyle Style() const override { return PathStyle::Posix; }

    SearchHandle FindFirst(const char* pattern, FindRecord& record) override {
        const CodeSet& codeSet = AnsiCodeSet();
        return FindFirstEntry(pattern, record,
                              CharacterWidths{codeSet.leadBytes, codeSet.iconvName == "UTF-8"});
    }
    bool FindNext(SearchHandle search, FindRecord& record) override {
        return FindNextEntry(search, record);
    }
    void CompleteRecord(SearchHandle search, FindRecord& record) override {
        CompleteEntry(search, record);
    }
    void FindEnd(SearchHandle search) override { EndSearch(search); }

    std::uint32_t LastError() const override { return ThreadError(); }
    void SetLastError(std::uint32_t error) override { SetThreadError(error); }

    bool FullPath(char* buffer, const char* path, std::size_t room) override {
        char current[PATH_MAX];
        const bool relative = !path || path[0] != '/';
        if (relative && !getcwd(current, sizeof current))
            return false;
        std::string full;
        if (!LexicalFullPath(path ? path : "", relative ? current : "", room, full))
            return false;
        std::memcpy(buffer, full.c_str(), full.size() + 1);
        return true;
    }

    bool UtcToLocal(const FileTime& utc, FileTime& local) override {
        return UtcToLocalFileTime(utc, local);
    }
    bool ToFields(const FileTime& time, TimeFields& fields) override {
        return FileTimeToFields(time, fields);
    }
    std::int64_t LocalToTimeValue(std::tm& fields) override {
        return LocalFieldsToTimeValue(fields);
    }

    bool MakeFolder(const char* path) override {
        // Owner-only, as a Windows user's own folders are: the folders made hold the user's log.
        if (mkdir(path, 0700) == 0)
            return true;
        SetThreadError(errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno));
        return false;
    }

    // There is no current-folder library search to switch off.
    void SetLibraryFolder(const char*) override {}

    LibraryHandle OpenLibrary(const char* name) override {
        if (strcasecmp(name, kSpecialFolderLibrary) == 0)
            return BuiltInLibrary();
        SetThreadError(kErrorModNotFound);
        return nullptr;
    }

    FunctionHandle LibraryFunction(LibraryHandle library, const char* name) override {
        if (library == BuiltInLibrary() && std::strcmp(name, kFolderPathFunction) == 0)
            return BuiltInFunction();
        SetThreadError(kErrorProcNotFound);
        return nullptr;
    }

    void CloseLibrary(LibraryHandle) override {}

    // The documents folder is the one place the layer knows; the folder type does not change
    // it, since the convention has no default place apart from the configured one.
    HResult CallFolderPath(FunctionHandle function, std::int32_t folder, std::uint32_t,
                           char* path) override {
        path[0] = '\0';
        if (function != BuiltInFunction() ||
            (folder & ~(kFolderNumberMask | kFolderFlagMask)) != 0 ||
            (folder & kFolderNumberMask) != kCsidlPersonal)
            return kEInvalidArg;
        return LookUpDocumentsFolder(folder, path);
    }
};

} // namespace

} // namespace taxlink::posix

namespace taxlink::native {
FileSystemApi& FileSystem() {
    static posix::PosixFileSystem fileSystem;
    return fileSystem;
}
} // namespace taxlink::native
