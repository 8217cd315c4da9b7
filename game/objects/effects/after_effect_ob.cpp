// The dash's after-image: a copy of the player's body that the dash leaves behind, holding the
// frame it was given and fading from half alpha to nothing over 20 steps. The pause holds the
// fading; the player's time stop does not. The engine draws it the ordinary way.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr double AFTERIMAGE_FADE = 0.025;
} // namespace

GAME_PRECREATE_INHERITED(after_effect_ob)

void psl_Object_after_effect_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_SetBuiltin(self, BV_image_alpha, Game_Builtin(self, BV_image_alpha) - AFTERIMAGE_FADE);
    if (Game_Builtin(self, BV_image_alpha) <= 0) Game_Call(self, other, FN_instance_destroy);
}
