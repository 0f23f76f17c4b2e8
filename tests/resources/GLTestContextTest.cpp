// The headless GL context the drawing tests stand on: fixed function works
// and pixels read back.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "support/GLTestContext.h"

namespace {

TEST(GLTestContext, ClearsAndDrawsWithFixedFunction) {
    test::GLTestContext gl(32, 32);
    ASSERT_TRUE(gl.ok()) << gl.error();
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(test::near(gl.readPixel(0, 0), 0, 0, 255, 255));

    // A red quad over the right half.
    const float quad[] = {0, -1, 1, -1, 1, 1, 0, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, quad);
    glColor4f(1, 0, 0, 1);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_TRUE(test::near(gl.readPixel(24, 16), 255, 0, 0, 255));
    EXPECT_TRUE(test::near(gl.readPixel(8, 16), 0, 0, 255, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
