// Common: the engine's random generator (WELL512), the clock, the precise sleep and environment reads.
#include "Files/Base/Common.h"

#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
// ---------------------------------------------------------------------------------------------
// Random numbers

constexpr uint32_t kMaskCurrent = 0xDA442D24u;
constexpr uint32_t kMaskOld = 0xDA442D20u;

struct RandomState
{
    uint32_t words[16];
    uint32_t index; // 0..15
    uint32_t seed;
    uint32_t mask;
};

// The 16 words that a seed gives: starting from w = seed, each word in turn becomes the
// next value of the linear congruence, shifted right by 16 as a signed word and kept to 31 bits.
constexpr void SeedWords(uint32_t seed, uint32_t (&words)[16])
{
    uint32_t w = seed;
    for (uint32_t& word : words)
    {
        int32_t mixed = static_cast<int32_t>(w * 214013u + 2531011u);
        w = static_cast<uint32_t>(mixed >> 16) & 0x7FFFFFFFu;
        word = w;
    }
}

// The process starts with the generator seeded with 0, so that numbers drawn before the
// game starts (in the global initialisation) come from the same sequence as after it.
constexpr RandomState SeededWithZero()
{
    RandomState state{{}, 0, 0, kMaskCurrent};
    SeedWords(0, state.words);
    return state;
}

RandomState s_random = SeededWithZero();
static_assert(SeededWithZero().words[0] == 38);

// ---------------------------------------------------------------------------------------------
// Timing

constexpr int64_t kMaxSleepMicroseconds = 3000000;
constexpr int64_t kSystemFrequency = 1000000000; // CLOCK_MONOTONIC counts nanoseconds

int64_t SystemCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kSystemFrequency + now.tv_nsec;
}

void SystemSleeper(int64_t milliseconds)
{
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(milliseconds / 1000);
    wait.tv_nsec = static_cast<long>(milliseconds % 1000 * 1000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR)
    {
    }
}

// The clock source and what Timing_Init recorded from it.
Timing_CounterFunction s_counter = SystemCounter;
int64_t s_counterFrequency = kSystemFrequency;
Timing_SleeperFunction s_sleeper = SystemSleeper;
Timing_MessagePumpFunction s_messagePump = nullptr;
int64_t s_frequency = 0;
int64_t s_startCount = 0;

// count * unitsPerSecond / frequency, split so that a nanosecond count does not overflow the
// 64-bit product after a few hours of uptime; the result equals the exact quotient.
int64_t ScaleCount(int64_t count, int64_t frequency, int64_t unitsPerSecond)
{
    return count / frequency * unitsPerSecond + count % frequency * unitsPerSecond / frequency;
}

// Milliseconds since an arbitrary origin, for when there is no performance counter.
int64_t TickCount()
{
    int64_t count = s_counter();
    return s_counterFrequency == 0 ? count : ScaleCount(count, s_counterFrequency, 1000);
}

// The whole milliseconds the timer waits before the spin takes over; never beyond the cap.
int64_t TimerMilliseconds(int64_t microseconds)
{
    int64_t ms = (microseconds - static_cast<int64_t>(g_SleepMargin) * 1000) / 1000;
    return std::clamp<int64_t>(ms, 0, kMaxSleepMicroseconds / 1000);
}

// Pumps the window messages until the clock reaches start + microseconds or goes back.
int64_t SpinUntil(int64_t start, int64_t microseconds)
{
    for (;;)
    {
        if (s_messagePump != nullptr) s_messagePump();
        int64_t now = Timing_Time();
        if (now < start || now >= start + microseconds) return now;
    }
}
} // namespace

int32_t g_SleepMargin = 10;

// ---------------------------------------------------------------------------------------------
// Random numbers

uint32_t Random_SetSeed(uint32_t seed)
{
    s_random.seed = seed;
    SeedWords(seed, s_random.words);
    s_random.index = 0;
    return seed;
}

uint32_t Random_GetSeed()
{
    return s_random.seed;
}

void Random_UseOldVersion(bool flag)
{
    s_random.mask = flag ? kMaskOld : kMaskCurrent;
}

uint32_t Random_Next()
{
    uint32_t* s = s_random.words;
    uint32_t i = s_random.index;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    a = s[i] = b ^ c;
    uint32_t d = a ^ ((a << 5) & s_random.mask);
    i = (i + 15) & 15;
    a = s[i];
    s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    s_random.index = i;
    return s[i];
}

int Random_Int(int n)
{
    uint32_t range = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    uint32_t next = Random_Next();
    // A zero range has no numbers; 0 keeps the caller's indexing in bounds.
    return range == 0 ? 0 : static_cast<int>(next % range);
}

double Random_Real(double x)
{
    double fraction = Random_Next() * (1.0 / 4294967296.0);
    return x == 1.0 ? fraction : fraction * x;
}

void Random_Reset()
{
    s_random = SeededWithZero();
}

const uint32_t* Random_State()
{
    return s_random.words;
}

int Random_StateIndex()
{
    return static_cast<int>(s_random.index);
}

// ---------------------------------------------------------------------------------------------
// Timing

void Timing_Init()
{
    s_frequency = s_counterFrequency;
    s_startCount = s_frequency != 0 ? s_counter() : TickCount() * 1000;
}

int64_t Timing_Time()
{
    // The system clock's nanoseconds: the same quotient as ScaleCount's, by a constant divisor, which
    // keeps the reads of profiled regions cheap.
    if (s_frequency == kSystemFrequency) return (s_counter() - s_startCount) / 1000;
    if (s_frequency != 0) return ScaleCount(s_counter() - s_startCount, s_frequency, 1000000);
    return TickCount() * 1000 - s_startCount;
}

int64_t Timing_StartCount() { return s_startCount; }

int64_t Timing_SleepPrecise(int64_t microseconds)
{
    if (microseconds <= 0) return 0;
    microseconds = std::min(microseconds, kMaxSleepMicroseconds);
    int64_t start = Timing_Time();
    int64_t ms = TimerMilliseconds(microseconds);
    if (ms != 0) s_sleeper(ms);
    return SpinUntil(start, microseconds);
}

int64_t Timing_Sleep(int64_t microseconds)
{
    return Timing_SleepPrecise(microseconds);
}

void Timing_Reset()
{
    s_frequency = 0;
    s_startCount = 0;
    g_SleepMargin = 10;
}

void Timing_SetClock(Timing_CounterFunction counter, int64_t frequency)
{
    s_counter = counter != nullptr ? counter : SystemCounter;
    s_counterFrequency = counter != nullptr ? std::max<int64_t>(frequency, 0) : kSystemFrequency;
}

void Timing_SetSleeper(Timing_SleeperFunction sleeper)
{
    s_sleeper = sleeper != nullptr ? sleeper : SystemSleeper;
}

void Timing_SetMessagePump(Timing_MessagePumpFunction pump)
{
    s_messagePump = pump;
}

int32_t Timing_GetSleepMargin()
{
    return g_SleepMargin;
}

void Timing_SetSleepMargin(int32_t milliseconds)
{
    g_SleepMargin = milliseconds;
}

// ---------------------------------------------------------------------------------------------
// Environment

char* Env_GetVariable(const char* name)
{
    if (name == nullptr) return nullptr;
    const char* value = std::getenv(name);
    if (value == nullptr) return nullptr;
    size_t length = std::strlen(value);
    char* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, true));
    std::memcpy(copy, value, length);
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Small helpers

uint32_t NextPowerOfTwo(uint32_t n)
{
    if (n == 0 || n > (1u << 31)) return 0;
    uint32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

char* Text_WideToNarrow(const uint16_t* text)
{
    if (!text) return nullptr;
    size_t length = 0;
    while (text[length])
        ++length;
    char* out = static_cast<char*>(MemoryManager::Alloc(length + 1, "Files\\Base\\Common", 229, true));
    if (!out) return nullptr;
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<char>(text[i] & 0xff);
    return out;
}

bool Cpu_HasWideVectors()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
#else
    return false;
#endif
}
