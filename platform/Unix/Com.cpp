// The COM runtime on Linux: an apartment per thread, activation of the classes the entry hands
// down (as the build read them from the manifest), and BSTRs laid out as on Windows (a 32-bit byte
// length before the first unit).
#include "platform/Native.h"

#include "platform/Unix/Activation.h"
#include "platform/Unix/ProgramResources.h"

#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace taxlink::posix {

namespace {

thread_local int apartmentDepth = 0;

} // namespace

HResult PosixCom::Initialize() {
    return apartmentDepth++ == 0 ? kSOk : kSFalse;
}

void PosixCom::Uninitialize() {
    if (apartmentDepth > 0)
        --apartmentDepth;
}

HResult PosixCom::CreateInstance(const Guid& clsid, ComUnknown* outer, std::uint32_t /*context*/,
                                 const Guid& iid, void** object) {
    if (apartmentDepth == 0) {
        if (object)
            *object = nullptr;
        return kCoENotInitialized;
    }
    if (!activator_)
        activator_.emplace(servers_, ProgramFolder());
    return activator_->CreateInstance(clsid, outer, iid, object);
}

std::string PosixCom::CreationFailure() {
    if (apartmentDepth == 0)
        return "the thread has no COM apartment";
    return activator_ ? activator_->LastFailure() : std::string();
}

Bstr PosixCom::AllocString(const char16_t* source, std::uint32_t length) {
    if (length >= (UINT32_MAX - sizeof(std::uint32_t) - sizeof(char16_t)) / sizeof(char16_t))
        return nullptr;
    const std::size_t bytes = std::size_t{length} * sizeof(char16_t);
    auto* block =
        static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(char16_t)));
    if (!block)
        return nullptr;
    const auto prefix = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* text = reinterpret_cast<char16_t*>(block + sizeof prefix);
    if (source)
        std::memcpy(text, source, bytes);
    else
        std::memset(text, 0, bytes);
    text[length] = u'\0';
    return text;
}

void PosixCom::FreeString(Bstr text) {
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

} // namespace taxlink::posix

namespace taxlink::native {
// No program's manifest: the entry makes the COM runtime that activates from it.
ComApi& Com() {
    static posix::PosixCom com({});
    return com;
}
} // namespace taxlink::native

// Lets in-process servers ask whether their thread is in an apartment, as they would ask the
// COM runtime on Windows. 0 (S_OK) when it is, CO_E_NOTINITIALIZED otherwise. Every apartment
// here is single-threaded; as on Windows, the first one the process opens, on its main thread,
// is reported as the main single-threaded apartment.
extern "C" __attribute__((visibility("default"))) taxlink::HResult
CoGetApartmentType(int* type, int* qualifier) {
    if (!type || !qualifier)
        return taxlink::kEInvalidArg;
    constexpr int kApartmentSingleThreaded = 0;
    constexpr int kApartmentMainSingleThreaded = 3;
    *type = getpid() == static_cast<pid_t>(syscall(SYS_gettid)) ? kApartmentMainSingleThreaded
                                                                : kApartmentSingleThreaded;
    *qualifier = 0;
    if (taxlink::posix::apartmentDepth == 0) {
        *type = 0;
        return taxlink::kCoENotInitialized;
    }
    return taxlink::kSOk;
}
