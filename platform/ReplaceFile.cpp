#include "platform/ReplaceFile.h"

#include <cstdio>

namespace taxlink {

namespace {

// A few tries at a fresh name; a name taken each time means something is wrong.
constexpr int kNameAttempts = 8;

} // namespace

std::string TemporarySuffix(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, ".%016llx.tmp", static_cast<unsigned long long>(value));
    return text;
}

bool ReplaceByRename(ReplaceSteps& steps, std::string_view content) {
    if (!steps.TargetMayBeReplaced())
        return false;
    ReplaceSteps::Created created = ReplaceSteps::Created::Taken;
    for (int attempt = 0; attempt < kNameAttempts && created == ReplaceSteps::Created::Taken;
         ++attempt)
        created = steps.CreateTemporary(TemporarySuffix(steps.RandomValue(attempt)));
    if (created != ReplaceSteps::Created::Yes)
        return false;
    if (!steps.WriteAndClose(content) || !steps.MoveOverTarget()) {
        steps.RemoveTemporary();
        return false;
    }
    return true;
}

} // namespace taxlink
