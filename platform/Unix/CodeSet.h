// The Linux stand-in for the ANSI code page: the code set of the user's locale environment
// (LC_ALL, LC_CTYPE, LANG), read without touching the process's own locale, since on Windows the
// ANSI code page is a setting of the system and not of setlocale.
#pragma once

#include "base/LeadByteTable.h"

#include <string>
#include <string_view>

namespace taxlink::posix {

struct CodeSet {
    std::string iconvName; // the name iconv knows it by
    LeadByteTable leadBytes;
};

// The code set for a code set name as a locale reports it. The Shift-JIS family maps to
// iconv's CP932, whose 0x5C is the backslash (its SHIFT_JIS makes it the yen sign). The C and
// POSIX locales' ASCII is taken as UTF-8, as current tools take it: in ASCII the Japanese
// notice and any non-ASCII argument would come out as question marks.
CodeSet CodeSetFromName(std::string_view name);

// The code set (nl_langinfo's CODESET) of the locale `localeName` names, asked of the locale
// itself without making it the process's; empty when no such locale is installed.
std::string InstalledCodeSet(const std::string& localeName);

// The code set of a locale name ("language_TERRITORY.codeset@modifier", "C", ...). A code set
// that iconv does not know is what the C library falls back to for such a locale: the C
// locale's, so that no conversion fails outright.
CodeSet CodeSetOfLocale(const std::string& localeName);

// The locale name the environment selects for character handling (LC_ALL, LC_CTYPE, LANG, the
// first that is set), "C" when none is.
std::string EnvironmentLocaleName();

// The code set of the locale environment, worked out once per process.
const CodeSet& AnsiCodeSet();

} // namespace taxlink::posix
