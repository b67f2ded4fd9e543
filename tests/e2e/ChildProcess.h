// Starts the built program as a child and waits for it, for the end-to-end tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace taxlink::testing {

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ChildResult {
    bool finished = false;   // false when it had to be stopped
    std::int64_t exitCode;   // Windows: all 32 bits, unsigned; Linux: the status the kernel kept
    std::string errorOutput; // Linux only
    // Windows: CreateProcess's error when the process could not be created (wine fails so when
    // the new process dies before its start-up is done); 0 when it was.
    std::uint32_t createError = 0;
};

// What a test knows of one start, to tell a start that wine could not create from one of ours.
struct StartSeen {
    const ChildResult& result;
    bool programRan;      // the start left what only the program writes (its record)
    bool errorOutputSeen; // result.errorOutput holds its stderr (not so for a Windows child)
};

// Whether wine itself could not create the process (under wine64 about 1 start in 3,700 fails
// to map the shared user data): CreateProcess failed, or it ended with 1, nothing of the
// program's is to be found, and its stderr, where the test can read it, holds wine's own lines
// and nothing else.
bool WineCouldNotCreate(const StartSeen& start);

// Starts `count` children released at the same moment, `start(i)` each, and waits for them all.
// `whichRan()` then tells which left their record; a start that wine could not create is
// started once more, alone, and the test's output says so. Every start's result, the last one.
std::vector<ChildResult> StartAtOnce(int count, const std::function<ChildResult(int)>& start,
                                     const std::function<std::vector<bool>()>& whichRan);

// The folder of the running test program, where the build puts the launcher too (Windows: in
// the ANSI code page).
std::string ThisProgramFolder();
// The same as the file system names it, whatever characters the checkout's path holds.
std::filesystem::path ProgramFolderPath();

#ifdef _WIN32
// Starts `program` with exactly `commandLine`, with `environment` added to this one's.
ChildResult RunWithCommandLine(const std::string& program, const std::string& commandLine,
                               const Environment& environment);
// The same in UTF-16, for names the ANSI code page cannot carry, in `workingFolder` (empty:
// this one's).
ChildResult RunWide(const std::wstring& program, const std::wstring& commandLine,
                    const Environment& environment, const std::wstring& workingFolder = {});
// A path or text in the ANSI code page (as the folder above gives it) as the file system names
// it, and as UTF-8: the checkout may sit in a folder whose name is not ASCII.
std::filesystem::path FromAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);
std::string Utf8(const std::wstring& text);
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
// The same, in `workingFolder`.
ChildResult RunProgramIn(const std::string& workingFolder, const std::string& program,
                         const std::vector<std::string>& arguments, const Environment& environment);
// The program with the engine and the other libraries beside it, copied into `folder` (made
// when missing), which every user may enter, and whose copies every user may read and run: a
// start as another user, who may be unable to enter the build's folder (a checkout under a
// home that is the owner's alone). The copy's program.
std::string CopyProgramForEveryone(const std::filesystem::path& folder);
// How the program's name `argv0` opens the Windows command line the engine receives: within
// quotation marks when it holds a blank or a control byte (a checkout may sit at such a path).
std::string AsCommandLineProgram(const std::string& argv0);
#endif

} // namespace taxlink::testing
