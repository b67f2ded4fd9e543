// The user's documents folder pointed elsewhere for as long as a test runs (Windows).
#pragma once

#include "platform/Windows/Owners.h"

#include <windows.h>

#include <string>

namespace taxlink::testing {

// Where the documents lookup reads the user's setting, and where wine keeps a copy of its answer.
constexpr const wchar_t* kUserShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const wchar_t* kShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The `Personal` value under `key`, put back as it was when the test ends, passed or not.
class SavedShellFolder {
  public:
    explicit SavedShellFolder(const wchar_t* key) {
        HKEY opened = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &opened, nullptr);
        key_.Reset(opened);
        DWORD size = sizeof saved_;
        had_ = RegQueryValueExW(key_.Get(), L"Personal", nullptr, &type_,
                                reinterpret_cast<BYTE*>(saved_), &size) == ERROR_SUCCESS;
        savedBytes_ = size;
    }
    ~SavedShellFolder() {
        if (had_)
            RegSetValueExW(key_.Get(), L"Personal", 0, type_, reinterpret_cast<const BYTE*>(saved_),
                           savedBytes_);
        else
            RegDeleteValueW(key_.Get(), L"Personal");
    }
    SavedShellFolder(const SavedShellFolder&) = delete;
    SavedShellFolder& operator=(const SavedShellFolder&) = delete;

    void Set(const std::wstring& folder) {
        RegSetValueExW(key_.Get(), L"Personal", 0, REG_EXPAND_SZ,
                       reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    }

  private:
    windows::UniqueRegistryKey key_;
    bool had_ = false;
    DWORD type_ = REG_EXPAND_SZ;
    wchar_t saved_[MAX_PATH * 2] = {};
    DWORD savedBytes_ = 0;
};

} // namespace taxlink::testing
