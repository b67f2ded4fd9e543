// The process's error records, through its log4cxx configuration (the logger "TaxLink").
#pragma once

#include "platform/ErrorLog.h"

namespace taxlink {

class Log4cxxErrorLog final : public ErrorLogApi {
  public:
    void Error(const std::string& text) override;
};

} // namespace taxlink
