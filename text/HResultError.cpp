/*
 * Builds the exception that carries an HRESULT, with its eight-digit hexadecimal form as the
 * message, and throws it for exhausted memory.
 */
#include "text/HResultError.h"

#include <cstdio>

namespace taxlink {

namespace {
std::string Describe(HResult code) {
    char text[32];
    std::snprintf(text, sizeof text, "HRESULT 0x%08X", static_cast<unsigned>(code));
    return text;
}
} // namespace

HResultError::HResultError(HResult code) : std::runtime_error(Describe(code)), code_(code) {}

void ThrowOutOfMemory() {
    throw HResultError(kEOutOfMemory);
}

} // namespace taxlink
