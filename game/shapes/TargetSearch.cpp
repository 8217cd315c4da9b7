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
        const int32_t player = Game_Object(OBJ_player);
        const GameValue aheadX = Game_BuiltinOf(player, BV_x) +
                                 Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_image_xscale) * TARGET_AHEAD;
        const int32_t id = Game_Target(instance);
        const GameValue distance = Game_Call(self, other, FN_point_distance, aheadX, Game_BuiltinOf(player, BV_y),
                                             Game_BuiltinOf(id, BV_x), Game_BuiltinOf(id, BV_y));
        if (distance < best)
        {
            best = distance;
            target = id;
        }
    }
    return target;
}
