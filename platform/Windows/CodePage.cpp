/*
 * Asks the C runtime once which byte values are lead bytes, and keeps that table even if _setmbcp
 * changes the code page later.
 */
#include "platform/CodePage.h"

#include <mbctype.h>

namespace taxlink {

namespace {
LeadByteTable FromRuntime() {
    LeadByteTable table;
    for (int b = 0; b < 256; ++b)
        table.SetLead(static_cast<unsigned char>(b), _ismbblead(static_cast<unsigned>(b)) != 0);
    return table;
}
} // namespace

const LeadByteTable& AnsiLeadBytes() {
    static const LeadByteTable table = FromRuntime();
    return table;
}

} // namespace taxlink
