// The placement-code writers, developer tools a stage room may place: on creation they find the
// world-map area of every instance they select and write, per area, a block of script code
// that creates those instances where they stand ("enemy_code.txt", lines ended by CR LF), in
// the form of the stage controllers' area blocks; every frame they list the area characters
// and the lines written at the top left of the view.
#pragma once

#include <vector>

#include "game/runtime/Game_Runtime.h"

struct PlacementCodeKind
{
    // The area characters known, in the order their blocks are written.
    const char* areas;
    // Whether an instance of the object of this name is written.
    bool (*selects)(CInstance* self, CInstance* other, const GameValue& name);
    // The lines written for one selected instance at (x, y).
    void (*lines)(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                  const GameValue& name, std::vector<GameValue>* out);
};

// The create event: the area table, the output lines and the file.
void Game_PlacementCodeCreate(CInstance* self, CInstance* other, const PlacementCodeKind& kind);
// The draw event: the listing.
void Game_PlacementCodeDraw(CInstance* self, CInstance* other);
// The line that creates an instance of the object at (x, y), as the controllers' blocks do.
GameValue Game_PlacementCodeCreateLine(CInstance* self, CInstance* other, const GameValue& x,
                                       const GameValue& y, const GameValue& name);
