// A fresh folder for one test, removed with everything in it afterwards: under /tmp on Linux,
// under the user's temporary folder on the C: drive on Windows.
#pragma once

#include <cstdint>
#include <string>

namespace taxlink::testing {

// The native separator.
#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The folder followed by the separator and `name` (a multibyte text).
    std::string operator/(const std::string& name) const { return path_ + kSeparator + name; }

  private:
    std::string path_;
};

// Helpers on narrow (ANSI code page) paths.
void WriteFile(const std::string& path);
bool IsFolder(const std::string& path);
bool Exists(const std::string& path);
void MakeFolderOrFail(const std::string& path);
// Sets the file's last write time to a count of seconds since 1970 UTC.
void SetWriteTime(const std::string& path, std::int64_t seconds);
std::string CurrentFolder();
void ChangeFolder(const std::string& path);

} // namespace taxlink::testing
