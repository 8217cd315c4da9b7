// The flying enemies' hover point and bob.
#include "game/shapes/HoverPoint.h"

#include "game/shapes/Travel.h"

namespace
{
// The target wanders this far across and up or down around its place.
constexpr int HOVER_WANDER_X = 16;
constexpr int HOVER_WANDER_Y = 64;
// The wanted speed: this share of the way still to go.
constexpr double HOVER_SHARE = 0.02;
// The horizontal speed's gain a step.
constexpr double HOVER_GAIN_X = 0.1;
// The wander phase turns this many degrees a step.
constexpr int HOVER_WANDER_TURN = 2;
// The bob: sideways and up and down, up and down twice as fast.
constexpr int HOVER_BOB_X = 5;
constexpr int HOVER_BOB_Y = 10;
constexpr int HOVER_BOB_Y_RATE = 2;
} // namespace

void HoverPoint_Approach(CInstance* self, CInstance* other, GameValue& velocity, const GameValue& wanted,
                         const GameValue& gain, bool takeOverSlowed)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Call(self, other, FN_abs, velocity) < Game_Call(self, other, FN_abs, wanted))
    {
        if (wanted < 0) velocity -= gain * slow;
        if (wanted > 0) velocity += gain * slow;
    }
    else
        velocity = takeOverSlowed ? wanted * slow : wanted;
}

void HoverPoint_Steer(CInstance* self, CInstance* other, const HoverPoint& hover)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x);
    const GameValue py = Game_BuiltinOf(player, BV_y);
    const GameValue phase = Game_Var(self, VAR_random_r);
    Game_Var(self, VAR_move_dis_y) = py - hover.above + Game_Cos360(self, other, phase) * HOVER_WANDER_Y;
    const GameValue side =
        Game_Builtin(self, BV_image_xscale) == 1 ? GameValue(hover.side) : GameValue(-hover.side);
    Game_Var(self, VAR_move_dis_x) = px + side + Game_Sin360(self, other, phase) * HOVER_WANDER_X;

    const GameValue wantedX = (Game_Var(self, VAR_move_dis_x) - Game_Var(self, VAR_temp_x)) * HOVER_SHARE;
    HoverPoint_Approach(self, other, Game_Var(self, VAR_move_x), wantedX, HOVER_GAIN_X, hover.takeOverSlowed);
    const GameValue wantedY = (Game_Var(self, VAR_move_dis_y) - Game_Var(self, VAR_temp_y)) * HOVER_SHARE;
    HoverPoint_Approach(self, other, Game_Var(self, VAR_move_y), wantedY, hover.climb, hover.takeOverSlowed);
}

void HoverPoint_Drift(CInstance* self)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_random_r) += GameValue(HOVER_WANDER_TURN) * slow;
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_move_x) * slow;
    Game_Var(self, VAR_temp_y) += Game_Var(self, VAR_move_y) * slow;
}

GameValue HoverPoint_BobX(CInstance* self, CInstance* other)
{
    return Game_Sin360(self, other, Game_Var(self, VAR_huwahuwa_round)) * HOVER_BOB_X;
}

GameValue HoverPoint_BobY(CInstance* self, CInstance* other)
{
    return Game_Cos360(self, other, Game_Var(self, VAR_huwahuwa_round) * HOVER_BOB_Y_RATE) * HOVER_BOB_Y;
}
