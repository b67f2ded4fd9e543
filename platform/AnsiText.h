// Text in the process's ANSI code page (the finder's and the folder operations' names) as wide
// text, for log4cxx's wide API and the like.
#pragma once

#include <string>
#include <string_view>

namespace taxlink {

// `ansi` in wide text: on Windows UTF-16 from the ANSI code page, on Linux UTF-32 from the
// locale environment's code set (what AnsiLeadBytes reads). A byte sequence the code page does
// not hold becomes U+FFFD.
std::wstring AnsiToWide(std::string_view ansi);

} // namespace taxlink
