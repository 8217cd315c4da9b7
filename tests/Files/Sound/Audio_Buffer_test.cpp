// Tests of buffer sounds, play queues, streams and recording, through the audio built-ins on
// a game whose data chose the sound system, with the mixer on the loopback output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestAsync.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPreparedGame.h"
#include "tests/support/TestSound.h"
#include "tests/support/TestValues.h"

using testbuffers::FilledBuffer;
using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testvalues::Real;
using testvalues::Str;

namespace
{
double CreateBufferSound(int32_t buffer, int32_t type, int32_t rate, int32_t offset, int32_t length,
                         int32_t channels)
{
    return CallReal("audio_create_buffer_sound",
                    {Real(buffer), Real(type), Real(rate), Real(offset), Real(length), Real(channels)});
}

ALint BufferInt(double soundId, ALenum param)
{
    CSound* sound = Audio_GetSound(static_cast<int32_t>(soundId));
    ALint value = -1;
    if (sound) alGetBufferi(static_cast<ALuint>(sound->mixerBuffer), param, &value);
    return value;
}

std::vector<QueuedAsyncEvent> EventsOf(int32_t subtype)
{
    std::vector<QueuedAsyncEvent> out;
    for (const QueuedAsyncEvent& e : QueuedAsyncEvents())
        if (e.subtype == subtype) out.push_back(e);
    return out;
}

// The recording events the frames of the next two seconds raise: frames run until the first one
// is queued (the capture thread delivers the recorded packets on its own time).
std::vector<QueuedAsyncEvent> AwaitRecordingEvents(PreparedGame& game)
{
    std::vector<QueuedAsyncEvent> events;
    for (int i = 0; i < 200 && events.empty(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        game.Frame();
        events = EventsOf(AUDIO_EVENT_RECORDING);
    }
    return events;
}

audio::LoopbackOptions OneMicrophone()
{
    audio::LoopbackOptions options;
    options.captureNames = {"Desk microphone"};
    return options;
}

// Starts recording on the one capture device, hands it a packet of 3200 silent frames and runs
// frames until its recording event is queued: the event's buffer, or -1.
int32_t RecordOnePacket(PreparedGame& game)
{
    if (CallReal("audio_get_recorder_count", {}) != 1.0 ||
        CallReal("audio_start_recording", {Real(0)}) != 0.0)
        return -1;
    audio::CapturePacket packet;
    packet.frames = 3200;
    packet.bytes.assign(3200 * sizeof(float), 0);
    if (!game.backend.PushCapture(packet)) return -1;
    std::vector<QueuedAsyncEvent> events = AwaitRecordingEvents(game);
    return events.size() == 1 ? events[0].buffer : -1;
}

int32_t LiveBufferSounds()
{
    int32_t n = 0;
    for (int32_t i = 0; i < g_AudioBufferSounds.length; ++i)
        if (g_AudioBufferSounds.elements[i]) ++n;
    return n;
}
} // namespace

TEST(AudioBufferSounds, LengthsRatesAndRangesFollowTheBufferAndTheFormat)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const int32_t pcm = FilledBuffer(32000);
    const double mono = CreateBufferSound(pcm, 4, 16000, 0, 0, 0);
    const double stereo = CreateBufferSound(pcm, 4, 16000, 0, 0, 1);
    EXPECT_EQ(mono, 100000.0);
    EXPECT_EQ(stereo, 100001.0);
    EXPECT_DOUBLE_EQ(CallReal("audio_sound_length", {Real(mono)}), 1.0);
    EXPECT_DOUBLE_EQ(CallReal("audio_sound_length", {Real(stereo)}), 2.0);

    EXPECT_EQ(BufferInt(CreateBufferSound(pcm, 1, 500, 0, 0, 0), AL_FREQUENCY), 1000);
    EXPECT_EQ(BufferInt(CreateBufferSound(pcm, 1, 96000, 0, 0, 2), AL_FREQUENCY), 48000);
    const double low = CallReal("audio_create_play_queue", {Real(4), Real(500), Real(0)});
    const double high = CallReal("audio_create_play_queue", {Real(4), Real(96000), Real(0)});
    EXPECT_EQ(low, 200000.0);
    EXPECT_EQ(Audio_GetSound(static_cast<int32_t>(low))->sampleRate, 1000);
    EXPECT_EQ(Audio_GetSound(static_cast<int32_t>(high))->sampleRate, 48000);

    const int32_t small = FilledBuffer(1000);
    EXPECT_EQ(BufferInt(CreateBufferSound(small, 1, 8000, 100, 0, 0), AL_SIZE), 900);
    EXPECT_EQ(BufferInt(CreateBufferSound(small, 1, 8000, -5, 10, 0), AL_SIZE), 10);
    // The byte buffer counts the buffer sounds made from it; freeing gives the count back.
    EXPECT_EQ(Buffer_Get(small)->refCount, 2);
    EXPECT_EQ(CallReal("audio_free_buffer_sound", {Real(100004)}), 1.0);
    EXPECT_EQ(CallReal("audio_free_buffer_sound", {Real(100004)}), 0.0);
    EXPECT_EQ(Buffer_Get(small)->refCount, 1);
    // A range that ends at the buffer's last byte is whole.
    EXPECT_EQ(BufferInt(CreateBufferSound(small, 1, 8000, 900, 100, 0), AL_SIZE), 100);
    // Stereo bytes give a two-channel sound.
    EXPECT_EQ(BufferInt(CreateBufferSound(small, 1, 8000, 0, 0, 1), AL_CHANNELS), 2);
}

TEST(AudioBufferSounds, BadArgumentsAreRefusedWithTheirMessages)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const int32_t pcm = FilledBuffer(1000);
    const int32_t empty = Buffer_Create(100, buffer_fixed, 1);
    {
        RuntimeErrorTrap trap;
        EXPECT_EQ(CreateBufferSound(pcm, 2, 8000, 0, 0, 0), -1.0);
        EXPECT_NE(trap.LastReport().find(
                      "audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)"),
                  std::string::npos);
        trap.Next();
        EXPECT_EQ(CreateBufferSound(pcm, 1, 8000, 0, 0, 3), -1.0);
        EXPECT_NE(trap.LastReport().find("channels should be audio_mono, audio_stereo, or audio_3d"),
                  std::string::npos);
        trap.Next();
        for (const double kind : {-1.0, 3.0})
        {
            EXPECT_EQ(CallReal("audio_create_play_queue", {Real(1), Real(8000), Real(kind)}), -1.0) << kind;
            EXPECT_NE(trap.LastReport().find(
                          "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d"),
                      std::string::npos)
                << kind;
            trap.Next();
        }
    }
    // The refused queues took no slot: the first queue made takes the first.
    const double queue = CallReal("audio_create_play_queue", {Real(1), Real(8000), Real(0)});
    EXPECT_EQ(queue, 200000.0);
    EXPECT_EQ(CallReal("audio_free_play_queue", {Real(queue)}), 1.0);
    CapturedConsole console;
    EXPECT_EQ(CreateBufferSound(99, 1, 8000, 0, 0, 0), -1.0);
    EXPECT_TRUE(console.Contains("audio_create_buffer_sound: Invalid buffer id: 99\n"));
    EXPECT_EQ(CreateBufferSound(empty, 1, 8000, 0, 0, 0), -1.0);
    EXPECT_TRUE(console.Contains("not queueing data, buffer " + std::to_string(empty) + " is empty\n"));
    EXPECT_EQ(CreateBufferSound(pcm, 1, 8000, 900, 200, 0), -1.0);
    EXPECT_TRUE(console.Contains("not enough data in buffer to create sound with offset 900 length 200"));
    EXPECT_EQ(CreateBufferSound(pcm, 4, 8000, 0, 999, 0), -1.0); // an odd byte count is no 16-bit data
    EXPECT_TRUE(console.Contains("can't create buffer from this data - please check the parameters"));
    // A negative length within the data is the mixer's to refuse, as data it cannot take.
    console.Clear();
    EXPECT_EQ(CreateBufferSound(pcm, 1, 8000, 100, -4, 0), -1.0);
    EXPECT_TRUE(console.Contains("can't create buffer from this data - please check the parameters"));
    EXPECT_FALSE(console.Contains("not enough data"));
    EXPECT_EQ(LiveBufferSounds(), 0);
    EXPECT_EQ(Buffer_Get(pcm)->refCount, 0);
}

TEST(AudioBufferSounds, ASoundKeepsItsOwnPcmWhenTheByteBufferIsResized)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const int32_t pcm = FilledBuffer(32000);
    const double sound = CreateBufferSound(pcm, 4, 16000, 0, 0, 0);
    CallBuiltin("audio_play_sound", {Real(sound), Real(1), Real(1)});
    game.Frame();
    Buffer_Get(pcm)->Resize(16); // the old block is freed
    for (int i = 0; i < 4; ++i)
        game.Frame(); // the mixer still reads the sound's own bytes
    const std::vector<float> out = game.backend.RenderFloats(64);
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out[0], 0.0f);
}

TEST(AudioQueues, EachBufferPlayedToItsEndRaisesOneEventAndFreesItsSound)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const double queue = CallReal("audio_create_play_queue", {Real(4), Real(16000), Real(0)});
    const int32_t first = FilledBuffer(320), second = FilledBuffer(320);
    const double voice = CallReal("audio_queue_sound", {Real(queue), Real(first), Real(0), Real(0)});
    EXPECT_GT(voice, 400000.0);
    EXPECT_EQ(CallReal("audio_queue_sound", {Real(queue), Real(second), Real(0), Real(0)}), voice);
    EXPECT_EQ(LiveBufferSounds(), 2);
    EXPECT_GT(CallReal("audio_play_sound", {Real(queue), Real(1), Real(0)}), 400000.0);
    // While the queue's source plays, another play of the queue is refused.
    EXPECT_EQ(CallReal("audio_play_sound", {Real(queue), Real(1), Real(0)}), -1.0);
    for (int i = 0; i < 6; ++i)
        game.Frame(4800);
    const std::vector<QueuedAsyncEvent> events = EventsOf(AUDIO_EVENT_PLAYBACK);
    ASSERT_EQ(events.size(), 2u);
    const int32_t buffers[2] = {first, second};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(events[i].reals.at("queue_id"), queue);
        EXPECT_EQ(events[i].reals.at("buffer_id"), buffers[i]);
        EXPECT_EQ(events[i].reals.at("queue_shutdown"), 0.0);
    }
    EXPECT_EQ(LiveBufferSounds(), 0);
}

TEST(AudioQueues, FreeingAQueueWithBuffersQueuedRaisesShutdownEventsWithItsSlot)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    CallReal("audio_create_play_queue", {Real(1), Real(8000), Real(0)}); // slot 0 stays
    const double queue = CallReal("audio_create_play_queue", {Real(1), Real(8000), Real(0)});
    ASSERT_EQ(queue, 200001.0);
    const int32_t a = FilledBuffer(800), b = FilledBuffer(800);
    CallReal("audio_queue_sound", {Real(queue), Real(a), Real(0), Real(0)});
    CallReal("audio_queue_sound", {Real(queue), Real(b), Real(0), Real(0)});
    EXPECT_EQ(CallReal("audio_free_play_queue", {Real(queue)}), 1.0);
    EXPECT_EQ(CallReal("audio_free_play_queue", {Real(queue)}), 0.0);
    const std::vector<QueuedAsyncEvent> events = EventsOf(AUDIO_EVENT_PLAYBACK);
    ASSERT_EQ(events.size(), 2u);
    for (const QueuedAsyncEvent& e : events)
    {
        EXPECT_EQ(e.reals.at("queue_id"), 1.0);
        EXPECT_EQ(e.reals.at("queue_shutdown"), 1.0);
    }
    EXPECT_EQ(events[0].reals.at("buffer_id"), a);
    EXPECT_EQ(events[1].reals.at("buffer_id"), b);
    EXPECT_EQ(LiveBufferSounds(), 0);
    game.Frame();
    EXPECT_EQ(EventsOf(AUDIO_EVENT_PLAYBACK).size(), 2u);
}

TEST(AudioQueues, AQueueFreedAfterAPlayWithNothingQueuedLeavesNoPlayingVoiceToTheNextQueue)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const double first = CallReal("audio_create_play_queue", {Real(4), Real(16000), Real(0)});
    ASSERT_GT(CallReal("audio_play_sound", {Real(first), Real(1), Real(0)}), 400000.0);
    EXPECT_EQ(CallReal("audio_free_play_queue", {Real(first)}), 1.0);
    // The next queue takes the freed id; a buffer queued on it waits for the queue's own play.
    const double next = CallReal("audio_create_play_queue", {Real(4), Real(16000), Real(0)});
    ASSERT_EQ(next, first);
    ASSERT_GT(CallReal("audio_queue_sound", {Real(next), Real(FilledBuffer(320)), Real(0), Real(0)}),
              400000.0);
    EXPECT_EQ(CallReal("audio_is_playing", {Real(next)}), 0.0);
    for (int i = 0; i < 3; ++i)
        game.Frame(4800);
    EXPECT_TRUE(EventsOf(AUDIO_EVENT_PLAYBACK).empty());
    EXPECT_EQ(LiveBufferSounds(), 1);
    EXPECT_EQ(CallReal("audio_free_play_queue", {Real(next)}), 1.0);
}

TEST(AudioQueues, AQueueOnAVoiceThatEndedOnAnEmitterPlaysOnlyItsOwnBuffers)
{
    // The emitter records outlive the sound system's shutdown: they go after the game.
    struct QueueEmittersGone
    {
        ~QueueEmittersGone() { Audio_EmittersFree(); }
    } emittersGone;
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const double loud = CreateBufferSound(FilledBuffer(320, 0x40), 4, 16000, 0, 0, 0);
    const double emitter = CallReal("audio_emitter_create", {});
    // Both ways of giving a queue that voice: a buffer queued first, or a play of the queue
    // before anything is queued. The queue's buffer is silence, so the output must be too.
    for (const bool playFirst : {false, true})
    {
        ASSERT_GT(CallReal("audio_play_sound_on", {Real(emitter), Real(loud), Real(0), Real(1)}), 400000.0);
        for (int i = 0; i < 4; ++i)
            game.Frame(4800); // the sound ends and the emitter pass lets its voice go
        ASSERT_FALSE(g_AudioVoices.elements[0]->active);
        const double queue = CallReal("audio_create_play_queue", {Real(4), Real(16000), Real(0)});
        if (playFirst)
        {
            ASSERT_GT(CallReal("audio_play_sound", {Real(queue), Real(1), Real(0)}), 400000.0);
        }
        ASSERT_GT(CallReal("audio_queue_sound", {Real(queue), Real(FilledBuffer(3200, 0)), Real(0), Real(0)}),
                  400000.0);
        if (!playFirst)
        {
            ASSERT_GT(CallReal("audio_play_sound", {Real(queue), Real(1), Real(0)}), 400000.0);
        }
        ASSERT_EQ(Audio_FindQueueVoice(static_cast<int32_t>(queue)), g_AudioVoices.elements[0]) << playFirst;
        float peak = 0;
        for (float v : game.backend.RenderFloats(960))
            peak = std::max(peak, std::fabs(v));
        EXPECT_EQ(peak, 0.0f) << playFirst;
        EXPECT_EQ(CallReal("audio_is_playing", {Real(queue)}), 1.0) << playFirst;
        EXPECT_EQ(CallReal("audio_free_play_queue", {Real(queue)}), 1.0);
    }
}

TEST(AudioQueues, ChangingTheChannelCountLetsAQueueTakeANewVoice)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const double queue = CallReal("audio_create_play_queue", {Real(4), Real(16000), Real(0)});
    const int32_t first = FilledBuffer(320), second = FilledBuffer(320);
    const double oldVoice = CallReal("audio_queue_sound", {Real(queue), Real(first), Real(0), Real(0)});
    ASSERT_GT(oldVoice, 400000.0);
    // The change deletes the voice records: the queue's voice is stopped (its buffer is
    // handed back) and the queue no longer holds it.
    CallBuiltin("audio_channel_num", {Real(8)});
    ASSERT_EQ(g_AudioSourceCount, 8);
    std::vector<QueuedAsyncEvent> events = EventsOf(AUDIO_EVENT_PLAYBACK);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reals.at("buffer_id"), first);
    EXPECT_EQ(events[0].reals.at("queue_shutdown"), 1.0);
    EXPECT_EQ(LiveBufferSounds(), 0);

    const double newVoice = CallReal("audio_queue_sound", {Real(queue), Real(second), Real(0), Real(0)});
    EXPECT_GT(newVoice, oldVoice);
    EXPECT_EQ(CallReal("audio_play_sound", {Real(queue), Real(1), Real(0)}), newVoice + 1);
    EXPECT_TRUE(Audio_IsPlaying(static_cast<int32_t>(queue)));
    EXPECT_EQ(CallReal("audio_free_play_queue", {Real(queue)}), 1.0);
    events = EventsOf(AUDIO_EVENT_PLAYBACK);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].reals.at("buffer_id"), second);
    EXPECT_EQ(events[1].reals.at("queue_id"), queue - 200000);
    EXPECT_EQ(LiveBufferSounds(), 0);
}

TEST(AudioQueues, QueueingWithNoVoiceToHaveFreesTheBufferSoundItMade)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    CallBuiltin("audio_channel_num", {Real(1)}); // four sources
    const int32_t pcm = FilledBuffer(32000);
    const double sound = CreateBufferSound(pcm, 4, 16000, 0, 0, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(CallReal("audio_play_sound", {Real(sound), Real(100), Real(1)}), 400000.0);
    const double queue = CallReal("audio_create_play_queue", {Real(4), Real(16000), Real(0)});
    CapturedConsole console;
    EXPECT_EQ(CallReal("audio_queue_sound", {Real(queue), Real(pcm), Real(0), Real(320)}), -1.0);
    EXPECT_EQ(LiveBufferSounds(), 1);
    EXPECT_EQ(Buffer_Get(pcm)->refCount, 1);
    RuntimeErrorTrap trap;
    EXPECT_EQ(CallReal("audio_queue_sound", {Real(200099), Real(pcm), Real(0), Real(0)}), -1.0);
    EXPECT_TRUE(trap.console.Contains("audio_queue_buffer_sound : Invalid queue id: 200099\n"));
}

// A byte buffer that makes no buffer sound queues nothing: the queue gets no voice.
TEST(AudioQueues, ABufferThatMakesNoSoundQueuesNothing)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const double queue = CallReal("audio_create_play_queue", {Real(1), Real(8000), Real(0)});
    const int32_t empty = Buffer_Create(100, buffer_fixed, 1);
    CapturedConsole console;
    for (const int32_t buffer : {99, empty})
    {
        console.Clear();
        EXPECT_EQ(CallReal("audio_queue_sound", {Real(queue), Real(buffer), Real(0), Real(0)}), -1.0) << buffer;
        EXPECT_TRUE(console.Contains("audio_queue_buffer_sound : Invalid buffer sound id: -1\n")) << console.Text();
    }
    EXPECT_EQ(Audio_FindQueueVoice(static_cast<int32_t>(queue)), nullptr);
    EXPECT_EQ(LiveBufferSounds(), 0);
    EXPECT_EQ(CallReal("audio_free_play_queue", {Real(queue)}), 1.0);
    Buffer_Delete(empty);
}

// A destroyed stream keeps its slot until the frame's streaming service drops it: until then a
// second destroy answers 1 again; once dropped the slot is empty and the answer is -1. Before, the
// second destroy in the same frame answered -1.
TEST(AudioStreams, StreamsAreMadeForFilesThatExistAndDestroyedUntilDropped)
{
    GameFolder folder("streams");
    TempFolder::Write(folder.folder.Game() + "/music.ogg", "not decoded here");
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    CapturedConsole console;
    EXPECT_EQ(CallReal("audio_create_stream", {Str("missing.ogg")}), -1.0);
    EXPECT_TRUE(console.Contains("audio_create_stream : could not file file 'missing.ogg'\n"));
    const double stream = CallReal("audio_create_stream", {Str("music.ogg")});
    EXPECT_EQ(stream, 300000.0);
    CSound* record = Audio_GetSound(300000);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->streamed && record->compressed);
    EXPECT_EQ(record->streamPath, folder.folder.Game() + "/music.ogg");
    EXPECT_EQ(CallReal("audio_destroy_stream", {Real(stream)}), 1.0);
    EXPECT_EQ(Audio_GetSound(300000), nullptr);
    EXPECT_EQ(CallReal("audio_destroy_stream", {Real(stream)}), 1.0);
    game.Frame();
    EXPECT_EQ(g_AudioStreams.elements[0], nullptr);
    EXPECT_EQ(CallReal("audio_destroy_stream", {Real(stream)}), -1.0);
    EXPECT_EQ(CallReal("audio_destroy_stream", {Real(5)}), -1.0);
    EXPECT_TRUE(console.Contains("audio_destroy_stream : Invalid stream id: 5\n"));

    // Destroying a stream stops the voices playing it at once.
    TempFolder::Write(folder.folder.Game() + "/tone.ogg", TempFolder::Read(TestSound_FixturePath("layer_5s.ogg")));
    const double tone = CallReal("audio_create_stream", {Str("tone.ogg")});
    const double voice = CallReal("audio_play_sound", {Real(tone), Real(1), Real(0)});
    CAudioVoice* playing = Audio_FindVoiceById(static_cast<int32_t>(voice));
    ASSERT_NE(playing, nullptr);
    EXPECT_FALSE(playing->stopped);
    EXPECT_EQ(CallReal("audio_destroy_stream", {Real(tone)}), 1.0);
    EXPECT_TRUE(playing->stopped);
}

TEST(AudioRecording, CapturedAudioArrivesOnlyOnceMoreThanATenthOfASecondIsThere)
{
    PreparedGame game(true, nullptr, OneMicrophone());
    ASSERT_TRUE(game.prepared);
    EXPECT_EQ(CallReal("audio_get_recorder_count", {}), 1.0);
    const double info = CallReal("audio_get_recorder_info", {Real(0)});
    ASSERT_GE(info, 0.0);
    // The information map is the game's to free: a later test would find it under its id.
    struct InfoMapRelease
    {
        double id;
        ~InfoMapRelease() { DsMap_DestroyIndex(static_cast<int32_t>(id)); }
    } releaseInfo{info};
    CapturedConsole console;
    EXPECT_EQ(CallReal("audio_get_recorder_info", {Real(1)}), -1.0);
    EXPECT_TRUE(console.Contains("audio_get_recorder_info: device 1 no longer attached\n"));
    EXPECT_EQ(CallReal("audio_start_recording", {Real(0)}), 0.0);
    EXPECT_EQ(CallReal("audio_start_recording", {Real(0)}), -1.0);
    EXPECT_TRUE(console.Contains("audio_start_recording: device 0 already recording\n"));

    // 1600 frames (0.1 s) are not enough.
    audio::CapturePacket packet;
    packet.frames = 1600;
    packet.bytes.assign(1600 * sizeof(float), 0);
    ASSERT_TRUE(game.backend.PushCapture(packet));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    game.Frame();
    EXPECT_TRUE(EventsOf(AUDIO_EVENT_RECORDING).empty());
    // 160 more make it.
    packet.frames = 160;
    packet.bytes.assign(160 * sizeof(float), 0);
    ASSERT_TRUE(game.backend.PushCapture(packet));
    std::vector<QueuedAsyncEvent> events = AwaitRecordingEvents(game);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reals.at("channel_index"), 0.0);
    EXPECT_EQ(events[0].reals.at("data_len"), 1760.0 * 2);
    EXPECT_EQ(events[0].reals.at("buffer_id"), events[0].buffer);
    EXPECT_EQ(Buffer_Get(events[0].buffer)->usedSize, 1760 * 2);

    EXPECT_EQ(CallReal("audio_stop_recording", {Real(0)}), 0.0);
    EXPECT_EQ(CallReal("audio_stop_recording", {Real(0)}), -1.0);
    EXPECT_TRUE(console.Contains("audio_stop_recording : recorder 0 is not currently recording\n"));
}

// On the legacy layer the recorder built-ins refuse with -1, the count among them, even with a
// capture device attached; stopping still answers as for a recorder that is not recording.
TEST(AudioRecording, OnTheLegacyLayerTheRecorderCountIsMinusOne)
{
    PreparedGame game(false, nullptr, OneMicrophone());
    ASSERT_TRUE(game.prepared);
    ASSERT_FALSE(NewAudioOption);
    CapturedConsole console;
    EXPECT_EQ(CallReal("audio_get_recorder_count", {}), -1.0);
    EXPECT_EQ(CallReal("audio_get_recorder_info", {Real(0)}), -1.0);
    EXPECT_EQ(CallReal("audio_start_recording", {Real(0)}), -1.0);
    EXPECT_EQ(CallReal("audio_stop_recording", {Real(0)}), -1.0);
    EXPECT_TRUE(console.Contains("audio_stop_recording : recorder 0 is not currently recording\n"));
}

// On the legacy layer the buffer-sound and queue built-ins refuse with -1, the frees among them.
TEST(AudioQueues, OnTheLegacyLayerMakingAndFreeingGiveMinusOne)
{
    PreparedGame game(false);
    ASSERT_TRUE(game.prepared);
    ASSERT_FALSE(NewAudioOption);
    const int32_t pcm = FilledBuffer(320);
    EXPECT_EQ(CreateBufferSound(pcm, 4, 16000, 0, 0, 0), -1.0);
    EXPECT_EQ(CallReal("audio_create_play_queue", {Real(4), Real(16000), Real(0)}), -1.0);
    EXPECT_EQ(CallReal("audio_free_buffer_sound", {Real(100000)}), -1.0);
    EXPECT_EQ(CallReal("audio_free_play_queue", {Real(200000)}), -1.0);
    EXPECT_EQ(Buffer_Get(pcm)->refCount, 0);
    Buffer_Delete(pcm);
}

// The sound system's shutdown stops every recorder slot: one the game has already emptied
// prints its not-recording message.
TEST(AudioRecording, ShutdownStopsEverySlotAndAnEmptiedOneSaysItIsNotRecording)
{
    CapturedConsole console;
    {
        PreparedGame game(true, nullptr, OneMicrophone());
        ASSERT_TRUE(game.prepared);
        ASSERT_EQ(CallReal("audio_get_recorder_count", {}), 1.0);
        ASSERT_EQ(CallReal("audio_start_recording", {Real(0)}), 0.0);
        ASSERT_EQ(CallReal("audio_stop_recording", {Real(0)}), 0.0);
    }
    EXPECT_TRUE(console.Contains("audio_stop_recording : recorder 0 is not currently recording")) << console.Text();
}

TEST(AudioBufferSounds, FreeingAPlayingSoundStopsItsVoiceAndDeletesItsBuffer)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const double sound = CreateBufferSound(FilledBuffer(320), 4, 16000, 0, 0, 0);
    const ALuint name = static_cast<ALuint>(Audio_GetSound(static_cast<int32_t>(sound))->mixerBuffer);
    const double voice = CallReal("audio_play_sound", {Real(sound), Real(1), Real(1)});
    ASSERT_EQ(CallReal("audio_is_playing", {Real(voice)}), 1.0);
    CapturedConsole console;
    EXPECT_EQ(CallReal("audio_free_buffer_sound", {Real(sound)}), 1.0);
    EXPECT_EQ(CallReal("audio_is_playing", {Real(voice)}), 0.0);
    EXPECT_EQ(g_AudioVoices.elements[0]->active, 0);
    EXPECT_FALSE(alIsBuffer(name));
    game.Frame();
    EXPECT_FALSE(console.Contains("OpenAL error")) << console.Text();
}

TEST(AudioBufferSounds, FreeingASoundThatEndedOnAnEmitterDeletesItsBuffer)
{
    // The emitter records outlive the sound system's shutdown: they go after the game.
    struct EmittersGone
    {
        ~EmittersGone() { Audio_EmittersFree(); }
    } emittersGone;
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const double sound = CreateBufferSound(FilledBuffer(320), 4, 16000, 0, 0, 0);
    const ALuint name = static_cast<ALuint>(Audio_GetSound(static_cast<int32_t>(sound))->mixerBuffer);
    const double emitter = CallReal("audio_emitter_create", {});
    const double voice = CallReal("audio_play_sound_on", {Real(emitter), Real(sound), Real(0), Real(1)});
    ASSERT_GT(voice, 400000.0);
    for (int i = 0; i < 4; ++i)
        game.Frame(4800); // 10 ms of sound ends in the first; the emitter pass lets the voice go
    ASSERT_EQ(CallReal("audio_is_playing", {Real(voice)}), 0.0);
    CapturedConsole console;
    EXPECT_EQ(CallReal("audio_free_buffer_sound", {Real(sound)}), 1.0);
    EXPECT_FALSE(alIsBuffer(name));
    game.Frame();
    EXPECT_FALSE(console.Contains("OpenAL error")) << console.Text();
}

TEST(AudioRecording, ASoundMadeFromARecordedBufferLeavesTheNextBufferAtItsIndexAlone)
{
    PreparedGame game(true, nullptr, OneMicrophone());
    ASSERT_TRUE(game.prepared);
    const int32_t recorded = RecordOnePacket(game);
    ASSERT_GE(recorded, 0);

    // The game makes a sound of the samples during the event; the event's buffer goes after it.
    double sound = -1;
    {
        AsyncEventWatcher watcher;
        watcher.during = [&](int32_t subtype)
        {
            if (subtype == AUDIO_EVENT_RECORDING) sound = CreateBufferSound(recorded, 4, 16000, 0, 0, 0);
        };
        watcher.Pass();
    }
    ASSERT_GE(sound, 100000.0);
    ASSERT_EQ(Buffer_Get(recorded), nullptr);

    // A buffer made next takes the same index, with a sound of its own over it: freeing the
    // first sound leaves that buffer's count alone, so it still cannot be deleted.
    const int32_t next = FilledBuffer(64);
    ASSERT_EQ(next, recorded);
    const double other = CreateBufferSound(next, 1, 8000, 0, 0, 0);
    ASSERT_EQ(Buffer_Get(next)->refCount, 1);
    CapturedConsole console;
    EXPECT_EQ(CallReal("audio_free_buffer_sound", {Real(sound)}), 1.0);
    EXPECT_EQ(Buffer_Get(next)->refCount, 1);
    EXPECT_FALSE(console.Contains("Decrementing buffer ref count")) << console.Text();
    EXPECT_EQ(CallReal("audio_free_buffer_sound", {Real(other)}), 1.0);
    EXPECT_EQ(Buffer_Get(next)->refCount, 0);
    Buffer_Delete(next);
    EXPECT_EQ(CallReal("audio_stop_recording", {Real(0)}), 0.0);
}

// The game deletes the recorded buffer during its event and makes another, which takes the same
// index: the event's clean-up deletes only the buffer it handed over, so the new one stays.
TEST(AudioRecording, ABufferMadeDuringTheEventAtTheRecordedBuffersIndexStays)
{
    PreparedGame game(true, nullptr, OneMicrophone());
    ASSERT_TRUE(game.prepared);
    const int32_t recorded = RecordOnePacket(game);
    ASSERT_GE(recorded, 0);
    int32_t made = -1;
    {
        AsyncEventWatcher watcher;
        watcher.during = [&](int32_t subtype)
        {
            if (subtype != AUDIO_EVENT_RECORDING) return;
            Buffer_Delete(recorded);
            made = FilledBuffer(64, 0x21);
        };
        watcher.Pass();
    }
    ASSERT_EQ(made, recorded);
    ASSERT_NE(Buffer_Get(made), nullptr);
    EXPECT_EQ(Buffer_Get(made)->data[0], 0x21);
    Buffer_Delete(made);
    EXPECT_EQ(CallReal("audio_stop_recording", {Real(0)}), 0.0);
}

// Device numbers outside the listing are refused with their messages; each recorder takes the
// first free slot, so a slot stopped is taken again.
TEST(AudioRecording, DevicesOutsideTheListingAreRefusedAndFreedSlotsAreTakenAgain)
{
    audio::LoopbackOptions options;
    options.captureNames = {"Desk microphone", "Line in"};
    PreparedGame game(true, nullptr, options);
    ASSERT_TRUE(game.prepared);
    ASSERT_EQ(CallReal("audio_get_recorder_count", {}), 2.0);
    CapturedConsole console;
    struct Case
    {
        const char* builtin;
        double device;
        const char* message;
    };
    const Case cases[] = {
        {"audio_get_recorder_info", -1, "audio_get_recorder_info: device -1 not available\n"},
        {"audio_get_recorder_info", 3, "audio_get_recorder_info: device 3 not available\n"},
        {"audio_start_recording", -1, "audio_start_recording: device -1 out of range\n"},
        {"audio_start_recording", 3, "audio_start_recording: device 3 out of range\n"},
        {"audio_start_recording", 2, "audio_start_recording: device 2 not available\n"},
    };
    for (const Case& c : cases)
    {
        console.Clear();
        EXPECT_EQ(CallReal(c.builtin, {Real(c.device)}), -1.0) << c.builtin << " " << c.device;
        EXPECT_TRUE(console.Contains(c.message)) << c.builtin << " " << c.device << ": " << console.Text();
    }
    EXPECT_EQ(CallReal("audio_start_recording", {Real(1)}), 0.0);
    EXPECT_EQ(CallReal("audio_start_recording", {Real(0)}), 1.0);
    EXPECT_EQ(CallReal("audio_stop_recording", {Real(1)}), 0.0);
    EXPECT_EQ(CallReal("audio_start_recording", {Real(0)}), 1.0); // slot 1 was free again
    EXPECT_EQ(CallReal("audio_stop_recording", {Real(0)}), 0.0);
    EXPECT_EQ(CallReal("audio_stop_recording", {Real(1)}), 0.0);
}

// A buffer sound freed while its buffer waits in a queue: its mixer buffer stays until the queue
// has played it, then goes; the queue's event names no byte buffer.
TEST(AudioQueues, ABufferSoundFreedWhileQueuedLeavesItsBufferToTheQueue)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    const double queue = CallReal("audio_create_play_queue", {Real(4), Real(16000), Real(0)});
    const int32_t pcm = FilledBuffer(320);
    ASSERT_GT(CallReal("audio_queue_sound", {Real(queue), Real(pcm), Real(0), Real(0)}), 400000.0);
    const CSound* queued = Audio_GetSound(AUDIO_BUFFER_SOUND_BASE);
    ASSERT_NE(queued, nullptr);
    const ALuint name = static_cast<ALuint>(queued->mixerBuffer);
    EXPECT_EQ(CallReal("audio_free_buffer_sound", {Real(AUDIO_BUFFER_SOUND_BASE)}), 1.0);
    EXPECT_EQ(LiveBufferSounds(), 0);
    EXPECT_TRUE(alIsBuffer(name)); // the queue still holds it
    EXPECT_EQ(Buffer_Get(pcm)->refCount, 0);
    ASSERT_GT(CallReal("audio_play_sound", {Real(queue), Real(1), Real(0)}), 400000.0);
    for (int i = 0; i < 3; ++i)
        game.Frame(4800);
    const std::vector<QueuedAsyncEvent> events = EventsOf(AUDIO_EVENT_PLAYBACK);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reals.at("buffer_id"), -1.0);
    EXPECT_EQ(events[0].reals.at("queue_id"), queue);
    EXPECT_FALSE(alIsBuffer(name));
    EXPECT_EQ(CallReal("audio_free_play_queue", {Real(queue)}), 1.0);
    Buffer_Delete(pcm);
}
