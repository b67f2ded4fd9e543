/*
 * Turns each formatted record into bytes once and passes them on in a single write, either to an
 * appending handle of its own or to log4cxx's stream. The encoder is chosen once, when the writer
 * is made, and a null one means that the shared file API does the conversion. On the handle's path
 * a failure ends inside the writer as a report to the appender's error handler. On the stream's
 * path it leaves as an exception, which the guard around the append turns into the same report.
 */
#include "logging/RecordWriter.h"

#include <log4cxx/helpers/bytebuffer.h>
#include <log4cxx/helpers/charsetencoder.h>
#include <log4cxx/helpers/loglog.h>
#include <log4cxx/helpers/stringhelper.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/spi/errorhandler.h>

#include <exception>
#include <string>
#include <utility>

namespace taxlink {

namespace {

namespace helpers = log4cxx::helpers;
using log4cxx::LogString;

// The cast matters where the character type is signed: a byte such as 0xE9 is negative there and
// would pass a plain comparison with 0x80, but becomes a huge unsigned number and fails.
bool IsAscii(const LogString& text) {
    for (const log4cxx::logchar c : text)
        if (static_cast<unsigned int>(c) >= 0x80)
            return false;
    return true;
}

// What the appender's error handler is told of a dropped record (once: log4cxx's handler
// speaks only of the first).
void ReportDropped(log4cxx::WriterAppender& appender, const LogString& reason) {
    LogString message(LOG4CXX_STR("A record for ["));
    message += appender.getName();
    message += LOG4CXX_STR("] could not be written and was dropped: ");
    message += reason;
    appender.getErrorHandler()->error(message);
}

class WholeRecordWriter final : public helpers::Writer {
  public:
    // The handle is opened here, once for the writer's life. A null result is kept and not thrown,
    // so each later record is reported as dropped until a new writer is made.
    WholeRecordWriter(log4cxx::WriterAppender& appender, helpers::OutputStreamPtr os,
                      helpers::CharsetEncoderPtr encoder, SharedLogFileApi* sharedFiles,
                      SharedFile* file, std::function<void(std::size_t)> written)
        : appender_(appender), os_(std::move(os)), encoder_(std::move(encoder)),
          sharedFiles_(sharedFiles), viaFile_(file != nullptr),
          appending_(file ? file->OpenForAppending() : nullptr), written_(std::move(written)) {}

    void close(helpers::Pool& pool) override {
        appending_.reset();
        os_->close(pool);
    }
    // With a file, no record goes through the stream, so it holds nothing to flush.
    void flush(helpers::Pool& pool) override {
        if (!viaFile_)
            os_->flush(pool);
    }

    void write(const LogString& text, helpers::Pool& pool) override {
        if (text.empty())
            return;
        if (!viaFile_) {
            std::string bytes = Encoded(text);
            // The buffer's limit starts at its capacity, so the whole record is ready to write
            // without a flip. It takes a writable pointer, which is why the string is not const
            // here.
            helpers::ByteBuffer buffer(bytes.data(), bytes.size());
            os_->write(buffer, pool);
            if (written_)
                written_(bytes.size());
            return;
        }
        // Nothing thrown from here: log4cxx's frames lie between this and any catch.
        LogString reason;
        // The encoding stands inside the try as well, since a conversion that throws must cost
        // only this record.
        try {
            const std::string bytes = Encoded(text);
            std::string failure;
            if (!appending_) {
                failure = "the file could not be opened for appending";
            } else if (appending_->Append(bytes.data(), bytes.size(), failure)) {
                if (written_)
                    written_(bytes.size());
                return;
            }
            helpers::Transcoder::decodeUTF8(failure, reason);
        } catch (const std::exception& failure) {
            helpers::Transcoder::decodeUTF8(failure.what(), reason);
        }
        ReportDropped(appender_, reason);
    }

  private:
    std::string Encoded(const LogString& text) {
        // A null encoder comes only with a non-null shared file API, as EncoderFor sees to; the
        // call below relies on that.
        if (!encoder_) {
            // ASCII is itself in every default encoding there is here: no conversion.
            if (IsAscii(text))
                return std::string(text.begin(), text.end());
            std::wstring wide;
            helpers::Transcoder::encode(text, wide);
            return sharedFiles_->DefaultEncoded(wide);
        }
        // log4cxx's encoder over the whole record, into one buffer; a character the encoding
        // lacks becomes log4cxx's loss character.
        std::string bytes;
        char chunk[4096];
        encoder_->reset();
        LogString::const_iterator at = text.begin();
        // Each round yields at most 4096 bytes and moves the position on, so 10000 one-byte
        // characters need at least three rounds. The pieces are joined before anything is written.
        while (at != text.end()) {
            helpers::ByteBuffer buffer(chunk, sizeof chunk);
            helpers::CharsetEncoder::encode(encoder_, text, at, buffer);
            // The flip sets the limit to the number of bytes just produced, which the append then
            // takes as its length.
            buffer.flip();
            bytes.append(buffer.data(), buffer.limit());
        }
        // An encoding that keeps a shift state may owe closing bytes after the last character.
        // Together with the reset above, this makes each record complete in itself.
        helpers::ByteBuffer rest(chunk, sizeof chunk);
        encoder_->flush(rest);
        rest.flip();
        bytes.append(rest.data(), rest.limit());
        return bytes;
    }

    log4cxx::WriterAppender& appender_;
    helpers::OutputStreamPtr os_;
    helpers::CharsetEncoderPtr encoder_;
    SharedLogFileApi* sharedFiles_;
    // Kept apart from the handle, which is also null when the opening failed: such a record must
    // be dropped, not sent through the stream.
    bool viaFile_;
    std::unique_ptr<AppendingFile> appending_;
    std::function<void(std::size_t)> written_;
};

// The encoder log4cxx's own writer would take for `encoding`; none where the platform's default
// serves.
helpers::CharsetEncoderPtr EncoderFor(const LogString& encoding, SharedLogFileApi* sharedFiles) {
    if (!encoding.empty()) {
        const bool utf16 = helpers::StringHelper::equalsIgnoreCase(encoding, LOG4CXX_STR("utf-16"),
                                                                   LOG4CXX_STR("UTF-16"));
        try {
            if (helpers::CharsetEncoderPtr named =
                    helpers::CharsetEncoder::getEncoder(utf16 ? LOG4CXX_STR("UTF-16BE") : encoding))
                return named;
        } catch (const std::exception&) {
            // An encoding log4cxx does not know: its default, as log4cxx's own writer falls back.
        }
        helpers::LogLog::warn(LOG4CXX_STR("Error initializing output writer."));
        helpers::LogLog::warn(LOG4CXX_STR("Unsupported encoding?"));
    }
    // Null sends records to the shared file API's default encoding, and also serves as the
    // fallback after an unknown name.
    return sharedFiles ? nullptr : helpers::CharsetEncoder::getDefaultEncoder();
}

} // namespace

helpers::WriterPtr RecordWriter(log4cxx::WriterAppender& appender,
                                const helpers::OutputStreamPtr& os, SharedLogFileApi* sharedFiles,
                                SharedFile* file, std::function<void(std::size_t)> written) {
    return std::make_shared<WholeRecordWriter>(appender, os,
                                               EncoderFor(appender.getEncoding(), sharedFiles),
                                               sharedFiles, file, std::move(written));
}

void GuardedAppend(log4cxx::WriterAppender& appender, const std::function<void()>& append) {
    try {
        append();
    } catch (const std::exception& failure) {
        LogString reason;
        helpers::Transcoder::decodeUTF8(failure.what(), reason);
        ReportDropped(appender, reason);
    }
}

} // namespace taxlink
