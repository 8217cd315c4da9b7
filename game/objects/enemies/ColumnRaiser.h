// The second stage's floating column-raisers: idle, each bobs about its rest height and drifts
// towards the player with a wobbling speed, stopping at walls 48 pixels ahead; with its
// cooldown over and her close enough across it stops, trembles, cries at the first count,
// shakes the screen every 6 steps (harder once the column stands) and raises its own column
// 60 counts in. When its attack ends a cooldown of 200 follows. Three afterimages follow it,
// and it acts only while the view is near. Each member gives its looks, its reach, its
// attack's length, its column and what else it does while attacking or draws under itself.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The count at which the column rises.
constexpr int COLUMN_RAISER_COLUMN_AT = 60;

struct ColumnRaiser
{
    int idleLook, attackLook;
    // It attacks with the player within this across.
    int reach;
    // The count at which an attack ends.
    int endAt;
    // Raises the column from where the attack began (`atk_x`, `atk_y`), with its sounds.
    void (*column)(CInstance* self, CInstance* other);
    // Drawn under the body: at least the afterimages.
    void (*underBody)(CInstance* self, CInstance* other);
    // Run last in every attacking step (null: nothing).
    void (*afterAttackStep)(CInstance* self, CInstance* other) = nullptr;
    // Its first cooldown is drawn from 0 up to this (0: none).
    int firstCoolDownMost = 0;
    // The drift's wobble is the product of its sine and cosine in this order (sine first, or
    // cosine first), as each member rounds it.
    bool wobbleSineFirst = false;
};

void ColumnRaiser_Create(CInstance* self, CInstance* other, const ColumnRaiser& raiser);
// Idle or attacking while the view is near, then placed about its rest point, and this step
// recorded in the afterimages' history in any case.
void ColumnRaiser_Step(CInstance* self, CInstance* other, const ColumnRaiser& raiser);
void ColumnRaiser_Draw(CInstance* self, CInstance* other, const ColumnRaiser& raiser);
