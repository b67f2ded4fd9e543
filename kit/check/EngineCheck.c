/* Linked into every engine after its own objects, and pulled in only when the engine defines no
 * DllGetClassObject of its own (no extern "C", a misspelt name): the link then fails on the
 * reference below, whose name says what is wrong, instead of exporting whatever another
 * library offers under that name (OLEAUT32's import on Windows) or nothing (Linux). */
#include "contract/AppRunContract.h"

extern HRESULT
taxlink_error_the_engine_defines_no_DllGetClassObject__define_it_as_contract_AppRunContract_h_declares_it_in_extern_C(
    void);

HRESULT TAXLINK_COMCALL DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    (void)clsid;
    (void)iid;
    (void)object;
    return taxlink_error_the_engine_defines_no_DllGetClassObject__define_it_as_contract_AppRunContract_h_declares_it_in_extern_C();
}
