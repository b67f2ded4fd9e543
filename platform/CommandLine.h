// Forms a Windows-style command line from separate arguments, quoted so that the Windows C
// runtime parses the same arguments back, whatever bytes they hold. The one thing no Windows
// command line can carry is a quotation mark inside the program's name: it is left out of it.
// The Linux entry uses this to stand in for the command line that Windows keeps for every
// process.
#pragma once

#include "base/LeadByteTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace taxlink {

// `leadBytes` are those of the code page the line is read in: a double-byte character is one
// character to the parser, so a 0x5C trail byte is no backslash and is never doubled.
std::string FormCommandLine(int argc, const char* const* argv, const LeadByteTable& leadBytes);

// The arguments of a command line as the Windows C runtime reads them. The program's name:
// quotation marks open and close quoted stretches and are dropped, a blank outside them ends
// it. Other arguments: 2n backslashes before a quotation mark give n and the mark toggles
// quoting (two marks inside quotes give one mark), 2n+1 give n and a literal mark, other
// backslashes are literal, blanks outside quotes separate. Single-byte text only.
std::vector<std::string> ParseCommandLine(std::string_view line);

} // namespace taxlink

#include "platform/Process.h"

namespace taxlink {

// A process whose command line was formed by the entry itself.
class FormedCommandLine final : public ProcessApi {
  public:
    explicit FormedCommandLine(std::string line) : line_(std::move(line)) {}
    const char* CommandLine() override { return line_.c_str(); }
    const char16_t* WideCommandLine() override { return nullptr; }

  private:
    std::string line_;
};

} // namespace taxlink
