// Timelines: names.
#include "Files/Timeline/Timeline_Main.h"

const char* TimeLine_GetName(int32_t)
{
    // The timeline table is filled when game data is loaded; until then none exists.
    return "<undefined>";
}
