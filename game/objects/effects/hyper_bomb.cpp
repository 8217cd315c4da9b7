// The white flash of a boss's defeat: a filled white rectangle that opens as a thin slit to the
// full screen height, widens to the whole screen and fades out, while the screen shakes every
// sixth step with a strength falling from 10. Its pace is fixed in steps: no pause, time stop
// or slow motion holds it.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int OPEN_FULL = 90; // both opening angles end at 90 degrees
constexpr int HEIGHT_STEP = 10, WIDTH_STEP = 5;
constexpr int WIDTH_START = 10;
constexpr int ALPHA_START = 100;
constexpr int SHAKE_START = 10;
constexpr int SHAKE_PERIOD_RESET = -5; // a shake every sixth step
constexpr int HALF_WIDTH = 640, HALF_HEIGHT = 360;
constexpr int WHITE = 16777215;
constexpr double PERCENT = 0.01;
} // namespace

GAME_PRECREATE_INHERITED(hyper_bomb)

void psl_Object_hyper_bomb_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_xscale) = WIDTH_START;
    Game_Var(self, VAR_yscale) = 0;
    Game_Var(self, VAR_alpha) = ALPHA_START;
    Game_Var(self, VAR_shake_count) = 0;
    Game_Var(self, VAR_shake_size) = SHAKE_START;
}

void psl_Object_hyper_bomb_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // One phase a step, the first that is not done: height, width, fade; then the end (the
    // shake below still runs in that step).
    if (Game_Var(self, VAR_yscale) < OPEN_FULL)
        Game_Var(self, VAR_yscale) += HEIGHT_STEP;
    else if (Game_Var(self, VAR_xscale) < OPEN_FULL)
        Game_Var(self, VAR_xscale) += WIDTH_STEP;
    else if (Game_Var(self, VAR_alpha) > 0)
        Game_Var(self, VAR_alpha) -= 1;
    else
        Game_Call(self, other, FN_instance_destroy);

    Game_Var(self, VAR_shake_count) += 1;
    if (Game_Var(self, VAR_shake_count) >= 1)
    {
        Game_Var(self, VAR_shake_count) = SHAKE_PERIOD_RESET;
        Game_Script(psl_Script_window_shake, self, other, Game_Var(self, VAR_shake_size));
        if (Game_Var(self, VAR_shake_size) > 0) Game_Var(self, VAR_shake_size) -= 1;
    }
}

void psl_Object_hyper_bomb_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    Game_Call(self, other, FN_draw_set_alpha, Game_Var(self, VAR_alpha) * PERCENT);
    const GameValue w =
        (GameValue(1) - Game_Script(psl_Script_cos360, self, other, Game_Var(self, VAR_xscale))) * HALF_WIDTH;
    const GameValue h =
        (GameValue(1) - Game_Script(psl_Script_cos360, self, other, Game_Var(self, VAR_yscale))) *
        HALF_HEIGHT;
    const GameValue x = Game_Builtin(self, BV_x), y = Game_Builtin(self, BV_y);
    Game_Call(self, other, FN_draw_rectangle, x - w, y - h, x + w, y + h, false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
