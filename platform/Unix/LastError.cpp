/*
 * Keeps one error number for each thread and translates errno values to Windows numbers.
 */
#include "platform/Unix/LastError.h"

#include "platform/FileSystem.h"

#include <cerrno>

namespace taxlink::posix {

namespace {
// Starts at 0 in a new thread and holds its value until that thread sets another; reading does not
// clear it.
thread_local std::uint32_t lastError = 0;
} // namespace

std::uint32_t ThreadError() {
    return lastError;
}
void SetThreadError(std::uint32_t error) {
    lastError = error;
}

// The result is only returned, not stored: a caller that wants it kept passes it to
// SetThreadError.
std::uint32_t ErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return 0;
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

} // namespace taxlink::posix
