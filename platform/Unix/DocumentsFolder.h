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
// unset). None without an absolute home folder, and none when what names it is not the
// effective user's: a user-dirs.dirs that is not the user's own (FileIo.h: IsUsersOwn), or a
// home of someone else's when the file would be read under it (the superuser started with a
// user's HOME reads nothing there).
std::optional<std::string> DocumentsFolderPath(const char* home, const char* configHome);

} // namespace taxlink::posix
