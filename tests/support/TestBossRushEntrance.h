// TestBossRushEntrance: what the boss-rush room's fixtures share: the room's number and the
// saved-progress mark of the stage's entrance scene seen. Set before the room's first step, the
// mark makes the controller's first step an ordinary entrance that hands the input straight
// back, so a test can use the pause and time-stop buttons from the start.
#pragma once

#include <cstdint>

#include "game/runtime/Game_Runtime.h"

constexpr int32_t TEST_BOSS_RUSH_ROOM = 11;
// Element 235 of the saved progress holds "1" once the entrance scene has been seen.
constexpr int TEST_BOSS_RUSH_SCENE_SEEN = 235;

inline void TestBossRush_MarkSceneSeen()
{
    Game_SetElement(Game_Global(VAR_save_temp), TEST_BOSS_RUSH_SCENE_SEEN, "1");
}
