// What the Linux entry settles before anything else runs.
#pragma once

namespace taxlink::posix {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the program
// opens later (the log, its lock) takes one of them and receives what the engine prints or reads.
// Async-signal-safe: it runs before the libraries are initialised.
void FillStandardDescriptors();

} // namespace taxlink::posix
