// The seam through which the launcher reaches the COM runtime.
#pragma once

#include "base/ComLayout.h"

#include <cstdint>
#include <string>

namespace taxlink {

// The COM runtime as the launcher uses it.
class ComApi {
  public:
    virtual ~ComApi() = default;

    // Opens a single-threaded apartment on the calling thread; non-negative also when the
    // thread had one already.
    virtual HResult Initialize() = 0;
    // Closes what a successful Initialize opened.
    virtual void Uninitialize() = 0;
    // Creates the class with one reference on the asked-for interface, or fails and leaves
    // *object null.
    virtual HResult CreateInstance(const Guid& clsid, ComUnknown* outer, std::uint32_t context,
                                   const Guid& iid, void** object) = 0;

    // What the runtime's loader said of the last CreateInstance that failed, in UTF-8: the
    // library it tried, the library or export it missed, an image of the other bitness, the
    // class the class object refused. Empty when it can say nothing more than the result.
    virtual std::string CreationFailure() { return {}; }

    // A BSTR of `length` units (the terminator comes on top), copied from `source` when given.
    virtual Bstr AllocString(const char16_t* source, std::uint32_t length) = 0;
    // Frees a BSTR; null does nothing.
    virtual void FreeString(Bstr text) = 0;
};

} // namespace taxlink
