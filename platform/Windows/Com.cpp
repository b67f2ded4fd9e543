#include "platform/Native.h"

#include "platform/Windows/ActivationFailure.h"

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

// The casts below reinterpret memory and convert nothing, so a size mismatch must stop the build.
static_assert(sizeof(taxlink::Guid) == sizeof(GUID));
static_assert(sizeof(char16_t) == sizeof(OLECHAR));
static_assert(sizeof(taxlink::HResult) == sizeof(HRESULT));

namespace taxlink::windows {

namespace {

const GUID& ToGuid(const Guid& guid) {
    return reinterpret_cast<const GUID&>(guid);
}

class Win32Com final : public ComApi {
  public:
    // S_FALSE, for a thread already initialized, also counts as success and needs its own
    // Uninitialize.
    HResult Initialize() override { return CoInitialize(nullptr); }
    void Uninitialize() override { CoUninitialize(); }

    HResult CreateInstance(const Guid& clsid, ComUnknown* outer, std::uint32_t context,
                           const Guid& iid, void** object) override {
        lastResult_ = CoCreateInstance(ToGuid(clsid), reinterpret_cast<IUnknown*>(outer), context,
                                       ToGuid(iid), object);
        lastClsid_ = clsid;
        lastIid_ = iid;
        return lastResult_;
    }

    // COM says only the result; the library the manifest names is looked at again afterwards.
    std::string CreationFailure() override {
        return ExplainActivationFailure(lastResult_, lastClsid_, lastIid_);
    }

    Bstr AllocString(const char16_t* source, std::uint32_t length) override {
        return reinterpret_cast<Bstr>(
            SysAllocStringLen(reinterpret_cast<const OLECHAR*>(source), length));
    }

    void FreeString(Bstr text) override { SysFreeString(reinterpret_cast<BSTR>(text)); }

  private:
    HResult lastResult_ = kSOk;
    Guid lastClsid_{};
    Guid lastIid_{};
};

} // namespace

} // namespace taxlink::windows

namespace taxlink::native {
ComApi& Com() {
    static windows::Win32Com com;
    return com;
}
} // namespace taxlink::native
