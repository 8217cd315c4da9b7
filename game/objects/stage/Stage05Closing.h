// Stage 05's closing scene, one of the scene blocks its controller runs in every unpaused step
// (stage05_task.cpp): after the second-phase boss's last dialogue the actors arrive and talk,
// the ground quakes, the actors leave while light pillars rise, the player boards the flying
// actor, and once it has flown off the screen turns white and the game moves to room 13.
#pragma once

#include "game/runtime/Game_Runtime.h"

void Stage05_ClosingScene(CInstance* self, CInstance* other);
