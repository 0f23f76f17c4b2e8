/*
 * Every play gets a fresh silent handle, so callers never receive null.
 */
#include "engine/audio/NullAudio.h"

namespace engine {
namespace nullaudio {

SoundHandlePtr SoundServiceImpl::play(const URI&, const SoundOptions&) {
    return std::make_shared<SoundHandleImpl>();
}

} // namespace nullaudio
} // namespace engine
