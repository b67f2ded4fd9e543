// What passes between the launcher and the accounting engine: the class, the interface and its
// one method: the header an engine's authors build against.
#pragma once

#include "base/ComLayout.h"

#include <cstdint>

namespace taxlink {

// AppRun, {064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}
constexpr Guid kClsidAppRun = {
    0x064F3C5B, 0x4013, 0x4F6B, {0x8C, 0xC0, 0x9F, 0x32, 0x32, 0xFA, 0x9B, 0xE8}};
// IAppRun, {EAF7F9B3-6716-4A05-9BD0-E6A42B339D91}
constexpr Guid kIidIAppRun = {
    0xEAF7F9B3, 0x6716, 0x4A05, {0x9B, 0xD0, 0xE6, 0xA4, 0x2B, 0x33, 0x9D, 0x91}};

struct IAppRun : ComUnknown {
    // Synchronous: the engine does all its work before it returns. The command line is valid
    // only while the call lasts.
    virtual std::int32_t TAXLINK_COMCALL Run(Bstr commandLine, std::int32_t showCode) = 0;

  protected:
    ~IAppRun() = default;
};

} // namespace taxlink
