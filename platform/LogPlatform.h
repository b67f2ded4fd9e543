// What the logging bootstrap needs of the platform besides the file system: the running
// executable's path, the runtime locale, and a whole-file write that readers never see torn.
#pragma once

#include <cstdint>
#include <string_view>

namespace taxlink {

class LogPlatformApi {
  public:
    virtual ~LogPlatformApi() = default;

    // The full path of the running executable into `buffer` (`size` bytes with the
    // terminator); its length, or 0 when it cannot be had or does not fit.
    virtual std::uint32_t ModuleFileName(char* buffer, std::uint32_t size) = 0;
    // The runtime library's locale for all categories becomes the user's default.
    virtual void UseUserLocale() = 0;
    // Makes `content` the whole content of the file `path`: written beside it under another
    // name, then moved over it in one step, so that a concurrent reader sees the old file or
    // the new one, never a partial one. False when nothing was replaced.
    virtual bool ReplaceFileContent(const char* path, std::string_view content) = 0;
};

namespace native {
LogPlatformApi& LogPlatform();
} // namespace native

} // namespace taxlink
