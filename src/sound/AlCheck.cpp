/*
 * Reads and so clears OpenAL's error state; an error is logged with the call's name and hex code,
 * and gives false.
 */
#include "sound/AlCheck.h"

#include <AL/al.h>

#include "engine/DebugLog.h"

namespace platform {

bool alCheck(const char* call) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    dbg::print("Audio: %s failed, OpenAL error 0x%x", call, static_cast<unsigned>(error));
    return false;
}

} // namespace platform
