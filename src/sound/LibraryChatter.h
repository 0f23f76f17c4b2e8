#pragma once
// The sound libraries' own diagnostics stay off the terminal: without a
// sound card libasound writes a page of "ALSA lib ..." lines and
// openal-soft its "AL lib: (EE) ..." lines, before the one line the program
// itself means to say ("Error initializing audio session! ..."), which is
// not touched.
//
// openal-soft's log level is set to none unless the user set
// ALSOFT_LOGLEVEL (then theirs holds); libasound, when it can be loaded,
// gets an error handler that discards. Call before the first OpenAL call;
// calling again does nothing. Main thread only.

namespace platform {

void quietSoundLibraries();

} // namespace platform
