// Replacing a file's whole content so that a concurrent reader sees the old file or the new
// one, never a partial one: the content is written beside the target under a fresh name, then
// moved over it in one step. The algorithm is written once here; each platform gives its steps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace taxlink {

// One replace as a platform performs it, for the target it was made for.
class ReplaceSteps {
  public:
    virtual ~ReplaceSteps() = default;

    enum class Created { Yes, Taken, Failed };

    // False when the target is not to be replaced: a file its user made read-only, which a
    // plain rewrite would fail to open and leave alone.
    virtual bool TargetMayBeReplaced() = 0;
    // A value for the temporary name, so that it is unlikely to be taken already: the system's
    // random source on Linux; on Windows the performance counter, the process id and the tick
    // count, which another process could work out. Nothing rests on its being unguessable: the
    // creation's exclusivity is what keeps the replace safe, this only spares a second try.
    virtual std::uint64_t RandomValue(int attempt) = 0;
    // Creates the temporary file, the target's name followed by `suffix`, beside it (so that the
    // move stays within one file system) and only if nothing is there yet, so that nothing
    // planted at the name is written through. Taken when something is there.
    virtual Created CreateTemporary(const std::string& suffix) = 0;
    // Writes all of `content` to the temporary file and closes it; false when either failed.
    virtual bool WriteAndClose(std::string_view content) = 0;
    // Moves the temporary file over the target in one step.
    virtual bool MoveOverTarget() = 0;
    virtual void RemoveTemporary() = 0;
};

// The suffix of the temporary name for a random value: ".<16 hex digits>.tmp".
std::string TemporarySuffix(std::uint64_t value);

// True when the target holds `content` now; false when nothing was replaced (the temporary file
// removed again).
bool ReplaceByRename(ReplaceSteps& steps, std::string_view content);

} // namespace taxlink
