#include "platform/Unix/CodeSet.h"

#include "platform/Unix/Owners.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <utility>

namespace taxlink::posix {

namespace {

// Reduces spelling variants to one key: "Shift_JIS" and "shift-jis" both become "shiftjis".
std::string Normalized(std::string_view name) {
    std::string key;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// `installed`: the code set of the installed locale of that name, empty when there is none.
std::string CodeSetNameOfLocale(const std::string& localeName, std::string installed) {
    if (!installed.empty())
        return installed;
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
        // A variable set to an empty text counts as unset, and the next one is tried.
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

namespace {

CodeSet CodeSetOfInstalled(const std::string& localeName, std::string installed) {
    CodeSet codeSet = CodeSetFromName(CodeSetNameOfLocale(localeName, std::move(installed)));
    // UTF-8 is also what a code set without a converter falls back to: nothing to probe.
    if (codeSet.iconvName == "UTF-8")
        return codeSet;
    const UniqueIconv probe(iconv_open(codeSet.iconvName.c_str(), "UTF-16LE"));
    return probe ? codeSet : CodeSetFromName("ANSI_X3.4-1968");
}

} // namespace

CodeSet CodeSetOfLocale(const std::string& localeName) {
    return CodeSetOfInstalled(localeName, InstalledCodeSet(localeName));
}

const CodeSet& AnsiCodeSet() {
    static const CodeSet codeSet = [] {
        const std::string name = EnvironmentLocaleName();
        // Held for the process: the user's locale, set later from the same variables, then
        // finds its character data loaded rather than reading it again.
        static const UniqueLocale held(newlocale(LC_CTYPE_MASK, name.c_str(), locale_t{}));
        return CodeSetOfInstalled(name, held ? nl_langinfo_l(CODESET, held.Get()) : "");
    }();
    return codeSet;
}

} // namespace taxlink::posix

namespace taxlink {
const LeadByteTable& AnsiLeadBytes() {
    return posix::AnsiCodeSet().leadBytes;
}
} // namespace taxlink
