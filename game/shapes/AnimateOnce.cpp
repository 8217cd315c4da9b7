// The play-once effect's step: pause gate, slow-motion rate, end at the last frame.
#include "game/shapes/AnimateOnce.h"

#include "game/runtime/Game_Runtime.h"

bool Game_AnimateOnce(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_pause_code, self, other)) return false;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        Game_Call(self, other, FN_instance_destroy);
    return true;
}
