#include "platform/Unix/Activation.h"

#include "platform/Manifest.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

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

ManifestActivator::ManifestActivator(std::string manifest, std::string programFolder)
    : manifest_(std::move(manifest)), programFolder_(std::move(programFolder)) {}

HResult ManifestActivator::CreateInstance(const Guid& clsid, ComUnknown* outer, const Guid& iid,
                                          void** object) const {
    if (!object)
        return kEPointer;
    *object = nullptr;
    if (outer)
        return kClassENoAggregation;

    const auto file = FindComServerFile(manifest_, clsid);
    // Only a plain file name beside the program: the manifest never reaches another folder.
    if (!file || file->empty() || file->find('/') != std::string::npos || *file == "." ||
        *file == "..")
        return kRegdbEClassNotReg;

    // An absolute path, so neither the library search path nor the current folder is consulted.
    // The library stays loaded for the life of the process, as objects it made may outlive
    // any one call.
    const std::string path = programFolder_ + "/" + LibraryFileName(*file);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return HResultFromWin32(kErrorModNotFound);
    auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, kDllGetClassObjectName));
    if (!getClassObject)
        return HResultFromWin32(kErrorProcNotFound);

    ComClassFactory* factory = nullptr;
    HResult hr = getClassObject(clsid, kIidIClassFactory, reinterpret_cast<void**>(&factory));
    if (Failed(hr) || !factory)
        return Failed(hr) ? hr : kEFail;
    hr = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    if (Failed(hr))
        *object = nullptr;
    return hr;
}

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    std::string folder(path, static_cast<std::size_t>(length));
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
}

} // namespace taxlink::posix
