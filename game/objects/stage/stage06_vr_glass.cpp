// The glass cover of the boss-rush start pad: while `close` is set it slides down one pixel a
// step to 64 below where the room placed it, and back up while it is clear, with sound 38 as
// a closing starts, sound 67 as it ends, and both as an opening starts from fully closed. It
// runs every step, paused or not, and the room draws its sprite.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int DEPTH = 101;
constexpr double TRAVEL = 64;
constexpr int SOUND_SLIDE = 38, SOUND_SHUT = 67;
} // namespace

GAME_PRECREATE_INHERITED(stage06_vr_glass)

void psl_Object_stage06_vr_glass_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_close) = 0;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_temp_y) = Game_Y(self);
}

void psl_Object_stage06_vr_glass_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, DEPTH);
    GameValue& count = Game_Var(self, VAR_count);
    if (Game_Var(self, VAR_close))
    {
        if (count == 0) Game_Sound(self, other, SOUND_SLIDE);
        if (count < TRAVEL)
        {
            count += 1;
            if (count == TRAVEL) Game_Sound(self, other, SOUND_SHUT);
        }
    }
    else
    {
        if (count == TRAVEL)
        {
            Game_Sound(self, other, SOUND_SHUT);
            Game_Sound(self, other, SOUND_SLIDE);
        }
        if (count > 0) count -= 1;
    }
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_temp_y) + count);
}
