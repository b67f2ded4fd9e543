#include "platform/Unix/DialogLocale.h"

#include <langinfo.h>
#include <locale.h>
#include <string_view>

namespace taxlink::posix {

namespace {

constexpr char kFallback[] = "C.UTF-8";

// The code set of an installed locale; empty when it is not installed.
std::string InstalledCodeSet(const std::string& name) {
    locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), locale_t{});
    if (!locale)
        return {};
    std::string codeSet = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeSet;
}

} // namespace

std::string Utf8LocaleFor(const std::string& localeName) {
    if (!localeName.empty() && InstalledCodeSet(localeName) == "UTF-8")
        return {};
    // "language_TERRITORY.codeset@modifier": the language and territory, in UTF-8.
    const std::string_view name = localeName;
    const std::string language(name.substr(0, name.find_first_of(".@")));
    if (language.empty() || language == "C" || language == "POSIX")
        return kFallback;
    const std::string candidate = language + ".UTF-8";
    return InstalledCodeSet(candidate) == "UTF-8" ? candidate : kFallback;
}

} // namespace taxlink::posix
