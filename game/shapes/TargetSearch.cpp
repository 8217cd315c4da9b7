// The nearest enemy in front of the player, visited in the room's instance order.
#include "game/shapes/TargetSearch.h"

#include "game/shapes/WeaponHit.h"

namespace
{
// The reference point lies this far in front of the player.
constexpr int TARGET_AHEAD = 128;
// Enemies this far from the reference point or farther are never chosen.
constexpr int TARGET_FARTHEST = 1000;
} // namespace

int32_t Weapon_NearestEnemyAhead(CInstance* self, CInstance* other)
{
    int32_t target = TARGET_SEARCH_NONE;
    GameValue best = TARGET_FARTHEST;
    for (GameValue i = 0; i < Game_Builtin(self, BV_instance_count); i += 1)
    {
        const GameValue instance = Game_Builtin(self, BV_instance_id, i.Int());
        // The room's list still holds the instances destroyed in this step until it ends.
        if (!Game_Call(self, other, FN_instance_exists, instance).Bool()) continue;
        if (!Weapon_MayHit(self, other, instance)) continue;
        // The reference point is read in the game's order, the player's x, the overlay's
        // facing, the player's y, so a missing player is the error reported before a missing
        // overlay.
        const int32_t player = Game_Object(OBJ_player);
        const GameValue playerX = Game_BuiltinOf(player, BV_x);
        const GameValue facing = Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_image_xscale);
        const GameValue aheadX = playerX + facing * TARGET_AHEAD;
        const GameValue aheadY = Game_BuiltinOf(player, BV_y);
        const int32_t id = Game_Target(instance);
        const GameValue distance = Game_Call(self, other, FN_point_distance, aheadX, aheadY,
                                             Game_BuiltinOf(id, BV_x), Game_BuiltinOf(id, BV_y));
        if (distance < best)
        {
            best = distance;
            target = id;
        }
    }
    return target;
}
