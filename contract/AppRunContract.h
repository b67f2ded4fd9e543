/* What passes between the launcher and the accounting engine: the class, the interface and its
 * one method, and the export the launcher calls: the header an engine's authors build against.
 * One header for C (C99 or later) and C++, which also compiles before or after <windows.h> and
 * <objbase.h>: on Windows the identities and the result type are the system's own (GUID, IID,
 * REFIID, REFCLSID from <guiddef.h>, HRESULT a long), and DllGetClassObject is declared as the
 * system declares it. In C++ the interface is taxlink::IAppRun; in C (or with CINTERFACE) it is
 * IAppRun with its table of functions, lpVtbl, as the interface compilers lay them out. */
#ifndef TAXLINK_CONTRACT_APPRUNCONTRACT_H
#define TAXLINK_CONTRACT_APPRUNCONTRACT_H

#include <stdint.h>
#include <string.h>

/* The kit's pkg-config flags say which program it belongs to; an engine of another system or
 * bitness would not load there, so it is refused here, before it is built. */
#if defined(TAXLINK_KIT_POINTER_SIZE) && defined(__SIZEOF_POINTER__)
#if TAXLINK_KIT_POINTER_SIZE != __SIZEOF_POINTER__
#error "TaxLink: this kit belongs to a program of another bitness: use its README's compiler"
#endif
#endif
#if defined(TAXLINK_KIT_WINDOWS)
#if TAXLINK_KIT_WINDOWS != defined(_WIN32)
#error "TaxLink: this kit belongs to a program of another system: use its README's compiler"
#endif
#endif

#include "base/ComTypes.h"

#if defined(__GNUC__)
#define TAXLINK_CONTRACT_UNUSED __attribute__((unused))
#else
#define TAXLINK_CONTRACT_UNUSED
#endif

/* AppRun, {064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8} */
static const CLSID CLSID_AppRun TAXLINK_CONTRACT_UNUSED = {
    0x064F3C5B, 0x4013, 0x4F6B, {0x8C, 0xC0, 0x9F, 0x32, 0x32, 0xFA, 0x9B, 0xE8}};
/* IAppRun, {EAF7F9B3-6716-4A05-9BD0-E6A42B339D91} */
static const IID IID_IAppRun TAXLINK_CONTRACT_UNUSED = {
    0xEAF7F9B3, 0x6716, 0x4A05, {0x9B, 0xD0, 0xE6, 0xA4, 0x2B, 0x33, 0x9D, 0x91}};
/* IUnknown and IClassFactory, under names of their own beside the system's declarations. */
static const IID TaxLink_IID_IUnknown TAXLINK_CONTRACT_UNUSED = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const IID TaxLink_IID_IClassFactory TAXLINK_CONTRACT_UNUSED = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

/* The results an in-process server gives. */
#define TAXLINK_S_OK ((HRESULT)0)
#define TAXLINK_E_NOINTERFACE ((HRESULT)0x80004002L)
#define TAXLINK_E_POINTER ((HRESULT)0x80004003L)
#define TAXLINK_E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define TAXLINK_CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define TAXLINK_CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)

/* Whether two identities are the same (their 16 bytes). */
static inline int TaxLinkIsEqualGuid(const GUID* a, const GUID* b) {
    return memcmp(a, b, sizeof(GUID)) == 0;
}

#if !defined(__cplusplus) || defined(CINTERFACE)

typedef struct TaxLinkUnknown TaxLinkUnknown;
typedef struct TaxLinkClassFactory TaxLinkClassFactory;
typedef struct IAppRun IAppRun;

/* IUnknown's three slots, in their order: every interface's table starts with them. */
typedef struct TaxLinkUnknownVtbl {
    HRESULT(TAXLINK_COMCALL* QueryInterface)(TaxLinkUnknown* This, REFIID iid, void** object);
    uint32_t(TAXLINK_COMCALL* AddRef)(TaxLinkUnknown* This);
    uint32_t(TAXLINK_COMCALL* Release)(TaxLinkUnknown* This);
} TaxLinkUnknownVtbl;
struct TaxLinkUnknown {
    const TaxLinkUnknownVtbl* lpVtbl;
};

/* The class object that DllGetClassObject hands out. */
typedef struct TaxLinkClassFactoryVtbl {
    HRESULT(TAXLINK_COMCALL* QueryInterface)(TaxLinkClassFactory* This, REFIID iid, void** object);
    uint32_t(TAXLINK_COMCALL* AddRef)(TaxLinkClassFactory* This);
    uint32_t(TAXLINK_COMCALL* Release)(TaxLinkClassFactory* This);
    HRESULT(TAXLINK_COMCALL* CreateInstance)
    (TaxLinkClassFactory* This, TaxLinkUnknown* outer, REFIID iid, void** object);
    HRESULT(TAXLINK_COMCALL* LockServer)(TaxLinkClassFactory* This, int32_t lock);
} TaxLinkClassFactoryVtbl;
struct TaxLinkClassFactory {
    const TaxLinkClassFactoryVtbl* lpVtbl;
};

/* The engine's interface. Run is synchronous: the engine does all its work before it returns.
 * The command line is valid only while the call lasts; the result becomes the exit code. */
typedef struct IAppRunVtbl {
    HRESULT(TAXLINK_COMCALL* QueryInterface)(IAppRun* This, REFIID iid, void** object);
    uint32_t(TAXLINK_COMCALL* AddRef)(IAppRun* This);
    uint32_t(TAXLINK_COMCALL* Release)(IAppRun* This);
    int32_t(TAXLINK_COMCALL* Run)(IAppRun* This, TaxLinkBstr commandLine, int32_t showCode);
} IAppRunVtbl;
struct IAppRun {
    const IAppRunVtbl* lpVtbl;
};

#endif /* C interface */

#ifdef __cplusplus
extern "C" {
#endif

/* The one export the program calls: the class object of `clsid` through `iid`. Defined by the
 * engine itself (in C++ inside extern "C"), exported under this plain name. */
#if !defined(_WIN32) && defined(__GNUC__)
__attribute__((visibility("default")))
#endif
HRESULT TAXLINK_COMCALL
DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);

#ifdef __cplusplus
} /* extern "C" */
#endif

#ifdef __cplusplus

#include "base/ComLayout.h"

#include <cstring>

namespace taxlink {

// AppRun, {064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}
constexpr Guid kClsidAppRun = {
    0x064F3C5B, 0x4013, 0x4F6B, {0x8C, 0xC0, 0x9F, 0x32, 0x32, 0xFA, 0x9B, 0xE8}};
// IAppRun, {EAF7F9B3-6716-4A05-9BD0-E6A42B339D91}
constexpr Guid kIidIAppRun = {
    0xEAF7F9B3, 0x6716, 0x4A05, {0x9B, 0xD0, 0xE6, 0xA4, 0x2B, 0x33, 0x9D, 0x91}};

struct IAppRun : ComUnknown {
    // Synchronous: the engine does all its work before it returns. The command line is valid
    // only while the call lasts.
    virtual std::int32_t TAXLINK_COMCALL Run(Bstr commandLine, std::int32_t showCode) = 0;

  protected:
    ~IAppRun() = default;
};

// The identity DllGetClassObject is given, in the terms of the rest of the contract.
inline Guid FromSystemGuid(const GUID& guid) {
    static_assert(sizeof(Guid) == sizeof(GUID), "a GUID is 16 bytes");
    Guid copy;
    std::memcpy(&copy, &guid, sizeof copy);
    return copy;
}

} // namespace taxlink

#endif /* __cplusplus */

#endif /* TAXLINK_CONTRACT_APPRUNCONTRACT_H */
