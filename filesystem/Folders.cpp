#include "filesystem/Folders.h"
#include "filesystem/Separators.h"

#include "filesystem/FileFind.h"
#include "filesystem/MbText.h"
#include "filesystem/SplitPath.h"

namespace taxlink {

namespace {

bool FolderPathAttempt(FileSystemApi& fileSystem, FunctionHandle function, std::int32_t folder,
                       std::uint32_t type, char* buffer) {
    return Succeeded(fileSystem.CallFolderPath(function, folder, type, buffer)) &&
           buffer[0] != '\0';
}

// The text without one trailing separator of the style (a trail byte never counts as one).
MbString WithoutTrailingSeparator(const MbString& text, const FileSystemApi& fileSystem) {
    const LeadByteTable& leadBytes = fileSystem.LeadBytes();
    if (!EndsWithSeparator(text.View(), fileSystem.Style(), leadBytes))
        return text;
    return SafeLeft(text.View(), static_cast<std::int32_t>(text.Length()) - 1, leadBytes);
}

// The parent without its trailing separators; the folder part keeps its first byte, so a root
// stays a root.
MbString ParentOf(const PathSplit& split, const FileSystemApi& fileSystem) {
    MbString parent = MbString(split.drive).Append(split.dir);
    while (parent.Length() > split.drive.size() + 1) {
        MbString shorter = WithoutTrailingSeparator(parent, fileSystem);
        if (shorter.Length() == parent.Length())
            break;
        parent = std::move(shorter);
    }
    return parent;
}

bool IsUsableParent(const MbString& parent, FileSystemApi& fileSystem) {
    IFileFind finder(fileSystem);
    if (finder.StartSearch(parent.CStr())) {
        finder.Advance();
        return finder.HasAttributes(kAttributeDirectory);
    }
    if (CreateFolderTree(parent.CStr(), fileSystem))
        return true;
    // A parent whose full path is too long for the finder's root is not found by it, but is
    // there when creating it says so; should it be a file, creating the folder fails next.
    return fileSystem.LastError() == kErrorAlreadyExists;
}

} // namespace

bool GetSpecialFolder(char* buffer, std::int32_t folderId, bool retry, FileSystemApi& fileSystem) {
    buffer[0] = '\0';
    fileSystem.SetLibraryFolder("");
    const LibraryHandle library = fileSystem.OpenLibrary(kSpecialFolderLibrary);
    if (!library)
        return false;
    const FunctionHandle function = fileSystem.LibraryFunction(library, kFolderPathFunction);
    if (!function) {
        fileSystem.CloseLibrary(library);
        return false;
    }
    bool found = FolderPathAttempt(fileSystem, function, folderId, kFolderTypeCurrent, buffer);
    if (!found && retry)
        found = FolderPathAttempt(fileSystem, function, folderId | kCsidlFlagCreate,
                                  kFolderTypeDefault, buffer);
    fileSystem.CloseLibrary(library);
    if (!found)
        buffer[0] = '\0'; // callers rely on an empty text after a failed lookup
    return found;
}

bool GetDocumentsFolder(char* buffer, FileSystemApi& fileSystem) {
    return GetSpecialFolder(buffer, kCsidlPersonal, true, fileSystem);
}

bool PathExists(const char* path, FileSystemApi& fileSystem) {
    IFileFind finder(fileSystem);
    const bool found = finder.StartSearch(path);
    finder.CloseSearch();
    return found;
}

bool CreateFolder(const char* path, FileSystemApi& fileSystem) {
    return fileSystem.MakeFolder(path ? path : "");
}

bool CreateFolderTree(const char* path, FileSystemApi& fileSystem) {
    const MbString whole(path);
    const MbString s = WithoutTrailingSeparator(whole, fileSystem);
    // Split whole: a path or a part longer than the split's buffers still has its parent, so
    // every level the file system takes is created and the first it refuses ends the course.
    PathSplit split;
    SplitWholePath(s.View(), split, fileSystem.Style(), fileSystem.LeadBytes(), s.Length());
    if (split.dir.size() < 2)
        return CreateFolder(whole.CStr(), fileSystem);

    const MbString parent = ParentOf(split, fileSystem);
    // Each level must be shorter than the one before, or the recursion would never end (a parent
    // that splits into itself again).
    if (parent.Length() >= s.Length()) {
        fileSystem.SetLastError(kErrorInvalidName);
        return false;
    }
    if (!IsUsableParent(parent, fileSystem))
        return false;
    return CreateFolder(whole.CStr(), fileSystem);
}

} // namespace taxlink
