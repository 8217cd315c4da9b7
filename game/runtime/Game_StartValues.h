// Start values as a table: a Create event that gives its variables their first values lists
// them, one row per variable in the order they are assigned, instead of a run of assignments.
#pragma once

#include <span>

#include "game/runtime/Game_Runtime.h"

// How a row's value is made.
enum class GameStartKind
{
    Number,   // the number as given
    Array,    // a new one-element array holding the number
    Computed, // what the row's function gives (it runs when the row is reached)
};

struct GameStartValue
{
    GameVariable var;
    double number = 0;
    GameStartKind kind = GameStartKind::Number;
    GameValue (*compute)(CInstance* self, CInstance* other) = nullptr;
};

// Assigns every row to self's variable, in table order.
void Game_SetStartValues(CInstance* self, CInstance* other, std::span<const GameStartValue> values);

// A row's function: the id of the room's "collision_map" tile map, which TestCollision reads
// through `collision_Tiles`.
GameValue Game_StartCollisionMap(CInstance* self, CInstance* other);
// Row functions: a new one-element array holding the caller's x (or y), the first entry of
// a record of its places.
GameValue Game_StartArrayOfX(CInstance* self, CInstance* other);
GameValue Game_StartArrayOfY(CInstance* self, CInstance* other);
// Row functions: the caller's own x (or y), for a Create that keeps where it was made (its
// rest point, its start, its anchor).
GameValue Game_StartX(CInstance* self, CInstance* other);
GameValue Game_StartY(CInstance* self, CInstance* other);
// A row function: a random angle, random_range(0, 360) (a phase, a heading or a turn to start
// from).
GameValue Game_StartRandomAngle(CInstance* self, CInstance* other);
