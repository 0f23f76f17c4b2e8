#pragma once
// What the view checks of its GL context at set-up: the text of a GL error
// and whether the context can draw with the fixed-function pipeline.

#include <string>

namespace platform {

// The text of a GL error code in GLU's words ("invalid enumerant", "out of
// memory", ...); other codes give "unknown GL error 0x" and the code in hex.
std::string glErrorText(unsigned error);

// True when the current context reports a desktop GL version and is
// neither a core profile (3.2 and later) nor forward-compatible (3.0 and
// later): such contexts refuse every fixed-function call. False without a
// current context. Raises no GL error of its own.
bool isFixedFunctionContext();

} // namespace platform
