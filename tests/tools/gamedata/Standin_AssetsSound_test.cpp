// The stand-in's computed sounds: lengths, fades, seamless loops and rising jingles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tools/gamedata/Standin_Assets.h"

namespace
{
// The 16-bit samples of a WAVE file's "data" chunk, after checking the format is 16-bit mono
// 44100 Hz (its byte rate and frame size agreeing).
std::vector<int16_t> StandinSoundSamples(const std::vector<uint8_t>& wav)
{
    auto u32 = [&](size_t at) { return uint32_t{wav[at]} | uint32_t{wav[at + 1]} << 8 | uint32_t{wav[at + 2]} << 16 |
                                       uint32_t{wav[at + 3]} << 24; };
    EXPECT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    std::vector<int16_t> samples;
    for (size_t at = 12; at + 8 <= wav.size();)
    {
        const std::string id(wav.begin() + static_cast<ptrdiff_t>(at), wav.begin() + static_cast<ptrdiff_t>(at) + 4);
        const uint32_t size = u32(at + 4);
        if (id == "fmt ")
        {
            EXPECT_EQ(wav[at + 10], 1);     // one channel
            EXPECT_EQ(u32(at + 12), 44100u); // rate
            EXPECT_EQ(u32(at + 16), 88200u); // bytes a second
            EXPECT_EQ(wav[at + 20], 2);     // bytes a frame
            EXPECT_EQ(wav[at + 22], 16);    // bits
        }
        if (id == "data")
            for (size_t i = 0; i + 1 < size && at + 8 + i + 1 < wav.size(); i += 2)
                samples.push_back(static_cast<int16_t>(wav[at + 8 + i] | wav[at + 9 + i] << 8));
        at += 8 + size + (size & 1);
    }
    return samples;
}

// Upward zero crossings in [from, to): the number of periods of a tone.
int32_t StandinSoundCrossings(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int32_t count = 0;
    for (size_t i = from + 1; i < to; ++i)
        count += s[i - 1] < 0 && s[i] >= 0;
    return count;
}

int32_t StandinSoundPeak(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int32_t peak = 0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(int32_t{s[i]}));
    return peak;
}

TEST(StandinSound, EachKindHasItsLengthInSamples)
{
    struct Case
    {
        const char* kind;
        int32_t lengthMs;
        size_t samples;
    };
    const Case cases[] = {{"sfx", 80, 3528}, {"loop", 1000, 44100}, {"jingle", 1200, 52920}, {"sfx", 0, 0}};
    for (const Case& c : cases)
    {
        const std::vector<int16_t> s = StandinSoundSamples(Standin_SoundWav(7, c.kind, c.lengthMs));
        EXPECT_EQ(s.size(), c.samples) << c.kind << " " << c.lengthMs;
    }
}

TEST(StandinSound, AnEffectFadesInAndOutAroundItsPitch)
{
    for (int32_t index : {0, 12, 24})
    {
        SCOPED_TRACE(index);
        const std::vector<int16_t> s = StandinSoundSamples(Standin_SoundWav(index, "sfx", 80));
        ASSERT_EQ(s.size(), 3528u);
        EXPECT_EQ(s.front(), 0);
        EXPECT_EQ(s.back(), 0);
        EXPECT_LT(StandinSoundPeak(s, 0, 44), 2000);              // the first millisecond is quiet
        EXPECT_GT(StandinSoundPeak(s, 1000, 2500), 7000);         // full level in the middle
        EXPECT_LT(StandinSoundPeak(s, s.size() - 44, s.size()), 2000);
        // f = 220 * 2^((k mod 24) / 12) Hz over 80 ms: 17.6 periods at 220 Hz, twice at 440.
        const int32_t periods = StandinSoundCrossings(s, 0, s.size());
        EXPECT_NEAR(periods, index == 12 ? 35 : 17, 1);
    }
}

TEST(StandinSound, ALoopStartsAndEndsAtZeroWithoutASeam)
{
    for (int32_t index : {48, 123, 135})
    {
        SCOPED_TRACE(index);
        const std::vector<int16_t> s = StandinSoundSamples(Standin_SoundWav(index, "loop", 1000));
        ASSERT_EQ(s.size(), 44100u);
        EXPECT_EQ(s.front(), 0);
        // The step from the last sample back to the first is no larger than any step inside.
        int32_t largestStep = 0;
        for (size_t i = 1; i < s.size(); ++i)
            largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.back() - s.front()), largestStep);
        EXPECT_LE(s.back(), 0); // rising back through zero
        EXPECT_GT(StandinSoundPeak(s, 0, s.size()), 7000);
    }
}

TEST(StandinSound, AJingleIsThreeRisingNotes)
{
    const std::vector<int16_t> s = StandinSoundSamples(Standin_SoundWav(158, "jingle", 1200));
    ASSERT_EQ(s.size(), 52920u);
    const size_t third = s.size() / 3;
    const int32_t a = StandinSoundCrossings(s, 0, third), b = StandinSoundCrossings(s, third, 2 * third),
                  c = StandinSoundCrossings(s, 2 * third, s.size());
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // Each note fades to silence at its end, so the notes join without clicks.
    for (size_t end : {third, 2 * third})
        EXPECT_LT(StandinSoundPeak(s, end - 20, end + 20), 2000) << end;
    EXPECT_EQ(s.back(), 0);
}

TEST(StandinSound, TheSameInputsGiveTheSameBytes)
{
    EXPECT_EQ(Standin_SoundWav(159, "jingle", 1200), Standin_SoundWav(159, "jingle", 1200));
    EXPECT_EQ(Standin_SoundWav(3, "sfx", 80), Standin_SoundWav(3, "sfx", 80));
    EXPECT_NE(Standin_SoundWav(3, "sfx", 80), Standin_SoundWav(4, "sfx", 80));
}
} // namespace
