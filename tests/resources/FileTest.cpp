/*
 * Tests ReadOnlyFile, WriteableFileImpl and FileStream against real files: their class-info tree
 * and kind checks, whole-file and bounded reads, set, append, flush and destruction, and how each
 * reports failure. Each FileTest gets a fresh mkdtemp folder that TearDown removes, and every
 * debug-log line written meanwhile lands in m_lines through a ScopedSink, so a test can check for
 * an exact message or for no log at all. Sparse files, a lowered RLIMIT_FSIZE and /dev/full force
 * oversize files and failing writes without using real disk or memory. Most tests preload the
 * output Bytes with "stale" to show that getData replaces it rather than appending.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/ReadOnlyFile.h"
#include "resources/WriteableFileImpl.h"

namespace {

namespace fs = std::filesystem;
using engine::Bytes;
using engine::ReadOnlyFile;
using engine::URI;
using engine::WriteableFileImpl;

// Byte-for-byte copies both ways, so embedded '\0' and 0xff bytes survive the round trip.
Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A fresh temporary folder per test, removed afterwards, and the log lines
// written meanwhile.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable std::string
        // buffer, not a literal.
        std::string pattern = (fs::temp_directory_path() / "zv-file-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_NE(made, nullptr);
        m_folder = made;
    }
    void TearDown() override {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(m_folder, error);
    }

    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    void write(const std::string& name, const std::string& content) const {
        // The temporary ofstream is closed at the end of this statement, so the content is on disk
        // before the next line runs.
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool logged(const std::string& text) const {
        // Substring match over every captured line, so a test can check a message prefix without
        // its variable tail.
        for (const std::string& line : m_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::string m_folder;
    std::vector<std::string> m_lines;
    // Declared after m_lines, so the sink is built after and destroyed before the vector its
    // callback appends to.
    dbg::ScopedSink m_sink{[this](const std::string& line) { m_lines.push_back(line); }};
};

// For each class, checks its registered name and that it appears among its declared parent's
// children.
TEST(FileClasses, FormTheDeclaredTree) {
    using engine::ClassInfo;
    struct Case {
        const ClassInfo& node;
        const char* name;
        const ClassInfo& parent;
    };
    const Case cases[] = {
        {engine::File::staticClassInfo(), "File", engine::class_base::staticClassInfo()},
        {engine::WriteableFile::staticClassInfo(), "WriteableFile",
         engine::File::staticClassInfo()},
        {ReadOnlyFile::staticClassInfo(), "ReadOnlyFile", engine::File::staticClassInfo()},
        {WriteableFileImpl::staticClassInfo(), "WriteableFileImpl",
         engine::WriteableFile::staticClassInfo()},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.node.name(), c.name);
        bool isChild = false;
        // The walk runs the whole sibling list; isChild stays true once the node has been seen.
        for (const ClassInfo* child = c.parent.firstChild(); child; child = child->nextSibling())
            isChild = isChild || child == &c.node;
        EXPECT_TRUE(isChild) << c.name;
    }
}

// isKindOf accepts the class and its subclasses while isExactly needs the exact class, so the two
// leaf classes are told apart in both directions.
TEST(FileClasses, KindTestsSeparateReadOnlyFromWriteable) {
    const ReadOnlyFile readOnly(URI("t", "a"), "/x/a");
    const WriteableFileImpl writeable(URI("s", "b"), "/x/b");
    EXPECT_TRUE(engine::isKindOf<engine::File>(&readOnly));
    EXPECT_TRUE(engine::isExactly<ReadOnlyFile>(&readOnly));
    EXPECT_FALSE(engine::isKindOf<engine::WriteableFile>(&readOnly));
    EXPECT_FALSE(engine::isKindOf<WriteableFileImpl>(&readOnly));
    EXPECT_TRUE(engine::isKindOf<engine::File>(&writeable));
    EXPECT_TRUE(engine::isKindOf<engine::WriteableFile>(&writeable));
    EXPECT_TRUE(engine::isExactly<WriteableFileImpl>(&writeable));
    EXPECT_FALSE(engine::isKindOf<ReadOnlyFile>(&writeable));
    EXPECT_EQ(engine::kindCast<ReadOnlyFile>(&readOnly)->getPath(), "/x/a");
    EXPECT_EQ(engine::kindCast<WriteableFileImpl>(&writeable)->getPath(), "/x/b");
    EXPECT_EQ(readOnly.getURI(), URI("t", "a"));
    EXPECT_EQ(writeable.getURI(), URI("s", "b"));
}

// --- ReadOnlyFile ---

TEST_F(FileTest, ReadOnlyReadsTheWholeFileEachTime) {
    // The length 13 is given so the embedded '\0' is kept: "binary"(6) + '\0' + "data"(4) + 0xff +
    // '\n' = 13.
    const std::string content("binary\0data\xff\n", 13);
    write("a.bin", content);
    ReadOnlyFile file(URI("t", "a.bin"), path("a.bin"));
    EXPECT_EQ(file.getSize(), 13u);
    Bytes bytes;
    file.getData(bytes);
    EXPECT_EQ(textOf(bytes), content);
    // A second getData reads the whole file again rather than continuing from where the first
    // stopped.
    file.getData(bytes);
    EXPECT_EQ(textOf(bytes), content);
    // A successful read logs nothing.
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(FileTest, ReadOnlyMissingOrEmptyGivesNothingSilently) {
    write("empty", "");
    fs::create_directory(path("folder"));
    // A missing path, an empty file and a folder all give empty bytes and size 0 without logging.
    for (const char* name : {"missing", "empty", "folder"}) {
        ReadOnlyFile file(URI("t", name), path(name));
        Bytes bytes = bytesOf("stale");
        file.getData(bytes);
        EXPECT_TRUE(bytes.empty()) << name;
        EXPECT_EQ(file.getSize(), 0u) << name;
    }
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(FileTest, ReadOnlySizeIsNotCachedUntilKnown) {
    ReadOnlyFile file(URI("t", "late"), path("late"));
    // A size of 0 from a missing file is not remembered: once the file is written, getSize reports
    // its 4 bytes.
    EXPECT_EQ(file.getSize(), 0u);
    write("late", "four");
    EXPECT_EQ(file.getSize(), 4u);
    Bytes bytes;
    file.getData(bytes);
    EXPECT_EQ(textOf(bytes), "four");
}

TEST_F(FileTest, ReadOnlySizeIsCachedOnceKnown) {
    write("grows", "four");
    ReadOnlyFile file(URI("t", "grows"), path("grows"));
    EXPECT_EQ(file.getSize(), 4u);
    write("grows", "now longer");
    // A non-zero size, once read, is kept even after the file grows to 10 bytes.
    EXPECT_EQ(file.getSize(), 4u);
}

TEST_F(FileTest, ReadOnlyFileShorterThanItsCachedSizeGivesNothing) {
    write("shrinks", "0123456789");
    ReadOnlyFile file(URI("t", "shrinks"), path("shrinks"));
    EXPECT_EQ(file.getSize(), 10u);
    // The cached size is 10 but only 3 bytes are there: the short read gives empty bytes and a log
    // with both counts.
    write("shrinks", "012");
    Bytes bytes = bytesOf("stale");
    file.getData(bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(logged("ReadOnlyFile::getData - error reading file, only read 3 out of 10 bytes"));
}

TEST_F(FileTest, ReadOnlyDeletedFileGivesNothing) {
    write("gone", "abc");
    ReadOnlyFile file(URI("t", "gone"), path("gone"));
    EXPECT_EQ(file.getSize(), 3u);
    fs::remove(path("gone"));
    Bytes bytes;
    file.getData(bytes);
    EXPECT_TRUE(bytes.empty());
}

// Sparse files: sizes far beyond the memory the test may use, no disk used.
TEST_F(FileTest, ReadOnlyFileOverTheCapIsRefusedWithoutAllocating) {
    write("huge", "");
    // resize_file on an empty file makes a sparse file one byte over the cap; the expected log
    // shows nothing was read, the count being the cap plus one.
    fs::resize_file(path("huge"), engine::kMaxFileReadSize + 1);
    ReadOnlyFile file(URI("t", "huge"), path("huge"));
    Bytes bytes;
    file.getData(bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(logged("ReadOnlyFile::getData - error reading file, only read 0 out of 1073741825 "
                       "bytes"));
}

TEST_F(FileTest, ReadOnlySizeKeepsTheLow32BitsButReadsNoPrefix) {
    write("wraps", "");
    // Size 2^32 + 5: getSize reports only the low 32 bits, 5, yet getData still refuses instead of
    // reading 5 bytes.
    fs::resize_file(path("wraps"), (uint64_t(1) << 32) + 5);
    ReadOnlyFile file(URI("t", "wraps"), path("wraps"));
    EXPECT_EQ(file.getSize(), 5u);
    Bytes bytes;
    file.getData(bytes);
    EXPECT_TRUE(bytes.empty()); // never the first 5 bytes posing as the whole file
}

// --- WriteableFileImpl ---

TEST_F(FileTest, WriteableMissingFileReadsNothingAndIsNotCreated) {
    WriteableFileImpl file(URI("s", "new"), path("new"));
    Bytes bytes = bytesOf("stale");
    file.getData(bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(file.getSize(), 0u);
    // Flushing with nothing written creates no file.
    file.flush();
    EXPECT_FALSE(fs::exists(path("new")));
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(FileTest, WriteableGetDataTwiceGivesTheWholeContentBothTimes) {
    write("f", "hello world");
    // WriteableFileImpl reads like ReadOnlyFile: each getData gives the whole content from the
    // start.
    WriteableFileImpl file(URI("s", "f"), path("f"));
    Bytes first, second;
    file.getData(first);
    file.getData(second);
    EXPECT_EQ(textOf(first), "hello world");
    EXPECT_EQ(textOf(second), "hello world");
    EXPECT_EQ(file.getSize(), 11u);
}

TEST_F(FileTest, WriteableSetDataTwiceKeepsOnlyTheSecond) {
    WriteableFileImpl file(URI("s", "f"), path("f"));
    file.setData(bytesOf("a longer first content"));
    // The second setData replaces everything, so no tail of the 22-byte first content survives the
    // 5-byte second one.
    file.setData(bytesOf("short"));
    Bytes bytes;
    file.getData(bytes);
    EXPECT_EQ(textOf(bytes), "short");
    EXPECT_EQ(file.getSize(), 5u);
    EXPECT_EQ(read("f"), "short");
}

TEST_F(FileTest, WriteableEmptyWritesChangeNothing) {
    write("f", "kept");
    {
        WriteableFileImpl file(URI("s", "f"), path("f"));
        // Empty set and append neither truncate an existing file nor create a missing one.
        file.setData(Bytes());
        file.appendData(Bytes());
        file.flush();
    }
    EXPECT_EQ(read("f"), "kept");
    WriteableFileImpl absent(URI("s", "absent"), path("absent"));
    absent.setData(Bytes());
    absent.appendData(Bytes());
    EXPECT_FALSE(fs::exists(path("absent")));
}

TEST_F(FileTest, WriteableAppendCreatesAndExtends) {
    WriteableFileImpl file(URI("s", "log"), path("log"));
    // Appending creates the missing file; getSize counts the appended bytes, 4 + 3 = 7.
    file.appendData(bytesOf("one,"));
    file.appendData(bytesOf("two"));
    EXPECT_EQ(file.getSize(), 7u);
    Bytes bytes;
    file.getData(bytes);
    EXPECT_EQ(textOf(bytes), "one,two");
    file.appendData(bytesOf(",three"));
    file.getData(bytes);
    EXPECT_EQ(textOf(bytes), "one,two,three");
}

TEST_F(FileTest, WriteableModeChangesKeepTheContentConsistent) {
    write("f", "old");
    WriteableFileImpl file(URI("s", "f"), path("f"));
    Bytes bytes;
    // Append, set and append again in turn: old+a, then new (3 bytes), then new+b, each read back
    // whole.
    file.appendData(bytesOf("+a"));
    file.getData(bytes);
    EXPECT_EQ(textOf(bytes), "old+a");
    file.setData(bytesOf("new"));
    EXPECT_EQ(file.getSize(), 3u); // buffered bytes count
    file.appendData(bytesOf("+b"));
    file.getData(bytes);
    EXPECT_EQ(textOf(bytes), "new+b");
    file.setData(bytesOf("last"));
    file.getData(bytes);
    EXPECT_EQ(textOf(bytes), "last");
}

TEST_F(FileTest, WriteableFlushAndDestructionReachTheDisk) {
    {
        WriteableFileImpl file(URI("s", "f"), path("f"));
        file.setData(bytesOf("flushed"));
        // flush writes at once; the later append reaches disk only through the destructor at the
        // end of the scope.
        file.flush();
        EXPECT_EQ(read("f"), "flushed");
        file.appendData(bytesOf(" and closed"));
    }
    EXPECT_EQ(read("f"), "flushed and closed");
}

TEST_F(FileTest, WriteableUnopenablePathLogsEachWrite) {
    const std::string inside = path("no-such-folder/f");
    // The parent folder does not exist, so every open fails: each write logs its own mode and
    // nothing is created.
    WriteableFileImpl file(URI("s", "no-such-folder/f"), inside);
    file.setData(bytesOf("x"));
    file.appendData(bytesOf("y"));
    Bytes bytes;
    file.getData(bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(logged("WriteableFileImpl::setData - unable to set w+ mode"));
    EXPECT_TRUE(logged("WriteableFileImpl::appendData - unable to set a+ mode"));
    EXPECT_FALSE(fs::exists(inside));
}

// The new content is written beside the file and takes its place only when
// it is all on disk: a write that fails part-way (here at the file-size
// limit) leaves the old content whole, logged, and no temporary file behind.
// A replacement keeps the file's permissions.
TEST_F(FileTest, WriteableReplacementIsAllOrNothing) {
    write("f", "old content");
    // Mode 0640 is set so the replacement can be checked to keep it.
    ASSERT_EQ(chmod(path("f").c_str(), 0640), 0);
    {
        WriteableFileImpl file(URI("s", "f"), path("f"));
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Writes past 4096 bytes now fail; SIGXFSZ is ignored so exceeding the limit gives a write
        // error instead of ending the process.
        small.rlim_cur = 4096;
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // 100000 bytes exceed the 4096-byte limit, so this replacement fails part-way.
        file.setData(Bytes(100000, 'x'));
        // Limit and handler are restored before the next setData, which must succeed.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_TRUE(logged("WriteableFileImpl::setData - error writing file"));
        Bytes bytes;
        file.getData(bytes);
        EXPECT_EQ(textOf(bytes), "old content");

        file.setData(bytesOf("new content"));
    }
    EXPECT_EQ(read("f"), "new content");
    struct stat info {};
    ASSERT_EQ(stat(path("f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Exactly one entry remains in the folder: the failed write left no temporary file beside "f".
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
}

TEST_F(FileTest, WriteableOnAFolderReadsNothing) {
    fs::create_directory(path("dir"));
    WriteableFileImpl file(URI("s", "dir"), path("dir"));
    Bytes bytes = bytesOf("stale");
    file.getData(bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(file.getSize(), 0u);
}

// /dev/full accepts the open and fails every write with ENOSPC.
TEST_F(FileTest, WriteableShortWritesAreLogged) {
    // Skipped where /dev/full is absent or not writeable.
    if (!fs::exists("/dev/full") || access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no writeable /dev/full";
    // 1 << 20 = 1048576 bytes, the total the expected log lines name.
    const Bytes big(1 << 20, 'x');
    {
        WriteableFileImpl file(URI("s", "full"), "/dev/full");
        file.setData(big);
        file.appendData(big);
    }
    EXPECT_TRUE(logged("WriteableFileImpl::setData - error writing file, only wrote "));
    EXPECT_TRUE(logged("WriteableFileImpl::appendData - error appending to file, only wrote "));
    EXPECT_TRUE(logged("out of 1048576 bytes"));
}

// --- streams and bounded reads ---

TEST_F(FileTest, StreamReadsPiecesOfARegularFileOnly) {
    write("plain", "0123456789");
    auto stream = engine::FileStream::open(path("plain"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->size(), 10u);
    char piece[8] = {};
    // readAt returns how many bytes it read: 4 from offset 3, only 2 from offset 8 of 10, 0 at the
    // end.
    EXPECT_EQ(stream->readAt(3, piece, 4), 4);
    EXPECT_EQ(std::string(piece, 4), "3456");
    EXPECT_EQ(stream->readAt(8, piece, 8), 2);
    EXPECT_EQ(stream->readAt(10, piece, 8), 0);
    // An offset of 2^62, far past the end, reads nothing.
    EXPECT_EQ(stream->readAt(uint64_t(1) << 62, piece, 8), 0);

    // Nothing writes to the FIFO: a blocking open would wait for ever.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    // Only a regular file opens as a stream: FIFO, folder, missing path and /dev/zero are all
    // refused.
    EXPECT_FALSE(engine::FileStream::open(path("fifo")));
    EXPECT_FALSE(engine::FileStream::open(m_folder));
    EXPECT_FALSE(engine::FileStream::open(path("missing")));
    EXPECT_FALSE(engine::FileStream::open("/dev/zero"));

    // A ReadOnlyFile on the FIFO neither opens a stream nor reads data, so it never blocks either.
    ReadOnlyFile readOnly(URI("r://fifo"), path("fifo"));
    EXPECT_FALSE(readOnly.openStream());
    Bytes bytes;
    readOnly.getData(bytes);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileTest, WriteableStreamIncludesAppendedBytes) {
    WriteableFileImpl file(URI("w://a"), path("a"));
    file.appendData(bytesOf("abc"));
    auto stream = file.openStream();
    ASSERT_TRUE(stream);
    // The stream's size includes the 3 bytes appended through the same object.
    EXPECT_EQ(stream->size(), 3u);
}

// A reader's own bound: a file over it is not read at all.
TEST_F(FileTest, DataOverTheReadersLimitIsNotRead) {
    write("ten", "0123456789");
    for (const bool writeable : {false, true}) {
        SCOPED_TRACE(writeable);
        // Both classes are driven through the File base pointer with the same checks.
        std::unique_ptr<engine::File> file;
        if (writeable)
            file = std::make_unique<WriteableFileImpl>(URI("w://ten"), path("ten"));
        else
            file = std::make_unique<ReadOnlyFile>(URI("r://ten"), path("ten"));
        Bytes bytes;
        // A bound equal to the 10-byte size reads everything.
        file->getData(bytes, 10);
        EXPECT_EQ(textOf(bytes), "0123456789");
        // Cleared so the log check below belongs only to the bounded call.
        m_lines.clear();
        // A bound of 9 under the 10-byte size reads nothing at all rather than a 9-byte prefix.
        file->getData(bytes, 9);
        EXPECT_TRUE(bytes.empty());
        EXPECT_TRUE(logged("only read 0 out of 10 bytes"));
    }
}

} // namespace
