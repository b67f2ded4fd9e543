// The Linux layer's per-thread error code, numbered as Windows numbers its errors so that the
// portable code reads one set of reasons on every platform.
#pragma once

#include <cstdint>

namespace taxlink::posix {

std::uint32_t ThreadError();
void SetThreadError(std::uint32_t error);

// The Windows error number for an errno value.
std::uint32_t ErrorFromErrno(int error);

} // namespace taxlink::posix
