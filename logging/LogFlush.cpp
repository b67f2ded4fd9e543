/*
 * Ends logging by shutting down log4cxx, which closes its appenders.
 */
#include "logging/LogFlush.h"

#include <log4cxx/logmanager.h>

namespace taxlink {

void FlushProcessLogging() {
    log4cxx::LogManager::shutdown();
}

} // namespace taxlink
