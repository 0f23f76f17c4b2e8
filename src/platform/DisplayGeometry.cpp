/*
 * Pure arithmetic that fits the game's 3:4 shape into screens and windows, truncating floats
 * wherever whole sizes are needed.
 */
#include "platform/DisplayGeometry.h"

#include <cmath>

namespace platform {

namespace {

// A float that fits an int, truncated toward zero; 0 for NaN.
int truncated(float value) {
    // The bounds keep the cast defined, since converting NaN or a float beyond int's range is
    // undefined.
    if (!(value > -2.0e9f && value < 2.0e9f)) return 0;
    return static_cast<int>(value);
}

} // namespace

Rect fullscreenViewFrame(float width, float height) {
    if (!(width > 0.0f && height > 0.0f && width < 1.0e7f && height < 1.0e7f)) return {};
    const int h = truncated(height);
    const int w = truncated(kContentAspect * static_cast<float>(h));
    // w / 2 is integer division: for 1440 x 900, w = 675 and x = 720 - 337 = 383.
    const float x = width * 0.5f - static_cast<float>(w / 2);
    return {x, 0.0f, static_cast<float>(w), static_cast<float>(h)};
}

Rect fitToScreenFrame(const Rect& window, float screenHeight) {
    if (!std::isfinite(screenHeight) || screenHeight >= window.height) return window;
    const float height = screenHeight - 20.0f;
    if (!(height > 0.0f)) return window;
    return {window.x, window.y, kContentAspect * height, height};
}

void snapToContentAspect(int& width, int& height) {
    if (height < 1) height = 1;
    // Adding 0.5 rounds to nearest: a height of 101 gives 75.75 + 0.5 = 76.25, so the width is 76.
    width = truncated(kContentAspect * static_cast<float>(height) + 0.5f);
    if (width < 1) width = 1;
}

} // namespace platform
