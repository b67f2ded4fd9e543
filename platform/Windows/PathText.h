// Path text of the Windows layer: the ANSI code page, or UTF-8 where that page cannot carry a
// name exactly (its best-fit mapping turns é into e, ¥ into \ and the rest into ?), carried to
// and from the system's UTF-16 interfaces.
#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <string>
#include <windows.h>

namespace taxlink::windows {

// UTF-16 from path text in `codePage`; empty when it is not valid text.
std::wstring WidePath(const char* path, UINT codePage);

// `wide` as path text in `codePage` into `buffer` (`room` bytes with the terminator); false,
// with an empty text, when it does not fit or the code page cannot carry it exactly.
bool NarrowPath(const std::wstring& wide, UINT codePage, char* buffer, std::size_t room);

// Whether the thread's ANSI code page carries `wide` there and back unchanged.
bool AnsiCarries(const std::wstring& wide);

// The file-system seam over UTF-8 path text.
FileSystemApi& Utf8FileSystem();

// The user's documents folder as this start found it (the special-folder library's UTF-16
// function, asked again at the default place and made when missing), looked up on first use.
struct FoundFolder {
    bool found = false;
    std::wstring path;
};
const FoundFolder& StartDocumentsFolder();

// The file system the logging bootstrap is given, over ANSI or UTF-8 path text: the same as the
// process's, but that it answers the documents folder's lookup with StartDocumentsFolder().
FileSystemApi& LoggingFileSystem(bool utf8);

} // namespace taxlink::windows
