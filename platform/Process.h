// The process start-up facts that the launcher reads.
#pragma once

namespace taxlink {

class ProcessApi {
  public:
    virtual ~ProcessApi() = default;

    // The full command line of the process in the ANSI code page, program name and quotation
    // marks included. Valid for the life of the process.
    virtual const char* CommandLine() = 0;
};

// The show-window code used when the starter asked for none: show default.
constexpr int kShowDefault = 10;

} // namespace taxlink
