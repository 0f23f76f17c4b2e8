#pragma once
// Start-up step "audio": makes the process-wide audio front (engine::Audio)
// play through the desktop's sound device (OpenAL) and keep its switches in
// the standard preferences. Call once, before the first engine::Audio::get();
// later calls change nothing.

namespace platform {

void installDesktopAudio();

} // namespace platform
