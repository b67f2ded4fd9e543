#include "platform/FileSystem.h"

namespace taxlink {

namespace {

class WindowsErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int number) const override {
        return "Windows error " + std::to_string(number);
    }
};

// Where the platform keeps no thread error code of its own.
thread_local std::uint32_t threadError = 0;

} // namespace

const std::error_category& WindowsErrors() {
    static const WindowsErrorCategory category;
    return category;
}

std::uint32_t FileSystemApi::LastError() const {
    return threadError;
}

void FileSystemApi::SetLastError(std::uint32_t error) {
    threadError = error;
}

} // namespace taxlink
