// Ogg Vorbis decoding and voice streaming: whole-sound decoding against oggdec, the 16 KB
// stream blocks, stops of pending plays and streams whose file went away.
#include "Files/Sound/Audio_Ogg.h"

#include "Files/Sound/Audio_Main.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestSound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace
{
// Waits (up to 10 s) for the workers to reach a state.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000; ++i)
    {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

bool ChannelActive(SOggChannel* channel)
{
    return channel && channel->active.load() != 0;
}
} // namespace

TEST(AudioOgg, DecodingAWholeSoundAgreesWithOggdec)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_tone", 103, TestSound_Fixture("tone_stereo.ogg"));
    ASSERT_TRUE(g.Load(d)) << g.console.Text();
    const std::vector<uint8_t> reference = TestSound_Fixture("tone_stereo.raw");
    ASSERT_EQ(reference.size(), 88200u);

    const SALBuffer* buffer =
        TBOpenAL_FindBuffer(alcGetCurrentContext(), static_cast<ALuint>(Audio_GetSound(s)->mixerBuffer));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->format, AL_FORMAT_STEREO16);
    EXPECT_EQ(buffer->frequency, 44100);
    ASSERT_EQ(static_cast<size_t>(buffer->size), reference.size());
    // The integer decoder works in fixed point where oggdec works in floating point: samples
    // may differ by rounding, and agree within 2 steps of 16-bit (1 on this fixture).
    int32_t worst = 0;
    for (size_t i = 0; i + 1 < reference.size(); i += 2)
    {
        int16_t ours, theirs;
        std::memcpy(&ours, buffer->data + i, 2);
        std::memcpy(&theirs, reference.data() + i, 2);
        worst = std::max(worst, std::abs(ours - theirs));
    }
    EXPECT_LE(worst, 2);
}

TEST(AudioOgg, AStereoStreamFillsA16KBufferWith4096Frames)
{
    LoopbackAudio audio;
    const std::vector<uint8_t> ogg = TestSound_Fixture("tone_stereo.ogg");
    CSound sound;
    sound.fileName = "tone_stereo.ogg";
    sound.compressed = 1;
    sound.compressedData = ogg.data();
    sound.compressedLength = static_cast<int32_t>(ogg.size());
    ALuint source = 0;
    alGenSources(1, &source);
    SOggChannel channel;
    ASSERT_TRUE(channel.Init(source, 0));
    channel.current = &sound;
    ASSERT_TRUE(OggChannel_Open(&channel, nullptr));
    EXPECT_EQ(channel.streamChannels, 2);
    EXPECT_EQ(channel.streamRate, 44100);
    EXPECT_EQ(OggChannel_FillBuffer(&channel, channel.buffers[0], false, nullptr), 16384);
    const SALBuffer* buffer = TBOpenAL_FindBuffer(alcGetCurrentContext(), channel.buffers[0]);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->frames, 4096);
    EXPECT_EQ(buffer->format, AL_FORMAT_STEREO16);
    // The half-second sound holds 22050 frames: five full blocks and a short last one, and a
    // looping stream starts over instead.
    int32_t total = 16384, n;
    while ((n = OggChannel_FillBuffer(&channel, channel.buffers[1], false, nullptr)) > 0)
        total += n;
    EXPECT_EQ(total, 22050 * 4);
    EXPECT_EQ(OggChannel_FillBuffer(&channel, channel.buffers[1], true, nullptr), 16384);
    OggChannel_Close(&channel);
    channel.current = nullptr;
}

TEST(AudioOgg, StreamedVoicesPlayAndEndThroughTheWorkers)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_tone", 102, TestSound_Fixture("tone_mono.ogg"));
    ASSERT_TRUE(g.Load(d));
    const int32_t id = Audio_PlaySound(s, 10, 0);
    ASSERT_GT(id, 400000);
    SOggChannel* channel = g_OggAudio.FindChannel(0, -1);
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(WaitFor([&] { return g.SourceState(id) == AL_PLAYING; }));
    EXPECT_TRUE(Audio_IsPlaying(id));
    // The quarter second of mono 22,050 Hz fits one block: render it through and the channel ends.
    for (int i = 0; i < 20 && ChannelActive(channel); ++i)
    {
        g.audio.backend.RenderFloats(4800);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ASSERT_TRUE(WaitFor([&] { return !ChannelActive(channel); }));
    g.Tick();
    EXPECT_EQ(g_AudioVoices.elements[0]->active, 0);
    EXPECT_FALSE(Audio_IsPlaying(id));
}

TEST(AudioOgg, StoppingAVoiceWhosePlayIsPendingMeansItNeverStarts)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_tone", 102, TestSound_Fixture("tone_stereo.ogg"));
    ASSERT_TRUE(g.Load(d));
    // Holding the worker's lock keeps its pass from taking the play before the stop lands.
    SOggThread* worker = g_OggAudio.WorkerFor(0);
    ASSERT_NE(worker, nullptr);
    worker->lock.Lock();
    const int32_t id = Audio_PlaySound(s, 10, 1);
    CAudioVoice* voice = Audio_FindVoiceById(id);
    ASSERT_NE(voice, nullptr);
    Audio_StopVoice(voice, true);
    worker->lock.Unlock();
    SOggChannel* channel = g_OggAudio.FindChannel(0, -1);
    ASSERT_TRUE(WaitFor([&] { return !ChannelActive(channel); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a few more passes
    EXPECT_EQ(g.SourceState(id), AL_INITIAL);
    EXPECT_EQ(channel->state, 0);
    g.Tick();
    EXPECT_EQ(voice->active, 0);
}

TEST(AudioOgg, AStreamWhoseFileWentAwayIsReportedByTheNextTickWhichFreesItsVoice)
{
    TempFolder folder;
    const std::string path = folder.Game() + "/music.ogg";
    const std::vector<uint8_t> ogg = TestSound_Fixture("tone_stereo.ogg");
    TempFolder::Write(path, std::string(ogg.begin(), ogg.end()));
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_music", 100, {});
    d.sounds[static_cast<size_t>(s)].fileName = "music.ogg";
    d.sounds[static_cast<size_t>(s)].audioIndex = -1;
    ASSERT_TRUE(g.Load(d)) << g.console.Text();
    EXPECT_NEAR(Audio_GetLength(s), 0.5f, 0.001f); // resolves the path and probes the file
    EXPECT_EQ(Audio_GetSound(s)->sampleRate, 44100);
    std::remove(path.c_str());

    const int32_t id = Audio_PlaySound(s, 10, 0);
    ASSERT_GT(id, 400000);
    SOggChannel* channel = g_OggAudio.FindChannel(0, -1);
    ASSERT_TRUE(WaitFor([&] { return !ChannelActive(channel); }));
    EXPECT_FALSE(g.console.Contains("Could not open Ogg file"));
    g.Tick();
    EXPECT_TRUE(g.console.Contains("(0): Could not open Ogg file " + path + "\n")) << g.console.Text();
    EXPECT_EQ(g_AudioVoices.elements[0]->active, 0);
}
