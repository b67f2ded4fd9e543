// A file-system seam held in memory, recording what is asked of it, for the course of the
// finder and the folder operations on any host. It plays a system that matches patterns itself,
// as Windows does, or with `wholeFolders` one that lists whole folders and reports a missing
// name as errno does, as Linux does; time conversions are the host's own.
#pragma once

#include "filesystem/FileFind.h"
#include "filesystem/MbText.h"
#include "platform/FileSystem.h"
#include "platform/Native.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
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
    // The special folders there are, by number.
    std::map<std::int32_t, std::string> specialFolders;
    bool fullPathFails = false;
    std::uint32_t findError = kErrorFileNotFound;
    bool wholeFolders = false;

    std::vector<std::string> calls;
    int openSearches = 0;

    static FindRecord Record(const char* name, std::uint32_t attributes, FileTime write = {}) {
        FindRecord record{};
        record.statusKnown = true;
        record.status.systemAttributes = attributes;
        record.status.lastWriteTime = write;
        record.status.lastAccessTime = {write.low + 1, write.high};
        record.status.creationTime = {write.low + 2, write.high};
        std::strncpy(record.name, name, sizeof record.name - 1);
        return record;
    }

    PathStyle Style() const override { return style_; }
    const LeadByteTable& LeadBytes() const override { return leadBytes_; }

    std::unique_ptr<FolderListing> List(const char* pattern, std::error_code& error) override {
        calls.push_back(std::string("find ") + pattern);
        const std::string text(pattern);
        std::vector<FindRecord> found = listing;
        if (text.find_first_of("*?") == std::string::npos) {
            const auto entry = entries.find(text);
            found.clear();
            if (entry != entries.end())
                found.push_back(
                    Record(text.substr(LastSeparator(text) + 1).c_str(), entry->second));
        }
        if (found.empty()) {
            error = wholeFolders ? std::make_error_code(std::errc::no_such_file_or_directory)
                                 : WindowsError(findError);
            return nullptr;
        }
        return std::make_unique<Listing>(*this, std::move(found), !wholeFolders);
    }

    std::error_code Status(const char* path, EntryStatus& status) override {
        const auto entry = entries.find(path);
        if (entry == entries.end() && !IsRoot(path))
            return WindowsError(kErrorFileNotFound);
        status = EntryStatus{};
        status.systemAttributes = entry == entries.end() ? kAttributeDirectory : entry->second;
        status.kind =
            status.systemAttributes & kAttributeDirectory ? EntryKind::Folder : EntryKind::File;
        return {};
    }

    // One folder under an existing folder; the parent is what stands before the last separator.
    std::error_code MakeFolder(const char* path) override {
        calls.push_back(std::string("make ") + path);
        std::string text(path);
        if (EndsWithSeparator(text))
            text.pop_back();
        if (text.empty() || entries.count(text) || IsRoot(text))
            return WindowsError(kErrorAlreadyExists);
        const std::size_t last = LastSeparator(text);
        std::string parent = last == std::string::npos ? "" : text.substr(0, last);
        while (EndsWithSeparator(parent))
            parent.pop_back();
        if (IsServer(parent)) // folders go into a share, not onto the server
            return WindowsError(kErrorPathNotFound);
        if (!parent.empty() && !IsRoot(parent)) {
            const auto found = entries.find(parent);
            if (found == entries.end() || !(found->second & kAttributeDirectory))
                return WindowsError(kErrorPathNotFound);
        }
        entries[text] = kAttributeDirectory;
        return {};
    }

    bool SpecialFolder(std::int32_t folder, bool retry, std::string& path) override {
        calls.push_back("special " + std::to_string(folder) + (retry ? " retry" : ""));
        const auto found = specialFolders.find(folder);
        if (found == specialFolders.end())
            return false;
        path = found->second;
        return true;
    }

    std::error_code AbsolutePath(const char* path, std::string& absolute) override {
        if (fullPathFails)
            return WindowsError(kErrorInvalidName);
        absolute = path;
        return {};
    }

    LocalTimeApi& LocalTime() override { return native::FileSystem().LocalTime(); }

  private:
    // A search over a copy of what it found; ending it is recorded.
    class Listing final : public FolderListing {
      public:
        Listing(FakeFileSystem& owner, std::vector<FindRecord> records, bool matched)
            : owner_(owner), records_(std::move(records)), matched_(matched) {
            ++owner_.openSearches;
        }
        ~Listing() override {
            owner_.calls.push_back("end");
            --owner_.openSearches;
        }
        bool Matched() const override { return matched_; }
        bool Next(ListedEntry& entry) override {
            if (next_ >= records_.size())
                return false;
            entry = records_[next_++];
            return true;
        }
        bool ReadStatus(ListedEntry&) override { return true; } // the fake's records are whole

      private:
        FakeFileSystem& owner_;
        std::vector<FindRecord> records_;
        bool matched_;
        std::size_t next_ = 0;
    };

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
        const bool drive =
            (text.size() == 2 || (text.size() == 3 && EndsWithSeparator(text))) && text[1] == ':';
        return drive || text == "\\" || text == "/" || IsServer(text);
    }
    bool IsServer(const std::string& text) const {
        return style_ == PathStyle::Windows && text.size() > 2 && text.rfind("\\\\", 0) == 0 &&
               LastSeparator(text) == 1;
    }

    PathStyle style_;
    LeadByteTable leadBytes_;
};

} // namespace taxlink::testing
