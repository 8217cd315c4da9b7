// Direct answers for the loops that ask the same thing many times a step: a variable read in
// place, and built-ins answered by the engine's own functions without the call (each the
// built-in's answer, falling back to the call wherever the call could answer otherwise).
#pragma once

#include "game/runtime/Game_Runtime.h"

// The variable of the first live instance an object index names (children included), in
// place: the cell Game_VarOf copies (made when absent, as that read makes it; an array it
// holds takes the cell as its owner when it has none, as the read does). Null where the
// engine's read must answer: a target that is no object index, instances waiting to be
// activated or deactivated, or no live instance in the object's list. The reference holds
// while nothing runs that may change or free the instance's variables.
const GameValue* Game_FirstVarIn(int32_t target, GameVariable var);

// The first of `count` values (an array row's elements read in place) that names a live
// instance as Game_ExistsTarget answers, or `count` when none does.
int32_t Game_FirstPresent(CInstance* self, CInstance* other, const ScriptValue* values, int32_t count);

// variable_instance_exists(self's id, the variable's name): whether self is a live instance
// holding a set value of the variable. The call itself answers while the built-in's row runs
// another function than the engine's own (a test's stand-in).
bool Game_OwnVarExists(CInstance* self, CInstance* other, GameVariable var);

// collision_circle(x, y, r, target, precise, notme): an instance touching the circle, or
// noone. Numbers are converted as the built-in converts them and the engine's search answers;
// other kinds, and a row running another function, go through the call.
GameValue Game_CollisionCircle(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                               const GameValue& r, const GameValue& target, const GameValue& precise,
                               const GameValue& notme);
