/*
 * Renders into an offscreen framebuffer object that holds a colour renderbuffer and a depth
 * renderbuffer, then copies the picture into a framebuffer that stands for the window. The GL
 * entry points are looked up through SDL once for the whole process. If any of them is missing,
 * every method returns false or does nothing. begin creates the objects, or recreates them when
 * the size changes, and binds them. end and copyTo bind the window's framebuffer again, and copyTo
 * also scales the colour picture into a rectangle. release deletes the objects.
 */
#include "platform/OffscreenTarget.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include "system/SystemLog.h"

namespace platform {

namespace {

// complete is true only when all ten entry points were found.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    bool complete = false;
};

// Casts SDL's untyped pointer to the exact function pointer type of the field it fills; the field
// is null when the name is not found.
template <class F>
void lookUp(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// Looked up once, with the first context (the process has one).
const FramebufferCalls& calls() {
    // The lambda runs on the first call only; every later call returns this same table.
    static const FramebufferCalls table = [] {
        FramebufferCalls t;
        lookUp(t.genFramebuffers, "glGenFramebuffers");
        lookUp(t.deleteFramebuffers, "glDeleteFramebuffers");
        lookUp(t.bindFramebuffer, "glBindFramebuffer");
        lookUp(t.genRenderbuffers, "glGenRenderbuffers");
        lookUp(t.deleteRenderbuffers, "glDeleteRenderbuffers");
        lookUp(t.bindRenderbuffer, "glBindRenderbuffer");
        lookUp(t.renderbufferStorage, "glRenderbufferStorage");
        lookUp(t.framebufferRenderbuffer, "glFramebufferRenderbuffer");
        lookUp(t.checkFramebufferStatus, "glCheckFramebufferStatus");
        lookUp(t.blitFramebuffer, "glBlitFramebuffer");
        // A single missing entry, such as the blit alone, disables the target entirely, because
        // copyTo cannot work without it.
        t.complete = t.genFramebuffers && t.deleteFramebuffers && t.bindFramebuffer &&
                     t.genRenderbuffers && t.deleteRenderbuffers && t.bindRenderbuffer &&
                     t.renderbufferStorage && t.framebufferRenderbuffer &&
                     t.checkFramebufferStatus && t.blitFramebuffer;
        // Logged once, because the table is built once.
        if (!t.complete) systemLog("GL has no framebuffer objects: fullscreen draws unscaled");
        return t;
    }();
    return table;
}

} // namespace

OffscreenTarget::~OffscreenTarget() {
    // The context may be gone by now; GL objects die with it.
}

bool OffscreenTarget::isAvailable() {
    return calls().complete;
}

bool OffscreenTarget::begin(int width, int height) {
    const FramebufferCalls& gl = calls();
    // begin(0, 600) returns false and leaves any existing objects and the current binding as they
    // were.
    if (!gl.complete || width <= 0 || height <= 0) return false;
    // Calling begin(800, 600) twice creates the objects once; a later begin(1024, 768) deletes
    // them and creates new ones. A zero framebuffer covers both the first call and a call after
    // release.
    if (m_framebuffer == 0 || width != m_width || height != m_height) {
        // Deleting the old names first keeps a resize from leaking them.
        release();
        gl.genFramebuffers(1, &m_framebuffer);
        gl.genRenderbuffers(1, &m_colour);
        gl.genRenderbuffers(1, &m_depth);
        gl.bindRenderbuffer(GL_RENDERBUFFER, m_colour);
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl.bindRenderbuffer(GL_RENDERBUFFER, m_depth);
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
        gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        // The status is read while the new framebuffer is bound, since the check applies to the
        // current binding.
        const GLenum status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
        // Binding 0 here means a failed creation leaves draws going to the window's own
        // framebuffer.
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            systemLog("offscreen target %dx%d incomplete (0x%x)", width, height, status);
            // release zeroes the names and sizes, so the next begin tries again from scratch.
            release();
            return false;
        }
        // The sizes are stored only on success, so they always describe the objects that exist.
        m_width = width;
        m_height = height;
    }
    // The framebuffer is bound on every begin, whether the objects are new or reused.
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return true;
}

void OffscreenTarget::end(unsigned window) {
    const FramebufferCalls& gl = calls();
    if (gl.complete) gl.bindFramebuffer(GL_FRAMEBUFFER, window);
}

void OffscreenTarget::copyTo(int x, int y, int width, int height, unsigned window) {
    const FramebufferCalls& gl = calls();
    if (!gl.complete || m_framebuffer == 0) return;
    // Only colour is copied, from the whole target into the rectangle, with nearest-pixel scaling.
    // For example, a 320x240 target copied to (80, 0, 640, 480) has each pixel doubled.
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
    gl.blitFramebuffer(0, 0, m_width, m_height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
    // Binds `window` for both reading and drawing, so later draws and reads go there.
    gl.bindFramebuffer(GL_FRAMEBUFFER, window);
}

void OffscreenTarget::release() {
    const FramebufferCalls& gl = calls();
    // Without the entry points, begin never created any names, so there is nothing to delete.
    if (!gl.complete) return;
    if (m_framebuffer) gl.deleteFramebuffers(1, &m_framebuffer);
    if (m_colour) gl.deleteRenderbuffers(1, &m_colour);
    if (m_depth) gl.deleteRenderbuffers(1, &m_depth);
    // Zeroed names and sizes make a repeated release harmless and force begin to recreate the
    // objects.
    m_framebuffer = m_colour = m_depth = 0;
    m_width = m_height = 0;
}

} // namespace platform
