// Starts the built program as a child and waits for it, for the end-to-end tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace taxlink::testing {

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ChildResult {
    bool finished = false;   // false when it had to be stopped
    std::int64_t exitCode;   // Windows: all 32 bits, unsigned; Linux: the status the kernel kept
    std::string errorOutput; // Linux only
};

// The folder of the running test program, where the build puts the launcher too.
std::string ThisProgramFolder();

#ifdef _WIN32
// Starts `program` with exactly `commandLine`, with `environment` added to this one's.
ChildResult RunWithCommandLine(const std::string& program, const std::string& commandLine,
                               const Environment& environment);
// The same through the wide API: the line reaches the child as UTF-16, untouched by the code
// page.
ChildResult RunWithCommandLine(const std::wstring& program, const std::wstring& commandLine,
                               const Environment& environment);
// The folder of the running test program, read through the wide API.
std::wstring ThisProgramFolderWide();
#else
// Starts `arguments[0]` with those arguments, with no terminal and no graphical session, with
// `environment` added.
ChildResult RunWithArguments(const std::vector<std::string>& arguments,
                             const Environment& environment);
// The same, starting `program` with `arguments` as its argv, whatever argv[0] says.
ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const Environment& environment);
#endif

} // namespace taxlink::testing
