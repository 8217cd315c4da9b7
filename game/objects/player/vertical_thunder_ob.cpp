// The vertical thunder the stun knife calls down: a column that strikes, once, in its second
// running step, every enemy it overlaps within 32 pixels to either side and 240 above and
// below its centre; it keeps at least 60 pixels below the view's top and is gone once its
// animation has played. The engine draws it.
#include "game/shapes/GameConstants.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/WeaponHit.h"

namespace
{
// The column's half width and half height.
constexpr int THUNDER_HALF_WIDTH = 32;
constexpr int THUNDER_HALF_HEIGHT = 240;
// It strikes in the running step that makes its count this.
constexpr int THUNDER_STRIKE_COUNT = 2;
constexpr WeaponHitKind WEAPON_HIT_THUNDER = {6, 5, GameSoundHit::NotCounted, 2};
// The lowest and highest places it keeps below the view's top.
constexpr int THUNDER_KEEP_FAR_ABOVE = 180;
constexpr int THUNDER_KEEP_NEAR_TOP = 300;

// The column's corners around the bolt's centre.
struct ThunderColumn
{
    GameValue left, top, right, bottom;
};
ThunderColumn ColumnOf(CInstance* self)
{
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    return {x - THUNDER_HALF_WIDTH, y - THUNDER_HALF_HEIGHT, x + THUNDER_HALF_WIDTH, y + THUNDER_HALF_HEIGHT};
}

// Every enemy overlapping the column that a weapon may hit is struck in this one step.
void ThunderStrike(CInstance* self, CInstance* other)
{
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool()) return;
    const ThunderColumn c = ColumnOf(self);
    if (Game_Call(self, other, FN_collision_rectangle, c.left, c.top, c.right, c.bottom, TARGET_ALL, 1, 1) ==
        TARGET_NOONE)
        return;
    const GameValue list =
        Game_Script(psl_Script_collision_r, self, other, c.left, c.top, c.right, c.bottom, TARGET_ALL, 1, 1);
    for (GameValue i = 0; i < Game_Call(self, other, FN_ds_list_size, list); i += 1)
    {
        const GameValue enemy = Game_Call(self, other, FN_ds_list_find_value, list, i);
        if (Weapon_MayHit(self, other, enemy)) Weapon_HitEnemy(self, other, enemy, WEAPON_HIT_THUNDER);
    }
    Game_Call(self, other, FN_ds_list_destroy, list);
}
} // namespace

void psl_Object_vertical_thunder_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
}

GAME_PRECREATE_INHERITED(vertical_thunder_ob)

// The end does not end the step: a bolt whose animation ends in its strike step still strikes.
void psl_Object_vertical_thunder_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        Game_Call(self, other, FN_instance_destroy);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    if (Game_Y(self) + THUNDER_KEEP_FAR_ABOVE < top) Game_SetBuiltin(self, BV_y, top + THUNDER_KEEP_FAR_ABOVE);
    if (Game_Y(self) + THUNDER_KEEP_NEAR_TOP < top + GAME_VIEW_HEIGHT)
        Game_SetBuiltin(self, BV_y, top + GAME_VIEW_HEIGHT - THUNDER_KEEP_NEAR_TOP);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == THUNDER_STRIKE_COUNT) ThunderStrike(self, other);
}
