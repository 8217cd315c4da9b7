// The missiles a boss launches: they fly straight along their angle `set_dir` (heading
// `set_dir` - 90, the sprite turned by `set_dir`) and burst once their body has hurt the
// player or, for those that read the tiles, a solid tile lies ahead. The burst shakes the
// screen, leaves a ring and, above water, splashes it. Level fliers trail smoke; the player
// can graze them.
#pragma once

#include "game/runtime/Game_Runtime.h"

struct EnemyMissile
{
    // Pixels a step at full speed.
    double speed;
    // Whether it reads the tiles ahead (then its burst also splashes water below it).
    bool readsTiles;
    // The smoke trail's sprite.
    int smokeSprite;
    // The graze radius of its Draw.
    int grazeRadius;
};

void EnemyMissile_Step(CInstance* self, CInstance* other, const EnemyMissile& missile);
void EnemyMissile_Draw(CInstance* self, CInstance* other, const EnemyMissile& missile);
