// Game options that the runtime core reads.
#include "Files/Option/Option_Main.h"

GameOptionSwitches GameOptions;
