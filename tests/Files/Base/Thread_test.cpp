// Tests of Mutex and Thread: recursion, exclusion, start, exit, the stop protocol and the marker.
#include "Files/Base/Thread.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Adds to a plain counter under the lock; a missing exclusion loses increments.
void AddUnderLock(Mutex& lock, long& counter, int times)
{
    for (int i = 0; i < times; ++i)
    {
        lock.Lock();
        // The read and the write are kept apart, with a yield between them, so that another thread
        // gets a chance to run in the gap. Without exclusion both would write the same value and
        // one increment would be lost.
        long value = counter;
        std::this_thread::yield();
        counter = value + 1;
        lock.Unlock();
    }
}

// Four threads add 500 each, so only a working lock gives 2000. The joins must come before the
// count is read, and before the counter that the threads hold by reference goes out of scope.
void CountWithThreads(Mutex& lock)
{
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(AddUnderLock, std::ref(lock), std::ref(counter), 500);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 2000);
}
} // namespace

TEST(Mutex, LockedTwiceAndUnlockedTwiceIsFree)
{
    Mutex lock("TestMutex");
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Lock());
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_EQ(lock.Unlock(), 0);
    std::atomic<bool> entered{false};
    // The owner may lock again without blocking, so only another thread can show that two unlocks
    // really freed the mutex. If it were still held, the join would not return.
    std::thread other([&] {
        lock.Lock();
        entered = true;
        lock.Unlock();
    });
    other.join();
    EXPECT_TRUE(entered);
}

TEST(Mutex, ExcludesOtherThreads)
{
    Mutex named("TestMutex");
    CountWithThreads(named);
}

// A mutex made without a name is created by whichever thread locks it first.
TEST(Mutex, CreatedOnFirstUseByRacingThreads)
{
    // The creation race happens once in the life of a mutex, at its first lock, so each round
    // needs a new one.
    for (int round = 0; round < 20; ++round)
    {
        Mutex lazy;
        CountWithThreads(lazy);
    }
    Mutex initialised;
    initialised.Init("Later");
    initialised.Init("Again"); // creating twice keeps the one lock
    CountWithThreads(initialised);
}

namespace
{
// The data pointer given to Start reaches the function through the thread object, and the returned
// value becomes the exit code.
int ReturnData(Thread* thread) { return *static_cast<int*>(thread->data); }

// Polls the stop flag about once a millisecond and counts its turns, which lets a test see that it
// is running. The counter is atomic because the test reads it meanwhile. Exit code 7 shows that
// the function left by its own return.
int LoopUntilStopped(Thread* thread)
{
    auto* turns = static_cast<std::atomic<int>*>(thread->data);
    while (!thread->stopFlag.load())
    {
        ++*turns;
        Thread_Sleep(1);
    }
    return 7;
}

int ReportMarker(Thread* thread)
{
    *static_cast<bool*>(thread->data) = Thread_IsMainThread();
    return 0;
}
} // namespace

struct PriorityCase
{
    int priority;
    int niceAboveProcess; // expected nice level relative to the process
};

namespace
{
// Filled in by the worker and read after the wait. The policy starts at -1, which names no
// scheduling policy, so a function that never ran cannot pass for SCHED_OTHER.
struct PriorityReport
{
    int value = 0;
    int policy = -1;
    int nice = 0;
};

int ReportPriority(Thread* thread)
{
    auto* report = static_cast<PriorityReport*>(thread->data);
    // Process id 0 means the calling thread, so this must run on the worker itself.
    report->policy = sched_getscheduler(0);
    // On Linux the nice level belongs to each thread. Asking with the thread id gives the worker's
    // own level, where the process id would give the main thread's.
    report->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return report->value;
}
} // namespace

class ThreadPriorities : public testing::TestWithParam<PriorityCase>
{
};

// Below normal runs one nice level under the process; normal, and any value that names no
// priority (3 among them), run at the process's own level.
TEST_P(ThreadPriorities, StartRunsTheFunctionAtItsPriority)
{
    const PriorityCase c = GetParam();
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    PriorityReport report;
    // Gives each case its own exit code, none of them 0: priority -1 returns 39, 0 returns 40 and
    // 3 returns 43.
    report.value = 40 + c.priority;
    Thread thread;
    ASSERT_TRUE(thread.Start(ReportPriority, &report, "Priority Test", c.priority));
    EXPECT_NE(thread.handle, nullptr);
    // The worker writes into the local report, so the wait must come before the report is read or
    // leaves scope.
    thread.WaitForExit();
    EXPECT_EQ(thread.runningFlag.load(), 0);
    EXPECT_EQ(thread.ExitCode(), report.value);
    EXPECT_EQ(thread.data, &report);
    EXPECT_EQ(report.policy, SCHED_OTHER);
    // Nice levels end at 19: in a process already at 19, one level lower would be 20, and the
    // system holds it at 19.
    EXPECT_EQ(report.nice, std::min(base + c.niceAboveProcess, 19));
}

INSTANTIATE_TEST_SUITE_P(AllValues, ThreadPriorities,
                         testing::Values(PriorityCase{0, 1}, PriorityCase{1, 0}, PriorityCase{3, 0},
                                         PriorityCase{-1, 0}),
                         [](const testing::TestParamInfo<PriorityCase>& info) {
                             // Test names may hold only letters, digits and underscores, so -1
                             // cannot be written with its minus sign.
                             int p = info.param.priority;
                             return p < 0 ? std::string("Minus1") : "Value" + std::to_string(p);
                         });

// Time-critical asks for more than ordinary users get; the start never fails for it.
TEST(Thread, TimeCriticalStartsWhateverTheSystemGrants)
{
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    PriorityReport report;
    report.value = 5;
    Thread thread;
    ASSERT_TRUE(thread.Start(ReportPriority, &report, "Time Critical", ThreadPriority_TimeCritical));
    thread.WaitForExit();
    EXPECT_EQ(thread.ExitCode(), 5);
    // Either the system granted real-time round-robin scheduling, or the thread must at least not
    // run at a lower priority than the process. A smaller nice value means a higher priority.
    EXPECT_TRUE(report.policy == SCHED_RR || report.nice <= base);
}

TEST(Thread, ConstructedCleared)
{
    Thread thread;
    EXPECT_EQ(thread.handle, nullptr);
    EXPECT_EQ(thread.lastError, 0);
    EXPECT_EQ(thread.stopFlag.load(), 0);
    EXPECT_EQ(thread.runningFlag.load(), 0);
    EXPECT_EQ(thread.flag3, 0);
    EXPECT_NE(thread.termMutex, nullptr);
    thread.WaitForExit(); // never started: returns at once
    EXPECT_EQ(thread.ExitCode(), 0);
}

TEST(Thread, FunctionReturningAtOnceClearsRunningFlag)
{
    Thread thread;
    int value = 0;
    ASSERT_TRUE(thread.Start(ReturnData, &value, "Quick", ThreadPriority_Normal));
    thread.WaitForExit();
    EXPECT_EQ(thread.runningFlag.load(), 0);
    thread.WaitForExit(); // waiting again returns at once
}

TEST(Thread, StopSetsTheFlagAndWaits)
{
    std::atomic<int> turns{0};
    auto* thread = new Thread();
    ASSERT_TRUE(thread->Start(LoopUntilStopped, &turns, "Stoppable", ThreadPriority_BelowNormal));
    // Three turns prove that the function is in its loop, so Stop is tested on a running thread
    // and not on one about to start.
    while (turns.load() < 3)
        Thread_Sleep(1);
    // Returns only after the function has left, which is why the flags and the exit code can be
    // checked at once and the object deleted.
    thread->Stop();
    EXPECT_EQ(thread->stopFlag.load(), 1);
    EXPECT_EQ(thread->runningFlag.load(), 0);
    EXPECT_EQ(thread->ExitCode(), 7);
    delete thread; // the owner frees the thread and its lock
}

TEST(Thread, SeveralThreadsMayWaitForOneExit)
{
    std::atomic<int> turns{0};
    Thread thread;
    ASSERT_TRUE(thread.Start(LoopUntilStopped, &turns, "Waited", ThreadPriority_Normal));
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&thread] { thread.WaitForExit(); });
    // Does by hand the signalling half of Stop, setting the flag under termMutex, so that the
    // waiting is left to the three waiters alone.
    thread.termMutex->Lock();
    thread.stopFlag = 1;
    thread.termMutex->Unlock();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(thread.runningFlag.load(), 0);
    EXPECT_EQ(thread.ExitCode(), 7);
}

TEST(Thread, StartingAgainRunsTheNewFunction)
{
    Thread thread;
    int first = 1;
    int second = 2;
    ASSERT_TRUE(thread.Start(ReturnData, &first, "Again", ThreadPriority_Normal));
    // There is no wait between the two starts. The exit code must be 2, from the second function,
    // whatever the first one was doing.
    ASSERT_TRUE(thread.Start(ReturnData, &second, "Again", ThreadPriority_Normal));
    thread.WaitForExit();
    EXPECT_EQ(thread.ExitCode(), 2);
}

TEST(Thread, WorkersCarryAnEmptyMainThreadMarker)
{
    Thread_MarkMainThread();
    EXPECT_TRUE(Thread_IsMainThread());
    // Starts as true, so the check passes only if the worker really ran and wrote false.
    bool workerIsMain = true;
    Thread thread;
    ASSERT_TRUE(thread.Start(ReportMarker, &workerIsMain, "Marker", ThreadPriority_Normal));
    thread.WaitForExit();
    EXPECT_FALSE(workerIsMain);
    // The marker is kept per thread: starting a worker has not disturbed the one set here.
    EXPECT_TRUE(Thread_IsMainThread());
}
