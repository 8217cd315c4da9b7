// The hovering shooter: it bobs 24 pixels up and down round the height it was placed at, turns
// to face the player, and once it has been in the view and idle for 60 to 75 steps opens into
// an attack of 120 steps that fires three bouncing shots from its front, each with a red ring
// and a sound, then waits again. A glint cycle of 101 steps flashes sprite 527 over it three
// times and sweeps it up across it as a band. Its hit points spent, it dies with the large
// explosion and its reward.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats SHOOTER_STATS = {500, 4, 30, 5, "yadokai", 6, 7.2, 0};

// The rows after the ground body's. Of the body's rows `xsize` to `hotspot`, `move_speed`,
// `player_distance` to `right_move` and `move_count` to `gravity_MAX` are kept though nothing
// reads them, as are the rows here up to `attack` and the dashes.
constexpr GameStartValue SHOOTER_OWN_VALUES[] = {
    {VAR_gravity_P, 0.25},
    {VAR_stand, 263},
    {VAR_attack, 264},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
    {VAR_left_dash, 0},
    {VAR_right_dash, 0},
    {VAR_shot_count, 0},
    {VAR_attack_anim, 0},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
    {VAR_anim, 0},
};

// The death: the large explosion, a shake of 3 and the gems of grade 2.
constexpr int SHOOTER_GEMS = 2;
constexpr int SHOOTER_SHAKE = 3;
void ShooterDie(CInstance* self, CInstance* other)
{
    Enemy_DieWith(self, other, SHOOTER_GEMS, true, SHOOTER_SHAKE);
}

void ShooterGlints(CInstance* self, CInstance* other);
constexpr EnemyFrame SHOOTER_FRAME = {EnemyDepthRule::BehindPlayer,
                                      SHOOTER_GEMS,
                                      EnemySpriteCall::Extended,
                                      50,
                                      ShooterDie,
                                      true,
                                      ShooterGlints};

// The idle wait before an attack: 60 steps and the instance's own extra, counted while awake.
constexpr int SHOOTER_IDLE = 60;
// After an attack the wait starts again up to 60 steps below 0.
constexpr int SHOOTER_REST = 60;
// The attack: its animation from step 5, shots from step 45, its end at 120; a shot when the
// shot timer reaches 5, which then restarts at -20 (one every 25 steps).
constexpr int SHOOTER_ANIMATION_FROM = 5;
constexpr int SHOOTER_SHOTS_FROM = 45;
constexpr int SHOOTER_ATTACK_END = 120;
constexpr int SHOOTER_SHOT_AT = 5;
constexpr int SHOOTER_SHOT_RESTART = -20;
constexpr double SHOOTER_ANIMATION_RATE = 0.5;
// The muzzle: 9 pixels to the faced side and 18 down; the shot one depth in front, narrow.
constexpr int SHOOTER_MUZZLE_X = 9;
constexpr int SHOOTER_MUZZLE_Y = 18;
constexpr double SHOT_START_XSCALE = 0.25;
constexpr double SHOT_START_YSCALE = 0.5;
constexpr int SHOOTER_SHOT_SOUND = 149;
// The shot's ring: red, half as wide, on depth 110.
constexpr int SHOOTER_RING_DEPTH = 110;
constexpr int SHOOTER_RING_RED = 255;
constexpr double SHOOTER_RING_XSCALE = 0.5;
// The glint cycle (0 to 100) and the bob, 24 pixels each way, one degree a step.
constexpr int SHOOTER_GLINT_CYCLE = 100;
constexpr int SHOOTER_BOB = 24;
// The glint: sprite 527 flashed at 20, 40 and 50, swept from 70 to 100 as a band of its 64 by
// 96 pixel area, the upper edge rising from 70 to 90, the lower from 80 to 100.
constexpr int SHOOTER_GLINT_SPRITE = 527;
constexpr int SHOOTER_WHITE = 16777215;
constexpr int SHOOTER_FLASHES[] = {20, 40, 50};
constexpr int SHOOTER_SWEEP_FROM = 70;
constexpr int SHOOTER_SWEEP_LOWER_FROM = 80;
constexpr int SHOOTER_SWEEP_END = 100;
constexpr double SHOOTER_SWEEP_RATE = 0.05;
constexpr int SHOOTER_SWEEP_HALF_HEIGHT = 48;
constexpr int SHOOTER_SWEEP_WIDTH = 64;
constexpr int SHOOTER_SWEEP_HALF_WIDTH = 32;

void ShooterFire(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self) - GameValue(SHOOTER_MUZZLE_X) * Game_Builtin(self, BV_image_xscale);
    const GameValue y = Game_Y(self) + GameValue(SHOOTER_MUZZLE_Y);
    const int32_t shot =
        Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) - GameValue(1), OBJ_QVenemy_0_91);
    Game_SetBuiltinOn(shot, BV_image_xscale, SHOT_START_XSCALE);
    Game_SetBuiltinOn(shot, BV_image_yscale, SHOT_START_YSCALE);
    Game_Var(self, VAR_shot_count) = SHOOTER_SHOT_RESTART;
    Game_Sound(self, other, SHOOTER_SHOT_SOUND);
    const int32_t ring = Game_Make(self, other, x, y, SHOOTER_RING_DEPTH, OBJ_white_ring);
    Game_SetVarOn(ring, VAR_color, SHOOTER_RING_RED);
    Game_SetBuiltinOn(ring, BV_image_xscale, SHOOTER_RING_XSCALE);
}

// The attack runs to its end once begun, awake or not.
void ShooterAttack(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& count = Game_Var(self, VAR_attack_count);
    count += slow;
    if (Game_Var(self, VAR_attack_count) >= SHOOTER_SHOTS_FROM &&
        Game_Var(self, VAR_attack_count) < SHOOTER_ATTACK_END)
    {
        Game_Var(self, VAR_shot_count) += slow;
        if (Game_Var(self, VAR_shot_count) >= SHOOTER_SHOT_AT) ShooterFire(self, other);
    }
    if (Game_Var(self, VAR_attack_count) >= SHOOTER_ATTACK_END)
    {
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_attack_on) = 0;
        Game_Var(self, VAR_system_count) =
            -Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, SHOOTER_REST));
    }
}

// The band of the glint's area from row 48 + the upper offset to row 48 + the lower one.
GameValue SweepOffset(CInstance* self, CInstance* other, const GameValue& anim, int from)
{
    GameValue part = (anim - GameValue(from)) * GameValue(SHOOTER_SWEEP_RATE);
    if (part < 0) part = 0;
    if (part > 1) part = 1;
    return Game_Cos360(self, other, part * GameValue(180)) * GameValue(SHOOTER_SWEEP_HALF_HEIGHT);
}

// Over the body, after its flash: the three glints and the sweep, neither shaken nor flashed.
void ShooterGlints(CInstance* self, CInstance* other)
{
    const GameValue anim = Game_Var(self, VAR_anim);
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    for (int at : SHOOTER_FLASHES)
        if (anim == at || anim == at + 1)
            Game_Call(self, other, FN_draw_sprite_ext, SHOOTER_GLINT_SPRITE, 0, x, y, facing, 1, 0,
                      SHOOTER_WHITE, 1);
    if (anim >= SHOOTER_SWEEP_FROM && anim < SHOOTER_SWEEP_END)
    {
        const GameValue upper = SweepOffset(self, other, anim, SHOOTER_SWEEP_FROM);
        const GameValue lower = SweepOffset(self, other, anim, SHOOTER_SWEEP_LOWER_FROM);
        Game_Call(self, other, FN_draw_sprite_part_ext, SHOOTER_GLINT_SPRITE, 0, 0,
                  GameValue(SHOOTER_SWEEP_HALF_HEIGHT) + upper, SHOOTER_SWEEP_WIDTH, lower - upper,
                  x - GameValue(SHOOTER_SWEEP_HALF_WIDTH) * facing, y + upper, facing, 1, SHOOTER_WHITE, 1);
    }
}
} // namespace

void psl_Object_QVenemy_0_90_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyGround_SetRecord(self, other, SHOOTER_STATS);
    Game_SetStartValues(self, other, SHOOTER_OWN_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_90)

void psl_Object_QVenemy_0_90_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Past the far-off gate the behaviour runs asleep or awake; being awake only lets the idle
    // wait count and keeps the facing on the player.
    if (!Enemy_StepFrame(self, other, SHOOTER_FRAME)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_count) == 1)
    {
        // On its first step it turns to the player (level with her it keeps facing 1).
        const GameValue px = Player_X();
        if (Game_X(self) > px) Game_Var(self, VAR_dir) = 1;
        if (Game_X(self) < px) Game_Var(self, VAR_dir) = -1;
    }
    if (Game_Var(self, VAR_frame_on))
    {
        if (Game_Var(self, VAR_attack_on) == 0) Game_Var(self, VAR_system_count) += slow;
        Game_Var(self, VAR_dir) = Game_X(self) > Player_X() ? 1 : -1;
    }
    if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_system_count),
                    GameValue(SHOOTER_IDLE) + Game_Var(self, VAR_system_random))
            .Bool() &&
        Game_Var(self, VAR_attack_on) == 0)
        Game_Var(self, VAR_attack_on) = 1;
    if (Game_Var(self, VAR_attack_on)) ShooterAttack(self, other, slow);
    // The attack's frames go on from where the last attack left them.
    if (Game_Var(self, VAR_attack_count) >= SHOOTER_ANIMATION_FROM &&
        Game_Var(self, VAR_attack_count) < SHOOTER_ATTACK_END)
    {
        Game_Var(self, VAR_attack_anim) += SHOOTER_ANIMATION_RATE;
        Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_attack_anim));
    }
    else
        Game_SetBuiltin(self, BV_image_index, 0);
    GameValue& anim = Game_Var(self, VAR_anim);
    anim += slow;
    if (anim > SHOOTER_GLINT_CYCLE) anim = 0;
    Game_Var(self, VAR_huwahuwa_round) += slow;
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Game_Sin360(self, other, Game_Var(self, VAR_huwahuwa_round)) *
                            GameValue(SHOOTER_BOB));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}

void psl_Object_QVenemy_0_90_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, SHOOTER_FRAME);
}
