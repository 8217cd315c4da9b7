// The drum hitbox: an invisible hazard that slides down the face of its drum at the pace of
// the spike rows facing one way, then removes itself. It has no pause gate: only the
// player's time stop holds it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
constexpr EnemyStats DRUM_HITBOX_STATS = {2, 3, 25, 2, nullptr, 0, 0, ENEMY_CONTACT_ONLY};
// Pixels a step: the drum turns 8 degrees a step (2 in slow mode) and its rows lie 8 pixels
// and 30 degrees apart.
constexpr double DRUM_HITBOX_SLIDE = 2.13333;
constexpr double DRUM_HITBOX_SLIDE_SLOW = 0.53333;
constexpr int DRUM_TILE = 32;
// It is gone once it has slid the drum's height less half a tile.
constexpr int DRUM_HITBOX_SHORT = 16;
} // namespace

void psl_Object_QVenemy_a_02_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)other;
    Enemy_SetFirstSix(self, DRUM_HITBOX_STATS);
    Game_Var(self, VAR_yscale) = 4;
    Game_Var(self, VAR_set_dir) = 1;
    Game_Var(self, VAR_set_pos_y) = Game_Y(self);
}

GAME_PRECREATE_INHERITED(QVenemy_a_02)

void psl_Object_QVenemy_a_02_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_set_dir));
    if (Game_FirstVarOr(OBJ_player, VAR_slow, 0))
        Game_SetBuiltin(self, BV_y, Game_Y(self) + DRUM_HITBOX_SLIDE_SLOW);
    else if (!Game_FirstVarOr(OBJ_player, VAR_pause, 0))
        Game_SetBuiltin(self, BV_y, Game_Y(self) + DRUM_HITBOX_SLIDE);
    const GameValue bottom =
        Game_Var(self, VAR_set_pos_y) + Game_Var(self, VAR_yscale) * DRUM_TILE - DRUM_HITBOX_SHORT;
    if (bottom < Game_Y(self)) Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVenemy_a_02_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)self;
    (void)other;
}
