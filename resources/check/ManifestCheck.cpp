// Checks the application manifest before the program is built with it: well-formed XML, every
// <file> a plain file name beside the program, and the AppRun class served by exactly one entry.
//   taxlink_manifest_check [--files] MANIFEST
// With --files it prints the listed file names, one a line, when the manifest passes.
#include "contract/AppRunContract.h"
#include "platform/Manifest.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

namespace {

int Check(const char* path, bool printFiles) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    taxlink::ManifestFault fault;
    const auto files = taxlink::ReadManifestFiles(text.str(), &fault);
    if (!files) {
        std::cerr << path << ": line " << fault.line << ", column " << fault.column
                  << ": not a well-formed manifest (XML with an <assembly> root in "
                  << taxlink::kAssemblyNamespace << "): " << fault.reason << "\n";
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
    if (failures != 0)
        return 1;
    if (printFiles)
        for (const taxlink::ManifestFile& file : *files)
            std::cout << *file.name << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool printFiles = argc == 3 && std::string_view(argv[1]) == "--files";
    if (argc != 2 && !printFiles) {
        std::cerr << "usage: taxlink_manifest_check [--files] MANIFEST\n";
        return 2;
    }
    return Check(argv[argc - 1], printFiles);
}
