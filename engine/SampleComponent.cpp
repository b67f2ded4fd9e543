#include "engine/SampleComponent.h"

#include "base/HResult.h"
#include "engine/InProcessServer.h"

namespace taxlink::engine {
namespace {

constexpr HResult kClassEClassNotAvailable = MakeHResult(0x80040111);

// Serves IUnknown alone: being created is all it is for.
class SampleComponent final : public CountedObject<SampleComponent, ComUnknown, kIidIUnknown> {};

ClassFactory<SampleComponent> factory;

} // namespace
} // namespace taxlink::engine

extern "C" TAXLINK_ENGINE_EXPORT taxlink::HResult TAXLINK_COMCALL
DllGetClassObject(const taxlink::Guid& clsid, const taxlink::Guid& iid, void** object) {
    using namespace taxlink;
    if (!object)
        return kEPointer;
    *object = nullptr;
    if (clsid != engine::kClsidSampleComponent)
        return engine::kClassEClassNotAvailable;
    return engine::factory.QueryInterface(iid, object);
}

// Counts no objects, so it never offers to be unloaded.
extern "C" TAXLINK_ENGINE_EXPORT taxlink::HResult TAXLINK_COMCALL DllCanUnloadNow() {
    return taxlink::kSFalse;
}
