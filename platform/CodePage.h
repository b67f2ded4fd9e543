// The process's own code page, as the platform reports it.
#pragma once

#include "base/LeadByteTable.h"

namespace taxlink {

// The lead bytes of the process's ANSI code page: on Windows the C runtime's multibyte code
// page, elsewhere the code set of the user's locale environment.
const LeadByteTable& AnsiLeadBytes();

} // namespace taxlink
