// Text the system gives in UTF-16, as the layer's callers print it: UTF-8.
#pragma once

#include <windows.h>

#include <string>

namespace taxlink::windows {

// `text` in UTF-8; empty when it is empty or does not convert.
std::string Utf8(const std::wstring& text);

// The system's words for an error code or an HRESULT, in English where it has them, without the
// line break and full stop they end with; "no text for this code" where it has none.
std::string ErrorMeaning(DWORD code);

} // namespace taxlink::windows
