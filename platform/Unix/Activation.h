// Registration-free class activation on Linux: the application manifest names the file that
// serves a class, and the library is loaded from the program's own folder by absolute path.
#pragma once

#include "base/ComLayout.h"
#include "base/ComServers.h"
#include "platform/Manifest.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace taxlink::posix {

// The Linux library for a file name that the manifest gives in its Windows form:
// "AppRunEngine.dll" is served by "libAppRunEngine.so".
std::string LibraryFileName(const std::string& manifestFileName);

class ManifestActivator {
  public:
    // Without a program folder known for certain no class is registered: a guessed folder
    // (the current one) would load whatever was planted there.
    // The classes and their files as the build read them from the manifest it checked.
    ManifestActivator(ComServerList servers, std::optional<std::string> programFolder);
    // The manifest's text, read here (the program passes what the build read instead, and so
    // needs no XML reader).
    ManifestActivator(std::string_view manifest, std::optional<std::string> programFolder)
        : servers_(ComServerFiles(manifest)), programFolder_(std::move(programFolder)) {}

    // Each cause has the code Windows gives for it. Class not in the manifest, or no program
    // folder: REGDB_E_CLASSNOTREG; library missing, or a library it needs: "module not found";
    // not a regular file or not readable: "access denied"; damaged or cut short: "bad exe
    // format"; no class-object export: "procedure not found"; a class object that succeeds
    // without an object: E_POINTER; interface not supported: what the class object says.
    HResult CreateInstance(const Guid& clsid, ComUnknown* outer, const Guid& iid,
                           void** object) const;

    // What the loader said of the last CreateInstance that failed (the library, the dynamic
    // loader's own words, the missing export, the class refused); empty after a success.
    const std::string& LastFailure() const { return failure_; }

  private:
    HResult Fail(HResult hr, std::string why) const {
        failure_ = std::move(why);
        return hr;
    }

    std::vector<std::pair<Guid, std::string>> servers_;
    std::optional<std::string> programFolder_;
    mutable std::string failure_;
};

// The folder of the running executable, without a trailing separator; none when it cannot be
// known for certain.
std::optional<std::string> ProgramFolder();

} // namespace taxlink::posix
