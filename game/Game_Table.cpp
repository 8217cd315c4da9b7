// The game's compiled functions: the table the runner binds to the game data's code.
#include "game/Game_Table.h"

int32_t Game_CompiledFunctionCount() { return 0; }
