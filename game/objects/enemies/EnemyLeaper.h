// The leaping ground enemies: they pace like the pacer, keeping their distance from the
// player, and at the end of each decision cycle, with her close, crouch and leap at her in a
// horizontal dash that ends on landing, leaving three fading afterimages. They splash into
// water. Each enemy gives the numbers that differ.
#pragma once

#include "game/shapes/EnemyRecord.h"

struct EnemyLeaper
{
    EnemyStats stats;
    // `gravity_P`, and `gravity_C` at take-off.
    double gravity;
    double takeOff;
    // The looks: standing, walking, leaping (frames: crouching, rising, falling).
    int stand, run, attack;
    // The dash moves this many times `move_speed` a step (and a wall pushes it back as far).
    double dashStrides;
    // The take-off sound; -1 for none.
    int takeOffSound;
    // What entering water pushes the surface by.
    double entryPush;
    // Leaving water: it splashes too, pushing the surface of the water it entered by this,
    // and keeps that water's object in `water_object`; 0 for a silent exit.
    double exitPush;
};

void EnemyLeaper_Create(CInstance* self, CInstance* other, const EnemyLeaper& leaper);
void EnemyLeaper_Step(CInstance* self, CInstance* other, const EnemyLeaper& leaper);
// The afterimages under the standard body.
void EnemyLeaper_Draw(CInstance* self, CInstance* other);
// For a leaper on another frame: what follows the body block in its Create (`gravity_P`, the
// three looks, the leap's state, the trail and the water flag), what follows the frame's
// gates in its Step, and the afterimages alone (no far-off test).
void EnemyLeaper_SetLeap(CInstance* self, CInstance* other, const EnemyLeaper& leaper);
void EnemyLeaper_Act(CInstance* self, CInstance* other, const EnemyLeaper& leaper);
// The same after the pacing's count and walk decision: the cycle's end, the leap, the dash, the
// walks, gravity, ceiling and floor, the facing, the trail and the water.
void EnemyLeaper_ActAfterPace(CInstance* self, CInstance* other, const EnemyLeaper& leaper);
void EnemyLeaper_DrawAfterimages(CInstance* self, CInstance* other);
// Releases the trail.
void EnemyLeaper_Destroy(CInstance* self);

// The pieces of the leapers' Step and Draw that a leaping enemy with a Step of its own shares:
// the trail's record (every trail one entry older, 16 at most, this step's values first), the
// water's splashes (entering pushes the surface under it by `entryPush`; leaving, for a
// non-zero `exitPush`, pushes that of the water it entered, both with a splash and its sound),
// and the afterimages of the attack look drawn from the trail (EnemyLeaper_DrawAfterimages).
void EnemyLeaper_RecordTrail(CInstance* self, CInstance* other);
void EnemyLeaper_Splashes(CInstance* self, CInstance* other, double entryPush, double exitPush);
