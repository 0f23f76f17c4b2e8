// Built-in integrity data, generated at build time: the test's own data
// comes from tests/game/integrity/bundle the same way the program's comes
// from its bundle. A manifest changed by one byte is refused; with the
// matching manifest and a verified "lua" scheme the listed scripts load
// while an unlisted or changed script is refused; without "verify" any
// script loads; the table has every shipped path keyed lua://<path>.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "game/IntegrityData.h"
#include "game/support/ScriptBundle.h"
#include "resources/Files.h"
#include "script/LuaState.h"

namespace zv {
// Generated from the test bundle (see tests/CMakeLists.txt).
const IntegrityData& testIntegrityData();
} // namespace zv

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test bundle copied into the fixture's folder, where a test may change it.
class IntegrityTest : public test::ScriptBundle {
protected:
    void SetUp() override {
        ScriptBundle::SetUp();
        fs::copy(ZV_TEST_INTEGRITY_BUNDLE, root(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // The start-up sequence of the host, with the test's data.
    bool startUp() {
        engine::Files& files = engine::Files::get();
        if (!zv::checkManifestDigest("manifest.json", zv::testIntegrityData())) return false;
        files.loadManifest("manifest.json");
        files.setExpectedDigests(zv::buildScriptDigestTable(zv::testIntegrityData()));
        return true;
    }
    static bool readable(const std::string& path) {
        return engine::Files::get().getFile(engine::URI("lua", path)) != nullptr;
    }
};

TEST_F(IntegrityTest, ManifestChangedByOneByteIsRefused) {
    EXPECT_TRUE(zv::checkManifestDigest("manifest.json", zv::testIntegrityData()));
    const std::string manifest = readText(root() + "/manifest.json");
    for (const std::string& changed : {manifest + " ", manifest.substr(1), std::string()}) {
        file("manifest.json", changed);
        EXPECT_FALSE(zv::checkManifestDigest("manifest.json", zv::testIntegrityData()));
    }
    fs::remove(root() + "/manifest.json");
    EXPECT_FALSE(zv::checkManifestDigest("manifest.json", zv::testIntegrityData()));
}

TEST_F(IntegrityTest, VerifiedSchemeServesListedScriptsOnly) {
    script("extra.luc", "extra_loaded = true\n");      // not listed
    script("shared/pool.luc", "pool_loaded = true\n"); // listed, absent from the build
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(readable("engine.luc"));
    EXPECT_TRUE(readable("shared/class.luc"));
    EXPECT_FALSE(readable("extra.luc"));
    EXPECT_FALSE(readable("shared/pool.luc"));
    EXPECT_TRUE(logged("Files::getFile - lua://extra.luc failed hash check"));

    zv::installGameModuleBinder();
    ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
    run("ok = pcall(require, 'engine')\nextra = pcall(require, 'extra')");
    EXPECT_EQ(global("ok"), "true");
    EXPECT_EQ(global("engine_loaded"), "true");
    EXPECT_EQ(global("extra"), "false");
    EXPECT_EQ(global("extra_loaded"), "<nil>");

    script("shared/class.luc", "class_loaded = 'changed'\n");
    EXPECT_FALSE(readable("shared/class.luc"));
    EXPECT_TRUE(readable("engine.luc"));
}

TEST_F(IntegrityTest, UnverifiedSchemeServesAnyScript) {
    file("manifest.json",
         R"({"schemes": [{"scheme": "lua", "path": "lua", "mode": "r", "verify": false}]})");
    script("extra.luc", "extra_loaded = true\n");
    script("shared/class.luc", "class_loaded = 'changed'\n");
    EXPECT_FALSE(startUp());
    engine::Files::get().loadManifest("manifest.json");
    engine::Files::get().setExpectedDigests(zv::buildScriptDigestTable(zv::testIntegrityData()));
    EXPECT_TRUE(readable("extra.luc"));
    EXPECT_TRUE(readable("shared/class.luc"));
}

TEST_F(IntegrityTest, TableHoldsEveryShippedScriptWithItsDigest) {
    const zv::IntegrityData& data = zv::builtInIntegrityData();
    ASSERT_EQ(data.count, 115u);
    EXPECT_STREQ(data.scripts[0].path, "engine.luc");
    EXPECT_STREQ(data.scripts[114].path, "themes/pirates/enemies/swinger.luc");
    const auto table = zv::buildScriptDigestTable();
    ASSERT_EQ(table->size(), 115u) << "one key per listed script";
    for (const auto& [uri, digest] : *table) {
        EXPECT_EQ(uri.m_scheme, "lua");
        EXPECT_EQ(uri.getExtension(), "luc");
    }
    // Each listed script is found under its own URI with its own digest.
    for (size_t i = 0; i < data.count; ++i) {
        const auto found = table->find(engine::URI("lua", data.scripts[i].path));
        ASSERT_NE(found, table->end()) << data.scripts[i].path;
        EXPECT_TRUE(std::equal(found->second.begin(), found->second.end(), data.scripts[i].digest))
            << data.scripts[i].path;
    }
    const std::string builtInManifest =
        readText(fs::path(ZV_BUILT_IN_INTEGRITY_BUNDLE) / "manifest.json");
    const engine::Digest manifestDigest =
        engine::md5(builtInManifest.data(), builtInManifest.size());
    EXPECT_TRUE(std::equal(manifestDigest.begin(), manifestDigest.end(), data.manifest));

    // A listed script the bundle has carries its digest; one it lacks, zeros.
    const zv::IntegrityData& test = zv::testIntegrityData();
    ASSERT_EQ(test.count, 115u);
    const auto testTable = zv::buildScriptDigestTable(test);
    const fs::path lua = fs::path(ZV_TEST_INTEGRITY_BUNDLE) / "lua";
    for (const auto& [uri, digest] : *testTable) {
        SCOPED_TRACE(uri.m_path);
        const fs::path path = lua / uri.m_path;
        engine::Digest expected{};
        if (fs::exists(path)) {
            const std::string text = readText(path);
            expected = engine::md5(text.data(), text.size());
        }
        EXPECT_EQ(digest, expected);
    }
    EXPECT_NE(testTable->at(engine::URI("lua", "engine.luc")), engine::Digest{});
}

} // namespace
