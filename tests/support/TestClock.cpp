// TestClock: a fake clock and timer wait for tests of code that reads Timing_Time or sleeps.
#include "tests/support/TestClock.h"

#include "Files/Base/Common.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
TestClock* s_active = nullptr;
constexpr int64_t kMicrosecondsPerSecond = 1000000;
} // namespace

TestClock::TestClock()
{
    if (s_active != nullptr)
    {
        std::fprintf(stderr, "TestClock: only one fake clock may be installed at a time\n");
        std::abort();
    }
    s_active = this;
    Timing_SetClock(&TestClock::ReadCounter, kMicrosecondsPerSecond);
    Timing_SetSleeper(&TestClock::Sleep);
    Timing_Init(); // reads 0 as the start count
    m_now = 0;     // undo the step of that read
}

TestClock::~TestClock()
{
    Timing_SetClock(nullptr, 0);
    Timing_SetSleeper(nullptr);
    Timing_Init();
    s_active = nullptr;
}

void TestClock::Advance(int64_t microseconds)
{
    m_now += microseconds;
}

void TestClock::Set(int64_t microseconds)
{
    m_now = microseconds;
}

int64_t TestClock::Now() const
{
    return m_now;
}

void TestClock::SetStep(int64_t microseconds)
{
    m_step = microseconds;
}

const std::vector<int64_t>& TestClock::TimerWaits() const
{
    return m_timerWaits;
}

int64_t TestClock::ReadCounter()
{
    if (std::this_thread::get_id() != s_active->m_owner) return s_active->m_now.load();
    return s_active->m_now.fetch_add(s_active->m_step);
}

void TestClock::Sleep(int64_t milliseconds)
{
    // Another thread's wait (the debugger's service thread) is slept for real and leaves the
    // clock and the record alone.
    if (std::this_thread::get_id() != s_active->m_owner)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    s_active->m_timerWaits.push_back(milliseconds);
    s_active->m_now += milliseconds * 1000;
}
