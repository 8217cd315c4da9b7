// Stage 00's story: the scenes its controller runs after the area set-up in every unpaused
// step, block by block in one fixed order (Stage00_Story). The blocks live in three files:
// stage00_story.cpp (the step count, the opening and its dialogue, the conversation, the
// save-point scenes and the shop), stage00_story_workshop.cpp (the workshop character's flight
// and the workshop introduction) and stage00_story_late.cpp (the boss arrival, the tutorial
// messages, the visit after the ending, the rain and the exit).
#pragma once

#include "game/runtime/Game_Runtime.h"

// Every block in order; called by the controller's step once its pause gate lets it through.
void Stage00_Story(CInstance* self, CInstance* other);

// The workshop character flies off (after the opening's dialogue).
void Stage00_StoryFlight(CInstance* self, CInstance* other);
// The workshop introduction that hands over the first extra item (after save-point scene A).
void Stage00_StoryWorkshop(CInstance* self, CInstance* other);
// The boss arrival, what follows the boss, the boss camera and the tutorial messages (after
// save-point scene B).
void Stage00_StoryBoss(CInstance* self, CInstance* other);
// The visit after the ending, the rain and the stage exit (the last blocks of the step).
void Stage00_StoryLate(CInstance* self, CInstance* other);
