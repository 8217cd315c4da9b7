// The mouse tracker `tap`: an invisible instance that follows the pointer and counts the steps
// the left button has been held. Readers take a count of 1 as a click and write 2 once they
// have acted on it, so one click is never taken twice; while the button stays held the count
// goes on from whatever a reader wrote.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int TAP_LEFT_BUTTON = 1;
} // namespace

void psl_Object_tap_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_tap_count) = 0;
}

void psl_Object_tap_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_mouse_x));
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_mouse_y));
    GameValue& count = Game_Var(self, VAR_tap_count);
    if (Game_Call(self, other, FN_mouse_check_button, TAP_LEFT_BUTTON))
        count += 1;
    else
        count = 0;
    Game_SetBuiltin(self, BV_image_alpha, 0);
}

GAME_PRECREATE_INHERITED(tap)
