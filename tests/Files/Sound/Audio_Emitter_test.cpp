// Emitters, the listener, the master gain and the falloff models, on the loopback device.
#include "Files/Sound/Audio_Emitter.h"

#include "Files/Sound/Audio_Main.h"

#include "Files/Function/Function_Sound.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestSound.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A loaded game with one sound of 48,000 frames. GoogleTest's ASSERT macros return from the
// function they stand in and cannot be used in a constructor, so the load's result is kept in
// `loaded`, and a test asserts it before it uses the game.
struct EmitterGame
{
    EmitterGame()
    {
        GameDataDescription d = TestSound_Describe();
        sound = TestSound_Add(&d, "snd_loop", 0, TestSound_Wav(48000, 1, 48000, 16384));
        loaded = game.Load(d);
    }
    SoundGame game;
    int32_t sound = 0;
    bool loaded = false;
};

// The largest sample by size, whatever its sign; 0 when there are no samples.
float Peak(const std::vector<float>& samples)
{
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    return peak;
}
} // namespace

// Emitter numbers are places in g_AudioEmitters, which grows by eight: the first emitter makes it
// 8 long, numbers 1 to 7 fill it, and number 8 makes it 16.
TEST(AudioEmitters, ANewEmitterHasTheDefaultsAndTheNinthGrowsTheTable)
{
    EmitterGame g;
    ASSERT_TRUE(g.loaded);
    // Set before the emitter is made, because a new emitter takes the default mask of that moment;
    // the 5 is looked for below.
    Audio_SetDefaultMask(5);
    const int32_t e = Audio_CreateEmitter();
    EXPECT_EQ(e, 0);
    EXPECT_EQ(g_AudioEmitters.size(), 8u);
    // Started at -1 so that a getter which wrote nothing would not pass for one that gave the
    // origin.
    float x = -1, y = -1, z = -1;
    Audio_EmitterGetPosition(e, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    const CAudioEmitter* rec = g_AudioEmitters[0];
    EXPECT_EQ(rec->falloffReference, 100.0f);
    EXPECT_EQ(rec->falloffMaximum, 100000.0f);
    EXPECT_EQ(rec->falloffFactor, 1.0f);
    EXPECT_EQ(Audio_EmitterGetGain(e), 1.0f);
    EXPECT_EQ(Audio_EmitterGetPitch(e), 1.0f);
    EXPECT_EQ(Audio_EmitterGetMask(e), 5);
    for (int32_t i = 1; i < 8; ++i)
        EXPECT_EQ(Audio_CreateEmitter(), i);
    EXPECT_EQ(Audio_CreateEmitter(), 8);
    EXPECT_EQ(g_AudioEmitters.size(), 16u);

    // A freed emitter's number comes back with its defaults.
    Audio_EmitterPosition(3, 10, 20, 30);
    Audio_EmitterGain(3, 0.5f);
    Audio_EmitterGain(3, -1.0f); // ignored
    // The negative gain left the 0.5 in place, while a gain of 0 is accepted.
    EXPECT_EQ(Audio_EmitterGetGain(3), 0.5f);
    Audio_EmitterGain(4, 0.0f); // silences the emitter
    EXPECT_EQ(Audio_EmitterGetGain(4), 0.0f);
    Audio_FreeEmitter(3);
    EXPECT_FALSE(Audio_EmitterExists(3));
    // Places 9 to 15 are free as well, but the freed place 3 is the one handed out.
    EXPECT_EQ(Audio_CreateEmitter(), 3);
    EXPECT_EQ(Audio_EmitterGetGain(3), 1.0f);
    Audio_EmitterGetPosition(3, &x, &y, &z);
    EXPECT_EQ(x, 0);
    // 40 lies beyond the table's 16 places, and the getter answers 0 instead of the default 1.
    EXPECT_EQ(Audio_EmitterGetGain(40), 0.0f);
}

TEST(AudioEmitters, VoicesOnAnEmitterFollowItAndEndWithIt)
{
    EmitterGame g;
    ASSERT_TRUE(g.loaded);
    const int32_t e = Audio_CreateEmitter();
    Audio_EmitterPosition(e, 50, 60, 0);
    Audio_EmitterGain(e, 0.5f);
    const int32_t id = Audio_PlaySoundOn(e, g.sound, 1, 10);
    // Voice numbers lie above 400000, apart from sound indices, and a refused play gives -1, so
    // this one check tells success from both.
    ASSERT_GT(id, 400000);
    EXPECT_EQ(g.game.SourceGain(id), 0.5f);
    Audio_EmitterPosition(e, 70, 80, 0);
    Audio_EmitterVelocity(e, 3, 4, 0);
    // Position and velocity are read from the source after a tick; the falloff, pitch and gain
    // changes further down are expected on the source with no tick between.
    g.game.Tick();
    // The pointer is kept, so the falloff checks below read the same source after the emitter has
    // changed.
    const SALSource* source = TBOpenAL_FindSource(alcGetCurrentContext(), Audio_VoiceSource(Audio_FindVoiceById(id)));
    EXPECT_EQ(source->position[0], 70.0f);
    EXPECT_EQ(source->position[1], 80.0f);
    EXPECT_EQ(source->velocity[0], 3.0f);
    EXPECT_EQ(source->velocity[1], 4.0f);
    EXPECT_EQ(source->distanceModel, AL_NONE); // no model chosen yet: no attenuation
    Audio_EmitterFalloff(e, 10, 200, 2);
    EXPECT_EQ(source->referenceDistance, 10.0f);
    EXPECT_EQ(source->maxDistance, 200.0f);
    EXPECT_EQ(source->rolloffFactor, 2.0f);
    Audio_EmitterPitch(e, 2.0f);
    EXPECT_EQ(g.game.SourcePitch(id), 2.0f);
    // The voice's own gain and its sound's pitch still go through the emitter's.
    Audio_SoundGain(id, 0.5f, 0);
    // The emitter's 0.5 times the voice's 0.5.
    EXPECT_EQ(g.game.SourceGain(id), 0.25f);
    // Given the sound's index, not the voice's number: the pitch belongs to the sound and reaches
    // the voice already playing, 1.5 times the emitter's 2 being 3.
    Audio_SoundPitch(g.sound, 1.5f);
    EXPECT_EQ(g.game.SourcePitch(id), 3.0f);
    Audio_EmitterPitch(e, 1.0f); // the sound's pitch stays in
    EXPECT_EQ(g.game.SourcePitch(id), 1.5f);

    // The voice counts as ended at once, but its source is expected to be stopped only after two
    // more ticks.
    Audio_FreeEmitter(e);
    EXPECT_FALSE(Audio_IsPlaying(id));
    g.game.Tick();
    g.game.Tick();
    EXPECT_EQ(g.game.SourceState(id), AL_STOPPED);
    EXPECT_EQ(Audio_PlaySoundOn(e, g.sound, 0, 10), -1);
    EXPECT_TRUE(g.game.console.Contains("Audio_PlaySound Attempting to play sound on inactive emitter 0\n"));
    // 99 is outside the table altogether, unlike emitter 0 above, whose place exists but is free.
    EXPECT_EQ(Audio_PlaySoundOn(99, g.sound, 0, 10), -1);
}

TEST(AudioEmitters, FalloffModels)
{
    EmitterGame g;
    ASSERT_TRUE(g.loaded);
    EXPECT_EQ(Audio_GetFalloffModel(), AL_NONE);
    // The place in this list is the number a game passes to choose the model.
    const ALenum models[7] = {AL_NONE,
                              AL_INVERSE_DISTANCE,
                              AL_INVERSE_DISTANCE_CLAMPED,
                              AL_LINEAR_DISTANCE,
                              AL_LINEAR_DISTANCE_CLAMPED,
                              AL_EXPONENT_DISTANCE,
                              AL_EXPONENT_DISTANCE_CLAMPED};
    for (int32_t number = 0; number < 7; ++number)
    {
        // Each number must change both what the getter answers and the model in the mixer's
        // context.
        Audio_SetFalloffModel(number);
        EXPECT_EQ(Audio_GetFalloffModel(), models[number]) << number;
        EXPECT_EQ(alcGetCurrentContext()->distanceModel, models[number]) << number;
    }
    Audio_SetFalloffModel(9);
    EXPECT_TRUE(g.game.console.Contains("Attempting to set audio falloff to unknown model\n"));
    // An unknown number does not leave the last good model showing: the getter answers -1 from
    // then on.
    EXPECT_EQ(Audio_GetFalloffModel(), -1);
    EXPECT_TRUE(g.game.console.Contains("Audio falloff is an unknown model\n"));
}

TEST(AudioEmitters, EachWayOfPlayingGivesItsSourceItsPlaceFalloffAndMask)
{
    EmitterGame g;
    ASSERT_TRUE(g.loaded);
    // Number 2 is AL_INVERSE_DISTANCE_CLAMPED. It is chosen before the voices start, since the two
    // placed cases expect it on their sources.
    Audio_SetFalloffModel(2);
    const int32_t e = Audio_CreateEmitter();
    Audio_EmitterPosition(e, 30, 40, 50);
    // Differs from the default mask of 1, so the third case shows that the voice took its
    // emitter's mask.
    Audio_EmitterSetMask(e, 6);
    struct Case
    {
        const char* what;
        int32_t id;
        bool relative;
        float x, maximum, reference, rolloff; // a reference of -1: the source keeps its falloff
        ALenum model;
        int32_t mask;
    };
    const float none = -1;
    // A plain sound is listener-relative at the origin; one at a place or on an emitter sits in
    // the world with the falloff it is given or its emitter has, and the current model.
    const Case cases[] = {
        {"plain", Audio_PlaySound(g.sound, 10, 0), true, 0, 100000, none, none, 0, 1},
        {"at a place", Audio_PlaySoundAt(g.sound, 10, 20, 0, 15, 500, 2, 0, 10), false, 10, 500, 15, 2,
         AL_INVERSE_DISTANCE_CLAMPED, 1},
        {"on an emitter", Audio_PlaySoundOn(e, g.sound, 0, 10), false, 30, 100000, 100, 1, AL_INVERSE_DISTANCE_CLAMPED,
         6},
    };
    // The three voices were started while the list was being built, so they all exist together
    // here and the loop only inspects them.
    for (const Case& c : cases)
    {
        ASSERT_GT(c.id, 400000) << c.what;
        const SALSource* source =
            TBOpenAL_FindSource(alcGetCurrentContext(), Audio_VoiceSource(Audio_FindVoiceById(c.id)));
        EXPECT_EQ(source->sourceRelative != 0, c.relative) << c.what;
        EXPECT_EQ(source->position[0], c.x) << c.what;
        EXPECT_EQ(source->maxDistance, c.maximum) << c.what;
        // The plain case skips these checks, so its rolloff and model entries are never compared.
        if (c.reference != none)
        {
            EXPECT_EQ(source->referenceDistance, c.reference) << c.what;
            EXPECT_EQ(source->rolloffFactor, c.rolloff) << c.what;
            EXPECT_EQ(source->distanceModel, c.model) << c.what;
        }
        EXPECT_EQ(Audio_VoiceGetMask(c.id), c.mask) << c.what;
        // The mask is held twice, by the voice and by its mixer source, and the two must agree.
        EXPECT_EQ(g.game.SourceListenerMask(c.id), c.mask) << c.what;
    }
}

TEST(AudioEmitters, TheListenerReachesTheMixerAtEachTick)
{
    EmitterGame g;
    ASSERT_TRUE(g.loaded);
    Audio_ListenerPosition(0, 1, 2, 3);
    Audio_ListenerVelocity(0, 4, 5, 6);
    // The three numbers after the listener's are the direction it faces, the last three its up
    // direction.
    Audio_ListenerOrientation(0, 1, 0, 0, 0, 0, 1);
    const ALCcontext_struct* context = alcGetCurrentContext();
    EXPECT_EQ(context->listenerPosition[0], 0.0f); // stored for the next frame
    g.game.Tick();
    const float expected[4][3] = {{1, 2, 3}, {4, 5, 6}, {1, 0, 0}, {0, 0, 1}};
    const float* actual[4] = {context->listenerPosition, context->listenerVelocity, context->listenerAt,
                              context->listenerUp};
    for (int32_t v = 0; v < 4; ++v)
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(actual[v][i], expected[v][i]) << v << " " << i;
}

TEST(AudioEmitters, TheMasterGainScalesEveryVoice)
{
    EmitterGame g;
    ASSERT_TRUE(g.loaded);
    // Two voices at once, so the peaks below measure their sum and not a single voice.
    Audio_PlaySound(g.sound, 10, 1);
    Audio_PlaySound(g.sound, 10, 1);
    g.game.Tick();
    g.game.audio.backend.RenderFloats(256); // past the first block's ramp
    const float full = Peak(g.game.audio.backend.RenderFloats(256));
    // With a full level of 0 the half-level check below would pass on silence.
    ASSERT_GT(full, 0.0f);
    Audio_SetMasterGain(0, 0.5f);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.5);
    // This block is thrown away, so the peak is taken once the gain has settled at its new value.
    g.game.audio.backend.RenderFloats(256);
    EXPECT_NEAR(Peak(g.game.audio.backend.RenderFloats(256)), full * 0.5f, 1e-5f);
    Audio_SetMasterGain(0, -1.0f);
    // A negative master gain becomes 0, whereas an emitter ignores a negative gain and keeps the
    // old one.
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0);
    Audio_SetMasterGain(1, 1.0f); // only listener 0 exists
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0);
    EXPECT_EQ(Audio_GetMasterGain(1), 0.0);
    EXPECT_EQ(Audio_ListenerCount(), 1);
}

TEST(AudioEmitters, ListenerMasksOfVoices)
{
    EmitterGame g;
    ASSERT_TRUE(g.loaded);
    Audio_SetDefaultMask(-1);
    // -1 has all 32 bits set, which read as unsigned is 4294967295.
    EXPECT_EQ(static_cast<uint32_t>(Audio_GetDefaultMask()), 4294967295u);
    const int32_t id = Audio_PlaySound(g.sound, 10, 0);
    EXPECT_EQ(Audio_VoiceGetMask(id), -1);
    Audio_VoiceSetMask(id, 2);
    EXPECT_EQ(Audio_VoiceGetMask(id), 2);
    EXPECT_EQ(TBOpenAL_FindSource(alcGetCurrentContext(), Audio_VoiceSource(Audio_FindVoiceById(id)))->listenerMask, 2);
    // The sound itself still answers 1: neither the default mask nor the voice's own change
    // reached it.
    EXPECT_EQ(Audio_VoiceGetMask(g.sound), 1);
}

TEST(AudioEmitters, AVoiceAtAPlaceThatIsNotANumberStillEnds)
{
    using testbuiltins::CallReal;
    const auto num = testvalues::Real;
    GameDataDescription d = TestSound_Describe();
    // Short and not looped, so that a voice can run out within the frames rendered below.
    const int32_t shortSound = TestSound_Add(&d, "snd_blip", 0, TestSound_Wav(2400));
    SoundGame game;
    ASSERT_TRUE(game.Load(d));
    // The built-ins are called by name from here on; they are registered only if no earlier test
    // has done it.
    if (int32_t id = -1; !Function_Find("audio_play_sound", &id)) Audio_RegisterBuiltins();
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Place
    {
        double x, vx;
    };
    // A place or velocity that is not a number, or an infinite place, played on an emitter
    // and by audio_play_sound_at.
    const Place places[] = {{nan, 0}, {inf, 0}, {0, nan}};
    // Heard by the listener as it starts, and by one turned an eighth of a turn, to whom an
    // infinite place lies infinitely far both ahead and to the side: the side's share of its
    // direction is then infinity over infinity, not a number.
    const double orientations[][6] = {{0, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 0}};
    for (const auto& o : orientations)
    {
        // The frame's audio tick hands the orientation to the mixer.
        CallReal("audio_listener_orientation", {num(o[0]), num(o[1]), num(o[2]), num(o[3]), num(o[4]), num(o[5])});
        game.Tick();
        std::vector<double> voices;
        // Three places played two ways give six voices for each orientation. The velocity goes
        // only to the emitter, so the third place is an ordinary origin for audio_play_sound_at.
        for (const Place& p : places)
        {
            const double emitter = CallReal("audio_emitter_create", {});
            CallReal("audio_emitter_position", {num(emitter), num(p.x), num(0), num(0)});
            CallReal("audio_emitter_velocity", {num(emitter), num(p.vx), num(0), num(0)});
            voices.push_back(CallReal("audio_play_sound_on", {num(emitter), num(shortSound), num(0), num(10)}));
            // After the place come the reference distance 100, the maximum 1000, the factor 1, no
            // loop and the priority 10.
            voices.push_back(CallReal("audio_play_sound_at", {num(shortSound), num(p.x), num(0), num(0), num(100),
                                                              num(1000), num(1), num(0), num(10)}));
        }
        // Every voice must have started, or its not playing later would prove nothing.
        for (double id : voices)
            ASSERT_EQ(CallReal("audio_is_playing", {num(id)}), 1.0) << o[0] << " " << id;
        // Twice the sound's length of output at its own rate, then a frame.
        game.audio.backend.RenderFloats(4800);
        game.Tick();
        // A voice whose place gives no usable direction or distance must still use up its samples,
        // or it would hold its source for good.
        for (double id : voices)
            EXPECT_EQ(CallReal("audio_is_playing", {num(id)}), 0.0) << o[0] << " " << id;
    }
}
