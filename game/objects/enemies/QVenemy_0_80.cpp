// The cats' breath shot: it flies off along the heading its creator gives, slowing by 0.2 a
// slowed step to a stop, turned to that heading and sinking a depth a step, plays its
// animation once and goes at its end, leaving at most one puff of mist from its 15th step.
// Weapons pass through it; touching it hurts.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyStats BREATH_STATS = {20, ENEMY_SHOT_ID, 33, 2, nullptr, 1, 2, ENEMY_CONTACT_ONLY};

GameValue BreathMistDelay(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -100, 0);
}

constexpr GameStartValue BREATH_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_set_speed, 7},
    {VAR_fire_random, 0, GameStartKind::Computed, BreathMistDelay},
};
constexpr EnemyShotFrame BREATH_FRAME = {};
constexpr double BREATH_SLOWING = 0.2;
// The mist: once its counter reaches 15, within 24 pixels, 20 depths in front; then never again.
constexpr int BREATH_MIST_AT = 15;
constexpr int BREATH_MIST_SPREAD = 24;
constexpr int BREATH_MIST_DEPTH = 20;
constexpr int BREATH_MIST_SPRITE = 556;
constexpr int BREATH_MIST_NEVER = -1000;
} // namespace

void psl_Object_QVenemy_0_80_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, BREATH_STATS, BREATH_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_80)

void psl_Object_QVenemy_0_80_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, BREATH_FRAME)) return;
    Game_StepGateLeftView(self, other, ENEMY_SHOT_FAR_X, ENEMY_SHOT_FAR_Y);
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue step = Game_Var(self, VAR_set_speed) * slow;
    Game_HeadingMove(self, other, heading, step);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    if (speed > 0) speed -= GameValue(BREATH_SLOWING) * slow;
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir));
    Game_SetBuiltin(self, BV_depth, Game_Builtin(self, BV_depth) + GameValue(1));
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - GameValue(0.5))
        Game_Call(self, other, FN_instance_destroy);
    GameValue& count = Game_Var(self, VAR_fire_random);
    count += 1;
    if (count < BREATH_MIST_AT) return;
    const GameValue x =
        Game_X(self) + Game_Call(self, other, FN_random_range, -BREATH_MIST_SPREAD, BREATH_MIST_SPREAD);
    const GameValue y =
        Game_Y(self) + Game_Call(self, other, FN_random_range, -BREATH_MIST_SPREAD, BREATH_MIST_SPREAD);
    const int32_t mist =
        Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) - GameValue(BREATH_MIST_DEPTH),
                  OBJ_koveth_after_mist);
    Game_SetBuiltinOn(mist, BV_sprite_index, BREATH_MIST_SPRITE);
    const GameValue side = Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1));
    Game_SetBuiltinOn(mist, BV_image_xscale, (side - GameValue(0.5)) * GameValue(2));
    Game_Var(self, VAR_fire_random) = BREATH_MIST_NEVER;
}

void psl_Object_QVenemy_0_80_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
