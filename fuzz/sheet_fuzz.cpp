// Sprite-sheet reader on arbitrary text. A sheet that loads is then played:
// fixed hard time steps, time steps read from the input's last bytes, and a
// reset into every animation. Nothing may crash, hang or throw.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "resources/AnimatedTextureInstance.h"
#include "resources/SpriteSheet.h"
#include "resources/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto sheet = engine::SpriteSheet::parse(reinterpret_cast<const char*>(data), size);
    if (!sheet) return 0;
    // No GL context here: the texture gets no GL name, but it exists, and
    // update needs nothing more.
    engine::AnimatedTextureInstance instance(std::make_shared<engine::Texture>(), sheet);

    const float fixed[] = {0.0f,
                           0.016f,
                           -1.0f,
                           1e-10f,
                           0.35f,
                           1e8f,
                           FLT_MAX,
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           3.0f};
    for (float dt : fixed)
        instance.update(dt);
    const size_t steps = size / sizeof(float) < 64 ? size / sizeof(float) : 64;
    for (size_t i = 0; i < steps; ++i) {
        float dt;
        std::memcpy(&dt, data + size - sizeof(float) * (i + 1), sizeof dt);
        instance.update(dt);
    }

    uint32_t salt = static_cast<uint32_t>(size);
    for (const engine::SpriteSheet::Animation& animation : sheet->animations) {
        engine::AnimatedTextureInstance::State state;
        state.animation = animation.name;
        state.key_frame = salt % 5 == 0 ? 0xFFFFFFFFu : salt % 7;
        state.timer =
            salt % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : float(salt % 11) - 5;
        state.paused = salt % 2 == 0;
        instance.reset(state);
        instance.resume();
        instance.update(0.5f);
        instance.update(1e30f);
        const engine::AnimatedTextureInstance::State back = instance.getState();
        if (!std::isfinite(back.timer) || back.timer < 0)
            __builtin_trap(); // the position must stay finite and non-negative
        instance.reset(back);
        (void)instance.getCurrentFrame();
        salt = salt * 1103515245u + 12345u;
    }
    instance.reset();
    return 0;
}
