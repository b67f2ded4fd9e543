// What an override must pass before log4cxx is given it. log4cxx's properties parser takes time
// that grows with the square of the file's size, and its "${...}" substitution recurses without
// end on a variable that refers to itself and without limit on nested expansions: either would
// crash or stall the start before the engine runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace taxlink {

// The largest override read, the bound the program keeps for user-dirs.dirs too: real overrides
// hold a few hundred bytes, and log4cxx parses this much in milliseconds.
constexpr std::size_t kOverrideMaxBytes = 64 * 1024;
// The most characters that substitution may scan and produce for all of an override's values
// together, nested expansions counted at each level.
constexpr std::uint64_t kOverrideMaxExpansion = 1024 * 1024;
// The deepest nesting of variables: log4cxx recurses once for each level.
constexpr int kOverrideMaxNesting = 64;

// The properties as log4cxx reads the file's bytes (each byte one ISO-8859-1 character, so the
// strings hold the file's own bytes): comments, delimiters, escapes and continued lines as its
// parser takes them; a later key replaces an earlier one. In time linear in the size.
std::map<std::string, std::string> ParseOverrideProperties(std::string_view content);

// What `${name}` finds before the file's own keys, as log4cxx answers it (the environment, and
// a few names of its own); empty when nothing. Both in ISO-8859-1.
using SystemValueLookup = std::function<std::string(const std::string& name)>;

// Why log4cxx must not be given an override holding `content` (a variable that refers to itself,
// nesting or expansions past the bounds above), or empty when it may.
std::string OverrideRefusal(std::string_view content, const SystemValueLookup& systemValue);

} // namespace taxlink
