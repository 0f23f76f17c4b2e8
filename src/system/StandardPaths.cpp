/*
 * Works out where the application's preferences and user data live under the XDG base directories,
 * and creates a folder together with its missing parents. baseDirectory takes the XDG variable
 * when it holds an absolute path and otherwise falls back to HOME plus a fixed suffix.
 * configDirectory and dataDirectory then append the application name. applicationSupportDirectory
 * passes dataDirectory's answer to makeDirectories and logs the reason whenever either step gives
 * nothing.
 */
#include "system/StandardPaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "system/SystemLog.h"

namespace platform {

namespace {

// A relative value such as XDG_DATA_HOME=data falls through to HOME, and so does an empty one,
// because its first character is not '/'.
std::optional<std::string> baseDirectory(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return std::string(value);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/" + fallbackUnderHome;
    return std::nullopt;
}

} // namespace

const char* applicationName() { return "zorvex"; }

std::optional<std::string> configDirectory() {
    auto base = baseDirectory("XDG_CONFIG_HOME", ".config");
    if (!base) return std::nullopt;
    return *base + "/" + applicationName();
}

std::optional<std::string> dataDirectory() {
    auto base = baseDirectory("XDG_DATA_HOME", ".local/share");
    if (!base) return std::nullopt;
    return *base + "/" + applicationName();
}

bool makeDirectories(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "empty path";
        return false;
    }
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash. For "/a/b" the loop makes "/a"; the next
        // find gives npos, substr takes the whole "/a/b", and the loop then ends.
        pos = path.find('/', pos + 1);
        const std::string part = path.substr(0, pos);
        if (part.empty()) continue;
        // EEXIST is accepted because existing parents are the usual case; the stat below checks
        // that what exists is really a folder.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = "cannot create '" + part + "': " + std::strerror(errno);
            return false;
        }
        struct stat info {};
        if (::stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            if (error) *error = "'" + part + "' is not a folder";
            return false;
        }
    }
    return true;
}

std::optional<std::string> applicationSupportDirectory() {
    auto folder = dataDirectory();
    // This default text only describes dataDirectory giving nothing; makeDirectories replaces it
    // with its own reason when creation fails.
    std::string reason = "neither XDG_DATA_HOME nor HOME is an absolute path";
    if (folder && makeDirectories(*folder, &reason)) return folder;
    systemLog("Unable to find or create application support directory:\n%s", reason.c_str());
    return std::nullopt;
}

} // namespace platform
