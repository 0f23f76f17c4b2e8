#pragma once
// The process-wide file layer: maps each URI scheme declared in the resource
// manifest to a folder with an access mode and hands out shared file handles.
//
// A read-only scheme serves only the files listed when the manifest was
// applied (a snapshot); a writeable scheme opens or creates files on demand.
// A read-only scheme marked "verify" serves a file only when its MD5 digest
// matches the installed digest table (served unchecked while no table is
// installed). A URI path that is absolute, holds a ".." component or a NUL
// byte is refused for every scheme: no handle ever points outside its
// scheme's folder.
//
// Listing a scheme's folder (the read-only listing, and getFiles of a
// writeable scheme) goes at most kMaxFolderDepth folders down; a deeper
// folder, or one that cannot be read, is not listed, and says so on stderr
// (its files are then not served). The walk holds one open folder at a time.
// Main thread only; nothing throws.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/URI.h"
#include "resources/File.h"

namespace engine {

using Digest = std::array<uint8_t, 16>;

// MD5 of bytes, of a file's whole content, of a memory range.
Digest md5(const Bytes& bytes);
// Digest of the file's content, read a piece at a time through its stream (a
// file that cannot be opened or read hashes as no bytes). A null handle
// hashes as no bytes and logs.
Digest md5(const FilePtr& file);
// The same for a file of at most `limit` bytes; nothing, without reading it
// whole, for a longer one.
std::optional<Digest> md5(const FilePtr& file, uint64_t limit);
// `data` may be null when `length` is 0; a null pointer with a length hashes
// as no bytes and logs.
Digest md5(const void* data, size_t length);

class Files {
public:
    // Most folders a listed file may lie below its scheme's folder.
    static constexpr int kMaxFolderDepth = 32;

    // Expected digests of the files of verified schemes, by URI.
    using DigestTable = std::map<URI, Digest>;

    // One element of the manifest's "schemes" array.
    struct SchemeEntry {
        std::string scheme;
        // The scheme's folder: absolute ("/...", or "~" and "~/..." for
        // $HOME) or relative to the resource folder. A "~" that cannot be
        // expanded (no $HOME, "~user") is an ordinary relative name.
        std::string path;
        // "rw" or "wr": writeable; any other value: read-only.
        std::string mode;
        bool verify = false;
    };

    // The manifest's entries in file order and its reader; defined in
    // resources/Manifest.h.
    struct Manifest;

    // A scheme as applied from its manifest entry.
    struct SchemeInfo {
        std::string scheme;
        // Absolute, standardised ("~" expanded, no ".", ".." or doubled
        // separators), always ending in "/".
        std::string path;
        bool writeable = false;
        bool verify = false;
    };

    static Files& get();
    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // Reads `name` from the resource folder and applies it. A missing or
    // unreadable file, text that is not a manifest, or a manifest without a
    // usable entry is logged and leaves the current schemes as they are.
    // Applying rebuilds the schemes and read-only listings from scratch; the
    // digest table stays.
    void loadManifest(const std::string& name);
    // The bundle resource `name` (a file of the resource folder, found as
    // loadManifest finds the manifest) read whole into `bytes`. False, with
    // `bytes` empty, when it is missing, unreadable or larger than 16 MiB.
    bool readResource(const std::string& name, Bytes& bytes) const;
    // Installs the table of expected digests (replacing any earlier one).
    // Null removes the table: verified schemes then serve unchecked.
    void setExpectedDigests(std::unique_ptr<DigestTable> table);

    // The file named by `uri`, or an empty handle. A writeable scheme hands
    // out a handle for any path in its folder, making the missing folders of
    // the path (the file is made by its first write).
    FilePtr getFile(const URI& uri);
    // The same for a file that exists: what loaders ask for. A writeable
    // scheme hands out only a regular file already there, and nothing is
    // made on disk.
    FilePtr findFile(const URI& uri);
    // Appends every file of `scheme` whose relative path matches `pattern` as a whole.
    // Read-only schemes yield their files in ascending path order, writeable
    // schemes their current regular files (symbolic links excluded), also in
    // ascending path order. `list` is never emptied.
    void getFiles(std::vector<FilePtr>& list, const std::string& scheme,
                  const std::string& pattern);

    // The folder standing in for the application bundle's resources
    // ("Resources" beside the executable unless set; tests point it elsewhere).
    // An empty `folder` restores that default. When a manifest is loaded the
    // folder is resolved like a scheme path, against the current directory.
    void setResourceFolder(const std::string& folder);
    const std::string& getResourceFolder() const;

    // Copies the applied state of `scheme` into `info`; false (and `info`
    // untouched) when the scheme is not declared.
    bool getSchemeInfo(const std::string& scheme, SchemeInfo& info) const;

private:
    Files();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
