// What the jump, landing and glide phases of the player's step share: making effects,
// playing sounds, and the call to the glide that the air phase makes between the switch to
// falling and gravity.
#pragma once

#include "game/objects/player/Player.h"

// A new instance of the object at (x, y) and depth, made as the game makes its effects; its
// id, or noone when nothing was made. Games that carry the object model get a new instance as
// an object value, others as its id: both give the id here.
inline int32_t Player_Make(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                           const GameValue& depth, GameObject object)
{
    const GameValue made = Game_Call(self, other, FN_instance_create_depth, x, y, depth, Game_Object(object));
    if (made.Kind() != ValueKind::Object && made < 0) return TARGET_NOONE; // -1: nothing made
    return Game_Target(made);
}

// Plays a sound once at the game's usual priority (10, not looped).
inline void Player_Sound(CInstance* self, CInstance* other, int sound)
{
    Game_Call(self, other, FN_audio_play_sound, sound, 10, false);
}

// The glide and the plain fall pose of a falling player (player_glide.cpp).
void Player_Glide(CInstance* self, CInstance* other);
