// The desktop's documents folder by the XDG user-dirs convention: XDG_DOCUMENTS_DIR in
// user-dirs.dirs under the configuration folder ($XDG_CONFIG_HOME, else ~/.config), written as
// "$HOME/..." or as an absolute path; $HOME/Documents when none is named.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace taxlink::posix {

// The folder named by user-dirs.dirs text, with $HOME expanded; none when the text names none.
// Only $HOME is expanded: a value naming anything else that is not absolute is passed over, as
// the convention's own tools do.
std::optional<std::string> DocumentsFolderFromUserDirs(std::string_view text,
                                                       std::string_view home);

// The documents folder for a home folder and an XDG_CONFIG_HOME value (null or empty when
// unset). None without an absolute home folder.
std::optional<std::string> DocumentsFolderPath(const char* home, const char* configHome);

// Creates a folder and its missing parents, each owner-only (0700): what the program creates
// holds the user's log, which no one else is to read. Existing folders keep their mode.
bool MakeFolders(const std::string& path);

} // namespace taxlink::posix
