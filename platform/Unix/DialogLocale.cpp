#include "platform/Unix/DialogLocale.h"

#include "platform/Unix/CodeSet.h"

#include <string_view>

namespace taxlink::posix {

namespace {

constexpr char kFallback[] = "C.UTF-8";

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
