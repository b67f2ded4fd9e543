// ISplitPath in both path styles, under code page 932 and a single-byte code page, against a
// character-by-character reading of the split rule.
#include "filesystem/SplitPath.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace taxlink::fuzz {
namespace {

// What the reference expects of the ISplitPath fields; a field never assigned stays the empty
// string, and CheckPart then demands an empty part.
struct Split {
    std::string path, drive, server, dir, fname, ext, folderPath, fileName;
};

// The longest run of whole characters from the front that fits `limit` bytes.
std::string WholeCharacters(std::string_view text, std::size_t limit,
                            const LeadByteTable& leadBytes) {
    std::size_t end = 0;
    // The starts rise and end with the size of the text, so the last one within the limit marks
    // where the whole characters stop. With a limit of 260 and a two-byte character at offsets 259
    // and 260, the starts 259 and 261 give 259.
    for (std::size_t start : CharacterStarts(text, leadBytes))
        if (start <= limit)
            end = start;
    return std::string(text.substr(0, end));
}

// The last character of `text` (walked from its start) that is one of `chars`, or npos.
std::size_t LastCharacterOf(std::string_view text, std::string_view chars,
                            const LeadByteTable& leadBytes) {
    std::size_t found = std::string_view::npos;
    const auto starts = CharacterStarts(text, leadBytes);
    // The last entry of starts is the end of the text, not a character, so it is left out. Looking
    // only at starts matters under code page 932, where a trail byte can have the value of a
    // backslash.
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
        if (chars.find(text[starts[k]]) != std::string_view::npos)
            found = starts[k];
    return found;
}

Split ReferenceSplit(std::string_view text, PathStyle style, const LeadByteTable& leadBytes) {
    Split split;
    split.path = WholeCharacters(text, 260, leadBytes);
    std::string_view rest = split.path;
    std::string drive, dir, fname, ext;
    // The second byte being a colon makes a drive, whatever the first byte is.
    if (style == PathStyle::Windows && rest.size() >= 2 && rest[1] == ':') {
        drive = std::string(rest.substr(0, 2));
        rest.remove_prefix(2);
    }
    const std::string_view separators = style == PathStyle::Windows ? "\\/" : "/";
    const std::size_t separator = LastCharacterOf(rest, separators, leadBytes);
    if (separator != std::string_view::npos) {
        dir = std::string(rest.substr(0, separator + 1));
        rest.remove_prefix(separator + 1);
    }
    // Searched after the folder is cut off, so a dot in a folder name makes no extension: "a.b/c"
    // has fname "c" and no ext, while "a.tar.gz" gives "a.tar" and ".gz".
    const std::size_t dot = LastCharacterOf(rest, ".", leadBytes);
    fname = std::string(rest.substr(0, dot));
    if (dot != std::string_view::npos)
        ext = std::string(rest.substr(dot));
    // A part of 256 bytes or more voids the split, and path alone stays filled. dir is measured
    // with the server name still in it.
    if (dir.size() > 255 || fname.size() > 255 || ext.size() > 255)
        return split;

    // A server is looked for only when there is no drive. For "\\srv\share\" k becomes 5: server
    // "srv", drive "\\srv", dir "\share\". Two backslashes alone leave all three empty.
    if (style == PathStyle::Windows && drive.empty() && dir.compare(0, 2, "\\\\") == 0) {
        const std::string copy = dir;
        dir.clear();
        const auto starts = CharacterStarts(copy, leadBytes);
        if (starts.size() - 1 > 2) {
            // Without a further backslash the whole folder becomes the drive: "\\srv/" gives
            // server "srv/" and an empty dir.
            std::size_t k = copy.size();
            for (std::size_t i = 2; i + 1 < starts.size(); ++i)
                if (copy[starts[i]] == '\\') {
                    k = starts[i];
                    break;
                }
            split.server = copy.substr(2, k - 2);
            drive = copy.substr(0, k);
            dir = copy.substr(k);
        }
    }
    split.drive = drive;
    split.dir = dir;
    split.fname = fname;
    split.ext = ext;
    split.folderPath = drive + dir;
    split.fileName = fname + ext;
    return split;
}

void CheckPart(const char* part, std::size_t bytes, const std::string& expected, const char* name,
               const std::string& input) {
    // Checked first, so that the comparison as a C string below ends within the part's own bytes.
    Require(part[bytes - 1] == '\0', name, input);
    Require(expected == part, name, input);
}

} // namespace
} // namespace taxlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace taxlink;
    using namespace taxlink::fuzz;
    Input input(data, size);
    const std::uint8_t selector = input.Byte();
    const LeadByteTable leadBytes = ChooseLeadBytes(selector);
    const PathStyle style = selector & 2 ? PathStyle::Windows : PathStyle::Posix;
    std::string text = input.Rest();
    text.resize(strnlen(text.c_str(), text.size())); // a C string ends at its first zero
    // Selector byte first, then the text: the same layout as the input read above.
    const std::string detail = std::string(1, static_cast<char>(selector)) + text;

    const ISplitPath split(text.c_str(), style, leadBytes);
    const Split expected = ReferenceSplit(text, style, leadBytes);
    CheckPart(split.path, kSplitPathBytes, expected.path, "path is the first whole 260 bytes",
              detail);
    CheckPart(split.drive, kSplitPartBytes, expected.drive, "drive", detail);
    CheckPart(split.server, kSplitPartBytes, expected.server, "server", detail);
    CheckPart(split.dir, kSplitPartBytes, expected.dir, "dir", detail);
    CheckPart(split.fname, kSplitPartBytes, expected.fname, "fname", detail);
    CheckPart(split.ext, kSplitPartBytes, expected.ext, "ext", detail);
    CheckPart(split.folderPath, kSplitPathBytes, expected.folderPath, "folderPath", detail);
    CheckPart(split.fileName, kSplitPathBytes, expected.fileName, "fileName", detail);
    return 0;
}
