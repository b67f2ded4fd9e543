// The COM vocabulary that the contract, the launcher, the engine and the platform layers
// share: GUIDs, the IUnknown layout, BSTRs and the class-object export. Layout only; the COM
// runtime itself is the platform's (platform/Com.h).
#pragma once

#include "base/ComTypes.h"
#include "base/HResult.h"

#include <cstdint>
#include <cstring>

namespace taxlink {

// The layout of a Windows GUID, so references pass unchanged to and from the system.
struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

constexpr bool operator==(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i])
            return false;
    return true;
}
constexpr bool operator!=(const Guid& a, const Guid& b) {
    return !(a == b);
}

constexpr Guid kIidIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr Guid kIidIClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Server contexts: in-process server, in-process handler, local server, remote server.
constexpr std::uint32_t kClsctxAll = 0x17;

// A BSTR: UTF-16 units preceded by their byte length, pointing at the first unit.
using Bstr = char16_t*;

// TAXLINK_COMCALL, COM's calling convention, comes from base/ComTypes.h.

// The IUnknown slots in their order. Derived interfaces add their methods after these three.
struct ComUnknown {
    virtual HResult TAXLINK_COMCALL QueryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t TAXLINK_COMCALL AddRef() = 0;
    virtual std::uint32_t TAXLINK_COMCALL Release() = 0;

  protected:
    ~ComUnknown() = default;
};

struct ComClassFactory : ComUnknown {
    virtual HResult TAXLINK_COMCALL CreateInstance(ComUnknown* outer, const Guid& iid,
                                                   void** object) = 0;
    virtual HResult TAXLINK_COMCALL LockServer(std::int32_t lock) = 0;

  protected:
    ~ComClassFactory() = default;
};

// The in-process server's class-object export.
using DllGetClassObjectFunction = HRESULT(TAXLINK_COMCALL*)(REFCLSID clsid, REFIID iid,
                                                            void** object);

// A Guid as the system's GUID, for a call through DllGetClassObjectFunction.
inline GUID ToSystemGuid(const Guid& guid) {
    static_assert(sizeof(GUID) == sizeof(Guid), "a GUID is 16 bytes");
    GUID copy;
    std::memcpy(&copy, &guid, sizeof copy);
    return copy;
}
constexpr const char* kDllGetClassObjectName = "DllGetClassObject";

} // namespace taxlink
