// The start values the bosses' Create tables compute alike (besides their own place, which
// Game_StartX and Game_StartY give): a copy of its hit points as set just before, the first
// wait of its looping sound (10 to 20 steps) and the poses its animation starts from (the asked
// one, and the shown one copied from it).
#pragma once

#include <cstddef>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/EnemyRecord.h"

// A boss's record: the standard enemy record without rows of its own, then, under the debug
// flag `boss_hp1`, a single hit point; its start values follow.
void BossStart_Record(CInstance* self, CInstance* other, const EnemyStats& stats);

// `enemy_hp` as the record has just set it.
GameValue BossStart_HitPoints(CInstance* self, CInstance* other);
// random_range(10, 20).
GameValue BossStart_SoundRange(CInstance* self, CInstance* other);
// `sprite_anim` (the asked pose) and `anim` (the pose shown), as set by the rows before.
GameValue BossStart_AskedLook(CInstance* self, CInstance* other);
GameValue BossStart_ShownLook(CInstance* self, CInstance* other);

// The animation tables the bosses' Create writes after their start values: `animloop`, a row
// (sprite, frame it loops back to, pace) per looping pose, and `animchan`, a row (sprite, the
// sprite it chains to) per pose that hands over at its end.
template <class T, size_t N> void BossStart_AnimationLoops(CInstance* self, const T (&rows)[N][3])
{
    for (size_t row = 0; row < N; ++row)
        for (int32_t column = 0; column < 3; ++column)
            Game_SetElement(Game_Var(self, VAR_animloop), Game_Index(static_cast<int32_t>(row), column),
                            rows[row][column]);
}
template <class T> void BossStart_AnimationLoop(CInstance* self, const T (&row)[3])
{
    const T rows[1][3] = {{row[0], row[1], row[2]}};
    BossStart_AnimationLoops(self, rows);
}
template <class T, size_t N> void BossStart_AnimationChains(CInstance* self, const T (&rows)[N][2])
{
    for (size_t row = 0; row < N; ++row)
        for (int32_t column = 0; column < 2; ++column)
            Game_SetElement(Game_Var(self, VAR_animchan), Game_Index(static_cast<int32_t>(row), column),
                            rows[row][column]);
}
