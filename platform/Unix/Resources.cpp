// The Linux resource seam: the string table the entry hands down, and no table of its own.
#include "platform/Native.h"
#include "platform/Unix/ProgramResources.h"

namespace taxlink::posix {

EmbeddedStringTable::EmbeddedStringTable(StringResourceList strings, std::uint16_t language)
    : blocks_(BuildStringTableBlocks(strings)), language_(language) {}

ResourceBlock EmbeddedStringTable::FindStringBlock(std::uint16_t blockNumber,
                                                   std::uint16_t language) {
    // The table holds one language; the neutral language and that one find it.
    if (language != kLanguageNeutral && language != language_)
        return {};
    return FindStringBlock(blockNumber);
}

ResourceBlock EmbeddedStringTable::FindStringBlock(std::uint16_t blockNumber) {
    const auto found = blocks_.find(blockNumber);
    if (found == blocks_.end())
        return {};
    return {found->second.data(), found->second.size() * sizeof(char16_t)};
}

} // namespace taxlink::posix

namespace taxlink::native {
// Without a table handed down there are no strings: callers fall back to their own text.
ResourceApi& Resources() {
    static posix::EmbeddedStringTable none({nullptr, nullptr}, kLanguageNeutral);
    return none;
}
} // namespace taxlink::native
