// Function_Sound: the legacy sound, CD and media-command built-ins, and the family's
// registration table.
#include "Files/Function/Function_Sound.h"

#include <cstring>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/CDAudio.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Support/Support_Error.h"
#include "host/mci/mci.h"

#define SOUND_BUILTIN(name)                                                                                  \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                   \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

namespace
{
// The legacy built-ins act only while the legacy layer is chosen and audio is on.
bool LegacyOff()
{
    return NewAudioOption || AudioOff;
}

// The sound at the index, its sample loaded; null (with the report) when there is none.
CSoundLegacy* SoundArg(const ScriptValue* args, int n, int32_t* hardwareId)
{
    CSoundLegacy* sound = Sound_Data(Arg_GetInt32(args, n));
    if (!sound)
    {
        Error_ReportAction("Sound does not exist.", false);
        return nullptr;
    }
    *hardwareId = sound->GetHardwareId();
    return sound;
}

// The built-ins whose legacy operation does nothing here: the flags, the look-up and the load.
void EmptyOnSound(const ScriptValue* args, bool newSystemToo)
{
    if (AudioOff || (NewAudioOption && !newSystemToo)) return;
    int32_t id;
    SoundArg(args, 0, &id);
}

void Real(ScriptValue* result, double value)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}

void Play(const ScriptValue* args, bool loop)
{
    if (LegacyOff()) return;
    int32_t id;
    if (CSoundLegacy* sound = SoundArg(args, 0, &id))
    {
        LegacySound_Play(sound->fileName, id, loop);
        LegacySound_SetVolume(id, static_cast<float>(sound->volume), 1);
    }
}
} // namespace

// ---- Legacy sound ------------------------------------------------------------------------------

SOUND_BUILTIN(sound_play)
{
    Play(args, false);
}

SOUND_BUILTIN(sound_loop)
{
    Play(args, true);
}

SOUND_BUILTIN(sound_stop)
{
    if (LegacyOff()) return;
    int32_t id;
    if (CSoundLegacy* sound = SoundArg(args, 0, &id)) LegacySound_Stop(sound->fileName, id);
}

SOUND_BUILTIN(sound_stop_all)
{
    if (LegacyOff()) return;
    LegacySound_StopAll();
}

SOUND_BUILTIN(sound_isplaying)
{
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
    if (LegacyOff()) return;
    int32_t id;
    if (CSoundLegacy* sound = SoundArg(args, 0, &id))
    {
        sound->volume = Arg_GetReal(args, 1);
        LegacySound_SetVolume(id, static_cast<float>(sound->volume), 1);
    }
}

SOUND_BUILTIN(sound_fade)
{
    if (LegacyOff()) return;
    int32_t id;
    if (SoundArg(args, 0, &id))
        LegacySound_SetVolume(id, static_cast<float>(Arg_GetReal(args, 1)), Arg_GetInt32(args, 2));
}

SOUND_BUILTIN(sound_pan)
{
    if (LegacyOff()) return;
    int32_t id;
    if (SoundArg(args, 0, &id)) LegacySound_SetPan(id, static_cast<float>(Arg_GetReal(args, 1)));
}

SOUND_BUILTIN(sound_background_tempo)
{
    if (LegacyOff()) return;
    Arg_GetReal(args, 0);
}

SOUND_BUILTIN(sound_global_volume)
{
    if (LegacyOff()) return;
    LegacySound_SetMasterVolume(Arg_GetFloat(args, 0));
}

SOUND_BUILTIN(sound_set_search_directory)
{
    if (LegacyOff()) return;
    LegacySound_SetSearchDirectory(Arg_GetString(args, 0));
}

SOUND_BUILTIN(sound_effect_set)
{
    if (LegacyOff()) return;
    int32_t id;
    if (SoundArg(args, 0, &id)) LegacySound_SetEffects(id, Arg_GetInt32(args, 1));
}

SOUND_BUILTIN(sound_effect_chorus) { EmptyOnSound(args, false); }
SOUND_BUILTIN(sound_effect_compressor) { EmptyOnSound(args, false); }
SOUND_BUILTIN(sound_effect_echo) { EmptyOnSound(args, false); }
SOUND_BUILTIN(sound_effect_flanger) { EmptyOnSound(args, false); }
SOUND_BUILTIN(sound_effect_gargle) { EmptyOnSound(args, false); }
SOUND_BUILTIN(sound_effect_equalizer) { EmptyOnSound(args, false); }
SOUND_BUILTIN(sound_effect_reverb) { EmptyOnSound(args, false); }
SOUND_BUILTIN(sound_3d_set_sound_position) { EmptyOnSound(args, false); }
// These three check only the audio-off switch.
SOUND_BUILTIN(sound_3d_set_sound_velocity) { EmptyOnSound(args, true); }
SOUND_BUILTIN(sound_3d_set_sound_distance) { EmptyOnSound(args, true); }
SOUND_BUILTIN(sound_3d_set_sound_cone) { EmptyOnSound(args, true); }

// ---- CD audio ----------------------------------------------------------------------------------

SOUND_BUILTIN(cd_init) { CDAudio_Init(); }
SOUND_BUILTIN(cd_present) { Real(result, CDAudio_IsPresent() ? 1.0 : 0.0); }
SOUND_BUILTIN(cd_number) { Real(result, CDAudio_TrackCount()); }
SOUND_BUILTIN(cd_playing) { Real(result, CDAudio_IsPlaying() ? 1.0 : 0.0); }
SOUND_BUILTIN(cd_paused) { Real(result, CDAudio_IsPaused() ? 1.0 : 0.0); }
SOUND_BUILTIN(cd_track) { Real(result, CDAudio_CurrentTrack()); }
SOUND_BUILTIN(cd_length) { Real(result, CDAudio_Length()); }
SOUND_BUILTIN(cd_track_length) { Real(result, CDAudio_TrackLength(Arg_GetInt32(args, 0))); }
SOUND_BUILTIN(cd_position) { Real(result, CDAudio_Position()); }
SOUND_BUILTIN(cd_track_position) { Real(result, CDAudio_TrackPosition()); }
SOUND_BUILTIN(cd_play) { CDAudio_Play(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }
SOUND_BUILTIN(cd_stop) { CDAudio_Stop(); }
SOUND_BUILTIN(cd_pause) { CDAudio_Pause(); }
SOUND_BUILTIN(cd_resume) { CDAudio_Resume(); }
SOUND_BUILTIN(cd_set_position) { CDAudio_SetPosition(Arg_GetInt32(args, 0)); }
SOUND_BUILTIN(cd_set_track_position) { CDAudio_SetTrackPosition(Arg_GetInt32(args, 0)); }
SOUND_BUILTIN(cd_open_door) { CDAudio_OpenDoor(); }
SOUND_BUILTIN(cd_close_door) { CDAudio_CloseDoor(); }

// ---- Media commands ----------------------------------------------------------------------------

SOUND_BUILTIN(MCI_command)
{
    char answer[256];
    std::memset(answer, 0, sizeof answer);
    mci::SendString(Arg_GetString(args, 0), answer, 255);
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, answer);
}

// ---- Registration ------------------------------------------------------------------------------

namespace
{
#define ROW BUILTIN_ROW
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
};
#undef ROW
} // namespace

void Audio_RegisterBuiltins()
{
    Function_AddRows(ROWS);
}
