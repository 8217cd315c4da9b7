// The game-data writer: builds a game-data image from a description.
#include "tools/gamedata/GameData_Writer.h"
