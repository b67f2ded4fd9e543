// The failure that the string and BSTR types raise when memory runs out.
#pragma once

#include "base/HResult.h"

#include <stdexcept>

namespace taxlink {

class HResultError : public std::runtime_error {
  public:
    explicit HResultError(HResult code);

    HResult Code() const noexcept { return code_; }

  private:
    HResult code_;
};

[[noreturn]] void ThrowOutOfMemory();

} // namespace taxlink
