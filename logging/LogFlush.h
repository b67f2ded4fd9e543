// The log's end for a process that ends without the libraries' teardown.
#pragma once

namespace taxlink {

// Closes every appender of the process's log4cxx configuration, which writes out what any of
// them still holds. Records that threads still log after it are dropped, each with a line
// from log4cxx on stderr.
void FlushProcessLogging();

} // namespace taxlink
