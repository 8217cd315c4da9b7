// Game options that the runtime core reads.
#pragma once

struct GameOptionSwitches
{
    bool errorsAreFatal = false; // every error report ends the game
    bool collisionTree = false;  // options bit 26 (forced on by version-2 game data)
};
extern GameOptionSwitches GameOptions;
