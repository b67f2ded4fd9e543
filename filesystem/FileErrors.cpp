/*
 * Turns error codes into Windows error numbers, choosing by category first: Windows numbers pass
 * through unchanged, errno values are matched one by one, and the rest become a general failure.
 */
#include "filesystem/FileErrors.h"

#include <cerrno>

namespace taxlink {

bool IsMissingEntry(const std::error_code& error) {
    // Comparing with an errc can also match equivalent codes of other categories, so the category
    // is tested as well.
    return error == std::errc::no_such_file_or_directory &&
           error.category() == std::generic_category();
}

std::uint32_t WindowsErrorNumber(const std::error_code& error) {
    if (!error)
        return 0;
    if (error.category() == WindowsErrors())
        return static_cast<std::uint32_t>(error.value());
    if (error.category() != std::generic_category())
        return kErrorGenFailure;
    switch (error.value()) {
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kErrorAccessDenied;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EEXIST:
        return kErrorAlreadyExists;
    case ENAMETOOLONG:
        return kErrorFilenameTooLong;
    case EINVAL:
        return kErrorInvalidName;
    default:
        return kErrorGenFailure; // a device or system failure with no closer match
    }
}

} // namespace taxlink
