// Linux paths are bytes: the logging bootstrap reaches the user's folders as everything else
// does.
#include "platform/Native.h"

namespace taxlink::native {

LogPlatformApi& LoggingPlatform() {
    return LogPlatform();
}

FileSystemApi& LoggingFileSystem() {
    return FileSystem();
}

} // namespace taxlink::native
