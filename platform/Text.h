// Conversions between the calling thread's ANSI code page and UTF-16, with the semantics of the
// Windows conversions the launcher relies on.
#pragma once

namespace taxlink {

class TextApi {
  public:
    virtual ~TextApi() = default;

    // Multibyte (thread's ANSI code page, no flags) to UTF-16. A source length of -1 converts up
    // to and including the terminator. With no output (room 0) it gives the number of units
    // needed; otherwise the number written, or 0 on failure (including too little room).
    virtual int MultiByteToWide(const char* source, int sourceLength, char16_t* target,
                                int targetRoom) = 0;
    // UTF-16 to multibyte, the same way round; characters the code page lacks come out as its
    // default character.
    virtual int WideToMultiByte(const char16_t* source, int sourceLength, char* target,
                                int targetRoom) = 0;
};

} // namespace taxlink
