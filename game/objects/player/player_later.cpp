// Phases of the player's step that come with later parts of the player: water, sliding,
// button suppression and time-stop holds, damage and defeat, items, skills, late upkeep and
// the fighting pose. Until then they do nothing and the step runs past them.
#include "game/objects/player/Player.h"

void Player_ContactDamage(CInstance*, CInstance*) {}
void Player_KnockBackLanding(CInstance*, CInstance*) {}
void Player_Invincibility(CInstance*, CInstance*) {}
void Player_ItemPickUp(CInstance*, CInstance*) {}
void Player_SkillInput(CInstance*, CInstance*) {}
void Player_Skills(CInstance*, CInstance*) {}
void Player_LateUpkeep(CInstance*, CInstance*) {}
void Player_FightingPose(CInstance*, CInstance*) {}
