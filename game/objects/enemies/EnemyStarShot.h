// The star shots a boss throws: they leave along `set_dir`, brake, and once almost still turn
// once toward a point 32 pixels above the player and speed up along that fixed line; they
// burst on touching the player or a solid tile ahead, and trail stars and mist. The spinning
// shot shares their record and Draw, and their mist.
#pragma once

#include "game/runtime/Game_Runtime.h"

struct EnemyStarShot
{
    // A set tile this far ahead along the heading bursts it.
    int tileReach;
    // Once turned it speeds up by this much a step (times the slow-motion factor) while below
    // the top speed.
    double acceleration;
    double topSpeed;
    // Whether its turn is held within 20 degrees of straight down.
    bool dives;
    // Whether its burst leaves a pillar where it bursts, with a sound.
    bool leavesPillar;
    // Whether its trail's mist is drawn at half size.
    bool halfMist;
};

void EnemyStarShot_Step(CInstance* self, CInstance* other, const EnemyStarShot& shot);
// The Draw: the sprite as it stands, then the graze.
void EnemyStarShot_Draw(CInstance* self, CInstance* other);
// One puff of mist within 4 pixels of self, 5 depth behind it, at half size when asked.
void EnemyStarShot_Mist(CInstance* self, CInstance* other, bool halfSize);
