// Directory search on Linux in the manner of the Windows find functions: the last component of
// the pattern is matched with the '*' and '?' wildcards, "*.*" matching every name, and a name
// without wildcards finds that one entry. The pattern's "." and ".." components are resolved by
// text first, as Windows resolves them, so that the folder listed is the one the search root names
// even across a link (a pattern ending in "." or ".." finds the folder it names, by that folder's
// name). "." and ".." come first as folders, except at the root. Names are compared byte for
// byte, as the Linux file system tells them apart. Windows' DOS wildcard rules are not followed:
// a dot in the pattern matches only a dot, so "*." finds only the names that end in one (the dot
// entries among them), not the names without an extension; "<", ">" and '"' are plain characters,
// and there are no short names to match.
#pragma once

#include "base/LeadByteTable.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace taxlink::posix {

// How wide the character at a position of a name is: by the lead-byte table, or by UTF-8 when
// the code set is UTF-8 (its table has no lead bytes).
struct CharacterWidths {
    const LeadByteTable& leadBytes;
    bool utf8;

    // Called for every byte of every name a wildcard search lists, so kept where it inlines.
    std::size_t At(std::string_view text, std::size_t position) const {
        const auto byte = static_cast<unsigned char>(text[position]);
        std::size_t width = 1;
        if (leadBytes.IsLead(byte))
            width = 2;
        else if (utf8 && byte >= 0xC0)
            width = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return std::min(width, text.size() - position);
    }
};

bool MatchesWildcards(std::string_view pattern, std::string_view name,
                      const CharacterWidths& widths);

// The Windows-style find functions; the error code goes to the thread's error (ThreadError).
SearchHandle FindFirstEntry(const char* pattern, FindRecord& record, const CharacterWidths& widths);
bool FindNextEntry(SearchHandle search, FindRecord& record);
// Reads the status of a listed entry: its attributes and times.
void CompleteEntry(SearchHandle search, FindRecord& record);
void EndSearch(SearchHandle search);

} // namespace taxlink::posix
