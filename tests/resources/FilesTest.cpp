/*
 * Tests the process-wide Files layer: loading a JSON manifest of schemes, resolving each scheme's
 * folder, handing out ReadOnlyFile or WriteableFileImpl handles by URI, refusing paths that leave
 * a scheme, checking verified schemes against an MD5 digest table, and listing files by regular
 * expression. The fixture gives each test a fresh temporary root whose Resources folder is the
 * resource folder, and clears the digest table before and after, since Files keeps both across
 * tests. Helpers build manifest JSON with entry and manifestOf and load it by a name relative to
 * the resource folder. Read-only schemes serve the listing made when the manifest loads; writeable
 * ones look at the disk at each call. Log lines are caught by a ScopedSink, stderr by gtest's
 * capture.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/Files.h"
#include "resources/ReadOnlyFile.h"
#include "resources/WriteableFileImpl.h"

namespace {

namespace fs = std::filesystem;
using engine::Bytes;
using engine::FilePtr;
using engine::Files;
using engine::URI;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A null handle reads as "", so a test can compare content without a separate null check; an empty
// file reads as "" too.
std::string contentOf(const FilePtr& file) {
    Bytes bytes;
    if (file) file->getData(bytes);
    return textOf(bytes);
}

// One manifest entry as JSON text.
std::string entry(const std::string& scheme, const std::string& path, const std::string& mode,
                  bool verify = false) {
    // Plain concatenation with no escaping: a scheme or path holding a quote or backslash would
    // break the JSON.
    return "{\"scheme\": \"" + scheme + "\", \"path\": \"" + path + "\", \"mode\": \"" + mode +
           "\", \"verify\": " + (verify ? "true" : "false") + "}";
}

// Wraps entries in {"schemes": [...]}; an empty list gives {"schemes": []}, which the loader
// rejects as a whole.
std::string manifestOf(const std::vector<std::string>& entries) {
    std::string text = "{\"schemes\": [";
    for (size_t i = 0; i < entries.size(); ++i)
        text += (i ? ", " : "") + entries[i];
    return text + "]}";
}

// A fresh folder per test: <root>/Resources is the resource folder. The
// file layer is process-wide, so every test loads its own manifest and the
// digest table is removed before and after.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zv-files-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        m_root = made;
        m_resources = m_root + "/Resources";
        fs::create_directory(m_resources);
        // Every test starts with its own resource folder and no digest table, whatever an earlier
        // test left.
        files().setResourceFolder(m_resources);
        files().setExpectedDigests(nullptr);
    }
    void TearDown() override {
        files().setExpectedDigests(nullptr);
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    static Files& files() { return Files::get(); }

    // Writes `content` at `name` below the resource folder, creating folders.
    void write(const std::string& name, const std::string& content) const {
        const fs::path path = m_resources + "/" + name;
        // Parent folders are made first, so names with nested folders can be written directly.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void load(const std::string& text) {
        // The manifest lives in the resource folder beside the scheme folders and is loaded by its
        // relative name.
        write("manifest.json", text);
        files().loadManifest("manifest.json");
    }
    void loadEntries(const std::vector<std::string>& entries) { load(manifestOf(entries)); }

    bool logged(const std::string& text) const {
        for (const std::string& line : m_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> uris(const std::vector<FilePtr>& list) const {
        // A null handle shows as "<null>", so comparisons see both nulls and order.
        std::vector<std::string> result;
        for (const FilePtr& file : list)
            result.push_back(file ? file->getURI().getURI() : "<null>");
        return result;
    }
    Files::SchemeInfo info(const std::string& scheme) const {
        Files::SchemeInfo result;
        // A missing scheme fails the test here but still returns a default SchemeInfo so the
        // caller can go on.
        EXPECT_TRUE(files().getSchemeInfo(scheme, result)) << scheme;
        return result;
    }

    std::string m_root;
    std::string m_resources;
    std::vector<std::string> m_lines;
    dbg::ScopedSink m_sink{[this](const std::string& line) { m_lines.push_back(line); }};
};

// --- manifest ---

TEST_F(FilesTest, ManifestDeclaresSchemesUnderTheResourceFolder) {
    // Each scheme path is resolved under the resource folder, ends in "/", and its folder is made
    // at load, with nothing logged.
    loadEntries({entry("tex", "textures", "r"), entry("save", "save", "rw")});
    const Files::SchemeInfo tex = info("tex");
    EXPECT_EQ(tex.scheme, "tex");
    EXPECT_EQ(tex.path, m_resources + "/textures/");
    EXPECT_FALSE(tex.writeable);
    EXPECT_FALSE(tex.verify);
    EXPECT_EQ(info("save").path, m_resources + "/save/");
    EXPECT_TRUE(info("save").writeable);
    EXPECT_TRUE(fs::is_directory(m_resources + "/textures"));
    EXPECT_TRUE(fs::is_directory(m_resources + "/save"));
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(FilesTest, ModeDecidesWhetherASchemeIsWriteable) {
    // Only exactly "rw" or "wr" make a scheme writeable; upper case, a lone "w", an extra letter
    // or a trailing space do not.
    const std::pair<const char*, bool> modes[] = {
        {"r", false}, {"rw", true}, {"wr", true},   {"RW", false},
        {"w", false}, {"", false},  {"rwx", false}, {"rw ", false},
    };
    std::vector<std::string> entries;
    for (size_t i = 0; i < std::size(modes); ++i)
        entries.push_back(entry("m" + std::to_string(i), "m" + std::to_string(i), modes[i].first));
    loadEntries(entries);
    for (size_t i = 0; i < std::size(modes); ++i) {
        const std::string scheme = "m" + std::to_string(i);
        EXPECT_EQ(info(scheme).writeable, modes[i].second) << "mode '" << modes[i].first << "'";
        // Written after the manifest loaded, so only a writeable scheme, which looks at the disk,
        // finds it; read-only schemes do not.
        write(scheme + "/later.txt", "x"); // after the listing
        EXPECT_EQ(files().getFile(URI(scheme, "later.txt")) != nullptr, modes[i].second)
            << "mode '" << modes[i].first << "'";
    }
}

TEST_F(FilesTest, SchemePathsAreStandardised) {
    const char* oldHome = std::getenv("HOME");
    // HOME is saved and later restored, or unset again if it was unset before.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", (m_root + "/home").c_str(), 1);
    // An absolute path keeps its place but loses its "./" and doubled slashes.
    const std::string absolute = m_root + "/elsewhere/./e//";
    const struct {
        const char* scheme;
        std::string path;
        std::string expected;
    } cases[] = {
        {"a", "a/../b", m_resources + "/b/"},
        {"b", "./c//d/", m_resources + "/c/d/"},
        {"c", "x/./y/..", m_resources + "/x/"},
        {"d", "../outside", m_root + "/outside/"},
        {"e", absolute, m_root + "/elsewhere/e/"},
        {"f", "~/saves", m_root + "/home/saves/"},
        {"g", "~", m_root + "/home/"},
        {"h", ".", m_resources + "/"},
    };
    std::vector<std::string> entries;
    for (const auto& c : cases)
        entries.push_back(entry(c.scheme, c.path, "r"));
    loadEntries(entries);
    for (const auto& c : cases) {
        EXPECT_EQ(info(c.scheme).path, c.expected) << c.path;
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.path;
    }
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(FilesTest, TildeThatCannotBeExpandedIsARelativeName) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    // Without HOME, "~/saves" is not expanded and is taken as a relative folder named "~";
    // "~nobody-zv" is likewise kept as written.
    unsetenv("HOME");
    loadEntries({entry("a", "~/saves", "rw"), entry("b", "~nobody-zv/x", "r")});
    // HOME is restored right after the load and before any check, so a failing EXPECT cannot leave
    // it unset.
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(info("a").path, m_resources + "/~/saves/");
    EXPECT_EQ(info("b").path, m_resources + "/~nobody-zv/x/");
}

TEST_F(FilesTest, DotDotSchemePathServesFilesFromTheResolvedFolder) {
    write("b/x.txt", "from b");
    // "a/../b" is resolved as text before any folder is made, so "a" is never created.
    loadEntries({entry("s", "a/../b", "r")});
    const FilePtr file = files().getFile(URI("s://x.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(engine::kindCast<engine::ReadOnlyFile>(file.get())->getPath(),
              m_resources + "/b/x.txt");
    EXPECT_EQ(contentOf(file), "from b");
    EXPECT_FALSE(fs::exists(m_resources + "/a"));
}

TEST_F(FilesTest, MissingManifestIsLoggedAndKeepsTheSchemes) {
    write("tex/a.png", "png");
    loadEntries({entry("tex", "tex", "r")});
    // A failed load logs the full path it tried and keeps the schemes already loaded.
    files().loadManifest("absent.json");
    EXPECT_TRUE(logged("engine::Files::loadManifest failed to load manifest: '" + m_resources +
                       "/absent.json'"));
    EXPECT_EQ(contentOf(files().getFile(URI("tex://a.png"))), "png");
}

TEST_F(FilesTest, UnusableManifestsAreLoggedAndKeepTheSchemes) {
    write("tex/a.png", "png");
    loadEntries({entry("tex", "tex", "r")});
    // Empty, non-JSON, truncated, an empty schemes array, no schemes key, a top-level array, an
    // object in place of the array, and an array of only bad entries: each rejects the whole
    // manifest.
    const char* texts[] = {
        "",
        "not json",
        R"({"schemes": [)",
        R"({"schemes": []})",
        R"({})",
        R"([{"scheme": "x", "path": "x", "mode": "r"}])",
        R"({"schemes": {"scheme": "x", "path": "x", "mode": "r"}})",
        R"({"schemes": [1, "x", {"scheme": 2, "path": "x", "mode": "r"}]})",
    };
    for (const char* text : texts) {
        m_lines.clear();
        write("bad.json", text);
        files().loadManifest("bad.json");
        EXPECT_TRUE(logged("engine::Files::loadManifest failed to load manifest: '" + m_resources +
                           "/bad.json'"))
            << text;
        EXPECT_EQ(contentOf(files().getFile(URI("tex://a.png"))), "png") << text;
        Files::SchemeInfo unused;
        EXPECT_FALSE(files().getSchemeInfo("x", unused)) << text;
    }
    // None of the rejected manifests made the folder for scheme "x".
    EXPECT_FALSE(fs::exists(m_resources + "/x"));
}

TEST_F(FilesTest, MalformedEntriesAreSkippedAndTheRestLoads) {
    // Entries 0 and 1 are malformed and entry 3 lacks a path; the logs name each by its zero-based
    // position and entry 2 still loads.
    load(R"({"schemes": [1, {"scheme": 2, "path": "p", "mode": "r"},
                         {"scheme": "ok", "path": "ok", "mode": "r"},
                         {"scheme": "nopath", "mode": "rw"}]})");
    EXPECT_TRUE(logged("skipping scheme entry 0"));
    EXPECT_TRUE(logged("skipping scheme entry 1"));
    EXPECT_TRUE(logged("skipping scheme entry 3"));
    EXPECT_EQ(info("ok").path, m_resources + "/ok/");
    Files::SchemeInfo unused;
    EXPECT_FALSE(files().getSchemeInfo("nopath", unused));
}

TEST_F(FilesTest, SchemeDeclaredTwiceKeepsTheFirst) {
    write("first/main.lua", "first");
    write("second/main.lua", "second");
    // The first declaration wins; later ones are logged and their folders are not made, as "third"
    // shows.
    loadEntries(
        {entry("lua", "first", "r"), entry("lua", "second", "rw"), entry("lua", "third", "r")});
    EXPECT_TRUE(logged("Files::loadManifest - Attempting to load schema 'lua' more than once"));
    EXPECT_EQ(info("lua").path, m_resources + "/first/");
    EXPECT_FALSE(info("lua").writeable);
    EXPECT_EQ(contentOf(files().getFile(URI("lua://main.lua"))), "first");
    EXPECT_FALSE(fs::exists(m_resources + "/third"));
}

TEST_F(FilesTest, ReloadingRebuildsTheSchemesAndKeepsHandlesAndDigests) {
    write("a/f.txt", "a file");
    loadEntries({entry("a", "a", "r")});
    // Held across the reload to show an existing handle still reads after its scheme is gone.
    const FilePtr kept = files().getFile(URI("a://f.txt"));
    ASSERT_NE(kept, nullptr);
    auto table = std::make_unique<Files::DigestTable>();
    (*table)[URI("b://g.txt")] = engine::md5(bytesOf("b file"));
    files().setExpectedDigests(std::move(table));

    write("b/g.txt", "b file");
    write("b/h.txt", "not in the table");
    // Reloading replaces the scheme set: "a" disappears, "b" is verified against the table set
    // before the reload.
    loadEntries({entry("b", "b", "r", true)});
    Files::SchemeInfo unused;
    EXPECT_FALSE(files().getSchemeInfo("a", unused));
    EXPECT_EQ(files().getFile(URI("a://f.txt")), nullptr);
    EXPECT_EQ(contentOf(kept), "a file");
    EXPECT_EQ(contentOf(files().getFile(URI("b://g.txt"))), "b file");
    // h.txt is not in the surviving table, so the verified scheme refuses it.
    EXPECT_EQ(files().getFile(URI("b://h.txt")), nullptr); // the table survived the reload
}

TEST_F(FilesTest, ExistingNonFolderAtASchemePathLeavesTheSchemeEmpty) {
    write("blocked", "a file");
    write("blocked2", "a file");
    // A file where a scheme folder should be is logged for both modes; the scheme stays declared
    // but serves nothing, and later entries still load.
    loadEntries(
        {entry("ro", "blocked", "r"), entry("rw", "blocked2", "rw"), entry("fine", "fine", "r")});
    EXPECT_TRUE(logged("Files::loadManifest - scheme path, '" + m_resources +
                       "/blocked/', already exists and is not a directory"));
    EXPECT_TRUE(logged("Files::loadManifest - scheme path, '" + m_resources +
                       "/blocked2/', already exists and is not a directory"));
    // The declared path is still reported even though the scheme serves nothing.
    EXPECT_EQ(info("ro").path, m_resources + "/blocked/");
    EXPECT_EQ(files().getFile(URI("ro://blocked")), nullptr);
    EXPECT_EQ(files().getFile(URI("rw://x")), nullptr);
    std::vector<FilePtr> list;
    files().getFiles(list, "ro", ".*");
    files().getFiles(list, "rw", ".*");
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(fs::is_directory(m_resources + "/fine"));
}

TEST_F(FilesTest, SchemeFolderThatCannotBeCreatedIsLogged) {
    write("blocked", "a file");
    // "blocked/sub" cannot be made under a file; "made/deep/er" shows that creation makes every
    // missing level.
    loadEntries({entry("a", "blocked/sub", "r"), entry("b", "made/deep/er", "r")});
    EXPECT_TRUE(logged("Files::loadManifest - error creating scheme directory"));
    EXPECT_EQ(info("a").path, m_resources + "/blocked/sub/");
    EXPECT_EQ(files().getFile(URI("a://x")), nullptr);
    EXPECT_TRUE(fs::is_directory(m_resources + "/made/deep/er"));
}

// --- read-only schemes ---

TEST_F(FilesTest, ReadOnlyListingIsASnapshot) {
    write("ro/listed.txt", "listed");
    write("ro/removed.txt", "removed");
    loadEntries({entry("ro", "ro", "r"), entry("rw", "rw", "rw")});
    // Changes after the load: only the writeable scheme sees the new file, and the read-only one
    // still lists the removed file.
    write("ro/later.txt", "later");
    write("rw/later.txt", "later");
    fs::remove(m_resources + "/ro/removed.txt");
    EXPECT_EQ(files().getFile(URI("ro://later.txt")), nullptr);
    EXPECT_EQ(contentOf(files().getFile(URI("rw://later.txt"))), "later");
    EXPECT_EQ(contentOf(files().getFile(URI("ro://listed.txt"))), "listed");
    const FilePtr removed = files().getFile(URI("ro://removed.txt"));
    ASSERT_NE(removed, nullptr);
    // The handle for the removed file exists but reads empty and reports size 0.
    EXPECT_EQ(contentOf(removed), "");
    EXPECT_EQ(removed->getSize(), 0u);
}

// What loaders ask for: a file that exists, from either kind of scheme;
// a missing file of a writeable scheme is no handle, and nothing is made.
TEST_F(FilesTest, FindFileHandsOutOnlyFilesThatExistAndMakesNothing) {
    write("ro/a.txt", "ro");
    write("rw/b.txt", "rw");
    write("rw/sub/c.txt", "c");
    loadEntries({entry("ro", "ro", "r"), entry("rw", "rw", "rw")});
    // findFile refuses missing files, folders, escaping paths and unknown schemes alike, and makes
    // no folder for a missing writeable path.
    const std::pair<const char*, const char*> cases[] = {
        {"ro://a.txt", "ro"},    {"ro://missing.txt", nullptr}, {"rw://b.txt", "rw"},
        {"rw://sub/c.txt", "c"}, {"rw://missing.txt", nullptr}, {"rw://new/deeper/x.txt", nullptr},
        {"rw://sub", nullptr},   {"rw://../ro/a.txt", nullptr}, {"nope://a.txt", nullptr},
    };
    for (const auto& [uri, content] : cases) {
        SCOPED_TRACE(uri);
        const FilePtr file = files().findFile(URI(uri));
        if (!content) {
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(contentOf(file), content);
    }
    EXPECT_FALSE(fs::exists(m_resources + "/rw/new"));
    EXPECT_FALSE(fs::exists(m_resources + "/rw/missing.txt"));
    // getFile still hands out the handle to write, with its folders.
    EXPECT_NE(files().getFile(URI("rw://new/deeper/x.txt")), nullptr);
    EXPECT_TRUE(fs::is_directory(m_resources + "/rw/new/deeper"));
}

TEST_F(FilesTest, ReadOnlyServesListedFilesByExactPath) {
    write("ro/sub/deep/x.png", "x");
    write("ro/.hidden", "h");
    write("outside.txt", "o");
    // Links: one to a folder, one to a file outside the scheme, and one looping back to the scheme
    // folder.
    fs::create_directory_symlink(m_resources + "/ro/sub", m_resources + "/ro/linkdir");
    fs::create_symlink(m_resources + "/outside.txt", m_resources + "/ro/linkfile");
    fs::create_directory_symlink(m_resources + "/ro", m_resources + "/ro/sub/loop");
    loadEntries({entry("ro", "ro", "r")});
    // Lookup is by exact relative path: case, doubled slashes, "./" and a trailing slash are not
    // normalised away; folders are not files; a linked file is served but linked folders are not
    // entered.
    const std::pair<const char*, const char*> cases[] = {
        {"sub/deep/x.png", "x"},
        {".hidden", "h"},
        {"linkfile", "o"},
        {"sub", nullptr},
        {"sub/deep", nullptr},
        {"SUB/deep/x.png", nullptr},
        {"sub//deep/x.png", nullptr},
        {"./sub/deep/x.png", nullptr},
        {"sub/deep/x.png/", nullptr},
        {"linkdir/deep/x.png", nullptr},
        {"sub/loop/.hidden", nullptr},
        {"", nullptr},
    };
    for (const auto& [path, content] : cases) {
        const FilePtr file = files().getFile(URI("ro", path));
        if (!content) {
            EXPECT_EQ(file, nullptr) << path;
            continue;
        }
        ASSERT_NE(file, nullptr) << path;
        EXPECT_TRUE(engine::isExactly<engine::ReadOnlyFile>(file.get())) << path;
        EXPECT_EQ(file->getURI(), URI("ro", path));
        EXPECT_EQ(contentOf(file), content) << path;
    }
}

// `depth` folders "d/d/..." (with a trailing "/"), or "" for 0.
std::string nestedFolders(int depth) {
    std::string path;
    for (int i = 0; i < depth; ++i)
        path += "d/";
    return path;
}

// A listing goes kMaxFolderDepth folders down and no further; a folder it
// does not enter is named on stderr, and the files beside it are served. The
// same bound holds for a writeable scheme's getFiles.
TEST_F(FilesTest, ListingStopsAtItsDepthBoundAndSaysSo) {
    // For each scheme: a file at the deepest allowed level, one a level too deep, a long chain
    // under a second folder at that level, and a file at depth 3.
    const int most = Files::kMaxFolderDepth;
    for (const char* scheme : {"ro", "rw"}) {
        write(std::string(scheme) + "/" + nestedFolders(most) + "deepest.png", "x");
        write(std::string(scheme) + "/" + nestedFolders(most + 1) + "too-deep.png", "x");
        write(std::string(scheme) + "/" + nestedFolders(most) + "e/" + nestedFolders(40) + "z.png",
              "x");
        write(std::string(scheme) + "/" + nestedFolders(3) + "beside.png", "x");
    }
    testing::internal::CaptureStderr();
    loadEntries({entry("ro", "ro", "r"), entry("rw", "rw", "rw")});
    std::vector<FilePtr> listed;
    files().getFiles(listed, "rw", ".*");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(files().getFile(URI("ro", nestedFolders(most) + "deepest.png")), nullptr);
    EXPECT_NE(files().getFile(URI("ro", nestedFolders(3) + "beside.png")), nullptr);
    EXPECT_EQ(files().getFile(URI("ro", nestedFolders(most + 1) + "too-deep.png")), nullptr);
    // Sorted ascending: beside.png comes first because 'b' sorts before 'd' right after the shared
    // "d/d/d/".
    EXPECT_EQ(uris(listed), (std::vector<std::string>{
                                "rw://" + nestedFolders(3) + "beside.png",
                                "rw://" + nestedFolders(most) + "deepest.png",
                            }));
    for (const char* scheme : {"/ro/", "/rw/"})
        for (const std::string& folder : {nestedFolders(most) + "d", nestedFolders(most) + "e"}) {
            const std::string line = "engine::Files: '" + m_resources + scheme + folder +
                                     "' is not listed: folders nested too deep";
            EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
        }
}

// The walk holds one folder open at a time: with room for only a few more
// descriptors it still lists a tree deeper than that (a walk holding one per
// level stopped part way and lost the files it had not reached).
TEST_F(FilesTest, ListingNeedsNoDescriptorPerFolderLevel) {
    // Files at levels 0, 4, …, 24: seven levels, two names each, fourteen files.
    const int depth = 24;
    std::vector<std::string> expected;
    for (int level = 0; level <= depth; level += 4)
        for (const char* name : {"a.png", "z.png"}) {
            write("ro/" + nestedFolders(level) + name, "x");
            expected.push_back(nestedFolders(level) + name);
        }
    // Opening /dev/null finds the lowest free descriptor; a soft limit of that plus 6 leaves six
    // descriptors, far fewer than the 24 levels.
    const int lowest = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    low.rlim_cur = rlim_t(lowest + 6);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    testing::internal::CaptureStderr();
    loadEntries({entry("ro", "ro", "r")});
    const std::string err = testing::internal::GetCapturedStderr();
    // The limit is restored before the checks, so only the load ran under it.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    // Empty stderr means no folder went unlisted for want of a descriptor.
    EXPECT_EQ(err, "");
    for (const std::string& path : expected)
        EXPECT_NE(files().getFile(URI("ro", path)), nullptr) << path;
}

// Removes `levels` nested empty folders named `name` inside `parent`,
// deepest first, without ever naming their whole path.
void removeChain(int parent, const std::string& name, int levels) {
    // Works through descriptors with openat and unlinkat, so no call ever takes a path longer than
    // one name; the parent stays open while its child is removed.
    if (levels == 0) return;
    const int child = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY);
    if (child < 0) return;
    removeChain(child, name, levels - 1);
    ::close(child);
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}
void removeChain(const std::string& parent, const std::string& name, int levels) {
    // Opens the starting folder by its short path and hands its descriptor to the recursive
    // overload.
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    removeChain(fd, name, levels);
    ::close(fd);
}

// A folder the walk cannot open (here its path is longer than the system
// takes) is named on stderr; the rest is listed.
TEST_F(FilesTest, FolderThatCannotBeOpenedIsReportedAndTheRestListed) {
    write("ro/open/y.png", "y");
    // Names of 200 characters nested 24 deep give a relative path of 24 × 201 = 4824 characters,
    // too long for open by path.
    const std::string name(200, 'n');
    int at = ::open((m_resources + "/ro").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(at, 0);
    std::string relative;
    // Each level is made and entered through the previous level's descriptor, so no call ever sees
    // the whole path.
    for (int level = 0; level < 24; ++level) {
        ASSERT_EQ(mkdirat(at, name.c_str(), 0700), 0);
        const int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(at);
        ASSERT_GE(next, 0);
        at = next;
        relative += name + "/";
    }
    ::close(at);
    testing::internal::CaptureStderr();
    loadEntries({entry("ro", "ro", "r")});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(files().getFile(URI("ro://open/y.png")), nullptr);
    // The walk reports the folder with the system's error text ("File name too long") and still
    // serves the sibling folder's file.
    EXPECT_NE(err.find("is not listed: File name too long; its files are not served"),
              std::string::npos)
        << err;
    // Too long a path for removal by path: taken down a level at a time.
    removeChain(m_resources + "/ro", name, 24);
}

// An undeclared scheme or an empty URI gives null, getFiles leaves the list's one element
// untouched, and nothing is logged.
TEST_F(FilesTest, UndeclaredSchemeGivesAnEmptyHandleSilently) {
    loadEntries({entry("ro", "ro", "r")});
    EXPECT_EQ(files().getFile(URI("nope://a")), nullptr);
    EXPECT_EQ(files().getFile(URI()), nullptr);
    std::vector<FilePtr> list(1);
    files().getFiles(list, "nope", ".*");
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(m_lines.empty());
}

// --- verification ---

class VerifiedFilesTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        write("v/good.lua", "good");
        write("v/changed.lua", "changed");
        write("v/unlisted.lua", "unlisted");
        write("u/plain.lua", "plain");
        // "v" is verified and read-only, "u" is not verified, and "w" is writeable with verify
        // set.
        loadEntries(
            {entry("v", "v", "r", true), entry("u", "u", "r"), entry("w", "w", "rw", true)});
    }
    void installTable() {
        // good.lua matches, changed.lua has another content's digest, unlisted.lua is absent, and
        // u's entry is wrong but "u" is not verified.
        auto table = std::make_unique<Files::DigestTable>();
        (*table)[URI("v://good.lua")] = engine::md5(bytesOf("good"));
        (*table)[URI("v://changed.lua")] = engine::md5(bytesOf("original"));
        (*table)[URI("u://plain.lua")] = engine::md5(bytesOf("something else"));
        files().setExpectedDigests(std::move(table));
    }
};

// A refused file is named on stderr, once however often it is asked for.
TEST_F(VerifiedFilesTest, ServesOnlyFilesMatchingTheTable) {
    installTable();
    testing::internal::CaptureStderr();
    EXPECT_EQ(contentOf(files().getFile(URI("v://good.lua"))), "good");
    // Two rounds of getFile plus getFiles, yet stderr must name each refused file only once.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(files().getFile(URI("v://changed.lua")), nullptr);
        EXPECT_EQ(files().getFile(URI("v://unlisted.lua")), nullptr);
        std::vector<FilePtr> list;
        files().getFiles(list, "v", ".*\\.lua");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "engine::Files: v://changed.lua does not match its built-in digest: refused\n"
                   "engine::Files: v://unlisted.lua does not match its built-in digest: refused\n");
    EXPECT_TRUE(logged("Files::getFile - v://changed.lua failed hash check"));
    EXPECT_TRUE(logged("Files::getFile - v://unlisted.lua failed hash check"));
    // A file that passes the check is never mentioned in the log.
    EXPECT_FALSE(logged("good.lua"));
}

TEST_F(VerifiedFilesTest, WithoutATableEverythingIsServed) {
    // With no table, a verified scheme serves everything, mismatched or unlisted.
    for (const char* name : {"v://good.lua", "v://changed.lua", "v://unlisted.lua"})
        EXPECT_NE(files().getFile(URI(name)), nullptr) << name;
    installTable();
    // Setting nullptr removes the table and restores serving without checks.
    files().setExpectedDigests(nullptr);
    EXPECT_EQ(contentOf(files().getFile(URI("v://changed.lua"))), "changed");
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(VerifiedFilesTest, UnverifiedAndWriteableSchemesIgnoreTheTable) {
    installTable();
    // u's digest is wrong, but an unverified scheme never consults the table.
    EXPECT_EQ(contentOf(files().getFile(URI("u://plain.lua"))), "plain");
    write("w/save.dat", "saved");
    // The writeable scheme ignores the table too, despite its verify flag.
    EXPECT_EQ(contentOf(files().getFile(URI("w://save.dat"))), "saved");
    std::vector<FilePtr> list;
    files().getFiles(list, "w", ".*");
    EXPECT_EQ(uris(list), (std::vector<std::string>{"w://save.dat"}));
}

TEST_F(VerifiedFilesTest, GetFilesSkipsFilesFailingTheCheck) {
    installTable();
    std::vector<FilePtr> list;
    files().getFiles(list, "v", ".*\\.lua");
    EXPECT_EQ(uris(list), (std::vector<std::string>{"v://good.lua"}));
    // getFiles logs failures under its own prefix, distinct from getFile's.
    EXPECT_TRUE(logged("Files::getFiles - v://changed.lua failed hash check"));
    EXPECT_TRUE(logged("Files::getFiles - v://unlisted.lua failed hash check"));
}

TEST_F(VerifiedFilesTest, ReplacingTheTableTakesEffectAtOnce) {
    installTable();
    auto table = std::make_unique<Files::DigestTable>();
    (*table)[URI("v://changed.lua")] = engine::md5(bytesOf("changed"));
    files().setExpectedDigests(std::move(table));
    // The new table takes over at once: changed.lua now matches, and good.lua, absent from it, is
    // refused.
    EXPECT_NE(files().getFile(URI("v://changed.lua")), nullptr);
    EXPECT_EQ(files().getFile(URI("v://good.lua")), nullptr);
}

// A verified file larger than getData ever reads is refused without being
// hashed: a sparse file costs nothing to make at any size, and hashing one
// of a terabyte held the start for hours. The table holds the digest of the
// file's real content (2^30 + 1 zero bytes), so only the size refuses it.
TEST_F(VerifiedFilesTest, AFileLargerThanAnyReaderTakesIsRefusedUnread) {
    write("v/huge.lua", "");
    fs::resize_file(m_resources + "/v/huge.lua", engine::kMaxFileReadSize + 1);
    // Reloaded after the resize because a read-only scheme serves the listing made at load.
    loadEntries({entry("v", "v", "r", true)});
    auto table = std::make_unique<Files::DigestTable>();
    engine::Digest zeros{0xba, 0x82, 0xf5, 0x44, 0x84, 0xba, 0xeb, 0x78,
                         0x46, 0xd8, 0xdf, 0x0f, 0xe3, 0x62, 0x3c, 0x99};
    (*table)[URI("v://huge.lua")] = zeros;
    files().setExpectedDigests(std::move(table));
    testing::internal::CaptureStderr();
    // Refused by getFile and left out by getFiles, with one stderr line for both and a log saying
    // it was too large to check.
    EXPECT_EQ(files().getFile(URI("v://huge.lua")), nullptr);
    std::vector<FilePtr> list;
    files().getFiles(list, "v", "huge\\.lua");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "engine::Files: v://huge.lua does not match its built-in digest: refused\n");
    EXPECT_TRUE(logged("Files - v://huge.lua is too large to check"));
}

// --- listing by pattern ---

TEST_F(FilesTest, GetFilesMatchesWholePathsInAscendingOrder) {
    for (const char* name : {"z.png", "b.png", "a.txt", "sub/c.png", "a.png", "B.png"})
        write(std::string("ro/") + name, name);
    loadEntries({entry("ro", "ro", "r")});
    // Preset with one null element to show getFiles appends.
    std::vector<FilePtr> list(1); // appended to, never emptied
    files().getFiles(list, "ro", ".*\\.png");
    // Order is by bytes, so "B.png" precedes "a.png"; the pattern covers the whole relative path,
    // so "sub/c.png" matches ".*\\.png".
    EXPECT_EQ(uris(list), (std::vector<std::string>{"<null>", "ro://B.png", "ro://a.png",
                                                    "ro://b.png", "ro://sub/c.png", "ro://z.png"}));
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(contentOf(list[3]), "b.png");
    EXPECT_TRUE(engine::isExactly<engine::ReadOnlyFile>(list[1].get()));
}

TEST_F(FilesTest, GetFilesPatternMatchingOnlyPartOfAPathSelectsNothing) {
    for (const char* name : {"a.png", "sub/b.png"})
        write(std::string("ro/") + name, name);
    write("rw/c.png", "c");
    loadEntries({entry("ro", "ro", "r"), entry("rw", "rw", "rw")});
    // None of these patterns covers a whole path, so partial matches select nothing in either kind
    // of scheme.
    for (const char* pattern : {"png", "\\.png", "a", "sub", "[a-z]"}) {
        std::vector<FilePtr> list;
        files().getFiles(list, "ro", pattern);
        files().getFiles(list, "rw", pattern);
        EXPECT_TRUE(list.empty()) << pattern;
    }
}

TEST_F(FilesTest, GetFilesBadPatternIsLoggedAndAddsNothing) {
    write("ro/a.png", "a");
    loadEntries({entry("ro", "ro", "r")});
    std::vector<FilePtr> list;
    // "(" fails to compile and is logged; the empty pattern matches no file name; neither adds
    // anything.
    files().getFiles(list, "ro", "(");
    files().getFiles(list, "ro", "");
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(logged("Files::getFiles - error compiling regex: '"));
}

TEST_F(FilesTest, GetFilesOnAWriteableSchemeListsItsCurrentRegularFiles) {
    write("outside.dat", "o");
    // Mode "wr" is writeable, so files written after the load are listed from the disk.
    loadEntries({entry("rw", "rw", "wr")});
    write("rw/b.dat", "b");
    write("rw/a.dat", "a");
    write("rw/deep/c.dat", "c");
    fs::create_directory(m_resources + "/rw/folder.dat");
    fs::create_symlink(m_resources + "/outside.dat", m_resources + "/rw/link.dat");
    fs::create_directory_symlink(m_resources, m_resources + "/rw/up");
    std::vector<FilePtr> list;
    files().getFiles(list, "rw", ".*\\.dat");
    // Only regular files: the folder named folder.dat, the file symlink and the linked folder are
    // all left out, unlike the read-only listing, which served a linked file.
    EXPECT_EQ(uris(list),
              (std::vector<std::string>{"rw://a.dat", "rw://b.dat", "rw://deep/c.dat"}));
    ASSERT_EQ(list.size(), 3u);
    // list[2] is deep/c.dat, the last name in ascending order.
    EXPECT_TRUE(engine::isExactly<engine::WriteableFileImpl>(list[2].get()));
    EXPECT_EQ(engine::kindCast<engine::WriteableFileImpl>(list[2].get())->getPath(),
              m_resources + "/rw/deep/c.dat");
    EXPECT_EQ(contentOf(list[2]), "c");
}

// --- writeable schemes ---

TEST_F(FilesTest, WriteableFolderPathGivesAnEmptyHandle) {
    loadEntries({entry("save", "save", "rw")});
    fs::create_directories(m_resources + "/save/dir/sub");
    // Folders, a trailing slash and the empty path give null for a writeable scheme, with nothing
    // logged.
    for (const char* path : {"dir", "dir/sub", "dir/", ""})
        EXPECT_EQ(files().getFile(URI("save", path)), nullptr) << path;
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(FilesTest, WriteableNewFileCreatesOnlyItsParentFolders) {
    loadEntries({entry("save", "save", "rw")});
    const FilePtr file = files().getFile(URI("save://a/b/c.dat"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(engine::isExactly<engine::WriteableFileImpl>(file.get()));
    EXPECT_EQ(engine::kindCast<engine::WriteableFileImpl>(file.get())->getPath(),
              m_resources + "/save/a/b/c.dat");
    // Parent folders are made but the file itself is not until something is written.
    EXPECT_TRUE(fs::is_directory(m_resources + "/save/a/b"));
    EXPECT_FALSE(fs::exists(m_resources + "/save/a/b/c.dat"));

    auto* writeable = engine::kindCast<engine::WriteableFile>(file.get());
    ASSERT_NE(writeable, nullptr);
    writeable->setData(bytesOf("saved"));
    writeable->flush();
    // After setData and flush, a fresh handle for the same URI reads what was written.
    EXPECT_EQ(contentOf(files().getFile(URI("save://a/b/c.dat"))), "saved");
}

TEST_F(FilesTest, WriteableParentThatIsAFileGivesAnEmptyHandle) {
    write("save/plain", "a file");
    loadEntries({entry("save", "save", "rw")});
    // The parent "plain" is a file, so this gives null without a log.
    EXPECT_EQ(files().getFile(URI("save://plain/x")), nullptr);
    EXPECT_TRUE(m_lines.empty());
    // Here the missing parent "plain/x" must be made under a file, which fails and is logged.
    EXPECT_EQ(files().getFile(URI("save://plain/x/y")), nullptr);
    EXPECT_TRUE(logged("Files::getFile - error creating writeable path: '" + m_resources +
                       "/save/plain/x/y'"));
}

TEST_F(FilesTest, PathsLeavingTheSchemeFolderAreRefused) {
    write("ro/a/inside.txt", "in");
    write("secret.txt", "secret");
    loadEntries({entry("ro", "ro", "r"), entry("rw", "rw", "rw")});
    // Every path here is refused in both schemes and logged, including ones such as
    // "a/../inside.txt" that would resolve inside the scheme.
    const std::string paths[] = {
        "../secret.txt",
        "/etc/passwd",
        "a/../../secret.txt",
        "..",
        "a/..",
        "../../../../tmp/zv-escape/x",
        "a/b/../../../x/y",
        "a/../inside.txt",
        std::string("ok\0/../x", 8),
        std::string("x\0y", 3),
        "../rw/new",
    };
    for (const char* scheme : {"ro", "rw"}) {
        for (const std::string& path : paths) {
            m_lines.clear();
            EXPECT_EQ(files().getFile(URI(scheme, path)), nullptr) << scheme << " " << path;
            EXPECT_TRUE(logged("Files::getFile - refusing path outside its scheme: '"))
                << scheme << " " << path;
        }
    }
    // No refused path created anything, inside or outside the resources.
    EXPECT_FALSE(fs::exists(m_resources + "/x"));
    EXPECT_FALSE(fs::exists(m_root + "/x"));
    EXPECT_FALSE(fs::exists("/tmp/zv-escape"));
    EXPECT_FALSE(fs::exists(m_resources + "/rw/a"));
    EXPECT_FALSE(fs::exists(m_resources + "/rw/ok"));
}

TEST_F(FilesTest, NamesThatOnlyContainDotsStayInside) {
    loadEntries({entry("rw", "rw", "rw")});
    // Dots that form no ".." name are accepted, and each path is kept as written under the scheme
    // folder.
    for (const char* path : {"a..b", "..a", "a/..b/c", "...", "b../c", ".x/y"}) {
        const FilePtr file = files().getFile(URI("rw", path));
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(engine::kindCast<engine::WriteableFileImpl>(file.get())->getPath(),
                  m_resources + "/rw/" + path);
    }
    EXPECT_TRUE(m_lines.empty());
}

// --- resource folder ---

TEST_F(FilesTest, DefaultResourceFolderIsBesideTheExecutable) {
    // An empty folder resets to the default, the executable's folder plus "/Resources", found here
    // through /proc/self/exe.
    files().setResourceFolder("");
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(files().getResourceFolder(), executable.parent_path().string() + "/Resources");
    files().setResourceFolder(m_resources);
    EXPECT_EQ(files().getResourceFolder(), m_resources);
}

TEST_F(FilesTest, RelativeResourceFolderIsTakenAgainstTheCurrentFolder) {
    const fs::path previous = fs::current_path();
    fs::current_path(m_root);
    files().setResourceFolder("Resources");
    loadEntries({entry("ro", "ro", "r")});
    // The current folder is restored before the check, yet the scheme path is still absolute under
    // m_root, so the relative folder was resolved no later than the load.
    fs::current_path(previous);
    EXPECT_EQ(info("ro").path, m_resources + "/ro/");
}

// --- files that are not regular files ---

// A FIFO where the manifest or a resource should be is refused at once, never
// waited on (nothing writes to it: a blocking open would hang for ever).
TEST_F(FilesTest, FifoAsManifestOrResourceIsRefusedWithoutWaiting) {
    // A bare entry here; loadEntries wraps it in the schemes array, and the assert confirms the
    // scheme loaded.
    loadEntries({R"({"scheme":"ro","path":"ro","mode":"r"})"});
    ASSERT_TRUE(files().getFile(URI("ro://missing")) == nullptr);
    fs::remove(m_resources + "/manifest.json");
    // A FIFO with no writer replaces the manifest, so any blocking open would hang the test.
    ASSERT_EQ(mkfifo((m_resources + "/manifest.json").c_str(), 0600), 0);
    files().loadManifest("manifest.json");
    EXPECT_TRUE(logged("engine::Files::loadManifest failed to load manifest"));
    Bytes bytes;
    // readResource refuses the FIFO as well, leaving the bytes empty.
    EXPECT_FALSE(files().readResource("manifest.json", bytes));
    EXPECT_TRUE(bytes.empty());
}

// The digest of a file is taken a piece at a time and equals the digest of
// its bytes, past the size getData would read too.
TEST_F(FilesTest, FileDigestIsTheDigestOfItsContent) {
    std::string content(200000, 'x');
    // Varying bytes, so a digest taken from any wrong piece would differ from the digest of the
    // whole content.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char('a' + i * 7 % 26);
    write("ro/big.bin", content);
    loadEntries({R"({"scheme":"ro","path":"ro","mode":"r"})"});
    const FilePtr file = files().getFile(URI("ro://big.bin"));
    ASSERT_TRUE(file);
    EXPECT_EQ(engine::md5(file), engine::md5(bytesOf(content)));
    // A null handle digests as empty content.
    EXPECT_EQ(engine::md5(FilePtr()), engine::md5(Bytes()));
}

} // namespace
