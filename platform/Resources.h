// The program's own string-table resources, as raw blocks in the Windows string-table format:
// 16 entries per block, each a 16-bit length followed by that many UTF-16 units.
#pragma once

#include <cstddef>
#include <cstdint>

namespace taxlink {

struct ResourceBlock {
    const void* data = nullptr;
    std::size_t size = 0;

    explicit operator bool() const { return data != nullptr; }
};

constexpr std::uint16_t kLanguageNeutral = 0;

class ResourceApi {
  public:
    virtual ~ResourceApi() = default;

    // The string-table block by block number and language; the neutral language lets the
    // platform pick one by its usual rules.
    virtual ResourceBlock FindStringBlock(std::uint16_t blockNumber, std::uint16_t language) = 0;
    // The string-table block by block number alone.
    virtual ResourceBlock FindStringBlock(std::uint16_t blockNumber) = 0;
};

} // namespace taxlink
