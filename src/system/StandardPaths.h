#pragma once
// Where the application keeps its files on a Linux desktop (the XDG base
// directories), under the application's name "zorvex":
//   preferences   $XDG_CONFIG_HOME/zorvex   (default ~/.config/zorvex)
//   user data     $XDG_DATA_HOME/zorvex     (default ~/.local/share/zorvex)
// An XDG variable that is empty or not an absolute path is ignored, as the
// XDG rules say. Main thread only.

#include <optional>
#include <string>

namespace platform {

// "zorvex".
const char* applicationName();

// The folders above without creating them; nothing when neither the XDG
// variable nor HOME gives an absolute path.
std::optional<std::string> configDirectory();
std::optional<std::string> dataDirectory();

// The user-data folder, created with its parents (mode 0700) when missing.
// On failure logs "Unable to find or create application support
// directory:\n<reason>" and gives nothing.
std::optional<std::string> applicationSupportDirectory();

// Creates `path` and its missing parents (mode 0700). False, with the
// reason in `error` when given, when that fails or a part is not a folder.
bool makeDirectories(const std::string& path, std::string* error = nullptr);

} // namespace platform
