// The boss's surging bolt: it leaves along `set_dir` at 3 pixels a step and slows by 0.1 a step;
// once slower than 1 it surges, speeding up by 1 a step to about 9 and stretching along its
// path. It leaves a spark near its path every seventh step. A set tile 5 pixels ahead, or a
// hit on the player, stops it in a burst with a small vertical shake; it goes at the burst's
// last frame.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyBaseStats BOLT_STATS = {20, 22, 2, 1, 1, ENEMY_CONTACT_ONLY};
constexpr GameStartValue BOLT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_move_speed, 3},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
};
constexpr int BOLT_FAR_X = 320;
constexpr int BOLT_FAR_Y = 180;
// A set tile this far ahead of the moved position bursts it.
constexpr int BOLT_TILE_REACH = 5;
constexpr int BOLT_BURST_LOOK = 226;
constexpr int BOLT_SHAKE = 2;
// Slowing by 0.1 a step until below 1, then surging by 1 a step while below 8, stretched
// along its path by 0.07 and thinned across it by 0.06 per pixel of speed.
constexpr double BOLT_BRAKING = 0.1;
constexpr int BOLT_SURGE_FROM = 1;
constexpr int BOLT_SURGE = 1;
constexpr int BOLT_TOP_SPEED = 8;
constexpr double BOLT_STRETCH = 0.07;
constexpr double BOLT_THIN = 0.06;
// A spark when the count passes 1: a ring within 16 pixels, 5 depth behind, turned by a
// whole number of degrees from 0 to 360; the count starts again from -5.
constexpr int BOLT_SPARK_ABOVE = 1;
constexpr int BOLT_SPARK_RESTART = -5;
constexpr int BOLT_SPARK_SPREAD = 16;
constexpr int BOLT_SPARK_BEHIND = 5;
constexpr int BOLT_SPARK_LOOK = 385;
constexpr int BOLT_SPARK_TURNS = 4;
constexpr int BOLT_QUARTER_TURN = 90;
// Its look points along its heading: the sprite's angle is the heading less a quarter turn.
constexpr int BOLT_ANGLE_FROM_HEADING = 90;
constexpr double BOLT_HALF_FRAME = 0.5;
constexpr int BOLT_GRAZE = 48;

void BoltBurst(CInstance* self)
{
    Game_Var(self, VAR_des_anim) = 1;
    Game_SetBuiltin(self, BV_sprite_index, BOLT_BURST_LOOK);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, BOLT_SHAKE);
    Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
}

void BoltSpeed(CInstance* self)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (Game_Var(self, VAR_second_speed))
    {
        if (speed < BOLT_TOP_SPEED) speed += GameValue(BOLT_SURGE) * slow;
        if (Game_Var(self, VAR_des_anim)) return;
        Game_SetBuiltin(self, BV_image_yscale, 1 - speed * BOLT_THIN);
        Game_SetBuiltin(self, BV_image_xscale, 1 + speed * BOLT_STRETCH);
        return;
    }
    speed -= GameValue(BOLT_BRAKING) * slow;
    if (speed < BOLT_SURGE_FROM) Game_Var(self, VAR_second_speed) = 1;
}

void BoltSpark(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_effect_count);
    count += GameValue(1) * Game_Global(VAR_slow_speed);
    if (!(count > BOLT_SPARK_ABOVE)) return;
    const GameValue dx = Game_Call(self, other, FN_random_range, -BOLT_SPARK_SPREAD, BOLT_SPARK_SPREAD);
    const GameValue dy = Game_Call(self, other, FN_random_range, -BOLT_SPARK_SPREAD, BOLT_SPARK_SPREAD);
    const int32_t spark =
        Game_Make(self, other, Game_X(self) + dx, Game_Y(self) + dy,
                  Game_Builtin(self, BV_depth) + BOLT_SPARK_BEHIND, OBJ_pemrith_bullet_ring_ob);
    Game_SetBuiltinOn(spark, BV_sprite_index, BOLT_SPARK_LOOK);
    const GameValue turns = Game_Call(self, other, FN_random_range, 0, BOLT_SPARK_TURNS);
    Game_SetBuiltinOn(spark, BV_image_angle, Game_Call(self, other, FN_round, turns * BOLT_QUARTER_TURN));
    Game_Var(self, VAR_effect_count) = BOLT_SPARK_RESTART;
}
} // namespace

void psl_Object_QVenemy_0_31_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, BOLT_STATS, BOLT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_31)

void psl_Object_QVenemy_0_31_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    // Far off it is removed, and still finishes this step.
    Game_StepGateLeftView(self, other, BOLT_FAR_X, BOLT_FAR_Y);
    if (Game_Var(self, VAR_des_anim))
        Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    else
        Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed),
                         Game_Global(VAR_slow_speed));
    if (!Game_Var(self, VAR_des_anim) &&
        (Game_Var(self, VAR_atk_on) || Game_HeadingTileAhead(self, other, Game_Var(self, VAR_collision_Tiles),
                                                             Game_Var(self, VAR_set_dir), BOLT_TILE_REACH)))
        BoltBurst(self);
    if (Game_Var(self, VAR_des_anim))
    {
        Game_SetBuiltin(self, BV_image_xscale, 1);
        Game_SetBuiltin(self, BV_image_yscale, 1);
        if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - BOLT_HALF_FRAME)
            Game_Call(self, other, FN_instance_destroy);
    }
    BoltSpeed(self);
    BoltSpark(self, other);
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir) - BOLT_ANGLE_FROM_HEADING);
}

void psl_Object_QVenemy_0_31_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Script(psl_Script_mp_sweeper, self, other, BOLT_GRAZE);
}
