// The test of a name that the manifest gives for a file beside the program.
#pragma once

#include <string_view>

namespace taxlink {

// A file name with no folder in it: not empty, no separator of either platform, no drive, and
// neither "." nor "..".
constexpr bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos;
}

} // namespace taxlink
