// The arena bosses' glide toward their target point, their trail and their floor smoke.
#include "game/shapes/ArenaBoss.h"

#include <cmath>

namespace
{
// The wanted speed is this share of the way still to go; below it the speed gains these
// amounts a step (times the slow-motion rate).
constexpr double GLIDE_PULL = 0.02;
constexpr double GLIDE_GAIN_X = 0.1;
constexpr double GLIDE_GAIN_Y = 0.05;
// The puffs stand this far to each side of the boss and above the floor, and are half size.
constexpr int PUFF_SHAKE = 2;
constexpr double PUFF_APART = 5;
constexpr double PUFF_ABOVE_FLOOR = 5;
constexpr int PUFF_DEPTH = 330;
constexpr double PUFF_SCALE = 0.5;

void TrailEntry(CInstance* self, CInstance* other, GameVariable trail, const GameValue& value, int last)
{
    GameValue& past = Game_Var(self, trail);
    past = Game_Script(psl_Script_array_shift, self, other, past, 0, last);
    Game_SetElement(past, 0, value);
}

void GlideEase(GameValue& velocity, const GameValue& wanted, double gain, const GameValue& slow)
{
    if (GameValue(std::fabs(velocity.Real())) < GameValue(std::fabs(wanted.Real())))
    {
        if (wanted < 0) velocity -= GameValue(gain) * slow;
        if (wanted > 0) velocity += GameValue(gain) * slow;
    }
    else
        velocity = wanted;
}
} // namespace

void Boss_GlideSteer(CInstance* self)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue tx = Game_Var(self, VAR_dis_space_x) + Game_Var(self, VAR_move_dis_x);
    if (tx < Game_Var(self, VAR_x_set_left)) tx = Game_Var(self, VAR_x_set_left);
    if (tx > Game_Var(self, VAR_x_set_right)) tx = Game_Var(self, VAR_x_set_right);
    GlideEase(Game_Var(self, VAR_move_x), (tx - Game_Var(self, VAR_temp_x)) * GameValue(GLIDE_PULL),
              GLIDE_GAIN_X, slow);
    GlideEase(Game_Var(self, VAR_move_y),
              (Game_Var(self, VAR_move_dis_y) - Game_Var(self, VAR_temp_y)) * GameValue(GLIDE_PULL),
              GLIDE_GAIN_Y, slow);
}

void Boss_RecordTrail(CInstance* self, CInstance* other, int last)
{
    TrailEntry(self, other, VAR_afterarray_x, Game_X(self), last);
    TrailEntry(self, other, VAR_afterarray_y, Game_Y(self), last);
}

void Boss_FloorPuffs(CInstance* self, CInstance* other)
{
    Game_Script(psl_Script_window_shake, self, other, PUFF_SHAKE);
    const GameValue y = Game_Var(self, VAR_y_set_bottom) - GameValue(PUFF_ABOVE_FLOOR);
    const int32_t first =
        Game_Make(self, other, Game_X(self) + GameValue(PUFF_APART), y, PUFF_DEPTH, OBJ_tracing_smoke);
    const int32_t second =
        Game_Make(self, other, Game_X(self) - GameValue(PUFF_APART), y, PUFF_DEPTH, OBJ_tracing_smoke);
    Game_SetVarOn(first, VAR_set_dir, 0);
    Game_SetVarOn(second, VAR_set_dir, 1);
    for (int32_t puff : {first, second})
    {
        Game_SetBuiltinOn(puff, BV_image_xscale, PUFF_SCALE);
        Game_SetBuiltinOn(puff, BV_image_yscale, PUFF_SCALE);
    }
    Game_Var(self, VAR_air_smoke) = 0;
}
