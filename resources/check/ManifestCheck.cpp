// Checks the application manifest before the program is built with it: well-formed XML, every
// <file> a plain file name beside the program, and the AppRun class served by exactly one entry.
//   taxlink_manifest_check MANIFEST
#include "launcher/AppRunContract.h"
#include "platform/Manifest.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int Check(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const auto files = taxlink::ReadManifestFiles(text.str());
    if (!files) {
        std::cerr << path << ": not a well-formed manifest (XML with an <assembly> root in "
                  << taxlink::kAssemblyNamespace << ")\n";
        return 1;
    }
    int failures = 0;
    int appRunEntries = 0;
    for (const taxlink::ManifestFile& file : *files) {
        if (!file.name || !taxlink::IsPlainFileName(*file.name)) {
            std::cerr << path << ": <file name=\"" << file.name.value_or("")
                      << "\"> is not a plain file name beside the program\n";
            ++failures;
        }
        for (const taxlink::Guid& clsid : file.classes)
            appRunEntries += clsid == taxlink::kClsidAppRun ? 1 : 0;
    }
    if (appRunEntries != 1) {
        std::cerr << path << ": the AppRun class is listed " << appRunEntries
                  << " times in <file> entries; it must be listed exactly once\n";
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: taxlink_manifest_check MANIFEST\n";
        return 2;
    }
    return Check(argv[1]);
}
