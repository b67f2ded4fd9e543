// A clock that stands still, for tests: it shows the moment it was given, or, given none, a
// platform that cannot tell the time.
#pragma once

#include "base/Clock.h"

#include <optional>

namespace taxlink::testing {

class FixedClock final : public ClockApi {
  public:
    explicit FixedClock(std::optional<LocalTime> now) : now_(now) {}

    std::optional<LocalTime> LocalNow() override {
        ++reads;
        return now_;
    }

    int reads = 0;

  private:
    std::optional<LocalTime> now_;
};

} // namespace taxlink::testing
