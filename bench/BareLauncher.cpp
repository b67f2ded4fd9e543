// The bare launcher that a whole start is timed against: the user's locale set, log4cxx
// configured from an existing properties file, the engine's library opened by its path and
// AppRun created through its class object, Run called with the arguments as one plain line,
// and the process ended with the result. No logging bootstrap, no manifest, no notice.
//   BareLauncher PROPERTIES_FILE ENGINE_LIBRARY [arguments...]
#include "contract/AppRunContract.h"

#include <log4cxx/file.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/propertyconfigurator.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// A BSTR of the ASCII arguments after the first two, blank-separated.
char16_t* PlainLine(int argc, char** argv) {
    std::size_t units = 0;
    for (int i = 3; i < argc; ++i)
        units += std::strlen(argv[i]) + 1;
    auto* block = static_cast<unsigned char*>(std::calloc(1, 4 + (units + 1) * 2));
    auto* text = reinterpret_cast<char16_t*>(block + 4);
    std::size_t at = 0;
    for (int i = 3; i < argc; ++i) {
        if (at)
            text[at++] = u' ';
        for (const char* c = argv[i]; *c; ++c)
            text[at++] = static_cast<unsigned char>(*c);
    }
    const auto bytes = static_cast<std::uint32_t>(at * 2);
    std::memcpy(block, &bytes, sizeof bytes);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROPERTIES_FILE ENGINE_LIBRARY [arguments...]\n", argv[0]);
        return 2;
    }
    std::setlocale(LC_ALL, "");
    log4cxx::PropertyConfigurator::configure(log4cxx::File(argv[1]));
    void* library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 3;
    const auto getClassObject = reinterpret_cast<taxlink::DllGetClassObjectFunction>(
        dlsym(library, taxlink::kDllGetClassObjectName));
    taxlink::ComClassFactory* factory = nullptr;
    if (!getClassObject || getClassObject(taxlink::kClsidAppRun, taxlink::kIidIClassFactory,
                                          reinterpret_cast<void**>(&factory)) < 0)
        return 4;
    taxlink::IAppRun* engine = nullptr;
    const taxlink::HResult created =
        factory->CreateInstance(nullptr, taxlink::kIidIAppRun, reinterpret_cast<void**>(&engine));
    factory->Release();
    if (created < 0 || !engine)
        return 5;
    char16_t* line = PlainLine(argc, argv);
    const std::int32_t result = engine->Run(line, 10);
    std::free(reinterpret_cast<unsigned char*>(line) - 4);
    engine->Release();
    // Ends as the launcher does: the appenders closed, no library teardown.
    log4cxx::LogManager::shutdown();
    std::fflush(nullptr);
    _exit(result & 0xFF);
}
