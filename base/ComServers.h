// The classes an application manifest registers, each with the one file that serves it: what
// the build read from the manifest it checked, so the program need not read it at every start.
#pragma once

#include "base/ComLayout.h"

namespace taxlink {

struct ComServer {
    Guid clsid;
    const char* file; // the manifest's file name, in its Windows form
};

struct ComServerList {
    const ComServer* first = nullptr;
    const ComServer* last = nullptr;
};

} // namespace taxlink
