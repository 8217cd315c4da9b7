// The sword knife's trail: the last 17 places and angles of the blade, newest first.
#include "game/objects/weapons/SordKnife.h"

namespace
{
// The trail keeps this step's entry and the 16 before it.
constexpr int SORD_TRAIL_LAST = 16;

void SordRememberIn(CInstance* self, CInstance* other, GameVariable history, const GameValue& value)
{
    GameValue& past = Game_Var(self, history);
    past = Game_Script(psl_Script_array_shift, self, other, past, 0, SORD_TRAIL_LAST);
    Game_SetElement(past, 0, value);
}
} // namespace

void SordKnife_Remember(CInstance* self, CInstance* other)
{
    SordRememberIn(self, other, VAR_afterarray_x, Game_X(self));
    SordRememberIn(self, other, VAR_afterarray_y, Game_Y(self));
    SordRememberIn(self, other, VAR_afterarray_a, Game_Builtin(self, BV_image_angle));
}
