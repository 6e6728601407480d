#pragma once
// Tick count, sleep and the pseudo-random generator, behind one service so
// tests can replace them (the player reads no setting for it).

#include <cstdint>

namespace sld {

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::uint32_t TickCount() = 0;    // milliseconds, wraps like GetTickCount
    virtual void Sleep(std::uint32_t ms) = 0;
    virtual void Randomize() = 0;             // seed the generator from the clock
    virtual int Random(int range) = 0;        // 0 <= result < range
};

// The clock in use: the system clock unless a test installed another.
IClock& Clock();
// Installs a replacement (not owned); nullptr restores the system clock.
void SetClock(IClock* clock);

} // namespace sld
