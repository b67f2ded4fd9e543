#include "tests/support/TempFolder.h"
#include "base/UniqueResource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#if defined(_WIN32)
#include "platform/Windows/Owners.h"

#include <windows.h>
#else
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace taxlink::testing {

#if defined(_WIN32)

TempFolder::TempFolder() {
    char base[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, base);
    if (length == 0 || length >= MAX_PATH)
        throw std::runtime_error("no temporary folder");
    // The process ID is only a starting point. Creating the folder is also the test that the name
    // is free: with 4120 taken, the loop tries 4121, while any other error throws instead of
    // looping for ever.
    for (unsigned n = GetCurrentProcessId();; ++n) {
        path_ = std::string(base) + "fs-test-" + std::to_string(n);
        if (CreateDirectoryA(path_.c_str(), nullptr))
            return;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot make " + path_);
    }
}

TempFolder::~TempFolder() {
    // Wide names: std::filesystem reads the folder's entries as the system stores them.
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path_.c_str(), -1, wide, MAX_PATH) > 0) {
        // The error_code overload keeps the destructor from throwing; an entry that cannot be
        // deleted is left behind.
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(wide), ignored);
    }
}

void WriteFile(const std::string& path) {
    const windows::UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << path;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeFolderOrFail(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
}

void SetWriteTime(const std::string& path, std::int64_t seconds) {
    const windows::UniqueHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << path;
    // FILETIME counts 100-nanosecond ticks from 1601, 11644473600 seconds before 1970. Second 0
    // becomes 116444736000000000 ticks, and -1 wraps round in the unsigned sum to one second less.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(seconds) + 11644473600ull) * 10000000ull;
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    EXPECT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
}

std::string CurrentFolder() {
    char buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    // A failure (0) or a path too long for the buffer gives an empty string.
    return std::string(buffer, length < MAX_PATH ? length : 0);
}

void ChangeFolder(const std::string& path) {
    ASSERT_TRUE(SetCurrentDirectoryA(path.c_str()));
}

#else

TempFolder::TempFolder() {
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable string, and
    // path_ is set afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "fs-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path) {
    const UniqueStream file(std::fopen(path.c_str(), "wb"));
    ASSERT_TRUE(file) << path;
}

bool IsFolder(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const std::string& path) {
    struct stat status;
    // lstat does not follow a link, so a dangling one still exists here, while IsFolder follows it
    // to its target.
    return lstat(path.c_str(), &status) == 0;
}

void MakeFolderOrFail(const std::string& path) {
    ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << path;
}

void SetWriteTime(const std::string& path, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::string CurrentFolder() {
    return std::filesystem::current_path().string();
}

void ChangeFolder(const std::string& path) {
    ASSERT_EQ(chdir(path.c_str()), 0) << path;
}

#endif

} // namespace taxlink::testing
