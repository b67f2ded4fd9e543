// Registration-free class activation on Linux: the application manifest names the file that
// serves a class, and the library is loaded from the program's own folder by absolute path.
#pragma once

#include "platform/Com.h"

#include <string>

namespace taxlink::posix {

// The Linux library for a file name that the manifest gives in its Windows form:
// "AppRunEngine.dll" is served by "libAppRunEngine.so".
std::string LibraryFileName(const std::string& manifestFileName);

class ManifestActivator {
  public:
    ManifestActivator(std::string manifest, std::string programFolder);

    // Class not in the manifest: REGDB_E_CLASSNOTREG; library missing: the Win32 "module not
    // found" code; no class-object export: "procedure not found"; interface not supported:
    // whatever the class object says (E_NOINTERFACE).
    HResult CreateInstance(const Guid& clsid, ComUnknown* outer, const Guid& iid,
                           void** object) const;

  private:
    std::string manifest_;
    std::string programFolder_;
};

// The folder of the running executable, without a trailing separator.
std::string ProgramFolder();

} // namespace taxlink::posix
