// Checks the application manifest before the program is built with it: well-formed XML, every
// <file> a plain file name beside the program, and the AppRun class served by exactly one entry.
//   taxlink_manifest_check [--files | --servers OUTPUT] MANIFEST
// With --files it prints the listed file names, one a line, when the manifest passes; with
// --servers it writes the classes it registers with their files as C++ initializers of
// ComServer (base/ComServers.h), which the Linux program carries in place of reading the manifest.
#include "contract/AppRunContract.h"
#include "platform/Manifest.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string_view>

namespace {

// `text` as a C++ string literal: every byte but letters, digits, '.', '-' and '_' in octal,
// which never runs on into the next character.
std::string Literal(const std::string& text) {
    std::ostringstream out;
    out << '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '.' || byte == '-' || byte == '_')
            out << c;
        else
            out << '\\' << std::oct << std::setw(3) << std::setfill('0') << int{byte} << std::dec;
    }
    out << '"';
    return out.str();
}

bool WriteServers(const std::string& manifest, const char* output) {
    std::ostringstream text;
    text << std::hex;
    for (const auto& [clsid, file] : taxlink::ComServerFiles(manifest)) {
        text << "{{0x" << clsid.data1 << ", 0x" << clsid.data2 << ", 0x" << clsid.data3 << ", {";
        for (std::size_t i = 0; i < sizeof clsid.data4; ++i)
            text << (i ? ", " : "") << "0x" << int{clsid.data4[i]};
        text << "}}, " << Literal(file) << "},\n";
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << output << ": cannot be written\n";
        return false;
    }
    return true;
}

int Check(const char* path, bool printFiles, const char* serversOutput) {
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
    if (serversOutput && !WriteServers(text.str(), serversOutput))
        return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool printFiles = argc == 3 && std::string_view(argv[1]) == "--files";
    const bool servers = argc == 4 && std::string_view(argv[1]) == "--servers";
    if (argc != 2 && !printFiles && !servers) {
        std::cerr << "usage: taxlink_manifest_check [--files | --servers OUTPUT] MANIFEST\n";
        return 2;
    }
    return Check(argv[argc - 1], printFiles, servers ? argv[2] : nullptr);
}
