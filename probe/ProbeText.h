// What a packager can do about the results that creating AppRun gives most often; shared by
// the probes of both platforms.
#pragma once

#include "base/HResult.h"

namespace taxlink {

// A plain-words reason for `result`, or nullptr when there is none to add.
constexpr const char* CreationHint(HResult result) {
    switch (static_cast<std::uint32_t>(result)) {
    case 0x80040154U: // REGDB_E_CLASSNOTREG
        return "the program's manifest names no file that serves AppRun";
    case 0x80070005U: // access denied: what wine gives for a library it cannot load
        return "the engine's library, or one it needs, cannot be loaded (missing, unreadable, or "
               "of the other bitness)";
    case 0x8007007EU: // ERROR_MOD_NOT_FOUND
        return "the engine's library, or a library it needs, is missing";
    case 0x800700C1U: // ERROR_BAD_EXE_FORMAT
        return "the engine's library is damaged or of the other bitness";
    case 0x8007007FU: // ERROR_PROC_NOT_FOUND
        return "the engine does not export DllGetClassObject by that name, or needs a symbol "
               "nothing provides";
    case 0x80040111U: // CLASS_E_CLASSNOTAVAILABLE
        return "the engine's library does not serve AppRun";
    case 0x80004002U: // E_NOINTERFACE
        return "the engine's AppRun does not offer IAppRun";
    case 0x80004003U: // E_POINTER
        return "the engine reported success without an object";
    default:
        return nullptr;
    }
}

} // namespace taxlink
