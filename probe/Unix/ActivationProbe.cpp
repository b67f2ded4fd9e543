// Creates AppRun the way the program does, for a packager's check before shipping: an
// apartment, then activation from the program's manifest in the program's folder. Says what
// happened in plain words, with the HRESULT; when creation fails, also what the dynamic loader
// says of each library given (the library or symbol it misses).
//   taxlink_probe FOLDER MANIFEST [LIBRARY...]
// Ends with 0 when AppRun was created, 1 when it was not.
#include "contract/AppRunContract.h"
#include "platform/Native.h"
#include "platform/Unix/Activation.h"
#include "platform/Unix/Owners.h"
#include "probe/ProbeText.h"

#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <string>

namespace {

constexpr std::size_t kManifestLimit = 16 * 1024 * 1024;

// The loader's own words on why a library would not load; nothing when it loads and exports
// DllGetClassObject.
void ExplainLibrary(const char* path) {
    const taxlink::posix::UniqueLibrary owner(dlopen(path, RTLD_NOW | RTLD_LOCAL));
    void* const library = owner.Get();
    if (!library) {
        const char* message = dlerror();
        std::printf("%s does not load: %s\n", path, message ? message : "no reason given");
        return;
    }
    if (!dlsym(library, "DllGetClassObject"))
        std::printf("%s loads but does not export DllGetClassObject\n", path);
}

class Apartment {
  public:
    Apartment() : result_(taxlink::native::Com().Initialize()) {}
    ~Apartment() {
        if (taxlink::Succeeded(result_))
            taxlink::native::Com().Uninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

  private:
    taxlink::HResult result_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: taxlink_probe FOLDER MANIFEST [LIBRARY...]\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::string manifest(kManifestLimit, '\0');
    in.read(manifest.data(), static_cast<std::streamsize>(manifest.size()));
    manifest.resize(static_cast<std::size_t>(in.gcount()));
    if (manifest.empty()) {
        std::printf("the manifest %s cannot be read\n", argv[2]);
        return 1;
    }
    const Apartment apartment;
    const taxlink::posix::ManifestActivator activator(manifest, std::string(argv[1]));
    void* object = nullptr;
    const taxlink::HResult result =
        activator.CreateInstance(taxlink::kClsidAppRun, nullptr, taxlink::kIidIAppRun, &object);
    if (taxlink::Succeeded(result) && object) {
        static_cast<taxlink::ComUnknown*>(object)->Release();
        std::printf("AppRun created (0x%08X)\n", static_cast<unsigned>(result));
        return 0;
    }
    const char* hint = taxlink::CreationHint(result);
    std::printf("AppRun not created: 0x%08X%s%s\n", static_cast<unsigned>(result), hint ? ": " : "",
                hint ? hint : "");
    for (int i = 3; i < argc; ++i)
        ExplainLibrary(argv[i]);
    return 1;
}
