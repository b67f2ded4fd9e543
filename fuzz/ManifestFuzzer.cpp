// The manifest reader, over manifests made from the input: well-formed XML whose answer is known
// as it is written (which <file> carries the class, if any), with the things an XML reader must
// not be fooled by: the class inside comments, CDATA and other attributes' values, namespace
// prefixes, entities and character references in names, white space in tags. ParseGuid against
// GUID text formatted from the input.
#include "fuzz/FuzzSupport.h"
#include "platform/Manifest.h"

#include <cstdio>
#include <optional>
#include <string>

namespace taxlink::fuzz {
namespace {

constexpr Guid kTarget = {
    0x064F3C5B, 0x4013, 0x4F6B, {0x8C, 0xC0, 0x9F, 0x32, 0x32, 0xFA, 0x9B, 0xE8}};

Guid GuidFrom(Input& input) {
    Guid guid{};
    guid.data1 = input.U32();
    guid.data2 = static_cast<std::uint16_t>(input.U32());
    guid.data3 = static_cast<std::uint16_t>(input.U32());
    for (auto& byte : guid.data4)
        byte = input.Byte();
    return guid;
}

std::string GuidText(const Guid& g, bool lower) {
    char text[40];
    std::snprintf(text, sizeof text,
                  lower ? "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}"
                        : "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.data1), g.data2, g.data3, g.data4[0], g.data4[1],
                  g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

// A file name from the input: letters, digits and . _ - or, with `references`, any printable
// ASCII, each character possibly written as a character reference.
std::string FileName(Input& input, bool references, std::string& escaped) {
    std::string name;
    const std::size_t length = 1 + input.Byte() % 12;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = input.Byte();
        static constexpr char kPlain[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-";
        const char c = !references            ? kPlain[b % (sizeof kPlain - 1)]
                       : b < 0x20 || b > 0x7E ? static_cast<char>('a' + b % 26)
                                              : static_cast<char>(b);
        name += c;
        const bool reference = references && (input.Byte() & 1);
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            if (reference) {
                char ref[12];
                std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(c));
                escaped += ref;
            } else {
                escaped += c;
            }
        }
    }
    return name;
}

struct Manifest {
    std::string text;
    std::optional<std::string> answer;
    bool targetUsed = false;
};

// Element names with the document's prefix (none for the default namespace).
struct Names {
    std::string prefix;
    std::string operator()(const char* local) const { return prefix + local; }
};

void AddFile(Input& input, Manifest& m, const Names& n, bool hostile) {
    std::string escaped;
    const std::string name = FileName(input, hostile, escaped);
    const std::uint8_t shape = input.Byte();
    const char quote = shape & 1 ? '\'' : '"';
    const std::string space = hostile && (shape & 2) ? "\n\t " : " ";
    std::string tag = "<" + n("file");
    if (hostile && (shape & 4)) // another attribute whose value reads like a name
        tag += space + "hash=\"x name='decoy.dll'\"";
    tag += space + "name" + (hostile && (shape & 8) ? " = " : "=") + quote + escaped + quote;
    const int classes = shape >> 4 & 3;
    if (classes == 0) {
        m.text += tag + (shape & 64 ? "/>" : "></" + n("file") + ">");
        return;
    }
    m.text += tag + ">";
    for (int k = 0; k < classes; ++k) {
        const std::uint8_t kind = input.Byte();
        Guid clsid = GuidFrom(input);
        if (kind & 1 && !m.targetUsed) {
            clsid = kTarget;
            m.targetUsed = true;
            m.answer = name;
        } else if (clsid == kTarget) {
            clsid.data1 ^= 1;
        }
        if (hostile && (kind & 2))
            m.text +=
                "<!-- <" + n("comClass") + " clsid=\"" + GuidText(kTarget, false) + "\"/> -->";
        m.text += "<" + n("comClass") + space + "clsid=\"" + GuidText(clsid, kind & 4) +
                  "\" threadingModel=\"Apartment\"/>";
        if (kind & 8)
            m.text += "<" + n("typelib") + " tlbid=\"" + GuidText(kTarget, false) + "\"/>";
    }
    m.text += "</" + n("file") + ">";
}

// Places where the class must not be found: a comment, CDATA, a processing instruction, or an
// element of the document that is no <file>.
void AddDecoy(Input& input, Manifest& m, const Names& n) {
    const std::string fake =
        "<file name=\"decoy.dll\"><comClass clsid=\"" + GuidText(kTarget, false) + "\"/></file>";
    switch (input.Byte() % 4) {
    case 0:
        m.text += "<!-- " + fake + " -->";
        break;
    case 1:
        m.text += "<" + n("description") + "><![CDATA[" + fake + "]]></" + n("description") + ">";
        break;
    case 2:
        m.text += "<?note " + fake + "?>";
        break;
    default:
        m.text += "<" + n("filex") + " name=\"decoy.dll\"><" + n("comClass") + " clsid=\"" +
                  GuidText(kTarget, false) + "\"/></" + n("filex") + ">";
    }
}

Manifest Make(Input& input) {
    const std::uint8_t options = input.Byte();
    const bool hostile = options & 1;
    Names n;
    Manifest m;
    m.text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    if (hostile && (options & 2)) {
        n.prefix = "asm:";
        m.text += "<asm:assembly xmlns:asm=\"urn:schemas-microsoft-com:asm.v1\" "
                  "manifestVersion=\"1.0\">";
    } else {
        m.text += "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">";
    }
    m.text += "<" + n("assemblyIdentity") + " type=\"win32\" name=\"Talvo.TaxLink\"/>";
    const int items = options >> 2 & 7;
    for (int i = 0; i < items; ++i) {
        if (hostile && (input.Byte() & 1))
            AddDecoy(input, m, n);
        else
            AddFile(input, m, n, hostile);
    }
    m.text += "</" + n("assembly") + ">\n";
    return m;
}

} // namespace
} // namespace taxlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace taxlink;
    using namespace taxlink::fuzz;
    Input input(data, size);

    const Guid guid = GuidFrom(input);
    const bool lower = input.Byte() & 1;
    const std::string text = GuidText(guid, lower);
    Require(ParseGuid(text) == guid, "ParseGuid reads what was formatted", text);
    const std::size_t cut = input.Byte() % text.size();
    Require(!ParseGuid(text.substr(0, cut)), "ParseGuid refuses a cut GUID", text);

    const Manifest manifest = Make(input);
    Require(FindComServerFile(manifest.text, kTarget) == manifest.answer,
            "the <file> whose <comClass> carries the class, and only that", manifest.text);

    // Raw bytes may be anything; they must at least be read safely.
    FindComServerFile(input.Rest(), kTarget);
    return 0;
}
