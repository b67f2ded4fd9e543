// What the results that creating AppRun gives most often mean, in plain words: for the
// program's error record and the probes of both platforms.
#pragma once

#include "base/ComLayout.h"
#include "base/HResult.h"

#include <cstdint>
#include <cstdio>
#include <string>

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
    case 0x800401F9U: // CO_E_ERRORINDLL
    case 0x800401F8U: // what wine gives for a library without the export
        return "the engine's library is no in-process server the COM runtime can use (no "
               "DllGetClassObject export?)";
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

// A class or interface identity as the registry and manifests write it: {XXXXXXXX-XXXX-...}.
inline std::string GuidText(const Guid& guid) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.data1), static_cast<unsigned>(guid.data2),
                  static_cast<unsigned>(guid.data3), guid.data4[0], guid.data4[1], guid.data4[2],
                  guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

} // namespace taxlink
