// The file-system seam on Win32 and the C runtime: FindFirstFileA and FindNextFileA (the
// system matches the pattern), CreateDirectoryA, the special folders through shfolder.dll,
// _fullpath, and the file-time functions.
#include "platform/NativeFileSystem.h"
#include "platform/SpecialFolder.h"
#include "platform/Windows/Owners.h"
#include "platform/Windows/PathText.h"

#include <shlobj.h>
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

// Must directly follow the failed call, since another system call in between may overwrite the
// thread's last error.
std::error_code SystemError() {
    return WindowsError(GetLastError());
}

// The system's record, whole: its attribute bits are the answer.
template <class Data> EntryStatus StatusOf(const Data& data) {
    // Works for the find records and the attribute record alike because they give these fields the
    // same names.
    EntryStatus status;
    status.systemAttributes = data.dwFileAttributes;
    status.kind =
        data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? EntryKind::Folder : EntryKind::File;
    status.readOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // The cast comes before the shift, as shifting a 32-bit value by 32 is undefined. A high half
    // of 1 and a low half of 0 make 4294967296 bytes.
    status.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.creationTime = FromWin32(data.ftCreationTime);
    status.lastAccessTime = FromWin32(data.ftLastAccessTime);
    status.lastWriteTime = FromWin32(data.ftLastWriteTime);
    return status;
}

// The ANSI name always fits, since the assertion holds both arrays to one size; this overload
// therefore never makes Next skip a record.
bool CopyRecord(const WIN32_FIND_DATAA& data, ListedEntry& entry) {
    static_assert(sizeof entry.name == sizeof data.cFileName);
    std::memcpy(entry.name, data.cFileName, sizeof entry.name);
    entry.status = StatusOf(data);
    entry.statusKnown = true;
    return true;
}

// A name whose UTF-8 form does not fit the record is passed over.
bool CopyRecord(const WIN32_FIND_DATAW& data, ListedEntry& entry) {
    if (!NarrowPath(data.cFileName, CP_UTF8, entry.name, sizeof entry.name))
        return false;
    entry.status = StatusOf(data);
    entry.statusKnown = true;
    return true;
}

// The A and W functions by their path text.
HANDLE FindFirst(const char* pattern, WIN32_FIND_DATAA& data) {
    return FindFirstFileA(pattern, &data);
}
HANDLE FindFirst(const wchar_t* pattern, WIN32_FIND_DATAW& data) {
    return FindFirstFileW(pattern, &data);
}
BOOL FindNext(HANDLE search, WIN32_FIND_DATAA& data) {
    return FindNextFileA(search, &data);
}
BOOL FindNext(HANDLE search, WIN32_FIND_DATAW& data) {
    return FindNextFileW(search, &data);
}
BOOL Attributes(const char* path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return GetFileAttributesExA(path, GetFileExInfoStandard, &data);
}
BOOL Attributes(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return GetFileAttributesExW(path, GetFileExInfoStandard, &data);
}

// A search that FindFirstFile began, with the first record it gave still to be read.
template <class Data> class Search final : public FolderListing {
  public:
    Search(UniqueFindHandle search, const Data& first) : search_(std::move(search)), data_(first) {}

    // A Search is built only after FindFirstFile succeeded, so something matched. When nothing
    // does, ListPattern returns null and the error instead.
    bool Matched() const override { return true; }

    // The first call delivers the record that came with the handle, and later ones ask the system.
    // Records that CopyRecord refuses are passed over within the same call: with A, an oversized
    // name and B, two calls give A and B. False means the end or a failure, which only the last
    // error tells apart.
    bool Next(ListedEntry& entry) override {
        do {
            if (!firstPending_ && !FindNext(search_.Get(), data_))
                return false;
            // Cleared before the record is copied: if the first name were refused with the flag
            // still set, the loop would try the same record forever.
            firstPending_ = false;
        } while (!CopyRecord(data_, entry));
        return true;
    }

    bool ReadStatus(ListedEntry&) override { return true; } // the system fills the whole record

  private:
    UniqueFindHandle search_;
    Data data_;
    bool firstPending_ = true;
};

template <class Data, class Char>
std::unique_ptr<FolderListing> ListPattern(const Char* pattern, std::error_code& error) {
    Data data;
    UniqueFindHandle search(FindFirst(pattern, data));
    // The error is read before anything else runs. On success `error` keeps the value the caller
    // passed in.
    if (!search) {
        error = SystemError();
        return nullptr;
    }
    return std::make_unique<Search<Data>>(std::move(search), data);
}

// The caller's status is written only on success.
template <class Char> std::error_code PathStatus(const Char* path, EntryStatus& status) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!Attributes(path, data))
        return SystemError();
    status = StatusOf(data);
    return {};
}

// The special-folder library's steps, holding what they opened. Over UTF-8 path text the
// function's UTF-16 twin gives the real folder.
class FolderLibrary final : public SpecialFolderSteps {
  public:
    explicit FolderLibrary(bool utf8) : utf8_(utf8) {}

    // This setting belongs to the whole process, so it also affects libraries that other threads
    // load until it is set again.
    void SetLibraryFolder(const char* folder) override { SetDllDirectoryA(folder); }

    bool OpenLibrary(const char* name) override {
        library_.Reset(LoadLibraryA(name));
        return static_cast<bool>(library_);
    }

    // Needs an open library, and the address it finds is usable only until CloseLibrary.
    bool FindFunction(const char* name) override {
        const bool folderPath = std::strcmp(name, kFolderPathFunction) == 0;
        // Only the folder function is swapped for its UTF-16 twin. CallFolderPath picks the
        // signature by the same flag, so the two choices must stay in step, or the function would
        // write wide text into a byte buffer.
        function_ = GetProcAddress(library_.Get(), utf8_ && folderPath ? "SHGetFolderPathW" : name);
        return function_ != nullptr;
    }

    HResult CallFolderPath(std::int32_t folder, std::uint32_t type, char* path) override {
        if (!utf8_)
            return reinterpret_cast<FolderPathFunction>(reinterpret_cast<void*>(function_))(
                nullptr, folder, nullptr, type, path);
        // Zero-filled so that a failed call which writes nothing still leaves terminated text for
        // NarrowPath; the system's own result is then returned.
        wchar_t wide[MAX_PATH] = {};
        const HRESULT result = reinterpret_cast<WideFolderPathFunction>(
            reinterpret_cast<void*>(function_))(nullptr, folder, nullptr, type, wide);
        // A folder whose name cannot be converted counts as a failure even though the system found
        // it. The caller's buffer must hold kMaxNativePathBytes.
        if (!NarrowPath(wide, CP_UTF8, path, kMaxNativePathBytes))
            return E_FAIL;
        return result;
    }

    // function_ keeps its old address, so FindFunction has to succeed again before the next
    // CallFolderPath.
    void CloseLibrary() override { library_.Reset(); }

  private:
    bool utf8_;
    UniqueLibrary library_;
    FARPROC function_ = nullptr;
};

class Win32LocalTime final : public LocalTimeApi {
  public:
    // The system applies the offset in force now, not the one at the given date: a July time
    // converted in January is shifted by the winter offset. `local` is untouched on failure.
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
        // Filled by position, in SYSTEMTIME's order with the day of the week before the day of the
        // month; reordering TimeFields would silently mix up the values.
        fields = {out.wYear, out.wMonth,  out.wDayOfWeek, out.wDay,
                  out.wHour, out.wMinute, out.wSecond,    out.wMilliseconds};
        return true;
    }

    // Also normalizes `fields` in place, and returns -1 for a time it cannot represent.
    std::int64_t LocalToTimeValue(std::tm& fields) override { return _mktime64(&fields); }
};

// Path text in the ANSI code page, through the A functions.
class Win32FileSystem : public FileSystemApi {
  public:
    PathStyle Style() const override { return PathStyle::Windows; }

    std::unique_ptr<FolderListing> List(const char* pattern, std::error_code& error) override {
        return ListPattern<WIN32_FIND_DATAA>(pattern, error);
    }

    std::error_code Status(const char* path, EntryStatus& status) override {
        return PathStatus(path, status);
    }

    // Makes the last folder of the path only: a missing parent is an error, and so is a folder
    // that already exists.
    std::error_code MakeFolder(const char* path) override {
        return CreateDirectoryA(path, nullptr) ? std::error_code() : SystemError();
    }

    bool SpecialFolder(std::int32_t folder, bool retry, std::string& path) override {
        char buffer[kMaxNativePathBytes];
        // LeadBytes is virtual, so the UTF-8 subclass gets the UTF-16 function through this same
        // method without overriding it.
        FolderLibrary library(LeadBytes().IsUtf8());
        const bool found = LookUpSpecialFolder(library, folder, retry, buffer);
        // Assigned whether or not the folder was found, so LookUpSpecialFolder has to leave
        // terminated text in the buffer in both cases.
        path = buffer;
        return found;
    }

    std::error_code AbsolutePath(const char* path, std::string& absolute) override {
        char buffer[MAX_PATH];
        // Works on the text alone, so the path need not exist. Failure, including a result longer
        // than the buffer, is always reported as an invalid name, and `absolute` then keeps its
        // value.
        if (!_fullpath(buffer, path, MAX_PATH))
            return WindowsError(ERROR_INVALID_NAME);
        absolute = buffer;
        return {};
    }

    LocalTimeApi& LocalTime() override { return localTime_; }

    std::uint32_t LastError() const override { return GetLastError(); }
    void SetLastError(std::uint32_t error) override { ::SetLastError(error); }

  private:
    Win32LocalTime localTime_;
};

// The same over UTF-8 path text, reaching the UTF-16 interfaces: for the names the ANSI code
// page cannot carry.
class Win32Utf8FileSystem : public Win32FileSystem {
  public:
    const LeadByteTable& LeadBytes() const override { return kUtf8; }

    std::unique_ptr<FolderListing> List(const char* pattern, std::error_code& error) override {
        // The temporary wide string lives until the full expression ends, so its pointer stays
        // valid throughout the search's start.
        return ListPattern<WIN32_FIND_DATAW>(WidePath(pattern, CP_UTF8).c_str(), error);
    }

    std::error_code Status(const char* path, EntryStatus& status) override {
        return PathStatus(WidePath(path, CP_UTF8).c_str(), status);
    }

    std::error_code MakeFolder(const char* path) override {
        // The wide string is still alive when SystemError runs, so freeing it cannot disturb the
        // last error first.
        return CreateDirectoryW(WidePath(path, CP_UTF8).c_str(), nullptr) ? std::error_code()
                                                                          : SystemError();
    }

    std::error_code AbsolutePath(const char* path, std::string& absolute) override {
        wchar_t full[MAX_PATH];
        // Each UTF-16 unit takes at most three bytes of UTF-8.
        char narrow[MAX_PATH * 3 + 1];
        // `full` is read only if _wfullpath succeeded. It holds at most 259 units and a
        // terminator, so its UTF-8 form needs at most 778 of the 781 bytes and never fails for
        // lack of room.
        if (!_wfullpath(full, WidePath(path, CP_UTF8).c_str(), MAX_PATH) ||
            !NarrowPath(full, CP_UTF8, narrow, sizeof narrow))
            return WindowsError(ERROR_INVALID_NAME);
        absolute = narrow;
        return {};
    }

  private:
    // Static because LeadBytes hands out a reference to it, and constant-initialized so that it is
    // ready before any code runs.
    static constexpr LeadByteTable kUtf8 = LeadByteTable::Utf8();
};

// A file system of the logging bootstrap: the documents folder it is asked for is the one this
// start has looked up already, in the file system's own path text, so the special-folder
// library is loaded and called once a start, not once to choose the text and again for the
// log. Any other folder, and a documents folder the text cannot carry, is looked up as ever.
template <class Base> class StartFileSystem final : public Base {
  public:
    explicit StartFileSystem(UINT codePage) : codePage_(codePage) {}

    bool SpecialFolder(std::int32_t folder, bool retry, std::string& path) override {
        const FoundFolder& documents = StartDocumentsFolder();
        char buffer[kMaxNativePathBytes];
        if (folder != CSIDL_PERSONAL || !retry ||
            (documents.found && !NarrowPath(documents.path, codePage_, buffer, sizeof buffer)))
            return Base::SpecialFolder(folder, retry, path);
        path = documents.found ? buffer : "";
        return documents.found;
    }

  private:
    UINT codePage_;
};

} // namespace

// Built on the first call and kept for the process; it is a separate object from the one
// FileSystem returns, so both kinds of path text can be in use at once.
FileSystemApi& Utf8FileSystem() {
    static Win32Utf8FileSystem fileSystem;
    return fileSystem;
}

const FoundFolder& StartDocumentsFolder() {
    static const FoundFolder documents = [] {
        // Through the UTF-16 function: the folder's real name, whatever the code page.
        std::string utf8;
        FoundFolder found;
        found.found = Utf8FileSystem().SpecialFolder(CSIDL_PERSONAL, true, utf8);
        found.path = WidePath(utf8.c_str(), CP_UTF8);
        return found;
    }();
    return documents;
}

FileSystemApi& LoggingFileSystem(bool utf8) {
    static StartFileSystem<Win32FileSystem> ansi(CP_ACP);
    static StartFileSystem<Win32Utf8FileSystem> wide(CP_UTF8);
    return utf8 ? static_cast<FileSystemApi&>(wide) : ansi;
}

} // namespace taxlink::windows

namespace taxlink::native {
FileSystemApi& FileSystem() {
    static windows::Win32FileSystem fileSystem;
    return fileSystem;
}
} // namespace taxlink::native
