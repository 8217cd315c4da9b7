// A bubble that a water current releases: it drifts with the current's speed and fades in and
// out along a half sine over a stretch of its path twice the current's half width, then goes.
// The engine draws it with the frame its creator picked; nothing moves while the game is
// paused or time is stopped.
#include "game/runtime/Game_Runtime.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr GameStartValue BUBBLE_START_VALUES[] = {
    {VAR_alpha_rot, 0},
    {VAR_set_xvelo, 4},
    {VAR_set_alpha_life, 128},
    {VAR_set_random, 0},
};
// The life runs from 0 to this; the fade is a half turn of the sine over it.
constexpr double BUBBLE_LIFE_END = 100;
constexpr double BUBBLE_FADE_DEGREES = 180;
} // namespace

GAME_PRECREATE_INHERITED(water_bubble_ob)

void psl_Object_water_bubble_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetStartValues(self, other, BUBBLE_START_VALUES);
}

void psl_Object_water_bubble_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    GameValue& life = Game_Var(self, VAR_alpha_rot);
    // The alpha of the life so far, before this step's advance.
    Game_SetBuiltin(
        self, BV_image_alpha,
        Game_Script(psl_Script_sin360, self, other, GameValue(BUBBLE_FADE_DEGREES) * (life * 0.01)));
    const GameValue& speed = Game_Var(self, VAR_set_xvelo);
    const GameValue& offset = Game_Var(self, VAR_set_random);
    Game_SetBuiltin(self, BV_x, Game_X(self) + (speed + offset) * Game_Global(VAR_slow_speed));
    // The fade advances by the bubble's own speed, whatever the slow-motion rate.
    life += GameValue(BUBBLE_LIFE_END) / (Game_Var(self, VAR_set_alpha_life) * 2) *
            (Game_Call(self, other, FN_abs, speed) + offset);
    if (life >= BUBBLE_LIFE_END) Game_Call(self, other, FN_instance_destroy);
    Game_SetBuiltin(self, BV_image_speed, 0);
}
