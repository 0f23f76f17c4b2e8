#pragma once
// One case of a structure-bomb table (InputBombs.h, StoreBombs.h): an input
// at or one past a reader's bound, the reader, and the expected outcome.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bombs {

using Bytes = std::vector<uint8_t>;

struct Bomb {
    std::string name;
    bool loads; // the expected outcome: accepted (true) or refused (false)
    std::function<Bytes()> make;
    std::function<bool(const Bytes&)> load;
    std::function<void()> setup = nullptr; // run before the load is measured
};

inline Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

} // namespace bombs
