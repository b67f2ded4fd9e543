/* An engine in C from the TaxLink kit: the object, its class object and the export, written with
 * the contract's tables of functions. Run answers 42 to a command line that ends in "ping", which
 * the program makes its exit code: `TaxLink ping` shows that the engine was created and that the
 * line reached it. */
#include "contract/AppRunContract.h"

#include <stdlib.h>

/* The object: the interface first, so an IAppRun* is a pointer to it. The program calls it on
 * one thread, so a plain count serves. */
typedef struct CEngine {
    IAppRun iface;
    uint32_t references;
} CEngine;

static HRESULT TAXLINK_COMCALL EngineQueryInterface(IAppRun* This, REFIID iid, void** object) {
    if (!object)
        return TAXLINK_E_POINTER;
    if (TaxLinkIsEqualGuid(iid, &TaxLink_IID_IUnknown) || TaxLinkIsEqualGuid(iid, &IID_IAppRun)) {
        *object = This;
        This->lpVtbl->AddRef(This);
        return TAXLINK_S_OK;
    }
    *object = NULL;
    return TAXLINK_E_NOINTERFACE;
}

static uint32_t TAXLINK_COMCALL EngineAddRef(IAppRun* This) {
    return ++((CEngine*)This)->references;
}

static uint32_t TAXLINK_COMCALL EngineRelease(IAppRun* This) {
    CEngine* engine = (CEngine*)This;
    const uint32_t left = --engine->references;
    if (left == 0)
        free(engine);
    return left;
}

/* 42 when the command line's last word is "ping", else 1. */
static int32_t TAXLINK_COMCALL EngineRun(IAppRun* This, TaxLinkBstr commandLine, int32_t showCode) {
    static const char word[] = " ping";
    size_t units = 0, i;
    (void)This;
    (void)showCode;
    while (commandLine && commandLine[units] != 0)
        ++units;
    if (units < sizeof word - 1)
        return 1;
    for (i = 0; i < sizeof word - 1; ++i)
        if (commandLine[units - (sizeof word - 1) + i] != (unsigned char)word[i])
            return 1;
    return 42;
}

static const IAppRunVtbl engineFunctions = {EngineQueryInterface, EngineAddRef, EngineRelease,
                                            EngineRun};

/* The class object: it lives as long as the library, so it counts no references. */
static HRESULT TAXLINK_COMCALL FactoryQueryInterface(TaxLinkClassFactory* This, REFIID iid,
                                                     void** object) {
    if (!object)
        return TAXLINK_E_POINTER;
    if (TaxLinkIsEqualGuid(iid, &TaxLink_IID_IUnknown) ||
        TaxLinkIsEqualGuid(iid, &TaxLink_IID_IClassFactory)) {
        *object = This;
        return TAXLINK_S_OK;
    }
    *object = NULL;
    return TAXLINK_E_NOINTERFACE;
}

static uint32_t TAXLINK_COMCALL FactoryAddRef(TaxLinkClassFactory* This) {
    (void)This;
    return 2;
}

static uint32_t TAXLINK_COMCALL FactoryRelease(TaxLinkClassFactory* This) {
    (void)This;
    return 1;
}

static HRESULT TAXLINK_COMCALL FactoryCreateInstance(TaxLinkClassFactory* This,
                                                     TaxLinkUnknown* outer, REFIID iid,
                                                     void** object) {
    CEngine* engine;
    HRESULT hr;
    (void)This;
    if (!object)
        return TAXLINK_E_POINTER;
    *object = NULL;
    if (outer)
        return TAXLINK_CLASS_E_NOAGGREGATION;
    engine = (CEngine*)malloc(sizeof *engine);
    if (!engine)
        return TAXLINK_E_OUTOFMEMORY;
    engine->iface.lpVtbl = &engineFunctions;
    engine->references = 1;
    hr = EngineQueryInterface(&engine->iface, iid, object);
    EngineRelease(&engine->iface);
    return hr;
}

static HRESULT TAXLINK_COMCALL FactoryLockServer(TaxLinkClassFactory* This, int32_t lock) {
    (void)This;
    (void)lock;
    return TAXLINK_S_OK;
}

static const TaxLinkClassFactoryVtbl factoryFunctions = {
    FactoryQueryInterface, FactoryAddRef, FactoryRelease, FactoryCreateInstance, FactoryLockServer};
static TaxLinkClassFactory factory = {&factoryFunctions};

/* The one export the program calls, as the contract declares it. */
HRESULT TAXLINK_COMCALL DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object)
        return TAXLINK_E_POINTER;
    *object = NULL;
    if (!TaxLinkIsEqualGuid(clsid, &CLSID_AppRun))
        return TAXLINK_CLASS_E_CLASSNOTAVAILABLE;
    return FactoryQueryInterface(&factory, iid, object);
}
