// The mixer, rendered sample by sample through the loopback output.
#include "Files/Sound/TBOpenAL/ALCdevice.h"
#include "Files/Sound/TBOpenAL/ALu.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kHalf = 16384.0f / 32768.0f; // a 16-bit sample of 16384

SALSource* Record(ALuint source) { return TBOpenAL_FindSource(alcGetCurrentContext(), source); }

ALCdevice_struct* Device() { return alcGetCurrentContext()->device; }
} // namespace

TEST(ALu, SourceAtTheListenerReachesBothStereoSlotsEqually)
{
    LoopbackAudio audio;
    const std::vector<int16_t> pcm(1000, 16384);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcef(source, AL_GAIN, 0.8f);
    alSourcePlay(source);
    const std::vector<float> out = audio.backend.RenderFloats(64);
    ASSERT_EQ(out.size(), 128u);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], kHalf * 0.8f / std::sqrt(2.0f), 1e-6) << i;
}

TEST(ALu, DirectionsReachTheirSpeakers)
{
    // On a 6.1 output the right, back and left directions sit exactly on SR, BC and SL. A
    // source nearer than its reference distance (1) is panned by its share of that distance,
    // the rest of its gain going to every speaker alike.
    LoopbackAudio audio(audio::MixFormat{48000, 7, 32, true});
    const std::vector<int16_t> pcm(1000, 16384);
    const struct
    {
        float x, z;
        int32_t pos;
        int32_t slot;
        float direct; // the share of the gain panned
    } cases[] = {{10, 0, 128, 5, 1}, {0, 10, 256, 6, 1}, {-10, 0, 384, 4, 1}, {0.5f, 0, 128, 5, 0.5f}};
    for (const auto& c : cases)
    {
        const float ambient = (1.0f - c.direct) / std::sqrt(7.0f);
        const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
        alSourcei(source, AL_DISTANCE_MODEL, AL_NONE);
        alSource3f(source, AL_POSITION, c.x, 0, c.z);
        float params[10];
        ALu_CalcSourceParams(Record(source), alcGetCurrentContext(), Device(), 1.0f, params);
        for (int32_t slot = 0; slot < 7; ++slot)
            EXPECT_NEAR(params[slot],
                        slot == 3 ? 1.0f : Device()->panning[c.pos][Device()->speakerMap[slot]] * c.direct + ambient,
                        1e-6)
                << c.pos << " slot " << slot << " x " << c.x;

        alSourcePlay(source);
        const std::vector<float> out = audio.backend.RenderFloats(4);
        for (int32_t slot = 0; slot < 7; ++slot)
        {
            // The LFE always takes the full source gain.
            const float expected = slot == 3 ? kHalf : kHalf * ((slot == c.slot ? c.direct : 0.0f) + ambient);
            EXPECT_NEAR(out[slot], expected, 1e-6) << c.pos << " slot " << slot << " x " << c.x;
        }
        alSourceStop(source);
    }
}

TEST(ALu, GainFromDistanceModelsConeAndLimits)
{
    LoopbackAudio audio;
    const std::vector<int16_t> pcm(10, 0);
    struct Case
    {
        const char* what;
        ALenum model;
        float reference, maximum, distance;
        float gain;
        float rolloff = 1.0f;
    };
    const float maxFloat = 3.4028235e38f;
    const Case cases[] = {
        {"inverse", AL_INVERSE_DISTANCE, 1, maxFloat, 4, 0.25f},
        {"inverse at rolloff 2", AL_INVERSE_DISTANCE, 1, maxFloat, 4, 1.0f / 7.0f, 2.0f},
        {"inverse clamped", AL_INVERSE_DISTANCE_CLAMPED, 1, 2, 4, 0.5f},
        {"inverse inside the reference", AL_INVERSE_DISTANCE_CLAMPED, 2, 10, 1, 1.0f},
        {"linear", AL_LINEAR_DISTANCE, 0, 8, 4, 0.5f},
        {"linear past the maximum", AL_LINEAR_DISTANCE, 0, 8, 20, 0.0f},
        {"linear past the maximum at half rolloff", AL_LINEAR_DISTANCE, 0, 8, 20, 0.5f, 0.5f},
        {"linear clamped, reference above maximum", AL_LINEAR_DISTANCE_CLAMPED, 100, 50, 1000, 1.0f},
        {"linear clamped", AL_LINEAR_DISTANCE_CLAMPED, 1, 50, 1000, 0.0f},
        {"exponent", AL_EXPONENT_DISTANCE, 1, maxFloat, 4, 0.25f},
        {"exponent clamped", AL_EXPONENT_DISTANCE_CLAMPED, 1, 2, 4, 0.5f},
        {"none", AL_NONE, 1, 2, 400, 1.0f},
        // Models that cannot divide by their reference or range leave the gain whole.
        {"inverse without a reference distance", AL_INVERSE_DISTANCE, 0, maxFloat, 4, 1.0f},
        {"inverse nearer than the reference at a steep rolloff", AL_INVERSE_DISTANCE, 2, maxFloat, 0.5f, 1.0f, 4.0f},
        {"linear with the maximum at the reference", AL_LINEAR_DISTANCE, 5, 5, 10, 1.0f},
        {"exponent without a reference distance", AL_EXPONENT_DISTANCE, 0, maxFloat, 4, 1.0f},
    };
    for (const Case& c : cases)
    {
        const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
        alSourcei(source, AL_NO_SPATIALISATION, 1); // every slot then carries the gain itself
        alSourcei(source, AL_DISTANCE_MODEL, c.model);
        alSourcef(source, AL_REFERENCE_DISTANCE, c.reference);
        alSourcef(source, AL_MAX_DISTANCE, c.maximum);
        alSourcef(source, AL_ROLLOFF_FACTOR, c.rolloff);
        alSource3f(source, AL_POSITION, 0, 0, -c.distance);
        float params[10];
        ALu_CalcSourceParams(Record(source), alcGetCurrentContext(), Device(), 1.0f, params);
        EXPECT_NEAR(params[0], c.gain, 1e-6) << c.what;
        EXPECT_NEAR(params[1], c.gain, 1e-6) << c.what;
        EXPECT_EQ(params[9], 1.0f) << c.what;
    }

    // Facing away with a narrow cone gives the outer gain, which the minimum gain then lifts.
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcei(source, AL_NO_SPATIALISATION, 1);
    alSource3f(source, AL_POSITION, 0, 0, -1);
    alSource3f(source, AL_DIRECTION, 0, 0, -1);
    alSourcef(source, AL_CONE_INNER_ANGLE, 30);
    alSourcef(source, AL_CONE_OUTER_ANGLE, 90);
    alSourcef(source, AL_CONE_OUTER_GAIN, 0.25f);
    float params[10];
    ALu_CalcSourceParams(Record(source), alcGetCurrentContext(), Device(), 1.0f, params);
    EXPECT_NEAR(params[0], 0.25f, 1e-6);
    alSourcef(source, AL_MIN_GAIN, 0.5f);
    alListenerf(AL_GAIN, 0.5f);
    ALu_CalcSourceParams(Record(source), alcGetCurrentContext(), Device(), 1.0f, params);
    EXPECT_NEAR(params[0], 0.25f, 1e-6);

    // Between the inner and the outer angle the gain goes linearly from 1 to the outer gain:
    // 60 degrees off a cone of 30 to 90 is half way.
    alListenerf(AL_GAIN, 1.0f);
    const ALuint between = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcei(between, AL_NO_SPATIALISATION, 1);
    alSource3f(between, AL_POSITION, 0, 0, -1);
    alSource3f(between, AL_DIRECTION, std::sqrt(3.0f) / 2.0f, 0, 0.5f);
    alSourcef(between, AL_CONE_INNER_ANGLE, 30);
    alSourcef(between, AL_CONE_OUTER_ANGLE, 90);
    alSourcef(between, AL_CONE_OUTER_GAIN, 0.25f);
    ALu_CalcSourceParams(Record(between), alcGetCurrentContext(), Device(), 1.0f, params);
    EXPECT_NEAR(params[0], 1.0f + (0.25f - 1.0f) * 0.5f, 1e-5);
}

TEST(ALu, DopplerRaisesThePitchOfAnApproachingSource)
{
    LoopbackAudio audio;
    const std::vector<int16_t> pcm(10, 0);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSource3f(source, AL_POSITION, 0, 0, -10);
    alSource3f(source, AL_VELOCITY, 0, 0, 34.33f);
    float params[10];
    ALu_CalcSourceParams(Record(source), alcGetCurrentContext(), Device(), 1.0f, params);
    EXPECT_NEAR(params[9], 343.3f / (343.3f - 34.33f), 1e-5);
    alSourcef(source, AL_DOPPLER_FACTOR, 0.0f);
    ALu_CalcSourceParams(Record(source), alcGetCurrentContext(), Device(), 1.0f, params);
    EXPECT_EQ(params[9], 1.0f);

    // A listener moving towards a still source hears it raised too.
    alSourcef(source, AL_DOPPLER_FACTOR, 1.0f);
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    alListener3f(AL_VELOCITY, 0, 0, -34.33f);
    ALu_CalcSourceParams(Record(source), alcGetCurrentContext(), Device(), 1.0f, params);
    EXPECT_NEAR(params[9], (343.3f + 34.33f) / 343.3f, 1e-5);
    alListener3f(AL_VELOCITY, 0, 0, 0);

    // The ratio is heard: the approaching source moves through its buffer that much faster.
    const std::vector<int16_t> longPcm(4800, 0);
    const ALuint heard = MakeSource(MakeMono16Buffer(longPcm, 48000));
    alSource3f(heard, AL_POSITION, 0, 0, -10);
    alSource3f(heard, AL_VELOCITY, 0, 0, 34.33f);
    alSourcePlay(heard);
    audio.backend.Render(480);
    ALint offset = 0;
    alGetSourcei(heard, AL_SAMPLE_OFFSET, &offset);
    EXPECT_NEAR(offset, 480.0 * 343.3 / (343.3 - 34.33), 1.0);
}

TEST(ALu, StereoSourceOnAMonoOutputTakesHalfOfEachChannel)
{
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const std::vector<int16_t> frames = {16384, 8192, 16384, 8192, 16384, 8192};
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_STEREO16, frames.data(), 12, 48000);
    const ALuint source = MakeSource(buffer);
    alSourcePlay(source);
    const std::vector<float> out = audio.backend.RenderFloats(3);
    ASSERT_EQ(out.size(), 3u);
    for (float v : out)
        EXPECT_NEAR(v, 0.5f * 0.5f + 0.5f * 0.25f, 1e-6);
}

TEST(ALu, EightBitSamplesAreUnsignedAroundTheirMiddle)
{
    // (s - 128) / 128: 128 is silence, 0 the full negative swing.
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const uint8_t pcm[5] = {128, 192, 64, 255, 0};
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO8, pcm, sizeof pcm, 48000);
    const ALuint source = MakeSource(buffer);
    alSourcePlay(source);
    const std::vector<float> out = audio.backend.RenderFloats(5);
    const float expected[5] = {0, 0.5f, -0.5f, 127.0f / 128.0f, -1.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6) << i;
}

TEST(ALu, StepIsFourteenBitFixedPoint)
{
    LoopbackAudio audio;
    const std::vector<int16_t> pcm(44100, 0);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 44100));
    alSourcePlay(source);
    EXPECT_EQ(ALu_Step(Record(source), Device()), 15052u);
    audio.backend.Render(16384);
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 15052);
    EXPECT_EQ(Record(source)->fraction, 0u);
}

TEST(ALu, ResamplingInterpolatesBetweenFrames)
{
    // Half speed: every other output frame lies halfway between two input frames.
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const std::vector<int16_t> pcm = {0, 8192, 16384, 0};
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 24000));
    alSourcePlay(source);
    const std::vector<float> out = audio.backend.RenderFloats(8);
    const float expected[8] = {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.25f, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6) << i;
}

TEST(ALu, SourceEndingMidPeriodMixesWhatItHadAndStops)
{
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const std::vector<int16_t> pcm(100, 16384);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcePlay(source);
    const std::vector<float> out = audio.backend.RenderFloats(160);
    for (int i = 0; i < 160; ++i)
        EXPECT_EQ(out[i], i < 100 ? kHalf : 0.0f) << i;
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    EXPECT_EQ(Record(source)->samplePosition, 0u);
    ALint hasBuffer = 0;
    alGetSourcei(source, AL_BUFFER, &hasBuffer);
    EXPECT_EQ(hasBuffer, 1); // kept, so that playing again replays it
}

TEST(ALu, QueuedBuffersFollowEachOtherAndLoopingWraps)
{
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const std::vector<int16_t> first(3, 8192), second(3, 16384);
    const ALuint buffers[2] = {MakeMono16Buffer(first, 48000), MakeMono16Buffer(second, 48000)};
    ALuint queued = 0;
    alGenSources(1, &queued);
    alSourceQueueBuffers(queued, 2, buffers);
    alSourcePlay(queued);
    std::vector<float> out = audio.backend.RenderFloats(8);
    const float expected[8] = {0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6) << i;
    ALint value = 0;
    alGetSourcei(queued, AL_BUFFERS_PROCESSED, &value);
    EXPECT_EQ(value, 2);
    alGetSourcei(queued, AL_BUFFER, &value);
    EXPECT_EQ(value, 0); // the last queued buffer ended

    const std::vector<int16_t> ramp = {0, 8192, 16384};
    const ALuint looping = MakeSource(MakeMono16Buffer(ramp, 48000));
    alSourcei(looping, AL_LOOPING, 1);
    alSourcePlay(looping);
    out = audio.backend.RenderFloats(7);
    const float wrapped[7] = {0, 0.25f, 0.5f, 0, 0.25f, 0.5f, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(out[i], wrapped[i], 1e-6) << i;
    alGetSourcei(looping, AL_SOURCE_STATE, &value);
    EXPECT_EQ(value, AL_PLAYING);
    EXPECT_EQ(Record(looping)->samplePosition, 1u);

    // At twice the speed over three frames a step passes the end by one frame: the next round
    // starts on the buffer's second frame, not its first.
    const ALuint fast = MakeSource(MakeMono16Buffer(ramp, 96000));
    alSourcei(fast, AL_LOOPING, 1);
    alSourceStop(looping);
    alSourcePlay(fast);
    out = audio.backend.RenderFloats(6);
    const float carried[6] = {0, 0.5f, 0.25f, 0, 0.5f, 0.25f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(out[i], carried[i], 1e-6) << i;
    EXPECT_EQ(Record(fast)->samplePosition, 0u);
}

TEST(ALu, ALoopingSourceOnItsLastFrameAtABlocksStartLeansOnThatFrame)
{
    // Half speed over two looped frames: the first block ends half-way past the last frame.
    // The next block starts there and leans on the last frame itself; once the position has
    // moved within a block the frame after the last is the buffer's first.
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const std::vector<int16_t> pcm = {0, 16384};
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 24000));
    alSourcei(source, AL_LOOPING, 1);
    alSourcePlay(source);
    const std::vector<float> first = audio.backend.RenderFloats(3);
    const std::vector<float> second = audio.backend.RenderFloats(3);
    const float expectedFirst[3] = {0, 0.25f, 0.5f};
    const float expectedSecond[3] = {0.5f, 0, 0.25f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(first[i], expectedFirst[i], 1e-6) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(second[i], expectedSecond[i], 1e-6) << i;
}

TEST(ALu, GainChangesRampOverOnePeriod)
{
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const std::vector<int16_t> pcm(1000, 16384);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcePlay(source);
    audio.backend.RenderFloats(10);
    alSourcef(source, AL_GAIN, 0.0f);
    std::vector<float> out = audio.backend.RenderFloats(100);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(out[i], kHalf * (1.0f - i / 100.0f), 1e-5) << i;
    out = audio.backend.RenderFloats(10);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST(ALu, ASlotGainAtOrBelowAThousandthAddsNothing)
{
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const std::vector<int16_t> pcm(1000, 16384);
    for (const float gain : {0.002f, 0.001f, 0.0005f})
    {
        SCOPED_TRACE(gain);
        const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
        alSourcef(source, AL_GAIN, gain);
        alSourcePlay(source);
        for (const float v : audio.backend.RenderFloats(10))
            EXPECT_NEAR(v, gain > 0.001f ? kHalf * gain : 0.0f, 1e-7);
        alSourceStop(source);
    }
}

TEST(ALu, StartDelayPlacesANewSourceInsideThePeriod)
{
    TestClock clock;
    clock.SetStep(0);
    clock.Set(1000000);
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    audio.backend.Render(1600); // the previous mix, at 1 s
    std::vector<int16_t> pcm(4800);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(i + 1);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    g_AudioTickTime = 1005000; // started 5 ms after the previous mix
    alSourcePlay(source);
    clock.Set(1033333);
    const std::vector<float> out = audio.backend.RenderFloats(1600);
    for (int i = 0; i < 240; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    for (int i = 240; i < 1600; ++i)
        ASSERT_NEAR(out[i] * 32768.0f, static_cast<float>(i - 240 + 1), 1e-3) << i;
    EXPECT_EQ(Record(source)->samplePosition, 1360u);
}

TEST(ALu, SixteenBitOutputIsScaledAndClamped)
{
    LoopbackAudio audio(audio::MixFormat{48000, 1, 16, false});
    ASSERT_EQ(Device()->format, AL_FORMAT_MONO16);
    const std::vector<int16_t> pcm = {16384, -32768, 32767};
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcef(source, AL_GAIN, 2.0f);
    alSourcef(source, AL_MAX_GAIN, 1.0f);
    alSourcePlay(source);
    std::vector<int16_t> out = audio.backend.RenderShorts(3);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 32767);

    // Two loud sources sum past full scale and are clamped.
    const ALuint other = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcePlay(source);
    alSourcePlay(other);
    out = audio.backend.RenderShorts(3);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
}

TEST(ALu, MaskedAndUnplayableSourcesStaySilent)
{
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    CapturedConsole console;
    const std::vector<int16_t> pcm(100, 16384);
    const ALuint masked = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSetListenerMask(2);
    alSourcePlay(masked); // takes the context's mask, which the device does not share
    alSetListenerMask(1);

    const double doubles[4] = {0.5, 0.5, 0.5, 0.5};
    ALuint doubleBuffer = 0;
    alGenBuffers(1, &doubleBuffer);
    alBufferData(doubleBuffer, AL_FORMAT_MONO_DOUBLE_EXT, doubles, sizeof doubles, 48000);
    const ALuint unmixable = MakeSource(doubleBuffer);
    alSourcePlay(unmixable);

    ALuint emptyBuffer = 0;
    alGenBuffers(1, &emptyBuffer);
    const ALuint empty = MakeSource(emptyBuffer);
    alSourcei(empty, AL_LOOPING, 1);
    alSourcePlay(empty);

    const std::vector<float> out = audio.backend.RenderFloats(2);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_TRUE(console.Contains("no mixing function for 1 source channels 8 source bytes\n"));
    ALint offset = 0;
    alGetSourcei(masked, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 2); // muted sources keep time
    ALint state = 0;
    alGetSourcei(empty, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED); // a looping source over no data ends instead of spinning
}

TEST(ALu, StereoWeightsPerOutputLayout)
{
    // Per output channel count, the weight of the left and the right source channel in each slot.
    struct Case
    {
        int32_t channels;
        float left[8];
        float right[8];
    };
    const Case cases[] = {
        {1, {0.5f}, {0.5f}},
        {2, {1, 0}, {0, 1}},
        {4, {1, 0, 1, 0}, {0, 1, 0, 1}},
        {6, {1, 0, 0.5f, 0.5f, 1, 0}, {0, 1, 0.5f, 0.5f, 0, 1}},
        // 6.1: front and side speakers of each side, half to the centre, LFE and back centre.
        {7, {1, 0, 0.5f, 0.5f, 1, 0, 0.5f}, {0, 1, 0.5f, 0.5f, 0, 1, 0.5f}},
        {8, {1, 0, 0.5f, 0.5f, 1, 0, 1, 0}, {0, 1, 0.5f, 0.5f, 0, 1, 0, 1}},
        {3, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
        for (int32_t slot = 0; slot < c.channels; ++slot)
        {
            EXPECT_EQ(ALu_StereoWeight(c.channels, 0, slot), c.left[slot]) << c.channels << " slot " << slot;
            EXPECT_EQ(ALu_StereoWeight(c.channels, 1, slot), c.right[slot]) << c.channels << " slot " << slot;
        }

    // Through the mixer: a stereo source on a 6.1 output is heard.
    LoopbackAudio audio(audio::MixFormat{48000, 7, 32, true});
    const std::vector<int16_t> frames = {16384, 16384, 16384, 16384};
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_STEREO16, frames.data(), 8, 48000);
    const ALuint source = MakeSource(buffer);
    alSourcei(source, AL_NO_SPATIALISATION, 1);
    alSourcePlay(source);
    const std::vector<float> out = audio.backend.RenderFloats(1);
    const float expected[7] = {kHalf, kHalf, kHalf, kHalf, kHalf, kHalf, kHalf};
    for (int32_t slot = 0; slot < 7; ++slot)
        EXPECT_NEAR(out[slot], expected[slot], 1e-6) << slot;
}

// Float and unsigned 8-bit samples, mono and stereo, reach the output at their own level; a mono
// source on a stereo output without panning goes to both slots alike.
TEST(ALu, EverySampleFormatReachesTheOutputAtItsLevel)
{
    LoopbackAudio audio;
    const float monoFloats[2] = {0.25f, -0.5f};
    const float stereoFloats[4] = {0.25f, -0.5f, 0.75f, 0.125f};
    const uint8_t stereoBytes[4] = {192, 64, 255, 0};
    struct Case
    {
        const char* what;
        ALenum format;
        const void* data;
        ALsizei bytes;
        float out[4]; // two stereo output frames
    };
    const Case cases[] = {
        {"float mono", AL_FORMAT_MONO_FLOAT32, monoFloats, sizeof monoFloats, {0.25f, 0.25f, -0.5f, -0.5f}},
        {"float stereo", AL_FORMAT_STEREO_FLOAT32, stereoFloats, sizeof stereoFloats, {0.25f, -0.5f, 0.75f, 0.125f}},
        {"8-bit stereo", AL_FORMAT_STEREO8, stereoBytes, sizeof stereoBytes, {0.5f, -0.5f, 127.0f / 128.0f, -1.0f}},
    };
    for (const Case& c : cases)
    {
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, c.format, c.data, c.bytes, 48000);
        ASSERT_EQ(alGetError(), AL_NO_ERROR) << c.what;
        const ALuint source = MakeSource(buffer);
        alSourcei(source, AL_NO_SPATIALISATION, 1);
        alSourcePlay(source);
        const std::vector<float> out = audio.backend.RenderFloats(2);
        ASSERT_EQ(out.size(), 4u) << c.what;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-6) << c.what << " sample " << i;
        alSourceStop(source);
    }
}

// A pitch so high that a step would pass what the fixed-point sums hold moves 65,536 frames per
// output frame; a source without a buffer does not move at all.
TEST(ALu, AStepIsHeldWithinWhatTheFixedPointSumsHold)
{
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const std::vector<int16_t> pcm(200000, 0);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcef(source, AL_PITCH, 1e6f);
    alSourcePlay(source);
    EXPECT_EQ(ALu_Step(Record(source), Device()), 1073741824u);
    audio.backend.Render(2);
    EXPECT_EQ(Record(source)->samplePosition, 131072u);
    EXPECT_EQ(Record(source)->fraction, 0u);

    ALuint bare = 0;
    alGenSources(1, &bare);
    EXPECT_EQ(ALu_Step(Record(bare), Device()), 0u);
}

// A position moved past the end of a source's only buffer plays nothing and ends the source.
TEST(ALu, AnOffsetPastTheEndPlaysNothingAndStopsTheSource)
{
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const std::vector<int16_t> pcm(100, 16384);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcePlay(source);
    alSourcef(source, AL_SAMPLE_OFFSET, 5000.0f);
    for (const float v : audio.backend.RenderFloats(10))
        EXPECT_EQ(v, 0.0f);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    EXPECT_EQ(Record(source)->samplePosition, 0u);
}

// An 8-bit output is written by no one: the block stays as the device handed it over.
TEST(ALu, AnEightBitOutputIsLeftUntouched)
{
    LoopbackAudio audio(audio::MixFormat{48000, 2, 8, false});
    ASSERT_EQ(Device()->format, AL_FORMAT_STEREO8);
    const std::vector<int16_t> pcm(100, 16384);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcePlay(source);
    const std::vector<uint8_t> out = audio.backend.Render(16);
    ASSERT_EQ(out.size(), 32u);
    for (const uint8_t b : out)
        EXPECT_EQ(b, 0u);
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 16); // the source still keeps time
}
