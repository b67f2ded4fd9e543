// A file-system seam held in memory, recording what is asked of it, for the course of the
// finder and the folder operations on any host. Time conversions are the host's own.
#pragma once

#include "filesystem/MbText.h"
#include "platform/FileSystem.h"
#include "platform/Native.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace taxlink::testing {

class FakeFileSystem : public FileSystemApi {
  public:
    // Windows style writes its paths in code page 932, as the target systems do; its separator
    // walks go character by character, as the system's own do.
    explicit FakeFileSystem(PathStyle style = PathStyle::Windows)
        : FakeFileSystem(style, style == PathStyle::Windows ? LeadByteTable::CodePage932()
                                                            : LeadByteTable::SingleByte()) {}
    FakeFileSystem(PathStyle style, const LeadByteTable& leadBytes)
        : style_(style), leadBytes_(leadBytes) {}

    // Full path to attributes; drive roots ("C:", "/") always exist as folders.
    std::map<std::string, std::uint32_t> entries;
    // What a search with wildcards finds, in order.
    std::vector<FindRecord> listing;
    // What each call of the folder-path function gives: its result and the text it leaves.
    std::vector<std::pair<HResult, std::string>> folderAnswers;
    bool libraryMissing = false;
    bool functionMissing = false;
    bool fullPathFails = false;
    std::uint32_t findError = kErrorFileNotFound;

    std::vector<std::string> calls;
    int openSearches = 0;

    static FindRecord Record(const char* name, std::uint32_t attributes, FileTime write = {}) {
        FindRecord record{};
        record.attributes = attributes;
        record.lastWriteTime = write;
        record.lastAccessTime = {write.low + 1, write.high};
        record.creationTime = {write.low + 2, write.high};
        std::strncpy(record.name, name, sizeof record.name - 1);
        return record;
    }

    PathStyle Style() const override { return style_; }
    const LeadByteTable& LeadBytes() const override { return leadBytes_; }

    SearchHandle FindFirst(const char* pattern, FindRecord& record) override {
        calls.push_back(std::string("find ") + pattern);
        const std::string text(pattern);
        if (text.find_first_of("*?") != std::string::npos) {
            if (listing.empty())
                return Fail(findError);
            position_ = 1;
            record = listing[0];
        } else {
            const auto found = entries.find(text);
            if (found == entries.end())
                return Fail(findError);
            position_ = listing.size();
            record = Record(text.substr(LastSeparator(text) + 1).c_str(), found->second);
        }
        ++openSearches;
        return reinterpret_cast<SearchHandle>(this);
    }

    bool FindNext(SearchHandle, FindRecord& record) override {
        if (position_ >= listing.size()) {
            error_ = kErrorNoMoreFiles;
            return false;
        }
        record = listing[position_++];
        return true;
    }

    void CompleteRecord(SearchHandle, FindRecord& record) override {
        record.statusPending = false; // the fake's records are whole
    }

    void FindEnd(SearchHandle) override {
        calls.push_back("end");
        --openSearches;
    }

    std::uint32_t LastError() const override { return error_; }
    void SetLastError(std::uint32_t error) override { error_ = error; }

    bool FullPath(char* buffer, const char* path, std::size_t room) override {
        const std::string text(path);
        if (fullPathFails || text.size() + 1 > room)
            return false;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return true;
    }

    bool UtcToLocal(const FileTime& utc, FileTime& local) override {
        return native::FileSystem().UtcToLocal(utc, local);
    }
    bool ToFields(const FileTime& time, TimeFields& fields) override {
        return native::FileSystem().ToFields(time, fields);
    }
    std::int64_t LocalToTimeValue(std::tm& fields) override {
        return native::FileSystem().LocalToTimeValue(fields);
    }

    // One folder under an existing folder; the parent is what stands before the last separator.
    bool MakeFolder(const char* path) override {
        calls.push_back(std::string("make ") + path);
        std::string text(path);
        if (EndsWithSeparator(text))
            text.pop_back();
        if (text.empty() || entries.count(text) || IsRoot(text)) {
            error_ = kErrorAlreadyExists;
            return false;
        }
        const std::size_t last = LastSeparator(text);
        std::string parent = last == std::string::npos ? "" : text.substr(0, last);
        while (EndsWithSeparator(parent))
            parent.pop_back();
        if (IsServer(parent)) {
            error_ = kErrorPathNotFound; // folders go into a share, not onto the server
            return false;
        }
        if (!parent.empty() && !IsRoot(parent)) {
            const auto found = entries.find(parent);
            if (found == entries.end() || !(found->second & kAttributeDirectory)) {
                error_ = kErrorPathNotFound;
                return false;
            }
        }
        entries[text] = kAttributeDirectory;
        return true;
    }

    void SetLibraryFolder(const char* folder) override {
        calls.push_back(std::string("library folder [") + folder + "]");
    }
    LibraryHandle OpenLibrary(const char* name) override {
        calls.push_back(std::string("open ") + name);
        return libraryMissing ? nullptr : reinterpret_cast<LibraryHandle>(this);
    }
    FunctionHandle LibraryFunction(LibraryHandle, const char* name) override {
        calls.push_back(std::string("function ") + name);
        return functionMissing ? nullptr : reinterpret_cast<FunctionHandle>(this);
    }
    void CloseLibrary(LibraryHandle) override { calls.push_back("close"); }
    HResult CallFolderPath(FunctionHandle, std::int32_t folder, std::uint32_t type,
                           char* path) override {
        calls.push_back("folder " + std::to_string(folder) + " type " + std::to_string(type));
        if (answer_ >= folderAnswers.size())
            return kEFail;
        const auto& [result, text] = folderAnswers[answer_++];
        std::strncpy(path, text.c_str(), kMaxPathBytes - 1);
        path[kMaxPathBytes - 1] = '\0';
        return result;
    }

  private:
    SearchHandle Fail(std::uint32_t error) {
        error_ = error;
        return nullptr;
    }
    bool EndsWithSeparator(const std::string& text) const {
        return EndsWithChar(text, '/', leadBytes_) ||
               (style_ == PathStyle::Windows && EndsWithChar(text, '\\', leadBytes_));
    }
    std::size_t LastSeparator(const std::string& text) const {
        std::int32_t last = FindLastChar(text, '/', leadBytes_);
        if (style_ == PathStyle::Windows)
            last = std::max(last, FindLastChar(text, '\\', leadBytes_));
        return last < 0 ? std::string::npos : static_cast<std::size_t>(last);
    }
    // Drives, the current drive's root, and network servers: there, and never made.
    bool IsRoot(const std::string& text) const {
        if (style_ != PathStyle::Windows)
            return text == "/";
        return (text.size() == 2 && text[1] == ':') || text == "\\" || text == "/" ||
               IsServer(text);
    }
    bool IsServer(const std::string& text) const {
        return style_ == PathStyle::Windows && text.size() > 2 && text.rfind("\\\\", 0) == 0 &&
               LastSeparator(text) == 1;
    }

    PathStyle style_;
    LeadByteTable leadBytes_;
    std::size_t position_ = 0;
    std::size_t answer_ = 0;
    std::uint32_t error_ = 0;
};

} // namespace taxlink::testing
