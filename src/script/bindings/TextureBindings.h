#pragma once
// Script view of textures, in registration order:
// - Texture (no base, no constructor, no casts; held by shared ownership, so
//   a texture a script holds outlives its cache entry): the constants
//   Format_RGBA 0, Format_RGB 1, Format_GrayAlpha 2, Format_Gray 3,
//   Format_Alpha 4, Format_Auto 5, Wrap_ClampToEdge 0, Wrap_Repeat 1,
//   Filter_Nearest 0, Filter_Linear 1; getURI() -> its URI as text;
//   getSize(), getMemorySize() -> v2i and getOptions() -> Options: const views
//   of the texture's own values (they cannot be changed), each keeping the
//   texture's script value, and so the texture, alive.
//   Texture.Options (value): Options() (Format_Auto, no mipmaps),
//   Options(format), Options(format, mipmaps); format (number) and mipmaps
//   (boolean).
// - TextureInstance (base class_base, no constructor): uri (read-only text
//   of its texture's URI, "" without a texture), getTexture() -> Texture,
//   wrap and filter (numbers), bind().
// - AnimatedTextureInstance (base TextureInstance, no constructor):
//   getState() -> a copy of its play position; reset(state), reset(),
//   pause(), resume(). AnimatedTextureInstance.State (value): State()
//   (animation "", key_frame 0, timer 0, paused false); animation (text),
//   key_frame, timer (numbers), paused (boolean).
// - Textures (no base, no constructor): Textures.get() -> the texture cache;
//   precache(URI, Options); getTexture(name, Options) -> a new instance (an
//   AnimatedTextureInstance when the texture has a sprite sheet) or nil;
//   destroyTexture(URI); destroyDead(). precache and destroyTexture take a
//   URI value only (a string raises "No matching overload found").
// TextureInstance and AnimatedTextureInstance also have fast_cast /
// exact_cast.
//
// Ownership: getTexture's instance belongs to the script value it returns:
// when that value is collected the instance is deleted and its share of the
// texture released. An instance read from an actor stays the actor's; once
// the actor replaces or drops it, using the script value raises "attempt to
// use a deleted TextureInstance" (so does any value of a deleted instance).
//
// Numbers: formats, modes and key frames are truncated to integers; NaN
// raises. A format outside the enumeration fails the upload, a mode outside
// it binds as the default, a negative key frame is 0.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindTextures();

} // namespace lua
