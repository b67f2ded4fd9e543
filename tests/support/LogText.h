// What the log tests build and look for in the program's log files.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace taxlink::testing {

// Today's date as the day's log file names it, from the system's clock.
inline std::string Today() {
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&now));
    return text;
}

// How often `what` stands in `text`, overlapping ones counted.
inline std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A property value as log4cxx reads it from a file: backslashes doubled.
inline std::string Escaped(const std::string& value) {
    std::string escaped;
    for (char c : value)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

} // namespace taxlink::testing
