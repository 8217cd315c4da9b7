// The music and sound manager `audio_task`: it plays the channels' rate-limited effects that
// other objects request, keeps the three ambient loops at the loudness their sources ask for,
// fades and switches the streamed music tracks, pauses the music through the player's own
// time stop and halves the pitch of the slow-motion effects. It runs every step, also while
// the game is paused.
#include <string_view>

#include "game/shapes/SoundRequests.h"

namespace
{
constexpr int MUSIC_PRIORITY = 10000;
constexpr double MUSIC_DEFAULT_FACTOR = 0.6;
constexpr int MUSIC_SWITCH_FADE = 10; // percent a step while fading towards a new track
constexpr int CHANNEL18_GAIN_SOUND = 20;
constexpr double CHANNEL18_GAIN = 0.5;

// A fade to silence, and its step in percent of the music's loudness.
struct MusicFade
{
    const char* command;
    double step;
};
constexpr MusicFade MUSIC_FADES[] = {{"0", 0.25}, {"1", 1}, {"2", 2}, {"3", 5}, {"4", 20}};

// The loudness factor of each track that does not keep the default.
struct MusicFactor
{
    const char* track;
    double factor;
};
constexpr MusicFactor MUSIC_FACTORS[] = {
    {"title", 0.8},   {"bgm01", 0.9},   {"bgm02", 0.8},   {"bgm03", 0.8},   {"bgm04", 1.0},   {"end", 1.0},
    {"end2", 1.0},    {"boss00", 0.7},  {"boss01", 0.9},  {"boss02", 1.0},  {"boss03", 0.7},  {"boss04", 0.7},
    {"boss05", 0.7},  {"ivent01", 0.8}, {"ivent02", 0.7}, {"ivent03", 0.8}, {"ivent04", 1.0}, {"ivent05", 1.0},
    {"ivent06", 1.0}, {"ivent07", 1.2}, {"ivent08", 1.0},
};

// An ambient loop: the loudness its sources raise, whether it has been started, its sound.
struct AmbientLoop
{
    GameVariable volume;
    GameVariable started;
    int sound;
};
constexpr AmbientLoop AMBIENT_LOOPS[] = {
    {VAR_volume_1018, VAR_volume_audio_1018, 123},
    {VAR_volume_1021, VAR_volume_audio_1021, 135},
    {VAR_volume_1035, VAR_volume_audio_1035, 157},
};

// The effects that slow motion plays at half pitch, in the order they are set.
constexpr int SLOW_PITCHED_SOUNDS[] = {76, 2, 4, 16, 18, 124, 40, 83, 9, 3, 135};
constexpr double SLOW_PITCH = 0.5;

// Music tracks that play on through the player's time stop begin with this.
constexpr const char* TIME_STOP_PLAYS_ON = "boss";

// Whether the value names a stream the manager still holds.
bool HoldsStream(const GameValue& sound)
{
    return sound > 0.5;
}

void Channels(CInstance* self, CInstance* other)
{
    for (const GameSoundChannel& channel : GAME_SOUND_CHANNELS)
    {
        if (Game_Var(self, channel.flag) > 0.5)
        {
            GameValue& count = Game_Var(self, channel.count);
            count += 1;
            if (count == 1)
            {
                int sound = channel.sound;
                if (channel.kind == GameSoundChannelKind::HitCount &&
                    Game_Var(self, VAR_audio_03_overlap) >= SOUND_MANY_HITS_COUNT)
                    sound = SOUND_MANY_HITS;
                Game_Sound(self, other, sound);
                if (channel.kind == GameSoundChannelKind::RandomRestart)
                    Game_Call(self, other, FN_audio_sound_gain, CHANNEL18_GAIN_SOUND, CHANNEL18_GAIN, 0);
            }
            if (Game_Var(self, channel.count) > channel.cooldown)
            {
                Game_Var(self, channel.flag) = 0;
                if (channel.kind == GameSoundChannelKind::RandomRestart)
                    Game_Var(self, channel.count) =
                        Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, -8, 0));
                else
                    Game_Var(self, channel.count) = 0;
            }
        }
        if (channel.kind == GameSoundChannelKind::HitCount) Game_Var(self, VAR_audio_03_overlap) = 0;
    }
}

void AmbientLoops(CInstance* self, CInstance* other)
{
    for (const AmbientLoop& loop : AMBIENT_LOOPS)
    {
        if (Game_Var(self, loop.volume) > 0)
        {
            Game_Call(self, other, FN_audio_sound_gain, loop.sound, Game_Var(self, loop.volume) * 0.01, 0);
            if (Game_Var(self, loop.started) == 0)
            {
                Game_Call(self, other, FN_audio_play_sound, loop.sound, GAME_SOUND_PRIORITY, true);
                Game_Var(self, loop.started) = 1;
            }
            Game_Var(self, loop.volume) -= 1;
        }
        else
        {
            Game_Var(self, loop.started) = 0;
            Game_Call(self, other, FN_audio_stop_sound, loop.sound);
        }
    }
}

// The fade step of a fade command, or null for a track name.
const MusicFade* FadeOf(const GameValue& request)
{
    const char* text = request.Text();
    if (!text) return nullptr;
    for (const MusicFade& fade : MUSIC_FADES)
        if (std::string_view(text) == fade.command) return &fade;
    return nullptr;
}

double FactorOf(const GameValue& track)
{
    double factor = MUSIC_DEFAULT_FACTOR;
    if (const char* text = track.Text())
        for (const MusicFactor& row : MUSIC_FACTORS)
            if (std::string_view(text) == row.track) factor = row.factor;
    return factor;
}

void StartTrack(CInstance* self, CInstance* other)
{
    GameValue& bgm = Game_Global(VAR_bgm_v);
    if (HoldsStream(bgm))
    {
        Game_Call(self, other, FN_audio_stop_sound, bgm);
        Game_Call(self, other, FN_audio_destroy_stream, bgm);
        Game_Global(VAR_bgm_v) = -1;
        Game_Var(self, VAR_loop_stop_fix) = 0;
    }
    const GameValue request = Game_Global(VAR_music_play);
    Game_Global(VAR_bgm_v) =
        Game_Call(self, other, FN_audio_create_stream, GameValue("data/") + request + GameValue(".ogg"));
    const GameValue stream = Game_Global(VAR_bgm_v);
    // A track whose file is missing gives no stream: the audio layer has reported it, and
    // nothing is asked to play it.
    const bool looped = !Game_Var(self, VAR_not_loop);
    if (HoldsStream(stream)) Game_Call(self, other, FN_audio_play_sound, stream, MUSIC_PRIORITY, looped);
    if (looped)
        Game_Var(self, VAR_loop_stop_fix) = 1;
    else
        Game_Var(self, VAR_not_loop) = 0;
    Game_Var(self, VAR_system_volume) = MUSIC_DEFAULT_FACTOR;
    Game_Var(self, VAR_system_volume) = FactorOf(request);
    Game_Global(VAR_music_temp) = request;
    Game_Global(VAR_music_volume) = 100;
}

void MusicRequest(CInstance* self, CInstance* other)
{
    if (Game_Global(VAR_music_play) == Game_Global(VAR_music_temp)) return;
    GameValue& volume = Game_Global(VAR_music_volume);
    if (const MusicFade* fade = FadeOf(Game_Global(VAR_music_play)))
    {
        if (volume > 0) volume -= fade->step;
        if (Game_Global(VAR_music_volume) <= 0)
        {
            const GameValue bgm = Game_Global(VAR_bgm_v);
            Game_Call(self, other, FN_audio_stop_sound, bgm);
            Game_Call(self, other, FN_audio_destroy_stream, bgm);
            Game_Global(VAR_music_temp) = Game_Global(VAR_music_play);
            Game_Var(self, VAR_loop_stop_fix) = 0;
        }
        return;
    }
    if (volume > 0) volume -= MUSIC_SWITCH_FADE;
    if (Game_Global(VAR_music_volume) <= 0) StartTrack(self, other);
}

// A looped track whose voice has ended starts again (a paused voice is live).
void RestartLoop(CInstance* self, CInstance* other)
{
    const GameValue bgm = Game_Global(VAR_bgm_v);
    if (Game_Var(self, VAR_loop_stop_fix) && HoldsStream(bgm) && !Game_Call(self, other, FN_audio_is_playing, bgm))
        Game_Call(self, other, FN_audio_play_sound, bgm, MUSIC_PRIORITY, true);
}

void MusicGainAndPause(CInstance* self, CInstance* other)
{
    const GameValue bgm = Game_Global(VAR_bgm_v);
    if (!HoldsStream(bgm)) return;
    Game_Call(self, other, FN_audio_sound_gain, bgm,
              Game_Global(VAR_music_volume) * 0.01 * Game_Var(self, VAR_system_volume), 0);
    if (Game_Var(self, VAR_bgm_pause))
    {
        const GameValue prefix = Game_Script(psl_Script_string_left, self, other, Game_Global(VAR_music_temp), 4);
        if (prefix != GameValue(TIME_STOP_PLAYS_ON) && Game_Call(self, other, FN_audio_is_playing, bgm))
            Game_Call(self, other, FN_audio_pause_sound, bgm);
    }
    else if (Game_Call(self, other, FN_audio_is_paused, bgm))
        Game_Call(self, other, FN_audio_resume_sound, bgm);
}

void SlowPitch(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_player)) return;
    const double pitch = Game_VarOf(Game_Object(OBJ_player), VAR_slow) ? SLOW_PITCH : 1.0;
    for (int sound : SLOW_PITCHED_SOUNDS)
        Game_Call(self, other, FN_audio_sound_pitch, sound, pitch);
}
} // namespace

void psl_Object_audio_task_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    for (const GameSoundChannel& channel : GAME_SOUND_CHANNELS)
    {
        Game_Var(self, channel.flag) = 0;
        Game_Var(self, channel.count) = 0;
    }
    Game_Var(self, VAR_audio_03_overlap) = 0;
    for (const AmbientLoop& loop : AMBIENT_LOOPS)
        Game_Var(self, loop.volume) = 0;
    for (const AmbientLoop& loop : AMBIENT_LOOPS)
        Game_Var(self, loop.started) = 0;
    Game_Var(self, VAR_system_volume) = MUSIC_DEFAULT_FACTOR;
    Game_Var(self, VAR_not_loop) = 0;
    Game_Var(self, VAR_loop_stop_fix) = 0;
    Game_Var(self, VAR_bgm_pause) = 0;
}

void psl_Object_audio_task_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Channels(self, other);
    AmbientLoops(self, other);
    MusicRequest(self, other);
    RestartLoop(self, other);
    MusicGainAndPause(self, other);
    SlowPitch(self, other);
}

// The manager is persistent and goes only with the game (its end, a restart): the music's stream
// goes then as well. A restart's boot sets `bgm_v` to -1 afresh, so a stream still held there
// would be out of reach for good.
void psl_Object_audio_task_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue bgm = Game_Global(VAR_bgm_v);
    if (!HoldsStream(bgm)) return;
    Game_Call(self, other, FN_audio_stop_sound, bgm);
    Game_Call(self, other, FN_audio_destroy_stream, bgm);
    Game_Global(VAR_bgm_v) = -1;
}

GAME_PRECREATE_INHERITED(audio_task)
