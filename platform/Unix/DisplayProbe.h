// Whether the graphical session's display servers answer at all: a server that accepts a
// connection and then never replies (a stopped X server, a stale socket someone holds open)
// would keep the desktop dialog, and the start with it, waiting for ever.
#pragma once

#include <chrono>
#include <string>

namespace taxlink::posix {

enum class DisplayState {
    Answers, // it replied (or closed the connection): a dialog program will not hang on it
    Absent,  // nothing to connect to: a dialog program fails at once
    Silent,  // connected, but no reply within the bound
};

// The X server that `display` (a DISPLAY value) names, asked for its connection set-up.
// Displays on other hosts by name are not probed (a name lookup has no bound): Answers.
DisplayState ProbeXDisplay(const std::string& display, std::chrono::milliseconds bound);

// The Wayland compositor at `socketPath`, asked for a round trip.
DisplayState ProbeWaylandDisplay(const std::string& socketPath, std::chrono::milliseconds bound);

// Whether a dialog program started in this environment can reach a display that answers:
// none is named (DISPLAY, WAYLAND_DISPLAY), or one it would use is silent, gives false.
bool GraphicalSessionAnswers(std::chrono::milliseconds bound);

} // namespace taxlink::posix
