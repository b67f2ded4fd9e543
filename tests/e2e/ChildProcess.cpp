/*
 * Starts a program as a child, waits up to a time limit and reports how it ended, with a Windows
 * half and a Linux half that fill the same ChildResult. On Windows the narrow start converts its
 * text and passes through the wide one, which sets variables under a lock and then waits outside
 * it; on Linux the shorter starts all lead to RunProgramIn, which builds argv and the environment,
 * spawns, polls and reads stderr back from a temporary file. StartAtOnce runs a caller's start
 * function on several threads, and repeats a start only where WineCouldNotCreate puts the failure
 * down to wine.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include "platform/Windows/Owners.h"

#include <windows.h>
#else
#include "platform/Unix/Owners.h"

#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace taxlink::testing {

// Counted per child: one that is started again has the full 60 seconds anew.
constexpr auto kChildTimeout = std::chrono::seconds(60);

namespace {

// A line that wine's loader or its debug channels write, never the program.
bool IsWinesLine(const std::string& line) {
    // Only the start of the line counts: "err:module" is wine's, "load err:" is not.
    for (const char* channel : {"err:", "fixme:", "warn:", "trace:", "wine: "})
        if (line.rfind(channel, 0) == 0)
            return true;
    return false;
}

} // namespace

// Rules out the program step by step: a record it left, an end other than exit code 1, or one line
// of stderr that is not wine's each make the answer false, so that a real failure is not hidden by
// a second start.
bool WineCouldNotCreate(const StartSeen& start) {
    if (start.result.createError != 0)
        return !start.programRan;
    if (!start.result.finished || start.result.exitCode != 1 || start.programRan)
        return false;
    // With no stderr to judge by, exit code 1 without a record has to be enough.
    if (!start.errorOutputSeen)
        return true;
    bool winesMessage = false;
    std::istringstream lines(start.result.errorOutput);
    for (std::string line; std::getline(lines, line);) {
        // With CRLF line ends a blank line arrives as "\r"; left so, it would count as the
        // program's own and turn the answer to false.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (!IsWinesLine(line))
            return false;
        winesMessage = winesMessage || line.find("wine: ") != std::string::npos;
    }
    return winesMessage;
}

std::vector<ChildResult> StartAtOnce(int count, const std::function<ChildResult(int)>& start,
                                     const std::function<std::vector<bool>()>& whichRan) {
    // Sized before any thread starts, so each thread writes its own element without a lock and no
    // element moves.
    std::vector<ChildResult> results(static_cast<std::size_t>(count));
    {
        std::vector<std::thread> starts;
        std::atomic<bool> go{false};
        for (int i = 0; i < count; ++i)
            starts.emplace_back([&, i] {
                // Threads created early spin here until the last one exists; otherwise the first
                // children could be over before the last is started.
                while (!go)
                    std::this_thread::yield();
                results[static_cast<std::size_t>(i)] = start(i);
            });
        go = true;
        for (std::thread& thread : starts)
            thread.join();
    }
    // Asked only after every join, when no start is still under way. It must give at least `count`
    // entries, or ran.at() below throws.
    const std::vector<bool> ran = whichRan();
#ifdef _WIN32
    constexpr bool kErrorOutputSeen = false;
#else
    constexpr bool kErrorOutputSeen = true;
#endif
    for (int i = 0; i < count; ++i) {
        ChildResult& result = results[static_cast<std::size_t>(i)];
        if (!WineCouldNotCreate({result, ran.at(static_cast<std::size_t>(i)), kErrorOutputSeen}))
            continue;
        std::cout << "start " << i << ": wine could not create the process ("
                  << (result.createError != 0
                          ? "CreateProcess error " + std::to_string(result.createError)
                          : "exit code 1")
                  << (result.errorOutput.empty() ? std::string() : ", " + result.errorOutput)
                  << "); started again" << std::endl;
        // Runs on the calling thread, one start after another. The second result stands whatever
        // it is, so a start is repeated once at most.
        result = start(i);
    }
    return results;
}

#ifdef _WIN32

std::string ThisProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

namespace {

// Waits for the started child, stopping it past the time limit.
ChildResult Finish(const PROCESS_INFORMATION& info) {
    const windows::UniqueHandle thread(info.hThread);
    const windows::UniqueHandle process(info.hProcess);
    ChildResult result{};
    const auto wait = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kChildTimeout).count());
    if (WaitForSingleObject(info.hProcess, wait) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        result.finished = true;
        // Widened from an unsigned DWORD, so 0xC0000005 stays 3221225477 and does not turn
        // negative.
        result.exitCode = code;
    } else {
        TerminateProcess(info.hProcess, 1);
    }
    return result;
}

// The variables set for the life of a start: the child inherits them.
class ScopedEnvironment {
  public:
    // Keeps a reference, not a copy: the list must outlive this object, as the destructor walks it
    // again.
    explicit ScopedEnvironment(const Environment& environment) : environment_(environment) {
        for (const auto& [name, value] : environment_)
            SetEnvironmentVariableA(name.c_str(), value.c_str());
    }
    ~ScopedEnvironment() {
        for (const auto& entry : environment_)
            SetEnvironmentVariableA(entry.first.c_str(), nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const Environment& environment_;
};

} // namespace

std::filesystem::path FromAnsi(const std::string& text) {
    // The first call only measures, the second fills. With the length given, no terminator is
    // counted: in code page 932 the two bytes 95 5C give a size of 1.
    const int size =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string AnsiToUtf8(const std::string& text) {
    return Utf8(FromAnsi(text).wstring());
}

std::string Utf8(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::wstring ThisProgramFolderWide() {
    wchar_t path[32768] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

std::filesystem::path ProgramFolderPath() {
    return ThisProgramFolderWide();
}

// The ANSI start is the wide one with the text converted as CreateProcessA would convert it.
ChildResult RunWithCommandLine(const std::string& program, const std::string& commandLine,
                               const Environment& environment) {
    return RunWide(FromAnsi(program).wstring(), FromAnsi(commandLine).wstring(), environment);
}

ChildResult RunWide(const std::wstring& program, const std::wstring& commandLine,
                    const Environment& environment, const std::wstring& workingFolder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line it is given, so it gets a copy of its own.
    std::wstring line = commandLine;
    BOOL started = FALSE;
    {
        // The variables are the whole process's: starts from several threads at once would hand
        // each other theirs.
        static std::mutex settingVariables;
        // Declared before `scoped`, hence released after it: the variables are gone again before
        // another thread sets its own. The wait in Finish lies outside, so children still run side
        // by side.
        const std::lock_guard<std::mutex> one(settingVariables);
        const ScopedEnvironment scoped(environment);
        started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                                 &info);
    }
    if (started)
        return Finish(info);
    ChildResult result{};
    result.createError = GetLastError() != 0 ? GetLastError() : ERROR_INTERNAL_ERROR;
    return result;
}

#else

std::string ThisProgramFolder() {
    char path[4096];
    // readlink adds no terminator, so the string is built from the returned length; on failure
    // that is taken as 0 and the folder comes out empty.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return self.substr(0, self.rfind('/'));
}

std::filesystem::path ProgramFolderPath() {
    return ThisProgramFolder();
}

ChildResult RunWithArguments(const std::vector<std::string>& arguments,
                             const Environment& environment) {
    return RunProgram(arguments.at(0), arguments, environment);
}

ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const Environment& environment) {
    return RunProgramIn({}, program, arguments, environment);
}

ChildResult RunProgramIn(const std::string& workingFolder, const std::string& program,
                         const std::vector<std::string>& arguments,
                         const Environment& environment) {
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // The display variables are dropped even when the caller does not name them, but one the
        // caller gives is added below: with DISPLAY=:9 in `environment`, the child sees that value
        // alone.
        bool replaced = name == "DISPLAY" || name == "WAYLAND_DISPLAY";
        for (const auto& added : environment)
            replaced = replaced || added.first == name;
        if (!replaced)
            variables.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    // Pointers are taken only once `variables` is complete, since a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // mkstemp puts a unique name in place of the X's, so parallel starts keep their stderr apart.
    // A file, unlike a pipe, cannot fill up and block the child while nobody reads.
    char errorPath[] = "/tmp/taxlink-e2e-stderr-XXXXXX";
    posix::UniqueFd errorOwner(mkstemp(errorPath));
    const int errorFile = errorOwner.Get();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorFile, STDERR_FILENO);
    // The folder changes in the child only; this process and its other threads keep theirs.
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: no controlling terminal, so the notice never waits for Enter.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    errorOwner.Reset();

    ChildResult result{};
    if (spawned == 0) {
        const auto deadline = std::chrono::steady_clock::now() + kChildTimeout;
        int status = 0;
        // WNOHANG returns 0 while the child runs, which leaves room to check the deadline every 2
        // ms.
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                // After SIGKILL this wait reaps the child, so no zombie stays; -1 then marks it as
                // stopped.
                waitpid(child, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A child ended by a signal has not exited in this sense, so finished stays false, as it
        // does when the spawn failed.
        if (status != -1 && WIFEXITED(status)) {
            result.finished = true;
            result.exitCode = WEXITSTATUS(status);
        }
    }
    std::ifstream error(errorPath, std::ios::binary);
    std::ostringstream text;
    text << error.rdbuf();
    result.errorOutput = text.str();
    unlink(errorPath);
    return result;
}

std::string CopyProgramForEveryone(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // Mode 0755. It is set outright on the folder and each copy, so the umask does not narrow it;
    // parent folders made on the way are not opened up.
    const fs::perms everyone = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;
    fs::create_directories(folder);
    fs::permissions(folder, everyone);
    // The program and every library it may load from its folder: the engine, what the manifest
    // lists, the test libraries; the manifest and the resources are in the program itself.
    for (const fs::directory_entry& entry : fs::directory_iterator(ProgramFolderPath())) {
        const fs::path name = entry.path().filename();
        // Only the last extension counts: libx.so is copied, libx.so.1 is not.
        if (!entry.is_regular_file() || (name != "TaxLink" && name.extension() != ".so"))
            continue;
        fs::copy_file(entry.path(), folder / name, fs::copy_options::overwrite_existing);
        fs::permissions(folder / name, everyone);
    }
    return (folder / "TaxLink").string();
}

std::string AsCommandLineProgram(const std::string& argv0) {
    const bool needsQuotes = std::any_of(argv0.begin(), argv0.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xE8 would be negative and pass for a control
        // byte; unsigned, it needs no quotation marks.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
    return needsQuotes ? "\"" + argv0 + "\"" : argv0;
}

#endif

} // namespace taxlink::testing
