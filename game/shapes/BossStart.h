// The start values the bosses' Create tables compute alike: the boss's own place, a copy of its
// hit points as set just before, the first wait of its looping sound (10 to 20 steps) and the
// poses its animation starts from (the asked one, and the shown one copied from it).
#pragma once

#include "game/runtime/Game_StartValues.h"

GameValue BossStart_X(CInstance* self, CInstance* other);
GameValue BossStart_Y(CInstance* self, CInstance* other);
// `enemy_hp` as the record has just set it.
GameValue BossStart_HitPoints(CInstance* self, CInstance* other);
// random_range(10, 20).
GameValue BossStart_SoundRange(CInstance* self, CInstance* other);
// `sprite_anim` (the asked pose) and `anim` (the pose shown), as set by the rows before.
GameValue BossStart_AskedLook(CInstance* self, CInstance* other);
GameValue BossStart_ShownLook(CInstance* self, CInstance* other);
