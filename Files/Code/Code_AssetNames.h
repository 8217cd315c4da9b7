// Code_AssetNames: the change count of resource names. Every change to which resources exist
// or what they are called (in any table searched by name after the sprites), and to the
// constants, moves it; the asset look-up by name keeps its answers while it stays put.
#pragma once

#include <cstdint>

extern uint64_t ResourceNames_Changes;

// Called before a table's names or slots change (a load, an add, a delete, a rename).
inline void ResourceNames_Touch()
{
    ++ResourceNames_Changes;
}
