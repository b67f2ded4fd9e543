// Lead-byte tables of multibyte code pages. Every walk over multibyte text takes one, so the
// rules of code page 932 can be exercised on any host. Which table the process's own text
// follows is the platform's answer (AnsiLeadBytes, platform/CodePage.h).
#pragma once

#include <array>
#include <cstdint>

namespace taxlink {

class LeadByteTable {
  public:
    // A code page without double-byte characters: UTF-8 and the single-byte code sets.
    constexpr LeadByteTable() : lead_{} {}

    static constexpr LeadByteTable SingleByte() { return LeadByteTable(); }
    // UTF-8: no lead bytes for the walks (no byte of a multibyte sequence is ASCII), but its
    // characters are known to be several bytes wide where one is matched as a whole.
    static constexpr LeadByteTable Utf8() {
        LeadByteTable table;
        table.utf8_ = true;
        return table;
    }

    // Code page 932 (Shift-JIS as Windows defines it).
    static constexpr LeadByteTable CodePage932() {
        LeadByteTable table;
        for (int b = 0x81; b <= 0x9F; ++b)
            table.lead_[b] = true;
        for (int b = 0xE0; b <= 0xFC; ++b)
            table.lead_[b] = true;
        return table;
    }

    constexpr void SetLead(unsigned char byte, bool lead) { lead_[byte] = lead; }
    constexpr bool IsLead(unsigned char byte) const { return lead_[byte]; }
    constexpr bool IsLead(char byte) const { return lead_[static_cast<unsigned char>(byte)]; }
    constexpr bool IsUtf8() const { return utf8_; }

  private:
    std::array<bool, 256> lead_;
    bool utf8_ = false;
};

} // namespace taxlink
