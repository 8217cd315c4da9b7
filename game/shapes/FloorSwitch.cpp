// The floor-switch plate's step.
#include "game/shapes/FloorSwitch.h"

namespace
{
// The strip above the plate's origin that finds the player's feet.
constexpr int PLATE_HALF_WIDTH = 13;
constexpr int PLATE_STRIP = 8;
// The plate moves by this share of the time scale a step.
constexpr double PLATE_PACE = 0.5;
} // namespace

void Game_FloorSwitchPlate(CInstance* self, CInstance* other)
{
    GameValue& pressed = Game_Var(self, VAR_switch_y);
    GameValue& carry = Game_Var(self, VAR_y_move);
    const GameValue pace = Game_Global(VAR_slow_speed) * PLATE_PACE;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const bool feet =
        Game_Call(self, other, FN_collision_rectangle, x - PLATE_HALF_WIDTH, y - PLATE_STRIP,
                  x + PLATE_HALF_WIDTH, y, Game_Object(OBJ_player_under), false, false) != TARGET_NOONE;
    const bool standing = feet && Game_VarOf(Game_Object(OBJ_player), VAR_ground_D) == 0;
    if (standing)
    {
        if (pressed < FLOOR_SWITCH_DEPTH)
        {
            pressed += pace;
            carry = pace;
        }
    }
    else if (pressed > 0)
    {
        pressed -= pace;
        carry = 0;
    }
    // Kept within its travel both ways, also when the player is away.
    if (pressed >= FLOOR_SWITCH_DEPTH) pressed = FLOOR_SWITCH_DEPTH;
    if (pressed <= 0) pressed = 0;
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_kiteny) + pressed);
}
