// Knife stop by a door.
#include "game/shapes/DoorKnifeStop.h"

#include "game/shapes/SoundRequests.h"

namespace
{
constexpr int DROPPED_KNIFE_DEPTH = 0;
} // namespace

bool Game_DoorStopsKnife(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1,
                         const GameValue& x2, const GameValue& y2)
{
    // The false asks for a test by bounding box instead of by exact pixels, and the true leaves
    // self out of the search.
    const GameValue found = Game_Call(self, other, FN_collision_rectangle, x1, y1, x2, y2,
                                      Game_Object(OBJ_player_bullet), false, true);
    const int32_t knife = Game_Target(found);
    if (knife == TARGET_NOONE) return false;
    // The falling knife is made before the destroy call because its position is read from the
    // thrown one.
    Game_Make(self, other, Game_BuiltinOf(knife, BV_x), Game_BuiltinOf(knife, BV_y), DROPPED_KNIFE_DEPTH,
              OBJ_knife_drop_ob);
    Game_Call(self, other, FN_instance_destroy, found, true);
    Game_RequestSound(VAR_loop_audio_66);
    return true;
}
