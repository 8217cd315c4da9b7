// Voices, stops, pauses, gain fades, pitch and lengths of the newer sound system, on the
// loopback device with the fake clock.
#include "Files/Sound/Audio_Main.h"

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Audio_Emitter.h"
#include "tests/support/TestBuiltins.h"

#include "tests/support/TestSound.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A game with one plain WAV sound (index 0) of a second at 48 kHz, gain 0.5 when asked.
struct OneSound
{
    explicit OneSound(float volume = 1.0f)
    {
        GameDataDescription d = TestSound_Describe();
        sound = TestSound_Add(&d, "snd_hit", 0, TestSound_Wav(48000), volume);
        ogg = TestSound_Add(&d, "snd_music", 102, TestSound_Fixture("tone_stereo.ogg"));
        loaded = game.Load(d);
    }
    SoundGame game;
    int32_t sound = 0;
    int32_t ogg = 0;
    bool loaded = false;
};

CAudioVoice* VoiceAt(int32_t index) { return g_AudioVoices.elements[index]; }
} // namespace

TEST(AudioVoices, FirstVoiceIdAndTheAssetRange)
{
    OneSound s;
    ASSERT_TRUE(s.loaded) << s.game.console.Text();
    EXPECT_EQ(Audio_GetAssetCount(), 2);
    EXPECT_NE(Audio_GetSound(1), nullptr);
    EXPECT_EQ(Audio_GetSound(2), nullptr); // the asset count itself
    EXPECT_EQ(Audio_GetSound(-1), nullptr);
    EXPECT_EQ(Audio_GetSound(100000), nullptr);
    const int32_t id = Audio_PlaySound(s.sound, 10, 0);
    EXPECT_EQ(id, 400001);
    EXPECT_EQ(Audio_PlaySound(s.sound, 10, 0), 400002);
    EXPECT_EQ(s.game.SourceState(id), AL_PLAYING);
    EXPECT_TRUE(Audio_IsPlaying(id));
    EXPECT_TRUE(Audio_IsPlaying(s.sound));
    EXPECT_STREQ(Audio_GetName(id), "snd_hit");
    EXPECT_EQ(Audio_PlaySound(7, 10, 0), 0);
    EXPECT_TRUE(s.game.console.Contains("Error: no sound exists for soundid 7\n"));
}

TEST(AudioVoices, StealingTakesTheLowestPriorityBelowTheNewOne)
{
    OneSound s;
    ASSERT_TRUE(s.loaded);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 128; ++i)
        ids.push_back(Audio_PlaySound(s.sound, i == 20 || i == 40 ? 3 : i == 10 ? 4 : 5, 0));
    EXPECT_EQ(g_AudioVoices.length, 128);
    for (int32_t id : ids)
        ASSERT_EQ(s.game.SourceState(id), AL_PLAYING);

    EXPECT_EQ(Audio_PlaySound(s.sound, 3, 0), -1); // nothing below 3
    const int32_t taken = Audio_PlaySound(s.sound, 6, 0);
    ASSERT_GT(taken, 0);
    EXPECT_EQ(VoiceAt(20)->voiceId, taken); // the first of the two at 3
    EXPECT_FALSE(Audio_IsPlaying(ids[20]));
    EXPECT_EQ(VoiceAt(20)->priority, 6.0f);

    // A soft-stopped voice has the lowest priority of all and goes first.
    Audio_StopSound(ids[90]);
    EXPECT_EQ(VoiceAt(90)->priority, -1e9f);
    const int32_t next = Audio_PlaySound(s.sound, 5, 0); // before index 40 at 3
    EXPECT_EQ(VoiceAt(90)->voiceId, next);

    // With every voice at 5 or more, a play at 5 finds nothing.
    Audio_PlaySound(s.sound, 5, 0); // takes index 40 (3)
    Audio_PlaySound(s.sound, 5.5, 0); // takes index 10 (4)
    EXPECT_EQ(Audio_PlaySound(s.sound, 5, 0), -1);
}

TEST(AudioVoices, AStreamedVoiceIsStolenOnlyByASoundDecodedOnPlay)
{
    OneSound s;
    ASSERT_TRUE(s.loaded);
    const int32_t music = Audio_PlaySound(s.ogg, 1, 1);
    ASSERT_EQ(VoiceAt(0)->voiceId, music);
    EXPECT_EQ(VoiceAt(0)->streamedVoice, 1);
    for (int32_t i = 1; i < 128; ++i)
        Audio_PlaySound(s.sound, 5, 0);
    const int32_t plain = Audio_PlaySound(s.sound, 6, 0);
    EXPECT_EQ(VoiceAt(1)->voiceId, plain); // not the streamed voice at priority 1
    EXPECT_EQ(VoiceAt(0)->voiceId, music);
    const int32_t other = Audio_PlaySound(s.ogg, 6, 0);
    EXPECT_EQ(VoiceAt(0)->voiceId, other);
}

TEST(AudioVoices, AStolenStreamedVoiceLeavesItsEmitter)
{
    using testbuiltins::CallReal;
    using testvalues::Real;
    OneSound s;
    ASSERT_TRUE(s.loaded);
    if (int32_t id = -1; !Function_Find("audio_play_sound", &id)) Audio_RegisterBuiltins();
    const double emitter = CallReal("audio_emitter_create", {});
    CallReal("audio_emitter_position", {Real(emitter), Real(500), Real(0), Real(0)});
    CallReal("audio_emitter_gain", {Real(emitter), Real(0.25)});
    const double music = CallReal("audio_play_sound_on", {Real(emitter), Real(s.ogg), Real(1), Real(1)});
    ASSERT_EQ(VoiceAt(0)->voiceId, music);
    for (int32_t i = 1; i < 128; ++i)
        CallReal("audio_play_sound", {Real(s.sound), Real(5), Real(1)});
    // A plain play of another sound decoded on play takes the streamed voice at priority 1.
    const double plain = CallReal("audio_play_sound", {Real(s.ogg), Real(6), Real(1)});
    ASSERT_EQ(VoiceAt(0)->voiceId, plain);
    EXPECT_EQ(VoiceAt(0)->emitter, nullptr);
    for (CAudioVoice* voice : g_AudioEmitters[static_cast<size_t>(emitter)]->voices)
        EXPECT_NE(voice, VoiceAt(0));
    s.game.Tick();
    EXPECT_EQ(s.game.SourceGain(static_cast<int32_t>(plain)), 1.0f); // not the emitter's 0.25
    const SALSource* source = TBOpenAL_FindSource(alcGetCurrentContext(), Audio_VoiceSource(VoiceAt(0)));
    EXPECT_EQ(source->position[0], 0.0f); // listener-relative at the origin, not at the emitter
}

TEST(AudioStops, ASoftStopHidesTheVoiceAtOnceAndStopsTheSourceTwoTicksLater)
{
    OneSound s;
    ASSERT_TRUE(s.loaded);
    const int32_t id = Audio_PlaySound(s.sound, 10, 1);
    Audio_StopSound(id);
    EXPECT_FALSE(Audio_IsPlaying(id));
    EXPECT_FALSE(Audio_IsPlaying(s.sound));
    EXPECT_EQ(s.game.SourceGain(id), 0.0f);
    EXPECT_EQ(s.game.SourceState(id), AL_PLAYING);
    s.game.Tick();
    EXPECT_EQ(s.game.SourceState(id), AL_PLAYING);
    s.game.Tick();
    EXPECT_EQ(s.game.SourceState(id), AL_STOPPED);
    EXPECT_EQ(VoiceAt(0)->active, 0);

    // Stopping a sound id soft-stops each of its voices; stop-all every voice.
    const int32_t a = Audio_PlaySound(s.sound, 10, 0), b = Audio_PlaySound(s.sound, 10, 0);
    Audio_StopSound(s.sound);
    EXPECT_FALSE(Audio_IsPlaying(a));
    EXPECT_FALSE(Audio_IsPlaying(b));
    const int32_t c = Audio_PlaySound(s.sound, 10, 0);
    Audio_StopAll();
    EXPECT_FALSE(Audio_IsPlaying(c));
}

TEST(AudioStops, PauseAndResume)
{
    OneSound s;
    ASSERT_TRUE(s.loaded);
    const int32_t a = Audio_PlaySound(s.sound, 10, 0), b = Audio_PlaySound(s.sound, 10, 0);
    Audio_PauseSound(a);
    EXPECT_TRUE(Audio_IsPaused(a));
    EXPECT_FALSE(Audio_IsPaused(b));
    EXPECT_TRUE(Audio_IsPaused(s.sound));
    EXPECT_TRUE(Audio_IsPlaying(a)); // paused still counts as playing
    Audio_ResumeSound(a);
    EXPECT_EQ(s.game.SourceState(a), AL_PLAYING);
    Audio_PauseAll();
    EXPECT_TRUE(Audio_IsPaused(a) && Audio_IsPaused(b));
    Audio_ResumeAll();
    EXPECT_FALSE(Audio_IsPaused(s.sound));

    // A resumed voice goes on from where it was paused.
    s.game.audio.backend.Render(4800);
    Audio_PauseSound(a);
    s.game.audio.backend.Render(4800); // it does not move while paused
    Audio_ResumeSound(a);
    EXPECT_FLOAT_EQ(Audio_GetTrackPosition(a), 0.1f);

    // A voice that has played to its end is neither paused nor played again by the calls for all.
    const int32_t c = Audio_PlaySound(s.sound, 10, 0);
    s.game.audio.backend.Render(48000 + 4800);
    ASSERT_FALSE(Audio_IsPlaying(c));
    Audio_PauseAll();
    EXPECT_FALSE(Audio_IsPaused(c));
    Audio_ResumeAll();
    EXPECT_FALSE(Audio_IsPlaying(c));
}

TEST(AudioFades, AGainEqualToTheCurrentOneSendsNothing)
{
    OneSound s(0.5f);
    ASSERT_TRUE(s.loaded);
    const int32_t id = Audio_PlaySound(s.sound, 10, 0);
    EXPECT_EQ(s.game.SourceGain(id), 0.5f);
    alSourcef(Audio_VoiceSource(VoiceAt(0)), AL_GAIN, 0.25f); // a marker the call would overwrite
    Audio_SoundGain(s.sound, 0.5f, 0);
    EXPECT_EQ(s.game.SourceGain(id), 0.25f);
    Audio_SoundGain(s.sound, 0.75f, 0);
    EXPECT_EQ(s.game.SourceGain(id), 0.75f);
    Audio_SoundGain(s.sound, -2.0f, 0);
    EXPECT_EQ(Audio_GetGain(s.sound), 0.0f);
    // A voice's own gain multiplies the sound's.
    Audio_SoundGain(s.sound, 0.5f, 0);
    Audio_SoundGain(id, 0.5f, 0);
    EXPECT_EQ(s.game.SourceGain(id), 0.25f);
    EXPECT_EQ(Audio_GetGain(id), 0.5f);
}

TEST(AudioFades, AFadeReachesItsTargetExactlyOnTheFirstTickAfterItsEnd)
{
    OneSound s(0.5f);
    ASSERT_TRUE(s.loaded);
    const int32_t id = Audio_PlaySound(s.sound, 10, 1);
    s.game.clock.Set(1000000);
    Audio_SoundGain(s.sound, 1.0f, 1000);
    s.game.Tick(500000);
    EXPECT_FLOAT_EQ(Audio_GetGain(s.sound), 0.75f);
    EXPECT_FLOAT_EQ(s.game.SourceGain(id), 0.75f);
    s.game.Tick(499999);
    EXPECT_LT(Audio_GetGain(s.sound), 1.0f);
    s.game.Tick(2);
    EXPECT_EQ(Audio_GetGain(s.sound), 1.0f);
    EXPECT_EQ(s.game.SourceGain(id), 1.0f);
    EXPECT_EQ(Audio_GetSound(s.sound)->fadeEndTime, 0);

    // A voice fade moves only that voice.
    const int32_t other = Audio_PlaySound(s.sound, 10, 1);
    Audio_SoundGain(id, 0.0f, 100);
    s.game.Tick(50000);
    EXPECT_FLOAT_EQ(s.game.SourceGain(id), 0.5f);
    EXPECT_FLOAT_EQ(s.game.SourceGain(other), 1.0f);
}

TEST(AudioFades, ANegativeTimeReachesTheTargetAtTheNextTickEvenEarlyInTheRun)
{
    OneSound s(0.5f);
    ASSERT_TRUE(s.loaded);
    using testbuiltins::CallReal;
    using testvalues::Real;
    if (int32_t fn = -1; !Function_Find("audio_sound_gain", &fn)) Audio_RegisterBuiltins();
    const int32_t id = Audio_PlaySound(s.sound, 10, 1);
    s.game.clock.Set(1000000); // one second in: -5000 ms ends the fade before the clock's zero
    CallReal("audio_sound_gain", {Real(s.sound), Real(1.0), Real(-5000)});
    CallReal("audio_sound_gain", {Real(id), Real(0.25), Real(-2000)});
    s.game.Tick(1);
    EXPECT_EQ(Audio_GetGain(s.sound), 1.0f);
    EXPECT_EQ(Audio_GetGain(id), 0.25f);
    EXPECT_EQ(s.game.SourceGain(id), 0.25f);
    EXPECT_EQ(Audio_GetSound(s.sound)->fadeEndTime, 0);
}

TEST(AudioFades, PitchIsClampedAndSentToTheVoices)
{
    OneSound s;
    ASSERT_TRUE(s.loaded);
    const int32_t id = Audio_PlaySound(s.sound, 10, 0);
    const struct
    {
        float asked, kept;
    } cases[] = {{0.0f, 0.0039f}, {1000.0f, 256.0f}, {-3.0f, 0.0039f}, {2.0f, 2.0f}};
    for (const auto& c : cases)
    {
        Audio_SoundPitch(s.sound, c.asked);
        EXPECT_EQ(Audio_GetPitch(s.sound), c.kept) << c.asked;
        EXPECT_EQ(s.game.SourcePitch(id), c.kept) << c.asked;
    }
    Audio_SoundPitch(id, 0.5f);
    EXPECT_EQ(Audio_GetPitch(id), 0.5f);
    EXPECT_EQ(Audio_GetPitch(s.sound), 2.0f);
}

TEST(AudioVoices, LengthsTrackPositionsAndExistence)
{
    OneSound s;
    ASSERT_TRUE(s.loaded);
    EXPECT_FLOAT_EQ(Audio_GetLength(s.sound), 1.0f);
    EXPECT_NEAR(Audio_GetLength(s.ogg), 0.5f, 0.01f);
    EXPECT_EQ(Audio_GetLength(55), -1.0f);
    Audio_SetTrackPosition(s.sound, 0.25f);
    EXPECT_EQ(Audio_GetTrackPosition(s.sound), 0.25f);
    Audio_SetTrackPosition(s.sound, 5.0f); // beyond the length: kept as it was
    EXPECT_EQ(Audio_GetTrackPosition(s.sound), 0.25f);
    const int32_t id = Audio_PlaySound(s.sound, 10, 0);
    EXPECT_FLOAT_EQ(Audio_GetTrackPosition(id), 0.25f); // the play starts at the offset
    Audio_SetTrackPosition(id, 0.5f); // a playing voice moves at once
    EXPECT_FLOAT_EQ(Audio_GetTrackPosition(id), 0.5f);
    EXPECT_TRUE(Audio_Exists(s.sound));
    EXPECT_TRUE(Audio_Exists(id));
    EXPECT_FALSE(Audio_Exists(2));
    EXPECT_FALSE(Audio_Exists(100000));
    EXPECT_TRUE(Audio_Exists(200000)); // queue and stream ids always exist
    EXPECT_TRUE(Audio_Exists(300000));
    EXPECT_EQ(Audio_GetType(s.sound), 0);
    EXPECT_EQ(Audio_GetType(s.ogg), 0); // compressed, but not streamed
    EXPECT_EQ(Audio_GetType(9), -1);
    EXPECT_STREQ(Audio_GetName(400000 + 77), "<undefined>");
}

TEST(AudioVoices, ASoftStoppingStreamedVoiceTakenByPriorityKeepsItsNewPlay)
{
    using testbuiltins::CallReal;
    using testvalues::Real;
    OneSound s;
    ASSERT_TRUE(s.loaded);
    if (int32_t id = -1; !Function_Find("audio_play_sound", &id)) Audio_RegisterBuiltins();
    const double music = CallReal("audio_play_sound", {Real(s.ogg), Real(1), Real(1)});
    ASSERT_EQ(VoiceAt(0)->voiceId, music);
    for (int32_t i = 1; i < 128; ++i)
        CallReal("audio_play_sound", {Real(s.sound), Real(5), Real(1)});
    // The stop leaves the streamed voice counting down at the lowest priority; a play of a sound
    // decoded on play takes it while it still counts.
    CallReal("audio_stop_sound", {Real(music)});
    const double next = CallReal("audio_play_sound", {Real(s.ogg), Real(6), Real(1)});
    ASSERT_EQ(VoiceAt(0)->voiceId, next);
    EXPECT_EQ(CallReal("audio_is_playing", {Real(next)}), 1.0);
    for (int32_t frame = 0; frame < 4; ++frame)
        s.game.Tick();
    EXPECT_EQ(CallReal("audio_is_playing", {Real(next)}), 1.0);
}

TEST(AudioVoices, AVoiceAQueueLeftThatAStopAllReachedPlaysItsNextSound)
{
    using testbuiltins::CallReal;
    using testvalues::Real;
    OneSound s;
    ASSERT_TRUE(s.loaded);
    if (int32_t id = -1; !Function_Find("audio_play_sound", &id)) Audio_RegisterBuiltins();
    const double emitter = CallReal("audio_emitter_create", {});
    const int32_t pcm = Buffer_Create(320, buffer_fixed, 1);
    Buffer_Get(pcm)->usedSize = 320;
    const std::function<double()> plays[] = {
        [&] {
            return CallReal("audio_play_sound", {Real(s.sound), Real(10), Real(1)});
        },
        [&] {
            return CallReal("audio_play_sound_on", {Real(emitter), Real(s.sound), Real(1), Real(10)});
        }};
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        const double queue = CallReal("audio_create_play_queue", {Real(4), Real(16000), Real(0)});
        ASSERT_GT(CallReal("audio_queue_sound", {Real(queue), Real(pcm), Real(0), Real(0)}), 400000.0);
        ASSERT_EQ(CallReal("audio_free_play_queue", {Real(queue)}), 1.0);
        // The freed queue's voice is free but still carries the queue's id, which a stop reaches.
        CallReal("audio_stop_all", {});
        const double id = plays[kind]();
        ASSERT_EQ(VoiceAt(kind)->voiceId, id);
        EXPECT_EQ(CallReal("audio_is_playing", {Real(id)}), 1.0) << kind;
        for (int32_t frame = 0; frame < 3; ++frame)
            s.game.Tick();
        EXPECT_EQ(CallReal("audio_is_playing", {Real(id)}), 1.0) << kind;
    }
    Buffer_Delete(pcm);
}

// The sound question of the actions asks the newer sound system whether any voice of the
// sound plays.
TEST(AudioVoices, SoundQuestionAnswersWhileAVoiceOfTheSoundPlays)
{
    OneSound s;
    ASSERT_TRUE(s.loaded) << s.game.console.Text();
    ASSERT_TRUE(NewAudioOption);
    if (int32_t id = -1; !Function_Find("action_if_sound", &id)) Function_Action_Register();
    EXPECT_EQ(testbuiltins::CallReal("action_if_sound", {testvalues::Real(s.sound)}), 0);
    const int32_t id = Audio_PlaySound(s.sound, 10, 0);
    ASSERT_GT(id, 0);
    EXPECT_EQ(testbuiltins::CallReal("action_if_sound", {testvalues::Real(s.sound)}), 1);
    EXPECT_EQ(testbuiltins::CallReal("action_if_sound", {testvalues::Real(id)}), 1) << "the voice itself";
    EXPECT_EQ(testbuiltins::CallReal("action_if_sound", {testvalues::Real(s.ogg)}), 0) << "another sound";
    EXPECT_EQ(testbuiltins::CallReal("action_if_sound", {testvalues::Real(7)}), 0) << "no such sound";
    Audio_StopSound(id);
    s.game.Tick();
    EXPECT_FALSE(Audio_IsPlaying(id));
    EXPECT_EQ(testbuiltins::CallReal("action_if_sound", {testvalues::Real(s.sound)}), 0);
}
