// A fragment of the stage-5 boss's broken wand: it bursts out along a random direction at
// least 45 degrees from straight down (squeezed across, stretched up and down), slowing to a
// stop over 20 steps, while it rises or falls under a growing speed, sways and flutters (its
// horizontal scale swinging through 0) and turns. No pause or time stop holds it; slow motion
// slows only its fall, sway and flutter. It lives until the room ends. The room draws it.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr double BURST = 10, BURST_LOSS = 0.5;
constexpr double BURST_ACROSS = 0.7, BURST_ALONG = 1.2;
constexpr double FALL_GROWTH = 0.075, FALL_MAX = 1;
constexpr double SWAY = 1.5, SWAY_RATE = 4;
constexpr double FLUTTER = 0.5, FLUTTER_RATE = 4;

GameValue Random(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}
} // namespace

void psl_Object_nusa_hahen_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_first_move) = BURST;
    Game_Var(self, VAR_first_dir) = Random(self, other, 45, 315);
    Game_Var(self, VAR_drop_count) = Random(self, other, 0, 360);
    Game_Var(self, VAR_drop_rot) = Random(self, other, -3, 3);
    Game_Var(self, VAR_drop_random) = Random(self, other, 0, 360);
    Game_Var(self, VAR_gravity_C) = Random(self, other, -2.5, 1);
    Game_SetBuiltin(self, BV_image_angle, Random(self, other, 0, 360));
}

GAME_PRECREATE_INHERITED(nusa_hahen)

void psl_Object_nusa_hahen_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& burst = Game_Var(self, VAR_first_move);
    if (burst > 0) burst -= GameValue(BURST_LOSS);
    const GameValue direction = Game_Var(self, VAR_first_dir), speed = Game_Var(self, VAR_first_move);
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) + Game_Script(psl_Script_sin360, self, other, direction) * speed *
                                       GameValue(BURST_ACROSS));
    Game_SetBuiltin(self, BV_y,
                    Game_Y(self) + Game_Script(psl_Script_cos360, self, other, direction) * speed *
                                       GameValue(BURST_ALONG));
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_drop_count) += slow;
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_drop_rot));
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < FALL_MAX) fall += GameValue(FALL_GROWTH);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C) * slow);
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) +
                        Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_drop_random)) *
                            GameValue(SWAY) * slow);
    Game_Var(self, VAR_drop_random) += GameValue(SWAY_RATE) * slow;
    Game_SetBuiltin(self, BV_image_xscale,
                    GameValue(FLUTTER) *
                        Game_Script(psl_Script_cos360, self, other,
                                    GameValue(FLUTTER_RATE) * Game_Var(self, VAR_drop_count)));
}
