// Reads the registration-free COM entries of the application manifest: which of the listed
// files serves a class.
#pragma once

#include "platform/Com.h"

#include <optional>
#include <string>
#include <string_view>

namespace taxlink {

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either case).
std::optional<Guid> ParseGuid(std::string_view text);

// The name attribute of the <file> element whose <comClass> carries `clsid`.
std::optional<std::string> FindComServerFile(std::string_view manifest, const Guid& clsid);

} // namespace taxlink
