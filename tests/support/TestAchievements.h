// TestAchievements: the game's list of sent achievements (the global steam_ach, newest first)
// as a test reads it.
#pragma once

#include <string>

#include "game/Game_Table.h"
#include "game/runtime/Game_Runtime.h"

// The newest achievement sent ("" when the list's front holds no text).
inline std::string TestNewestAchievement()
{
    const GameValue newest = Game_Element(Game_Global(VAR_steam_ach), 0);
    return newest.Text() ? newest.Text() : "";
}
