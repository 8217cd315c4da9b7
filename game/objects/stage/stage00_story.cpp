// Stage 00's story blocks in their order. Not written yet: the opening and its dialogue, the
// conversation, the save-point scenes and the shop.
#include "game/objects/stage/Stage00Story.h"

void Stage00_Story(CInstance* self, CInstance* other)
{
    // The controller's own step count, paused steps not counted: the first step sees 1.
    Game_Var(self, VAR_room_count) += 1;
    Stage00_StoryFlight(self, other);
    Stage00_StoryWorkshop(self, other);
    Stage00_StoryBoss(self, other);
    Stage00_StoryLate(self, other);
}
