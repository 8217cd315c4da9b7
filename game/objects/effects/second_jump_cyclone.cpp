// The whirl under the player's second jump: it loops its first sprite for at least 10
// time-scaled steps, switches to the second at the end of a loop and ends with the second's
// last frame. No pause gate. A whirl showing any other sprite never ends.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int SPRITE_LOOP = 620, SPRITE_END = 621;
constexpr int LOOP_STEPS = 10;
constexpr double END_MARGIN = 0.5;
constexpr double XSCALE_LOW = 0.3, XSCALE_HIGH = 0.5;
constexpr double YSCALE = 0.25;
constexpr double START_FRAME_TOP = 7.9; // a start frame from 0 to 7

bool AtLoopEnd(CInstance* self)
{
    return Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - END_MARGIN;
}
} // namespace

GAME_PRECREATE_INHERITED(second_jump_cyclone)

void psl_Object_second_jump_cyclone_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
    Game_SetBuiltin(self, BV_image_xscale, Game_Call(self, other, FN_random_range, XSCALE_LOW, XSCALE_HIGH));
    Game_SetBuiltin(self, BV_image_yscale, YSCALE);
    Game_SetBuiltin(
        self, BV_image_index,
        Game_Call(self, other, FN_floor, Game_Call(self, other, FN_random_range, 0, START_FRAME_TOP)));
}

void psl_Object_second_jump_cyclone_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_count) += Game_Global(VAR_slow_speed);
    if (!(Game_Var(self, VAR_count) >= LOOP_STEPS)) return;
    // The switch keeps the frame, so both tests may pass in one step.
    if (Game_Builtin(self, BV_sprite_index) == SPRITE_LOOP && AtLoopEnd(self))
        Game_SetBuiltin(self, BV_sprite_index, SPRITE_END);
    if (Game_Builtin(self, BV_sprite_index) == SPRITE_END && AtLoopEnd(self))
        Game_Call(self, other, FN_instance_destroy);
}
