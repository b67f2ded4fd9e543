#include "logging/ErrorLog.h"

#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/logger.h>

namespace taxlink {

void Log4cxxErrorLog::Error(const std::string& text) {
    // The text is UTF-8 whatever the process's code page: decoded as such, not by the locale.
    log4cxx::LogString message;
    log4cxx::helpers::Transcoder::decodeUTF8(text, message);
    const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(LOG4CXX_STR("TaxLink"));
    logger->error(message);
}

} // namespace taxlink
