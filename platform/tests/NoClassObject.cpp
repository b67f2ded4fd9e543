// A library that a manifest may name but that exports no class object.
extern "C" __attribute__((visibility("default"))) int TaxLinkTestModuleMarker() {
    return 1;
}
