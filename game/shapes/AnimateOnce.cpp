// The play-once effect's step: pause gate, slow-motion rate, end at the last frame.
#include "game/shapes/AnimateOnce.h"

#include "game/runtime/Game_Runtime.h"

bool Game_AnimateOnce(CInstance* self, CInstance* other, const GameAnimateOnce& how)
{
    if (how.pauseGate && Game_Script(psl_Script_pause_code, self, other)) return false;
    if (how.slowMotion) Game_Script(psl_Script_slow_motion, self, other);
    Game_AnimateOnceEnd(self, other, how.endMargin);
    return true;
}

void Game_AnimateOnceEnd(CInstance* self, CInstance* other, double endMargin)
{
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - endMargin)
        Game_Call(self, other, FN_instance_destroy);
}
