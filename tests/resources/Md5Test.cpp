/*
 * Checks engine::md5 in its three forms: over a Bytes buffer, over a pointer and length, and over
 * a file handle, with an optional byte limit that yields no digest when the file is longer. Each
 * form must match the expected digests in rfcVectors. TempFile writes a vector's input to a fresh
 * temporary folder, so the file form is tested against real reads. A null pointer, a null handle
 * or an unreadable file all hash as zero bytes, and the null cases are checked against the debug
 * log.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/Files.h"
#include "resources/ReadOnlyFile.h"

namespace {

namespace fs = std::filesystem;
using engine::Bytes;
using engine::Digest;

// Renders each byte as two lowercase hex digits, high nibble first; for example, byte 0x3c gives 3
// then c.
std::string hex(const Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A file holding `content` in a fresh temporary folder, removed afterwards.
class TempFile {
public:
    // mkdtemp replaces the XXXXXX in place and returns the pattern on success. The file is written
    // in binary mode, so the bytes on disk are exactly content.
    explicit TempFile(const std::string& content) {
        std::string pattern = (fs::temp_directory_path() / "zv-md5-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) m_folder = made;
        m_path = m_folder + "/data.bin";
        if (FILE* stream = std::fopen(m_path.c_str(), "wb")) {
            std::fwrite(content.data(), 1, content.size(), stream);
            std::fclose(stream);
        }
    }
    ~TempFile() {
        std::error_code error;
        // The error_code overload reports failure through the code instead of throwing out of the
        // destructor.
        fs::remove_all(m_folder, error);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

// For example, repeat("1234567890", 8) is an 80-character string.
std::string repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// One test case: the input text and its expected digest as lowercase hex.
struct Vector {
    std::string input;
    const char* digest;
};

// RFC 1321, appendix A.5, and the one-million-'a' vector (many blocks).
const std::vector<Vector>& rfcVectors() {
    // The one-million-'a' input covers digests that span many blocks.
    static const std::vector<Vector> vectors = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {repeat("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    return vectors;
}

TEST(Md5, BytesFormMatchesTheRfcVectors) {
    for (const Vector& v : rfcVectors())
        EXPECT_EQ(hex(engine::md5(bytesOf(v.input))), v.digest) << v.input.substr(0, 20);
}

TEST(Md5, MemoryRangeFormMatchesTheRfcVectors) {
    for (const Vector& v : rfcVectors())
        EXPECT_EQ(hex(engine::md5(v.input.data(), v.input.size())), v.digest)
            << v.input.substr(0, 20);
}

TEST(Md5, FileFormHashesTheWholeContent) {
    for (const Vector& v : rfcVectors()) {
        TempFile file(v.input);
        // The URI only names the handle; the bytes are read from the temporary file's path.
        const engine::FilePtr handle =
            std::make_shared<engine::ReadOnlyFile>(engine::URI("t", "data.bin"), file.path());
        EXPECT_EQ(hex(engine::md5(handle)), v.digest) << v.input.substr(0, 20);
    }
}

// With a limit: the same digest for content of up to that many bytes,
// nothing for a byte more.
TEST(Md5, FileFormWithALimitHashesOnlyContentWithinIt) {
    for (const Vector& v : rfcVectors()) {
        TempFile file(v.input);
        const engine::FilePtr handle =
            std::make_shared<engine::ReadOnlyFile>(engine::URI("t", "data.bin"), file.path());
        // A limit equal to the content length still gives the full digest.
        const std::optional<Digest> within = engine::md5(handle, v.input.size());
        ASSERT_TRUE(within) << v.input.substr(0, 20);
        EXPECT_EQ(hex(*within), v.digest) << v.input.substr(0, 20);
        // Skipped for empty input, where size() - 1 would wrap around to the largest size_t
        // instead of being one below the length.
        if (!v.input.empty()) {
            EXPECT_FALSE(engine::md5(handle, v.input.size() - 1)) << v.input.substr(0, 20);
        }
    }
}

TEST(Md5, MemoryRangeCoversExactlyTheGivenLength) {
    const std::string text = "abcdef";
    // Hashing only the first 3 bytes of "abcdef" must give the same digest as the "abc" vector.
    EXPECT_EQ(hex(engine::md5(text.data(), 3)), "900150983cd24fb0d6963f7d28e17f72");
    // A pointer one past the end with length 0 is valid and must give the empty-input digest.
    EXPECT_EQ(hex(engine::md5(text.data() + 6, 0)), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, NullInputsHashAsNoBytes) {
    const char* empty = "d41d8cd98f00b204e9800998ecf8427e";
    std::vector<std::string> lines;
    dbg::ScopedSink sink([&](const std::string& line) { lines.push_back(line); });

    EXPECT_EQ(hex(engine::md5(nullptr, 0)), empty);
    // A null pointer with zero length is simply an empty range and logs nothing.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(hex(engine::md5(nullptr, 5)), empty);
    EXPECT_EQ(hex(engine::md5(engine::FilePtr())), empty);
    // The null pointer with a nonzero length and the null handle together leave two log lines, yet
    // both still hash as no bytes.
    EXPECT_EQ(lines.size(), 2u);
}

TEST(Md5, UnreadableFileHashesAsNoBytes) {
    const engine::FilePtr missing = std::make_shared<engine::ReadOnlyFile>(
        engine::URI("t", "nothing"), "/nonexistent-folder-zv/nothing");
    EXPECT_EQ(hex(engine::md5(missing)), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
