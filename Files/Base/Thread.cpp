// Mutex and Thread over POSIX threads: recursive mutexes and joinable workers with names
// and nice-level priorities.
#include "Files/Base/Thread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Thread-local marker: 1 on the main thread after game set-up, empty on every worker.
thread_local int t_mainThreadMarker = 0;

std::recursive_mutex* AsLock(void* cs) { return static_cast<std::recursive_mutex*>(cs); }

// The platform record behind Thread::handle. The finished flag and the exit code are
// guarded by the record's own lock so that any number of threads may wait for the end.
struct ThreadRecord
{
    pthread_t id{};
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    bool joined = false;
    int exitCode = 0;
};

ThreadRecord* RecordOf(const Thread* thread) { return static_cast<ThreadRecord*>(thread->handle); }

// The calling thread's priority, best effort: below normal is one nice level under the
// process, normal the process's own level, time-critical ten nice levels above it. Linux refuses raised priorities to ordinary users; a
// refused priority leaves the inherited one and never fails the start.
void ApplyOwnPriority(int priority)
{
    const id_t self = static_cast<id_t>(gettid());
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno != 0)
        return;
    switch (priority)
    {
    case ThreadPriority_BelowNormal:
        setpriority(PRIO_PROCESS, self, std::min(base + 1, 19));
        break;
    case ThreadPriority_Normal:
        setpriority(PRIO_PROCESS, self, base);
        break;
    case ThreadPriority_TimeCritical:
        // A raised nice level, not real-time scheduling: a busy worker must never starve
        // the rest of the machine.
        setpriority(PRIO_PROCESS, self, std::max(base - 10, -20));
        break;
    default:
        break; // any other value keeps the default
    }
}

void NameThread(pthread_t id, const char* name)
{
    if (!name)
        return;
    char shortName[16]; // the kernel keeps at most 15 characters
    std::strncpy(shortName, name, sizeof shortName - 1);
    shortName[sizeof shortName - 1] = '\0';
    pthread_setname_np(id, shortName);
}

struct StartBlock
{
    Thread* thread;
    ThreadRecord* record;
    int priority;
};

void* Thread_EntryPoint(void* argument)
{
    StartBlock start = *static_cast<StartBlock*>(argument);
    delete static_cast<StartBlock*>(argument);
    t_mainThreadMarker = 0;
    ApplyOwnPriority(start.priority);
    int code = start.thread->function(start.thread);
    start.thread->runningFlag.store(0, std::memory_order_release);
    // From here on the Thread itself may already be gone; only the record is touched,
    // and the record outlives the platform thread.
    std::lock_guard<std::mutex> hold(start.record->lock);
    start.record->exitCode = code;
    start.record->finished = true;
    start.record->ended.notify_all();
    return nullptr;
}
} // namespace

Mutex::Mutex(const char* name) : m_cs(nullptr) { Init(name); }

Mutex::~Mutex() { delete AsLock(m_cs.load(std::memory_order_acquire)); }

// Publishes a fresh lock unless another thread got there first.
void* Mutex::Create()
{
    void* current = m_cs.load(std::memory_order_acquire);
    if (current)
        return current;
    auto* fresh = new std::recursive_mutex();
    void* expected = nullptr;
    if (m_cs.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
        return fresh;
    delete fresh;
    return expected;
}

void Mutex::Init(const char*) { Create(); }

bool Mutex::Lock()
{
    void* cs = m_cs.load(std::memory_order_acquire);
    if (__builtin_expect(cs == nullptr, 0))
        cs = Create();
    AsLock(cs)->lock();
    return true;
}

// Only a thread that entered the lock leaves it, so the lock exists by now.
int Mutex::Unlock()
{
    AsLock(m_cs.load(std::memory_order_acquire))->unlock();
    return 0;
}

Thread::Thread() : termMutex(new Mutex("TermMutex")) {}

// A thread still running here is waited for, so the record never outlives its owner's view.
Thread::~Thread()
{
    if (ThreadRecord* record = RecordOf(this))
    {
        WaitForExit();
        delete record;
    }
    delete termMutex;
}

bool Thread::Start(ThreadFunction fn, void* userData, const char* name, int priority)
{
    if (ThreadRecord* previous = RecordOf(this))
    {
        // Starting again: the earlier run is waited for and its record released.
        WaitForExit();
        delete previous;
        handle = nullptr;
    }
    function = fn;
    data = userData;
    runningFlag.store(1, std::memory_order_release);
    auto* record = new ThreadRecord();
    auto* start = new StartBlock{this, record, priority};
    int error = pthread_create(&record->id, nullptr, Thread_EntryPoint, start);
    if (error != 0)
    {
        delete start;
        delete record;
        lastError = error;
        runningFlag.store(0, std::memory_order_release);
        return false;
    }
    NameThread(record->id, name);
    handle = record;
    return true;
}

void Thread::WaitForExit()
{
    ThreadRecord* record = RecordOf(this);
    if (!record)
        return;
    std::unique_lock<std::mutex> hold(record->lock);
    record->ended.wait(hold, [record] { return record->finished; });
    if (!record->joined)
    {
        record->joined = true;
        pthread_join(record->id, nullptr); // the thread is past its last touch of the record
    }
}

void Thread::Stop()
{
    termMutex->Lock();
    stopFlag.store(1, std::memory_order_release);
    termMutex->Unlock();
    WaitForExit();
}

int Thread::ExitCode() const
{
    ThreadRecord* record = RecordOf(this);
    if (!record)
        return 0;
    std::lock_guard<std::mutex> hold(record->lock);
    return record->finished ? record->exitCode : 0;
}

void Thread_Sleep(int milliseconds)
{
    if (milliseconds <= 0)
    {
        sched_yield();
        return;
    }
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
    {
    }
}

void Thread_MarkMainThread() { t_mainThreadMarker = 1; }

bool Thread_IsMainThread() { return t_mainThreadMarker == 1; }
