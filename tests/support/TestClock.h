// TestClock: a fake clock and timer wait for tests of code that reads Timing_Time or sleeps.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// While alive, Timing_Time reads a controllable clock in microseconds (0 at construction)
// and the precise sleep's timer wait is recorded instead of slept: each wait of n ms is
// appended to TimerWaits() and moves the clock forward by n ms.
//
// Every read of the clock returns the current value and then moves it forward by the step
// (1 us by default), so a spin that waits for the clock to reach a time always ends. Use
// SetStep(0) for exact readings in tests that do not spin. Reads on other threads (the
// mixer's, the stream workers') return the current value and do not move it, so that how
// often those threads run changes no test's times; their waits are slept for real.
//
// Only one TestClock may exist at a time; the destructor restores the system clock and
// timer and re-initialises the timing.
class TestClock
{
  public:
    TestClock();
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void Advance(int64_t microseconds);
    void Set(int64_t microseconds);
    int64_t Now() const; // the value the next read returns, without moving the clock
    void SetStep(int64_t microseconds);
    const std::vector<int64_t>& TimerWaits() const;

  private:
    static int64_t ReadCounter();
    static void Sleep(int64_t milliseconds);

    std::atomic<int64_t> m_now{0};
    int64_t m_step = 1; // read and set on the owner's thread only
    std::thread::id m_owner = std::this_thread::get_id(); // the thread whose reads step
    std::vector<int64_t> m_timerWaits;
};
