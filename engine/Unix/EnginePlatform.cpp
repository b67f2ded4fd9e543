#include "engine/AppRunEngine.h"

#include "base/HResult.h"
#include "base/UniqueResource.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace taxlink::engine {

bool ThreadHasApartment() {
    // The program's COM layer answers; a host without one has no apartments.
    using Query = HResult (*)(int*, int*);
    const auto query = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "CoGetApartmentType"));
    int type = 0;
    int qualifier = 0;
    return query && Succeeded(query(&type, &qualifier));
}

std::int32_t CreateSampleComponent() {
    // The program's COM layer offers no class creation to the libraries it loads.
    return kRegdbEClassNotReg;
}

void WriteRecord(const std::string& record) {
    const char* path = std::getenv("APPRUN_ENGINE_RECORD");
    if (!path || !*path)
        return;
    if (const UniqueStream file(std::fopen(path, "wb")); file)
        std::fwrite(record.data(), 1, record.size(), file.Get());
}

void EndProcessNow(std::int32_t code) {
    std::exit(code);
}

void EndThreadNow(std::int32_t code) {
    // The thread's own end, as ExitThread is: pthread_exit would unwind through the program's
    // frames as an exception. With no other thread left the process ends with this code.
    for (;;)
        syscall(SYS_exit, code);
}

} // namespace taxlink::engine
