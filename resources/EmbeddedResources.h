// The program's resources as the Linux build carries them: generated from the same string
// table and manifest that the Windows build compiles into its image. The entry hands them down
// to the platform layer (platform/Unix/ProgramResources.h).
#pragma once

#include "base/ComServers.h"
#include "base/StringTableBlocks.h"

#include <cstdint>
#include <string_view>

namespace taxlink {

// The string table's language: Japanese (1041).
constexpr std::uint16_t kEmbeddedStringLanguage = 0x0411;

StringResourceList EmbeddedStrings();
std::string_view ApplicationManifest();
// The classes that manifest registers with their files, as the build's check read them.
ComServerList ApplicationComServers();

} // namespace taxlink
