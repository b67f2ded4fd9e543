// The Linux stand-in for the ANSI code page: the code set of the user's locale environment
// (LC_ALL, LC_CTYPE, LANG), read without touching the process's own locale, since on Windows the
// ANSI code page is a setting of the system and not of setlocale.
#pragma once

#include "platform/CodePage.h"

#include <string>
#include <string_view>

namespace taxlink::posix {

struct CodeSet {
    std::string iconvName; // the name iconv knows it by
    LeadByteTable leadBytes;
};

// The code set for a code set name as a locale reports it. The Shift-JIS family maps to
// iconv's CP932, whose 0x5C is the backslash (its SHIFT_JIS makes it the yen sign).
CodeSet CodeSetFromName(std::string_view name);

// The code set of the locale environment, worked out once per process.
const CodeSet& AnsiCodeSet();

} // namespace taxlink::posix
