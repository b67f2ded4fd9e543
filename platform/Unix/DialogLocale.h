// The locale the desktop dialog is started in. zenity reads its --text in its own locale's code
// set and refuses (exit 255) text that set cannot hold: in C, POSIX or a non-UTF-8 locale the
// UTF-8 notice never shows. The dialog alone gets a UTF-8 locale; the program's own stays.
#pragma once

#include <string>

namespace taxlink::posix {

// None when `localeName` (as LC_ALL, LC_CTYPE or LANG name it) is an installed UTF-8 locale and
// serves as it is; otherwise the same language and territory in UTF-8 when that is installed,
// else C.UTF-8.
std::string Utf8LocaleFor(const std::string& localeName);

} // namespace taxlink::posix
