// Ogg Vorbis decoding and voice streaming: whole-sound decoding against oggdec, the 16 KB
// stream blocks, stops of pending plays and streams whose file went away.
#include "Files/Sound/Audio_Ogg.h"

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Audio_Main.h"

#include "tests/support/TestBuiltins.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSound.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// The descriptors of this process open on the file at path.
std::vector<int> OggOpenDescriptorsOf(const std::string& path)
{
    std::vector<int> found;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return found;
    while (dirent* entry = readdir(folder))
    {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(folder)) continue;
        char target[4096];
        const ssize_t n = readlink((std::string("/proc/self/fd/") + entry->d_name).c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == path) found.push_back(std::atoi(entry->d_name));
    }
    closedir(folder);
    return found;
}

// Writes the stereo tone to path and loads a game whose one sound streams from that file (the
// game folder's "music.ogg", or fileName there): the sound's index, or -1 when the game does not
// load.
int32_t LoadStreamedFromFile(SoundGame& g, const std::string& path, const std::string& fileName = "music.ogg")
{
    const std::vector<uint8_t> ogg = TestSound_Fixture("tone_stereo.ogg");
    TempFolder::Write(path, std::string(ogg.begin(), ogg.end()));
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_music", 100, {});
    d.sounds[static_cast<size_t>(s)].fileName = fileName;
    d.sounds[static_cast<size_t>(s)].audioIndex = -1;
    return g.Load(d) ? s : -1;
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

TEST(AudioOgg, DecodingInPartsJoinsWithoutASeam)
{
    LoopbackAudio audio;
    CapturedConsole console;
    const std::vector<uint8_t> ogg = TestSound_Fixture("tone_stereo.ogg");
    CSound sound;
    sound.fileName = "tone_stereo.ogg";
    sound.compressedData = ogg.data();
    sound.compressedLength = static_cast<int32_t>(ogg.size());
    const ALuint wholeName = DecompressOggInParts(&sound, 1);
    alBufferOwnsData(wholeName);
    const SALBuffer* whole = TBOpenAL_FindBuffer(alcGetCurrentContext(), wholeName);
    ASSERT_NE(whole, nullptr);
    for (int32_t parts : {2, 3, 4})
    {
        const ALuint name = DecompressOggInParts(&sound, parts);
        const SALBuffer* split = TBOpenAL_FindBuffer(alcGetCurrentContext(), name);
        ASSERT_NE(split, nullptr) << parts;
        ASSERT_EQ(split->size, whole->size) << parts;
        EXPECT_EQ(std::memcmp(split->data, whole->data, static_cast<size_t>(whole->size)), 0) << parts;
        alBufferOwnsData(name);
    }
    EXPECT_FALSE(console.Contains("unexpected decompressed size"));
}

namespace
{
// Ogg pages: a page's checksum made again after its bytes changed.
void OggChainResealPage(std::vector<uint8_t>* ogg, size_t at, size_t size)
{
    for (size_t i = 22; i < 26; ++i)
        (*ogg)[at + i] = 0;
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= static_cast<uint32_t>((*ogg)[at + i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        (*ogg)[at + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
}

// `copies` copies of an Ogg file one after the other, each its own logical stream (a chained
// file), so that a long sound can be made of a short fixture. In copy `damaged` the first
// page of sound has a byte changed without its checksum made again: the container drops it
// and the decoder meets a hole there.
std::vector<uint8_t> OggChainOfCopies(const std::vector<uint8_t>& one, int32_t copies, int32_t damaged)
{
    std::vector<uint8_t> chain;
    for (int32_t copy = 0; copy < copies; ++copy)
    {
        std::vector<uint8_t> link = one;
        int32_t page = 0;
        for (size_t at = 0; at + 27 <= link.size(); ++page)
        {
            const size_t segments = link[at + 26];
            size_t size = 27 + segments;
            for (size_t i = 0; i < segments; ++i)
                size += link[at + 27 + i];
            const uint32_t serial = 0x5E000000u + static_cast<uint32_t>(copy);
            for (int i = 0; i < 4; ++i)
                link[at + 14 + static_cast<size_t>(i)] = static_cast<uint8_t>(serial >> (8 * i));
            OggChainResealPage(&link, at, size);
            if (copy == damaged && page == 2)
                link[at + size / 2] ^= 0x5A;
            at += size;
        }
        chain.insert(chain.end(), link.begin(), link.end());
    }
    return chain;
}

// The sound built-ins registered while it lives; the table is emptied when it goes, however the
// test ends.
struct OggSoundBuiltins
{
    OggSoundBuiltins() { Audio_RegisterBuiltins(); }
    ~OggSoundBuiltins() { Function_Clear(); }
    OggSoundBuiltins(const OggSoundBuiltins&) = delete;
    OggSoundBuiltins& operator=(const OggSoundBuiltins&) = delete;
};
} // namespace

TEST(AudioOgg, AReadErrorInALongSoundIsReportedOnce)
{
    // Eight chained copies of the ten-second fixture at 8 kHz, long enough to be decoded in
    // parts; the second copy holds a hole, inside the first part. The decoding stops there
    // and says so once, however many parts it was split into.
    const std::vector<uint8_t> ogg = OggChainOfCopies(TestSound_Fixture("layer_10s_a.ogg"), 8, 1);
    const std::string message = "ov_read error: -3\n";
    auto saidOnce = [&](const std::string& text) {
        const size_t at = text.find(message);
        return at != std::string::npos && text.find(message, at + 1) == std::string::npos;
    };
    {
        // Loaded as the game loads it: the parts are chosen by the sound's length.
        SoundGame g;
        GameDataDescription d = TestSound_Describe();
        const int32_t s = TestSound_Add(&d, "snd_long", 103, ogg);
        ASSERT_TRUE(g.Load(d)) << g.console.Text();
        EXPECT_TRUE(saidOnce(g.console.Text())) << g.console.Text();
        EXPECT_TRUE(g.console.Contains("Ogg unexpected decompressed size: 160000 (expected: ")) << g.console.Text();
        EXPECT_GT(Audio_GetSound(s)->mixerBuffer, 0);
    }
    for (int32_t parts : {1, 2, 4})
    {
        LoopbackAudio audio;
        CapturedConsole console;
        CSound sound;
        sound.fileName = "long.ogg";
        sound.compressedData = ogg.data();
        sound.compressedLength = static_cast<int32_t>(ogg.size());
        const ALuint name = DecompressOggInParts(&sound, parts);
        EXPECT_TRUE(saidOnce(console.Text())) << parts << "\n" << console.Text();
        const SALBuffer* buffer = TBOpenAL_FindBuffer(alcGetCurrentContext(), name);
        ASSERT_NE(buffer, nullptr) << parts;
        EXPECT_EQ(buffer->size, 160000) << parts; // the first copy, up to the hole
        alBufferOwnsData(name);
    }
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
    SoundGame g;
    const int32_t s = LoadStreamedFromFile(g, path);
    ASSERT_GE(s, 0) << g.console.Text();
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

// A streamed sound's file, open while the sound plays, is closed in any program the game starts
// meanwhile: before, each such program kept it open.
TEST(AudioOgg, AStreamedSoundsOpenFileIsNotHandedToStartedPrograms)
{
    TempFolder folder;
    const std::string path = folder.Game() + "/music.ogg";
    SoundGame g;
    const int32_t s = LoadStreamedFromFile(g, path);
    ASSERT_GE(s, 0) << g.console.Text();
    const int32_t id = Audio_PlaySound(s, 10, 1); // looped: the file stays open
    ASSERT_GT(id, 400000);
    ASSERT_TRUE(WaitFor([&] { return g.SourceState(id) == AL_PLAYING; }));
    const std::vector<int> open = OggOpenDescriptorsOf(path);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(fcntl(open[0], F_GETFD) & FD_CLOEXEC, 0);
}

// A streamed sound played before anything probed its file finds it under a path of over a
// thousand bytes (a file name with long folders): before, the path was cut at 1,023 bytes and
// the sound did not play.
TEST(AudioOgg, AStreamedSoundPlaysFromAPathOfOverAThousandBytes)
{
    TempFolder folder;
    std::string name;
    for (int i = 0; i < 5; ++i)
        name += std::string(220, static_cast<char>('a' + i)) + "/";
    name += "music.ogg";
    SoundGame g;
    const int32_t s = LoadStreamedFromFile(g, folder.Game() + "/" + name, name);
    ASSERT_GE(s, 0) << g.console.Text();
    const int32_t id = Audio_PlaySound(s, 10, 1);
    ASSERT_GT(id, 400000) << g.console.Text();
    EXPECT_TRUE(WaitFor([&] { return g.SourceState(id) == AL_PLAYING; })) << g.console.Text();
}

TEST(AudioOgg, AVoiceWithoutAStreamingChannelDoesNotStart)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_tone", 102, TestSound_Fixture("tone_stereo.ogg"));
    ASSERT_TRUE(g.Load(d));
    // Six sources over four workers: one channel each, so voices 4 and 5 have none.
    Audio_SetChannelCount(5);
    ASSERT_EQ(g_AudioSourceCount, 6);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 6; ++i)
        ids.push_back(Audio_PlaySound(s, 10, 1));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Audio_IsPlaying(ids[static_cast<size_t>(i)])) << i;
    EXPECT_FALSE(Audio_IsPlaying(ids[4]));
    EXPECT_FALSE(Audio_IsPlaying(ids[5]));
    EXPECT_EQ(g_AudioVoices.elements[4]->active, 0);
}

TEST(AudioOgg, APauseInTheStepAStreamedVoiceStartsHoldsOnceTheWorkerStartsIt)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_tone", 102, TestSound_Fixture("tone_stereo.ogg"));
    ASSERT_TRUE(g.Load(d));
    SOggThread* worker = g_OggAudio.WorkerFor(0);
    ASSERT_NE(worker, nullptr);
    struct Case
    {
        const char* what;
        bool resumeBeforeStart; // a resume in the same step withdraws the pause
        ALint state;            // the source once the worker has started it
    };
    const Case cases[] = {{"paused", false, AL_PAUSED}, {"paused then resumed", true, AL_PLAYING}};
    for (const Case& c : cases)
    {
        // Holding the worker's lock keeps its pass from starting the play within the step.
        worker->lock.Lock();
        const int32_t id = Audio_PlaySound(s, 10, 1);
        Audio_PauseSound(id);
        EXPECT_TRUE(Audio_IsPaused(id)) << c.what;
        EXPECT_TRUE(Audio_IsPaused(s)) << c.what;
        if (c.resumeBeforeStart) Audio_ResumeSound(id);
        worker->lock.Unlock();
        ASSERT_TRUE(WaitFor([&] { return g.SourceState(id) == c.state; })) << c.what << " " << g.SourceState(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a few more passes
        EXPECT_EQ(g.SourceState(id), c.state) << c.what;
        EXPECT_EQ(Audio_IsPaused(id), c.state == AL_PAUSED) << c.what;
        EXPECT_TRUE(Audio_IsPlaying(id)) << c.what;
        if (c.state == AL_PAUSED)
        {
            // Nothing of the paused stream reaches the output; a resume plays it.
            const std::vector<float> out = g.audio.backend.RenderFloats(1024);
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; })) << c.what;
            Audio_ResumeSound(id);
            EXPECT_EQ(g.SourceState(id), AL_PLAYING) << c.what;
            EXPECT_FALSE(Audio_IsPaused(id)) << c.what;
        }
        Audio_StopVoice(Audio_FindVoiceById(id), true);
        SOggChannel* channel = g_OggAudio.FindChannel(0, -1);
        ASSERT_TRUE(WaitFor([&] { return !ChannelActive(channel); })) << c.what;
        g.Tick();
    }
}

TEST(AudioOgg, SeekingAStreamedVoiceRaisesNoMixerError)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_tone", 102, TestSound_Fixture("tone_stereo.ogg"));
    ASSERT_TRUE(g.Load(d));
    const int32_t id = Audio_PlaySound(s, 10, 1);
    ASSERT_TRUE(WaitFor([&] { return g.SourceState(id) == AL_PLAYING; }));
    g.Tick();
    g.console.Clear();
    alGetError();
    SOggChannel* channel = g_OggAudio.FindChannel(0, -1);
    ASSERT_NE(channel, nullptr);
    channel->refillCount = 5; // a seek starts the count again
    Audio_SetTrackPosition(id, 0.25f);
    ASSERT_TRUE(WaitFor([&] { return channel->refillCount.load() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the seek's pass ends
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    g.Tick();
    EXPECT_FALSE(g.console.Contains("OpenAL error")) << g.console.Text();
    EXPECT_EQ(g.SourceState(id), AL_PLAYING);
}

TEST(AudioOgg, ASeekTimeOutsideTheMillisecondCountIsHeldWithinIt)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_tone", 102, TestSound_Fixture("tone_stereo.ogg"));
    ASSERT_TRUE(g.Load(d));
    OggSoundBuiltins builtins;
    const int32_t id = Audio_PlaySound(s, 10, 1);
    ASSERT_TRUE(WaitFor([&] { return g.SourceState(id) == AL_PLAYING; }));
    SOggChannel* channel = g_OggAudio.FindChannel(0, -1);
    ASSERT_NE(channel, nullptr);
    SOggThread* worker = g_OggAudio.WorkerFor(0);
    struct Case
    {
        const char* what;
        double seconds;
        int32_t ms; // the seek time the worker uses
    };
    const Case cases[] = {{"a quarter second", 0.25, 250},
                          {"past the count", 3.0e6, INT32_MAX},
                          {"huge", 1.0e30, INT32_MAX},
                          {"not a number", std::nan(""), 0}};
    for (const Case& c : cases)
    {
        channel->refillCount = 5; // a seek starts the count again
        ScriptValue args[2];
        ScriptValue_SetReal(&args[0], id);
        ScriptValue_SetReal(&args[1], c.seconds);
        testbuiltins::CallBuiltin("audio_sound_set_track_position", {args[0], args[1]});
        ASSERT_TRUE(WaitFor([&] { return channel->refillCount.load() == 0; })) << c.what;
        worker->lock.Lock();
        const int32_t ms = channel->seekMs;
        worker->lock.Unlock();
        EXPECT_EQ(ms, c.ms) << c.what;
        EXPECT_TRUE(Audio_IsPlaying(id)) << c.what;
    }
    Audio_StopVoice(Audio_FindVoiceById(id), true);
    ASSERT_TRUE(WaitFor([&] { return !ChannelActive(channel); }));
    g.Tick();
}

namespace
{
// The half-second stereo tone (44,100 Hz) played through its streaming worker: looped, or once
// until the decoder has given all its data (the channel's state 3) and then seeked back to its
// start.
struct RanOutStream
{
    SoundGame g;
    OggSoundBuiltins builtins;
    int32_t id = -1;
    SOggChannel* channel = nullptr;

    // Plays the tone from the start offset (seconds, when above 0) until its source plays.
    void Play(int32_t loops, float startOffset = 0)
    {
        GameDataDescription d = TestSound_Describe();
        const int32_t s = TestSound_Add(&d, "snd_tone", 102, TestSound_Fixture("tone_stereo.ogg"));
        ASSERT_TRUE(g.Load(d));
        if (startOffset > 0) Audio_SetTrackPosition(s, startOffset);
        id = Audio_PlaySound(s, 10, loops);
        ASSERT_TRUE(WaitFor([&] { return g.SourceState(id) == AL_PLAYING; }));
        channel = g_OggAudio.FindChannel(0, -1);
        ASSERT_NE(channel, nullptr);
    }
    void PlayUntilTheDataRunsOut()
    {
        ASSERT_NO_FATAL_FAILURE(Play(0));
        for (int i = 0; i < 200 && channel->state != 3; ++i)
            ASSERT_TRUE(Render(256));
        ASSERT_EQ(channel->state, 3);
    }
    // Renders output frames, then lets the worker queue again what the source has played. The
    // worker refills outside its lock, unqueuing a played block before it decodes and queues it
    // again: it is done when no block waits and both are queued, or when the data has ended and
    // the source still plays the last of it (a source that has stopped then is the channel's end,
    // which the worker has yet to see). So the next render never finds the source short of data,
    // and the frames rendered after the end are at most the next render's.
    bool Render(int32_t frames)
    {
        g.audio.backend.RenderFloats(frames);
        return WaitFor([&] { return !ChannelActive(channel) || Refilled(); });
    }
    bool Refilled()
    {
        ALint processed = 0, queued = 0, state = 0;
        alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
        alGetSourcei(channel->source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(channel->source, AL_SOURCE_STATE, &state);
        return processed == 0 && (queued == 2 || (channel->state == 3 && state != AL_STOPPED));
    }
    // The seek stops the source and starts its count again before it queues and plays the new
    // blocks: it is done when the source plays them.
    void SeekToTheStart()
    {
        ScriptValue args[2];
        ScriptValue_SetReal(&args[0], id);
        ScriptValue_SetReal(&args[1], 0.0);
        testbuiltins::CallBuiltin("audio_sound_set_track_position", {args[0], args[1]});
        ASSERT_TRUE(WaitFor([&] {
            return channel->refillCount.load() == 0 && g.SourceState(id) == AL_PLAYING && Refilled();
        }));
    }
    // Renders until the channel ends: the output frames it played.
    int32_t RenderToTheEnd()
    {
        int32_t rendered = 0;
        while (ChannelActive(channel) && rendered < 96000)
        {
            if (!Render(1024))
            {
                ADD_FAILURE() << "the worker did not queue again what the source played";
                break;
            }
            rendered += 1024;
        }
        return rendered;
    }
};
} // namespace

TEST(AudioOgg, ASeekAfterTheDataRanOutPlaysOnFromTheNewPositionToTheEnd)
{
    RanOutStream stream;
    ASSERT_NO_FATAL_FAILURE(stream.PlayUntilTheDataRunsOut());
    ASSERT_EQ(stream.g.SourceState(stream.id), AL_PLAYING) << "the source still plays the last of the data";
    ASSERT_NO_FATAL_FAILURE(stream.SeekToTheStart());
    // From the start again: the whole half second (22,050 frames at 44,100 Hz, 24,000 at the
    // output's 48,000 Hz) plays before the channel ends, not only the two blocks the seek
    // queued (8,192 frames).
    EXPECT_GE(stream.RenderToTheEnd(), 23000);
    EXPECT_FALSE(ChannelActive(stream.channel));
    stream.g.Tick();
    EXPECT_FALSE(Audio_IsPlaying(stream.id));
}

TEST(AudioOgg, ASeekAfterTheDataRanOutPlaysOnWhenTheSourceRunsDryBeforeTheNextRefill)
{
    RanOutStream stream;
    ASSERT_NO_FATAL_FAILURE(stream.PlayUntilTheDataRunsOut());
    ASSERT_NO_FATAL_FAILURE(stream.SeekToTheStart());
    // The worker held back while the output plays past the two blocks the seek queued (8,192
    // frames, some 8,900 at the output's rate): the source stops with the data not at its end.
    SOggThread* worker = g_OggAudio.WorkerFor(0);
    worker->lock.Lock();
    stream.g.audio.backend.RenderFloats(12000);
    worker->lock.Unlock();
    ASSERT_TRUE(WaitFor([&] { return stream.g.SourceState(stream.id) == AL_PLAYING || !ChannelActive(stream.channel); }));
    ASSERT_TRUE(ChannelActive(stream.channel)) << "the channel ended with the rest of its data unplayed";
    // The rest of the half second (13,858 frames, some 15,000 at the output's rate) plays.
    EXPECT_GE(stream.RenderToTheEnd(), 14000);
    EXPECT_FALSE(ChannelActive(stream.channel));
    stream.g.Tick();
    EXPECT_FALSE(Audio_IsPlaying(stream.id));
}

TEST(AudioOgg, AStreamedVoicesTrackPositionCountsItsBlocksSeeksAndLoops)
{
    RanOutStream stream;
    ASSERT_NO_FATAL_FAILURE(stream.Play(1));
    // Output frames at 48,000 Hz in steps the worker keeps fed: the tone's position moves by
    // the frames the source played at its own 44,100 Hz.
    const auto renderSeconds = [&](double seconds) {
        for (int32_t left = static_cast<int32_t>(seconds * 48000); left > 0; left -= 2400)
            ASSERT_TRUE(stream.Render(std::min(left, 2400)));
    };
    const auto position = [&] { return Audio_GetTrackPosition(stream.id); };
    ASSERT_NO_FATAL_FAILURE(renderSeconds(0.25));
    EXPECT_NEAR(position(), 0.25, 0.002); // past two whole blocks of 4096 frames
    // A seek while paused leaves the voice paused; the position counts on from the seek.
    Audio_PauseSound(stream.id);
    Audio_SetTrackPosition(stream.id, 0.1f);
    ASSERT_TRUE(WaitFor([&] { return stream.channel->refillCount.load() == 0; }));
    EXPECT_TRUE(WaitFor([&] { return stream.g.SourceState(stream.id) == AL_PAUSED; }));
    EXPECT_NEAR(position(), 0.1, 0.002);
    Audio_ResumeSound(stream.id);
    ASSERT_NO_FATAL_FAILURE(renderSeconds(0.1));
    EXPECT_NEAR(position(), 0.2, 0.002);
    // Past the end the looped tone's position starts again from its beginning.
    ASSERT_NO_FATAL_FAILURE(renderSeconds(0.4));
    EXPECT_NEAR(position(), 0.1, 0.003);
}

TEST(AudioOgg, AStreamedSoundStartsAtItsTrackPosition)
{
    RanOutStream stream;
    ASSERT_NO_FATAL_FAILURE(stream.Play(0, 0.25f));
    // The last quarter second (some 12,000 output frames), not the whole half second.
    const int32_t rendered = stream.RenderToTheEnd();
    EXPECT_GE(rendered, 11000);
    EXPECT_LT(rendered, 16000);
}

TEST(AudioOgg, AStreamedVoiceStartsWithItsOwnListenerMask)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_tone", 102, TestSound_Fixture("tone_stereo.ogg"));
    const int32_t plain = TestSound_Add(&d, "snd_hit", 0, TestSound_Wav(48000));
    ASSERT_TRUE(g.Load(d));
    g_AudioDefaultListenerMask = 2;
    const int32_t streamed = Audio_PlaySound(s, 10, 1);
    g_AudioDefaultListenerMask = 1;
    // The main thread's own plays set the context's mask to theirs meanwhile.
    for (int i = 0; i < 20; ++i)
        Audio_PlaySound(plain, 10, 0);
    ASSERT_TRUE(WaitFor([&] { return g.SourceState(streamed) == AL_PLAYING; }));
    ASSERT_NE(Audio_FindVoiceById(streamed), nullptr);
    EXPECT_EQ(g.SourceListenerMask(streamed), 2); // -1 without a source
}

namespace
{
// The fixture with the sample rate of its identification header replaced (and the first
// page's checksum made again, so that the container still takes the page).
std::vector<uint8_t> OggAtRate(uint32_t rate)
{
    std::vector<uint8_t> ogg = TestSound_Fixture("tone_stereo.ogg");
    if (ogg.size() < 64) return {};
    const size_t segments = ogg[26];
    size_t pageSize = 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        pageSize += ogg[27 + i];
    const size_t rateAt = 27 + segments + 12; // packet type, "vorbis", version, channels
    for (int i = 0; i < 4; ++i)
        ogg[rateAt + static_cast<size_t>(i)] = static_cast<uint8_t>(rate >> (8 * i));
    for (size_t i = 22; i < 26; ++i)
        ogg[i] = 0;
    uint32_t crc = 0;
    for (size_t i = 0; i < pageSize; ++i)
    {
        crc ^= static_cast<uint32_t>(ogg[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        ogg[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    return ogg;
}
} // namespace

TEST(AudioOgg, RatesTooLowToPlayAreRefusedWithAMessage)
{
    // The patched fixture still opens at its own rate: the patch itself is sound.
    {
        LoopbackAudio audio;
        CapturedConsole console;
        const std::vector<uint8_t> ogg = OggAtRate(44100);
        CSound sound;
        sound.fileName = "same.ogg";
        sound.compressedData = ogg.data();
        sound.compressedLength = static_cast<int32_t>(ogg.size());
        const ALuint name = DecompressOgg(&sound);
        EXPECT_NE(name, 0u) << console.Text();
        alBufferOwnsData(name);
    }
    for (uint32_t rate : {1u, 3u, 999u}) // the decoder itself refuses 0
    {
        SoundGame g;
        GameDataDescription d = TestSound_Describe();
        const std::vector<uint8_t> ogg = OggAtRate(rate);
        const int32_t whole = TestSound_Add(&d, "snd_whole", 103, ogg);
        const int32_t streamed = TestSound_Add(&d, "snd_streamed", 102, ogg);
        ASSERT_TRUE(g.Load(d)) << rate;
        const std::string refused = "at " + std::to_string(rate) + " Hz; only mono and stereo at 1000 to 384000 Hz play\n";
        EXPECT_TRUE(g.console.Contains("snd_whole.ogg has 2 channels " + refused)) << rate << g.console.Text();
        EXPECT_LE(Audio_GetSound(whole)->mixerBuffer, 0) << rate;

        const int32_t id = Audio_PlaySound(streamed, 10, 1);
        SOggChannel* channel = g_OggAudio.FindChannel(0, -1);
        ASSERT_TRUE(WaitFor([&] { return !ChannelActive(channel); })) << rate;
        g.Tick();
        EXPECT_TRUE(g.console.Contains("snd_streamed.ogg has 2 channels " + refused)) << rate << g.console.Text();
        EXPECT_FALSE(Audio_IsPlaying(id)) << rate; // the voice ends instead of playing for ever
    }
}

TEST(AudioOgg, AnEntryCutShortOrDamagedIsReportedOnceInsteadOfPlayingSilence)
{
    // The mono fixture's pages: the identification header at 0, the other two headers at 58,
    // the one page of sound at 3424.
    const std::vector<uint8_t> whole = TestSound_Fixture("tone_mono.ogg");
    ASSERT_EQ(whole.size(), 3862u);
    std::vector<uint8_t> damaged = whole;
    damaged[3600] ^= 0x5A; // the page's checksum no longer holds: the page is dropped
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"cut after the headers", std::vector<uint8_t>(whole.begin(), whole.begin() + 3424)},
        {"cut inside the sound", std::vector<uint8_t>(whole.begin(), whole.begin() + 3700)},
        {"sound page damaged", damaged},
    };
    for (const Case& c : cases)
    {
        SoundGame g;
        GameDataDescription d = TestSound_Describe();
        const int32_t s = TestSound_Add(&d, "snd_cut", 102, c.data);
        ASSERT_TRUE(g.Load(d)) << c.what;
        for (int play = 0; play < 2; ++play)
        {
            const int32_t id = Audio_PlaySound(s, 10, 0);
            ASSERT_GT(id, 400000) << c.what;
            SOggChannel* channel = g_OggAudio.FindChannel(0, -1);
            ASSERT_TRUE(WaitFor([&] { return !ChannelActive(channel); })) << c.what;
            g.Tick();
            EXPECT_FALSE(Audio_IsPlaying(id)) << c.what;
        }
        const std::string message = "snd_cut.ogg holds no sound: its data is cut short or damaged\n";
        const std::string& text = g.console.Text();
        const size_t at = text.find(message);
        EXPECT_NE(at, std::string::npos) << c.what << "\n" << text;
        if (at != std::string::npos)
        {
            EXPECT_EQ(text.find(message, at + 1), std::string::npos) << c.what;
        }
    }
    // The whole entry plays without the message.
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_whole", 102, whole);
    ASSERT_TRUE(g.Load(d));
    const int32_t id = Audio_PlaySound(s, 10, 0);
    ASSERT_TRUE(WaitFor([&] { return g.SourceState(id) == AL_PLAYING; }));
    g.Tick();
    EXPECT_FALSE(g.console.Contains("holds no sound")) << g.console.Text();
}

// A streamed sound whose file is not in the game's folder keeps its length unknown (-1), says
// where it looked, and a play of it starts no voice.
TEST(AudioOgg, AStreamedSoundWithoutItsFileKeepsItsLengthUnknownAndDoesNotStart)
{
    TempFolder folder;
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_gone", 100, {});
    d.sounds[static_cast<size_t>(s)].fileName = "gone.ogg";
    d.sounds[static_cast<size_t>(s)].audioIndex = -1;
    ASSERT_TRUE(g.Load(d)) << g.console.Text();
    EXPECT_EQ(Audio_GetLength(s), -1.0f);
    EXPECT_TRUE(g.console.Contains("can't find file for gone.ogg at " + folder.Game() + "/gone.ogg\n"))
        << g.console.Text();
    EXPECT_TRUE(Audio_GetSound(s)->streamPath.empty());

    const int32_t id = Audio_PlaySound(s, 10, 0);
    EXPECT_TRUE(g.console.Contains("COggAudio::PlaySound- could not find audio file for sound gone.ogg\n"))
        << g.console.Text();
    EXPECT_FALSE(Audio_IsPlaying(id));
    EXPECT_EQ(g_AudioVoices.elements[0]->active, 0);
}

// Bytes that are not an Ogg stream: a sound decoded at load gets no buffer, and a streamed file
// of them keeps its length unknown (-1), its probe saying why, and its voice ends at the next tick.
TEST(AudioOgg, DataThatIsNotAnOggStreamIsReportedAndNeverPlays)
{
    TempFolder folder;
    const std::string junk(4000, 'x');
    TempFolder::Write(folder.Game() + "/junk.ogg", junk);
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t whole = TestSound_Add(&d, "snd_junk", 103, std::vector<uint8_t>(junk.begin(), junk.end()));
    const int32_t streamed = TestSound_Add(&d, "snd_stream", 100, {});
    d.sounds[static_cast<size_t>(streamed)].fileName = "junk.ogg";
    d.sounds[static_cast<size_t>(streamed)].audioIndex = -1;
    ASSERT_TRUE(g.Load(d)) << g.console.Text();
    EXPECT_TRUE(g.console.Contains("opening ogg stream for snd_junk.ogg\n")) << g.console.Text();
    EXPECT_LE(Audio_GetSound(whole)->mixerBuffer, 0);

    g.console.Clear();
    EXPECT_EQ(Audio_GetLength(streamed), -1.0f);
    EXPECT_TRUE(g.console.Contains("ov_open error ")) << g.console.Text();
    EXPECT_EQ(Audio_GetSound(streamed)->sampleRate, 0);

    const int32_t id = Audio_PlaySound(streamed, 10, 0);
    ASSERT_GT(id, 400000);
    SOggChannel* channel = g_OggAudio.FindChannel(0, -1);
    ASSERT_TRUE(WaitFor([&] { return !ChannelActive(channel); }));
    g.Tick();
    EXPECT_FALSE(Audio_IsPlaying(id));
    EXPECT_EQ(g_AudioVoices.elements[0]->active, 0);
}

// A stream with a hole: the block being filled when the decoder meets it is given up and the
// read error said once; the blocks before it are whole.
TEST(AudioOgg, AStreamChannelGivesUpTheBlockWhereTheDecoderMeetsAHole)
{
    LoopbackAudio audio;
    CapturedConsole console;
    // The ten-second layer at 8 kHz twice, chained; the second copy's first page of sound is
    // damaged: 160000 bytes decode before the hole, which lies inside the tenth 16 KB block.
    const std::vector<uint8_t> ogg = OggChainOfCopies(TestSound_Fixture("layer_10s_a.ogg"), 2, 1);
    CSound sound;
    sound.fileName = "holed.ogg";
    sound.compressed = 1;
    sound.compressedData = ogg.data();
    sound.compressedLength = static_cast<int32_t>(ogg.size());
    ALuint source = 0;
    alGenSources(1, &source);
    SOggChannel channel;
    ASSERT_TRUE(channel.Init(source, 0));
    channel.current = &sound;
    ASSERT_TRUE(OggChannel_Open(&channel, nullptr));
    int32_t blocks = 0, n;
    while ((n = OggChannel_FillBuffer(&channel, channel.buffers[blocks % 2], false, nullptr)) > 0)
    {
        EXPECT_EQ(n, 16384) << blocks;
        ++blocks;
    }
    EXPECT_EQ(blocks, 160000 / 16384);
    const std::string message = "ov_read error: -3\n";
    const size_t at = console.Text().find(message);
    ASSERT_NE(at, std::string::npos) << console.Text();
    EXPECT_EQ(console.Text().find(message, at + 1), std::string::npos) << console.Text();
    OggChannel_Close(&channel);
    channel.current = nullptr;
}

// A sound decoded at load whose data holds its headers only has nothing to decode: it gets no
// buffer and says so.
TEST(AudioOgg, ASoundDecodedAtLoadWithoutFramesGetsNoBuffer)
{
    const std::vector<uint8_t> whole = TestSound_Fixture("tone_mono.ogg");
    ASSERT_EQ(whole.size(), 3862u); // its one page of sound begins at 3424
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    const int32_t s = TestSound_Add(&d, "snd_headers", 103, std::vector<uint8_t>(whole.begin(), whole.begin() + 3424));
    ASSERT_TRUE(g.Load(d)) << g.console.Text();
    EXPECT_TRUE(g.console.Contains("ERROR: failed to allocate buffer of 0 bytes for sound snd_headers.ogg\n"))
        << g.console.Text();
    EXPECT_LE(Audio_GetSound(s)->mixerBuffer, 0);
}
