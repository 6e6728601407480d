/*
 * Time, sleep and random numbers come through one replaceable pointer; while it is null, a system
 * clock built at first use serves.
 */
#include "platform/system/Clock.h"

#include <chrono>
#include <random>
#include <thread>

namespace sld {
namespace {

class SystemClock final : public IClock {
public:
    std::uint32_t TickCount() override
    {
        using namespace std::chrono;
        // Cut to 32 bits, the count wraps to 0 after about 49.7 days.
        return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void Randomize() override
    {
        m_engine.seed(std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
    }
    int Random(int range) override
    {
        // The distribution needs its lower bound no higher than its upper: a range of 0 would ask
        // for 0 to -1.
        if (range <= 0)
            return 0;
        return std::uniform_int_distribution<int>(0, range - 1)(m_engine);
    }

private:
    std::mt19937 m_engine;
};

SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}

IClock* g_clock = nullptr;

} // namespace

IClock& Clock()
{
    return g_clock ? *g_clock : systemClock();
}

void SetClock(IClock* clock)
{
    g_clock = clock;
}

} // namespace sld
