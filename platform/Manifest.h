// Reads the registration-free COM entries of the application manifest, as XML: which of the
// listed files serves a class.
#pragma once

#include "base/ComLayout.h"
#include "platform/PlainFileName.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace taxlink {

// The namespace of the manifest's own elements.
constexpr std::string_view kAssemblyNamespace = "urn:schemas-microsoft-com:asm.v1";

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either case).
std::optional<Guid> ParseGuid(std::string_view text);

struct ManifestFile {
    std::optional<std::string> name; // none when the element has no name attribute
    std::vector<Guid> classes;       // the comClass entries whose clsid parses
};

// Where and why a manifest was refused: expat's line and column (both from 1) and its reason.
struct ManifestFault {
    unsigned long line = 0;
    unsigned long column = 0;
    std::string reason;
};

// The <file> elements of the assembly, in the manifest's namespace under any prefix, with their
// <comClass> children; none when the text is not well-formed XML or its root is not an
// <assembly> of that namespace, and then `fault`, when given, says where and why.
std::optional<std::vector<ManifestFile>> ReadManifestFiles(std::string_view manifest,
                                                           ManifestFault* fault = nullptr);

// The name of the one file that serves `clsid`; none when no file does, when more than one
// entry names it (Windows refuses such a manifest), or when the manifest is not well-formed.
std::optional<std::string> FindComServerFile(std::string_view manifest, const Guid& clsid);

// Every class that FindComServerFile finds a file for, with that file, in the order of first
// listing; empty when the manifest is not well-formed.
std::vector<std::pair<Guid, std::string>> ComServerFiles(std::string_view manifest);

} // namespace taxlink
