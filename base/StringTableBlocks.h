// Lays out string resources in string-table blocks, as the Windows resource compiler does:
// block (id / 16) + 1 holds entry id % 16 of each of its 16 ids, every entry a 16-bit length
// followed by that many UTF-16 units.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace taxlink {

struct StringResource {
    std::uint16_t id;
    std::u16string_view text;
};

// A run of string resources, as a program carries its string table.
struct StringResourceList {
    const StringResource* first;
    const StringResource* last;

    const StringResource* begin() const { return first; }
    const StringResource* end() const { return last; }
};

using StringTableBlocks = std::map<std::uint16_t, std::vector<char16_t>>;

template <typename Range> StringTableBlocks BuildStringTableBlocks(const Range& strings) {
    std::map<std::uint16_t, std::vector<std::u16string_view>> entries;
    for (const StringResource& s : strings) {
        auto& block = entries[static_cast<std::uint16_t>(s.id / 16 + 1)];
        block.resize(16);
        block[s.id % 16] = s.text;
    }
    StringTableBlocks blocks;
    for (const auto& [number, texts] : entries) {
        std::vector<char16_t>& units = blocks[number];
        for (std::u16string_view text : texts) {
            units.push_back(static_cast<char16_t>(text.size()));
            units.insert(units.end(), text.begin(), text.end());
        }
    }
    return blocks;
}

} // namespace taxlink
