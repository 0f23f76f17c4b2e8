/*
 * Clears the current framebuffer's colour buffer to opaque black.
 */
#include "platform/BackgroundView.h"

#include <GL/gl.h>

namespace platform {

void BackgroundView::draw() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace platform
