// The special-folder lookup through the system's special-folder library: the course is written
// once here, over the steps a platform that has the library gives (Windows: SetDllDirectoryA,
// LoadLibraryA, GetProcAddress, SHGetFolderPathA, FreeLibrary), so a test can follow it.
#pragma once

#include "base/HResult.h"

#include <cstdint>

namespace taxlink {

// The library and its folder-path function, by the names the course opens them with.
constexpr char kSpecialFolderLibrary[] = "shfolder.dll";
constexpr char kFolderPathFunction[] = "SHGetFolderPathA";

// The folder-path function's flag and folder types.
constexpr std::int32_t kCsidlFlagCreate = 0x8000;
constexpr std::uint32_t kFolderTypeCurrent = 0;
constexpr std::uint32_t kFolderTypeDefault = 1;

// One lookup's steps; the steps object holds the library and function it opened.
class SpecialFolderSteps {
  public:
    virtual ~SpecialFolderSteps() = default;

    // The library search path, for the rest of the process.
    virtual void SetLibraryFolder(const char* folder) = 0;
    virtual bool OpenLibrary(const char* name) = 0;
    virtual bool FindFunction(const char* name) = 0;
    // Calls the function: no window, no access token, `folder` with its flags, `type` current
    // or default; the path goes into `path` (kMaxNativePathBytes), or an empty text.
    virtual HResult CallFolderPath(std::int32_t folder, std::uint32_t type, char* path) = 0;
    virtual void CloseLibrary() = 0;
};

// Fills `path` (kMaxNativePathBytes) with the special folder's path. The library is loaded and
// unloaded on every call, with the current folder taken off the library search path for the
// rest of the process. With `retry`, a folder that is missing is asked for again at its default
// place and created. On false `path` holds an empty text.
bool LookUpSpecialFolder(SpecialFolderSteps& steps, std::int32_t folder, bool retry, char* path);

} // namespace taxlink
