#include "filesystem/Folders.h"
#include "filesystem/Separators.h"

#include "filesystem/FileErrors.h"
#include "filesystem/FileFind.h"
#include "filesystem/MbText.h"
#include "filesystem/SplitPath.h"

#include <cstring>
#include <string>

namespace taxlink {

namespace {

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

bool MakeThenLook(const MbString& whole, const MbString& parent, FileSystemApi& fileSystem);

} // namespace

bool GetSpecialFolder(char* buffer, std::int32_t folderId, bool retry, FileSystemApi& fileSystem) {
    buffer[0] = '\0'; // callers rely on an empty text after a failed lookup
    std::string path;
    if (!fileSystem.SpecialFolder(folderId, retry, path) || path.empty() ||
        path.size() + 1 > kMaxNativePathBytes)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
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
    const std::error_code error = fileSystem.MakeFolder(path ? path : "");
    if (!error)
        return true;
    // Creation only fails for a missing name when a folder on its way is missing.
    fileSystem.SetLastError(IsMissingEntry(error) ? kErrorPathNotFound : WindowsErrorNumber(error));
    return false;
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
    if (fileSystem.Style() == PathStyle::Posix)
        return MakeThenLook(whole, parent, fileSystem);
    if (!IsUsableParent(parent, fileSystem))
        return false;
    return CreateFolder(whole.CStr(), fileSystem);
}

namespace {

// The course for a system whose folder creation says exactly why it refused (Linux): make the
// level first, which is all a start does when its folders are there; a missing parent is made
// the same way and the level again; only a refusal for another reason looks at the parent and
// takes the course above. Results and the error left are those of that course.
bool MakeThenLook(const MbString& whole, const MbString& parent, FileSystemApi& fileSystem) {
    const std::error_code error = fileSystem.MakeFolder(whole.CStr());
    if (!error)
        return true;
    if (WindowsErrorNumber(error) == kErrorAlreadyExists) {
        fileSystem.SetLastError(kErrorAlreadyExists);
        return false;
    }
    if (IsMissingEntry(error) || error == WindowsError(kErrorPathNotFound)) {
        if (CreateFolderTree(parent.CStr(), fileSystem))
            return CreateFolder(whole.CStr(), fileSystem);
        // The parent is there after all (a dangling link, another process made it, a file):
        // the look decides.
        if (fileSystem.LastError() != kErrorAlreadyExists)
            return false;
    }
    if (!IsUsableParent(parent, fileSystem))
        return false;
    return CreateFolder(whole.CStr(), fileSystem);
}

} // namespace

} // namespace taxlink
