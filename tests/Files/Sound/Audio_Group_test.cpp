// Audio groups loaded from their own files ("audiogroup<N>.dat" made by the game-data writer)
// through the built-ins, finished by the per-frame service, unloaded once their voices end,
// and refused with a message when the file is missing or damaged.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "tests/support/TestBuiltins.h"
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
// A game whose sound 0 ("snd_music", a WAV of `frames` frames) is in group 1, the first entry
// of that group's file.
void DescribeGroupGame(GameDataDescription& d)
{
    d.audioGroups = {"audiogroup_default", "audiogroup_music"};
    GDSound sound;
    sound.name = "snd_music";
    sound.fileName = "snd_music.wav";
    sound.group = 1;
    sound.audioIndex = 0;
    d.sounds.push_back(sound);
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string GroupFile(int32_t frames) { return Bytes(GameData_WriteAudioGroup({GDAudio{true, TestSound_Wav(frames)}})); }

// Waits (bounded) for group g's load thread to end.
bool WaitForLoadThread(int32_t g)
{
    for (int i = 0; i < 5000; ++i)
    {
        AudioGroup* group = g_AudioGroups[static_cast<size_t>(g)];
        if (group->thread && !group->thread->runningFlag.load()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

int32_t CountEvents(int32_t subtype)
{
    int32_t n = 0;
    for (const QueuedAsyncEvent& e : QueuedAsyncEvents())
        n += e.subtype == subtype;
    return n;
}

void PutWord(std::string* bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}
// The game's second audio group, "audiogroup_music", holding the compressed sound "mus_layer"
// (the group file's first entry).
void DescribeMusicGroup(GameDataDescription& d)
{
    d.audioGroups = {"audiogroup_default", "audiogroup_music"};
    GDSound sound;
    sound.name = "mus_layer";
    sound.kind = 102;
    sound.fileName = "mus_layer.ogg";
    sound.group = 1;
    sound.audioIndex = 0;
    d.sounds.push_back(sound);
}
} // namespace

TEST(AudioGroups, AGroupLoadsOnItsThreadAndTheFrameAfterTellsTheGameOnce)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/audiogroup1.dat", GroupFile(4800));
    PreparedGame game(true, DescribeGroupGame);
    ASSERT_TRUE(game.prepared);
    CapturedConsole console;

    EXPECT_EQ(CallReal("audio_group_load", {Real(0)}), 0.0);
    EXPECT_EQ(CallReal("audio_group_is_loaded", {Real(0)}), 1.0);
    EXPECT_EQ(CallReal("audio_group_load_progress", {Real(0)}), 100.0);

    EXPECT_EQ(CallReal("audio_group_load", {Real(1)}), 1.0);
    EXPECT_TRUE(console.Contains("Audio group 1 -> Loading...\n"));
    EXPECT_EQ(CallReal("audio_group_load", {Real(1)}), 0.0); // already loading: nothing done
    ASSERT_TRUE(WaitForLoadThread(1));
    // The thread has ended but the game hears of it only from the next frame's service.
    EXPECT_EQ(CountEvents(72), 0);
    EXPECT_EQ(CallReal("audio_group_is_loaded", {Real(1)}), 0.0);
    EXPECT_EQ(CallReal("audio_group_load_progress", {Real(1)}), 100.0); // every sound counted

    game.Frame();
    EXPECT_EQ(CallReal("audio_group_is_loaded", {Real(1)}), 1.0);
    EXPECT_TRUE(console.Contains("Audio group 1 -> Loaded\n"));
    const std::vector<QueuedAsyncEvent> events = QueuedAsyncEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].subtype, 72);
    EXPECT_EQ(events[0].texts.at("type"), "audiogroup_load");
    EXPECT_EQ(events[0].reals.at("group_id"), 1.0);
    game.Frame();
    EXPECT_EQ(CountEvents(72), 1);
    EXPECT_EQ(CallReal("audio_group_load", {Real(1)}), 0.0); // loaded: nothing done
    EXPECT_GT(Audio_GetSound(0)->mixerBuffer, 0);
    EXPECT_GT(CallReal("audio_play_sound", {Real(0), Real(1), Real(0)}), 400000.0);
}

TEST(AudioGroups, UnloadingWaitsUntilTheGroupsVoicesHaveEnded)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/audiogroup1.dat", GroupFile(48000 * 4));
    PreparedGame game(true, DescribeGroupGame);
    ASSERT_TRUE(game.prepared);
    CapturedConsole console;
    EXPECT_EQ(CallReal("audio_group_unload", {Real(1)}), 0.0); // not loaded
    ASSERT_EQ(CallReal("audio_group_load", {Real(1)}), 1.0);
    ASSERT_TRUE(WaitForLoadThread(1));
    game.Frame();
    ASSERT_EQ(CallReal("audio_group_is_loaded", {Real(1)}), 1.0);
    const double voice = CallReal("audio_play_sound", {Real(0), Real(1), Real(0)});
    game.Frame();
    ASSERT_EQ(CallReal("audio_is_playing", {Real(voice)}), 1.0);

    EXPECT_EQ(CallReal("audio_group_unload", {Real(1)}), 1.0);
    EXPECT_TRUE(console.Contains("Audio group 1 -> Unloading...\n"));
    EXPECT_EQ(CallReal("audio_group_unload", {Real(1)}), 0.0);
    EXPECT_EQ(CallReal("audio_group_is_loaded", {Real(1)}), 0.0);
    int32_t frames = 0;
    while (g_AudioGroups[1]->state == 3 && frames < 10)
    {
        game.Frame();
        ++frames;
    }
    EXPECT_GE(frames, 2); // the soft stop lets the voice run on for two frames
    EXPECT_EQ(g_AudioGroups[1]->state, 0);
    EXPECT_TRUE(console.Contains("Audio group 1 -> Unloaded\n"));
    EXPECT_EQ(Audio_GetSound(0)->mixerBuffer, -1);
    EXPECT_EQ(Audio_GetSound(0)->embeddedData, nullptr);
    console.Clear();
    EXPECT_EQ(CallReal("audio_play_sound", {Real(0), Real(1), Real(0)}), -1.0);
    EXPECT_TRUE(console.Contains("snd_music: Audio Group 1 is not loaded\n"));
    // The group loads again from its file, on the same thread record.
    EXPECT_EQ(CallReal("audio_group_load", {Real(1)}), 1.0);
    ASSERT_TRUE(WaitForLoadThread(1));
    game.Frame();
    EXPECT_EQ(CallReal("audio_group_is_loaded", {Real(1)}), 1.0);
}

TEST(AudioGroups, UnloadingDeletesTheBufferOfASoundThatEndedOnAnEmitter)
{
    // The emitter records outlive the sound system's shutdown: they go after the game.
    struct EmittersGone
    {
        ~EmittersGone() { Audio_EmittersFree(); }
    } emittersGone;
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/audiogroup1.dat", GroupFile(480));
    PreparedGame game(true, DescribeGroupGame);
    ASSERT_TRUE(game.prepared);
    ASSERT_EQ(CallReal("audio_group_load", {Real(1)}), 1.0);
    ASSERT_TRUE(WaitForLoadThread(1));
    game.Frame();
    ASSERT_EQ(CallReal("audio_group_is_loaded", {Real(1)}), 1.0);
    const ALuint name = static_cast<ALuint>(Audio_GetSound(0)->mixerBuffer);
    const double emitter = CallReal("audio_emitter_create", {});
    const double voice = CallReal("audio_play_sound_on", {Real(emitter), Real(0), Real(0), Real(1)});
    ASSERT_GT(voice, 400000.0);
    for (int i = 0; i < 4; ++i)
        game.Frame(4800); // 10 ms of sound ends in the first; the emitter pass lets the voice go
    ASSERT_EQ(CallReal("audio_is_playing", {Real(voice)}), 0.0);
    CapturedConsole console;
    ASSERT_EQ(CallReal("audio_group_unload", {Real(1)}), 1.0);
    game.Frame();
    EXPECT_EQ(g_AudioGroups[1]->state, 0);
    EXPECT_FALSE(alIsBuffer(name));
    game.Frame();
    EXPECT_FALSE(console.Contains("OpenAL error")) << console.Text();
}

TEST(AudioGroups, AGroupsGainGoesToItsOwnSoundsOnly)
{
    // Sound 0 is in group 1, sound 1 in the default group 0; a group has no gain of its own.
    PreparedGame game(true, [](GameDataDescription& d) {
        DescribeGroupGame(d);
        GDSound other;
        other.name = "snd_other";
        other.audioIndex = -1;
        d.sounds.push_back(other);
    });
    ASSERT_TRUE(game.prepared);
    struct
    {
        int group;
        double gain, inGroupOne, inGroupZero;
        double milliseconds = 0;
    } const cases[] = {{1, 0.25, 0.25, 1},
                       {0, 0.5, 0.25, 0.5},
                       {2, 0.75, 0.25, 0.5},
                       {1, 1, 0.25, 0.5, 1000}}; // a time fades the sounds from the next frame on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.group);
        CallReal("audio_group_set_gain", {Real(c.group), Real(c.gain), Real(c.milliseconds)});
        EXPECT_EQ(CallReal("audio_sound_get_gain", {Real(0)}), c.inGroupOne);
        EXPECT_EQ(CallReal("audio_sound_get_gain", {Real(1)}), c.inGroupZero);
    }
}

TEST(AudioGroups, AGroupWithoutSoundsIsNotLoaded)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/audiogroup2.dat", GroupFile(480));
    PreparedGame game(true, [](GameDataDescription& d) {
        DescribeGroupGame(d);
        d.audioGroups.push_back("audiogroup_empty");
    });
    ASSERT_TRUE(game.prepared);
    EXPECT_EQ(CallReal("audio_group_load", {Real(2)}), 0.0);
    EXPECT_EQ(g_AudioGroups[2]->state, 0);
    EXPECT_EQ(g_AudioGroups[2]->fileData, nullptr);
    game.Frame();
    EXPECT_EQ(CountEvents(72), 0);
}

TEST(AudioGroups, MissingAndDamagedGroupFilesLeaveTheGroupUnloaded)
{
    const std::string good = GroupFile(480);
    struct Case
    {
        const char* what;
        bool write;
        std::string bytes;
        const char* message;
    };
    std::string zeroLength = good, wrongTag = good, longChunk = good, farEntry = good, noList = good,
                headerless = good;
    PutWord(&zeroLength, 12, 0);
    wrongTag[8] = 'X';
    PutWord(&longChunk, 12, static_cast<uint32_t>(good.size()));
    PutWord(&farEntry, 20, static_cast<uint32_t>(good.size() - 2));
    PutWord(&noList, 16, 0); // no entries: the sound's index 0 is beyond the list
    PutWord(&headerless, 0, 0xDEADBEEF);
    PutWord(&headerless, 4, 0xFFFFFFFF);
    const Case cases[] = {
        {"missing file", false, "", "Failed to load audiogroup1.dat\n"},
        {"chunk length 0", true, zeroLength, "Format error loading audiogroup1.dat\n"},
        {"another tag", true, wrongTag, "Format error loading audiogroup1.dat\n"},
        {"chunk past the file", true, longChunk, "Format error loading audiogroup1.dat\n"},
        {"entry past the file", true, farEntry, "Format error loading audiogroup1.dat\n"},
        {"index past the list", true, noList, "Format error loading audiogroup1.dat\n"},
        {"shorter than the header", true, good.substr(0, 12), "Format error loading audiogroup1.dat\n"},
        {"header words not read", true, headerless, nullptr},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        if (c.write) TempFolder::Write(folder.Game() + "/audiogroup1.dat", c.bytes);
        PreparedGame game(true, DescribeGroupGame);
        ASSERT_TRUE(game.prepared) << c.what;
        CapturedConsole console;
        const double loaded = CallReal("audio_group_load", {Real(1)});
        if (!c.message)
        {
            EXPECT_EQ(loaded, 1.0) << c.what;
            ASSERT_TRUE(WaitForLoadThread(1)) << c.what;
            game.Frame();
            EXPECT_EQ(CallReal("audio_group_is_loaded", {Real(1)}), 1.0) << c.what;
            continue;
        }
        EXPECT_EQ(loaded, 0.0) << c.what;
        EXPECT_TRUE(console.Contains(c.message)) << c.what << "\n" << console.Text();
        EXPECT_EQ(g_AudioGroups[1]->state, 0) << c.what;
        EXPECT_EQ(g_AudioGroups[1]->fileData, nullptr) << c.what;
        EXPECT_EQ(CallReal("audio_group_load_progress", {Real(1)}), 0.0) << c.what;
    }
}

TEST(AudioGroups, UnloadingWaitsWhileASyncGroupPlaysOneOfItsCompressedSounds)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/audiogroup1.dat",
                      Bytes(GameData_WriteAudioGroup({GDAudio{true, TestSound_Fixture("layer_5s.ogg")}})));
    PreparedGame game(true, [](GameDataDescription& d) { DescribeMusicGroup(d); });
    ASSERT_TRUE(game.prepared);
    ASSERT_EQ(CallReal("audio_group_load", {Real(1)}), 1.0);
    ASSERT_TRUE(WaitForLoadThread(1));
    game.Frame();
    ASSERT_EQ(CallReal("audio_group_is_loaded", {Real(1)}), 1.0);
    const double sync = CallReal("audio_create_sync_group", {Real(1)});
    ASSERT_GE(sync, 0.0);
    ASSERT_EQ(CallReal("audio_play_in_sync_group", {Real(sync), Real(0)}), 0.0);
    CallBuiltin("audio_start_sync_group", {Real(sync)});
    SOggSyncGroup* group = g_OggAudio.SyncGroup(static_cast<int32_t>(sync));
    ASSERT_NE(group, nullptr);
    for (int i = 0; i < 2000 && !group->sourceStarted; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(group->sourceStarted);

    CapturedConsole console;
    ASSERT_EQ(CallReal("audio_group_unload", {Real(1)}), 1.0);
    // The group thread goes on decoding the sound from the group file: the file stays.
    for (int i = 0; i < 6; ++i)
    {
        game.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(g_AudioGroups[1]->state, 3);
    EXPECT_NE(g_AudioGroups[1]->fileData, nullptr);
    EXPECT_NE(Audio_GetSound(0)->compressedData, nullptr);
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(sync)}), 1.0);
    EXPECT_FALSE(console.Contains("Audio group 1 -> Unloaded\n"));

    // Once the thread has taken the stop, the next service frees the group's data.
    CallBuiltin("audio_stop_sync_group", {Real(sync)});
    for (int i = 0; i < 400 && g_AudioGroups[1]->state == 3; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        game.Frame();
    }
    EXPECT_EQ(g_AudioGroups[1]->state, 0);
    EXPECT_EQ(g_AudioGroups[1]->fileData, nullptr);
    EXPECT_TRUE(console.Contains("Audio group 1 -> Unloaded\n"));
    CallBuiltin("audio_destroy_sync_group", {Real(sync)});
}

TEST(AudioGroups, UnloadingWaitsWhileAStreamingWorkerHasNotYetLetGoOfACompressedSound)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/audiogroup1.dat",
                      Bytes(GameData_WriteAudioGroup({GDAudio{true, TestSound_Fixture("layer_5s.ogg")}})));
    int32_t other = -1;
    PreparedGame game(true,
                      [&](GameDataDescription& d)
                      {
                          DescribeMusicGroup(d);
                          other = TestSound_Add(&d, "mus_other", 102, TestSound_Fixture("tone_stereo.ogg"));
                      });
    ASSERT_TRUE(game.prepared);
    ASSERT_EQ(CallReal("audio_group_load", {Real(1)}), 1.0);
    ASSERT_TRUE(WaitForLoadThread(1));
    game.Frame();
    ASSERT_EQ(CallReal("audio_group_is_loaded", {Real(1)}), 1.0);
    const double voice = CallReal("audio_play_sound", {Real(0), Real(1), Real(1)});
    ASSERT_GT(voice, 400000.0);
    const int32_t source = Audio_FindVoiceById(static_cast<int32_t>(voice))->sourceIndex;
    SOggChannel* channel = g_OggAudio.FindChannel(source, -1);
    ASSERT_NE(channel, nullptr);
    // The channel's own state is the worker's alone; its source playing (read under the mixer's
    // lock, which the worker's play takes) shows that the worker has started the sound.
    for (int i = 0; i < 2000 && TBOpenAL_SourceState(channel->source) != AL_PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(TBOpenAL_SourceState(channel->source), AL_PLAYING);

    // The worker is held before its next pass, as a busy one would be: it has not yet taken
    // the stop the unloading gives the voice, nor the play of another sound on the same voice.
    SOggThread* worker = g_OggAudio.WorkerFor(source);
    worker->lock.Lock();
    ASSERT_EQ(CallReal("audio_group_unload", {Real(1)}), 1.0);
    for (int i = 0; i < 3; ++i)
        game.Frame();
    const double next = CallReal("audio_play_sound", {Real(other), Real(1), Real(0)});
    ASSERT_GT(next, 400000.0);
    ASSERT_EQ(Audio_FindVoiceById(static_cast<int32_t>(next))->sourceIndex, source);
    game.Frame();
    game.Frame();
    // The worker's channel still decodes the group's sound from the group file: the file stays.
    EXPECT_EQ(g_AudioGroups[1]->state, 3);
    EXPECT_NE(Audio_GetSound(0)->compressedData, nullptr);
    worker->lock.Unlock();

    // Once the worker has moved on to the other sound, the next service frees the group's data.
    for (int i = 0; i < 400 && g_AudioGroups[1]->state == 3; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        game.Frame();
    }
    EXPECT_EQ(g_AudioGroups[1]->state, 0);
    EXPECT_EQ(g_AudioGroups[1]->fileData, nullptr);
    CallBuiltin("audio_stop_all", {});
}

// A group is named by its own entry; stopping a group's sounds fades out only the voices of its
// sounds.
TEST(AudioGroups, NamesAndStopsReachOnlyTheGroupNamed)
{
    TempFolder folder;
    TempFolder::Write(folder.Game() + "/audiogroup1.dat", GroupFile(48000));
    PreparedGame game(true, [](GameDataDescription& d) {
        DescribeGroupGame(d);
        TestSound_Add(&d, "snd_default", 0, TestSound_Wav(48000)); // sound 1, group 0
    });
    ASSERT_TRUE(game.prepared);
    EXPECT_EQ(testbuiltins::CallText("audio_group_name", {Real(1)}), "audiogroup_music");
    EXPECT_EQ(testbuiltins::CallText("audio_group_name", {Real(0)}), "audiogroup_default");
    EXPECT_EQ(testbuiltins::CallText("audio_group_name", {Real(7)}), "<undefined>");

    ASSERT_EQ(CallReal("audio_group_load", {Real(1)}), 1.0);
    ASSERT_TRUE(WaitForLoadThread(1));
    game.Frame();
    ASSERT_EQ(CallReal("audio_group_is_loaded", {Real(1)}), 1.0);
    const double music = CallReal("audio_play_sound", {Real(0), Real(1), Real(1)});
    const double other = CallReal("audio_play_sound", {Real(1), Real(1), Real(1)});
    ASSERT_GT(music, 400000.0);
    ASSERT_GT(other, 400000.0);
    CAudioVoice* musicVoice = Audio_FindVoiceById(static_cast<int32_t>(music));
    CAudioVoice* otherVoice = Audio_FindVoiceById(static_cast<int32_t>(other));
    ASSERT_NE(musicVoice, nullptr);
    ASSERT_NE(otherVoice, nullptr);
    CallBuiltin("audio_group_stop_all", {Real(1)});
    EXPECT_EQ(musicVoice->stopCountdown, 1); // fading out
    EXPECT_EQ(otherVoice->stopCountdown, 0);
    for (int i = 0; i < 3; ++i)
        game.Frame();
    EXPECT_EQ(CallReal("audio_is_playing", {Real(music)}), 0.0);
    EXPECT_EQ(CallReal("audio_is_playing", {Real(other)}), 1.0);
}

// A compressed sound of a group not loaded is not added to a sync group.
TEST(AudioGroups, ASoundOfAGroupNotLoadedIsNotPlayedInASyncGroup)
{
    PreparedGame game(true, [](GameDataDescription& d) { DescribeMusicGroup(d); });
    ASSERT_TRUE(game.prepared);
    const double sync = CallReal("audio_create_sync_group", {Real(1)});
    ASSERT_GE(sync, 0.0);
    CapturedConsole console;
    EXPECT_EQ(CallReal("audio_play_in_sync_group", {Real(sync), Real(0)}), -1.0);
    EXPECT_TRUE(console.Contains("mus_layer: Audio Group 1 is not loaded\n")) << console.Text();
    EXPECT_EQ(g_OggAudio.SyncGroup(static_cast<int32_t>(sync))->added, 0);
    CallBuiltin("audio_destroy_sync_group", {Real(sync)});
}
