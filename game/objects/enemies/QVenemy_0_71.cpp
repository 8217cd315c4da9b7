// A wing jewel of the winged boss: one of fourteen, seven mirrored pairs that hang where the
// boss flew 6, 12, ... 42 of its steps ago, sway with the boss's phase, fold out into blades
// that hurt on touch, steady for the boss's beam and, when the boss asks, turn white over
// 120 steps and report it for one step. It follows the boss only through the variables the
// boss writes and reads; it removes itself once no boss is left. Weapons never hurt it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats JEWEL_STATS = {20, ENEMY_SHOT_ID, 45, 2, nullptr, 1, 2, ENEMY_CLOSED};

GameValue JewelShakePhase(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 0, 1000);
}

constexpr GameStartValue JEWEL_START_VALUES[] = {
    {VAR_number, 0},
    {VAR_center_x, 0},
    {VAR_center_y, 0},
    {VAR_white_on, 0},
    {VAR_white_alpha, 0},
    {VAR_white_out, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_shake_rot, 0, GameStartKind::Computed, JewelShakePhase},
    {VAR_shake_scale, 0},
    {VAR_juel_rot_scale, 1},
    {VAR_balde_scale, 0},
    {VAR_blade_mode, 0},
    {VAR_beam_mode, 0},
};

constexpr EnemyShotFrame JEWEL_FRAME = {};

// Pair u hangs where the boss was (u + 1) x 6 of its steps ago.
constexpr int JEWEL_TRAIL_STEPS = 6;
// The sway: the boss's phase times 5, 56 degrees on per pair, 10 degrees wide.
constexpr int JEWEL_SWAY_RATE = 5;
constexpr int JEWEL_SWAY_PAIR_PHASE = 56;
constexpr int JEWEL_SWAY_WIDTH = 10;
// The point the cat spirit comes out at, this far out along the tilt.
constexpr int JEWEL_CENTER_REACH = 24;
// The whitening takes 120 steps at full speed.
constexpr double JEWEL_WHITEN_RATE = 0.00833333333333333;
// The tremble: four pixels each way at these phase rates.
constexpr int JEWEL_TREMBLE = 4;
// The folds of the sway and the blade, per step (not slowed); in beam mode the sway holds at
// half.
constexpr double JEWEL_FOLD_STEP = 0.1;
constexpr double JEWEL_BEAM_SWAY = 0.5;
// The white silhouette drawn over a whitening jewel.
constexpr int JEWEL_WHITE_SPRITE = 534;
constexpr int JEWEL_WHITE = 16777215;

// Where the jewel hangs, its tilt and its scale, from the boss's trail, jewel offsets, sway
// phase and jewel size.
void JewelFollow(CInstance* self, CInstance* other, int32_t boss)
{
    const GameValue pair = Game_Call(self, other, FN_floor, Game_Var(self, VAR_number) / GameValue(2));
    Game_SetBuiltin(self, BV_image_index, pair);
    Game_SetBuiltin(self, BV_depth, Game_BuiltinOf(boss, BV_depth) - GameValue(1));
    const GameValue number = Game_Var(self, VAR_number);
    const double side = std::fmod(number.Real(), 2.0);

    const GameValue offsets = Game_VarOf(boss, VAR_juel_pos);
    const GameValue sway = Game_Sin360(self, other,
                                  Game_VarOf(boss, VAR_juel_rot) * GameValue(JEWEL_SWAY_RATE) +
                                      pair * GameValue(JEWEL_SWAY_PAIR_PHASE)) *
                           GameValue(JEWEL_SWAY_WIDTH);
    const GameValue entry = pair * GameValue(3);
    const GameValue blade =
        Game_Element(offsets, (entry + GameValue(2)).Int()) * Game_Var(self, VAR_balde_scale);
    const int32_t back = ((pair + GameValue(1)) * GameValue(JEWEL_TRAIL_STEPS)).Int();
    if (GameValue(side) == 0 || GameValue(side) == 1)
    {
        const GameValue trailX = Game_Element(Game_VarOf(boss, VAR_afterarray_x), back);
        const GameValue offsetX = Game_Element(offsets, entry.Int());
        const bool mirrored = GameValue(side) == 1;
        Game_Var(self, VAR_temp_x) = mirrored ? trailX - offsetX : trailX + offsetX;
        Game_Var(self, VAR_temp_y) = Game_Element(Game_VarOf(boss, VAR_afterarray_y), back) +
                                     Game_Element(offsets, (entry + GameValue(1)).Int());
        const GameValue tilt = sway * Game_Var(self, VAR_juel_rot_scale) + blade;
        Game_SetBuiltin(self, BV_image_angle, mirrored ? GameValue(0) - tilt : tilt);
    }
    const GameValue size = Game_VarOf(boss, VAR_juel_size);
    Game_SetBuiltin(self, BV_image_xscale, size);
    Game_SetBuiltin(self, BV_image_yscale, size);

    const GameValue angle = Game_Builtin(self, BV_image_angle);
    Game_Var(self, VAR_center_x) =
        Game_Var(self, VAR_temp_x) + Game_Sin360(self, other, angle) * GameValue(JEWEL_CENTER_REACH);
    Game_Var(self, VAR_center_y) =
        Game_Var(self, VAR_temp_y) + Game_Cos360(self, other, angle) * GameValue(JEWEL_CENTER_REACH);
}

// The whitening: the overlay fades in by 1/120 a slowed step; the step it is whole, it clears
// and `white_out` says so for that one step.
void JewelWhiten(CInstance* self)
{
    Game_Var(self, VAR_white_out) = 0;
    if (!Game_Var(self, VAR_white_on)) return;
    GameValue& alpha = Game_Var(self, VAR_white_alpha);
    if (alpha < 1)
    {
        const GameValue slow = Game_Global(VAR_slow_speed);
        alpha += GameValue(JEWEL_WHITEN_RATE) * slow;
        Game_Var(self, VAR_shake_rot) += slow;
        Game_Var(self, VAR_shake_scale) = Game_Var(self, VAR_white_alpha);
    }
    else
    {
        alpha = 0;
        Game_Var(self, VAR_white_out) = 1;
        Game_Var(self, VAR_white_on) = 0;
    }
}

void JewelTremble(CInstance* self, CInstance* other)
{
    const GameValue phase = Game_Var(self, VAR_shake_rot);
    const GameValue reach = JEWEL_TREMBLE;
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + Game_Sin360(self, other, phase * GameValue(10)) * reach *
                                                     Game_Cos360(self, other, phase * GameValue(15)));
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) + Game_Cos360(self, other, phase * GameValue(20)) * reach *
                                                     Game_Sin360(self, other, phase * GameValue(25)));
}

// The modes the boss's flags ask for: the beam steadies the sway at half and keeps the rest;
// blades fold out and hurt on touch; at rest they fold back and the jewel is harmless.
void JewelFold(CInstance* self)
{
    GameValue& sway = Game_Var(self, VAR_juel_rot_scale);
    if (Game_Var(self, VAR_beam_mode))
    {
        if (sway > JEWEL_BEAM_SWAY) sway -= JEWEL_FOLD_STEP;
        return;
    }
    GameValue& blade = Game_Var(self, VAR_balde_scale);
    if (Game_Var(self, VAR_blade_mode))
    {
        Game_Var(self, VAR_invincible) = ENEMY_CONTACT_ONLY;
        if (sway > 0) sway -= JEWEL_FOLD_STEP;
        if (blade < 1) blade += JEWEL_FOLD_STEP;
        return;
    }
    Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    if (sway < 1) sway += JEWEL_FOLD_STEP;
    if (blade > 0) blade -= JEWEL_FOLD_STEP;
}
} // namespace

void psl_Object_QVenemy_0_71_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, JEWEL_STATS, JEWEL_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_71)

void psl_Object_QVenemy_0_71_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, JEWEL_FRAME)) return;
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (!Game_Exists(self, other, OBJ_QVenemy_0_70))
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    JewelFollow(self, other, Game_Object(OBJ_QVenemy_0_70));
    JewelWhiten(self);
    JewelTremble(self, other);
    JewelFold(self);
}

void psl_Object_QVenemy_0_71_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    if (!Game_Var(self, VAR_white_on)) return;
    Game_Call(self, other, FN_gpu_set_fog, true, JEWEL_WHITE, 0, 1);
    Game_Call(self, other, FN_draw_sprite_ext, JEWEL_WHITE_SPRITE, Game_Builtin(self, BV_image_index).Int(),
              Game_X(self), Game_Y(self), Game_Builtin(self, BV_image_xscale),
              Game_Builtin(self, BV_image_yscale), Game_Builtin(self, BV_image_angle), JEWEL_WHITE,
              Game_Var(self, VAR_white_alpha));
    Game_Call(self, other, FN_gpu_set_fog, false, JEWEL_WHITE, 0, 0);
}
