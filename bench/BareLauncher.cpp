// The bare launcher that a whole start is timed against: the user's locale set, log4cxx
// configured from an existing properties file, the engine's library opened by its path and
// AppRun created through its class object (in an apartment on Windows, as the engine expects),
// Run called with the program's name and the arguments as one plain line, and the process ended
// with the result. No logging bootstrap, no manifest, no notice.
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
#include <string>

#if defined(_WIN32)
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

// A BSTR of the program's name and the ASCII arguments after the first two, blank-separated (no
// quoting: the benchmark's paths have no blanks): the system's own on Windows, the same layout
// elsewhere.
char16_t* PlainLine(int argc, char** argv) {
    std::u16string line;
    for (int i = 0; i < argc; ++i) {
        if (i == 1 || i == 2)
            continue;
        if (!line.empty())
            line += u' ';
        for (const char* c = argv[i]; *c; ++c)
            line += static_cast<char16_t>(static_cast<unsigned char>(*c));
    }
#if defined(_WIN32)
    return reinterpret_cast<char16_t*>(SysAllocStringLen(
        reinterpret_cast<const OLECHAR*>(line.c_str()), static_cast<UINT>(line.size())));
#else
    auto* block = static_cast<unsigned char*>(std::calloc(1, 4 + (line.size() + 1) * 2));
    const auto bytes = static_cast<std::uint32_t>(line.size() * 2);
    std::memcpy(block, &bytes, sizeof bytes);
    std::memcpy(block + 4, line.c_str(), bytes);
    return reinterpret_cast<char16_t*>(block + 4);
#endif
}

void FreeLine(char16_t* line) {
#if defined(_WIN32)
    SysFreeString(reinterpret_cast<BSTR>(line));
#else
    std::free(reinterpret_cast<unsigned char*>(line) - 4);
#endif
}

taxlink::DllGetClassObjectFunction OpenEngine(const char* path) {
#if defined(_WIN32)
    HMODULE library = LoadLibraryA(path);
    return library ? reinterpret_cast<taxlink::DllGetClassObjectFunction>(reinterpret_cast<void*>(
                         GetProcAddress(library, taxlink::kDllGetClassObjectName)))
                   : nullptr;
#else
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<taxlink::DllGetClassObjectFunction>(
                         dlsym(library, taxlink::kDllGetClassObjectName))
                   : nullptr;
#endif
}

[[noreturn]] void End(int code) {
    // Ends as the launcher does: the appenders closed, no library teardown.
    log4cxx::LogManager::shutdown();
    std::fflush(nullptr);
#if defined(_WIN32)
    ExitProcess(static_cast<UINT>(code));
#else
    _exit(code & 0xFF);
#endif
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROPERTIES_FILE ENGINE_LIBRARY [arguments...]\n", argv[0]);
        return 2;
    }
    std::setlocale(LC_ALL, "");
    log4cxx::PropertyConfigurator::configure(log4cxx::File(argv[1]));
#if defined(_WIN32)
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        End(1);
#endif
    const taxlink::DllGetClassObjectFunction getClassObject = OpenEngine(argv[2]);
    taxlink::ComClassFactory* factory = nullptr;
    if (!getClassObject || getClassObject(taxlink::ToSystemGuid(taxlink::kClsidAppRun),
                                          taxlink::ToSystemGuid(taxlink::kIidIClassFactory),
                                          reinterpret_cast<void**>(&factory)) < 0)
        End(4);
    taxlink::IAppRun* engine = nullptr;
    const taxlink::HResult created =
        factory->CreateInstance(nullptr, taxlink::kIidIAppRun, reinterpret_cast<void**>(&engine));
    factory->Release();
    if (created < 0 || !engine)
        End(5);
    char16_t* line = PlainLine(argc, argv);
    const std::int32_t result = engine->Run(line, 10);
    FreeLine(line);
    engine->Release();
#if defined(_WIN32)
    CoUninitialize();
#endif
    End(result);
}
