// The game's compiled functions: the table the runner binds to the game data's code.
#pragma once

#include <cstdint>

// Number of compiled game functions in the table (the game's code comes in later steps).
int32_t Game_CompiledFunctionCount();
