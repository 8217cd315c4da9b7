// What the jump, landing and glide phases of the player's step share: the overlay's
// animation, the engine's position of the player, and the call to the glide that the air
// phase makes between the switch to falling and gravity.
#pragma once

#include "game/objects/player/Player.h"

// The animation the overlay `player_vision` shows (its first instance's `sprite_anim`).
inline GameValue Player_VisionAnim()
{
    return Game_VarOf(Game_Object(OBJ_player_vision), VAR_sprite_anim);
}
// Sets it on every `player_vision`.
inline void Player_SetVisionAnim(const GameValue& anim)
{
    Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_sprite_anim, anim);
}

// A new instance of the object at (x, y) and depth, made as the game makes its effects; its
// id, or noone when nothing was made. Games that carry the object model get a new instance as
// an object value, others as its id: both give the id here.
inline int32_t Player_Make(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                           const GameValue& depth, GameObject object)
{
    const GameValue made = Game_Call(self, other, FN_instance_create_depth, x, y, depth, Game_Object(object));
    if (made.Kind() != ValueKind::Object) return made >= 0 ? made.Int() : TARGET_NOONE; // -1: nothing made
    const CInstance* instance = dynamic_cast<const CInstance*>(made.v.obj);
    return instance ? instance->id : TARGET_NOONE;
}

// Plays a sound once at the game's usual priority (10, not looped).
inline void Player_Sound(CInstance* self, CInstance* other, int sound)
{
    Game_Call(self, other, FN_audio_play_sound, sound, 10, false);
}

// The glide and the plain fall pose of a falling player (player_glide.cpp).
void Player_Glide(CInstance* self, CInstance* other);
