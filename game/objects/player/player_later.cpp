// Phases of the player's step that come with later parts of the player: water, sliding,
// button suppression and time-stop holds, damage and defeat, items, skills, late upkeep and
// the fighting pose. Until then they do nothing and the step runs past them.
#include "game/objects/player/Player.h"

void Player_StoppedKnifeCap(CInstance*, CInstance*) {}
void Player_WaterDetection(CInstance*, CInstance*) {}
void Player_WaterSlow(CInstance*, CInstance*, PlayerStep&) {}
void Player_ButtonSuppression(CInstance*, CInstance*) {}
void Player_SlideCutOff(CInstance*, CInstance*) {}
bool Player_TimeStopRunning(CInstance*, CInstance*) { return true; }
bool Player_TimeStopStartUp(CInstance*, CInstance*) { return true; }
void Player_Slide(CInstance*, CInstance*) {}
void Player_SlideMove(CInstance*, CInstance*, PlayerStep&) {}
void Player_ItemPickUp(CInstance*, CInstance*) {}
void Player_TimeStopButton(CInstance*, CInstance*) {}
void Player_SkillInput(CInstance*, CInstance*) {}
void Player_Skills(CInstance*, CInstance*) {}
