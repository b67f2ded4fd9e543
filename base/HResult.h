// COM result codes as the launcher and its layers use them: a signed 32-bit value whose sign
// tells failure from success.
#pragma once

#include <cstdint>

namespace taxlink {

using HResult = std::int32_t;

constexpr HResult MakeHResult(std::uint32_t bits) {
    return static_cast<HResult>(bits);
}

constexpr bool Succeeded(HResult hr) {
    return hr >= 0;
}
constexpr bool Failed(HResult hr) {
    return hr < 0;
}

constexpr HResult kSOk = 0;
constexpr HResult kSFalse = 1;
constexpr HResult kEFail = MakeHResult(0x80004005);
constexpr HResult kENoInterface = MakeHResult(0x80004002);
constexpr HResult kEPointer = MakeHResult(0x80004003);
constexpr HResult kEOutOfMemory = MakeHResult(0x8007000E);
constexpr HResult kEInvalidArg = MakeHResult(0x80070057);
constexpr HResult kClassENoAggregation = MakeHResult(0x80040110);
constexpr HResult kRegdbEClassNotReg = MakeHResult(0x80040154);
constexpr HResult kCoENotInitialized = MakeHResult(0x800401F0);

// A Win32 error code carried as a failure result.
constexpr HResult HResultFromWin32(std::uint32_t error) {
    return error == 0 ? kSOk : MakeHResult((error & 0xFFFFu) | 0x80070000u);
}

constexpr std::uint32_t kErrorModNotFound = 126;
constexpr std::uint32_t kErrorProcNotFound = 127;
constexpr std::uint32_t kErrorBadExeFormat = 193;

} // namespace taxlink
