// The time-stop tint: while the player's time stop is on (the player's `pause`; no player
// reads as off) the world's objects draw through shader 1, the time-stop shader, and reset
// the shader after, so later draws are plain.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The shader the world is drawn through while time is stopped.
constexpr int GAME_TIME_STOP_SHADER = 1;

// Whether the player's time stop is on now.
bool Game_TimeStopOn();

// Runs `draw` between shader_set(1) and shader_reset() while the time stop is on, plainly
// otherwise; the time stop is read once, before the draw.
template <class Draw>
void Game_TimeStopTinted(CInstance* self, CInstance* other, Draw&& draw)
{
    const bool tinted = Game_TimeStopOn();
    if (tinted) Game_Call(self, other, FN_shader_set, GAME_TIME_STOP_SHADER);
    draw();
    if (tinted) Game_Call(self, other, FN_shader_reset);
}

// The caller's own sprite, frame, place, scales and angle, in white at full alpha, through the
// tint.
void Game_DrawSelfTinted(CInstance* self, CInstance* other);
