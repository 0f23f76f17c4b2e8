#pragma once
// Every OpenAL call's result is checked: alCheck reads (and so clears) the
// error state after a call and writes a debug-log line naming the call when
// it failed.

namespace platform {

// True when the last OpenAL call succeeded.
bool alCheck(const char* call);

} // namespace platform
