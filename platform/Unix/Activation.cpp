#include "platform/Unix/Activation.h"

#include "platform/ComOwners.h"
#include "platform/CreationHint.h"
#include "platform/FileSystem.h" // the Win32 error numbers
#include "platform/PlainFileName.h"
#include "platform/Unix/ExecutablePath.h"
#include "platform/Unix/LibraryImage.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace taxlink::posix {

std::string LibraryFileName(const std::string& manifestFileName) {
    std::string stem = manifestFileName;
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        std::string extension = stem.substr(dot);
        for (char& c : extension)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (extension == ".dll")
            stem.erase(dot);
    }
    return "lib" + stem + ".so";
}

namespace {

// What the dynamic loader's failure means, for a library that passed the image check.
HResult LoadFailure(const char* message) {
    if (message && std::strstr(message, "undefined symbol"))
        return HResultFromWin32(kErrorProcNotFound); // as Windows reports a missing import
    return HResultFromWin32(kErrorModNotFound);      // a library it needs is missing
}

const char* ImageFailureText(LibraryImage image) {
    switch (image) {
    case LibraryImage::Usable:
        break;
    case LibraryImage::Missing:
        return " is missing";
    case LibraryImage::Unreadable:
        return " is not a regular file this user may read";
    case LibraryImage::Damaged:
        return " is no shared library of this program's system and bitness, or is cut short";
    }
    return "";
}

HResult ImageFailure(LibraryImage image) {
    switch (image) {
    case LibraryImage::Usable:
        return kSOk;
    case LibraryImage::Missing:
        return HResultFromWin32(kErrorModNotFound);
    case LibraryImage::Unreadable:
        return HResultFromWin32(kErrorAccessDenied);
    case LibraryImage::Damaged:
        break;
    }
    return HResultFromWin32(kErrorBadExeFormat);
}

} // namespace

ManifestActivator::ManifestActivator(ComServerList servers,
                                     std::optional<std::string> programFolder)
    : programFolder_(std::move(programFolder)) {
    for (const ComServer* server = servers.first; server != servers.last; ++server)
        servers_.emplace_back(server->clsid, server->file);
}

HResult ManifestActivator::CreateInstance(const Guid& clsid, ComUnknown* outer, const Guid& iid,
                                          void** object) const {
    failure_.clear();
    if (!object)
        return kEPointer;
    *object = nullptr;
    if (outer)
        return kClassENoAggregation;

    if (!programFolder_ || programFolder_->empty() || programFolder_->front() != '/')
        return Fail(kRegdbEClassNotReg, "the program's own folder is not known");
    const auto entry = std::find_if(servers_.begin(), servers_.end(),
                                    [&](const auto& server) { return server.first == clsid; });
    const std::optional<std::string> file =
        entry == servers_.end() ? std::nullopt : std::optional<std::string>(entry->second);
    // Only a plain file name beside the program: the manifest never reaches another folder (the
    // build's check refuses any other in the manifest the program carries).
    if (!file)
        return Fail(kRegdbEClassNotReg,
                    "the program's manifest names no file that serves " + GuidText(clsid));
    if (!IsPlainFileName(*file))
        return Fail(kRegdbEClassNotReg, "the program's manifest names " + *file +
                                            ", which is no plain file name beside the program");

    // An absolute path, so neither the library search path nor the current folder is consulted.
    // The library stays loaded for the life of the process, as objects it made may outlive
    // any one call.
    const std::string path = *programFolder_ + "/" + LibraryFileName(*file);
    if (const LibraryImage image = CheckLibraryImage(path); image != LibraryImage::Usable)
        return Fail(ImageFailure(image), path + ImageFailureText(image));
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* message = dlerror();
        // The loader names the library it missed, not always the one it was asked for.
        std::string said = message ? message : "the loader gave no reason";
        if (said.find(path) == std::string::npos)
            said = path + ": " + said;
        return Fail(LoadFailure(message), said);
    }
    auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, kDllGetClassObjectName));
    if (!getClassObject)
        return Fail(HResultFromWin32(kErrorProcNotFound),
                    path + " does not export DllGetClassObject");

    // Owned from the call on: a class object handed over with a failure is still ours to release.
    ComPtr<ComClassFactory> factory;
    HResult hr =
        getClassObject(ToSystemGuid(clsid), ToSystemGuid(kIidIClassFactory), factory.PutVoid());
    if (Failed(hr))
        return Fail(hr, path + ": its DllGetClassObject refused class " + GuidText(clsid));
    if (!factory)
        return Fail(kEPointer, path + ": its DllGetClassObject gave no class object");
    hr = factory->CreateInstance(nullptr, iid, object);
    if (Failed(hr)) {
        *object = nullptr;
        failure_ = path + ": its class object made no object with interface " + GuidText(iid);
    } else if (!*object) {
        hr = kEPointer; // success without an object is no object to hand on
        failure_ = path + ": its class object gave no object";
    }
    return hr;
}

std::optional<std::string> ProgramFolder() {
    const std::optional<std::string> program = ExecutablePath();
    if (!program)
        return std::nullopt;
    return FolderOf(*program);
}

} // namespace taxlink::posix
