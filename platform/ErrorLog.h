// The seam through which the launcher writes an error record in the process's log: the entries
// pass the logging library's, tests a recording fake.
#pragma once

#include <string>

namespace taxlink {

class ErrorLogApi {
  public:
    virtual ~ErrorLogApi() = default;

    // One ERROR record; `text` is UTF-8.
    virtual void Error(const std::string& text) = 0;
};

} // namespace taxlink
