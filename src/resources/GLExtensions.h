#pragma once
// Questions about the OpenGL implementation's extensions. The extension list
// is read from the current context the first time it is asked for and kept
// for the life of the process; while no context is current it cannot be read,
// every answer is false and nothing is kept, so the first call made with a
// context decides. Main thread only (the thread that owns the context).

namespace engine {

// True when `name` occurs anywhere in `list` as a plain substring (so
// "GL_EXT_foo" also matches "GL_EXT_foo_bar"). False when either is null or
// `name` is empty.
bool hasGLExtensionIn(const char* list, const char* name);

// hasGLExtensionIn over the current context's extension list.
bool hasGLExtension(const char* name);

// True when `list` names "GL_ARB_texture_non_power_of_two" or
// "GL_APPLE_texture_2D_limited_npot" (substring matches).
bool isNonPowerOfTwoSupportedIn(const char* list);

// Whether textures whose sides are not powers of two can be made, from the
// current context's extension list. Fixed by the first call that finds a
// context; false (and not kept) before that.
bool isNonPowerOfTwoSupported();

} // namespace engine
