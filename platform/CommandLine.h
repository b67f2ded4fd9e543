// Forms a Windows-style command line from separate arguments, quoted so that the Windows C
// runtime parses the same arguments back, whatever bytes they hold. The one thing no Windows
// command line can carry is a quotation mark inside the program's name: it is left out of it.
// The Linux entry uses this to stand in for the command line that Windows keeps for every
// process.
#pragma once

#include <string>

namespace taxlink {

std::string FormCommandLine(int argc, const char* const* argv);

} // namespace taxlink

#include "platform/Process.h"

namespace taxlink {

// A process whose command line was formed by the entry itself.
class FormedCommandLine final : public ProcessApi {
  public:
    explicit FormedCommandLine(std::string line) : line_(std::move(line)) {}
    const char* CommandLine() override { return line_.c_str(); }

  private:
    std::string line_;
};

} // namespace taxlink
