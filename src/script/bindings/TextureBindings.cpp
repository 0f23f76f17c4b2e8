/*
 * Registers the texture types with luabind. Texture is held by shared_ptr and carries its enum
 * constants and a nested Options class. TextureInstance and AnimatedTextureInstance go through
 * bindClass, and the Textures cache is reached through a static get. Small free functions adapt
 * engine members that scripts cannot use directly: enums leave as int and enter through IntArg,
 * URIs leave as text, and the raw instance from the cache is wrapped in ScriptPtr so the script
 * value owns it. bindTextures joins the four registrations into one scope, with bases before
 * subclasses.
 */
#include "script/bindings/TextureBindings.h"

#include <algorithm>
#include <memory>
#include <string>

#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

#include "engine/URI.h"
#include "resources/AnimatedTextureInstance.h"
#include "resources/Texture.h"
#include "resources/TextureInstance.h"
#include "resources/Textures.h"
#include "script/BindClass.h"
#include "script/bindings/CheckedInt.h"

namespace lua {

namespace {

using engine::AnimatedTextureInstance;
using engine::Texture;
using engine::TextureInstance;
using engine::Textures;
using Options = Texture::Options;
using State = AnimatedTextureInstance::State;
// Numbers given for the texture enumerations: every integer is taken, the
// engine decides what an unknown value means.
using FormatArg = IntArg<Texture::Format>;

// Calls getURI on the URI, so the script receives a plain string rather than a URI object.
std::string textureURI(const Texture& texture) {
    return texture.getURI().getURI();
}

// The enum leaves as a plain int, which scripts compare against the bound Format constants.
int optionsFormat(const Options& options) {
    return options.format;
}
void setOptionsFormat(Options& options, FormatArg format) {
    options.format = format;
}

// A null texture gives an empty string instead of being dereferenced.
std::string instanceURI(const TextureInstance& instance) {
    const engine::TexturePtr& texture = instance.getTexture();
    return texture ? texture->getURI().getURI() : std::string();
}
engine::TexturePtr instanceTexture(const TextureInstance& instance) {
    return instance.getTexture();
}
int wrap(const TextureInstance& instance) {
    return instance.wrap();
}
void setWrap(TextureInstance& instance, IntArg<Texture::Wrap> mode) {
    instance.wrap(mode);
}
int filter(const TextureInstance& instance) {
    return instance.filter();
}
void setFilter(TextureInstance& instance, IntArg<Texture::Filter> mode) {
    instance.filter(mode);
}

void resetTo(AnimatedTextureInstance& instance, const State& state) {
    instance.reset(state);
}
void resetToStart(AnimatedTextureInstance& instance) {
    instance.reset();
}
// Returned as double because every uint32_t fits exactly in a double, which a float cannot hold
// above 2^24.
double keyFrame(const State& state) {
    return state.key_frame;
}
void setKeyFrame(State& state, float value) {
    // std::max turns any negative result of checkedInt into 0 before the cast to uint32_t, so a
    // negative key frame stores 0 instead of wrapping to a huge unsigned frame.
    state.key_frame = static_cast<uint32_t>(std::max(0, checkedInt(value, "State.key_frame")));
}

Textures& textures() {
    return Textures::get();
}
void precache(Textures& cache, const engine::URI& uri, const Options& options) {
    cache.precache(uri, options);
}
// The instance belongs to the returned script value (nil when none loads).
ScriptPtr<TextureInstance> getTexture(Textures& cache, const std::string& name,
                                      const Options& options) {
    // The name is parsed into engine::URI here, so this member accepts a plain string, while
    // precache and destroyTexture need a URI value.
    return ScriptPtr<TextureInstance>(cache.getTexture(engine::URI(name), options));
}
void destroyTexture(Textures& cache, const engine::URI& uri) {
    cache.destroyTexture(uri);
}

// Const views tied to the texture's script value (argument 1).
const auto kTiedToTexture = luabind::dependency(luabind::result, boost::arg<1>());

luabind::scope bindTexture() {
    // The shared_ptr holder lets a Texture held by a script keep its share of the texture. Each
    // getter carries kTiedToTexture, so its result keeps argument 1, the texture's script value,
    // alive.
    return luabind::class_<Texture, std::shared_ptr<Texture>>("Texture")
        .enum_("Format")[luabind::value("Format_RGBA", Texture::Format_RGBA),
                         luabind::value("Format_RGB", Texture::Format_RGB),
                         luabind::value("Format_GrayAlpha", Texture::Format_GrayAlpha),
                         luabind::value("Format_Gray", Texture::Format_Gray),
                         luabind::value("Format_Alpha", Texture::Format_Alpha),
                         luabind::value("Format_Auto", Texture::Format_Auto)]
        .enum_("Wrap")[luabind::value("Wrap_ClampToEdge", Texture::Wrap_ClampToEdge),
                       luabind::value("Wrap_Repeat", Texture::Wrap_Repeat)]
        .enum_("Filter")[luabind::value("Filter_Nearest", Texture::Filter_Nearest),
                         luabind::value("Filter_Linear", Texture::Filter_Linear)]
        .def("getURI", &textureURI)
        .def("getSize", &Texture::getSize, kTiedToTexture)
        .def("getMemorySize", &Texture::getMemorySize, kTiedToTexture)
        .def("getOptions", &Texture::getOptions, kTiedToTexture)
        .scope[luabind::class_<Options>("Options")
                   .def(luabind::constructor<>())
                   .def(luabind::constructor<FormatArg>())
                   .def(luabind::constructor<FormatArg, bool>())
                   .property("format", &optionsFormat, &setOptionsFormat)
                   .def_readwrite("mipmaps", &Options::mipmaps)];
}

// The State class goes in with add_inner_scope: the `scope` member of the
// class_ that bindClass returns refers to the copied-from object.
luabind::scope bindAnimatedTextureInstance() {
    auto cls = bindClass<AnimatedTextureInstance, TextureInstance>("AnimatedTextureInstance");
    // Two reset overloads: luabind calls resetTo when a State is passed and resetToStart when no
    // argument is given.
    cls.def("getState", &AnimatedTextureInstance::getState)
        .def("reset", &resetTo)
        .def("reset", &resetToStart)
        .def("pause", &AnimatedTextureInstance::pause)
        .def("resume", &AnimatedTextureInstance::resume);
    luabind::scope state = luabind::class_<State>("State")
                               .def(luabind::constructor<>())
                               .def_readwrite("animation", &State::animation)
                               .property("key_frame", &keyFrame, &setKeyFrame)
                               .def_readwrite("timer", &State::timer)
                               .def_readwrite("paused", &State::paused);
    cls.add_inner_scope(state);
    // The class_ is moved out as the returned scope, and the State inner scope attached above goes
    // with it.
    return std::move(cls);
}

} // namespace

// Each base is registered before its subclass: TextureInstance, on class_base, comes before
// AnimatedTextureInstance. get sits in the Textures class scope, so scripts call Textures.get()
// and then the cache methods on its result.
luabind::scope bindTextures() {
    return bindTexture(),
           bindClass<TextureInstance, engine::class_base>("TextureInstance")
               .property("uri", &instanceURI)
               .def("getTexture", &instanceTexture)
               .property("wrap", &wrap, &setWrap)
               .property("filter", &filter, &setFilter)
               .def("bind", &TextureInstance::bind),
           bindAnimatedTextureInstance(),
           luabind::class_<Textures>("Textures")
               .scope[luabind::def("get", &textures)]
               .def("precache", &precache)
               .def("getTexture", &getTexture)
               .def("destroyTexture", &destroyTexture)
               .def("destroyDead", &Textures::destroyDead);
}

} // namespace lua
