// What the program's file appenders share: a writer that hands each record to the file in one
// write, in its own characters, and the guard that keeps a failed write from the caller.
#pragma once

#include "platform/SharedLogFile.h"

#include <log4cxx/helpers/outputstream.h>
#include <log4cxx/helpers/writer.h>
#include <log4cxx/spi/loggingevent.h>
#include <log4cxx/writerappender.h>

#include <cstddef>
#include <functional>

namespace taxlink {

// The writer of `appender`, whose file log4cxx has just opened as `os`, in the appender's
// encoding (none named: `sharedFiles`' default encoding; log4cxx's own without them). Each
// record is encoded whole and appended in one write, so that no other process's record lands
// inside it: through `file`'s own appending handle where there is a `file` (a record that
// cannot be written is dropped and the appender's error handler told, with no exception),
// else through `os`. `written` hears of every byte count written.
log4cxx::helpers::WriterPtr RecordWriter(log4cxx::WriterAppender& appender,
                                         const log4cxx::helpers::OutputStreamPtr& os,
                                         SharedLogFileApi* sharedFiles, SharedFile* file,
                                         std::function<void(std::size_t)> written = {});

// Runs `append` for one record of `appender`: a failure (a full disk, a device, a file gone)
// drops that record and goes to the appender's error handler, which says so once, and the next
// record is tried again. Nothing reaches the code that logged.
void GuardedAppend(log4cxx::WriterAppender& appender, const std::function<void()>& append);

} // namespace taxlink
