// The gate and the look of the points that stand in a stage room.
#include "game/shapes/StandingPoint.h"

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
// Drawn only within this far outside the view, both ways.
constexpr int STANDING_DRAW_MARGIN = 128;
} // namespace

bool Game_StandingPointGate(CInstance* self, CInstance* other, double hmargin, double vmargin)
{
    if (Game_Script(psl_Script_frameout, self, other, hmargin, vmargin)) return false;
    if (Game_StepHeld(self, other)) return false;
    Game_SetBuiltin(self, BV_image_speed, 1);
    return true;
}

void Game_DrawStandingPoint(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_frameout, self, other, STANDING_DRAW_MARGIN, STANDING_DRAW_MARGIN)) return;
    Game_DrawSelfTinted(self, other);
}
