// The white copy of a drawing: what `draw` draws between fog switched on in white (from 0 to 1,
// so every pixel the cameras see takes the colour and keeps its alpha) and fog switched off.
#pragma once

#include "game/runtime/Game_Runtime.h"

constexpr int GAME_WHITE = 16777215;

template <class Draw> void Game_WhiteCopy(CInstance* self, CInstance* other, Draw&& draw)
{
    Game_Call(self, other, FN_gpu_set_fog, true, GAME_WHITE, 0, 1);
    draw();
    Game_Call(self, other, FN_gpu_set_fog, false, GAME_WHITE, 0, 0);
}
