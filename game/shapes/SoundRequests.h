// The sound manager's request channels: each is a flag that other objects set on `audio_task`,
// the manager's step counter for it, the effect it plays and the cooldown that keeps it busy.
// Channel 03 (the hit effect) counts the hits asked for in one step, and channel 18 restarts
// its counter at a random delay; every other channel follows the plain rule.
#pragma once

#include "game/runtime/Game_Runtime.h"

enum class GameSoundChannelKind
{
    Plain,         // played when the counter reaches 1, idle again once it passes the cooldown
    HitCount,      // the many-hits effect plays instead once six hits are counted
    RandomRestart, // played at half gain; the counter restarts at 0 to -8
};

struct GameSoundChannel
{
    GameVariable flag;
    GameVariable count;
    int sound;
    int cooldown;
    GameSoundChannelKind kind = GameSoundChannelKind::Plain;
};

// The hit channel's effect for many hits at once, and the count of hits that chooses it.
constexpr int SOUND_MANY_HITS = 5;
constexpr int SOUND_MANY_HITS_COUNT = 6;

#define GAME_SOUND_CHANNEL(n, sound, cooldown, ...)                                                          \
    GameSoundChannel{VAR_loop_audio_##n, VAR_loop_audio_##n##_count, sound, cooldown __VA_OPT__(, ) __VA_ARGS__}
// In the order the manager handles them.
constexpr GameSoundChannel GAME_SOUND_CHANNELS[] = {
    GAME_SOUND_CHANNEL(02, 3, 8),
    GAME_SOUND_CHANNEL(03, 4, 8, GameSoundChannelKind::HitCount),
    GAME_SOUND_CHANNEL(08, 10, 8),
    GAME_SOUND_CHANNEL(14, 15, 8),
    GAME_SOUND_CHANNEL(15, 16, 8),
    GAME_SOUND_CHANNEL(16, 18, 8),
    GAME_SOUND_CHANNEL(18, 20, 4, GameSoundChannelKind::RandomRestart),
    GAME_SOUND_CHANNEL(18a, 20, 4),
    GAME_SOUND_CHANNEL(28, 28, 8),
    GAME_SOUND_CHANNEL(34, 199, 8),
    GAME_SOUND_CHANNEL(40, 36, 3),
    GAME_SOUND_CHANNEL(66, 43, 3),
    GAME_SOUND_CHANNEL(78, 46, 3),
    GAME_SOUND_CHANNEL(118, 57, 3),
    GAME_SOUND_CHANNEL(201, 59, 10),
    GAME_SOUND_CHANNEL(804, 78, 10),
    GAME_SOUND_CHANNEL(812, 82, 8),
    GAME_SOUND_CHANNEL(1001, 94, 8),
    GAME_SOUND_CHANNEL(1004, 96, 8),
    GAME_SOUND_CHANNEL(1006, 98, 3),
    GAME_SOUND_CHANNEL(1007, 99, 3),
    GAME_SOUND_CHANNEL(1009, 103, 3),
    GAME_SOUND_CHANNEL(1021, 134, 3),
    GAME_SOUND_CHANNEL(1027, 146, 3),
    GAME_SOUND_CHANNEL(1025, 144, 3),
    GAME_SOUND_CHANNEL(1033, 154, 3),
    GAME_SOUND_CHANNEL(1045, 189, 3),
};
#undef GAME_SOUND_CHANNEL
static_assert(sizeof GAME_SOUND_CHANNELS / sizeof GAME_SOUND_CHANNELS[0] == 27);

// Whether a request also counts as one more hit toward the many-hits effect (the knives' hits
// do; other requests of the hit channel do not).
enum class GameSoundHit
{
    NotCounted,
    Counted,
};

// Asks the sound manager for a channel's effect: its flag is set to 1 on every `audio_task`
// instance (nothing happens without one). A counted hit also adds 1 to the hits the manager
// has seen since its last step.
void Game_RequestSound(GameVariable channelFlag, GameSoundHit hit = GameSoundHit::NotCounted);
