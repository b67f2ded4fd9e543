// The program's string table on Linux, laid out in blocks exactly as the Windows resource
// compiler lays them out, so that one lookup serves both platforms.
#include "platform/Native.h"

#include "platform/StringTableBlocks.h"
#include "resources/EmbeddedResources.h"

namespace taxlink::posix {

namespace {

class EmbeddedResources final : public ResourceApi {
  public:
    EmbeddedResources() : blocks_(BuildStringTableBlocks(EmbeddedStrings())) {}

    ResourceBlock FindStringBlock(std::uint16_t blockNumber, std::uint16_t language) override {
        // The table holds one language; the neutral language and that one find it.
        if (language != kLanguageNeutral && language != kEmbeddedStringLanguage)
            return {};
        return FindStringBlock(blockNumber);
    }

    ResourceBlock FindStringBlock(std::uint16_t blockNumber) override {
        const auto found = blocks_.find(blockNumber);
        if (found == blocks_.end())
            return {};
        return {found->second.data(), found->second.size() * sizeof(char16_t)};
    }

  private:
    StringTableBlocks blocks_;
};

} // namespace

} // namespace taxlink::posix

namespace taxlink::native {
ResourceApi& Resources() {
    static posix::EmbeddedResources resources;
    return resources;
}
} // namespace taxlink::native
