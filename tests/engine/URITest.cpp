#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/URI.h"

namespace {

using engine::URI;

TEST(URI, ParsesTheTextForm) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* path;
        bool valid;
    };
    const Case cases[] = {
        {"lua://scripts/main.luc", "lua", "scripts/main.luc", true},
        {"a://b://c", "a", "b://c", true}, // later separators belong to the path
        {"no-separator", "", "", false},
        {"://x", "", "x", false},
        {"x://", "x", "", false},
        {"", "", "", false},
        {"builtin://white", "builtin", "white", true},
    };
    for (const Case& c : cases) {
        const URI uri(c.text);
        EXPECT_EQ(uri.m_scheme, c.scheme) << c.text;
        EXPECT_EQ(uri.m_path, c.path) << c.text;
        EXPECT_EQ(uri.isValid(), c.valid) << c.text;
        // The std::string constructor parses the same way as the char pointer one.
        EXPECT_EQ(URI(std::string(c.text)), uri) << c.text;
    }
    EXPECT_EQ(URI("lua://scripts/main.luc").getURI(), "lua://scripts/main.luc");
    // Invalid text keeps no parts, so only the bare separator comes back.
    EXPECT_EQ(URI("no-separator").getURI(), "://");
}

TEST(URI, NullTextIsEmpty) {
    const URI uri(static_cast<const char*>(nullptr));
    EXPECT_FALSE(uri.isValid());
    EXPECT_EQ(uri.getURI(), "://");
}

TEST(URI, TwoPartConstructorStoresThePartsUnchecked) {
    // The two-part constructor does not split the path's own separator.
    const URI uri("font", "a://b");
    EXPECT_EQ(uri.m_scheme, "font");
    EXPECT_EQ(uri.m_path, "a://b");
    EXPECT_EQ(uri.getURI(), "font://a://b");
}

TEST(URI, ExtensionIsTheTextAfterTheLastDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"t://images/hero.big.png", "png"},
        {"t://a.", ""},
        {"t://a", ""},
        {"t://dir.d/file", "d/file"}, // does not stop at a slash
        {"t://.hidden", "hidden"},
        {"t://x.tar.gz", "gz"},
        {"t://caf\xc3\xa9.jpg", "jpg"},
    };
    for (const auto& [text, extension] : cases)
        EXPECT_EQ(URI(text).getExtension(), extension) << text;
    EXPECT_EQ(URI().getExtension(), "");
}

TEST(URI, OrdersBySchemeThenPath) {
    std::vector<URI> uris = {URI("b://a"), URI("a://z"), URI("a://b"), URI("a://b/c"), URI("b://")};
    std::sort(uris.begin(), uris.end());
    std::vector<std::string> texts;
    for (const URI& u : uris)
        texts.push_back(u.getURI());
    EXPECT_EQ(texts, (std::vector<std::string>{"a://b", "a://b/c", "a://z", "b://", "b://a"}));
    EXPECT_FALSE(URI("a://b") < URI("a://b"));
    EXPECT_NE(URI("a://b"), URI("a://c"));
}

} // namespace
