// Common tests: the WELL512 generator, the clock and precise sleep, and environment reads.
#include "Files/Base/Common.h"

#include "Platform/MemoryManager.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
// ---------------------------------------------------------------------------------------------
// Random numbers

// WELL512a as first published, in its matrix form (the shared V0 / VM1 / VM2 / VRm1 and
// newV0 / newV1 positions of a rotating 16-word state), kept apart from the engine's version.
class ReferenceWell512
{
  public:
    // Copies the 16 words, so the reference and the engine advance separately from the same point.
    ReferenceWell512(const uint32_t* state, int index, uint32_t mask) : m_index(index), m_mask(mask)
    {
        for (int i = 0; i < 16; i++)
            m_state[i] = state[i];
    }

    uint32_t Next()
    {
        // The old words are read into z0, z1 and z2 before At(0) and At(15) are overwritten.
        // Storing earlier would mix new values into the same step.
        const uint32_t z0 = At(15);
        const uint32_t z1 = Mat0Neg(-16, At(0)) ^ Mat0Neg(-15, At(13));
        const uint32_t z2 = Mat0Pos(11, At(9));
        const uint32_t newV1 = z1 ^ z2;
        At(0) = newV1;
        At(15) = Mat0Neg(-2, z0) ^ Mat0Neg(-18, z1) ^ Mat3Neg(-28, z2) ^ Mat4Neg(-5, m_mask, newV1);
        // Adding 15 modulo 16 steps the index back by one, from 0 to 15 for example. The word
        // returned is therefore the one just stored at At(15).
        m_index = (m_index + 15) & 15;
        return m_state[m_index];
    }

  private:
    // Offsets count from the current index and wrap at 16, so the state rotates without being
    // moved.
    uint32_t& At(int offset) { return m_state[(m_index + offset) & 15]; }
    static uint32_t Mat0Pos(int t, uint32_t v) { return v ^ (v >> t); }
    // A negative shift count stands for a left shift, so -16 shifts left by 16.
    static uint32_t Mat0Neg(int t, uint32_t v) { return v ^ (v << -t); }
    static uint32_t Mat3Neg(int t, uint32_t v) { return v << -t; }
    static uint32_t Mat4Neg(int t, uint32_t b, uint32_t v) { return v ^ ((v << -t) & b); }

    uint32_t m_state[16];
    int m_index;
    uint32_t m_mask;
};

// Draws from the one shared generator, so each call moves it on by `count` numbers.
std::vector<uint32_t> Draw(int count)
{
    std::vector<uint32_t> numbers;
    for (int i = 0; i < count; i++)
        numbers.push_back(Random_Next());
    return numbers;
}

struct SeedCase
{
    uint32_t seed;
    uint32_t firstWord;
    uint32_t secondWord;
};

TEST(Random, SeedingFillsTheStateFromTheSeed)
{
    // 10100 drives the intermediate past 2^31: the arithmetic shift keeps the sign bits.
    const SeedCase cases[] = {{0, 38, 162}, {10100, 0x7FFF80FCu, 0x7FFFE15Fu}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(Random_SetSeed(c.seed), c.seed);
        EXPECT_EQ(Random_GetSeed(), c.seed);
        EXPECT_EQ(Random_State()[0], c.firstWord);
        EXPECT_EQ(Random_State()[1], c.secondWord);
        EXPECT_EQ(Random_StateIndex(), 0);
    }
}

TEST(Random, SameSeedGivesTheSameSequence)
{
    Random_SetSeed(12345);
    std::vector<uint32_t> first = Draw(200);
    // Another seed and 200 more draws come in between, so the repeat only matches if seeding
    // replaces the whole state.
    Random_SetSeed(99);
    std::vector<uint32_t> other = Draw(200);
    Random_SetSeed(12345);
    EXPECT_EQ(Draw(200), first);
    EXPECT_NE(other, first);
}

struct MaskCase
{
    bool oldVersion;
    uint32_t mask;
};

TEST(Random, ReproducesThePublishedWell512)
{
    const MaskCase cases[] = {{false, 0xDA442D24u}, {true, 0xDA442D20u}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mask);
        Random_UseOldVersion(c.oldVersion);
        Random_SetSeed(7);
        Draw(37); // a mixed state and an index away from 0
        // Taken after the 37 draws, so both sides go on from the same words and index. A
        // difference at any of the 400 outputs stops the test at that output.
        ReferenceWell512 reference(Random_State(), Random_StateIndex(), c.mask);
        for (int i = 0; i < 400; i++)
            ASSERT_EQ(Random_Next(), reference.Next()) << "output " << i;
    }
}

TEST(Random, OldVersionGivesTheSameNumbers)
{
    // The two masks differ only in bit 2, which the word shifted left by 5 never has.
    Random_SetSeed(3);
    std::vector<uint32_t> current = Draw(1000);
    Random_UseOldVersion(true);
    Random_SetSeed(3);
    EXPECT_EQ(Draw(1000), current);
}

TEST(Random, IntStaysInRangeForEitherSign)
{
    for (int n : {6, -6, 1, -1, 1000, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(n);
        Random_SetSeed(1);
        std::set<int> seen;
        for (int i = 0; i < 600; i++)
        {
            int value = Random_Int(n);
            ASSERT_GE(value, 0);
            // Widened before the sign is dropped, because the absolute value of INT_MIN,
            // 2147483648, doesn't fit an int.
            ASSERT_LT(value, std::llabs(static_cast<long long>(n)));
            seen.insert(value);
        }
        // For a range of six, 600 draws from a fixed seed reach each value from 0 to 5, so neither
        // end is left out.
        if (n == 6 || n == -6)
        {
            EXPECT_EQ(seen.size(), 6u);
        }
    }
}

TEST(Random, IntOfANegativeRangeMatchesThePositiveOne)
{
    Random_SetSeed(5);
    std::vector<int> positive;
    for (int i = 0; i < 100; i++)
        positive.push_back(Random_Int(6));
    // Seeding again gives both loops the same raw numbers, so only the sign of the range differs.
    Random_SetSeed(5);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(Random_Int(-6), positive[i]);
}

TEST(Random, IntOfZeroGivesZeroInsteadOfDividingByZero)
{
    Random_SetSeed(5);
    EXPECT_EQ(Random_Int(0), 0);
}

TEST(Random, RealScalesTheNextNumber)
{
    Random_SetSeed(8);
    std::vector<uint32_t> numbers = Draw(100);
    Random_SetSeed(8);
    for (int i = 0; i < 100; i++)
    {
        // Dividing by 2^32 is exact in a double and stays below 1 even for the largest number,
        // 4294967295. Each real uses up one draw, so numbers[i] belongs to the i-th call.
        double fraction = numbers[i] / 4294967296.0;
        double x = (i % 2) ? 1.0 : 10.0;
        double value = Random_Real(x);
        ASSERT_EQ(value, fraction * x);
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, x);
    }
}

TEST(Random, ResetReturnsToTheStartState)
{
    // Version, seed, state and index are all moved away from their start values first, so the
    // reset has something to undo.
    Random_UseOldVersion(true);
    Random_SetSeed(77);
    Random_Next();
    Random_Reset();
    EXPECT_EQ(Random_GetSeed(), 0u);
    EXPECT_EQ(Random_StateIndex(), 0);
    // The start-up state is the generator seeded with 0 (never the all-zero state, which
    // would draw 0 for ever): the same words and draws as seeding it with 0.
    const std::vector<uint32_t> words(Random_State(), Random_State() + 16);
    const std::vector<uint32_t> drawn = Draw(20);
    Random_SetSeed(0);
    EXPECT_EQ(std::vector<uint32_t>(Random_State(), Random_State() + 16), words);
    EXPECT_EQ(Draw(20), drawn);
    EXPECT_NE(words[0], 0u);
    Random_SetSeed(3);
    std::vector<uint32_t> afterReset = Draw(20);
    Random_UseOldVersion(false);
    Random_SetSeed(3);
    EXPECT_EQ(Draw(20), afterReset);
}

// ---------------------------------------------------------------------------------------------
// Clock

// Every case starts from the start-up timing state, also when the cases share a process.
class Timing : public testing::Test
{
  protected:
    void SetUp() override { Timing_Reset(); }
    void TearDown() override
    {
        // A test's TestClock is gone by now, and a pump may still point to it. Both hooks are
        // removed so that the next case can't call into them.
        Timing_SetMessagePump(nullptr);
        Timing_SetClock(nullptr, 0);
        Timing_Reset();
    }
};

TEST_F(Timing, TimeFollowsTheFakeClock)
{
    TestClock clock;
    // The fake clock otherwise moves a little at each read; with step 0, a reading is exactly what
    // was set.
    clock.SetStep(0);
    EXPECT_EQ(Timing_Time(), 0);
    clock.Set(1234);
    EXPECT_EQ(Timing_Time(), 1234);
    clock.Advance(766);
    EXPECT_EQ(Timing_Time(), 2000);
}

// The counter hook is a plain function without a context argument, so its value has to live
// outside the test.
int64_t s_fakeCount = 0;
int64_t FakeCounter()
{
    return s_fakeCount;
}

struct ClockCase
{
    int64_t frequency;
    int64_t startCount;
    int64_t laterCount;
    int64_t microseconds;
};

TEST_F(Timing, CountsScaleToMicrosecondsWithoutOverflow)
{
    // 3.6e13 counts times a million is 3.6e19, more than the 9.2e18 an int64_t holds. Multiplying
    // first and dividing afterwards would overflow.
    const int64_t tenHoursNs = 36000LL * 1000000000LL;
    const ClockCase cases[] = {
        {1000000000, 5, 5 + tenHoursNs, 36000LL * 1000000}, // nanoseconds over a long uptime
        {1000000000, 0, 1999, 1},                           // rounds down
        {1000000000, 5000, 2999, -2},                       // behind the start: towards zero
        {10000000, 100, 100 + 12345678, 1234567},           // 100 ns units
        {3, 0, 7, 2333333},
        {0, 40, 45, 5000}, // no counter: the count is the tick count in milliseconds
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        Timing_SetClock(FakeCounter, c.frequency);
        s_fakeCount = c.startCount;
        // Makes the current count the zero point, so the start count has to be in place before it.
        // With 3 counts a second, 7 counts later is 7000000 / 3 = 2333333 microseconds.
        Timing_Init();
        s_fakeCount = c.laterCount;
        EXPECT_EQ(Timing_Time(), c.microseconds);
    }
}

TEST_F(Timing, SystemClockMovesForward)
{
    Timing_Init();
    int64_t first = Timing_Time();
    EXPECT_GE(first, 0);
    int64_t returned = Timing_SleepPrecise(2000);
    // The sleep returns the clock reading at its end, not the time slept, so it is compared with
    // the first reading plus 2000.
    EXPECT_GE(returned, first + 2000);
    EXPECT_GE(Timing_Time(), returned);
}

// ---------------------------------------------------------------------------------------------
// Precise sleep

struct SleepCase
{
    int64_t microseconds;
    int32_t margin;
    // An empty list means the timer was never used and the whole wait was spent spinning.
    std::vector<int64_t> timerWaits; // ms
    int64_t returned;
};

TEST_F(Timing, SleepPreciseSplitsTheWaitBetweenTimerAndSpin)
{
    const SleepCase cases[] = {
        {500, 10, {}, 500},                 // within the margin: spin only
        {16666, 10, {6}, 16666},            // a frame
        {16666, 0, {16}, 16666},            // no margin
        {16666, 20, {}, 16666},             // margin longer than the wait
        {3000000, 10, {2990}, 3000000},     // at the cap
        {3000001, 10, {2990}, 3000000},     // cut to three seconds
        {5000000, 10, {2990}, 3000000},     // three seconds, not five
        {1000, INT32_MIN, {3000}, 3000001}, // huge negative margin: timer capped at the wait cap
    };
    // The timer gets the whole milliseconds minus the margin, and spinning covers the rest: 16666
    // gives 16 - 10 = 6 ms. The huge negative margin would lengthen the timer wait, which stops at
    // 3000 ms; the next reading is already past the due time and is returned.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.microseconds);
        TestClock clock;
        Timing_SetSleepMargin(c.margin);
        EXPECT_EQ(Timing_SleepPrecise(c.microseconds), c.returned);
        EXPECT_EQ(clock.TimerWaits(), c.timerWaits);
    }
}

TEST_F(Timing, NothingToWaitReturnsAtOnce)
{
    TestClock clock;
    clock.Set(100);
    // Returns 0 instead of the current reading, 100, so a caller can't take this result for a
    // time.
    for (int64_t us : {0LL, -1LL, -5000000LL})
    {
        SCOPED_TRACE(us);
        EXPECT_EQ(Timing_SleepPrecise(us), 0);
        EXPECT_EQ(Timing_Sleep(us), 0);
    }
    EXPECT_EQ(clock.Now(), 100); // the clock was never read
    EXPECT_TRUE(clock.TimerWaits().empty());
}

TEST_F(Timing, SleepForwardsToThePreciseSleep)
{
    TestClock clock;
    // The precise sleep's three-second limit applies here too: five seconds end at 3000000.
    EXPECT_EQ(Timing_Sleep(5000000), 3000000);
    EXPECT_EQ(clock.TimerWaits(), std::vector<int64_t>{2990});
}

int s_pumpCalls = 0;
TestClock* s_pumpClock = nullptr;
void CountingPump()
{
    s_pumpCalls++;
}
// Acts as a clock that is set back while a sleep is spinning.
void ClockBackPump()
{
    s_pumpClock->Set(10);
}

TEST_F(Timing, SpinPumpsMessagesUntilDue)
{
    TestClock clock;
    clock.SetStep(100);
    s_pumpCalls = 0;
    Timing_SetMessagePump(CountingPump);
    // Half a millisecond lies within the margin, so all of it is spun, and the pump runs once for
    // each clock reading.
    EXPECT_EQ(Timing_SleepPrecise(500), 500);
    EXPECT_EQ(s_pumpCalls, 5); // reads at 100, 200, 300, 400, 500
}

TEST_F(Timing, SpinStopsWhenTheClockGoesBack)
{
    TestClock clock;
    // Set before the pump is installed, because the pump uses this pointer as soon as spinning
    // begins.
    s_pumpClock = &clock;
    clock.Set(1000);
    Timing_SetMessagePump(ClockBackPump);
    // The sleep starts at 1000 and is due at 1500. A reading of 10 lies before the start, so the
    // spin ends there; otherwise it would go on until the clock had climbed back to 1500.
    EXPECT_EQ(Timing_SleepPrecise(500), 10);
}

TEST(SleepMargin, StartsAtTenAndResets)
{
    // This test runs outside the fixture. The start value also holds in a shared process because
    // the fixture resets the timing state after each of its cases.
    EXPECT_EQ(Timing_GetSleepMargin(), 10);
    Timing_SetSleepMargin(3);
    EXPECT_EQ(Timing_GetSleepMargin(), 3);
    EXPECT_EQ(g_SleepMargin, 3);
    Timing_Reset();
    EXPECT_EQ(Timing_GetSleepMargin(), 10);
}

// ---------------------------------------------------------------------------------------------
// Environment

TEST(Env, UnsetVariableIsNull)
{
    // Removes the variable first, in case the surrounding environment defines it.
    unsetenv("PONDREL_COMMON_TEST_UNSET");
    EXPECT_EQ(Env_GetVariable("PONDREL_COMMON_TEST_UNSET"), nullptr);
    EXPECT_EQ(Env_GetVariable(nullptr), nullptr);
}

TEST(Env, SetVariableIsCopied)
{
    // The bytes above 0x7F must come back unchanged, and a variable set to an empty text gives an
    // empty string, not null.
    for (const char* value : {"plain", "h\xC3\xA9llo w\xC3\xB6rld", ""})
    {
        SCOPED_TRACE(value);
        setenv("PONDREL_COMMON_TEST_VAR", value, 1);
        char* copy = Env_GetVariable("PONDREL_COMMON_TEST_VAR");
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, value);
        // The caller owns the copy and returns it to the MemoryManager.
        MemoryManager::Free(copy);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Small helpers

TEST(CommonHelpers, NextPowerOfTwoRoundsUpAndGivesZeroOutsideItsRange)
{
    struct Case
    {
        uint32_t n, expected;
    };
    const Case cases[] = {{1, 1}, {5, 8}, {1024, 1024}, {1025, 2048}, {0, 0}, {1u << 31, 1u << 31}, {(1u << 31) + 1, 0},
                          {0xffffffffu, 0}};
    // Exact powers stay as they are, while 1025 goes up to 2048. Just above 2^31 the next power
    // would be 2^32, which 32 bits can't hold, so the answer is 0.
    for (const Case& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << c.n;
}

TEST(CommonHelpers, WideToNarrowKeepsTheLowByteOfEveryUnit)
{
    // 0x0142 has no one-byte form: its high byte is dropped and 0x42, the letter B, remains. The
    // zero unit ends the text.
    const uint16_t wide[] = {'a', 0x0142, 'z', 0};
    char* narrow = Text_WideToNarrow(wide);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(narrow), std::string("a\x42z"));
    MemoryManager::Free(narrow);
    EXPECT_EQ(Text_WideToNarrow(nullptr), nullptr);
}
