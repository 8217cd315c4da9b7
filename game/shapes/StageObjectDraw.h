// The draw that the stage's still objects and characters share: nothing is drawn while the
// object's box lies wholly outside the view widened by 128 pixels on every side; otherwise the
// draw is made, through the time-stop shader while time is stopped.
#pragma once

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/TimeStopTint.h"

// How far outside the view an object is still drawn, on every side.
constexpr int GAME_STAGE_OBJECT_DRAW_MARGIN = 128;

// Whether the caller's box lies wholly outside the view widened by the margin.
inline bool Game_StageObjectOutOfView(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_frameout, self, other, GAME_STAGE_OBJECT_DRAW_MARGIN,
                       GAME_STAGE_OBJECT_DRAW_MARGIN)
        .Bool();
}

// Runs `draw` unless the caller is out of the widened view, tinted as the time stop asks.
template <class Draw> void Game_StageObjectDraw(CInstance* self, CInstance* other, Draw&& draw)
{
    if (Game_StageObjectOutOfView(self, other)) return;
    Game_TimeStopTinted(self, other, draw);
}

// The caller drawn as itself (Game_DrawSelfTinted) unless it is out of the widened view.
inline void Game_StageObjectDrawSelf(CInstance* self, CInstance* other)
{
    if (Game_StageObjectOutOfView(self, other)) return;
    Game_DrawSelfTinted(self, other);
}
