// Start-table rows that take self's place when the row is reached: a Create that keeps where
// it was made (its rest point, its start, its anchor) lists `{VAR_..., 0,
// GameStartKind::Computed, Game_StartX}` instead of a function of its own.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Self's `x`.
GameValue Game_StartX(CInstance* self, CInstance* other);
// Self's `y`.
GameValue Game_StartY(CInstance* self, CInstance* other);
