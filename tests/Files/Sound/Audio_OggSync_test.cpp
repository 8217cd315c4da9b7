// Ogg sync groups through the built-ins on the loopback output: the layers sum sample for
// sample at the group's position modulo each layer's length, gains ramp across one block, and
// the refusals and thread messages reach the console; and the audio debug views.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <tremor/ivorbisfile.h>

#include "Files/Sound/Audio_Debug.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/TBOpenAL/TBOpenAL.h"
#include "Files/Support/Support_Console.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPreparedGame.h"
#include "tests/support/TestSound.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
constexpr int32_t RATE = 8000;
constexpr int32_t BLOCK_FRAMES = 8192; // one 16 KB block of mono 16-bit samples

const audio::LoopbackOptions MONO_RATE_OUTPUT{true, {RATE, 2, 32, true}, {}, {16000, 1, 32, true}};

// A game whose one sound is the stream NAME.ogg in the game's folder.
std::function<void(GameDataDescription&)> OneStream(const std::string& name)
{
    return [name](GameDataDescription& d)
    {
        GDSound s;
        s.name = name;
        s.kind = 100;
        s.fileName = name + ".ogg";
        s.audioIndex = -1;
        d.sounds.push_back(s);
    };
}

// A game whose one sound is the 10-second layer mus_a, held in the game data at the gain given.
std::function<void(GameDataDescription&)> OneLayer(float gain)
{
    return [gain](GameDataDescription& d)
    { TestSound_Add(&d, "mus_a", 102, TestSound_Fixture("layer_10s_a.ogg"), gain); };
}

// The whole decoded stream of a fixture, by the decoder the engine uses.
std::vector<int16_t> DecodeFixture(const std::string& name)
{
    std::vector<int16_t> out;
    FILE* file = std::fopen(TestSound_FixturePath(name).c_str(), "rb");
    OggVorbis_File vf;
    if (!file || ov_open(file, &vf, nullptr, 0) != 0) return out;
    char chunk[4096];
    int bitstream = 0;
    for (long n; (n = ov_read(&vf, chunk, sizeof chunk, &bitstream)) > 0;)
        out.insert(out.end(), reinterpret_cast<int16_t*>(chunk), reinterpret_cast<int16_t*>(chunk + n));
    ov_clear(&vf); // closes the file
    return out;
}

// The group's source in the mixer (call with no lock held).
SALSource* GroupSource(int32_t group)
{
    SOggSyncGroup* g = g_OggAudio.SyncGroup(group);
    return g ? TBOpenAL_FindSource(alcGetCurrentContext(), g->source) : nullptr;
}

// Waits (bounded) until the group's thread has both buffers queued and none played.
bool WaitForQueue(int32_t group)
{
    for (int i = 0; i < 4000; ++i)
    {
        ALCcontext_struct* context = alcGetCurrentContext();
        context->lock.Lock();
        SALSource* source = GroupSource(group);
        const bool ready = source && source->state == AL_PLAYING && source->buffersQueued == 2 &&
                           source->buffersProcessed == 0;
        context->lock.Unlock();
        if (ready) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A looping group of the one sound given, started: its index.
int32_t StartedGroupOf(double sound)
{
    const double group = CallReal("audio_create_sync_group", {Real(1)});
    EXPECT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(sound)}), 0.0);
    CallBuiltin("audio_start_sync_group", {Real(group)});
    return static_cast<int32_t>(group);
}

// Renders `frames` frames in steps the thread keeps fed; the left channel as 16-bit values.
std::vector<double> RenderGroup(PreparedGame& game, int32_t group, int32_t frames)
{
    std::vector<double> left;
    while (static_cast<int32_t>(left.size()) < frames)
    {
        EXPECT_TRUE(WaitForQueue(group));
        const std::vector<float> out = game.backend.RenderFloats(2048);
        for (size_t i = 0; i < out.size(); i += 2)
            left.push_back(static_cast<double>(out[i]) * 32768.0);
    }
    left.resize(static_cast<size_t>(frames));
    return left;
}

// Waits (bounded) for the console to hold the text, ticking the sound service.
bool WaitForConsole(PreparedGame& game, CapturedConsole& console, const char* text)
{
    for (int i = 0; i < 400 && !console.Contains(text); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        game.Frame(0);
    }
    return console.Contains(text);
}

struct Recorded
{
    float x, y;
    uint32_t colour;
    std::string text; // empty for a rectangle
    float w = 0;
};

struct RecordingCanvas final : AudioDebugCanvas
{
    void Text(float x, float y, uint32_t, uint32_t colour, const char* text) override
    {
        items.push_back({x, y, colour, text});
    }
    void Rect(float x, float y, float w, float, uint32_t colour) override { items.push_back({x, y, colour, "", w}); }
    int32_t TextWidth(const char* text) override { return 8 * static_cast<int32_t>(std::string(text).size()); }
    const Recorded* At(float x, float y) const
    {
        for (const Recorded& r : items)
            if (r.x == x && r.y == y && !r.text.empty()) return &r;
        return nullptr;
    }
    std::vector<Recorded> items;
};
} // namespace

TEST(OggSyncGroups, ShortLayersRepeatInStepWithTheGroupSampleForSample)
{
    PreparedGame game(true,
                      [](GameDataDescription& d)
                      {
                          TestSound_Add(&d, "mus_a", 102, TestSound_Fixture("layer_10s_a.ogg"));
                          TestSound_Add(&d, "mus_b", 102, TestSound_Fixture("layer_10s_b.ogg"));
                          TestSound_Add(&d, "mus_c", 102, TestSound_Fixture("layer_5s.ogg"));
                      },
                      MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const std::vector<int16_t> a = DecodeFixture("layer_10s_a.ogg"), b = DecodeFixture("layer_10s_b.ogg"),
                               c = DecodeFixture("layer_5s.ogg");
    ASSERT_EQ(a.size(), 10u * RATE);
    ASSERT_EQ(c.size(), 5u * RATE);

    const double group = CallReal("audio_create_sync_group", {Real(1)});
    ASSERT_EQ(group, 0.0);
    for (int32_t sound = 0; sound < 3; ++sound)
        EXPECT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(sound)}), sound);
    CallBuiltin("audio_start_sync_group", {Real(group)});
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(group)}), 1.0);
    const int32_t frames = 6 * RATE; // past the short layer's first repeat at 5 s
    const std::vector<double> out = RenderGroup(game, static_cast<int32_t>(group), frames);

    // The first period ramps the source's gain in; from then on every frame is the sum.
    int32_t mismatches = 0, first = -1;
    for (int32_t t = 2048; t < frames; ++t)
    {
        const int32_t sum = std::clamp(a[t] + b[t] + c[t % c.size()], -32767, 32767);
        if (std::abs(out[t] - sum) > 0.5)
        {
            if (first < 0) first = t;
            ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0) << "first at frame " << first;
    CallBuiltin("audio_destroy_sync_group", {Real(group)});
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(group)}), 0.0);
    EXPECT_EQ(CallReal("audio_sync_group_get_track_pos", {Real(group)}), -1.0);
}

TEST(OggSyncGroups, RaisingALayersGainFadesItInAcrossOneBlock)
{
    PreparedGame game(true, OneLayer(0.0f), MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const std::vector<int16_t> a = DecodeFixture("layer_10s_a.ogg");
    const int32_t group = StartedGroupOf(0);
    ASSERT_TRUE(WaitForQueue(group));
    // Silent while both queued blocks play; the next block the thread mixes ramps 0 to 1.
    CallBuiltin("audio_sound_gain", {Real(0), Real(1), Real(0)});
    const std::vector<double> out = RenderGroup(game, group, 4 * BLOCK_FRAMES);
    for (int32_t t = 2048; t < 2 * BLOCK_FRAMES; ++t)
        ASSERT_EQ(out[t], 0.0) << t;
    for (int32_t i = 0; i < BLOCK_FRAMES; ++i)
    {
        const int32_t t = 2 * BLOCK_FRAMES + i;
        const float gain = static_cast<float>(i) / static_cast<float>(BLOCK_FRAMES);
        ASSERT_NEAR(out[t], static_cast<int32_t>(gain * static_cast<float>(a[t])), 0.5) << i;
    }
    for (int32_t t = 3 * BLOCK_FRAMES; t < 4 * BLOCK_FRAMES; ++t)
        ASSERT_NEAR(out[t], a[t], 0.5) << t;
}

// A gain past the float range is infinite: every layer sample the group mixes at it lies at
// full scale, and a silent one (0 times infinity) stays silent.
TEST(OggSyncGroups, ALayerAtAnInfiniteGainMixesAtFullScaleAndItsSilenceStaysSilent)
{
    PreparedGame game(true, OneLayer(0.0f), MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const std::vector<int16_t> a = DecodeFixture("layer_10s_a.ogg");
    const int32_t group = StartedGroupOf(0);
    ASSERT_TRUE(WaitForQueue(group));
    CallBuiltin("audio_sound_gain", {Real(0), Real(1e300), Real(0)});
    const std::vector<double> out = RenderGroup(game, group, 4 * BLOCK_FRAMES);
    for (int32_t t = 3 * BLOCK_FRAMES; t < 4 * BLOCK_FRAMES; ++t)
        ASSERT_NEAR(out[t], a[t] > 0 ? 32767 : a[t] < 0 ? -32767 : 0, 0.5) << t;
}

// A fade from or to an infinite gain runs from or to the largest float: halfway down from it
// every layer sample the group mixes lies at full scale (a silent one stays silent), and at the
// start of a fade up to it the layer mixes as it is. Before, the fade took infinity less
// infinity (or 0 times infinity), and the NaN gain made the group's blocks silent.
TEST(OggSyncGroups, AFadeFromOrToAnInfiniteGainMixesTheLayerAtTheGainItHasReached)
{
    struct Case
    {
        double from, to;
        int64_t elapsed; // microseconds into the one-second fade
        bool fullScale;  // else the layer as it is
    };
    for (const Case& c : {Case{1e300, 1, 500000, true}, Case{1, 1e300, 0, false}})
    {
        SCOPED_TRACE(c.from);
        TestClock clock;
        clock.SetStep(0);
        PreparedGame game(true, OneLayer(0.0f), MONO_RATE_OUTPUT);
        ASSERT_TRUE(game.prepared);
        const std::vector<int16_t> a = DecodeFixture("layer_10s_a.ogg");
        const int32_t group = StartedGroupOf(0);
        ASSERT_TRUE(WaitForQueue(group));
        CallBuiltin("audio_sound_gain", {Real(0), Real(c.from), Real(0)});
        CallBuiltin("audio_sound_gain", {Real(0), Real(c.to), Real(1000)});
        clock.Advance(c.elapsed);
        game.Frame(0);
        const std::vector<double> out = RenderGroup(game, group, 4 * BLOCK_FRAMES);
        for (int32_t t = 3 * BLOCK_FRAMES; t < 4 * BLOCK_FRAMES; ++t)
            ASSERT_NEAR(out[t], !c.fullScale ? a[t] : a[t] > 0 ? 32767 : a[t] < 0 ? -32767 : 0, 0.5) << t;
    }
}

TEST(OggSyncGroups, RefusalsAndThreadMessagesReachTheConsole)
{
    PreparedGame game(true, [](GameDataDescription& d)
                      { TestSound_Add(&d, "mus_a", 102, TestSound_Fixture("layer_5s.ogg")); }, MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    CapturedConsole console;
    const double group = CallReal("audio_create_sync_group", {Real(0)});
    ASSERT_GE(group, 0.0);
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(group)}), 0.0);
    CallBuiltin("audio_start_sync_group", {Real(group)}); // nothing added: not started
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(group)}), 0.0);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(0)}), i);
    EXPECT_FALSE(console.Contains("Too many sounds"));
    EXPECT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(0)}), 32.0);
    EXPECT_TRUE(console.Contains("Too many sounds added to sync group, not adding this one.\n"));
    EXPECT_EQ(g_OggAudio.SyncGroup(static_cast<int32_t>(group))->channelCount, 32);

    CallBuiltin("audio_start_sync_group", {Real(group)});
    ASSERT_TRUE(WaitForQueue(static_cast<int32_t>(group)));
    CallBuiltin("audio_start_sync_group", {Real(group)});
    EXPECT_TRUE(WaitForConsole(game, console, "(0): OggSyncThread already playing, ignoring new play request\n"))
        << console.Text();
    EXPECT_GE(CallReal("audio_sync_group_get_track_pos", {Real(group)}), 0.0);

    // The sync view of the chosen group: its line, the queue and one line per channel.
    CallBuiltin("audio_sync_group_debug", {Real(group)});
    ASSERT_TRUE(WaitForQueue(static_cast<int32_t>(group)));
    RecordingCanvas view;
    g_OggAudio.DrawSyncDebug(&view);
    ASSERT_NE(view.At(10, 100), nullptr);
    EXPECT_EQ(view.At(10, 100)->text, "Audio Sync Count 1 Debug 0, 33 channels, 0 fails");
    ASSERT_NE(view.At(10, 128), nullptr);
    EXPECT_EQ(view.At(10, 128)->text, "2 buffers queued");
    ASSERT_NE(view.At(10, 142), nullptr);
    EXPECT_EQ(view.At(10, 142)->text.rfind("Channel 0 : mus_a.ogg : 40000 bytes 1 channels 8000 hz synclen 40000 (", 0),
              0u)
        << view.At(10, 142)->text;
    CallBuiltin("audio_sync_group_debug", {Real(-1)});
    CallBuiltin("audio_stop_sync_group", {Real(group)});
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(group)}), 0.0);
    // A second group takes the next slot; a freed slot is used again first.
    EXPECT_EQ(CallReal("audio_create_sync_group", {Real(0)}), 1.0);
    CallBuiltin("audio_destroy_sync_group", {Real(0)});
    EXPECT_EQ(CallReal("audio_create_sync_group", {Real(0)}), 0.0);
}

TEST(OggSyncGroups, AFirstFileThatCannotBeOpenedFinishesTheGroupAndTheNextTickFreesIt)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/mus_far.ogg", TempFolder::Read(TestSound_FixturePath("layer_5s.ogg")));
    PreparedGame game(true, OneStream("mus_far"), MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    CapturedConsole console;
    const double group = CallReal("audio_create_sync_group", {Real(1)});
    ASSERT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(0)}), 0.0);
    std::remove((folder.Game() + "/mus_far.ogg").c_str());
    CallBuiltin("audio_start_sync_group", {Real(group)});
    EXPECT_TRUE(WaitForConsole(game, console, "failed to open stream file!")) << console.Text();
    for (int i = 0; i < 400 && g_OggAudio.SyncGroup(static_cast<int32_t>(group)); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        game.Frame(0);
    }
    EXPECT_EQ(g_OggAudio.SyncGroup(static_cast<int32_t>(group)), nullptr);
    EXPECT_EQ(CallReal("audio_sync_group_get_track_pos", {Real(group)}), -1.0);
}

TEST(OggSyncGroups, ADestroyedStreamStaysWhileAGroupHoldsItAndGoesWithTheGroup)
{
    GameFolder folder("syncstream");
    TempFolder::Write(folder.folder.Game() + "/music.ogg", TempFolder::Read(TestSound_FixturePath("layer_5s.ogg")));
    PreparedGame game(true, nullptr, MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const double stream = CallReal("audio_create_stream", {testvalues::Str("music.ogg")});
    ASSERT_EQ(stream, 300000.0);
    const int32_t group = StartedGroupOf(stream);
    ASSERT_TRUE(WaitForQueue(group));
    EXPECT_EQ(CallReal("audio_destroy_stream", {Real(stream)}), 1.0);
    game.Frame(0);
    game.Frame(0);
    // The group still plays the stream and reads its rate for the position.
    ASSERT_NE(g_AudioStreams.elements[0], nullptr);
    EXPECT_GT(CallReal("audio_sync_group_get_track_pos", {Real(group)}), 0.0);
    CallBuiltin("audio_destroy_sync_group", {Real(group)});
    game.Frame(0);
    EXPECT_EQ(g_AudioStreams.elements[0], nullptr);
}

TEST(OggSyncGroups, TheTickPrintsTheWorkersMessagesBeforeTheGroupsMessages)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/mus_gone.ogg", TempFolder::Read(TestSound_FixturePath("layer_5s.ogg")));
    PreparedGame game(true, OneStream("mus_gone"), MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const double group = CallReal("audio_create_sync_group", {Real(1)});
    ASSERT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(0)}), 0.0);
    std::remove((folder.Game() + "/mus_gone.ogg").c_str());
    CapturedConsole console;
    // The path is known: both the voice's worker and the group thread fail to open the file.
    const double voice = CallReal("audio_play_sound", {Real(0), Real(1), Real(0)});
    ASSERT_GT(voice, 400000.0);
    CallBuiltin("audio_start_sync_group", {Real(group)});
    int32_t index = -1;
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
        if (g_AudioVoices.elements[i] && g_AudioVoices.elements[i]->voiceId == static_cast<int32_t>(voice)) index = i;
    SOggChannel* channel = g_OggAudio.FindChannel(index, -1);
    ASSERT_NE(channel, nullptr);
    SOggSyncGroup* sync = g_OggAudio.SyncGroup(static_cast<int32_t>(group));
    for (int i = 0; i < 2000 && (channel->active || !sync->finished); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(channel->active);
    ASSERT_TRUE(sync->finished);
    EXPECT_FALSE(console.Contains("Could not open Ogg file"));
    game.Frame(0);
    const std::string text = console.Text();
    const size_t groupLine = text.find("failed to open stream file!");
    ASSERT_NE(groupLine, std::string::npos) << text;
    EXPECT_LT(text.rfind("): Could not open Ogg file "), groupLine) << text;
    EXPECT_EQ(g_OggAudio.SyncGroup(static_cast<int32_t>(group)), nullptr);
}

TEST(AudioDebugView, SourcesInTheInitialStateTakeNoRowAndStoppedOnesWithoutVoiceShowNone)
{
    PreparedGame game(true, [](GameDataDescription& d) { TestSound_Add(&d, "snd_a", 0, TestSound_Wav(48000)); });
    ASSERT_TRUE(game.prepared);
    const double voice = CallReal("audio_play_sound", {Real(0), Real(1), Real(0)});
    ASSERT_GT(voice, 400000.0);
    // A source no voice owns, with two buffers queued, played and stopped.
    const std::vector<int16_t> pcm(4800, 1000);
    const ALuint first = MakeMono16Buffer(pcm, 48000), second = MakeMono16Buffer(pcm, 48000);
    ALuint loose = 0;
    alGenSources(1, &loose);
    const ALuint queue[2] = {first, second};
    alSourceQueueBuffers(loose, 2, queue);
    alSourcePlay(loose);
    alSourceStop(loose);

    RecordingCanvas canvas;
    Audio_DrawDebug(&canvas);
    ASSERT_NE(canvas.At(10, 100), nullptr);
    EXPECT_EQ(canvas.At(10, 100)->text, "Audio Debug!");
    EXPECT_EQ(canvas.At(10, 114)->text, "Active Sources");
    const float w3 = 24, w5 = 40, w8 = 64;
    // The voice's source is the only playing one; the loose source follows on the next line.
    ASSERT_NE(canvas.At(10, 128), nullptr);
    EXPECT_EQ(canvas.At(10, 128)->colour, 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(10 + 4 * w3 + w5, 128)->text, "snd_a.wav ");
    ASSERT_NE(canvas.At(10, 142), nullptr);
    EXPECT_EQ(canvas.At(10, 142)->text, std::to_string(loose));
    EXPECT_EQ(canvas.At(10, 142)->colour, 0xFF0000FFu);
    EXPECT_EQ(canvas.At(10 + w3, 142)->text, "-1");
    ASSERT_NE(canvas.At(10 + 2 * w3, 142), nullptr);
    EXPECT_EQ(canvas.At(10 + 2 * w3, 142)->text, "2");
    EXPECT_EQ(canvas.At(10 + 3 * w3, 142)->text, "2");
    EXPECT_EQ(canvas.At(10 + 4 * w3 + w5, 142)->text, "none      ");
    EXPECT_EQ(canvas.At(10, 156), nullptr);
    const float x0 = 10 + 4 * w3 + w5 + 3 * w8;
    int32_t boxes = 0;
    for (const Recorded& r : canvas.items)
        boxes += r.text.empty() && r.y == 142 && r.w == 100 && (r.x == x0 || r.x == x0 + 105);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(canvas.At(x0 + 40, 142)->text, std::to_string(first));
    // Played again and paused, it keeps its row in the paused colour.
    alSourcePlay(loose);
    alSourcePause(loose);
    RecordingCanvas paused;
    Audio_DrawDebug(&paused);
    ASSERT_NE(paused.At(10, 142), nullptr);
    EXPECT_EQ(paused.At(10, 142)->colour, 0xFF00FFFFu);
    alSourceStop(loose);

    alSourcei(loose, AL_BUFFER, 0);
    alDeleteSources(1, &loose);
    alDeleteBuffers(1, &first);
    alDeleteBuffers(1, &second);

    // The sync view without a chosen group gives only the count.
    RecordingCanvas sync;
    g_OggAudio.SetSyncDebug(-1);
    g_OggAudio.DrawSyncDebug(&sync);
    ASSERT_EQ(sync.items.size(), 1u);
    EXPECT_EQ(sync.items[0].text, "Audio Sync Count 0");
}

// The current buffer's marker stands at the played share of its 100-wide box, also for a buffer
// long enough that its sample position times 100 passes 32 bits (here 46,080,000 of 48,000,000
// frames: 96). Before, the product wrapped and the marker stood at 6.
TEST(AudioDebugView, TheMarkerOfAVeryLongBufferStandsAtItsPlayedShare)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const std::vector<uint8_t> pcm(48000000, 0x80); // 1000 s of 8-bit mono at 48 kHz
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO8, pcm.data(), static_cast<ALsizei>(pcm.size()), 48000);
    alGenSources(1, &source);
    alSourceQueueBuffers(source, 1, &buffer);
    alSourcePlay(source);
    alSourcef(source, AL_SAMPLE_OFFSET, 46080000.0f);

    RecordingCanvas canvas;
    Audio_DrawDebug(&canvas);
    const float w3 = 24, w5 = 40, w8 = 64;
    const float x0 = 10 + 4 * w3 + w5 + 3 * w8;
    ASSERT_NE(canvas.At(10 + 4 * w3 + w5 + 2 * w8, 128), nullptr);
    EXPECT_EQ(canvas.At(10 + 4 * w3 + w5 + 2 * w8, 128)->text, "02bf2000");
    std::vector<float> markers;
    for (const Recorded& r : canvas.items)
        if (r.text.empty() && r.y == 128 && r.w == 1) markers.push_back(r.x - x0);
    EXPECT_EQ(markers, std::vector<float>{96});

    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

TEST(OggSyncGroups, StartingAPausedGroupPlaysItAgainFromItsBeginning)
{
    PreparedGame game(
        true,
        [](GameDataDescription& d) { TestSound_Add(&d, "mus_a", 102, TestSound_Fixture("layer_10s_a.ogg")); },
        MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const std::vector<int16_t> a = DecodeFixture("layer_10s_a.ogg");
    const double group = CallReal("audio_create_sync_group", {Real(1)});
    ASSERT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(0)}), 0.0);
    CallBuiltin("audio_start_sync_group", {Real(group)});
    RenderGroup(game, static_cast<int32_t>(group), 3 * BLOCK_FRAMES / 2); // into the second block
    CallBuiltin("audio_pause_sync_group", {Real(group)});
    ALCcontext_struct* context = alcGetCurrentContext();
    ALint state = AL_PLAYING;
    for (int i = 0; i < 2000 && state != AL_PAUSED; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        alGetSourcei(g_OggAudio.SyncGroup(static_cast<int32_t>(group))->source, AL_SOURCE_STATE, &state);
    }
    ASSERT_EQ(state, AL_PAUSED);

    // The paused source's two buffers leave its queue before the new start queues them again.
    CallBuiltin("audio_start_sync_group", {Real(group)});
    ASSERT_TRUE(WaitForQueue(static_cast<int32_t>(group)));
    context->lock.Lock();
    const SALSource* source = GroupSource(static_cast<int32_t>(group));
    int32_t listed = 0;
    for (const SALBuffer* b = source->queueHead; b && listed < 8; b = b->queueNext)
        ++listed;
    const ALint queued = source->buffersQueued;
    const uint32_t position = source->samplePosition;
    context->lock.Unlock();
    EXPECT_EQ(queued, 2);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(position, 0u);
    const std::vector<double> out = RenderGroup(game, static_cast<int32_t>(group), 3 * BLOCK_FRAMES);
    int32_t mismatches = 0, first = -1;
    for (int32_t t = 0; t < 3 * BLOCK_FRAMES; ++t)
        if (std::abs(out[t] - a[t]) > 0.5)
        {
            if (first < 0) first = t;
            ++mismatches;
        }
    EXPECT_EQ(mismatches, 0) << "first at frame " << first;
}

TEST(OggSyncGroups, AGroupsPositionMovesWithWhatItPlaysAndHoldsWhilePaused)
{
    PreparedGame game(true, OneLayer(1.0f), MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const int32_t group = StartedGroupOf(0);
    const auto position = [&] { return CallReal("audio_sync_group_get_track_pos", {Real(group)}); };
    const auto waitForState = [&](ALint wanted) {
        ALint state = 0;
        for (int i = 0; i < 2000 && state != wanted; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            alGetSourcei(g_OggAudio.SyncGroup(group)->source, AL_SOURCE_STATE, &state);
        }
        return state == wanted;
    };
    ASSERT_TRUE(WaitForQueue(group));
    const double start = position();
    game.backend.RenderFloats(2048); // inside the first block: the thread refills nothing
    EXPECT_DOUBLE_EQ(position() - start, 2048.0 / RATE);
    CallBuiltin("audio_pause_sync_group", {Real(group)});
    ASSERT_TRUE(waitForState(AL_PAUSED));
    game.backend.RenderFloats(2048);
    EXPECT_DOUBLE_EQ(position() - start, 2048.0 / RATE);
    CallBuiltin("audio_resume_sync_group", {Real(group)});
    ASSERT_TRUE(waitForState(AL_PLAYING));
    game.backend.RenderFloats(2048);
    EXPECT_DOUBLE_EQ(position() - start, 4096.0 / RATE);
}

// The view's chosen group is a group number: once its group is destroyed the view shows only the
// count, and the group made next in that slot is drawn under the same choice.
TEST(OggSyncGroups, TheViewDrawsTheGroupThatTakesTheChosenSlotAfterADestroy)
{
    PreparedGame game(true, OneLayer(1.0f), MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    ASSERT_EQ(CallReal("audio_create_sync_group", {Real(1)}), 0.0);
    CallBuiltin("audio_sync_group_debug", {Real(0)});
    CallBuiltin("audio_destroy_sync_group", {Real(0)});
    RecordingCanvas gone;
    g_OggAudio.DrawSyncDebug(&gone);
    ASSERT_EQ(gone.items.size(), 1u);
    EXPECT_EQ(gone.items[0].text, "Audio Sync Count 1");

    ASSERT_EQ(CallReal("audio_create_sync_group", {Real(1)}), 0.0);
    ASSERT_EQ(CallReal("audio_play_in_sync_group", {Real(0), Real(0)}), 0.0);
    RecordingCanvas view;
    g_OggAudio.DrawSyncDebug(&view);
    ASSERT_NE(view.At(10, 100), nullptr);
    EXPECT_EQ(view.At(10, 100)->text, "Audio Sync Count 1 Debug 0, 1 channels, 0 fails");
    CallBuiltin("audio_sync_group_debug", {Real(-1)});
}

// The group's message for a first file that cannot be opened is "failed to open stream file!",
// printed by the tick as it stands after the open's own message.
TEST(OggSyncGroups, TheMessageOfAFirstFileThatCannotBeOpenedIsPrintedAsItStands)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/mus_lost.ogg",
                      TempFolder::Read(TestSound_FixturePath("layer_5s.ogg")));
    PreparedGame game(true, OneStream("mus_lost"), MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const double group = CallReal("audio_create_sync_group", {Real(1)});
    ASSERT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(0)}), 0.0);
    std::remove((folder.Game() + "/mus_lost.ogg").c_str());
    CapturedConsole console;
    CallBuiltin("audio_start_sync_group", {Real(group)});
    SOggSyncGroup* sync = g_OggAudio.SyncGroup(static_cast<int32_t>(group));
    for (int i = 0; i < 2000 && !sync->finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(sync->finished);
    game.Frame(0);
    DebugConsole->Printf("|after|");
    EXPECT_TRUE(console.Contains(".ogg\nfailed to open stream file!|after|")) << console.Text();
}

TEST(OggSyncGroups, FindingAChannelInAGroupLooksForItsVoiceIndexAmongTheGroupsChannels)
{
    PreparedGame game(true, OneLayer(1.0f), MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const int32_t group = static_cast<int32_t>(CallReal("audio_create_sync_group", {Real(1)}));
    SOggSyncGroup* sync = g_OggAudio.SyncGroup(group);
    ASSERT_NE(sync, nullptr);
    ASSERT_GT(sync->channelCount, 0);
    // The group's channels feed no source of their own: their voice index is -1, which no
    // voice has.
    EXPECT_EQ(g_OggAudio.FindChannel(-1, group), &sync->channels[0]);
    EXPECT_EQ(g_OggAudio.FindChannel(0, group), nullptr);
    EXPECT_EQ(g_OggAudio.FindChannel(-1, group + 1), nullptr); // no such group
    CallBuiltin("audio_destroy_sync_group", {Real(group)});
}

namespace
{
// The Ogg file cut where its first page of sound begins (the first page past the headers,
// whose granule position is not 0): what is left holds the headers only.
std::vector<uint8_t> SyncOggHeadersOnly(const std::vector<uint8_t>& ogg)
{
    size_t at = 0;
    while (at + 27 <= ogg.size() && std::equal(ogg.begin() + static_cast<long>(at), ogg.begin() + static_cast<long>(at) + 4, "OggS"))
    {
        uint64_t granule = 0;
        for (int i = 0; i < 8; ++i)
            granule |= static_cast<uint64_t>(ogg[at + 6 + static_cast<size_t>(i)]) << (8 * i);
        if (granule != 0) break;
        const size_t segments = ogg[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments && at + 27 + i < ogg.size(); ++i)
            body += ogg[at + 27 + i];
        at += 27 + segments + body;
    }
    return std::vector<uint8_t>(ogg.begin(), ogg.begin() + static_cast<long>(std::min(at, ogg.size())));
}
} // namespace

// A layer that holds no sound is closed when the group starts; the other layers play as they
// would alone.
TEST(OggSyncGroups, ALayerWithoutSoundIsClosedAndTheOthersPlayOn)
{
    const std::vector<uint8_t> cut = SyncOggHeadersOnly(TestSound_Fixture("layer_5s.ogg"));
    PreparedGame game(true,
                      [&cut](GameDataDescription& d)
                      {
                          TestSound_Add(&d, "mus_a", 102, TestSound_Fixture("layer_10s_a.ogg"));
                          TestSound_Add(&d, "mus_empty", 102, cut);
                      },
                      MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    ASSERT_LT(cut.size(), TestSound_Fixture("layer_5s.ogg").size());
    const std::vector<int16_t> a = DecodeFixture("layer_10s_a.ogg");
    const double group = CallReal("audio_create_sync_group", {Real(1)});
    ASSERT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(0)}), 0.0);
    ASSERT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(1)}), 1.0);
    CallBuiltin("audio_start_sync_group", {Real(group)});
    const std::vector<double> out = RenderGroup(game, static_cast<int32_t>(group), 3 * BLOCK_FRAMES);
    for (int32_t t = 2048; t < 3 * BLOCK_FRAMES; ++t)
        ASSERT_NEAR(out[t], a[t], 0.5) << t;
    SOggSyncGroup* g = g_OggAudio.SyncGroup(static_cast<int32_t>(group));
    g->lock.Lock();
    const int32_t emptyActive = g->channels[1].active, firstActive = g->channels[0].active;
    g->lock.Unlock();
    EXPECT_EQ(emptyActive, 0);
    EXPECT_NE(firstActive, 0);
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(group)}), 1.0);
    CallBuiltin("audio_destroy_sync_group", {Real(group)});
}

// A group whose source ran dry (the output took more than both queued blocks at once) is
// refilled and started again by its thread, which counts one fail.
TEST(OggSyncGroups, AGroupThatRanDryIsRefilledAndRestartedCountingAFail)
{
    PreparedGame game(true, OneLayer(1.0f), MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const int32_t group = StartedGroupOf(0);
    ASSERT_TRUE(WaitForQueue(group));
    SOggSyncGroup* g = g_OggAudio.SyncGroup(group);
    ASSERT_EQ(g->fails.load(), 0);
    game.backend.RenderFloats(3 * BLOCK_FRAMES);
    for (int i = 0; i < 4000 && g->fails.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g->fails.load(), 1);
    EXPECT_TRUE(WaitForQueue(group));
    EXPECT_EQ(g->fails.load(), 1);
    CallBuiltin("audio_destroy_sync_group", {Real(group)});
}

// Past the first eight slots the group table grows: the groups made before keep their slots.
TEST(OggSyncGroups, TheGroupTableGrowsAndKeepsTheGroupsItHeld)
{
    PreparedGame game(true, nullptr, MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    std::vector<SOggSyncGroup*> made;
    for (int32_t i = 0; i < 10; ++i)
    {
        ASSERT_EQ(CallReal("audio_create_sync_group", {Real(i % 2)}), i);
        made.push_back(g_OggAudio.SyncGroup(i));
    }
    for (int32_t i = 0; i < 10; ++i)
    {
        ASSERT_EQ(g_OggAudio.SyncGroup(i), made[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(made[static_cast<size_t>(i)]->index, i);
        EXPECT_EQ(made[static_cast<size_t>(i)]->loop, i % 2);
    }
    for (int32_t i = 0; i < 10; ++i)
        CallBuiltin("audio_destroy_sync_group", {Real(i)});
    EXPECT_EQ(g_OggAudio.SyncGroup(9), nullptr);
}

namespace
{
// Two chained copies of an Ogg file, each its own logical stream; the second copy's first page
// of sound has a byte changed (its checksum left as it was), so the decoder meets a hole where
// the second copy starts.
std::vector<uint8_t> SyncOggTwiceWithAHole(const std::vector<uint8_t>& one)
{
    std::vector<uint8_t> chain;
    for (uint32_t copy = 0; copy < 2; ++copy)
    {
        std::vector<uint8_t> link = one;
        int32_t page = 0;
        for (size_t at = 0; at + 27 <= link.size(); ++page)
        {
            const size_t segments = link[at + 26];
            size_t size = 27 + segments;
            for (size_t i = 0; i < segments; ++i)
                size += link[at + 27 + i];
            const uint32_t serial = 0x5E000000u + copy;
            for (int i = 0; i < 4; ++i)
                link[at + 14 + static_cast<size_t>(i)] = static_cast<uint8_t>(serial >> (8 * i));
            for (size_t i = 22; i < 26; ++i)
                link[at + i] = 0;
            uint32_t crc = 0;
            for (size_t i = 0; i < size; ++i)
            {
                crc ^= static_cast<uint32_t>(link[at + i]) << 24;
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            }
            for (int i = 0; i < 4; ++i)
                link[at + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
            if (copy == 1 && page == 2)
                link[at + size / 2] ^= 0x5A;
            at += size;
        }
        chain.insert(chain.end(), link.begin(), link.end());
    }
    return chain;
}
} // namespace

// A layer whose data has a hole falls silent from the block where its decoder meets the hole
// on, and is closed; the other layer plays on.
TEST(OggSyncGroups, ALayerWithAHoleFallsSilentFromThereAndTheOthersPlayOn)
{
    const std::vector<uint8_t> holed = SyncOggTwiceWithAHole(TestSound_Fixture("layer_10s_a.ogg"));
    PreparedGame game(true,
                      [&holed](GameDataDescription& d)
                      {
                          TestSound_Add(&d, "mus_holed", 102, holed);
                          TestSound_Add(&d, "mus_b", 102, TestSound_Fixture("layer_10s_b.ogg"));
                      },
                      MONO_RATE_OUTPUT);
    ASSERT_TRUE(game.prepared);
    const std::vector<int16_t> a = DecodeFixture("layer_10s_a.ogg"), b = DecodeFixture("layer_10s_b.ogg");
    ASSERT_EQ(a.size(), 10u * RATE);
    ASSERT_EQ(b.size(), 10u * RATE);
    const double group = CallReal("audio_create_sync_group", {Real(1)});
    ASSERT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(0)}), 0.0);
    ASSERT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(1)}), 1.0);
    CallBuiltin("audio_start_sync_group", {Real(group)});
    const int32_t frames = 12 * BLOCK_FRAMES;
    const std::vector<double> out = RenderGroup(game, static_cast<int32_t>(group), frames);
    // The hole lies at frame 80000, inside the block from 9 x 8192 on.
    const int32_t silentFrom = 9 * BLOCK_FRAMES;
    int32_t mismatches = 0, first = -1;
    for (int32_t t = 2048; t < frames; ++t)
    {
        const int32_t layerB = b[static_cast<size_t>(t) % b.size()];
        const int32_t expected = t < silentFrom ? std::clamp(a[static_cast<size_t>(t)] + layerB, -32767, 32767) : layerB;
        if (std::abs(out[static_cast<size_t>(t)] - expected) > 0.5)
        {
            if (first < 0) first = t;
            ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0) << "first at frame " << first;
    SOggSyncGroup* g = g_OggAudio.SyncGroup(static_cast<int32_t>(group));
    g->lock.Lock();
    const int32_t holedActive = g->channels[0].active, otherActive = g->channels[1].active;
    g->lock.Unlock();
    EXPECT_EQ(holedActive, 0);
    EXPECT_NE(otherActive, 0);
    CallBuiltin("audio_destroy_sync_group", {Real(group)});
}
