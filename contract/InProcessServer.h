// The parts every in-process server repeats (the sample libraries, and an engine built with the
// authors' kit): an object counted by its references that serves one interface besides
// IUnknown, and a class object that makes such objects. Its life is the library's, so it
// counts no references.
#pragma once

#include "base/ComLayout.h"
#include "base/HResult.h"
#include "contract/AppRunContract.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace taxlink {

// `Derived` implements `Interface` (whose identity is `kInterfaceId`); this base answers for
// IUnknown and that interface and deletes the object with its last reference.
template <class Derived, class Interface, const Guid& kInterfaceId>
class CountedObject : public Interface {
  public:
    HResult TAXLINK_COMCALL QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return kEPointer;
        if (iid == kIidIUnknown || iid == kInterfaceId) {
            *object = static_cast<Interface*>(this);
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
            delete static_cast<Derived*>(this);
        return left;
    }

  protected:
    ~CountedObject() = default;

  private:
    std::atomic<std::uint32_t> references_{0};
};

// The class object of `Object`: no aggregation, one new object per request.
template <class Object> class ClassFactory final : public ComClassFactory {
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
        auto* created = new (std::nothrow) Object;
        if (!created)
            return kEOutOfMemory;
        created->AddRef();
        const HResult hr = created->QueryInterface(iid, object);
        created->Release();
        return hr;
    }

    HResult TAXLINK_COMCALL LockServer(std::int32_t) override { return kSOk; }
};

// The class is not one the library serves.
constexpr HResult kClassEClassNotAvailable = MakeHResult(0x80040111);

// What DllGetClassObject answers in a library that serves the one class `served` through
// `factory`.
inline HResult ServeClassObject(const Guid& clsid, const Guid& served, ComClassFactory& factory,
                                const Guid& iid, void** object) {
    if (!object)
        return kEPointer;
    *object = nullptr;
    if (clsid != served)
        return kClassEClassNotAvailable;
    return factory.QueryInterface(iid, object);
}

// The same, for DllGetClassObject's own arguments:
//   extern "C" HRESULT TAXLINK_COMCALL DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
//   {
//       return ServeClassObject(clsid, kClsidAppRun, factory, iid, object);
//   }
inline HResult ServeClassObject(REFCLSID clsid, const Guid& served, ComClassFactory& factory,
                                REFIID iid, void** object) {
    return ServeClassObject(FromSystemGuid(clsid), served, factory, FromSystemGuid(iid), object);
}

} // namespace taxlink
