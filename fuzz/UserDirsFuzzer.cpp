// The documents folder read from user-dirs.dirs text, as the shell that the convention's files
// are written for would read it: files made from the input line by line, with the answer known
// as they are written (the last valid XDG_DOCUMENTS_DIR line), and raw bytes besides.
#include "fuzz/FuzzSupport.h"
#include "platform/Unix/DocumentsFolder.h"

#include <optional>
#include <string>

namespace taxlink::fuzz {
namespace {

// Letters, digits, blanks, dots and slashes, and bytes of UTF-8 text.
std::string PlainText(Input& input, std::size_t length) {
    static constexpr char kPlain[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
        " ._-/\xE3\x83\x89\xAD";
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += kPlain[input.Byte() % (sizeof kPlain - 1)];
    return text;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

struct Value {
    std::string written; // between the quotation marks
    std::string meant;   // what the shell makes of it
};

// A value with the shell's escapes inside double quotes: a backslash before $ ` " \ is taken
// away; before anything else it stays.
Value QuotedValue(Input& input, bool hostile) {
    Value value;
    const std::size_t pieces = input.Byte() % 8;
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::uint8_t kind = input.Byte();
        if (hostile && kind % 4 == 0) {
            const char escaped = "$`\"\\"[kind / 4 % 4];
            value.written += std::string("\\") + escaped;
            value.meant += escaped;
        } else if (hostile && kind % 4 == 1) {
            const char kept = "abn/ "[kind / 4 % 5];
            value.written += std::string("\\") + kept;
            value.meant += std::string("\\") + kept;
        } else {
            const std::string plain = PlainText(input, 1 + kind % 6);
            value.written += plain;
            value.meant += plain;
        }
    }
    return value;
}

struct File {
    std::string text;
    std::optional<std::string> answer;
};

File Make(Input& input, const std::string& home) {
    const std::uint8_t options = input.Byte();
    const bool hostile = options & 1;
    File file;
    const int lines = options >> 1 & 7;
    for (int i = 0; i < lines; ++i) {
        const std::uint8_t kind = input.Byte();
        const std::string indent = kind & 0x80 ? "  " : "";
        switch (kind % 6) {
        case 0:
            file.text += "# " + PlainText(input, input.Byte() % 16) + "\n";
            break;
        case 1:
            file.text += "XDG_DESKTOP_DIR=\"$HOME/" + PlainText(input, 4) + "\"\n";
            break;
        case 2: {
            const Value v = QuotedValue(input, hostile);
            file.text += indent + "XDG_DOCUMENTS_DIR=\"$HOME/" + v.written + "\"\n";
            file.answer = WithoutTrailingSlashes(home + "/" + v.meant);
            break;
        }
        case 3: {
            const Value v = QuotedValue(input, hostile);
            file.text += indent + "XDG_DOCUMENTS_DIR=\"/" + v.written + "\"\n";
            file.answer = WithoutTrailingSlashes("/" + v.meant);
            break;
        }
        case 4: // relative, and a variable that is not $HOME: passed over
            file.text += "XDG_DOCUMENTS_DIR=\"" + std::string(kind & 8 ? "$HOMEX/" : "docs/") +
                         PlainText(input, 3) + "\"\n";
            break;
        default: // no closing quotation mark: passed over
            file.text += "XDG_DOCUMENTS_DIR=\"/" + PlainText(input, 3) + "\n";
        }
    }
    return file;
}

} // namespace
} // namespace taxlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace taxlink;
    using namespace taxlink::fuzz;
    using taxlink::posix::DocumentsFolderFromUserDirs;
    Input input(data, size);
    std::string home = "/h" + PlainText(input, input.Byte() % 8);
    home = WithoutTrailingSlashes(home);

    const File file = Make(input, home);
    Require(DocumentsFolderFromUserDirs(file.text, home) == file.answer,
            "the last valid XDG_DOCUMENTS_DIR line, unquoted as the shell does",
            home + "|" + file.text);

    // Raw text: whatever comes back is an absolute folder without a trailing slash.
    const auto raw = DocumentsFolderFromUserDirs(input.Rest(), home);
    if (raw)
        Require(!raw->empty() && raw->front() == '/' && (raw->size() == 1 || raw->back() != '/'),
                "an absolute folder", *raw);
    return 0;
}
