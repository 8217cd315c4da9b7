// TestInstanceArray: the elements of an array variable of a live instance, as numbers, read
// in place through the game's runtime (empty when there is no such instance).
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"

inline std::vector<double> TestInstanceArray(int32_t id, GameVariable var)
{
    std::vector<double> out;
    CInstance* instance = Instance_FindByID(id);
    if (!instance) return out;
    const GameValue array = Game_Var(instance, var);
    const int32_t n = Game_Call(nullptr, nullptr, FN_array_length_1d, array).Int();
    for (int32_t i = 0; i < n; ++i)
        out.push_back(Game_Element(array, i).Real());
    return out;
}
