#include "engine/SampleComponent.h"

#include "base/HResult.h"
#include "contract/InProcessServer.h"

namespace taxlink::engine {
namespace {

// Serves IUnknown alone: being created is all it is for.
class SampleComponent final : public CountedObject<SampleComponent, ComUnknown, kIidIUnknown> {};

ClassFactory<SampleComponent> factory;

} // namespace
} // namespace taxlink::engine

extern "C" TAXLINK_ENGINE_EXPORT HRESULT TAXLINK_COMCALL DllGetClassObject(REFCLSID clsid,
                                                                           REFIID iid,
                                                                           void** object) {
    return taxlink::ServeClassObject(clsid, taxlink::engine::kClsidSampleComponent,
                                     taxlink::engine::factory, iid, object);
}

// Counts no objects, so it never offers to be unloaded.
extern "C" TAXLINK_ENGINE_EXPORT taxlink::HResult TAXLINK_COMCALL DllCanUnloadNow() {
    return taxlink::kSFalse;
}
