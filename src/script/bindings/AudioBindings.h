#pragma once
// The script classes of sound and music, over the audio front
// (engine::Audio) and its services. None has casts.
//
// - Audio: no constructor; Audio.get() gives the process-wide front (never
//   deleted). sound_on, music_on: read/write booleans (persisted); sound,
//   music: the services (read-only); suspendAll(), resumeAll().
// - SoundService: precache(scheme, pattern), precache(URI),
//   play(text [, SoundOptions]) -> SoundHandle (the text is "scheme://path";
//   without options: no loop, priority 0, no copy limit),
//   setListenerPosition(v3f), suspend(), resume(), getOccurences(URI),
//   unloadSound(URI), unloadSounds(scheme, pattern).
// - SoundHandle: shared with the service; invalidate(), stop(); volume,
//   pitch, loops, position (v3f), priority: read/write; playing: read-only.
//   Once its source plays something else it answers neutral values.
// - MusicService: addToPlaylist(Song), clearPlaylist(), next(), play(),
//   pause(), stop(), playlist_loops (read/write), suspend(), resume().
// - Song(), Song(text, loops, volume): uri (URI), loops, volume.
// - SoundOptions(), SoundOptions(loops, priority, occurences): loops,
//   priority, occurences (an integer: NaN is refused with a Lua error,
//   fractions truncated, huge values clamped).
// Wrong argument types raise "No matching overload found, candidates:".
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindAudio();

} // namespace lua
