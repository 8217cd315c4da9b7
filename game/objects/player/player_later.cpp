// Phases of the player's step that come with later parts of the player: item pick-up and
// the skills. Until then they do nothing and the step runs past them.
#include "game/objects/player/Player.h"

void Player_ItemPickUp(CInstance*, CInstance*) {}
void Player_SkillInput(CInstance*, CInstance*) {}
void Player_Skills(CInstance*, CInstance*) {}
