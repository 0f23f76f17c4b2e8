#pragma once
// A frame clock the test moves by hand. Installing it restarts the clock at
// zero; the destructor puts the monotonic clock back.

#include <cstdint>

#include "engine/Timer.h"

namespace test {

class FakeClock {
public:
    FakeClock() {
        s_now = 0;
        m_previous = timer::setTickSource(&FakeClock::read);
        timer::start();
    }
    ~FakeClock() {
        timer::setTickSource(m_previous);
        timer::start();
    }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void advanceSeconds(double seconds) { s_now += static_cast<uint64_t>(seconds * 1e9 + 0.5); }
    void advanceNanoseconds(uint64_t ns) { s_now += ns; }
    void setNanoseconds(uint64_t ns) { s_now = ns; }

private:
    static uint64_t read() { return s_now; }
    static inline uint64_t s_now = 0;
    timer::TickSource m_previous;
};

} // namespace test
