// The breakable figure's shards: each flies up at a random speed, drifts sideways, spins and
// falls under a constant pull, at full speed even in slow motion, until it is found below the
// view's bottom edge. It keeps one frame all its life. And the homing target, which takes no
// part in play: it removes itself in its first step, before it is ever drawn.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double SHARD_PULL = 0.1;
// A shard turns 9 degrees a step, give or take its own offset of up to 2.
constexpr int SHARD_TURN = 9;

GameValue Between(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}
GameValue ShardRise(CInstance* self, CInstance* other)
{
    return Between(self, other, -2, -4);
}
GameValue ShardDrift(CInstance* self, CInstance* other)
{
    return Between(self, other, -0.5, 0.5);
}
GameValue ShardSpinSense(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Between(self, other, 0, 1));
}
GameValue ShardSpinOffset(CInstance* self, CInstance* other)
{
    return Between(self, other, -2, 2);
}
GameValue ShardFrame(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Between(self, other, 0, 3));
}

constexpr GameStartValue SHARD_START_VALUES[] = {
    {VAR_gravity_C, 0, GameStartKind::Computed, ShardRise},
    {VAR_gravity_X, 0, GameStartKind::Computed, ShardDrift},
    {VAR_rot_dir, 0, GameStartKind::Computed, ShardSpinSense},
    {VAR_rot_random, 0, GameStartKind::Computed, ShardSpinOffset},
    {VAR_image_numb, 0, GameStartKind::Computed, ShardFrame},
};
} // namespace

void psl_Object_sigaraki_hahen_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, std::span(SHARD_START_VALUES).first(2));
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetStartValues(self, other, std::span(SHARD_START_VALUES).subspan(2));
}

GAME_PRECREATE_INHERITED(sigaraki_hahen_ob)

void psl_Object_sigaraki_hahen_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    // Only for the animation speed, which the frame set below overrides: the motion is not
    // slowed.
    Game_Script(psl_Script_slow_motion, self, other);

    GameValue& fall = Game_Var(self, VAR_gravity_C);
    fall += SHARD_PULL;
    // Below the view's bottom edge, measured before this step's move; the step runs on.
    if (Game_Y(self) > Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + GAME_VIEW_HEIGHT)
        Game_Call(self, other, FN_instance_destroy);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + fall);
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_gravity_X));
    const GameValue turn = GameValue(SHARD_TURN) + Game_Var(self, VAR_rot_random);
    const GameValue angle = Game_Builtin(self, BV_image_angle);
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_rot_dir) == 0 ? angle + turn : angle - turn);
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_image_numb));
}

GAME_PRECREATE_INHERITED(homing_target)

void psl_Object_homing_target_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_instance_destroy);
}
