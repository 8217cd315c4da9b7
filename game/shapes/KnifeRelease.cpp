// Knife release by a moving solid.
#include "game/shapes/KnifeRelease.h"

bool Game_ReleaseKnifeIn(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1,
                         const GameValue& x2, const GameValue& y2)
{
    // Returning before the collision query means it runs only when a stuck knife exists.
    if (!Game_Exists(self, other, OBJ_knife_stop_ob)) return false;
    const GameValue knife =
        Game_Call(self, other, FN_collision_rectangle, x1, y1, x2, y2, Game_Object(OBJ_knife_stop_ob), 0, 1);
    if (knife == TARGET_NOONE) return false;
    const int32_t target = Game_Target(knife);
    Game_Make(self, other, Game_BuiltinOf(target, BV_x), Game_BuiltinOf(target, BV_y), 0, OBJ_knife_drop_ob);
    // Destroying comes last because the falling knife takes its x and y from the stuck one through
    // `target`.
    Game_Call(self, other, FN_instance_destroy, knife, 1);
    return true;
}

bool Game_ReleaseKnifeUnderSprite(CInstance* self, CInstance* other)
{
    // The offsets turn the origin into the box's left and top edges: x 100 with offset 8 and width
    // 16 gives a rectangle from 92 to 108.
    const GameValue left = Game_X(self) - Game_Builtin(self, BV_sprite_xoffset);
    const GameValue top = Game_Y(self) - Game_Builtin(self, BV_sprite_yoffset);
    return Game_ReleaseKnifeIn(self, other, left, top, left + Game_Builtin(self, BV_sprite_width),
                               top + Game_Builtin(self, BV_sprite_height));
}
