// A library that needs a function no loaded library provides.
extern "C" int TaxLinkTestFunctionNobodyDefines();

extern "C" __attribute__((visibility("default"))) int TaxLinkTestCallsIt() {
    return TaxLinkTestFunctionNobodyDefines();
}
