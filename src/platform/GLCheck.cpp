/*
 * Turns GL error codes into text and reads the current context's version string, flags and profile
 * to decide whether it can draw with the fixed-function pipeline.
 */
#include "platform/GLCheck.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

namespace platform {

std::string glErrorText(unsigned error) {
    switch (error) {
    case GL_NO_ERROR:
        return "no error";
    case GL_INVALID_ENUM:
        return "invalid enumerant";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case GL_STACK_OVERFLOW:
        return "stack overflow";
    case GL_STACK_UNDERFLOW:
        return "stack underflow";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    case GL_TABLE_TOO_LARGE:
        return "table too large";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "invalid framebuffer operation";
    default: {
        char text[40];
        // Codes outside the switch are printed in hex, for example 0x1234 gives "unknown GL error
        // 0x1234"; 40 bytes hold the prefix plus any 32-bit value.
        std::snprintf(text, sizeof text, "unknown GL error 0x%04x", error);
        return text;
    }
    }
}

bool isFixedFunctionContext() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // A null string (no current context) and any OpenGL ES context both count as having no
    // fixed-function pipeline.
    if (!version || std::strncmp(version, "OpenGL ES", 9) == 0) return false;
    int major = 0;
    int minor = 0;
    // A desktop string begins with major.minor, so "4.6.0 ..." gives 4 and 6; a string that does
    // not parse gives false.
    if (std::sscanf(version, "%d.%d", &major, &minor) != 2 || major < 1) return false;
    if (major >= 3) {
        GLint flags = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        // Context flags exist only from 3.0, so older versions skip this query.
        if (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) return false;
    }
    // Profiles exist only from 3.2: a 3.1 context skips this query, while a 3.3 core context
    // returns false here.
    if (major > 3 || (major == 3 && minor >= 2)) {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        if (profile & GL_CONTEXT_CORE_PROFILE_BIT) return false;
    }
    return true;
}

} // namespace platform
