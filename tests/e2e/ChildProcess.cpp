#include "ChildProcess.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace taxlink::testing {

constexpr auto kChildTimeout = std::chrono::seconds(60);

#ifdef _WIN32

std::string ThisProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

namespace {

// Sets the variables for as long as it lives (children inherit them as they start).
class ScopedVariables {
  public:
    explicit ScopedVariables(const Environment& environment) : environment_(environment) {
        for (const auto& [name, value] : environment_)
            SetEnvironmentVariableA(name.c_str(), value.c_str());
    }
    ~ScopedVariables() {
        for (const auto& [name, value] : environment_)
            SetEnvironmentVariableA(name.c_str(), nullptr);
    }
    ScopedVariables(const ScopedVariables&) = delete;
    ScopedVariables& operator=(const ScopedVariables&) = delete;

  private:
    const Environment& environment_;
};

// The ANSI code page's text in UTF-16, as CreateProcessA would pass it on.
std::wstring FromAnsi(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

} // namespace

std::wstring ThisProgramFolderWide() {
    wchar_t path[32768] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

ChildResult RunWithCommandLine(const std::string& program, const std::string& commandLine,
                               const Environment& environment) {
    return RunWithCommandLine(FromAnsi(program), FromAnsi(commandLine), environment);
}

ChildResult RunWithCommandLine(const std::wstring& program, const std::wstring& commandLine,
                               const Environment& environment) {
    const ScopedVariables variables(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine;
    ChildResult result{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return result;
    const auto wait = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kChildTimeout).count());
    if (WaitForSingleObject(info.hProcess, wait) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        result.finished = true;
        result.exitCode = code;
    } else {
        TerminateProcess(info.hProcess, 1);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return result;
}

#else

std::string ThisProgramFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return self.substr(0, self.rfind('/'));
}

ChildResult RunWithArguments(const std::vector<std::string>& arguments,
                             const Environment& environment) {
    return RunProgram(arguments.at(0), arguments, environment);
}

ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const Environment& environment) {
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = name == "DISPLAY" || name == "WAYLAND_DISPLAY";
        for (const auto& added : environment)
            replaced = replaced || added.first == name;
        if (!replaced)
            variables.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    char errorPath[] = "/tmp/taxlink-e2e-stderr-XXXXXX";
    const int errorFile = mkstemp(errorPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorFile, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: no controlling terminal, so the notice never waits for Enter.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(errorFile);

    ChildResult result{};
    if (spawned == 0) {
        const auto deadline = std::chrono::steady_clock::now() + kChildTimeout;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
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

#endif

} // namespace taxlink::testing
