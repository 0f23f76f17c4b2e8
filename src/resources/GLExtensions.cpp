#include "resources/GLExtensions.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <string>

namespace engine {

namespace {

// The extension list of the context, space-separated; null while none has
// been read. A compatibility context answers glGetString(GL_EXTENSIONS); a
// context that does not is asked name by name.
const std::string* extensionList() {
    static std::string list;
    static bool loaded = false;
    if (loaded) return &list;
    if (const GLubyte* all = glGetString(GL_EXTENSIONS)) {
        list = reinterpret_cast<const char*>(all);
        loaded = true;
        return &list;
    }
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        if (const GLubyte* name = glGetStringi(GL_EXTENSIONS, GLuint(i))) {
            list += reinterpret_cast<const char*>(name);
            list += ' ';
        }
    }
    loaded = count > 0;
    return loaded ? &list : nullptr;
}

} // namespace

bool hasGLExtensionIn(const char* list, const char* name) {
    return list && name && *name && std::strstr(list, name) != nullptr;
}

bool hasGLExtension(const char* name) {
    const std::string* list = extensionList();
    return list && hasGLExtensionIn(list->c_str(), name);
}

bool isNonPowerOfTwoSupportedIn(const char* list) {
    return hasGLExtensionIn(list, "GL_ARB_texture_non_power_of_two") ||
           hasGLExtensionIn(list, "GL_APPLE_texture_2D_limited_npot");
}

bool isNonPowerOfTwoSupported() {
    static int answer = -1; // -1 until a context has answered
    if (answer < 0) {
        const std::string* list = extensionList();
        if (!list) return false;
        answer = isNonPowerOfTwoSupportedIn(list->c_str()) ? 1 : 0;
    }
    return answer == 1;
}

} // namespace engine
