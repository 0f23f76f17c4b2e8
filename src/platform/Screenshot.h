#pragma once
// The picture of a frame as a PNG file: reads the current context's back
// buffer (the frame drawn, before the buffers swap), or the framebuffer
// object bound for reading that stands for it, and writes it as 8-bit
// RGB, top row first as picture files store them. The alpha channel of the
// framebuffer is left out: the window shows none.

#include <string>

namespace platform {

// Writes the `width` x `height` back buffer of the current GL context to
// `path`, replacing the file. False (and nothing written, or a partial file
// removed) when the size is not positive or the file cannot be written.
bool saveScreenshot(const std::string& path, int width, int height);

} // namespace platform
