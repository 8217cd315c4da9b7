// Game options that the runtime core reads.
#pragma once

struct GameOptionSwitches
{
    bool errorsAreFatal = false; // every error report ends the game
};
extern GameOptionSwitches GameOptions;
