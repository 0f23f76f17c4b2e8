#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "system/GLDriverTeardown.h"

using namespace platform;

namespace {

// Draws a textured square in `variant`'s texture environment, fog, alpha
// test and blend mode: each of the 60 variants makes the software driver
// build shaders of its own, and queue their writes to its disk cache.
void drawVariant(int variant) {
    static const GLenum kEnvModes[] = {GL_MODULATE, GL_REPLACE, GL_DECAL, GL_BLEND, GL_ADD};
    static const GLenum kBlendTargets[] = {GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_SRC_COLOR};
    const GLubyte texels[4 * 4] = {255, 0, 0,   255, 0,   255, 0,   128,
                                   0,   0, 255, 255, 255, 255, 255, 0};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(kEnvModes[variant % 5]));
    if ((variant / 5) % 2)
        glEnable(GL_FOG);
    else
        glDisable(GL_FOG);
    if ((variant / 10) % 2)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.25f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, kBlendTargets[(variant / 20) % 3]);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-0.5f, -0.5f);
    glTexCoord2f(1, 0);
    glVertex2f(0.5f, -0.5f);
    glTexCoord2f(1, 1);
    glVertex2f(0.5f, 0.5f);
    glTexCoord2f(0, 1);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    glFlush();
    glDeleteTextures(1, &texture);
}

// What a program does over its life: several windows with contexts, made
// one after another, each registering the teardown again as the window code
// does, then a normal exit with the last one still drawing. Exits 0 when every step worked;
// the exit handlers (the teardown, and the leak check of the sanitizer
// build, which aborts on a leak) run after.
[[noreturn]] void drawInSeveralContextsThenExit(int contexts) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0) std::_Exit(2);
    tearDownGLDriverAtExit();
    for (int i = 0; i < contexts; ++i) {
        SDL_Window* window =
            SDL_CreateWindow("teardown", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) std::_Exit(3);
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) std::_Exit(4);
        tearDownGLDriverAtExit();
        SDL_GL_MakeCurrent(window, context);
        drawVariant(i);
        if (i + 1 == contexts) {
            // The last one draws every variant and the program ends at
            // once, its context still alive, new shaders still being
            // written to the cache.
            for (int variant = 0; variant < 60; ++variant)
                drawVariant(variant);
            std::exit(0);
        }
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }
    std::exit(0);
}

} // namespace

// The driver's own exit handlers, registered as its first context is made,
// stop its work queues and drop what is still queued, such as the writes of
// new shaders to its disk cache: the teardown must run before them, once,
// however many contexts registered it. A fresh cache folder makes every
// shader new, so that writes are still queued at exit. Whether they are
// depends on the machine's speed: with the teardown registered only before
// the first context, the leak checker of the sanitizer build reported the
// dropped writes' buffers in about three runs of a program in five, so the
// program runs twice.
TEST(GLDriverTeardown, ExitAfterSeveralContextsIsCleanWithWritesToAFreshShaderCache) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < 2; ++run) {
        char folder[] = "/tmp/zv-shader-cache-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        setenv("MESA_SHADER_CACHE_DIR", folder, 1);
        EXPECT_EXIT(drawInSeveralContextsThenExit(3), ::testing::ExitedWithCode(0), "")
            << "run " << run;
        unsetenv("MESA_SHADER_CACHE_DIR");
        std::filesystem::remove_all(folder);
    }
}
