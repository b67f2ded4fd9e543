#include "platform/Unix/CodeSet.h"

#include "platform/Unix/Owners.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace taxlink::posix {

namespace {

std::string Normalized(std::string_view name) {
    std::string key;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string CodeSetNameOfLocale(const std::string& localeName) {
    if (std::string name = InstalledCodeSet(localeName); !name.empty())
        return name;
    // Otherwise the code set named in "language_TERRITORY.codeset@modifier".
    const std::size_t dot = localeName.find('.');
    if (dot != std::string::npos) {
        const std::size_t at = localeName.find('@', dot);
        return localeName.substr(dot + 1, at == std::string::npos ? at : at - dot - 1);
    }
    return "ANSI_X3.4-1968";
}

} // namespace

std::string InstalledCodeSet(const std::string& localeName) {
    const UniqueLocale locale(newlocale(LC_CTYPE_MASK, localeName.c_str(), locale_t{}));
    return locale ? nl_langinfo_l(CODESET, locale.Get()) : std::string();
}

std::string EnvironmentLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

CodeSet CodeSetFromName(std::string_view name) {
    const std::string key = Normalized(name);
    if (key == "sjis" || key == "shiftjis" || key == "cp932" || key == "windows31j" ||
        key == "mskanji" || key == "pck" || key == "ibm943")
        return {"CP932", LeadByteTable::CodePage932()};
    if (key == "utf8" || key.empty() || key == "ansix341968" || key == "ascii" || key == "usascii")
        return {"UTF-8", LeadByteTable::Utf8()};
    // Other code sets keep their own name; only code page 932 has a lead-byte table here.
    return {std::string(name), LeadByteTable::SingleByte()};
}

CodeSet CodeSetOfLocale(const std::string& localeName) {
    CodeSet codeSet = CodeSetFromName(CodeSetNameOfLocale(localeName));
    // UTF-8 is also what a code set without a converter falls back to: nothing to probe.
    if (codeSet.iconvName == "UTF-8")
        return codeSet;
    const UniqueIconv probe(iconv_open(codeSet.iconvName.c_str(), "UTF-16LE"));
    return probe ? codeSet : CodeSetFromName("ANSI_X3.4-1968");
}

const CodeSet& AnsiCodeSet() {
    static const CodeSet codeSet = CodeSetOfLocale(EnvironmentLocaleName());
    return codeSet;
}

} // namespace taxlink::posix

namespace taxlink {
const LeadByteTable& AnsiLeadBytes() {
    return posix::AnsiCodeSet().leadBytes;
}
} // namespace taxlink
