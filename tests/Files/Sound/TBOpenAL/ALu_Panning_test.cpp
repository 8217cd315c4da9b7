// Speaker layouts and the panning table, as opening an output of each format builds them.
#include "Files/Sound/TBOpenAL/ALCdevice.h"
#include "Files/Sound/TBOpenAL/ALu.h"
#include "tests/support/TestAudio.h"

#include <gtest/gtest.h>

namespace
{
// The output device the layer opened for a loopback output of `channels` float channels.
struct OpenedOutput
{
    // The member shares its name with the namespace, but a name before :: is looked up only among
    // namespaces and types, so audio::MixFormat still resolves. The device pointer is meant for
    // use only while this object lives.
    explicit OpenedOutput(int32_t channels) : audio(audio::MixFormat{48000, channels, 32, true}) {}
    ALCdevice_struct* device() const { return alcGetCurrentContext()->device; }
    LoopbackAudio audio;
};

// Gain of output slot `slot` for a sound from panning row `row`.
float SlotGain(const ALCdevice_struct* device, int32_t row, int32_t slot)
{
    // The table is indexed by speaker and not by output slot, so the slot goes through speakerMap
    // first. In the 7-channel layout, slot 6 reads the BACK_CENTER column.
    return device->panning[row][device->speakerMap[slot]];
}
} // namespace

TEST(ALuPanning, StereoSharesAheadAndGivesTheRightToFR)
{
    OpenedOutput output(2);
    const ALCdevice_struct* device = output.device();
    ASSERT_EQ(device->format, AL_FORMAT_STEREO_FLOAT32);
    EXPECT_EQ(device->outputChannels, 2);
    // Rows divide a full turn into 512 steps: 0 is ahead, 128 right, 256 behind and 384 left. Two
    // gains of 0.7071 have squares that add up to 1, so the power matches that of a single speaker
    // at full gain.
    EXPECT_NEAR(SlotGain(device, 0, 0), 0.70710678f, 1e-6);
    EXPECT_NEAR(SlotGain(device, 0, 1), 0.70710678f, 1e-6);
    EXPECT_NEAR(SlotGain(device, 128, 1), 1.0f, 1e-6);
    EXPECT_NEAR(SlotGain(device, 128, 0), 0.0f, 1e-6);
    EXPECT_NEAR(SlotGain(device, 384, 0), 1.0f, 1e-6);
    // Behind is shared through the pair that wraps round the back.
    EXPECT_NEAR(SlotGain(device, 256, 0), SlotGain(device, 256, 1), 1e-6);
    // Equal gains alone would also hold if both were zero.
    EXPECT_GT(SlotGain(device, 256, 0), 0.5f);
}

TEST(ALuPanning, LayoutsPerChannelCount)
{
    struct Case
    {
        int32_t channels;
        ALenum format;
        int32_t slots[8];
    };
    // Stereo has its own test above. Entries left out of slots are zero and are not compared,
    // since the loop stops at the channel count.
    const Case cases[] = {
        {1, AL_FORMAT_MONO_FLOAT32, {FRONT_CENTER}},
        {4, AL_FORMAT_QUAD32, {FRONT_LEFT, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT}},
        {6, AL_FORMAT_51CHN32, {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_LEFT, BACK_RIGHT}},
        {7, AL_FORMAT_61CHN32, {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, SIDE_LEFT, SIDE_RIGHT, BACK_CENTER}},
        {8, AL_FORMAT_71CHN32,
         {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, SIDE_LEFT, SIDE_RIGHT, BACK_LEFT, BACK_RIGHT}},
    };
    for (const Case& c : cases)
    {
        OpenedOutput output(c.channels);
        const ALCdevice_struct* device = output.device();
        EXPECT_EQ(device->format, c.format) << c.channels;
        ASSERT_EQ(device->outputChannels, c.channels);
        for (int32_t i = 0; i < c.channels; ++i)
            EXPECT_EQ(device->speakerMap[i], c.slots[i]) << c.channels << " slot " << i;
        // Every direction keeps its power, and the LFE never takes part in panning.
        for (int32_t row = 0; row < 512; ++row)
        {
            // Sums over every speaker column and not only the mapped ones, so gain given to a
            // speaker the output lacks shows up too.
            float power = 0;
            for (int32_t s = 0; s < AL_MAX_SLOTS; ++s)
                power += device->panning[row][s] * device->panning[row][s];
            EXPECT_NEAR(power, 1.0f, 1e-5) << c.channels << " row " << row;
            EXPECT_EQ(device->panning[row][LFE], 0.0f) << c.channels << " row " << row;
        }
    }
}

TEST(ALuPanning, QuadAheadAndSixOneBehind)
{
    {
        OpenedOutput quad(4);
        const ALCdevice_struct* device = quad.device();
        // Straight ahead lies midway between the front pair, so each gets about 0.7071 and the
        // back pair exactly nothing.
        EXPECT_NEAR(SlotGain(device, 0, 0), SlotGain(device, 0, 1), 1e-6);
        EXPECT_GT(SlotGain(device, 0, 0), 0.7f);
        EXPECT_EQ(SlotGain(device, 0, 2), 0.0f);
        EXPECT_EQ(SlotGain(device, 0, 3), 0.0f);
    }
    {
        OpenedOutput sixOne(7);
        const ALCdevice_struct* device = sixOne.device();
        EXPECT_EQ(device->speakerMap[6], BACK_CENTER);
        // This layout has a speaker directly behind, so row 256 goes to it alone instead of being
        // shared by a pair as in stereo.
        for (int32_t slot = 0; slot < 7; ++slot)
            EXPECT_NEAR(SlotGain(device, 256, slot), slot == 6 ? 1.0f : 0.0f, 1e-6) << slot;
    }
}

TEST(ALuPanning, PositionsMapToAngles)
{
    const float kPi = 3.1415927f;
    // An angle is pos * 2 pi / 512, less a full turn from 256 on. So 384 is 3 pi / 2 - 2 pi = -pi
    // / 2, and 256 itself gives -pi and not pi.
    const struct
    {
        int32_t pos;
        float radians;
    } cases[] = {{0, 0.0f}, {64, kPi / 4}, {128, kPi / 2}, {256, -kPi}, {384, -kPi / 2}, {448, -kPi / 4}};
    for (const auto& c : cases)
        EXPECT_NEAR(ALu_LUTPosToAngle(c.pos), c.radians, 1e-6) << c.pos;
}
