// The program's texts in code page 932, as the notice must show them there.
#pragma once

#include <string>

namespace taxlink::testing {

// String 10010 of the program's string table.
inline const std::string kMessage10010 =
    "AppRun\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4e\x83\x67\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e"
    "\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// String 10020.
inline const std::string kMessage10020 =
    "AppRun\x82\xcc\x8e\xc0\x8ds\x92\x86\x82\xc9\x83G\x83\x89\x81["
    "\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
    "B";

} // namespace taxlink::testing
