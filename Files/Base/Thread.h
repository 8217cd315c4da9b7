// Mutex and Thread: a named recursive lock and a named worker thread.
#pragma once

#include <atomic>
#include <cstdint>

// A named recursive lock. Every lock of the engine is one of these. The name labels the
// lock where it is created; it is not stored.
class Mutex
{
public:
    // A mutex made with no name is created on first use: by Init, or by the first Lock.
    constexpr Mutex() : m_cs(nullptr) {}
    explicit Mutex(const char* name);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Creates the platform lock unless it exists already (safe to race with Lock).
    void Init(const char* name);
    // Enters the lock, spinning a little before it sleeps; the owning thread may enter again.
    bool Lock();
    int Unlock();

private:
    void* Create();
    std::atomic<void*> m_cs; // the platform lock, null until created
};

class Thread;
using ThreadFunction = int (*)(Thread* thread);

// Thread priorities as Start takes them; any other value leaves the default.
enum ThreadPriority : int
{
    ThreadPriority_BelowNormal = 0,
    ThreadPriority_Normal = 1,
    ThreadPriority_TimeCritical = 2,
};

// A worker thread. Its owner stops it with Stop: the stop flag is set under the
// "TermMutex" and the owner waits; the thread function polls the flag once per turn.
class Thread
{
public:
    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread on function(this); false (and lastError set) when it could not be made.
    bool Start(ThreadFunction function, void* data, const char* name, int priority);
    // Waits without time limit for the thread to end; returns at once when it has ended or
    // was never started. Several threads may wait at once.
    void WaitForExit();
    // Asks the thread to stop (under its "TermMutex") and waits for it.
    void Stop();
    // The value the thread function returned, once WaitForExit has seen the thread end.
    int ExitCode() const;

    void* handle = nullptr;          // platform thread record, null until started
    int lastError = 0;               // system error code when starting failed
    std::atomic<uint8_t> stopFlag{0};
    std::atomic<uint8_t> runningFlag{0};
    uint8_t flag3 = 0;
    void* data = nullptr;
    ThreadFunction function = nullptr;
    Mutex* termMutex = nullptr;      // "TermMutex"
};

// Sleeps the calling thread for the milliseconds.
void Thread_Sleep(int milliseconds);
// The thread-local marker: 1 on the main thread once game set-up has run, empty on every
// Thread the engine starts.
void Thread_MarkMainThread();
bool Thread_IsMainThread();
