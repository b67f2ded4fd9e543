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

// A writer for `os` in the appender's `encoding` (empty: none named, so `sharedFiles`'
// default encoding; log4cxx's own default without them). Each record is encoded whole and
// written in one call, so that one append of the file's (O_APPEND, or the platform's append
// under its own lock) carries it and no other process's record lands inside it. `written` hears
// of every byte count written.
log4cxx::helpers::WriterPtr RecordWriter(const log4cxx::helpers::OutputStreamPtr& os,
                                         const log4cxx::LogString& encoding,
                                         SharedLogFileApi* sharedFiles,
                                         std::function<void(std::size_t)> written = {});

// Runs `append` for one record of `appender`: a failure (a full disk, a device, a file gone)
// drops that record and goes to the appender's error handler, which says so once, and the next
// record is tried again. Nothing reaches the code that logged.
void GuardedAppend(log4cxx::WriterAppender& appender, const std::function<void()>& append);

} // namespace taxlink
