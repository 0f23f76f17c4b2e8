#pragma once
// The error of the last failed socket call, and its text.

#include <string>

namespace net {

// errno as the last failed socket call left it.
int lastError();

// The strerror text of `code`, kept in one static string that the next call
// overwrites.
const std::string& errorString(int code);

} // namespace net
