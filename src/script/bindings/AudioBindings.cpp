/*
 * Exposes the audio front and its sound and music services to Lua through luabind. Small free
 * functions turn each overloaded getter/setter pair of the engine (such as sound_on() and
 * sound_on(bool)) into two plain functions that luabind can take as a property. A pointer to an
 * overloaded member name alone would be ambiguous. Each bind function registers one class, and
 * bindAudio joins them in the order Audio, SoundService, SoundHandle, MusicService, Song,
 * SoundOptions. Audio and the two services bind no constructor, so scripts reach them through
 * Audio.get() and its sound and music properties.
 */
#include "script/bindings/AudioBindings.h"

#include <string>

#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

#include "engine/URI.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MusicService.h"
#include "engine/audio/Song.h"
#include "engine/audio/SoundHandle.h"
#include "engine/audio/SoundOptions.h"
#include "engine/audio/SoundService.h"
#include "engine/math/Vector3.h"
#include "script/bindings/CheckedInt.h"

namespace lua {

namespace {

using engine::Audio;
using engine::MusicService;
using engine::Song;
using engine::SoundHandle;
using engine::SoundHandlePtr;
using engine::SoundOptions;
using engine::SoundService;
using engine::URI;
using V3f = Vector3<float>;

// Registered as a static function in Audio's class scope. Since Audio has no constructor bound,
// this call is how scripts obtain the front.
Audio* audioGet() {
    return Audio::get();
}
// sound_on here and music_on below each become a getter and setter pair for one read/write
// property.
bool soundOn(const Audio& audio) {
    return audio.sound_on();
}
void setSoundOn(Audio& audio, bool value) {
    audio.sound_on(value);
}
bool musicOn(const Audio& audio) {
    return audio.music_on();
}
void setMusicOn(Audio& audio, bool value) {
    audio.music_on(value);
}
// Neither music nor sound has a setter bound, so both properties are read-only in scripts.
MusicService* music(Audio& audio) {
    return audio.music();
}
SoundService* sound(Audio& audio) {
    return audio.sound();
}

// Two C++ functions share the script name precache. luabind chooses by argument types: two strings
// select this pattern form, and a URI value selects the single-resource form below.
void precacheMatching(SoundService& service, const std::string& scheme,
                      const std::string& pattern) {
    service.precache(scheme, pattern);
}
void precacheOne(SoundService& service, const URI& uri) {
    service.precache(uri);
}
// play without options passes default-constructed SoundOptions. Both play forms build the URI from
// text, unlike precache and the other URI-taking methods.
SoundHandlePtr play(SoundService& service, const std::string& uri) {
    return service.play(URI(uri), SoundOptions());
}
SoundHandlePtr playWith(SoundService& service, const std::string& uri,
                        const SoundOptions& options) {
    return service.play(URI(uri), options);
}

// Each handle accessor forwards to the matching overload of SoundHandle. playing has only a
// getter, so it stays read-only.
float volume(const SoundHandle& handle) {
    return handle.volume();
}
void setVolume(SoundHandle& handle, float value) {
    handle.volume(value);
}
float pitch(const SoundHandle& handle) {
    return handle.pitch();
}
void setPitch(SoundHandle& handle, float value) {
    handle.pitch(value);
}
bool loops(const SoundHandle& handle) {
    return handle.loops();
}
void setLoops(SoundHandle& handle, bool value) {
    handle.loops(value);
}
V3f position(const SoundHandle& handle) {
    return handle.position();
}
void setPosition(SoundHandle& handle, const V3f& value) {
    handle.position(value);
}
float priority(const SoundHandle& handle) {
    return handle.priority();
}
void setPriority(SoundHandle& handle, float value) {
    handle.priority(value);
}
bool playing(const SoundHandle& handle) {
    return handle.playing();
}

bool playlistLoops(const MusicService& music) {
    return music.playlist_loops();
}
void setPlaylistLoops(MusicService& music, bool value) {
    music.playlist_loops(value);
}

// Read as a plain int but written through CheckedInt. A NaN from the script raises a Lua error,
// fractions truncate toward zero and huge values clamp before the store. For example, 2.7 stores 2
// and -1.5 stores -1.
int occurences(const SoundOptions& options) {
    return options.occurences;
}
void setOccurences(SoundOptions& options, CheckedInt value) {
    options.occurences = value;
}

// The .scope block places get in the class table, so scripts call Audio.get() on the class, not on
// an instance.
luabind::scope bindAudioFront() {
    return luabind::class_<Audio>("Audio")
        .scope[luabind::def("get", &audioGet)]
        .property("sound_on", &soundOn, &setSoundOn)
        .property("music_on", &musicOn, &setMusicOn)
        .property("music", &music)
        .property("sound", &sound)
        .def("suspendAll", &Audio::suspendAll)
        .def("resumeAll", &Audio::resumeAll);
}

luabind::scope bindSoundService() {
    return luabind::class_<SoundService>("SoundService")
        .def("precache", &precacheMatching)
        .def("precache", &precacheOne)
        .def("play", &play)
        .def("play", &playWith)
        .def("setListenerPosition", &SoundService::setListenerPosition)
        .def("suspend", &SoundService::suspend)
        .def("resume", &SoundService::resume)
        .def("getOccurences", &SoundService::getOccurences)
        .def("unloadSound", &SoundService::unloadSound)
        .def("unloadSounds", &SoundService::unloadSounds);
}

// SoundHandlePtr is the holder type, so every handle a script receives from play is held through
// that pointer type.
luabind::scope bindSoundHandle() {
    return luabind::class_<SoundHandle, SoundHandlePtr>("SoundHandle")
        .def("invalidate", &SoundHandle::invalidate)
        .def("stop", &SoundHandle::stop)
        .property("volume", &volume, &setVolume)
        .property("pitch", &pitch, &setPitch)
        .property("loops", &loops, &setLoops)
        .property("position", &position, &setPosition)
        .property("priority", &priority, &setPriority)
        .property("playing", &playing);
}

luabind::scope bindMusicService() {
    return luabind::class_<MusicService>("MusicService")
        .def("addToPlaylist", &MusicService::addToPlaylist)
        .def("clearPlaylist", &MusicService::clearPlaylist)
        .def("next", &MusicService::next)
        .def("play", &MusicService::play)
        .def("pause", &MusicService::pause)
        .def("stop", &MusicService::stop)
        .property("playlist_loops", &playlistLoops, &setPlaylistLoops)
        .def("suspend", &MusicService::suspend)
        .def("resume", &MusicService::resume);
}

// Song's three fields are bound read-write directly. The three-argument constructor takes URI
// text, the loop flag and the volume.
luabind::scope bindSong() {
    return luabind::class_<Song>("Song")
        .def(luabind::constructor<>())
        .def(luabind::constructor<const std::string&, bool, float>())
        .def_readwrite("uri", &Song::uri)
        .def_readwrite("loops", &Song::loops)
        .def_readwrite("volume", &Song::volume);
}

// The constructor's third argument is a CheckedInt, which converts implicitly to int. Construction
// therefore applies the same NaN refusal, truncation and clamping as the occurences setter.
luabind::scope bindSoundOptions() {
    return luabind::class_<SoundOptions>("SoundOptions")
        .def(luabind::constructor<>())
        .def(luabind::constructor<bool, float, CheckedInt>())
        .def_readwrite("loops", &SoundOptions::loops)
        .def_readwrite("priority", &SoundOptions::priority)
        .property("occurences", &occurences, &setOccurences);
}

} // namespace

// Joins the six class scopes into one, so the caller registers all audio classes together.
luabind::scope bindAudio() {
    return bindAudioFront(), bindSoundService(), bindSoundHandle(), bindMusicService(), bindSong(),
           bindSoundOptions();
}

} // namespace lua
