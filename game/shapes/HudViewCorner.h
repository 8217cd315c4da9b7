// The view's top-left corner as the HUD stores it in its draw (`gauge`'s `xx` and `yy`): where
// the stages' scenery, clouds and scenes place themselves. A room without the HUD reads the
// room's own corner (0, 0).
#pragma once

#include "game/runtime/Game_Runtime.h"

inline GameValue Game_HudViewX()
{
    return Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
}
inline GameValue Game_HudViewY()
{
    return Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
}
