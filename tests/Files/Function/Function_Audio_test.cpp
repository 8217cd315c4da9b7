// Tests of the audio built-ins and the family's registration, on a game whose data chose the
// sound system, with the mixer on the loopback output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/TBOpenAL/TBOpenAL.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestPreparedGame.h"
#include "tests/support/TestSound.h"
#include "tests/support/TestValues.h"

using testbuffers::FilledBuffer;
using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;
using testvalues::Str;

namespace
{
// The real entries of a map the built-ins made, which the map then goes with; the text entries
// in `texts` when given.
std::map<std::string, double> TakeAudioQueryMap(double id, std::map<std::string, std::string>* texts = nullptr)
{
    // Entries of any other kind of key or value are left out, so the size of the result counts the
    // real entries with text keys and not the whole map.
    std::map<std::string, double> reals;
    {
        // The guard covers the lookup and the walk together, so the entries stay put while they
        // are read. The inner block ends it before the map is destroyed, so that call runs without
        // this function holding the mutex.
        DsMutexGuard guard;
        // An id that names no map skips the walk, and the caller gets an empty result. The lookups
        // of a test then fail on their values instead of on a null pointer.
        if (CDS_Map* map = DsMap_Get(static_cast<int32_t>(id)))
            for (CDS_MapEntry* e = map->FindFirst(); e; e = map->FindNext(&e->key))
            {
                // The kinds are tested before the fields are read, since value.real only means
                // something for a real value. A text value is kept only when the caller passed
                // `texts`; with the default null it is dropped silently.
                if (e->key.Is(ValueKind::String) && e->value.Is(ValueKind::Real))
                    reals[ScriptValue_GetStringText(&e->key)] = e->value.real;
                else if (texts && e->key.Is(ValueKind::String) && e->value.Is(ValueKind::String))
                    (*texts)[ScriptValue_GetStringText(&e->key)] = ScriptValue_GetStringText(&e->value);
            }
    }
    // By now the keys and texts are copied into std::string, so nothing that is returned points
    // into the map being destroyed.
    DsMap_DestroyIndex(static_cast<int32_t>(id));
    return reals;
}

// The order is part of what is tested: entry i must be the name of row i of the table. A built-in
// added to the registration needs its name at the same position here and the expected count of
// rows raised with it.
const char* const NAMES[] = {"sound_play",
                             "sound_loop",
                             "sound_stop",
                             "sound_stop_all",
                             "sound_isplaying",
                             "sound_volume",
                             "sound_fade",
                             "sound_pan",
                             "sound_background_tempo",
                             "sound_global_volume",
                             "sound_set_search_directory",
                             "sound_effect_set",
                             "sound_effect_chorus",
                             "sound_effect_compressor",
                             "sound_effect_echo",
                             "sound_effect_flanger",
                             "sound_effect_gargle",
                             "sound_effect_equalizer",
                             "sound_effect_reverb",
                             "sound_3d_set_sound_position",
                             "sound_3d_set_sound_velocity",
                             "sound_3d_set_sound_distance",
                             "sound_3d_set_sound_cone",
                             "cd_init",
                             "cd_present",
                             "cd_number",
                             "cd_playing",
                             "cd_paused",
                             "cd_track",
                             "cd_length",
                             "cd_track_length",
                             "cd_position",
                             "cd_track_position",
                             "cd_play",
                             "cd_stop",
                             "cd_pause",
                             "cd_resume",
                             "cd_set_position",
                             "cd_set_track_position",
                             "cd_open_door",
                             "cd_close_door",
                             "MCI_command",
                             "audio_listener_position",
                             "audio_listener_velocity",
                             "audio_listener_orientation",
                             "audio_emitter_position",
                             "audio_emitter_velocity",
                             "audio_system",
                             "audio_emitter_create",
                             "audio_emitter_free",
                             "audio_play_sound",
                             "audio_play_sound_on",
                             "audio_play_sound_at",
                             "audio_falloff_set_model",
                             "audio_stop_sound",
                             "audio_pause_sound",
                             "audio_resume_sound",
                             "audio_pause_all",
                             "audio_resume_all",
                             "audio_is_playing",
                             "audio_is_paused",
                             "audio_exists",
                             "audio_system_is_available",
                             "audio_sound_is_playable",
                             "audio_master_gain",
                             "audio_emitter_exists",
                             "audio_get_type",
                             "audio_emitter_gain",
                             "audio_emitter_pitch",
                             "audio_emitter_falloff",
                             "audio_channel_num",
                             "audio_play_music",
                             "audio_stop_music",
                             "audio_pause_music",
                             "audio_resume_music",
                             "audio_music_is_playing",
                             "audio_music_gain",
                             "audio_sound_gain",
                             "audio_sound_pitch",
                             "audio_stop_all",
                             "audio_sound_length",
                             "audio_emitter_get_gain",
                             "audio_emitter_get_pitch",
                             "audio_emitter_get_x",
                             "audio_emitter_get_y",
                             "audio_emitter_get_z",
                             "audio_emitter_get_vx",
                             "audio_emitter_get_vy",
                             "audio_emitter_get_vz",
                             "audio_listener_set_position",
                             "audio_listener_set_velocity",
                             "audio_listener_set_orientation",
                             "audio_listener_get_data",
                             "audio_set_master_gain",
                             "audio_get_master_gain",
                             "audio_sound_get_gain",
                             "audio_sound_get_pitch",
                             "audio_get_name",
                             "audio_sound_set_track_position",
                             "audio_sound_get_track_position",
                             "audio_group_load",
                             "audio_group_unload",
                             "audio_group_is_loaded",
                             "audio_group_load_progress",
                             "audio_group_name",
                             "audio_group_stop_all",
                             "audio_group_set_gain",
                             "audio_create_buffer_sound",
                             "audio_free_buffer_sound",
                             "audio_create_play_queue",
                             "audio_free_play_queue",
                             "audio_queue_sound",
                             "audio_start_recording",
                             "audio_stop_recording",
                             "audio_get_recorder_count",
                             "audio_get_recorder_info",
                             "audio_sound_get_listener_mask",
                             "audio_sound_set_listener_mask",
                             "audio_emitter_get_listener_mask",
                             "audio_emitter_set_listener_mask",
                             "audio_get_listener_mask",
                             "audio_set_listener_mask",
                             "audio_get_listener_info",
                             "audio_get_listener_count",
                             "audio_create_sync_group",
                             "audio_destroy_sync_group",
                             "audio_play_in_sync_group",
                             "audio_start_sync_group",
                             "audio_pause_sync_group",
                             "audio_resume_sync_group",
                             "audio_stop_sync_group",
                             "audio_sync_group_get_track_pos",
                             "audio_sync_group_debug",
                             "audio_sync_group_is_playing",
                             "audio_create_stream",
                             "audio_destroy_stream",
                             "audio_debug"};
} // namespace

// Works on the function table alone, with no game prepared. Names are checked by row number, and
// the argument counts of a chosen sample are checked by looking each name up.
TEST(AudioBuiltins, TheFamilyRegistersItsRowsInOrderWithTheirArgumentCounts)
{
    // Clearing first makes the family's rows start at index 0, which is what lets the loop use one
    // index for both the table and NAMES.
    Function_Clear();
    Audio_RegisterBuiltins();
    // This has to stop the test on a mismatch: the loop below runs to BuiltinFunctionCount, and
    // with more rows than the 137 names it would read past the end of NAMES.
    ASSERT_EQ(BuiltinFunctionCount, 137);
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
        EXPECT_STREQ(BuiltinFunctions[i].name, NAMES[i]) << i;
    // The sample spans counts from 0 (audio_stop_all) to 9 (audio_play_sound_at).
    // audio_play_in_sync_group is registered with 4 although it reads only two of them, so its
    // count here is not the number of values it needs.
    const std::vector<std::pair<const char*, int32_t>> counts = {{"audio_play_in_sync_group", 4},
                                                                 {"audio_play_music", 2},
                                                                 {"audio_music_gain", 2},
                                                                 {"audio_get_listener_info", 1},
                                                                 {"audio_free_play_queue", 1},
                                                                 {"audio_play_sound_at", 9},
                                                                 {"sound_effect_chorus", 8},
                                                                 {"sound_effect_flanger", 8},
                                                                 {"audio_listener_set_orientation", 7},
                                                                 {"sound_3d_set_sound_cone", 7},
                                                                 {"audio_create_buffer_sound", 6},
                                                                 {"audio_play_sound", 3},
                                                                 {"audio_debug", 1},
                                                                 {"audio_stop_all", 0},
                                                                 {"MCI_command", 1}};
    for (const auto& [name, count] : counts)
    {
        int32_t id = -1;
        // The id stays -1 when the name is not found, and the next line uses it as an index, so a
        // miss must end the test here.
        ASSERT_TRUE(Function_Find(name, &id)) << name;
        EXPECT_EQ(BuiltinFunctions[id].argumentCount, count) << name;
    }
    // The table is global, so the rows put in by this test are taken out again rather than left
    // for whatever runs next.
    Function_Clear();
}

// Tells apart three answers with audio off: playing gives undefined, the system still calls itself
// available, and a single sound is reported as not playable.
TEST(AudioBuiltins, WithAudioOffPlayingGivesUndefinedAndTheSystemIsStillAvailable)
{
    // Parsed before the game is prepared because the start-up acts on the option; given later it
    // would find the sound system already chosen.
    ParseCommandLine("pondrel -noaudio");
    {
        // The game's sound records still go when the run ends (the leak check sees them).
        PreparedGame game(true,
                          [](GameDataDescription& d) { TestSound_Add(&d, "snd_a", 0, TestSound_Wav(100)); });
        ASSERT_TRUE(game.prepared);
        EXPECT_FALSE(NewAudioOption); // the start-up clears the choice when audio is off
        // The answer is the undefined value and not a number such as -1, so a script that compares
        // the result with a voice handle sees a different kind of value here.
        EXPECT_TRUE(CallBuiltin("audio_play_sound", {Real(0), Real(1), Real(0)}).Is(ValueKind::Undefined));
        // Availability does not depend on the option: it is 1 here, while the next query gives 0
        // for a sound that does exist in the game's data.
        EXPECT_EQ(CallReal("audio_system_is_available", {}), 1.0);
        EXPECT_EQ(CallReal("audio_sound_is_playable", {Real(0)}), 0.0);
        EXPECT_EQ(CallReal("audio_stop_recording", {Real(0)}), -1.0); // answers even with audio off
    }
    // Stands after the inner block so that the game is also shut down under the option it was
    // started with. The parsed options are global, and this puts them back for later tests.
    CommandLine_Reset();
}

// Covers values that a careless conversion would spoil: a mask with its top bit set, which must
// not come back negative, and a fractional priority, which must not be cut to a whole number.
TEST(AudioBuiltins, MasksAreReportedUnsignedAndPrioritiesAreNotTruncated)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    EXPECT_EQ(CallReal("audio_system", {}), 1.0);
    // The mask is 1 before anything sets it, so the later reading of all bits can only come from
    // the call below.
    EXPECT_EQ(CallReal("audio_get_listener_mask", {}), 1.0);
    CallBuiltin("audio_set_listener_mask", {Real(-1)});
    // -1 sets all 32 bits. Read back as a signed number it would be -1 again; as an unsigned one
    // it is 2^32 - 1 = 4294967295.
    EXPECT_EQ(CallReal("audio_get_listener_mask", {}), 4294967295.0);

    const int32_t buffer = FilledBuffer(3200);
    const double sound = CallReal("audio_create_buffer_sound",
                                  {Real(buffer), Real(4), Real(16000), Real(0), Real(0), Real(0)});
    // Buffer sounds are numbered from 100000, and the first free entry is taken. The exact number
    // holds only while no earlier test has left its own buffer sound in the table.
    ASSERT_EQ(sound, 100000.0);
    const double voiceId = CallReal("audio_play_sound", {Real(sound), Real(0.5), Real(1)});
    // The built-in returns a handle and not a pointer. Looking the voice up gives access to the
    // fields that the built-ins do not report, and the null check below must come before they are
    // read.
    CAudioVoice* voice = Audio_FindVoiceById(static_cast<int32_t>(voiceId));
    ASSERT_NE(voice, nullptr);
    // 0.5 is the telling value: passed through an integer on the way it would arrive as 0 or 1.
    EXPECT_FLOAT_EQ(voice->priority, 0.5f);
    EXPECT_EQ(voice->looping, 1);
    // The voice was started after the global mask was set to all bits and reports that mask, again
    // unsigned.
    EXPECT_EQ(CallReal("audio_sound_get_listener_mask", {Real(voiceId)}), 4294967295.0);
    EXPECT_EQ(CallReal("audio_is_playing", {Real(voiceId)}), 1.0);
    // A number that names no sound gives this fixed text, not an empty string or an undefined
    // value.
    EXPECT_EQ(CallText("audio_get_name", {Real(12345)}), "<undefined>");
    // The buffer table outlives the game: the next test finds its first entry free.
    CallBuiltin("audio_free_buffer_sound", {Real(sound)});
    // Deleted only after the sound that was made from it has been freed.
    Buffer_Delete(buffer);
}

// Changes the count several times within one game, so each case starts from the count the case
// before it left, both growing and shrinking.
TEST(AudioBuiltins, TheChannelCountIsRoundedUpToAMultipleOfFour)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    // The count a game starts with, before any call to audio_channel_num. None of the cases below
    // expects it, so a call that did nothing would show.
    EXPECT_EQ(g_AudioSourceCount, 128);
    struct Case
    {
        int32_t asked, sources;
    };
    // The expected count is the asked one plus its remainder by four, and at least 4: 5 gives 5 +
    // 1 = 6, 7 gives 7 + 3 = 10, 2 gives 2 + 2 = 4 and 8 stays 8, while 1 gives 4.
    for (const Case& c : {Case{5, 6}, Case{1, 4}, Case{2, 4}, Case{7, 10}, Case{8, 8}})
    {
        CallBuiltin("audio_channel_num", {Real(c.asked)});
        EXPECT_EQ(g_AudioSourceCount, c.sources) << c.asked;
    }
}

// The round-up to a multiple of four of a count near the largest would pass it: such a count is
// refused and the sources stay.
TEST(AudioBuiltins, AChannelCountWhoseRoundUpPassesTheLargestIsRefusedAndTheSourcesStay)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    // A known count other than the starting 128, so the checks below show that a refused call
    // keeps the current count and does not go back to the first one.
    CallBuiltin("audio_channel_num", {Real(8)});
    // Both pass the largest 32-bit count of 2147483647 once their remainder by four is added:
    // 2147483647 leaves 3, and 2147483646 leaves 2, which makes 2147483648, one too many.
    for (double asked : {2147483647.0, 2147483646.0})
    {
        // A new capture for each count, so the message has to come from this call and cannot be
        // left over from the one before.
        CapturedConsole console;
        CallBuiltin("audio_channel_num", {Real(asked)});
        EXPECT_EQ(g_AudioSourceCount, 8) << asked;
        EXPECT_TRUE(console.Contains("channels is more than the largest count")) << asked;
    }
    // A refusal must not block later calls: 9 leaves a remainder of 1 and gives 10.
    CallBuiltin("audio_channel_num", {Real(9)});
    EXPECT_EQ(g_AudioSourceCount, 10);
}

// A master gain past the float range is infinite: the float output holds no NaN (0 times
// infinity), a silent sound staying silent and a sounding one past full scale.
TEST(AudioBuiltins, AnInfiniteMasterGainGivesTheFloatOutputNoNaN)
{
    // The two values need separate runs because they fail differently: 0 times infinity is NaN,
    // while 8000 times infinity is only too large. Each pass prepares its own game, so no gain
    // carries over.
    for (int16_t value : {int16_t{0}, int16_t{8000}})
    {
        SCOPED_TRACE(value);
        PreparedGame game(true, [value](GameDataDescription& d)
                          { TestSound_Add(&d, "snd_a", 0, TestSound_Wav(4800, 1, 48000, value)); });
        ASSERT_TRUE(game.prepared);
        // 1e300 is an ordinary double but lies far above the largest float, about 3.4e38, so it
        // becomes infinite when narrowed to one. It is set before the sound starts.
        CallBuiltin("audio_master_gain", {Real(1e300)});
        CallReal("audio_play_sound", {Real(0), Real(1), Real(1)});
        game.Frame();
        const std::vector<float> out = game.backend.RenderFloats(256);
        // Without this an empty render would skip the loop, and the test would pass with nothing
        // checked.
        ASSERT_FALSE(out.empty());
        // No separate NaN test is needed: every comparison with NaN except "not equal" is false,
        // so a NaN sample fails both the equality for silence and the "greater than" for the
        // sounding value.
        for (float sample : out)
            if (value == 0)
                ASSERT_EQ(sample, 0.0f);
            else
                ASSERT_GT(sample, 1.0f);
    }
}

// The debug flags live in the global command-line record, and the calls below are checked in
// sequence, each against what the one before it left there.
TEST(AudioBuiltins, DebugFlagsAndWithdrawnMusicBuiltins)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    CapturedConsole console;
    EXPECT_EQ(CallReal("audio_debug", {Real(1)}), 0.0);
    // The whole field is compared, not one bit, so this also shows that no other flag is set.
    EXPECT_EQ(CommandLine.debugOverlayFlags, 16);
    EXPECT_EQ(CallReal("audio_sync_group_debug", {Real(0)}), 0.0);
    // The call replaces the flags and does not add to them: after the 16 from audio_debug the
    // field is 32 and not 48.
    EXPECT_EQ(CommandLine.debugOverlayFlags, 32);
    // The one withdrawn built-in here that still answers with a number, 0, so a script testing it
    // in a condition goes on working. The others give undefined.
    EXPECT_EQ(CallReal("audio_music_is_playing", {}), 0.0);
    EXPECT_TRUE(console.Contains("audio_music_is_playing :: deprecated function\n"));
    EXPECT_TRUE(CallBuiltin("audio_play_music", {Real(0), Real(0)}).Is(ValueKind::Undefined));
    EXPECT_TRUE(console.Contains("audio_play_music :: deprecated function\n"));
    // Every other withdrawn music built-in only says so.
    for (const char* name : {"audio_stop_music", "audio_pause_music", "audio_resume_music", "audio_music_gain"})
    {
        // Cleared on each pass because the text is compared as a whole below; the messages of
        // earlier calls would make the equality fail.
        console.Clear();
        EXPECT_TRUE(CallBuiltin(name, {Real(0), Real(0)}).Is(ValueKind::Undefined)) << name;
        // Equality where the checks above use Contains: the call must print this single message
        // and nothing else.
        EXPECT_EQ(console.Text(), std::string(name) + " :: deprecated function\n") << name;
    }
    // The flag is on only above 0: 0 turns the view off again.
    EXPECT_EQ(CallReal("audio_debug", {Real(0)}), 0.0);
    // What was set at this point was the 32 from audio_sync_group_debug, so turning audio_debug
    // off clears that flag too.
    EXPECT_EQ(CommandLine.debugOverlayFlags, 0);
}

// First asks about a group that was never made, then makes two groups and checks their numbers and
// looping flags.
TEST(AudioBuiltins, SyncGroupsAnswerAsForAGroupThatDoesNotExist)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    // A sound made from a buffer serves as the uncompressed sound that a sync group turns down.
    const int32_t pcm = FilledBuffer(320);
    const double plain =
        CallReal("audio_create_buffer_sound", {Real(pcm), Real(4), Real(16000), Real(0), Real(0), Real(0)});
    CapturedConsole console;
    // Group 3 was never made: every call answers as for no group.
    EXPECT_EQ(CallReal("audio_play_in_sync_group", {Real(3), Real(77), Real(0), Real(0)}), -1.0);
    // The sound is looked at before the group: group 3 does not exist in this call either, yet the
    // message is about the sound, and the result is -1.
    EXPECT_TRUE(console.Contains("Error: no sound exists for soundid 77\n"));
    EXPECT_EQ(CallReal("audio_play_in_sync_group", {Real(3), Real(plain), Real(0), Real(0)}), -1.0);
    // Here the sound does exist but is of the wrong kind, so the message differs while the answer
    // stays -1.
    EXPECT_TRUE(console.Contains("Error: cannot play uncompressed sounds in a sync group\n"));
    EXPECT_EQ(CallReal("audio_start_sync_group", {Real(3)}), 0.0);
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(3)}), 0.0);
    // The missing group's position is -1 and not 0, because 0 would be a real position at the
    // start of a track. Start, playing and destroy answer 0 instead.
    EXPECT_EQ(CallReal("audio_sync_group_get_track_pos", {Real(3)}), -1.0);
    EXPECT_EQ(CallReal("audio_destroy_sync_group", {Real(3)}), 0.0);
    // The first group made takes slot 0; the looping flag is on only above 0.
    EXPECT_EQ(CallReal("audio_create_sync_group", {Real(1)}), 0.0);
    // The second group takes the next slot, so the number a script receives is the index used with
    // SyncGroup below.
    EXPECT_EQ(CallReal("audio_create_sync_group", {Real(0)}), 1.0);
    // Checks only the later slot before both are read through the pointer.
    ASSERT_NE(g_OggAudio.SyncGroup(1), nullptr);
    EXPECT_EQ(g_OggAudio.SyncGroup(0)->loop, 1);
    EXPECT_EQ(g_OggAudio.SyncGroup(1)->loop, 0);
    // The buffer table outlives the game: the next test finds its first entry free.
    CallBuiltin("audio_free_buffer_sound", {Real(plain)});
    // The sound made from this buffer is freed on the line before, so the buffer goes last.
    Buffer_Delete(pcm);
}

// The setters are accepted here without a message and without effect; the getter keeps giving its
// fixed first value.
TEST(AudioBuiltins, OnTheLegacyLayerTheListenerMaskAndFalloffSettersDoNothing)
{
    PreparedGame game(false);
    ASSERT_TRUE(game.prepared);
    // The precondition of the whole test: with the other sound system chosen, the setters would
    // take effect and the checks below would mean nothing.
    ASSERT_FALSE(NewAudioOption);
    ALCcontext_struct* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    // Remembered from the mixer itself, because a setter could leave the global model alone and
    // still change the context. Both are compared after each call.
    const ALenum model = context->distanceModel;
    CapturedConsole console;
    CallBuiltin("audio_set_listener_mask", {Real(5)});
    // Still 1 after 5 was set, so the value was dropped and not stored for later.
    EXPECT_EQ(CallReal("audio_get_listener_mask", {}), 1.0);
    // Two different numbers are tried, so the result does not rest on one of them happening to
    // match the model already in use.
    for (double number : {3.0, 9.0})
    {
        CallBuiltin("audio_falloff_set_model", {Real(number)});
        EXPECT_EQ(g_AudioFalloffModel, 0) << number;
        EXPECT_EQ(context->distanceModel, model) << number;
    }
    // Neither number brings the message about an unknown model, so on this layer the call ends
    // before the number is judged at all.
    EXPECT_FALSE(console.Contains("Attempting to set audio falloff to unknown model\n"));
}

// Each built-in hands every value on in the place it was given: what the values set read back
// as through the built-ins, on the voice's source and in the mixer. A listener index other than 0
// names no listener, so listener 0 keeps its settings.
TEST(AudioBuiltins, ValuesReachTheOperationInTheirPlaces)
{
    // The data holds one sound, which gets index 0; that is the 0 passed as the sound below.
    PreparedGame game(true,
                      [](GameDataDescription& d) { TestSound_Add(&d, "snd_a", 0, TestSound_Wav(4800)); });
    ASSERT_TRUE(game.prepared);
    ALCcontext_struct* context = alcGetCurrentContext();
    game.Frame();
    // Copied out, since the context's array is live and may change with later calls. It is taken
    // after a frame has run, as the comparison at the end is too.
    const std::vector<float> at(context->listenerAt, context->listenerAt + 3);
    const double gain = CallReal("audio_get_master_gain", {Real(0)});

    const double emitter = CallReal("audio_emitter_create", {});
    // The six numbers given for position and velocity are all different, so two values swapped on
    // the way would show up as a wrong reading.
    CallBuiltin("audio_emitter_position", {Real(emitter), Real(1), Real(2), Real(3)});
    CallBuiltin("audio_emitter_velocity", {Real(emitter), Real(4), Real(5), Real(6)});
    // sound, x, y, z, falloff reference, maximum and factor, loop, priority
    const double placed = CallReal("audio_play_sound_at", {Real(0), Real(10), Real(20), Real(0), Real(15),
                                                           Real(500), Real(2), Real(0), Real(1)});
    // Follows the handle to the voice, the voice to its source number, and that number to the
    // mixer's own record, because the falloff values are checked where they are used.
    const SALSource* source =
        TBOpenAL_FindSource(context, Audio_VoiceSource(Audio_FindVoiceById(static_cast<int32_t>(placed))));
    ASSERT_NE(source, nullptr);
    CallBuiltin("audio_set_master_gain", {Real(1), Real(0.25)});
    CallBuiltin("audio_listener_set_orientation",
                {Real(1), Real(0.5), Real(0.25), Real(0.125), Real(0), Real(0), Real(1)});
    // A buffer of 3,200 bytes queued from 0 for 320 bytes: the queued sound's mixer buffer holds 320.
    const int32_t pcm = FilledBuffer(3200);
    const double queue = CallReal("audio_create_play_queue", {Real(4), Real(16000), Real(0)});
    ASSERT_GT(CallReal("audio_queue_sound", {Real(queue), Real(pcm), Real(0), Real(320)}), 400000.0);
    // Starts at a size no buffer can have. If the queued sound is not found the query is skipped,
    // and the case below fails with -1 against 320.
    ALint queuedBytes = -1;
    // Queued pieces take entries in the same table as buffer sounds, so this first one is 100000.
    // As with those, it relies on earlier tests having freed theirs.
    if (const CSound* queued = Audio_GetSound(100000))
        alGetBufferi(static_cast<ALuint>(queued->mixerBuffer), AL_SIZE, &queuedBytes);
    {
        // A play queue has no track position to move: the call says so and changes nothing.
        CapturedConsole queueConsole;
        CallBuiltin("audio_sound_set_track_position", {Real(queue), Real(0.5)});
        EXPECT_TRUE(queueConsole.Contains("Error: audio_sound_set_track_position not supported on sound queues.\n"))
            << queueConsole.Text();
        // 0.5 was asked for and 0 comes back, so the call printed its message and stored nothing.
        EXPECT_EQ(CallReal("audio_sound_get_track_position", {Real(queue)}), 0.0);
    }
    game.Frame();

    // The values are read while this table is being built, which is after every call above and
    // after the second frame.
    const struct
    {
        const char* what;
        double value, expected;
    } cases[] = {
        {"emitter y", CallReal("audio_emitter_get_y", {Real(emitter)}), 2},
        {"emitter z", CallReal("audio_emitter_get_z", {Real(emitter)}), 3},
        {"emitter vz", CallReal("audio_emitter_get_vz", {Real(emitter)}), 6},
        {"falloff maximum", source->maxDistance, 500},
        {"falloff factor", source->rolloffFactor, 2},
        {"master gain of listener 0", CallReal("audio_get_master_gain", {Real(0)}), gain},
        {"orientation of listener 0", context->listenerAt[0], at[0]},
        {"queued sound's bytes", static_cast<double>(queuedBytes), 320},
    };
    // Exact comparison works although the source's fields are floats: small whole numbers such as
    // 500 and 2 convert to double without loss.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.value, c.expected) << c.what;
    // The buffer table outlives the game: the next test finds its first entry free.
    CallBuiltin("audio_free_play_queue", {Real(queue)});
    // The queue is freed first, then the buffer its queued sound was taken from.
    Buffer_Delete(pcm);
}

// The audio built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over), report the count and do nothing; audio_play_in_sync_group
// reads two of the four it is registered with. Before, they read past the passed values.
TEST(AudioBuiltins, CallsWithTooFewValuesReportTheCountAndDoNothing)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    RuntimeErrorTrap trap;
    // Built-ins that take no values, such as audio_stop_all, are not in the list, because there is
    // no shorter call to make.
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "audio_listener_position audio_listener_velocity audio_listener_orientation audio_emitter_position "
        "audio_emitter_velocity audio_emitter_free audio_play_sound audio_play_sound_on audio_play_sound_at "
        "audio_falloff_set_model audio_stop_sound audio_pause_sound audio_resume_sound audio_is_playing "
        "audio_is_paused audio_exists audio_sound_is_playable audio_master_gain audio_emitter_exists "
        "audio_get_type audio_emitter_gain audio_emitter_pitch audio_emitter_falloff audio_channel_num "
        "audio_sound_gain audio_sound_pitch audio_sound_length audio_emitter_get_gain "
        "audio_emitter_get_pitch "
        "audio_emitter_get_x audio_emitter_get_y audio_emitter_get_z audio_emitter_get_vx "
        "audio_emitter_get_vy "
        "audio_emitter_get_vz audio_listener_set_position audio_listener_set_velocity "
        "audio_listener_set_orientation audio_listener_get_data audio_set_master_gain audio_get_master_gain "
        "audio_sound_get_gain audio_sound_get_pitch audio_get_name audio_sound_set_track_position "
        "audio_sound_get_track_position audio_group_load audio_group_unload audio_group_is_loaded "
        "audio_group_load_progress audio_group_name audio_group_stop_all audio_group_set_gain "
        "audio_create_buffer_sound audio_free_buffer_sound audio_create_play_queue audio_free_play_queue "
        "audio_queue_sound audio_start_recording audio_stop_recording audio_get_recorder_info "
        "audio_sound_get_listener_mask audio_sound_set_listener_mask audio_emitter_get_listener_mask "
        "audio_emitter_set_listener_mask audio_set_listener_mask audio_get_listener_info "
        "audio_create_sync_group audio_destroy_sync_group audio_start_sync_group audio_pause_sync_group "
        "audio_resume_sync_group audio_stop_sync_group audio_sync_group_get_track_pos audio_sync_group_debug "
        "audio_sync_group_is_playing audio_create_stream audio_destroy_stream audio_debug",
        Real(0)));
    // Checked on its own with one value, one fewer than the two it reads. Going by its registered
    // four would give it three, which is enough for it and would not be reported.
    EXPECT_TRUE(testbuiltins::ShortCallIsReported(trap, nullptr, "audio_play_in_sync_group", {Real(0)}));
}

// Each built-in converts its values in argument order: with the values from position k on all
// of a kind that does not convert, the first type error raised names argument k + 1. Before,
// the values a built-in handed straight to its operation were converted last first, so the
// error named the last argument.
TEST(AudioBuiltins, ValuesAreConvertedInArgumentOrder)
{
    PreparedGame game(true);
    ASSERT_TRUE(game.prepared);
    // As an example, for a built-in called with its values from position 1 on unconvertible, the
    // first error must name argument 2. If the last value were converted first, the error would
    // name the last argument instead.
    RuntimeErrorTrap trap;
    // Each called with its registered count of values, all of them converted.
    testbuiltins::ExpectNumbersReadInArgumentOrder(
        trap, "audio_play_sound audio_play_sound_at audio_sound_gain audio_sound_pitch "
              "audio_sound_set_track_position audio_emitter_position audio_emitter_velocity "
              "audio_emitter_falloff audio_emitter_gain audio_emitter_pitch audio_emitter_set_listener_mask "
              "audio_play_sound_on audio_listener_position audio_listener_velocity audio_listener_orientation "
              "audio_listener_set_position audio_listener_set_velocity audio_listener_set_orientation "
              "audio_sound_set_listener_mask audio_set_master_gain audio_group_set_gain "
              "audio_create_buffer_sound audio_create_play_queue audio_queue_sound", 0);
    // Called with four values, of which it converts the group and the sound; the rest stay unread.
    testbuiltins::ExpectValuesReadInArgumentOrder(
        trap, "audio_play_in_sync_group", testbuiltins::Numbers({0, 0, 0, 0}), 0, {2, 3});
}

// The query built-ins each answer for what they name: a sound, a voice, a stream, an emitter or
// the listener; for something that is not there they give their own answer.
TEST(AudioBuiltins, EachQueryAnswersForWhatItNames)
{
    // The emitter records outlive the sound system's shutdown: they go after the game.
    struct QueryEmittersGone
    {
        // Locals are destroyed in reverse order, so declaring this object before the game makes
        // its destructor run after the game's. It also runs when a failed assertion leaves the
        // test early.
        ~QueryEmittersGone() { Audio_EmittersFree(); }
    } emittersGone;
    GameFolder folder("audioqueries");
    // The content is not Ogg data and need not be: the stream is created, queried and destroyed
    // but never played.
    TempFolder::Write(folder.folder.Game() + "/music.ogg", "not decoded here");
    PreparedGame game(true, [](GameDataDescription& d) { TestSound_Add(&d, "snd_a", 0, TestSound_Wav(48000)); });
    ASSERT_TRUE(game.prepared);
    const double voice = CallReal("audio_play_sound", {Real(0), Real(1), Real(1)});
    // Each kind of thing has its own range of numbers: game sounds from 0, buffer sounds from
    // 100000, streams from 300000 and voices above 400000. That is how one query can be given any
    // of them.
    ASSERT_GT(voice, 400000.0);
    const double stream = CallReal("audio_create_stream", {Str("music.ogg")});
    ASSERT_EQ(stream, 300000.0);
    CallBuiltin("audio_sound_pitch", {Real(0), Real(2)});
    // Set after the sound's own pitch. The table expects 2 for the sound and 0.5 for the voice, so
    // each keeps its own value.
    CallBuiltin("audio_sound_pitch", {Real(voice), Real(0.5)});
    CallBuiltin("audio_sound_set_track_position", {Real(voice), Real(0.25)});
    // Set after the voice's position: the sound then reports 0.75 while the voice already playing
    // stays at 0.25. Nothing is rendered before the positions are read, so the voice has not moved
    // on and exact values can be compared.
    CallBuiltin("audio_sound_set_track_position", {Real(0), Real(0.75)});

    const double soundLength = CallReal("audio_sound_length", {Real(0)});
    // Must be above 0, since -1 is the answer for something that does not exist; a voice giving -1
    // as well would otherwise match the expected length.
    ASSERT_GT(soundLength, 0.0);

    const double emitter = CallReal("audio_emitter_create", {});
    CallBuiltin("audio_emitter_gain", {Real(emitter), Real(0.5)});
    CallBuiltin("audio_emitter_pitch", {Real(emitter), Real(3)});
    CallBuiltin("audio_emitter_position", {Real(emitter), Real(1), Real(2), Real(3)});
    CallBuiltin("audio_emitter_velocity", {Real(emitter), Real(4), Real(5), Real(6)});
    CallBuiltin("audio_emitter_set_listener_mask", {Real(emitter), Real(6)});

    // One argument is enough for every query here. Adding 1 to the voice or emitter gives a number
    // that names nothing, and 5 is past the only sound, so each "not there" answer is pinned: gain
    // 0, pitch 1, mask 1, length -1.
    const struct
    {
        const char* name;
        double arg;
        double expected;
    } cases[] = {
        {"audio_exists", 0, 1},
        {"audio_exists", 5, 0},
        {"audio_exists", voice, 1},
        {"audio_exists", voice + 1, 0},
        {"audio_exists", stream, 1},
        {"audio_get_type", 0, 0},
        {"audio_get_type", stream, 1},
        {"audio_get_type", 5, -1},
        {"audio_sound_get_pitch", 0, 2},
        {"audio_sound_get_pitch", voice, 0.5},
        {"audio_sound_get_pitch", 5, 1},
        {"audio_sound_get_track_position", voice, 0.25},
        {"audio_sound_get_track_position", 0, 0.75},
        {"audio_sound_get_track_position", voice + 1, 0},
        {"audio_sound_length", voice, soundLength}, // a voice answers for the sound it plays
        {"audio_sound_length", voice + 1, -1},
        {"audio_emitter_exists", emitter, 1},
        {"audio_emitter_exists", emitter + 1, 0},
        {"audio_emitter_get_gain", emitter, 0.5},
        {"audio_emitter_get_gain", emitter + 1, 0},
        {"audio_emitter_get_pitch", emitter, 3},
        {"audio_emitter_get_pitch", emitter + 1, 1},
        {"audio_emitter_get_x", emitter, 1},
        {"audio_emitter_get_vx", emitter, 4},
        {"audio_emitter_get_vy", emitter, 5},
        {"audio_emitter_get_vy", emitter + 1, 0},
        {"audio_emitter_get_listener_mask", emitter, 6},
        {"audio_emitter_get_listener_mask", emitter + 1, 1},
        {"audio_listener_get_data", 1, -1},
        {"audio_get_listener_info", 1, -1},
    };
    // The queries run here and not while the table is built, and a failure prints the call with
    // its argument.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CallReal(c.name, {Real(c.arg)}), c.expected) << c.name << "(" << c.arg << ")";
    EXPECT_EQ(CallReal("audio_get_listener_count", {}), 1.0);

    // The listener's data and information come as maps.
    CallBuiltin("audio_listener_position", {Real(7), Real(8), Real(9)});
    std::map<std::string, double> data = TakeAudioQueryMap(CallReal("audio_listener_get_data", {Real(0)}));
    EXPECT_EQ(data["x"], 7.0);
    EXPECT_EQ(data["y"], 8.0);
    EXPECT_EQ(data["z"], 9.0);
    // Reading with [] adds a missing key with the value 0, which would raise this count, but a
    // missing x, y or z has then already failed against 7, 8 or 9.
    EXPECT_EQ(data.size(), 12u);
    std::map<std::string, std::string> texts;
    // The information mixes kinds: the name is a text and comes back through `texts`, while the
    // mask and index are among the reals.
    std::map<std::string, double> info = TakeAudioQueryMap(CallReal("audio_get_listener_info", {Real(0)}), &texts);
    EXPECT_EQ(texts["name"], "default");
    EXPECT_EQ(info["mask"], 1.0);
    EXPECT_EQ(info["index"], 0.0);

    // Freeing the emitter stops what plays on it and it no longer exists.
    const double onEmitter = CallReal("audio_play_sound_on", {Real(emitter), Real(0), Real(1), Real(1)});
    ASSERT_EQ(CallReal("audio_is_playing", {Real(onEmitter)}), 1.0);
    CallBuiltin("audio_emitter_free", {Real(emitter)});
    EXPECT_EQ(CallReal("audio_emitter_exists", {Real(emitter)}), 0.0);
    EXPECT_EQ(CallReal("audio_is_playing", {Real(onEmitter)}), 0.0);
    // The voice started without an emitter goes on, so freeing stops only what was played on that
    // emitter.
    EXPECT_EQ(CallReal("audio_is_playing", {Real(voice)}), 1.0);
    CallBuiltin("audio_destroy_stream", {Real(stream)});
}

// Checks both what the queries report and what the mixer puts out, since a voice could be marked
// as paused and still be heard.
TEST(AudioBuiltins, PausingAndResumingAllReachEveryVoice)
{
    PreparedGame game(true, [](GameDataDescription& d) { TestSound_Add(&d, "snd_a", 0, TestSound_Wav(48000)); });
    ASSERT_TRUE(game.prepared);
    const double first = CallReal("audio_play_sound", {Real(0), Real(1), Real(1)});
    // Not looping, unlike the first, so pausing and resuming are checked for both kinds of voice.
    const double second = CallReal("audio_play_sound", {Real(0), Real(1), Real(0)});
    // A later voice gets a higher handle. This also shows that the two are separate voices and
    // that the second did not take the first one's place.
    ASSERT_GT(second, first);
    CallBuiltin("audio_pause_all", {});
    for (double voice : {first, second})
        EXPECT_EQ(CallReal("audio_is_paused", {Real(voice)}), 1.0) << voice;
    // 16 frames give 32 floats, two for each frame. Every one must be exactly 0, so a single voice
    // left running is enough to fail.
    EXPECT_EQ(game.backend.RenderFloats(16), std::vector<float>(32, 0.0f));
    CallBuiltin("audio_resume_all", {});
    for (double voice : {first, second})
    {
        EXPECT_EQ(CallReal("audio_is_paused", {Real(voice)}), 0.0) << voice;
        EXPECT_EQ(CallReal("audio_is_playing", {Real(voice)}), 1.0) << voice;
    }
    // The largest absolute value is taken, since samples swing both ways and a single one may be 0
    // even while a sound is heard.
    float peak = 0.0f;
    for (const float v : game.backend.RenderFloats(16))
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.0f);
}
