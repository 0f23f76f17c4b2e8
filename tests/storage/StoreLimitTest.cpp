// A setter that would take the save file past what its reader accepts is
// refused; the file stays writable with everything else in it.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "storage/FileBackend.h"
#include "storage/HashedVerificationBackend.h"
#include "storage/StorageTestSupport.h"
#include "support/TempFolder.h"
#include "system/PlistXml.h"

using storage::FileBackend;
using storage::HashedVerificationBackend;

namespace {

// The widest stamp, which the store allows room for whatever the clock says.
int32_t fixedClock() {
    return INT32_MIN;
}

struct Kind {
    const char* name;
    std::function<std::unique_ptr<FileBackend>(const std::string&)> open;
    std::size_t fileKeys; // keys the file holds beside the store's own
};

const Kind kKinds[] = {
    {"plain", [](const std::string& p) { return std::make_unique<FileBackend>(p, true); }, 0},
    {"hashed",
     [](const std::string& p) { return std::make_unique<HashedVerificationBackend>(p, true); },
     3}, // ts, checksum, data
};

class StoreLimit : public ::testing::Test {
protected:
    void SetUp() override { m_previous = HashedVerificationBackend::setClock(&fixedClock); }
    void TearDown() override { HashedVerificationBackend::setClock(m_previous); }

    std::string path() { return m_folder.file("store.plist"); }
    std::size_t fileSize() { return m_folder.read("store.plist")->size(); }

    zvtest::TempFolder m_folder;
    HashedVerificationBackend::Clock m_previous = nullptr;
};

TEST_F(StoreLimit, KeysUpToTheLimitAreKeptAndOneMoreIsRefused) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto b = kind.open(path());
        // The group's own key, then scores up to the limit.
        const std::size_t scores = platform::kMaxPlistKeys - kind.fileKeys - 1;
        for (std::size_t i = 1; i <= scores; ++i)
            b->setInt(static_cast<int>(i), ("level" + std::to_string(i)).c_str(), "scores");
        zvtest::CapturedSystemLog log;
        b->save();
        EXPECT_FALSE(b->dirty());
        EXPECT_FALSE(log.contains("Failed to save!"));

        const std::string next = "level" + std::to_string(scores + 1);
        b->setInt(1, next.c_str(), "scores");
        b->setInt(1, "top", nullptr);
        EXPECT_FALSE(b->hasKey(next.c_str(), "scores"));
        EXPECT_FALSE(b->hasKey("top", nullptr));
        EXPECT_TRUE(log.contains("refused to set '" + next + "' in 'scores'"));
        EXPECT_TRUE(log.contains("limit of 1024 keys"));
        // A lookup in a new group makes none past the limit either.
        EXPECT_EQ(b->getInt(4, "k", "other"), 4);
        EXPECT_FALSE(b->hasGroup("other"));

        b->setInt(99999, "level1", "scores"); // a replacement at the limit
        b->save();
        EXPECT_FALSE(log.contains("Failed to save!"));
        EXPECT_FALSE(b->dirty());

        auto back = kind.open(path());
        EXPECT_EQ(back->getInt(0, "level1", "scores"), 99999);
        EXPECT_EQ(back->getInt(0, ("level" + std::to_string(scores)).c_str(), "scores"),
                  static_cast<int>(scores));
        EXPECT_FALSE(back->hasKey(next.c_str(), "scores"));

        // Room made by a removal is usable again.
        back->remove("level2", "scores");
        back->setInt(7, "top", nullptr);
        EXPECT_TRUE(back->hasKey("top", nullptr));
    }
}

TEST_F(StoreLimit, TextUpToOneMebibyteIsKeptAndOneByteMoreIsRefused) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto b = kind.open(path());
        b->setInt(120, "high_score", "scores");
        b->setString("line\n<&>", "note", nullptr);
        b->setString("x", "filler", "data");
        b->save();
        // The filler grown to make the file exactly as large as it may be.
        const std::size_t room = platform::kMaxPlistBytes - fileSize();
        const std::string full(room + 1, 'x');
        zvtest::CapturedSystemLog log;
        b->setString(full.c_str(), "filler", "data");
        b->save();
        EXPECT_FALSE(log.contains("Failed to save!"));
        EXPECT_EQ(fileSize(), platform::kMaxPlistBytes);

        const std::string over = full + "x";
        b->setString(over.c_str(), "filler", "data");
        b->setBool(true, "n", nullptr);
        b->setInt(1, "new", "group");
        EXPECT_TRUE(log.contains("refused to set 'filler' in 'data'"));
        EXPECT_TRUE(log.contains("limit of 1 MiB of text"));
        EXPECT_FALSE(b->hasKey("n", nullptr));
        EXPECT_FALSE(b->hasGroup("group"));
        EXPECT_EQ(b->getString("", "filler", "data").size(), full.size());

        b->setInt(999, "high_score", "scores"); // same width: fits
        b->save();
        EXPECT_FALSE(log.contains("Failed to save!"));
        auto back = kind.open(path());
        EXPECT_EQ(back->getInt(0, "high_score", "scores"), 999);
        EXPECT_EQ(back->getString("", "filler", "data"), full);
        EXPECT_EQ(back->getString("", "note", nullptr), "line\n<&>");
    }
}

// '<', '>' and '&' are written as character entities, which the reader
// bounds (16384 in a file, 64 KiB for a text holding one): a value past
// either is refused, and what was kept reads back.
TEST_F(StoreLimit, CharacterEntitiesUpToTheirLimitsAreKeptAndMoreAreRefused) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        zvtest::CapturedSystemLog log;
        auto b = kind.open(path());
        // "string>" and the escaped text: exactly 64 KiB, then one more.
        const std::string longest = std::string(platform::kMaxPlistEntityText - 11, 'x') + "<";
        b->setString(longest.c_str(), "longest", nullptr);
        b->setString(("x" + longest).c_str(), "longer", nullptr);
        EXPECT_TRUE(log.contains("refused to set 'longer'"));
        EXPECT_TRUE(log.contains("limit of 64 KiB in a text holding a character entity"));
        // 4 x 4095 more, then one past the whole file's limit.
        const std::string quarter(platform::kMaxPlistEntities / 4 - 1, '&');
        for (const char* key : {"e1", "e2", "e3", "e4"})
            b->setString(quarter.c_str(), key, "entities");
        // With the one of `longest`: 16383, 16384, then one past.
        b->setString("<>", "two", nullptr);
        b->setString(">", "one", nullptr);
        b->setString(">", "past", nullptr);
        EXPECT_TRUE(log.contains("refused to set 'past'"));
        EXPECT_TRUE(log.contains("limit of 16384 character entities"));
        b->save();
        EXPECT_FALSE(log.contains("Failed to save!"));
        auto back = kind.open(path());
        EXPECT_EQ(back->getString("", "longest", nullptr), longest);
        EXPECT_EQ(back->getString("", "e4", "entities"), quarter);
        EXPECT_EQ(back->getString("", "one", nullptr), ">");
        EXPECT_FALSE(back->hasKey("longer", nullptr));
        EXPECT_FALSE(back->hasKey("past", nullptr));
    }
}

TEST_F(StoreLimit, AStringOverTheWholeFileIsRefusedAndLaterSavesWork) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        zvtest::CapturedSystemLog log;
        auto b = kind.open(path());
        const std::string huge(platform::kMaxPlistBytes + 1, 'y');
        b->setString(huge.c_str(), "blob", nullptr);
        b->setData(storage::ByteVector(platform::kMaxPlistBytes, 1), "bytes", "g");
        b->setInt(3, "best", "scores");
        b->save();
        EXPECT_FALSE(log.contains("Failed to save!"));
        auto back = kind.open(path());
        EXPECT_EQ(back->getInt(0, "best", "scores"), 3);
        EXPECT_FALSE(back->hasKey("blob", nullptr));
        EXPECT_FALSE(back->hasKey("bytes", "g"));
    }
}

} // namespace
