#include "resources/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "engine/DebugLog.h"
#include "engine/Regex.h"
#include "resources/Manifest.h"
#include "resources/ReadOnlyFile.h"
#include "resources/WriteableFileImpl.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// The manifest is small; a larger file is refused rather than read.
constexpr size_t kMaxManifestSize = Files::Manifest::kMaxBytes;
// Largest bundle resource readResource reads whole.
constexpr size_t kMaxResourceSize = size_t(16) << 20;

// "~" and "~/..." name the home folder ($HOME); other text is kept.
std::string expandTilde(const std::string& path) {
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return path;
    return std::string(home) + path.substr(1);
}

// Lexical standardisation: "." components, ".." components (with the
// component before them) and doubled or trailing separators removed. ".." at
// the root of an absolute path stays at the root. No links are resolved.
std::string standardizePath(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        result += (i ? "/" : "") + parts[i];
    return result;
}

// `folder` + "/" + `name`, with one separator between them.
std::string appendComponent(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const size_t last = folder.find_last_not_of('/');
    const size_t first = name.find_first_not_of('/');
    const std::string head = last == std::string::npos ? "" : folder.substr(0, last + 1);
    return head + "/" + (first == std::string::npos ? "" : name.substr(first));
}

// `path` with "~" expanded, taken against `base` unless it is then absolute
// (a "~" that cannot be expanded is a relative name), and standardised.
std::string resolvePath(const std::string& path, const std::string& base) {
    const std::string expanded = expandTilde(path);
    if (!expanded.empty() && expanded[0] == '/') return standardizePath(expanded);
    return standardizePath(appendComponent(base, expanded));
}

// The path without its last component (trailing separators ignored).
std::string parentFolder(const std::string& path) {
    const size_t last = path.find_last_not_of('/');
    if (last == std::string::npos) return "/";
    const size_t slash = path.rfind('/', last);
    if (slash == std::string::npos) return ".";
    const size_t end = path.find_last_not_of('/', slash);
    return end == std::string::npos ? "/" : path.substr(0, end + 1);
}

// True when a URI path names something inside its scheme's folder: relative,
// no ".." component, no NUL byte.
bool staysInFolder(const std::string& path) {
    if (path.find('\0') != std::string::npos || (!path.empty() && path[0] == '/')) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// The folder "Resources" beside the running executable.
std::string defaultResourceFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        dbg::print("Files - cannot locate the executable: %s", error.message().c_str());
        return "Resources";
    }
    return appendComponent(executable.parent_path().string(), "Resources");
}

// The whole file as text; false when it cannot be opened or read, is not a
// regular file (a FIFO or device is never waited on: it is opened without
// blocking and refused) or is larger than `limit` bytes.
bool readWholeFile(const std::string& path, std::string& text, size_t limit) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<unsigned long long>(info.st_size) <= limit;
    char chunk[65536];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = text.size() + static_cast<size_t>(n) <= limit;
        if (ok) text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

// A folder that is not listed: the debug log, and stderr, since the files
// below it will be missing.
void reportUnlisted(const std::string& folder, const char* why) {
    dbg::print("Files - '%s' is not listed: %s", folder.c_str(), why);
    std::fprintf(stderr, "engine::Files: '%s' is not listed: %s; its files are not served\n",
                 folder.c_str(), why);
}

// What a folder entry is, not following links: from the listing when it says,
// else asked of the file system (a failure gives "unknown").
fs::file_type entryType(DIR* folder, const dirent& entry) {
    switch (entry.d_type) {
    case DT_DIR:
        return fs::file_type::directory;
    case DT_REG:
        return fs::file_type::regular;
    case DT_LNK:
        return fs::file_type::symlink;
    case DT_UNKNOWN:
        break;
    default:
        return fs::file_type::unknown;
    }
    struct stat info {};
    if (::fstatat(dirfd(folder), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return fs::file_type::unknown;
    if (S_ISDIR(info.st_mode)) return fs::file_type::directory;
    if (S_ISREG(info.st_mode)) return fs::file_type::regular;
    if (S_ISLNK(info.st_mode)) return fs::file_type::symlink;
    return fs::file_type::unknown;
}

// Calls `visit(relativePath, fullPath, type)` for everything below `folder`
// (which ends in "/"), `type` not following links; linked folders are not
// entered. Each folder is read whole and closed before the next is opened, so
// the walk holds one descriptor however deep it goes, and its memory grows
// with the number of entries, not with depth times path length. Folders more
// than Files::kMaxFolderDepth levels below `folder`, and folders that cannot
// be read, are not listed; each is reported (debug log and stderr).
template <class Visit>
void walkFolder(const std::string& folder, Visit visit) {
    struct Pending {
        std::string relative; // "" or ending in "/"
        int depth;
    };
    std::vector<Pending> pending{{"", 0}};
    while (!pending.empty()) {
        const Pending at = std::move(pending.back());
        pending.pop_back();
        const std::string path = folder + at.relative;
        DIR* listing = ::opendir(path.c_str());
        if (!listing) {
            reportUnlisted(path, std::strerror(errno));
            continue;
        }
        std::vector<std::pair<std::string, fs::file_type>> entries;
        errno = 0;
        while (const dirent* entry = ::readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                entries.emplace_back(entry->d_name, entryType(listing, *entry));
            errno = 0;
        }
        const int error = errno;
        ::closedir(listing);
        if (error != 0) reportUnlisted(path, std::strerror(error));
        for (auto& [name, type] : entries) {
            const std::string relative = at.relative + name;
            visit(relative, folder + relative, type);
            if (type != fs::file_type::directory) continue;
            if (at.depth + 1 > Files::kMaxFolderDepth)
                reportUnlisted(folder + relative, "folders nested too deep");
            else
                pending.push_back(Pending{relative + "/", at.depth + 1});
        }
    }
}

} // namespace

struct Files::Impl {
    std::string resourceFolder = defaultResourceFolder();
    std::map<std::string, SchemeInfo> schemes;
    // Listings of the read-only schemes whose folder could be used.
    std::map<std::string, std::set<std::string>> fileSets;
    std::unique_ptr<DigestTable> digests;
    // Files already reported on stderr for failing their digest check.
    mutable std::set<URI> refusedReported;

    // The resource folder, absolute and standardised.
    std::string rootFolder() const;
    void apply(const Manifest& manifest);
    void declare(const SchemeEntry& entry, const std::string& root);
    void prepare(const SchemeInfo& info);
    std::set<std::string> listReadOnly(const std::string& folder) const;

    // The handle of a writeable scheme's file. With `create`, the folders of
    // its path are made when missing (the file itself is made by its first
    // write); without, only a regular file that exists is handed out.
    FilePtr writeableFile(const SchemeInfo& info, const URI& uri, bool create) const;
    // getFile and findFile: `create` as for writeableFile.
    FilePtr file(const URI& uri, bool create, const char* where);
    FilePtr readOnlyFile(const SchemeInfo& info, const URI& uri) const;
    // True unless the scheme is verified, a table is installed, and the
    // file's digest is missing from it or differs.
    bool passesCheck(const SchemeInfo& info, const URI& uri, const FilePtr& file) const;
    // A file refused by its digest: the debug log, and stderr once per file
    // (a refused script is a failure the player must be told of).
    void reportRefused(const char* where, const URI& uri) const;
    void appendWriteable(std::vector<FilePtr>& list, const SchemeInfo& info, Regex* re) const;
    void appendReadOnly(std::vector<FilePtr>& list, const SchemeInfo& info, Regex* re) const;
};

std::string Files::Impl::rootFolder() const {
    std::error_code error;
    return resolvePath(resourceFolder, fs::current_path(error).string());
}

void Files::Impl::apply(const Manifest& manifest) {
    schemes.clear();
    fileSets.clear();
    const std::string root = rootFolder();
    for (const SchemeEntry& entry : manifest.entries)
        declare(entry, root);
    for (const auto& scheme : schemes)
        prepare(scheme.second);
}

void Files::Impl::declare(const SchemeEntry& entry, const std::string& root) {
    if (schemes.count(entry.scheme)) {
        dbg::print("Files::loadManifest - Attempting to load schema '%s' more than once",
                   entry.scheme.c_str());
        return;
    }
    SchemeInfo info;
    info.scheme = entry.scheme;
    info.path = resolvePath(entry.path, root);
    if (info.path.empty() || info.path.back() != '/') info.path += '/';
    info.writeable = entry.mode == "rw" || entry.mode == "wr";
    info.verify = entry.verify;
    schemes.emplace(info.scheme, info);
}

void Files::Impl::prepare(const SchemeInfo& info) {
    // Without the trailing separator, so that a file there is seen as one.
    const std::string folder =
        info.path.size() > 1 ? info.path.substr(0, info.path.size() - 1) : info.path;
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) {
        fs::create_directories(folder, error);
        if (error) {
            dbg::print("Files::loadManifest - error creating scheme directory");
            return;
        }
    } else if (!fs::is_directory(status)) {
        dbg::print("Files::loadManifest - scheme path, '%s', already exists and is not a directory",
                   info.path.c_str());
        return;
    }
    if (!info.writeable) fileSets[info.scheme] = listReadOnly(info.path);
}

// Everything that exists and is not a folder once links are followed.
std::set<std::string> Files::Impl::listReadOnly(const std::string& folder) const {
    std::set<std::string> files;
    walkFolder(folder,
               [&](const std::string& relative, const std::string& path, fs::file_type type) {
                   if (type == fs::file_type::directory) return;
                   std::error_code error;
                   const fs::file_status status = fs::status(path, error);
                   if (error || !fs::exists(status) || fs::is_directory(status)) return;
                   if (!files.insert(relative).second)
                       dbg::print("Files::loadManifest - Error inserting '%s'", relative.c_str());
               });
    return files;
}

FilePtr Files::Impl::writeableFile(const SchemeInfo& info, const URI& uri, bool create) const {
    const std::string path = info.path + uri.m_path;
    std::error_code error;
    if (!create) {
        if (!fs::is_regular_file(fs::status(path, error))) return nullptr;
        return std::make_shared<WriteableFileImpl>(uri, path);
    }
    if (fs::is_directory(fs::status(path, error))) return nullptr;
    const std::string parent = parentFolder(path);
    const fs::file_status status = fs::status(parent, error);
    if (!fs::exists(status)) {
        fs::create_directories(parent, error);
        if (error) {
            dbg::print("Files::getFile - error creating writeable path: '%s'", path.c_str());
            return nullptr;
        }
    } else if (!fs::is_directory(status)) {
        return nullptr;
    }
    return std::make_shared<WriteableFileImpl>(uri, path);
}

FilePtr Files::Impl::readOnlyFile(const SchemeInfo& info, const URI& uri) const {
    const auto set = fileSets.find(info.scheme);
    if (set == fileSets.end() || !set->second.count(uri.m_path)) return nullptr;
    return std::make_shared<ReadOnlyFile>(uri, info.path + uri.m_path);
}

bool Files::Impl::passesCheck(const SchemeInfo& info, const URI& uri, const FilePtr& file) const {
    if (!info.verify || !digests) return true;
    const auto expected = digests->find(uri);
    if (expected == digests->end()) return false;
    // A file larger than getData serves cannot be read whole by anyone, and
    // hashing it could take hours (a sparse file has any size at no cost):
    // it is refused unread.
    const std::optional<Digest> digest = md5(file, kMaxFileReadSize);
    if (!digest) dbg::print("Files - %s is too large to check", uri.getURI().c_str());
    return digest && *digest == expected->second;
}

void Files::Impl::reportRefused(const char* where, const URI& uri) const {
    dbg::print("Files::%s - %s failed hash check", where, uri.getURI().c_str());
    if (refusedReported.insert(uri).second)
        std::fprintf(stderr, "engine::Files: %s does not match its built-in digest: refused\n",
                     uri.getURI().c_str());
}

void Files::Impl::appendWriteable(std::vector<FilePtr>& list, const SchemeInfo& info,
                                  Regex* re) const {
    std::vector<std::string> matches;
    walkFolder(info.path, [&](const std::string& relative, const std::string&, fs::file_type type) {
        if (type == fs::file_type::regular && regexMatch(re, relative.c_str()))
            matches.push_back(relative);
    });
    std::sort(matches.begin(), matches.end());
    for (const std::string& relative : matches)
        list.push_back(
            std::make_shared<WriteableFileImpl>(URI(info.scheme, relative), info.path + relative));
}

void Files::Impl::appendReadOnly(std::vector<FilePtr>& list, const SchemeInfo& info,
                                 Regex* re) const {
    const auto set = fileSets.find(info.scheme);
    if (set == fileSets.end()) return;
    for (const std::string& relative : set->second) {
        if (!regexMatch(re, relative.c_str())) continue;
        const URI uri(info.scheme, relative);
        FilePtr file = std::make_shared<ReadOnlyFile>(uri, info.path + relative);
        if (passesCheck(info, uri, file))
            list.push_back(std::move(file));
        else
            reportRefused("getFiles", uri);
    }
}

Files::Files() : m_impl(std::make_unique<Impl>()) {}

Files::~Files() = default;

Files& Files::get() {
    static Files instance;
    return instance;
}

void Files::loadManifest(const std::string& name) {
    const std::string path = appendComponent(m_impl->rootFolder(), name);
    std::string text;
    Manifest manifest;
    if (!readWholeFile(path, text, kMaxManifestSize) || !manifest.parse(text)) {
        dbg::print("engine::Files::loadManifest failed to load manifest: '%s'", path.c_str());
        return;
    }
    m_impl->apply(manifest);
}

bool Files::readResource(const std::string& name, Bytes& bytes) const {
    bytes.clear();
    std::string text;
    if (!readWholeFile(appendComponent(m_impl->rootFolder(), name), text, kMaxResourceSize))
        return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

void Files::setExpectedDigests(std::unique_ptr<DigestTable> table) {
    m_impl->digests = std::move(table);
    m_impl->refusedReported.clear();
}

FilePtr Files::Impl::file(const URI& uri, bool create, const char* where) {
    const auto scheme = schemes.find(uri.m_scheme);
    if (scheme == schemes.end()) return nullptr;
    if (!staysInFolder(uri.m_path)) {
        dbg::print("Files::%s - refusing path outside its scheme: '%s'", where, uri.m_path.c_str());
        return nullptr;
    }
    const SchemeInfo& info = scheme->second;
    if (info.writeable) return writeableFile(info, uri, create);
    FilePtr file = readOnlyFile(info, uri);
    if (file && !passesCheck(info, uri, file)) {
        reportRefused(where, uri);
        return nullptr;
    }
    return file;
}

FilePtr Files::getFile(const URI& uri) {
    return m_impl->file(uri, true, "getFile");
}

FilePtr Files::findFile(const URI& uri) {
    return m_impl->file(uri, false, "findFile");
}

void Files::getFiles(std::vector<FilePtr>& list, const std::string& scheme,
                     const std::string& pattern) {
    const auto found = m_impl->schemes.find(scheme);
    if (found == m_impl->schemes.end()) return;
    const char* error = nullptr;
    const RegexHandle re(regexCompile(pattern.c_str(), &error));
    if (!re) {
        dbg::print("Files::getFiles - error compiling regex: '%s'", error ? error : "");
        return;
    }
    if (found->second.writeable)
        m_impl->appendWriteable(list, found->second, re.get());
    else
        m_impl->appendReadOnly(list, found->second, re.get());
}

void Files::setResourceFolder(const std::string& folder) {
    m_impl->resourceFolder = folder.empty() ? defaultResourceFolder() : folder;
}

const std::string& Files::getResourceFolder() const {
    return m_impl->resourceFolder;
}

bool Files::getSchemeInfo(const std::string& scheme, SchemeInfo& info) const {
    const auto found = m_impl->schemes.find(scheme);
    if (found == m_impl->schemes.end()) return false;
    info = found->second;
    return true;
}

} // namespace engine
