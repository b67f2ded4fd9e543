/*
 * Cuts a path in three layers. SplitPathParts finds the drive, folder, name and extension,
 * SplitWholePath moves a network server from the folder part into the drive, and ISplitPath copies
 * its text into a buffer of its own, splits that copy and stores the pieces as zero-terminated
 * texts.
 */
#include "filesystem/SplitPath.h"
#include "filesystem/Separators.h"

#include "filesystem/MbText.h"

#include <algorithm>
#include <cstring>

namespace taxlink {

namespace {

// Indexes into the buffer array, whose size of 8 must match the number of slots.
enum Slot { kPath, kDrive, kServer, kDir, kFname, kExt, kFolderPath, kFileName };

std::array<std::unique_ptr<char[]>, 8> AllocateBuffers() {
    std::array<std::unique_ptr<char[]>, 8> buffers;
    for (std::size_t slot = 0; slot < buffers.size(); ++slot) {
        const bool wide = slot == kPath || slot == kFolderPath || slot == kFileName;
        // make_unique zero-fills, so every text is empty until it is written, and a last byte that
        // no copy touches ends it.
        buffers[slot] = std::make_unique<char[]>(wide ? kSplitPathBytes : kSplitPartBytes);
    }
    return buffers;
}

} // namespace

bool SplitPathParts(std::string_view path, PathParts& parts, PathStyle style,
                    const LeadByteTable& leadBytes, std::size_t partLimit) {
    // Cleared first and assigned only at the end, so a refused path leaves empty parts and not
    // half a result.
    parts = PathParts{};
    std::string_view rest = path;
    PathParts found;
    // The second byte decides, as the runtime's split has it, even after a lead byte.
    if (style == PathStyle::Windows && rest.size() >= 2 && rest[1] == ':') {
        found.drive = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    const std::int32_t separator = FindLastSeparator(rest, style, leadBytes);
    if (separator >= 0) {
        found.dir = rest.substr(0, static_cast<std::size_t>(separator) + 1);
        rest.remove_prefix(found.dir.size());
    }
    // Only the text after the last separator is searched: "C:\a.b\c" has no extension, while
    // "c.tar.gz" gives "c.tar" and ".gz", and ".profile" is all extension.
    const std::int32_t dot = FindLastChar(rest, '.', leadBytes);
    found.fname = dot >= 0 ? rest.substr(0, static_cast<std::size_t>(dot)) : rest;
    found.ext = dot >= 0 ? rest.substr(static_cast<std::size_t>(dot)) : std::string_view();
    if (found.dir.size() > partLimit || found.fname.size() > partLimit ||
        found.ext.size() > partLimit)
        return false;
    parts = found;
    return true;
}

bool SplitWholePath(std::string_view path, PathSplit& split, PathStyle style,
                    const LeadByteTable& leadBytes, std::size_t partLimit) {
    split = PathSplit{};
    PathParts parts;
    if (!SplitPathParts(path, parts, style, leadBytes, partLimit))
        return false;
    split.drive = parts.drive;
    split.dir = parts.dir;
    split.fname = parts.fname;
    split.ext = parts.ext;

    // A network path: only backslashes make one, and only in Windows style.
    if (style == PathStyle::Windows && parts.drive.empty() &&
        CompareBounded(parts.dir, "\\\\", 2) == 0) {
        const std::string_view whole = parts.dir;
        split.dir = std::string_view();
        if (CharCount(whole, leadBytes) > 2) {
            // For "\\srv\share\f.txt" the folder part is "\\srv\share\"; the backslash is found at
            // 3, so k is 5, the server "srv", the drive "\\srv" and the folder "\share\". With no
            // further backslash the whole part becomes the drive.
            const std::int32_t found = FindFirstChar(whole.substr(2), '\\', leadBytes);
            const std::size_t k = found >= 0 ? static_cast<std::size_t>(found) + 2 : whole.size();
            split.server = whole.substr(2, k - 2);
            split.drive = whole.substr(0, k);
            split.dir = whole.substr(k);
        }
    }
    return true;
}

// The pointers are taken from buffers_, so the class must declare buffers_ before them. A null
// text leaves every buffer empty.
ISplitPath::ISplitPath(const char* text, PathStyle style, const LeadByteTable& leadBytes)
    : buffers_(AllocateBuffers()), path(buffers_[kPath].get()), drive(buffers_[kDrive].get()),
      server(buffers_[kServer].get()), dir(buffers_[kDir].get()), fname(buffers_[kFname].get()),
      ext(buffers_[kExt].get()), folderPath(buffers_[kFolderPath].get()),
      fileName(buffers_[kFileName].get()) {
    if (text)
        Split(text, style, leadBytes);
}

ISplitPath::~ISplitPath() = default;

void ISplitPath::Split(const char* text, PathStyle style, const LeadByteTable& leadBytes) {
    char* const pathOut = buffers_[kPath].get();
    const std::size_t pathLimit = kSplitPathBytes - 1;
    const std::size_t partLimit = kSplitPartBytes - 1;

    // At most pathLimit + 1 bytes of the text are examined; a longer text is cut at a character
    // boundary, and the cut copy is what gets split.
    const std::size_t length = CopyBounded(
        pathOut, std::string_view(text, strnlen(text, pathLimit + 1)), pathLimit, leadBytes);
    PathSplit split;
    if (!SplitWholePath(std::string_view(pathOut, length), split, style, leadBytes,
                        kSplitPartLimit))
        return;
    CopyBounded(buffers_[kDrive].get(), split.drive, partLimit, leadBytes);
    CopyBounded(buffers_[kServer].get(), split.server, partLimit, leadBytes);
    CopyBounded(buffers_[kDir].get(), split.dir, partLimit, leadBytes);
    CopyBounded(buffers_[kFname].get(), split.fname, partLimit, leadBytes);
    CopyBounded(buffers_[kExt].get(), split.ext, partLimit, leadBytes);

    // Reads the part buffers through the member pointers, so it must run after the copies above.
    // The second text gets only the room the first has left.
    const auto join = [&](char* out, const char* first, const char* second) {
        const std::size_t firstLength = CopyBounded(out, first, pathLimit, leadBytes);
        CopyBounded(out + firstLength, second, pathLimit - firstLength, leadBytes);
    };
    join(buffers_[kFolderPath].get(), drive, dir);
    join(buffers_[kFileName].get(), fname, ext);
}

} // namespace taxlink
