// Taking a path apart into drive, server, folder, name and extension.
#pragma once

#include "base/LeadByteTable.h"
#include "platform/FileSystem.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace taxlink {

// Sizes of the split's buffers, terminator included.
constexpr std::size_t kSplitPathBytes = kMaxPathBytes + 1;
constexpr std::size_t kSplitPartBytes = 257;
// The most bytes a folder, name or extension part may have.
constexpr std::size_t kSplitPartLimit = 255;

// The platform split rule's four parts, as views into the text that was split.
struct PathParts {
    std::string_view drive;
    std::string_view dir;
    std::string_view fname;
    std::string_view ext;
};

// Splits `path`: the drive ("X:" in Windows style), the folder part up to and including its last
// separator, and the rest as name and extension at its last dot. False, with every part empty,
// when the folder, name or extension would have more than `partLimit` bytes.
bool SplitPathParts(std::string_view path, PathParts& parts, PathStyle style,
                    const LeadByteTable& leadBytes, std::size_t partLimit = kSplitPartLimit);

// The whole split as views into the text: the platform rule's parts, and in Windows style the
// network form, where \\server\share\... has the drive \\server and the server name on its own.
struct PathSplit {
    std::string_view drive;
    std::string_view server;
    std::string_view dir;
    std::string_view fname;
    std::string_view ext;
};

// Splits `path` without cutting it or any part. False, with every part empty, when the folder,
// name or extension would have more than `partLimit` bytes.
bool SplitWholePath(std::string_view path, PathSplit& split, PathStyle style,
                    const LeadByteTable& leadBytes, std::size_t partLimit = kSplitPartLimit);

// A path split once, at construction, into read-only zero-terminated parts. In Windows style a
// network path \\server\share\... has the drive \\server and the server name on its own.
class ISplitPath {
  public:
    // With no path (null) every part is empty. A path longer than 260 bytes is split as its
    // first 260; a part that does not fit its buffer leaves the whole split empty.
    explicit ISplitPath(const char* text, PathStyle style, const LeadByteTable& leadBytes);
    virtual ~ISplitPath();

    ISplitPath(const ISplitPath&) = delete;
    ISplitPath& operator=(const ISplitPath&) = delete;

  private:
    // Owns the eight buffers; declared first so that it exists before the parts point into it.
    std::array<std::unique_ptr<char[]>, 8> buffers_;

  public:
    const char* const path;       // 261 bytes: the path passed in, at most 260 of its bytes
    const char* const drive;      // 257 bytes: "C:", or \\server for a network path
    const char* const server;     // 257 bytes: the server name of a network path
    const char* const dir;        // 257 bytes: the folder part with its last separator
    const char* const fname;      // 257 bytes: the final name without its extension
    const char* const ext;        // 257 bytes: the extension with its dot
    const char* const folderPath; // 261 bytes: drive followed by dir
    const char* const fileName;   // 261 bytes: fname followed by ext

  private:
    void Split(const char* text, PathStyle style, const LeadByteTable& leadBytes);
};

} // namespace taxlink
