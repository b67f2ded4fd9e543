// A second in-process library beside the engine, standing in for the product's other component
// libraries: it serves one class with nothing but IUnknown, which code in the process creates
// through the program's manifest.
#pragma once

#include "base/ComLayout.h"

namespace taxlink::engine {

// SampleComponent, {A4B3F6CE-A9AA-46ED-B68F-39615C0AD83D}
constexpr Guid kClsidSampleComponent = {
    0xA4B3F6CE, 0xA9AA, 0x46ED, {0xB6, 0x8F, 0x39, 0x61, 0x5C, 0x0A, 0xD8, 0x3D}};

} // namespace taxlink::engine
