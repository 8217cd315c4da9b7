// The flash boss 0_1a sets at the middle of the view: drawn added to what lies below, it widens
// from 1.025 to 1.5 times its size while it fades out over 20 steps at a fixed pace, and is gone
// in the 21st.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double FLASH_FADE = 0.05;
constexpr double FLASH_WIDEST = 1.5;
constexpr double FLASH_WIDEN = 0.5;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;
} // namespace

void psl_Object_salwe_nusa_9_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_alpha) = 1;
}

GAME_PRECREATE_INHERITED(salwe_nusa_9)

void psl_Object_salwe_nusa_9_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;

    GameValue& alpha = Game_Var(self, VAR_alpha);
    if (alpha > 0)
        alpha -= FLASH_FADE;
    else
        Game_Call(self, other, FN_instance_destroy);
    const GameValue left = Game_Var(self, VAR_alpha);
    Game_SetBuiltin(self, BV_image_alpha, left);
    const GameValue size = GameValue(FLASH_WIDEST) - left * FLASH_WIDEN;
    Game_SetBuiltin(self, BV_image_xscale, size);
    Game_SetBuiltin(self, BV_image_yscale, size);
}

void psl_Object_salwe_nusa_9_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
    Game_Call(self, other, FN_draw_self);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}
