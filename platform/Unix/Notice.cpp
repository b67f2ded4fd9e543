// The fatal-error notice on Linux. With a graphical session whose display answers, a modal desktop
// dialog (its toolkit is started only now, in a separate process, never linked into the launcher);
// without one but with a terminal that the process has in the foreground, the lines on the terminal
// and a wait for Enter; otherwise the lines on stderr and an immediate return, so that neither a
// service nor a background job ever hangs.
#include "platform/Native.h"

#include "platform/Unix/CodeSet.h"
#include "platform/Unix/DialogLocale.h"
#include "platform/Unix/DisplayProbe.h"
#include "platform/Unix/FileIo.h"
#include "platform/Unix/Owners.h"
#include "platform/Unix/TextConversion.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace taxlink::posix {

namespace {

// How long a display may take to answer before it counts as none: a dialog program would wait
// on it for ever.
constexpr std::chrono::milliseconds kDisplayAnswerBound(2000);

bool HasGraphicalSession() {
    return GraphicalSessionAnswers(kDisplayAnswerBound);
}

std::string ToUtf8(const char* text) {
    const std::string& codeSet = AnsiCodeSet().iconvName;
    if (codeSet == "UTF-8")
        return text;
    std::u16string wide;
    std::string utf8;
    if (!ToUtf16(codeSet, text, std::strlen(text), wide) ||
        !FromUtf16("UTF-8", wide.data(), wide.size(), utf8))
        return text;
    return utf8;
}

// The dialog program comes from the system's own folder: a PATH search would let whoever
// controls the environment run something else in the user's name.
constexpr char kDialogProgram[] = "/usr/bin/zenity";
// zenity ends with 1 both when its window is closed and when it could not open the display at
// all. With its Escape code moved elsewhere, closing gives this code and 1 means "never shown".
constexpr int kDialogClosed = 3;

// This process's environment for the dialog, with its exit codes set as we read them and, where
// the user's locale is not UTF-8, a UTF-8 locale that takes the UTF-8 text.
std::vector<std::string> DialogEnvironment() {
    const std::string locale = Utf8LocaleFor(EnvironmentLocaleName());
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view e = *entry;
        if (e.rfind("ZENITY_OK=", 0) != 0 && e.rfind("ZENITY_ESC=", 0) != 0 &&
            (locale.empty() || e.rfind("LC_ALL=", 0) != 0))
            variables.emplace_back(e);
    }
    variables.emplace_back("ZENITY_OK=0");
    variables.push_back("ZENITY_ESC=" + std::to_string(kDialogClosed));
    if (!locale.empty())
        variables.push_back("LC_ALL=" + locale);
    return variables;
}

// Shows the desktop's error dialog and waits for it; false when none could be shown.
bool ShowDesktopDialog(const char* text) {
    std::string argument = "--text=" + ToUtf8(text);
    char error[] = "--error";
    char plain[] = "--no-markup";
    std::string program = kDialogProgram;
    char* argv[] = {program.data(), error, plain, argument.data(), nullptr};
    std::vector<std::string> variables = DialogEnvironment();
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    // Its own warnings would only stand beside the notice; the notice itself goes elsewhere
    // when the dialog fails.
    SpawnFileActions actions;
    if (!actions)
        return false;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(actions.Get(), fd, "/dev/null",
                                         fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, kDialogProgram, actions.Get(), nullptr, argv, envp.data());
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    // 0: acknowledged; kDialogClosed: closed without OK. Anything else: no dialog appeared.
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kDialogClosed);
}

// The text with an error mark before each of its lines.
std::string Marked(const char* text) {
    const std::string mark = AnsiCodeSet().iconvName == "UTF-8" ? "\xE2\x9C\x96 " : "[!] ";
    std::string out = mark;
    for (const char* c = text; *c; ++c) {
        out += *c;
        if (*c == '\n' && c[1])
            out += mark;
    }
    out += '\n';
    return out;
}

// Only a process in the terminal's foreground process group may use it: one started in the
// background (`TaxLink &`, a script's background job) would be stopped by the job control the
// moment it read from it, for good, since no one knows it waits.
bool ShowOnTerminal(const char* text) {
    const UniqueFd tty(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!tty)
        return false;
    if (tcgetpgrp(tty.Get()) != getpgrp())
        return false;
    WriteAll(tty.Get(), Marked(text) + "[Enter]\n");
    char c = 0;
    for (;;) {
        const ssize_t n = read(tty.Get(), &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
    }
    return true;
}

class PosixNotice final : public NoticeApi {
  public:
    WindowHandle ActiveWindow() override { return nullptr; }

    int ShowMessageBox(WindowHandle, const char* text, const char*, std::uint32_t) override {
        constexpr int kIdOk = 1;
        if (!text)
            text = "";
        if (HasGraphicalSession() && ShowDesktopDialog(text))
            return kIdOk;
        if (ShowOnTerminal(text))
            return kIdOk;
        WriteAll(STDERR_FILENO, Marked(text));
        return kIdOk;
    }
};

} // namespace

} // namespace taxlink::posix

namespace taxlink::native {
NoticeApi& Notice() {
    static posix::PosixNotice notice;
    return notice;
}
} // namespace taxlink::native
