// The file-system seam on Win32 and the C runtime.
#include "platform/NativeFileSystem.h"
#include "platform/Windows/Owners.h"
#include "platform/Windows/PathText.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace taxlink::windows {

namespace {

// SHGetFolderPathA's and SHGetFolderPathW's signatures; reached through GetProcAddress only.
using FolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
using WideFolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

FileTime FromWin32(const FILETIME& time) {
    return {time.dwLowDateTime, time.dwHighDateTime};
}
FILETIME ToWin32(const FileTime& time) {
    return {time.low, time.high};
}

void CopyRecord(const WIN32_FIND_DATAA& data, FindRecord& record) {
    record.attributes = data.dwFileAttributes;
    record.creationTime = FromWin32(data.ftCreationTime);
    record.lastAccessTime = FromWin32(data.ftLastAccessTime);
    record.lastWriteTime = FromWin32(data.ftLastWriteTime);
    static_assert(sizeof record.name == sizeof data.cFileName);
    std::memcpy(record.name, data.cFileName, sizeof record.name);
    record.statusPending = false; // the system fills the whole record at once
}

class Win32FileSystem : public FileSystemApi {
  public:
    PathStyle Style() const override { return PathStyle::Windows; }

    SearchHandle FindFirst(const char* pattern, FindRecord& record) override {
        WIN32_FIND_DATAA data;
        const HANDLE search = FindFirstFileA(pattern, &data);
        if (search == INVALID_HANDLE_VALUE)
            return nullptr;
        CopyRecord(data, record);
        return reinterpret_cast<SearchHandle>(search);
    }

    bool FindNext(SearchHandle search, FindRecord& record) override {
        WIN32_FIND_DATAA data;
        if (!FindNextFileA(reinterpret_cast<HANDLE>(search), &data))
            return false;
        CopyRecord(data, record);
        return true;
    }

    void CompleteRecord(SearchHandle, FindRecord& record) override { record.statusPending = false; }

    // The seam hands searches and libraries out as plain handles; ending one closes it through
    // its owner.
    void FindEnd(SearchHandle search) override {
        UniqueFindHandle(reinterpret_cast<HANDLE>(search)).Close();
    }

    std::uint32_t LastError() const override { return GetLastError(); }
    void SetLastError(std::uint32_t error) override { ::SetLastError(error); }

    bool FullPath(char* buffer, const char* path, std::size_t room) override {
        return _fullpath(buffer, path, room) != nullptr;
    }

    bool UtcToLocal(const FileTime& utc, FileTime& local) override {
        const FILETIME in = ToWin32(utc);
        FILETIME out;
        if (!FileTimeToLocalFileTime(&in, &out))
            return false;
        local = FromWin32(out);
        return true;
    }

    bool ToFields(const FileTime& time, TimeFields& fields) override {
        const FILETIME in = ToWin32(time);
        SYSTEMTIME out;
        if (!FileTimeToSystemTime(&in, &out))
            return false;
        fields = {out.wYear, out.wMonth,  out.wDayOfWeek, out.wDay,
                  out.wHour, out.wMinute, out.wSecond,    out.wMilliseconds};
        return true;
    }

    std::int64_t LocalToTimeValue(std::tm& fields) override { return _mktime64(&fields); }

    bool MakeFolder(const char* path) override { return CreateDirectoryA(path, nullptr) != 0; }

    void SetLibraryFolder(const char* folder) override { SetDllDirectoryA(folder); }

    LibraryHandle OpenLibrary(const char* name) override {
        return reinterpret_cast<LibraryHandle>(LoadLibraryA(name));
    }

    FunctionHandle LibraryFunction(LibraryHandle library, const char* name) override {
        return reinterpret_cast<FunctionHandle>(
            GetProcAddress(reinterpret_cast<HMODULE>(library), name));
    }

    void CloseLibrary(LibraryHandle library) override {
        UniqueLibrary(reinterpret_cast<HMODULE>(library)).Close();
    }

    HResult CallFolderPath(FunctionHandle function, std::int32_t folder, std::uint32_t type,
                           char* path) override {
        const auto folderPath = reinterpret_cast<FolderPathFunction>(function);
        return folderPath(nullptr, folder, nullptr, type, path);
    }
};

// The same over UTF-8 path text, reaching the UTF-16 interfaces: for the names the ANSI code
// page cannot carry. A name whose UTF-8 form does not fit the caller's room is not found.
class Win32Utf8FileSystem final : public Win32FileSystem {
  public:
    const LeadByteTable& LeadBytes() const override { return kUtf8; }

    SearchHandle FindFirst(const char* pattern, FindRecord& record) override {
        WIN32_FIND_DATAW data;
        UniqueFindHandle search(FindFirstFileW(WidePath(pattern, CP_UTF8).c_str(), &data));
        if (!search)
            return nullptr;
        while (!CopyRecord(data, record))
            if (!FindNextFileW(search.Get(), &data)) {
                search.Reset();
                ::SetLastError(ERROR_FILE_NOT_FOUND);
                return nullptr;
            }
        return reinterpret_cast<SearchHandle>(search.Release());
    }

    bool FindNext(SearchHandle search, FindRecord& record) override {
        WIN32_FIND_DATAW data;
        do {
            if (!FindNextFileW(reinterpret_cast<HANDLE>(search), &data))
                return false;
        } while (!CopyRecord(data, record));
        return true;
    }

    bool FullPath(char* buffer, const char* path, std::size_t room) override {
        wchar_t full[MAX_PATH];
        return _wfullpath(full, WidePath(path, CP_UTF8).c_str(), MAX_PATH) != nullptr &&
               NarrowPath(full, CP_UTF8, buffer, room);
    }

    bool MakeFolder(const char* path) override {
        return CreateDirectoryW(WidePath(path, CP_UTF8).c_str(), nullptr) != 0;
    }

    FunctionHandle LibraryFunction(LibraryHandle library, const char* name) override {
        // The caller names the ANSI function; its UTF-16 twin gives the real folder.
        const bool folderPath = std::strcmp(name, kFolderPathFunction) == 0;
        return Win32FileSystem::LibraryFunction(library, folderPath ? "SHGetFolderPathW" : name);
    }

    HResult CallFolderPath(FunctionHandle function, std::int32_t folder, std::uint32_t type,
                           char* path) override {
        const auto folderPath = reinterpret_cast<WideFolderPathFunction>(function);
        wchar_t wide[MAX_PATH] = {};
        const HRESULT result = folderPath(nullptr, folder, nullptr, type, wide);
        if (!NarrowPath(wide, CP_UTF8, path, kMaxNativePathBytes))
            return E_FAIL;
        return result;
    }

  private:
    static bool CopyRecord(const WIN32_FIND_DATAW& data, FindRecord& record) {
        if (!NarrowPath(data.cFileName, CP_UTF8, record.name, sizeof record.name))
            return false;
        record.attributes = data.dwFileAttributes;
        record.creationTime = FromWin32(data.ftCreationTime);
        record.lastAccessTime = FromWin32(data.ftLastAccessTime);
        record.lastWriteTime = FromWin32(data.ftLastWriteTime);
        record.statusPending = false;
        return true;
    }

    static constexpr LeadByteTable kUtf8 = LeadByteTable::SingleByte();
};

} // namespace

FileSystemApi& Utf8FileSystem() {
    static Win32Utf8FileSystem fileSystem;
    return fileSystem;
}

} // namespace taxlink::windows

namespace taxlink::native {
FileSystemApi& FileSystem() {
    static windows::Win32FileSystem fileSystem;
    return fileSystem;
}
} // namespace taxlink::native
