/*
 * Checks the store that signs its saved file: a save records a time stamp taken from a settable
 * clock and a checksum over the store's values, and a load that cannot verify them gives an empty
 * store. The fixture pins the clock to one stamp and restores the previous clock after each test.
 * Its helpers write a store holding a known marker and test whether a given file text loads that
 * marker back, which is how hand-edited files are judged. The last two tests check the pieces
 * behind the check: the walk that feeds values to MD5 in key order, and the table whose offset
 * comes from the stamp.
 */
#include <gtest/gtest.h>

#include <nettle/md5.h>
#include <nettle/sha2.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "storage/HashDictionary.h"
#include "storage/HashedVerificationBackend.h"
#include "storage/StorageTestSupport.h"
#include "support/TempFolder.h"
#include "support/UnreadableFile.h"

using platform::PlistValue;
using storage::ByteVector;
using storage::HashedVerificationBackend;

namespace {

// Saves use this fixed stamp unless a test sets another.
int32_t g_now = 1700000000;
// Returns g_now, so a test sets the stamp a save records by assigning it.
int32_t fixedClock() { return g_now; }

class HashedBackend : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 1700000000;
        // setClock returns the clock it replaces; TearDown puts that clock back so the fixed one
        // does not outlive the test.
        m_previous = HashedVerificationBackend::setClock(&fixedClock);
    }
    void TearDown() override { HashedVerificationBackend::setClock(m_previous); }

    // A saved store with one marker value; the file's text.
    std::string savedFile() {
        HashedVerificationBackend b(path(), true);
        // 120 under scores is the marker loadsWithMarker looks for; the other two values add a
        // second group and a top-level key.
        b.setInt(120, "high_score_jungle", "scores");
        b.setBool(false, "is_first_time_played", "data");
        b.setString("x", "z_last", nullptr);
        b.save();
        // The text save() wrote; the edit tests change it by hand.
        return *m_folder.read("userdata.plist");
    }
    bool loadsWithMarker(const std::string& text) {
        m_folder.write("userdata.plist", text);
        HashedVerificationBackend b(path(), true);
        // A file that fails verification loads as an empty store, where the getter gives the
        // default 0, not 120.
        return b.getInt(0, "high_score_jungle", "scores") == 120;
    }
    std::string path() const { return m_folder.file("userdata.plist"); }

    zvtest::TempFolder m_folder;
    HashedVerificationBackend::Clock m_previous = nullptr;
};

} // namespace

TEST_F(HashedBackend, EveryKindAtItsEdgesLoadsBackVerified) {
    // Zero and 0xFF bytes, to show data travels as raw bytes.
    const ByteVector bytes{0, 1, 0, 0xFF};
    {
        HashedVerificationBackend b(path(), true);
        b.setBool(true, "bool", "t");
        b.setInt(INT_MIN, "int_min", "t");
        b.setInt(INT_MAX, "int_max", "t");
        b.setUInt(UINT_MAX, "uint_max", "t");
        b.setInt64(LLONG_MIN, "i64_min", "t");
        b.setInt64(LLONG_MAX, "i64_max", "t");
        b.setUInt64(ULLONG_MAX, "u64_max", "t");
        // 2^63 is the first value too large for a signed 64-bit integer.
        b.setUInt64(1ULL << 63, "u64_63", "t");
        b.setDouble(-0.0, "neg_zero", "t");
        b.setDouble(1e308, "big", "t");
        b.setDouble(0.1, "tenth", "t");
        b.setDouble(-std::numeric_limits<double>::infinity(), "ninf", "t");
        b.setString("<&> \"q\" \xC3\xA9", "text", "t");
        b.setData(bytes, "data", "t");
        b.setInt(1, "top", nullptr);
        b.save();
        EXPECT_FALSE(b.dirty());
    }
    HashedVerificationBackend b(path(), true);
    EXPECT_TRUE(b.getBool(false, "bool", "t"));
    EXPECT_EQ(b.getInt(0, "int_min", "t"), INT_MIN);
    EXPECT_EQ(b.getInt(0, "int_max", "t"), INT_MAX);
    EXPECT_EQ(b.getUInt(0, "uint_max", "t"), UINT_MAX);
    EXPECT_EQ(b.getInt64(0, "i64_min", "t"), LLONG_MIN);
    EXPECT_EQ(b.getInt64(0, "i64_max", "t"), LLONG_MAX);
    EXPECT_EQ(b.getUInt64(0, "u64_max", "t"), ULLONG_MAX);
    EXPECT_EQ(b.getUInt64(0, "u64_63", "t"), 1ULL << 63);
    // -0.0 compares equal to 0.0 (== ignores the sign) and not to the default 1.
    EXPECT_EQ(b.getDouble(1, "neg_zero", "t"), 0.0);
    EXPECT_EQ(b.getDouble(0, "big", "t"), 1e308);
    EXPECT_EQ(b.getDouble(0, "tenth", "t"), 0.1);
    EXPECT_EQ(b.getDouble(0, "ninf", "t"), -std::numeric_limits<double>::infinity());
    // XML's special characters and a non-ASCII UTF-8 character survive escaping on save.
    EXPECT_EQ(b.getString("", "text", "t"), "<&> \"q\" \xC3\xA9");
    ByteVector out;
    b.getData(out, "data", "t");
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(b.getInt(0, "top", nullptr), 1);
}

TEST_F(HashedBackend, AnEditedFileGivesAnEmptyStore) {
    const std::string good = savedFile();
    ASSERT_TRUE(loadsWithMarker(good));
    // The saved stamp as it appears in the file; the stamp cases replace this exact text.
    const std::string ts = "<integer>1700000000</integer>";
    ASSERT_NE(good.find(ts), std::string::npos);
    // Forty nested dictionaries, each under key k, spliced into the file's data dictionary as a
    // new entry named deep.
    std::string deep = "<dict>";
    for (int i = 0; i < 40; ++i) deep += "<key>k</key><dict>";
    for (int i = 0; i < 40; ++i) deep += "</dict>";
    deep += "</dict>";

    // Each case is one edit of the good text; cases 6 to 8 are filled in below because they need
    // positions found in that text.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"changed value", zvtest::replaceFirst(good, "<integer>120<", "<integer>121<")},
        {"stamp with another remainder", zvtest::replaceFirst(good, ts, "<integer>1700000001</integer>")},
        {"negative stamp", zvtest::replaceFirst(good, ts, "<integer>-2147483648</integer>")},
        {"huge stamp", zvtest::replaceFirst(good, ts, "<integer>99999999999999999999</integer>")},
        {"real stamp", zvtest::replaceFirst(good, ts, "<real>1e300</real>")},
        {"stamp not a number", zvtest::replaceFirst(good, ts, "<string>1700000000</string>")},
        {"15-byte checksum", std::string()},
        {"17-byte checksum", std::string()},
        {"data not a dictionary", std::string()},
        {"deep nesting", zvtest::replaceFirst(good, "<key>data</key>\n\t<dict>",
                                              "<key>data</key>\n\t<dict><key>deep</key>" + deep)},
        {"no file shape", "<plist><array/></plist>"},
    };
    // The checksum's base64 text, cut or lengthened.
    const auto open = good.find("<data>") + 6;
    // The first <data> element is taken to be the checksum, and its base64 text is cut out between
    // the tags.
    const auto close = good.find("</data>");
    const std::string sum = good.substr(open, close - open);
    // 20 base64 characters without padding decode to 20 × 6 / 8 = 15 bytes, and 24 with one '=' to
    // 18 - 1 = 17, one byte short and one byte over.
    cases[6].text = zvtest::replaceFirst(good, sum, "AAAAAAAAAAAAAAAAAAAA"); // 15 bytes
    cases[7].text = zvtest::replaceFirst(good, sum, "AAAAAAAAAAAAAAAAAAAAAAA="); // 17 bytes
    // The data key now holds an empty string, and the real dictionary moves under a new key,
    // other.
    cases[8].text = zvtest::replaceFirst(good, "<key>data</key>\n\t<dict>",
                                         "<key>data</key><string/><key>other</key>\n\t<dict>");
    for (const Case& c : cases) {
        // Guards against an edit that matched nothing, which would test the good file again.
        EXPECT_NE(c.text, good) << c.what;
        EXPECT_FALSE(loadsWithMarker(c.text)) << c.what;
    }
}

TEST_F(HashedBackend, ReorderedEntriesAndSameRemainderStampsStillVerify) {
    const std::string good = savedFile();
    // Entries of the store in another order: the walk sorts the keys.
    const std::string last = "\t\t<key>z_last</key>\n\t\t<string>x</string>\n";
    ASSERT_NE(good.find(last), std::string::npos);
    // z_last is cut from its place and put back at the head of the same dictionary, so only the
    // entries' order changes.
    std::string moved = zvtest::replaceFirst(good, last, "");
    moved = zvtest::replaceFirst(moved, "<key>data</key>\n\t<dict>\n", "<key>data</key>\n\t<dict>\n" + last);
    ASSERT_NE(moved, good);
    EXPECT_TRUE(loadsWithMarker(moved));
    // A stamp with the same remainder by the modulus.
    const std::string same = zvtest::replaceFirst(good, "<integer>1700000000</integer>",
                                                  "<integer>" + std::to_string(1700000000 + 15361) +
                                                      "</integer>");
    // 1700000000 and 1700015361 must verify alike, while the +1 stamp in the edit cases must fail.
    EXPECT_TRUE(loadsWithMarker(same));
    // A renamed key whose sorted place stays the same (keys are not hashed).
    EXPECT_TRUE(loadsWithMarker(zvtest::replaceFirst(good, "<key>z_last</key>", "<key>zz_last</key>")));
}

TEST_F(HashedBackend, SavesAfterTheStampWrapsStillLoad) {
    // Stamps at both ends of int32 and at -1 are saved and then loaded, so even a negative stamp
    // written by the clock verifies.
    for (int32_t now : {INT_MIN, -1, INT_MAX}) {
        g_now = now;
        EXPECT_TRUE(loadsWithMarker(savedFile())) << now;
    }
}

TEST_F(HashedBackend, RemoveThenSaveWritesTheRemoval) {
    // Writes the three-value store; only the file it leaves on disk matters here.
    savedFile();
    {
        HashedVerificationBackend b(path(), true);
        b.remove("high_score_jungle", "scores");
        b.save();
    }
    HashedVerificationBackend back(path(), true);
    EXPECT_FALSE(back.hasKey("high_score_jungle", "scores"));
    EXPECT_EQ(back.getString("", "z_last", nullptr), "x"); // the rest verified
}

// A save that is there but cannot be read at start (another program's
// lease, no permission) may be intact: the store starts empty, and the next
// save keeps that file beside the new one instead of replacing it. Each
// such start takes the next free name; with none left the save fails and
// the file stays in place.
TEST_F(HashedBackend, ASaveThatCouldNotBeReadIsKeptBesideTheNextOne) {
    using Cause = zvtest::UnreadableFile::Cause;
    // A lease and missing read permission are the two ways the save is made unreadable; the probe
    // file shows whether this system allows each.
    for (Cause cause : {Cause::Lease, Cause::NoPermission}) {
        SCOPED_TRACE(cause == Cause::Lease ? "lease" : "no permission");
        // If the cause could not be applied to the probe, no lease at all skips the test, while a
        // file that stays readable despite its mode only skips that cause.
        if (!zvtest::UnreadableFile(m_folder.write("probe", "x"), cause).held()) {
            if (cause == Cause::Lease) GTEST_SKIP() << "no lease can be taken here";
            continue; // root reads every file
        }
        const std::string good = savedFile();
        // Round one finds .unreadable free; round two finds it taken by the file written at the
        // end of round one, so the copy goes to .unreadable.1.
        for (const char* suffix : {".unreadable", ".unreadable.1"}) {
            const std::string aside = path() + suffix;
            zvtest::UnreadableFile unreadable(path(), cause);
            zvtest::CapturedSystemLog log;
            HashedVerificationBackend b(path(), true);
            // The unreadable file gives an empty store, so the marker reads as the default 0.
            EXPECT_EQ(b.getInt(0, "high_score_jungle", "scores"), 0);
            b.setInt(7, "high_score_castle", "scores");
            // The save keeps the unreadable file under the next free name and writes the new store
            // under the main name, leaving the store clean.
            b.save();
            EXPECT_FALSE(b.dirty());
            EXPECT_TRUE(log.contains("kept as '" + aside + "'"));
            unreadable.release();
            ::chmod(aside.c_str(), 0600);
            EXPECT_EQ(
                HashedVerificationBackend(path(), true).getInt(0, "high_score_castle", "scores"),
                7);
            // The player puts the old save back; the name stays taken.
            EXPECT_EQ(m_folder.read(std::string("userdata.plist") + suffix), good);
            // Moving the old file back makes it the main save for the next round, and writing the
            // aside name keeps that name in use.
            std::rename(aside.c_str(), path().c_str());
            m_folder.write(std::string("userdata.plist") + suffix, "taken");
        }
        // With .2 to .9 taken as well, all ten names from .unreadable to .unreadable.9 are in use.
        for (int n = 2; n < 10; ++n)
            m_folder.write("userdata.plist.unreadable." + std::to_string(n), "taken");
        zvtest::UnreadableFile unreadable(path(), cause);
        zvtest::CapturedSystemLog log;
        HashedVerificationBackend b(path(), true);
        b.setInt(7, "high_score_castle", "scores");
        b.save();
        // With nowhere to keep the unreadable file the save fails, the store stays dirty, and the
        // old file is left as it was.
        EXPECT_TRUE(b.dirty());
        EXPECT_TRUE(log.contains("Failed to save!"));
        unreadable.release();
        EXPECT_EQ(m_folder.read("userdata.plist"), good);
        // Removes .unreadable (n = 0) and .unreadable.1 to .9, so the next cause starts with every
        // name free.
        for (int n = 0; n < 10; ++n)
            std::remove((path() + ".unreadable" + (n ? "." + std::to_string(n) : "")).c_str());
    }
}

TEST(HashDictionary, ValuesAreHashedByTheirTypeRulesInKeyOrder) {
    // Keys sort by byte value, so B comes before a through g. Integers and doubles feed 8
    // little-endian bytes, a bool 1 byte, strings and data their raw bytes, and a nested
    // dictionary its own values by the same rules; an array feeds nothing, and the keys themselves
    // add no bytes.
    PlistValue::Dict inner{{"n", PlistValue::integer(1)}};
    PlistValue::Dict dict{
        {"g", PlistValue::array({PlistValue::integer(5)})}, // adds nothing
        {"b", PlistValue::real(1.5)},
        {"a", PlistValue::integer(-2)},
        {"c", PlistValue::boolean(true)},
        {"f", PlistValue::dict(inner)},
        {"e", PlistValue::data({0})},
        {"d", PlistValue::string("xy")},
        {"B", PlistValue::unsignedInteger(UINT64_MAX)}, // upper case sorts first
    };
    // For example, -2 is two's complement FE FF FF FF FF FF FF FF and UINT64_MAX is eight FF
    // bytes, both least significant byte first.
    const uint8_t expected[] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // B
        0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // a = -2
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, // b = 1.5
        0x01,                                           // c
        'x',  'y',                                      // d
        0x00,                                           // e
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // f.n
    };
    // One MD5 context is fed by the walk and one is fed the expected bytes directly; equal digests
    // show the walk fed exactly those bytes.
    md5_ctx walk, direct;
    md5_init(&walk);
    md5_init(&direct);
    storage::hashDictionaryValues(walk, dict);
    md5_update(&direct, sizeof expected, expected);
    uint8_t a[16], b[16];
    md5_digest(&walk, 16, a);
    md5_digest(&direct, 16, b);
    EXPECT_EQ(0, std::memcmp(a, b, 16));
}

TEST(VerificationTable, FollowsItsRecipeAndKeepsEverySliceInside) {
    // Version 1 is 512 SHA-256 digests of 32 bytes each, 512 × 32 = 16384 bytes.
    const storage::VerificationTable t = storage::getVerificationTable(1);
    ASSERT_EQ(t.size, 16384);
    EXPECT_TRUE(t.usable());
    const char seed[] = "zorvex save file verification table, version 1";
    for (uint32_t block = 0; block < 512; ++block) {
        sha256_ctx ctx;
        sha256_init(&ctx);
        // sizeof seed - 1 leaves out the terminating zero; the block number follows as four
        // little-endian bytes.
        sha256_update(&ctx, sizeof seed - 1, reinterpret_cast<const uint8_t*>(seed));
        const uint8_t counter[4] = {uint8_t(block), uint8_t(block >> 8), uint8_t(block >> 16),
                                    uint8_t(block >> 24)};
        sha256_update(&ctx, 4, counter);
        uint8_t digest[32];
        sha256_digest(&ctx, 32, digest);
        ASSERT_EQ(0, std::memcmp(digest, t.data + block * 32, 32)) << block;
    }
    // Stamps at the edges, negative ones included, must give an offset whose window fits in the
    // table; for non-negative stamps the offset is just ts % modulus.
    for (int32_t ts : {0, 1, 15360, 15361, -1, INT_MIN, INT_MAX, 1700000000}) {
        const int offset = t.offsetFor(ts);
        EXPECT_GE(offset, 0) << ts;
        EXPECT_LE(offset + t.window, t.size) << ts;
        if (ts >= 0) {
            EXPECT_EQ(offset, ts % t.modulus);
        }
    }
    // An unknown version gives an empty table: null data, and a size, window and modulus that add
    // up to zero.
    const storage::VerificationTable none = storage::getVerificationTable(2);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.size + none.window + none.modulus, 0);
}
