// The talisman boss's row piece: it stands where the boss laid it, harmful but out of reach for
// its first 10 steps and breakable with one hit after that. On the boss's signal it brightens
// over 10 steps and turns into a dropping piece at its own place, depth and angle.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr BossAttackStats ROW_PIECE_STATS = {1, 25, 5, 10, ENEMY_CONTACT_ONLY, true};

constexpr GameStartValue ROW_PIECE_START_VALUES[] = {
    {VAR_count, 0},
    {VAR_ohuda_on, 0},
    {VAR_ohuda_count, 0},
};

// It opens to the weapons at 10 steps of life and changes 10 steps after the signal.
constexpr double ROW_PIECE_OPEN = 10;
constexpr double ROW_PIECE_CHANGE = 10;
// The dropping piece it becomes spins by up to 3 degrees a step; its sway and first fall
// follow from how long the row piece lived.
constexpr double ROW_PIECE_DROP_SPIN = 3;
constexpr double ROW_PIECE_SWAY_RATE = 65, ROW_PIECE_SWAY = 360;
constexpr double ROW_PIECE_FALL_RATE = 25, ROW_PIECE_FALL = 1.5;
// The brightening overlay: sprite 575 fading in by a tenth per step of the change.
constexpr int ROW_PIECE_GLOW = 575;
constexpr double ROW_PIECE_GLOW_RATE = 0.1;
constexpr int ROW_PIECE_WHITE = 16777215;

void RowPieceChange(CInstance* self, CInstance* other)
{
    const int32_t drop =
        Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth), OBJ_QVenemy_0_0d);
    const GameValue count = Game_Var(self, VAR_count);
    Game_SetVarOn(drop, VAR_drop_mode, 1);
    Game_SetVarOn(drop, VAR_drop_rot,
                  Game_Call(self, other, FN_random_range, -ROW_PIECE_DROP_SPIN, ROW_PIECE_DROP_SPIN));
    Game_SetVarOn(drop, VAR_drop_random,
                  Game_Sin360(self, other, count * GameValue(ROW_PIECE_SWAY_RATE)) *
                      GameValue(ROW_PIECE_SWAY));
    Game_SetVarOn(drop, VAR_gravity_C,
                  Game_Sin360(self, other, count * GameValue(ROW_PIECE_FALL_RATE)) *
                      GameValue(ROW_PIECE_FALL));
    Game_SetBuiltinOn(drop, BV_image_angle, Game_Builtin(self, BV_image_angle));
    Game_Call(self, other, FN_instance_destroy);
}

void RowPieceDraw(CInstance* self, CInstance* other, const GameValue& sprite, const GameValue& alpha)
{
    Game_Call(self, other, FN_draw_sprite_ext, sprite, 0, Game_X(self), Game_Y(self),
              Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), ROW_PIECE_WHITE, alpha);
}
} // namespace

void psl_Object_QVenemy_0_1i_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, ROW_PIECE_STATS);
    Game_SetStartValues(self, other, ROW_PIECE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_1i)

void psl_Object_QVenemy_0_1i_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_count) += slow;
    if (Game_Var(self, VAR_count) >= ROW_PIECE_OPEN) Game_Var(self, VAR_invincible) = ENEMY_OPEN;
    if (!Game_Var(self, VAR_ohuda_on).Bool()) return;
    Game_Var(self, VAR_ohuda_count) += slow;
    if (Game_Var(self, VAR_ohuda_count) >= ROW_PIECE_CHANGE) RowPieceChange(self, other);
}

void psl_Object_QVenemy_0_1i_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    RowPieceDraw(self, other, Game_Builtin(self, BV_sprite_index), 1);
    if (Game_Var(self, VAR_ohuda_on).Bool())
        RowPieceDraw(self, other, ROW_PIECE_GLOW,
                     Game_Var(self, VAR_ohuda_count) * GameValue(ROW_PIECE_GLOW_RATE));
}
