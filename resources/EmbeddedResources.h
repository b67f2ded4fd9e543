// The program's resources as the Linux build carries them: generated from the same string
// table and manifest that the Windows build compiles into its image.
#pragma once

#include "platform/StringTableBlocks.h"

#include <cstdint>
#include <string_view>

namespace taxlink {

struct StringResourceList {
    const StringResource* first;
    const StringResource* last;

    const StringResource* begin() const { return first; }
    const StringResource* end() const { return last; }
};

// The string table's language: Japanese (1041).
constexpr std::uint16_t kEmbeddedStringLanguage = 0x0411;

StringResourceList EmbeddedStrings();
std::string_view ApplicationManifest();

} // namespace taxlink
