// The process start-up facts that the launcher reads.
#pragma once

namespace taxlink {

class ProcessApi {
  public:
    virtual ~ProcessApi() = default;

    // The full command line of the process in the ANSI code page, program name and quotation
    // marks included. Valid for the life of the process.
    virtual const char* CommandLine() = 0;
    // The same line in UTF-16 as the process itself keeps it, or null where the platform keeps
    // none (Linux forms a multibyte one from its arguments). Where there is one, it is what
    // the engine receives: the multibyte line has been through the code page's best-fit
    // mapping, which changes characters the code page lacks (a yen sign into a backslash, a
    // soft hyphen into a hyphen, the rest into question marks).
    virtual const char16_t* WideCommandLine() = 0;
};

// The show-window code used when the starter asked for none: show default.
constexpr int kShowDefault = 10;

} // namespace taxlink
