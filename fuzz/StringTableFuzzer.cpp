// The string-table lookup over arbitrary blocks: any bytes, any size, any id. The entry found
// must be the one a reading of the whole block finds, and nothing outside the block is read
// (the sanitizers see to that in the fuzzing build).
#include "fuzz/FuzzSupport.h"
#include "launcher/FatalError.h"
#include "launcher/tests/FakeLauncherPlatform.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace taxlink::fuzz {
namespace {

// Block bytes as the resource loader hands them out: 16-bit aligned, any length.
struct Block {
    bool present = false;
    std::vector<char16_t> storage;
    std::size_t bytes = 0;

    explicit Block(Input& input) {
        present = input.Byte() & 1;
        const std::size_t size = std::size_t{input.Byte()} << 8 | input.Byte();
        const std::string raw = input.Bytes(size);
        bytes = raw.size();
        storage.resize((bytes + 1) / 2 + 1); // never empty, so its data is never null
        std::memcpy(storage.data(), raw.data(), raw.size());
    }

    ResourceBlock Get() const {
        return present ? ResourceBlock{storage.data(), bytes} : ResourceBlock{};
    }

    // Every entry the block holds whole, in order; reading stops at the first that runs past it.
    std::vector<std::u16string> Entries() const {
        std::vector<std::u16string> entries;
        if (!present)
            return entries;
        const std::size_t units = bytes / 2;
        for (std::size_t pos = 0; pos < units;) {
            const std::size_t length = storage[pos];
            if (pos + 1 + length > units)
                break;
            entries.emplace_back(storage.data() + pos + 1, length);
            pos += 1 + length;
        }
        return entries;
    }
};

class BlockResources final : public ResourceApi {
  public:
    BlockResources(const Block& neutral, const Block& plain) : neutral_(neutral), plain_(plain) {}
    std::vector<std::uint16_t> asked;

    ResourceBlock FindStringBlock(std::uint16_t number, std::uint16_t) override {
        asked.push_back(number);
        return neutral_.Get();
    }
    ResourceBlock FindStringBlock(std::uint16_t number) override {
        asked.push_back(number);
        return plain_.Get();
    }

  private:
    const Block& neutral_;
    const Block& plain_;
};

// Writes each UTF-16 unit as its two bytes, high first, so that the text that arrives shows
// exactly which units were converted.
class UnitBytes final : public TextApi {
  public:
    int MultiByteToWide(const char*, int, char16_t*, int) override { return 0; }
    int WideToMultiByte(const char16_t* source, int sourceLength, char* target,
                        int targetRoom) override {
        Require(sourceLength > 0, "a converted entry has a length");
        if (targetRoom == 0)
            return 2 * sourceLength;
        if (targetRoom < 2 * sourceLength)
            return 0;
        for (int i = 0; i < sourceLength; ++i) {
            target[2 * i] = static_cast<char>(source[i] >> 8);
            target[2 * i + 1] = static_cast<char>(source[i] & 0xFF);
        }
        return 2 * sourceLength;
    }
};

std::string AsUnitBytes(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
}

} // namespace
} // namespace taxlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace taxlink;
    using namespace taxlink::fuzz;
    Input input(data, size);
    const std::string detail(data, data + size);
    const std::uint32_t id = input.U32();
    const Block neutral(input);
    const Block plain(input);

    testing::FakeLauncherParts parts;
    FormedCommandLine process("p");
    UnitBytes text;
    BlockResources resources(neutral, plain);
    const LauncherServices services{process, parts.com, text, resources, parts.notice};

    const MbString before("untouched");
    MbString out(before);
    const bool found = LoadStringResource(services, id, out);

    const auto blockNumber = static_cast<std::uint16_t>(id / 16 + 1);
    for (std::uint16_t number : resources.asked)
        Require(number == blockNumber, "the block asked for is id / 16 + 1", detail);
    // The entry must be there in the language the platform picks, and is read from the block
    // found by number alone.
    const std::size_t index = id % 16;
    const auto inNeutral = neutral.Entries();
    const auto inPlain = plain.Entries();
    const bool expected = index < inNeutral.size() && !inNeutral[index].empty() &&
                          index < inPlain.size() && !inPlain[index].empty();
    Require(found == expected, "an entry is found exactly when both blocks hold it whole", detail);
    if (found)
        Require(out.View() == AsUnitBytes(inPlain[index]), "the entry's own units are converted",
                detail);
    else
        Require(out == before, "a missing entry leaves the text alone", detail);
    return 0;
}
