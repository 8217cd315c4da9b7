// The poison clouds' touch.
#include "game/shapes/PoisonTouch.h"

namespace
{
constexpr int POISON_RADIUS = 24;
// An airborne player is touched only by a cloud at least this far above her origin, a
// crouching or sliding one only by a cloud at most this far above it.
constexpr int POISON_AIR_ABOVE = 16;
constexpr int POISON_LOW_ABOVE = 32;
constexpr int POISON_SLOW_SPEED_UP = 5;
} // namespace

bool Poison_Touch(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const bool near = Game_Call(self, other, FN_collision_circle, x, y, POISON_RADIUS, player, false,
                                false) != TARGET_NOONE;
    // A missing player is never touched (and so never read).
    if (!near) return false;
    const GameValue playerY = Game_BuiltinOf(player, BV_y);
    bool touched;
    if (Game_VarOf(player, VAR_ground_D) != 0)
        touched = y <= playerY - POISON_AIR_ABOVE;
    else if (Game_VarOf(player, VAR_sliding) || Game_VarOf(player, VAR_crouchdown))
        touched = y >= playerY - POISON_LOW_ABOVE;
    else
        touched = true;
    if (!touched) return false;
    Game_SetVarOn(player, VAR_time_paralyze_on, 1);
    if (Game_VarOf(player, VAR_slow))
        Game_SetVarOn(player, VAR_slow_count, Game_VarOf(player, VAR_slow_count) + POISON_SLOW_SPEED_UP);
    return true;
}
