// Folder operations over zero-terminated multibyte paths: the user's special folders, the
// existence test, and folder creation with missing parents.
#pragma once

#include "platform/FileSystem.h"

#include <cstdint>

namespace taxlink {

// Fills `buffer` (the caller's, at least kMaxNativePathBytes; no more are written) with the path of
// the special folder `folderId`, as the platform finds it (on Windows through the special-folder
// library, loaded and unloaded on every call, with the current folder taken off the library
// search path for the rest of the process: platform/SpecialFolder.h). With `retry`, a folder
// that is missing is asked for again at its default place and created. On false the buffer
// holds an empty text.
bool GetSpecialFolder(char* buffer, std::int32_t folderId, bool retry, FileSystemApi& fileSystem);

// The user's documents folder, created when it is missing.
bool GetDocumentsFolder(char* buffer, FileSystemApi& fileSystem);

// Whether a file or folder matches `path` (wildcards allowed). On false the thread's error code
// gives the platform's reason.
bool PathExists(const char* path, FileSystemApi& fileSystem);

// Creates one folder; true when this call created it.
bool CreateFolder(const char* path, FileSystemApi& fileSystem);

// Creates a folder together with its missing parents, from the top down; `path` may end in one
// separator. True when the folder itself was created by this call, so false for a folder that
// exists already. Parents created before a later failure remain.
bool CreateFolderTree(const char* path, FileSystemApi& fileSystem);

} // namespace taxlink
