// Game options that the runtime core reads.
#pragma once

struct GameOptionSwitches
{
    bool errorsAreFatal = false; // every error report ends the game
    bool collisionTree = false;  // options bit 26 (forced on by version-2 game data)
    bool unrestrictedFileAccess = false; // option flag 0x10000000: file names may lie anywhere
};
extern GameOptionSwitches GameOptions;
