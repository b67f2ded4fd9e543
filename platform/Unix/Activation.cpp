#include "platform/Unix/Activation.h"

#include "platform/ComOwners.h"
#include "platform/FileSystem.h" // the Win32 error numbers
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
HResult LoadFailure() {
    const char* message = dlerror();
    if (message && std::strstr(message, "undefined symbol"))
        return HResultFromWin32(kErrorProcNotFound); // as Windows reports a missing import
    return HResultFromWin32(kErrorModNotFound);      // a library it needs is missing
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
    if (!object)
        return kEPointer;
    *object = nullptr;
    if (outer)
        return kClassENoAggregation;

    if (!programFolder_ || programFolder_->empty() || programFolder_->front() != '/')
        return kRegdbEClassNotReg;
    const auto entry = std::find_if(servers_.begin(), servers_.end(),
                                    [&](const auto& server) { return server.first == clsid; });
    const std::optional<std::string> file =
        entry == servers_.end() ? std::nullopt : std::optional<std::string>(entry->second);
    // Every file registered is a plain name beside the program (see the constructors).
    if (!file)
        return kRegdbEClassNotReg;

    // An absolute path, so neither the library search path nor the current folder is consulted.
    // The library stays loaded for the life of the process, as objects it made may outlive
    // any one call.
    const std::string path = *programFolder_ + "/" + LibraryFileName(*file);
    if (const LibraryImage image = CheckLibraryImage(path); image != LibraryImage::Usable)
        return ImageFailure(image);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return LoadFailure();
    auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, kDllGetClassObjectName));
    if (!getClassObject)
        return HResultFromWin32(kErrorProcNotFound);

    // Owned from the call on: a class object handed over with a failure is still ours to release.
    ComPtr<ComClassFactory> factory;
    HResult hr = getClassObject(clsid, kIidIClassFactory, factory.PutVoid());
    if (Failed(hr))
        return hr;
    if (!factory)
        return kEPointer;
    hr = factory->CreateInstance(nullptr, iid, object);
    if (Failed(hr)) {
        *object = nullptr;
    } else if (!*object) {
        hr = kEPointer; // success without an object is no object to hand on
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
