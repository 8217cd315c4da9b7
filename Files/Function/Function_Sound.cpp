// Function_Sound: the legacy sound, CD and media-command built-ins, the audio built-ins of the
// sound system, and the family's registration table.
#include "Files/Function/Function_Sound.h"

#include <cstring>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/CDAudio.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "host/mci/mci.h"

// Every built-in that reads values first checks it was handed as many as it reads (a function
// value's call may hand fewer); a short call is reported and does nothing.
#define SOUND_BUILTIN(name)                                                                                  \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                    \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc,                              \
                  [[maybe_unused]] ScriptValue* args)

namespace
{
// The legacy built-ins act only while the legacy layer is chosen and audio is on.
bool LegacyOff()
{
    // Either flag alone is enough to stop the call. With NewAudioOption set, a built-in that asks
    // here does nothing even though audio is on; with AudioOff set, it does nothing whichever
    // layer is chosen. Work goes ahead only when both are false.
    return NewAudioOption || AudioOff;
}

// The sound at the index, its sample loaded; null (with the report) when there is none. A
// built-in that converts later arguments after finding its sound finds it again once they are:
// converting a script object runs its valueOf, which may delete or replace the sound.
CSoundLegacy* SoundAt(int32_t index, int32_t* hardwareId)
{
    // The pointer is good only until script code next runs, so a caller must not hold it across an
    // argument conversion.
    CSoundLegacy* sound = Sound_Data(index);
    if (!sound)
    {
        Error_ReportAction("Sound does not exist.", false);
        // The hardware id is left unwritten on this path. Callers declare it without a value, so
        // they may read it only after testing that the returned pointer is not null.
        return nullptr;
    }
    *hardwareId = sound->GetHardwareId();
    // By now the id has been written, so a non-null return promises both halves: a sound and the
    // hardware id that goes with it.
    return sound;
}

// The sound an argument names, as SoundAt.
CSoundLegacy* SoundArg(const ScriptValue* args, int n, int32_t* hardwareId)
{
    // The index is converted before the look-up starts, so a valueOf run by this conversion cannot
    // disturb the sound that is returned.
    return SoundAt(Arg_GetInt32(args, n), hardwareId);
}

// The built-ins whose legacy operation does nothing here: the flags, the look-up and the load.
void EmptyOnSound(const ScriptValue* args, bool newSystemToo)
{
    // AudioOff stops every caller, while NewAudioOption stops only those that pass false. With the
    // new system chosen and audio on, sound_effect_echo returns here, but sound_3d_set_sound_cone
    // goes on to the look-up.
    if (AudioOff || (NewAudioOption && !newSystemToo)) return;
    int32_t id;
    // The look-up is the whole effect: a missing sound is still reported and an existing one still
    // has its hardware id fetched. The id itself is thrown away; it is here because SoundArg needs
    // somewhere to write it.
    SoundArg(args, 0, &id);
}

// Stores a number as the built-in's result. Yes/no answers also come through here, as 1.0 or 0.0,
// so scripts receive them as reals.
void Real(ScriptValue* result, double value)
{
    // Whatever the slot held must be let go before it is overwritten, because setting a real
    // replaces the contents. The same release comes before each string result below.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}

// Shared body of sound_play and sound_loop, which differ only in the loop flag. The caller must
// already have checked that one argument is present, since there is no count here.
void Play(const ScriptValue* args, bool loop)
{
    if (LegacyOff()) return;
    int32_t id;
    if (CSoundLegacy* sound = SoundArg(args, 0, &id))
    {
        // The name and the id both come from the one look-up, so they describe the same sound.
        // Nothing is converted between that look-up and the last use of the pointer, so no script
        // can replace the sound midway.
        LegacySound_Play(sound->fileName, id, loop);
        // The volume stored on the sound is applied after each start, so a level left behind by
        // sound_fade does not carry over. The last argument is a time in milliseconds, as
        // sound_fade passes it, so 1 makes the change practically immediate.
        LegacySound_SetVolume(id, static_cast<float>(sound->volume), 1);
    }
}
} // namespace

// ---- Legacy sound ------------------------------------------------------------------------------

SOUND_BUILTIN(sound_play)
{
    // The count is tested before the audio switches, so a short call is reported even while the
    // legacy layer is inactive. The built-ins below that take arguments keep this order.
    if (!Function_ArgsPassed(argc, 1)) return;
    Play(args, false);
}

// Goes through the same path as sound_play, including the restored volume, but asks the legacy
// layer to repeat the sample.
SOUND_BUILTIN(sound_loop)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Play(args, true);
}

// Needs the sound to exist still: its file name and hardware id are what identify the playback to
// stop, so a missing index is reported and nothing is stopped.
SOUND_BUILTIN(sound_stop)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (LegacyOff()) return;
    int32_t id;
    if (CSoundLegacy* sound = SoundArg(args, 0, &id)) LegacySound_Stop(sound->fileName, id);
}

// Takes no arguments and looks up no sound, so it can report nothing about a missing one.
SOUND_BUILTIN(sound_stop_all)
{
    if (LegacyOff()) return;
    LegacySound_StopAll();
}

// Asks Sound_Data directly instead of going through SoundArg, so a missing sound is not reported:
// it simply counts as not playing and the script gets 0.
SOUND_BUILTIN(sound_isplaying)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // When the legacy layer is inactive the result is not written at all, which differs from
    // answering 0; the script sees whatever the caller put in the slot beforehand.
    if (LegacyOff()) return;
    CSoundLegacy* sound = Sound_Data(Arg_GetInt32(args, 0));
    bool playing = false;
    if (sound)
    {
        int32_t id = sound->GetHardwareId();
        playing = LegacySound_IsPlaying(sound->fileName, id);
    }
    Real(result, playing ? 1.0 : 0.0);
}

SOUND_BUILTIN(sound_volume)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (LegacyOff()) return;
    // The index is kept as a plain number so that the second look-up can use it without converting
    // the argument again, which would run a script object's valueOf twice.
    const int32_t index = Arg_GetInt32(args, 0);
    int32_t id;
    // This first look-up reports a missing sound before the volume is converted, so with both a
    // bad index and a bad volume the index is the one reported. Its pointer is dropped on purpose.
    if (!SoundAt(index, &id)) return;
    const double volume = Arg_GetReal(args, 1);
    // The second look-up refreshes both the pointer and the id. If the volume's valueOf deleted
    // the sound, this one reports it and nothing is written; if it replaced the sound, the
    // replacement gets the volume.
    if (CSoundLegacy* sound = SoundAt(index, &id))
    {
        // Storing the volume makes it last: Play reads this field on each later start. Setting
        // only the hardware level would be undone by the next sound_play.
        sound->volume = volume;
        LegacySound_SetVolume(id, static_cast<float>(sound->volume), 1);
    }
}

// Changes the hardware level over a time without storing the target on the sound. For example,
// with a stored volume of 1, a fade to 0 over 500 ms followed by sound_play starts again at 1. Use
// sound_volume for a change that should last.
SOUND_BUILTIN(sound_fade)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    if (LegacyOff()) return;
    const int32_t index = Arg_GetInt32(args, 0);
    int32_t id;
    // Checked ahead of the other two conversions so that a missing sound stops the call before any
    // further script code runs.
    if (!SoundAt(index, &id)) return;
    const double volume = Arg_GetReal(args, 1);
    const int32_t ms = Arg_GetInt32(args, 2);
    // The look-up is repeated after both conversions, and the id it writes is the one used.
    // Dropping it could send the fade to the id of a sound that a valueOf has just deleted or
    // replaced.
    if (SoundAt(index, &id)) LegacySound_SetVolume(id, static_cast<float>(volume), ms);
}

SOUND_BUILTIN(sound_pan)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (LegacyOff()) return;
    int32_t id;
    if (SoundArg(args, 0, &id)) LegacySound_SetPan(id, static_cast<float>(Arg_GetReal(args, 1)));
}

SOUND_BUILTIN(sound_background_tempo)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (LegacyOff()) return;
    // The value is converted and then dropped. No setting changes, but a value of the wrong type
    // still raises the type error and a script object's valueOf still runs.
    Arg_GetReal(args, 0);
}

// Applies to the legacy layer as a whole, so no sound index is read and the volume stored on each
// sound is left alone.
SOUND_BUILTIN(sound_global_volume)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (LegacyOff()) return;
    LegacySound_SetMasterVolume(Arg_GetFloat(args, 0));
}

// Hands the directory text straight to the legacy layer; no check on the path is made here.
SOUND_BUILTIN(sound_set_search_directory)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (LegacyOff()) return;
    LegacySound_SetSearchDirectory(Arg_GetString(args, 0));
}

SOUND_BUILTIN(sound_effect_set)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (LegacyOff()) return;
    int32_t id;
    if (SoundArg(args, 0, &id)) LegacySound_SetEffects(id, Arg_GetInt32(args, 1));
}

// The empty operations read only the sound index, whatever count they are registered with.
SOUND_BUILTIN(sound_effect_chorus)
{
    // One argument is required even though eight are registered, because only index 0 is read. The
    // other effect calls and the four 3D calls follow the same pattern.
    if (!Function_ArgsPassed(argc, 1)) return;
    EmptyOnSound(args, false);
}
SOUND_BUILTIN(sound_effect_compressor)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmptyOnSound(args, false);
}
SOUND_BUILTIN(sound_effect_echo)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmptyOnSound(args, false);
}
SOUND_BUILTIN(sound_effect_flanger)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmptyOnSound(args, false);
}
SOUND_BUILTIN(sound_effect_gargle)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmptyOnSound(args, false);
}
SOUND_BUILTIN(sound_effect_equalizer)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmptyOnSound(args, false);
}
SOUND_BUILTIN(sound_effect_reverb)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmptyOnSound(args, false);
}
SOUND_BUILTIN(sound_3d_set_sound_position)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmptyOnSound(args, false);
}
// These three check only the audio-off switch.
SOUND_BUILTIN(sound_3d_set_sound_velocity)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Passing true lets the look-up run while the new system is chosen, so a missing sound is
    // reported there too.
    EmptyOnSound(args, true);
}
SOUND_BUILTIN(sound_3d_set_sound_distance)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmptyOnSound(args, true);
}
SOUND_BUILTIN(sound_3d_set_sound_cone)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmptyOnSound(args, true);
}

// ---- CD audio ----------------------------------------------------------------------------------

SOUND_BUILTIN(cd_init)
{
    // The CD built-ins test neither AudioOff nor the choice of sound layer; they go straight to
    // the CD layer whatever those switches say.
    CDAudio_Init();
}
SOUND_BUILTIN(cd_present)
{
    // With no switch to return early on, this query always writes a result, unlike the audio_*
    // queries, which leave the slot alone while audio is off.
    Real(result, CDAudio_IsPresent() ? 1.0 : 0.0);
}
SOUND_BUILTIN(cd_number)
{
    Real(result, CDAudio_TrackCount());
}
SOUND_BUILTIN(cd_playing)
{
    Real(result, CDAudio_IsPlaying() ? 1.0 : 0.0);
}
SOUND_BUILTIN(cd_paused)
{
    Real(result, CDAudio_IsPaused() ? 1.0 : 0.0);
}
SOUND_BUILTIN(cd_track)
{
    Real(result, CDAudio_CurrentTrack());
}
SOUND_BUILTIN(cd_length)
{
    Real(result, CDAudio_Length());
}
// The only CD query that takes an argument, hence the only one with a count check; the track
// number is passed on with no range check here.
SOUND_BUILTIN(cd_track_length)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Real(result, CDAudio_TrackLength(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(cd_position)
{
    Real(result, CDAudio_Position());
}
SOUND_BUILTIN(cd_track_position)
{
    Real(result, CDAudio_TrackPosition());
}
SOUND_BUILTIN(cd_play)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // Each track goes into its own local so that the first is converted before the second; two
    // conversions inside the call could run in either order.
    const int32_t first = Arg_GetInt32(args, 0);
    const int32_t last = Arg_GetInt32(args, 1);
    CDAudio_Play(first, last);
}
SOUND_BUILTIN(cd_stop)
{
    CDAudio_Stop();
}
SOUND_BUILTIN(cd_pause)
{
    CDAudio_Pause();
}
SOUND_BUILTIN(cd_resume)
{
    CDAudio_Resume();
}
SOUND_BUILTIN(cd_set_position)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CDAudio_SetPosition(Arg_GetInt32(args, 0));
}
SOUND_BUILTIN(cd_set_track_position)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CDAudio_SetTrackPosition(Arg_GetInt32(args, 0));
}
SOUND_BUILTIN(cd_open_door)
{
    CDAudio_OpenDoor();
}
SOUND_BUILTIN(cd_close_door)
{
    CDAudio_CloseDoor();
}

// ---- Media commands ----------------------------------------------------------------------------

SOUND_BUILTIN(MCI_command)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // One byte larger than the length given to SendString. A reply that uses all 255 characters
    // fills indexes 0 to 254, and index 255 keeps its zero.
    char answer[256];
    // Clearing the whole buffer gives two guarantees: the text is terminated however much is
    // written, and a command that writes no answer yields an empty string instead of leftover
    // stack bytes.
    std::memset(answer, 0, sizeof answer);
    // Neither audio switch is consulted, so media commands go through even with audio off. The
    // status of the call is not used; the script sees only the answer text.
    mci::SendString(Arg_GetString(args, 0), answer, 255);
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, answer);
}

// ---- The sound system: playback and sound control ---------------------------------------------

namespace
{
// Every audio_* built-in but the few marked returns at once while audio is off.
bool Off()
{
    // Unlike LegacyOff this ignores NewAudioOption, so the audio_* calls reach their operations
    // even when the legacy layer is chosen. A built-in that returns on this test leaves its result
    // slot as the caller set it.
    return AudioOff;
}

// The built-ins convert their values in argument order, each into a local, before calling the
// operation: a conversion may raise the type error that ends the game or run a script object's
// valueOf, so the first bad value is the one reported and the scripts run in the order the
// values were given. (Conversions written as the operation's arguments would run in whatever
// order the compiler chose.)
void ArgReals(const ScriptValue* args, int first, int count, double* out)
{
    // The caller must have checked that first + count arguments exist and that out has room for
    // count values. For example, first 1 and count 6 reads arguments 1 to 6 into out[0] to out[5].
    for (int i = 0; i < count; ++i)
        out[i] = Arg_GetReal(args, first + i);
}
void ArgInts(const ScriptValue* args, int first, int count, int32_t* out)
{
    // Same contract as ArgReals: out[i] receives argument first + i, and no bounds are tested
    // here.
    for (int i = 0; i < count; ++i)
        out[i] = Arg_GetInt32(args, first + i);
}
} // namespace

SOUND_BUILTIN(audio_play_sound)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    // Returning before any conversion means that with audio off no valueOf runs and no type error
    // is raised for the arguments.
    if (Off()) return;
    const int32_t sound = Arg_GetInt32(args, 0);
    const double priority = Arg_GetReal(args, 1);
    const int32_t loops = Arg_GetInt32(args, 2);
    // The value the operation returns is handed to the script as a real. Priority comes before
    // loops here, while audio_play_sound_at and audio_play_sound_on take loops first and priority
    // last; keep that in mind when copying one of these calls.
    Real(result, Audio_PlaySound(sound, priority, loops));
}

SOUND_BUILTIN(audio_play_sound_at)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    if (Off()) return;
    const int32_t sound = Arg_GetInt32(args, 0);
    double place[6]; // x, y, z, falloff reference, maximum and factor
    // Reads arguments 1 to 6 into place[0] to place[5], leaving 7 for the loops and 8 for the
    // priority, which makes up the nine that were checked.
    ArgReals(args, 1, 6, place);
    const int32_t loops = Arg_GetInt32(args, 7);
    const double priority = Arg_GetReal(args, 8);
    Real(result, Audio_PlaySoundAt(sound, place[0], place[1], place[2], place[3], place[4], place[5], loops,
                                   priority));
}

SOUND_BUILTIN(audio_stop_sound)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The conversion sits inside the test, so with audio off the id is never converted. The other
    // single-argument calls written this way behave alike.
    if (!Off()) Audio_StopSound(Arg_GetInt32(args, 0));
}
SOUND_BUILTIN(audio_stop_all)
{
    if (!Off()) Audio_StopAll();
}
SOUND_BUILTIN(audio_pause_sound)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Audio_PauseSound(Arg_GetInt32(args, 0));
}
SOUND_BUILTIN(audio_pause_all)
{
    if (!Off()) Audio_PauseAll();
}
SOUND_BUILTIN(audio_resume_sound)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Audio_ResumeSound(Arg_GetInt32(args, 0));
}
SOUND_BUILTIN(audio_resume_all)
{
    if (!Off()) Audio_ResumeAll();
}
SOUND_BUILTIN(audio_is_playing)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // A switched-off system writes nothing, so 0 from this query means the question was really
    // asked and the answer was no.
    if (!Off()) Real(result, Audio_IsPlaying(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
SOUND_BUILTIN(audio_is_paused)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_IsPaused(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
SOUND_BUILTIN(audio_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_Exists(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
// Answers even with audio off (a sound is then never playable).
SOUND_BUILTIN(audio_sound_is_playable)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Runs the same query as audio_exists; the missing audio-off test is the only difference, so a
    // script can rely on getting a number back.
    Real(result, Audio_Exists(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
SOUND_BUILTIN(audio_get_type)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_GetType(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_get_name)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (Off()) return;
    // The pointer may be null when there is no name to give. The script then gets an empty string,
    // so it always receives text while audio is on.
    const char* name = Audio_GetName(Arg_GetInt32(args, 0));
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, name ? name : "");
}
SOUND_BUILTIN(audio_sound_gain)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    if (Off()) return;
    const int32_t id = Arg_GetInt32(args, 0);
    const float gain = Arg_GetFloat(args, 1);
    const int32_t milliseconds = Arg_GetInt32(args, 2);
    // The three values are already in locals, so the order of the operation's parameters has no
    // influence on the order in which they were converted.
    Audio_SoundGain(id, gain, milliseconds);
}
SOUND_BUILTIN(audio_sound_get_gain)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_GetGain(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_sound_pitch)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (Off()) return;
    const int32_t id = Arg_GetInt32(args, 0);
    // Only one conversion is left inside the call. As the id is already in its local, the order is
    // fixed without a second one. The other two-value calls below rely on the same arrangement.
    Audio_SoundPitch(id, Arg_GetFloat(args, 1));
}
SOUND_BUILTIN(audio_sound_get_pitch)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_GetPitch(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_sound_length)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_GetLength(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_sound_get_track_position)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_GetTrackPosition(Arg_GetInt32(args, 0)));
}
// Follows the same pattern as audio_sound_pitch: the id first, then the position as a float.
SOUND_BUILTIN(audio_sound_set_track_position)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (Off()) return;
    const int32_t id = Arg_GetInt32(args, 0);
    Audio_SetTrackPosition(id, Arg_GetFloat(args, 1));
}
SOUND_BUILTIN(audio_channel_num)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Audio_SetChannelCount(Arg_GetInt32(args, 0));
}
SOUND_BUILTIN(audio_system)
{
    // Tells scripts which layer is chosen: 1 for the new system, 0 for the legacy one. While audio
    // is off nothing is written, so neither answer is given.
    if (!Off()) Real(result, NewAudioOption ? 1.0 : 0.0);
}
SOUND_BUILTIN(audio_system_is_available)
{
    // The answer is a constant and ignores both AudioOff and NewAudioOption, so it says nothing
    // about whether a sound can be heard.
    Real(result, 1.0);
}
SOUND_BUILTIN(audio_debug)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (Off()) return;
    // The whole field is assigned, not one bit of it: an argument above 0 leaves exactly 16, and 0
    // or a negative one leaves 0. Any other flag set in the field earlier is lost either way.
    CommandLine.debugOverlayFlags = Arg_GetInt32(args, 0) > 0 ? 16 : 0;
    Real(result, 0.0);
}

// ---- Withdrawn music built-ins -----------------------------------------------------------------

SOUND_BUILTIN(audio_play_music)
{
    // The music calls read none of their arguments, so they need no count check although this one
    // is registered with two. They print a line and touch no sound.
    if (!Off()) DebugConsole->Printf("audio_play_music :: deprecated function\n");
}
SOUND_BUILTIN(audio_stop_music)
{
    if (!Off()) DebugConsole->Printf("audio_stop_music :: deprecated function\n");
}
SOUND_BUILTIN(audio_pause_music)
{
    if (!Off()) DebugConsole->Printf("audio_pause_music :: deprecated function\n");
}
SOUND_BUILTIN(audio_resume_music)
{
    if (!Off()) DebugConsole->Printf("audio_resume_music :: deprecated function\n");
}
SOUND_BUILTIN(audio_music_is_playing)
{
    if (Off()) return;
    DebugConsole->Printf("audio_music_is_playing :: deprecated function\n");
    // This one is a question, so it also needs an answer: the script is told that no music is
    // playing.
    Real(result, 0.0);
}
SOUND_BUILTIN(audio_music_gain)
{
    if (!Off()) DebugConsole->Printf("audio_music_gain :: deprecated function\n");
}

// ---- Emitters, listener, masks and falloff -----------------------------------------------------

namespace
{
// Masks are reported as unsigned 32-bit numbers.
void Mask(ScriptValue* result, int32_t mask)
{
    // The step through uint32_t matters. A mask with all bits set is -1 as an int32_t; converted
    // directly it would reach the script as -1, but this way it becomes 4294967295. Masks without
    // the top bit come out the same by either route.
    Real(result, static_cast<double>(static_cast<uint32_t>(mask)));
}
float ArgF(const ScriptValue* args, int n)
{
    // The value is read as a double and then narrowed, so whole numbers above 16777216 may lose
    // their last digits: 16777217 becomes 16777216. Coordinates far from the origin are placed
    // that much more coarsely.
    return static_cast<float>(Arg_GetReal(args, n));
}
// `count` reals from argument `first` on, in argument order, as floats.
void ArgFs(const ScriptValue* args, int first, int count, float* out)
{
    // Carries the same precondition as ArgReals: the caller has checked the argument count and
    // sized the output array.
    for (int i = 0; i < count; ++i)
        out[i] = ArgF(args, first + i);
}
} // namespace

SOUND_BUILTIN(audio_emitter_create)
{
    // The returned number is the handle that the other emitter calls take as their first argument.
    if (!Off()) Real(result, Audio_CreateEmitter());
}
SOUND_BUILTIN(audio_emitter_free)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Audio_FreeEmitter(Arg_GetInt32(args, 0));
}
SOUND_BUILTIN(audio_emitter_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_EmitterExists(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
SOUND_BUILTIN(audio_emitter_position)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    if (Off()) return;
    // Argument 0 names the emitter and is converted ahead of the three values that follow it,
    // which is why ArgFs starts at 1.
    const int32_t emitter = Arg_GetInt32(args, 0);
    float v[3];
    ArgFs(args, 1, 3, v);
    Audio_EmitterPosition(emitter, v[0], v[1], v[2]);
}
SOUND_BUILTIN(audio_emitter_velocity)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    if (Off()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    float v[3];
    ArgFs(args, 1, 3, v);
    Audio_EmitterVelocity(emitter, v[0], v[1], v[2]);
}
SOUND_BUILTIN(audio_emitter_falloff)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    if (Off()) return;
    // The three falloff values are passed on in the order given, with no check of their range or
    // of one against another.
    const int32_t emitter = Arg_GetInt32(args, 0);
    float v[3];
    ArgFs(args, 1, 3, v);
    Audio_EmitterFalloff(emitter, v[0], v[1], v[2]);
}
SOUND_BUILTIN(audio_emitter_gain)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (Off()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    Audio_EmitterGain(emitter, ArgF(args, 1));
}
SOUND_BUILTIN(audio_emitter_pitch)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (Off()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    Audio_EmitterPitch(emitter, ArgF(args, 1));
}
SOUND_BUILTIN(audio_emitter_get_gain)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_EmitterGetGain(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_emitter_get_pitch)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_EmitterGetPitch(Arg_GetInt32(args, 0)));
}

namespace
{
// One component (0 x, 1 y, 2 z) of an emitter's position or velocity.
void EmitterComponent(ScriptValue* result, const ScriptValue* args, bool velocity, int component)
{
    // Holds the audio-off test for all six component queries, which themselves check only the
    // argument count.
    if (Off()) return;
    // Starting from zeros gives the result a defined value of 0 if the getter leaves its outputs
    // unwritten.
    float v[3] = {0, 0, 0};
    if (velocity)
        Audio_EmitterGetVelocity(Arg_GetInt32(args, 0), &v[0], &v[1], &v[2]);
    else
        Audio_EmitterGetPosition(Arg_GetInt32(args, 0), &v[0], &v[1], &v[2]);
    // There is no bounds check, so component must be 0, 1 or 2. All three values are fetched each
    // time, so a script that reads x, y and z makes three full queries.
    Real(result, v[component]);
}
} // namespace

SOUND_BUILTIN(audio_emitter_get_x)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmitterComponent(result, args, false, 0);
}
SOUND_BUILTIN(audio_emitter_get_y)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmitterComponent(result, args, false, 1);
}
SOUND_BUILTIN(audio_emitter_get_z)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmitterComponent(result, args, false, 2);
}
// The velocity queries differ from the position ones only in the true flag; swapping it would
// return a position with no error.
SOUND_BUILTIN(audio_emitter_get_vx)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmitterComponent(result, args, true, 0);
}
SOUND_BUILTIN(audio_emitter_get_vy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmitterComponent(result, args, true, 1);
}
SOUND_BUILTIN(audio_emitter_get_vz)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    EmitterComponent(result, args, true, 2);
}

SOUND_BUILTIN(audio_emitter_get_listener_mask)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Goes through Mask and not Real, so that a mask using the top bit does not reach the script
    // as a negative number.
    if (!Off()) Mask(result, Audio_EmitterGetMask(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_emitter_set_listener_mask)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (Off()) return;
    int32_t values[2]; // emitter, mask
    ArgInts(args, 0, 2, values);
    Audio_EmitterSetMask(values[0], values[1]);
}
SOUND_BUILTIN(audio_play_sound_on)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    if (Off()) return;
    int32_t values[3]; // emitter, sound, loops
    // The emitter comes first and the sound second, unlike the other play calls, which start with
    // the sound. The priority is read separately because it is a real and the other three are
    // integers.
    ArgInts(args, 0, 3, values);
    const double priority = Arg_GetReal(args, 3);
    Real(result, Audio_PlaySoundOn(values[0], values[1], values[2], priority));
}
SOUND_BUILTIN(audio_listener_position)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    if (Off()) return;
    float v[3];
    ArgFs(args, 0, 3, v);
    // The calls without a listener argument act on listener 0. The audio_listener_set_ versions
    // take the index as argument 0, which moves their values along by one.
    Audio_ListenerPosition(0, v[0], v[1], v[2]);
}
SOUND_BUILTIN(audio_listener_velocity)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    if (Off()) return;
    float v[3];
    ArgFs(args, 0, 3, v);
    Audio_ListenerVelocity(0, v[0], v[1], v[2]);
}
SOUND_BUILTIN(audio_listener_orientation)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    if (Off()) return;
    float v[6];
    ArgFs(args, 0, 6, v);
    // The six values are passed on as two groups of three in the order given; neither group is
    // normalised or checked here.
    Audio_ListenerOrientation(0, v[0], v[1], v[2], v[3], v[4], v[5]);
}
SOUND_BUILTIN(audio_listener_set_position)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    if (Off()) return;
    const int32_t listener = Arg_GetInt32(args, 0);
    float v[3];
    ArgFs(args, 1, 3, v);
    Audio_ListenerPosition(listener, v[0], v[1], v[2]);
}
SOUND_BUILTIN(audio_listener_set_velocity)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    if (Off()) return;
    const int32_t listener = Arg_GetInt32(args, 0);
    float v[3];
    ArgFs(args, 1, 3, v);
    Audio_ListenerVelocity(listener, v[0], v[1], v[2]);
}
SOUND_BUILTIN(audio_listener_set_orientation)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    if (Off()) return;
    const int32_t listener = Arg_GetInt32(args, 0);
    float v[6];
    // Starts at 1 because the listener index takes argument 0; six values after it make up the
    // seven that were checked.
    ArgFs(args, 1, 6, v);
    Audio_ListenerOrientation(listener, v[0], v[1], v[2], v[3], v[4], v[5]);
}
SOUND_BUILTIN(audio_listener_get_data)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The number returned comes straight from the operation, and the listener index is not
    // range-checked on the way.
    if (!Off()) Real(result, Audio_GetListenerData(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_get_listener_info)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_GetListenerInfo(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_get_listener_count)
{
    if (!Off()) Real(result, Audio_ListenerCount());
}
SOUND_BUILTIN(audio_get_listener_mask)
{
    // This is the default mask; the masks of a single emitter and a single voice have their own
    // calls.
    if (!Off()) Mask(result, Audio_GetDefaultMask());
}
SOUND_BUILTIN(audio_set_listener_mask)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Audio_SetDefaultMask(Arg_GetInt32(args, 0));
}
SOUND_BUILTIN(audio_sound_get_listener_mask)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Mask(result, Audio_VoiceGetMask(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_sound_set_listener_mask)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (Off()) return;
    int32_t values[2]; // voice id, mask
    ArgInts(args, 0, 2, values);
    Audio_VoiceSetMask(values[0], values[1]);
}
SOUND_BUILTIN(audio_master_gain)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Listener 0 is fixed here, so this equals audio_set_master_gain with 0 as its first argument.
    if (!Off()) Audio_SetMasterGain(0, ArgF(args, 0));
}
SOUND_BUILTIN(audio_set_master_gain)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (Off()) return;
    const int32_t listener = Arg_GetInt32(args, 0);
    Audio_SetMasterGain(listener, ArgF(args, 1));
}
SOUND_BUILTIN(audio_get_master_gain)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_GetMasterGain(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_falloff_set_model)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The model number is handed over unchecked; which values are acceptable is for the operation
    // to decide.
    if (!Off()) Audio_SetFalloffModel(Arg_GetInt32(args, 0));
}

// ---- Audio groups ------------------------------------------------------------------------------

SOUND_BUILTIN(audio_group_load)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The true or false that comes back is the operation's own answer, passed on as 1 or 0. Ask
    // audio_group_is_loaded or audio_group_load_progress for the state of the group.
    if (!Off()) Real(result, AudioGroups_Load(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
SOUND_BUILTIN(audio_group_unload)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, AudioGroups_Unload(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
SOUND_BUILTIN(audio_group_is_loaded)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, AudioGroups_IsLoaded(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
SOUND_BUILTIN(audio_group_load_progress)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, AudioGroups_GetProgress(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_group_name)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (Off()) return;
    const char* name = AudioGroups_GetName(Arg_GetInt32(args, 0));
    ScriptValue_Release(result);
    // As in audio_get_name, a null name becomes an empty string.
    ScriptValue_MakeString(result, name ? name : "");
}
SOUND_BUILTIN(audio_group_set_gain)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    if (Off()) return;
    const int32_t group = Arg_GetInt32(args, 0);
    const float gain = Arg_GetFloat(args, 1);
    const int32_t milliseconds = Arg_GetInt32(args, 2);
    // Takes a gain and a time in the same order as audio_sound_gain, but argument 0 is a group
    // here, not a sound.
    Audio_SetGroupGain(group, gain, milliseconds);
}
SOUND_BUILTIN(audio_group_stop_all)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Audio_StopGroup(Arg_GetInt32(args, 0));
}

// ---- Buffer sounds, queues, streams, sync groups and recording ---------------------------------

SOUND_BUILTIN(audio_create_buffer_sound)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    if (Off()) return;
    int32_t values[6]; // buffer, data type, rate, offset, length, channel kind
    // All six are integers, so one call converts them in order. The positions in the comment above
    // are the only record of which value is which, so a new argument must shift the indexes in the
    // call below as well.
    ArgInts(args, 0, 6, values);
    Real(result, Audio_CreateBufferSound(values[0], values[1], values[2], values[3], values[4], values[5]));
}
SOUND_BUILTIN(audio_free_buffer_sound)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_FreeBufferSound(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_create_play_queue)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    if (Off()) return;
    int32_t values[3]; // data type, rate, channel kind
    ArgInts(args, 0, 3, values);
    Real(result, Audio_CreatePlayQueue(values[0], values[1], values[2]));
}
SOUND_BUILTIN(audio_queue_sound)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    if (Off()) return;
    int32_t values[4]; // queue, buffer, offset, length
    ArgInts(args, 0, 4, values);
    // The offset and length are passed on without being compared with the size of the buffer here.
    Real(result, Audio_QueueSound(values[0], values[1], values[2], values[3]));
}
SOUND_BUILTIN(audio_free_play_queue)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_FreePlayQueue(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_create_stream)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The name is converted to text only when audio is on; the number returned is what
    // audio_destroy_stream expects back.
    if (!Off()) Real(result, Audio_CreateStream(Arg_GetString(args, 0)));
}
SOUND_BUILTIN(audio_destroy_stream)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_DestroyStream(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_create_sync_group)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The argument is reduced to a flag: any integer above 0 means true, while 0 and negative
    // integers mean false.
    if (!Off()) Real(result, Audio_CreateSyncGroup(Arg_GetInt32(args, 0) > 0));
}
SOUND_BUILTIN(audio_destroy_sync_group)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (Off()) return;
    Audio_DestroySyncGroup(Arg_GetInt32(args, 0));
    // The result is a fixed 0 whatever the operation did, so a script cannot use it to tell
    // whether the group existed. The start, pause, resume, stop and debug calls for sync groups
    // answer in the same way.
    Real(result, 0.0);
}
// Reads the group and the sound only (it is registered with four).
SOUND_BUILTIN(audio_play_in_sync_group)
{
    // Two is the number actually read, so a call that hands over only the group and the sound
    // still passes this check.
    if (!Function_ArgsPassed(argc, 2)) return;
    if (Off()) return;
    int32_t values[2]; // group, sound
    ArgInts(args, 0, 2, values);
    Real(result, Audio_PlayInSyncGroup(values[0], values[1]));
}
SOUND_BUILTIN(audio_start_sync_group)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (Off()) return;
    Audio_StartSyncGroup(Arg_GetInt32(args, 0));
    Real(result, 0.0);
}
SOUND_BUILTIN(audio_pause_sync_group)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (Off()) return;
    Audio_PauseSyncGroup(Arg_GetInt32(args, 0));
    Real(result, 0.0);
}
SOUND_BUILTIN(audio_resume_sync_group)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (Off()) return;
    Audio_ResumeSyncGroup(Arg_GetInt32(args, 0));
    Real(result, 0.0);
}
SOUND_BUILTIN(audio_stop_sync_group)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (Off()) return;
    Audio_StopSyncGroup(Arg_GetInt32(args, 0));
    Real(result, 0.0);
}
SOUND_BUILTIN(audio_sync_group_get_track_pos)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Unlike the calls that control a group, this one and audio_sync_group_is_playing return a
    // real answer from the operation.
    if (!Off()) Real(result, Audio_SyncGroupGetTrackPos(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_sync_group_is_playing)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_SyncGroupIsPlaying(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
SOUND_BUILTIN(audio_sync_group_debug)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (Off()) return;
    Audio_SyncGroupDebug(Arg_GetInt32(args, 0));
    Real(result, 0.0);
}
SOUND_BUILTIN(audio_get_recorder_count)
{
    // The number comes from running the enumeration again on each call; no count is kept in this
    // code.
    if (!Off()) Real(result, Audio_EnumerateRecorders());
}
SOUND_BUILTIN(audio_get_recorder_info)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (!Off()) Real(result, Audio_GetRecorderInfo(Arg_GetInt32(args, 0)));
}
SOUND_BUILTIN(audio_start_recording)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Does nothing while audio is off, whereas audio_stop_recording still goes through, so a
    // recording that is under way can be ended after audio has been switched off.
    if (!Off()) Real(result, Audio_StartRecording(Arg_GetInt32(args, 0)));
}
// Answers even with audio off.
SOUND_BUILTIN(audio_stop_recording)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Real(result, Audio_StopRecording(Arg_GetInt32(args, 0)));
}

// ---- Registration ------------------------------------------------------------------------------

namespace
{
// A short name for the table only; it is undefined again right after, so it cannot clash with code
// further down.
#define ROW BUILTIN_ROW
// Each row pairs a built-in with its registered argument count. That count may exceed the number
// the body checks, as with sound_effect_chorus (8 against 1) or audio_play_in_sync_group (4
// against 2), but it should not be smaller, or a call with the registered number of arguments
// would be refused as short. The table lives as long as the program.
const BuiltinRow ROWS[] = {
    ROW(sound_play, 1),
    ROW(sound_loop, 1),
    ROW(sound_stop, 1),
    ROW(sound_stop_all, 0),
    ROW(sound_isplaying, 1),
    ROW(sound_volume, 2),
    ROW(sound_fade, 3),
    ROW(sound_pan, 2),
    ROW(sound_background_tempo, 1),
    ROW(sound_global_volume, 1),
    ROW(sound_set_search_directory, 1),
    ROW(sound_effect_set, 2),
    ROW(sound_effect_chorus, 8),
    ROW(sound_effect_compressor, 7),
    ROW(sound_effect_echo, 6),
    ROW(sound_effect_flanger, 8),
    ROW(sound_effect_gargle, 3),
    ROW(sound_effect_equalizer, 4),
    ROW(sound_effect_reverb, 5),
    ROW(sound_3d_set_sound_position, 4),
    ROW(sound_3d_set_sound_velocity, 4),
    ROW(sound_3d_set_sound_distance, 3),
    ROW(sound_3d_set_sound_cone, 7),
    ROW(cd_init, 0),
    ROW(cd_present, 0),
    ROW(cd_number, 0),
    ROW(cd_playing, 0),
    ROW(cd_paused, 0),
    ROW(cd_track, 0),
    ROW(cd_length, 0),
    ROW(cd_track_length, 1),
    ROW(cd_position, 0),
    ROW(cd_track_position, 0),
    ROW(cd_play, 2),
    ROW(cd_stop, 0),
    ROW(cd_pause, 0),
    ROW(cd_resume, 0),
    ROW(cd_set_position, 1),
    ROW(cd_set_track_position, 1),
    ROW(cd_open_door, 0),
    ROW(cd_close_door, 0),
    ROW(MCI_command, 1),
    ROW(audio_listener_position, 3),
    ROW(audio_listener_velocity, 3),
    ROW(audio_listener_orientation, 6),
    ROW(audio_emitter_position, 4),
    ROW(audio_emitter_velocity, 4),
    ROW(audio_system, 0),
    ROW(audio_emitter_create, 0),
    ROW(audio_emitter_free, 1),
    ROW(audio_play_sound, 3),
    ROW(audio_play_sound_on, 4),
    ROW(audio_play_sound_at, 9),
    ROW(audio_falloff_set_model, 1),
    ROW(audio_stop_sound, 1),
    ROW(audio_pause_sound, 1),
    ROW(audio_resume_sound, 1),
    ROW(audio_pause_all, 0),
    ROW(audio_resume_all, 0),
    ROW(audio_is_playing, 1),
    ROW(audio_is_paused, 1),
    ROW(audio_exists, 1),
    ROW(audio_system_is_available, 0),
    ROW(audio_sound_is_playable, 1),
    ROW(audio_master_gain, 1),
    ROW(audio_emitter_exists, 1),
    ROW(audio_get_type, 1),
    ROW(audio_emitter_gain, 2),
    ROW(audio_emitter_pitch, 2),
    ROW(audio_emitter_falloff, 4),
    ROW(audio_channel_num, 1),
    ROW(audio_play_music, 2),
    ROW(audio_stop_music, 0),
    ROW(audio_pause_music, 0),
    ROW(audio_resume_music, 0),
    ROW(audio_music_is_playing, 0),
    ROW(audio_music_gain, 2),
    ROW(audio_sound_gain, 3),
    ROW(audio_sound_pitch, 2),
    ROW(audio_stop_all, 0),
    ROW(audio_sound_length, 1),
    ROW(audio_emitter_get_gain, 1),
    ROW(audio_emitter_get_pitch, 1),
    ROW(audio_emitter_get_x, 1),
    ROW(audio_emitter_get_y, 1),
    ROW(audio_emitter_get_z, 1),
    ROW(audio_emitter_get_vx, 1),
    ROW(audio_emitter_get_vy, 1),
    ROW(audio_emitter_get_vz, 1),
    ROW(audio_listener_set_position, 4),
    ROW(audio_listener_set_velocity, 4),
    ROW(audio_listener_set_orientation, 7),
    ROW(audio_listener_get_data, 1),
    ROW(audio_set_master_gain, 2),
    ROW(audio_get_master_gain, 1),
    ROW(audio_sound_get_gain, 1),
    ROW(audio_sound_get_pitch, 1),
    ROW(audio_get_name, 1),
    ROW(audio_sound_set_track_position, 2),
    ROW(audio_sound_get_track_position, 1),
    ROW(audio_group_load, 1),
    ROW(audio_group_unload, 1),
    ROW(audio_group_is_loaded, 1),
    ROW(audio_group_load_progress, 1),
    ROW(audio_group_name, 1),
    ROW(audio_group_stop_all, 1),
    ROW(audio_group_set_gain, 3),
    ROW(audio_create_buffer_sound, 6),
    ROW(audio_free_buffer_sound, 1),
    ROW(audio_create_play_queue, 3),
    ROW(audio_free_play_queue, 1),
    ROW(audio_queue_sound, 4),
    ROW(audio_start_recording, 1),
    ROW(audio_stop_recording, 1),
    ROW(audio_get_recorder_count, 0),
    ROW(audio_get_recorder_info, 1),
    ROW(audio_sound_get_listener_mask, 1),
    ROW(audio_sound_set_listener_mask, 2),
    ROW(audio_emitter_get_listener_mask, 1),
    ROW(audio_emitter_set_listener_mask, 2),
    ROW(audio_get_listener_mask, 0),
    ROW(audio_set_listener_mask, 1),
    ROW(audio_get_listener_info, 1),
    ROW(audio_get_listener_count, 0),
    ROW(audio_create_sync_group, 1),
    ROW(audio_destroy_sync_group, 1),
    ROW(audio_play_in_sync_group, 4),
    ROW(audio_start_sync_group, 1),
    ROW(audio_pause_sync_group, 1),
    ROW(audio_resume_sync_group, 1),
    ROW(audio_stop_sync_group, 1),
    ROW(audio_sync_group_get_track_pos, 1),
    ROW(audio_sync_group_debug, 1),
    ROW(audio_sync_group_is_playing, 1),
    ROW(audio_create_stream, 1),
    ROW(audio_destroy_stream, 1),
    ROW(audio_debug, 1),
};
#undef ROW
} // namespace

// The one function here meant for use by name from outside: the built-ins are reached through the
// table. A new built-in needs both a body above and a row in the table before this call can
// register it.
void Audio_RegisterBuiltins()
{
    Function_AddRows(ROWS);
}
