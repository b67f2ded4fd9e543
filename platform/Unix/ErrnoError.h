// The Linux layer's errors as the seam carries them: errno values in the generic category, which
// filesystem/FileErrors.h maps to Windows numbers once, above the seam.
#pragma once

#include <system_error>

namespace taxlink::posix {

inline std::error_code FromErrno(int error) {
    return {error, std::generic_category()};
}

} // namespace taxlink::posix
