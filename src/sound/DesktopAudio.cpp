#include "sound/DesktopAudio.h"

#include <memory>

#include "engine/audio/Audio.h"
#include "sound/OpenAlBackend.h"
#include "sound/UserDefaultsAudioSettings.h"

namespace platform {

void installDesktopAudio() {
    // Made before the front and so destroyed after it.
    static UserDefaultsAudioSettings settings;
    engine::Audio::install(&settings, std::make_unique<OpenAlBackend>());
}

} // namespace platform
