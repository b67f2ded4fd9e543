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

} // namespace taxlink::windows
