#include "engine/SampleComponent.h"

#include "platform/HResult.h"

#include <atomic>
#include <new>

namespace taxlink::engine {
namespace {

constexpr HResult kClassEClassNotAvailable = MakeHResult(0x80040111);

class SampleComponent final : public ComUnknown {
  public:
    HResult TAXLINK_COMCALL QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return kEPointer;
        if (iid == kIidIUnknown) {
            *object = static_cast<ComUnknown*>(this);
            AddRef();
            return kSOk;
        }
        *object = nullptr;
        return kENoInterface;
    }
    std::uint32_t TAXLINK_COMCALL AddRef() override { return ++references_; }
    std::uint32_t TAXLINK_COMCALL Release() override {
        const std::uint32_t left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

  private:
    ~SampleComponent() = default;
    std::atomic<std::uint32_t> references_{0};
};

// Lives as long as the library; counts no references.
class SampleComponentFactory final : public ComClassFactory {
  public:
    HResult TAXLINK_COMCALL QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return kEPointer;
        if (iid == kIidIUnknown || iid == kIidIClassFactory) {
            *object = static_cast<ComClassFactory*>(this);
            return kSOk;
        }
        *object = nullptr;
        return kENoInterface;
    }
    std::uint32_t TAXLINK_COMCALL AddRef() override { return 2; }
    std::uint32_t TAXLINK_COMCALL Release() override { return 1; }

    HResult TAXLINK_COMCALL CreateInstance(ComUnknown* outer, const Guid& iid,
                                           void** object) override {
        if (!object)
            return kEPointer;
        *object = nullptr;
        if (outer)
            return kClassENoAggregation;
        auto* component = new (std::nothrow) SampleComponent;
        if (!component)
            return kEOutOfMemory;
        component->AddRef();
        const HResult hr = component->QueryInterface(iid, object);
        component->Release();
        return hr;
    }
    HResult TAXLINK_COMCALL LockServer(std::int32_t) override { return kSOk; }
};

SampleComponentFactory factory;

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
