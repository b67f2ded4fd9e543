/*
 * Turns a manifest's text into a list of its files with their class ids, then answers from that
 * list which file serves a class. Expat walks the text once and calls StartElement and EndElement,
 * which share a ReadState that tracks the nesting depth and collects the entries. The list is
 * handed out only after the whole text has parsed and the root has proved to be the right one.
 * Both lookups start from a fresh parse, keep nothing between calls, and accept a class only when
 * exactly one entry names it.
 */
#include "platform/Manifest.h"

#include "base/UniqueResource.h"

#include <algorithm>
#include <climits>
#include <expat.h>

namespace taxlink {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes exactly `digits` hex digits and leaves `pos` just after them, so calls can be chained:
// "00ff" with 4 digits gives 255. On failure `pos` stays at the offending character and `value`
// holds a partial result. More than 16 digits would push the first ones out of the 64 bits.
bool ReadHex(std::string_view text, std::size_t& pos, int digits, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
        if (pos >= text.size() || HexValue(text[pos]) < 0)
            return false;
        value = value * 16 + static_cast<std::uint64_t>(HexValue(text[pos]));
    }
    return true;
}

// Moves `pos` only on a match; the end of the text counts as a mismatch.
bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

std::optional<Guid> ParseGuid(std::string_view text) {
    Guid guid{};
    std::size_t pos = 0;
    std::uint64_t value = 0;
    if (!Expect(text, pos, '{') || !ReadHex(text, pos, 8, value))
        return std::nullopt;
    guid.data1 = static_cast<std::uint32_t>(value);
    if (!Expect(text, pos, '-') || !ReadHex(text, pos, 4, value))
        return std::nullopt;
    guid.data2 = static_cast<std::uint16_t>(value);
    if (!Expect(text, pos, '-') || !ReadHex(text, pos, 4, value))
        return std::nullopt;
    guid.data3 = static_cast<std::uint16_t>(value);
    if (!Expect(text, pos, '-'))
        return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        // The fourth dash falls inside data4: two bytes stand before it, six after.
        if (i == 2 && !Expect(text, pos, '-'))
            return std::nullopt;
        if (!ReadHex(text, pos, 2, value))
            return std::nullopt;
        guid.data4[i] = static_cast<std::uint8_t>(value);
    }
    // Text after the closing brace, even a space, makes the whole id invalid.
    if (!Expect(text, pos, '}') || pos != text.size())
        return std::nullopt;
    return guid;
}

namespace {

// Expat's names in namespace mode: namespace, this separator, local name.
constexpr char kSeparator = '\x01';

// What the two expat callbacks share during one parse; `depth` is 1 inside the root element.
struct ReadState {
    std::vector<ManifestFile> files;
    int depth = 0;
    int fileDepth = 0; // depth of the open <file>, 0 outside one
    bool rootIsAssembly = false;
    XML_Parser parser = nullptr;
    unsigned long rootLine = 0; // where the root element starts
    unsigned long rootColumn = 0;
};

// The lengths are compared first, which keeps the later index and substr calls in range. For
// "file" the full name must have 32 + 1 + 4 = 37 characters.
bool IsElement(const XML_Char* name, std::string_view local) {
    const std::string_view full = name;
    return full.size() == kAssemblyNamespace.size() + 1 + local.size() &&
           full.substr(0, kAssemblyNamespace.size()) == kAssemblyNamespace &&
           full[kAssemblyNamespace.size()] == kSeparator &&
           full.substr(kAssemblyNamespace.size() + 1) == local;
}

// An attribute without a namespace prefix, as the manifest's attributes are.
const XML_Char* Attribute(const XML_Char** attributes, std::string_view name) {
    // Expat passes names and values alternately, with a null after the last pair.
    for (const XML_Char** a = attributes; a[0]; a += 2)
        if (name == a[0])
            return a[1];
    return nullptr;
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& state = *static_cast<ReadState*>(data);
    ++state.depth;
    if (state.depth == 1) {
        state.rootIsAssembly = IsElement(name, "assembly");
        // Taken now because the parser has moved on by the time the root is judged, after the
        // parse.
        state.rootLine = XML_GetCurrentLineNumber(state.parser);
        state.rootColumn = XML_GetCurrentColumnNumber(state.parser) + 1;
    } else if (state.depth == 2 && state.rootIsAssembly && IsElement(name, "file")) {
        ManifestFile file;
        if (const XML_Char* fileName = Attribute(attributes, "name"))
            file.name = fileName;
        // A file without a name is kept too, so its classes still count when a lookup checks for
        // duplicates.
        state.files.push_back(std::move(file));
        state.fileDepth = state.depth;
    } else if (state.fileDepth != 0 && state.depth == state.fileDepth + 1 &&
               IsElement(name, "comClass")) {
        if (const XML_Char* clsid = Attribute(attributes, "clsid"))
            if (const auto guid = ParseGuid(clsid))
                state.files.back().classes.push_back(*guid);
    }
}

void XMLCALL EndElement(void* data, const XML_Char*) {
    auto& state = *static_cast<ReadState*>(data);
    // Compared before the depth drops: a closing comClass is at 3 and leaves the file open, the
    // file's own end is at 2 and closes it.
    if (state.depth == state.fileDepth)
        state.fileDepth = 0;
    --state.depth;
}

struct ParserTraits {
    using Handle = XML_Parser;
    static constexpr XML_Parser None() noexcept { return nullptr; }
    static constexpr bool IsValid(XML_Parser parser) noexcept { return parser != nullptr; }
    static bool Close(XML_Parser parser) noexcept {
        XML_ParserFree(parser);
        return true;
    }
};
using UniqueParser = UniqueResource<ParserTraits>;

} // namespace

std::optional<std::vector<ManifestFile>> ReadManifestFiles(std::string_view manifest,
                                                           ManifestFault* fault) {
    const auto refuse = [fault](unsigned long line, unsigned long column, std::string reason) {
        if (fault)
            *fault = {line, column, std::move(reason)};
        return std::nullopt;
    };
    // XML_Parse takes the length as an int.
    if (manifest.size() > static_cast<std::size_t>(INT_MAX))
        return refuse(0, 0, "too large");
    const UniqueParser parser(XML_ParserCreateNS(nullptr, kSeparator));
    if (!parser)
        return refuse(0, 0, "no XML parser");
    // Expat keeps a bare pointer to this object, so it must stay in place until the parse is over.
    ReadState state;
    state.parser = parser.Get();
    XML_SetUserData(parser.Get(), &state);
    XML_SetElementHandler(parser.Get(), StartElement, EndElement);
    if (XML_Parse(parser.Get(), manifest.data(), static_cast<int>(manifest.size()), XML_TRUE) !=
        XML_STATUS_OK) {
        // expat counts columns from 0; editors and compilers from 1.
        return refuse(XML_GetCurrentLineNumber(parser.Get()),
                      XML_GetCurrentColumnNumber(parser.Get()) + 1,
                      XML_ErrorString(XML_GetErrorCode(parser.Get())));
    }
    if (!state.rootIsAssembly)
        return refuse(state.rootLine, state.rootColumn,
                      "the root element is not <assembly> in " + std::string(kAssemblyNamespace));
    return std::move(state.files);
}

// Entries are counted, not files, so a class listed twice under one file also gives none.
std::optional<std::string> FindComServerFile(std::string_view manifest, const Guid& clsid) {
    const auto files = ReadManifestFiles(manifest);
    if (!files)
        return std::nullopt;
    std::optional<std::string> found;
    int entries = 0;
    for (const ManifestFile& file : *files)
        for (const Guid& guid : file.classes)
            if (guid == clsid) {
                ++entries;
                found = file.name;
            }
    return entries == 1 ? found : std::nullopt;
}

std::vector<std::pair<Guid, std::string>> ComServerFiles(std::string_view manifest) {
    std::vector<std::pair<Guid, std::string>> servers;
    const auto files = ReadManifestFiles(manifest);
    if (!files)
        return servers;
    std::vector<Guid> seen;
    for (const ManifestFile& file : *files)
        for (const Guid& clsid : file.classes) {
            // Classes already rejected are in `seen` as well, so a duplicated one is counted once
            // and never added.
            if (std::find(seen.begin(), seen.end(), clsid) != seen.end())
                continue;
            seen.push_back(clsid);
            int entries = 0;
            const std::string* name = nullptr;
            for (const ManifestFile& other : *files)
                for (const Guid& guid : other.classes)
                    if (guid == clsid) {
                        ++entries;
                        // Points into `files`, which stays unchanged here; with several entries
                        // the last one wins, but then the name goes unused.
                        name = other.name ? &*other.name : nullptr;
                    }
            if (entries == 1 && name)
                servers.emplace_back(clsid, *name);
        }
    return servers;
}

} // namespace taxlink
