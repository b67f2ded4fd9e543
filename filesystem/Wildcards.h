// The find functions' wildcards, for a platform whose system does not match them itself: the
// pattern's last component is matched with '*' and '?' against the whole name. "*.*" is matched
// as written, so a name without a dot ("README") does not match it: the finder takes a pattern
// of kEveryName for every name itself, as Windows does, before it asks the matcher. Names are
// compared byte for byte, as the Linux file system tells them apart.
// Windows' DOS wildcard rules are not followed: a dot in the pattern matches only a dot, so "*."
// finds only the names that end in one (the dot entries among them), not the names without an
// extension; "<", ">" and '"' are plain characters, and there are no short names to match.
#pragma once

#include "base/LeadByteTable.h"

#include <string_view>

namespace taxlink {

constexpr std::string_view kEveryName = "*.*";

// A double-byte character (by the lead-byte table, or a UTF-8 sequence when the table is
// UTF-8's) matches only as a whole, and '?' takes one character.
bool MatchesWildcards(std::string_view pattern, std::string_view name,
                      const LeadByteTable& leadBytes);

} // namespace taxlink
