// Extension questions: the plain substring rule on a given list, and the live
// answers from a real context, read once per process.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>

#include "resources/GLExtensions.h"
#include "support/GLTestContext.h"

namespace {

TEST(GLExtensions, NameIsFoundAsAPlainSubstring) {
    struct Case {
        const char* list;
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"GL_A GL_B GL_C", "GL_B", true},
        {"GL_A GL_B GL_C", "GL_C", true},
        {"GL_A GL_B GL_C", "GL_D", false},
        {"GL_EXT_foo_bar", "GL_EXT_foo", true}, // no word boundaries
        {"GL_EXT_foo_bar", "foo_b", true},
        {"GL_EXT_foo", "GL_EXT_foo_bar", false},
        {"gl_ext_foo", "GL_EXT_foo", false}, // case matters
        {"", "GL_A", false},
        {nullptr, "GL_A", false},
        {"GL_A", nullptr, false},
        {"GL_A", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::hasGLExtensionIn(c.list, c.name), c.found)
            << (c.list ? c.list : "(null)") << " / " << (c.name ? c.name : "(null)");
}

TEST(GLExtensions, NonPowerOfTwoFromEitherExtension) {
    struct Case {
        const char* list;
        bool supported;
    };
    const Case cases[] = {
        {"GL_APPLE_texture_2D_limited_npot", true},
        {"GL_ARB_texture_non_power_of_two", true},
        {"GL_EXT_bgra GL_APPLE_texture_2D_limited_npot GL_EXT_abgr", true},
        {"GL_APPLE_texture_2D_limited_npot GL_ARB_texture_non_power_of_two", true},
        {"GL_ARB_texture_rectangle GL_EXT_texture_rectangle GL_NV_texture_rectangle", false},
        {"GL_ARB_texture_non_power", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::isNonPowerOfTwoSupportedIn(c.list), c.supported)
            << (c.list ? c.list : "(null)");
}

TEST(GLExtensions, LiveContextAnswersFromItsExtensionString) {
    test::GLTestContext gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(engine::isNonPowerOfTwoSupported(), engine::isNonPowerOfTwoSupportedIn(list));
    EXPECT_TRUE(engine::isNonPowerOfTwoSupported()); // Mesa has GL_ARB_texture_non_power_of_two
    EXPECT_TRUE(engine::hasGLExtension("GL_ARB_texture_non_power_of_two"));
    EXPECT_FALSE(engine::hasGLExtension("GL_ZV_no_such_extension"));
    EXPECT_FALSE(engine::hasGLExtension(nullptr));
}

// Without a current context the answers are false and are not kept: the first
// call with a context decides, and that answer then outlives the context.
// Runs in a fresh process so that no earlier test has fixed the answers.
TEST(GLExtensions, NoContextAnswersFalseAndDoesNotFixTheAnswer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int code = 0;
            if (engine::isNonPowerOfTwoSupported() ||
                engine::hasGLExtension("GL_ARB_texture_non_power_of_two"))
                code |= 1;
            {
                test::GLTestContext gl;
                if (!gl.ok() || !engine::isNonPowerOfTwoSupported()) code |= 2;
            }
            if (!engine::isNonPowerOfTwoSupported() ||
                !engine::hasGLExtension("GL_ARB_texture_non_power_of_two"))
                code |= 4;
            std::exit(code);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
