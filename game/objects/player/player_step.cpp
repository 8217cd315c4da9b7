// The player's step event: the 42 phases in their order, with the four places where the step
// ends early (the held state, the pause menu, the water hold and the start-up of a time stop).
#include "game/objects/player/Player.h"

// Runs the player's phases in a fixed order, passing results on through the instance's variables
// and one PlayerStep, so a phase sees what earlier ones changed in the same step.
void psl_Object_player_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    PlayerStep step;

    Player_HealthClamps(self, other);
    if (!Player_HeldState(self, other)) return;
    Player_SlowMotionRelease(self, other);
    if (!Player_PauseGate(self, other)) return;
    Player_StoppedKnifeCap(self, other);
    Player_WaterDetection(self, other);
    Player_WaterSlow(self, other, step);
    Player_Powers(self, other);
    Player_TimeStopCounters(self, other);
    Player_ButtonCopy(self, other);

    Player_KnifeFlags(self, other);
    Player_LandingCheck(self, other);
    Player_LandingHold(self, other);
    Player_ButtonSuppression(self, other);
    Player_GetUpEnd(self, other);
    // Must precede Player_Slide, whose end test reads the raised count in this same step.
    Player_SlideCutOff(self, other);
    if (!Player_TimeStopRunning(self, other)) return;
    if (!Player_TimeStopStartUp(self, other)) return;
    Player_Dust(self, other);

    Player_Running(self, other);
    Player_Dash(self, other);
    Player_Standing(self, other);
    // A drop-through request clears p_button01 here, so Player_Jump below no longer sees that
    // press.
    Player_Slide(self, other);
    Player_HorizontalMotion(self, other, step);
    // Uses the braking Player_Slide just updated: at speed 6, one unbraked hit adds 12, giving 6 -
    // 12 = -6, a backward move.
    Player_SlideMove(self, other, step);
    Player_Walls(self, other, step);
    Player_Jump(self, other);
    Player_AirPoses(self, other);
    Player_Gravity(self, other, step);
    Player_CeilingAndFloor(self, other);

    Player_Charge(self, other, step);
    Player_SlowMotion(self, other, step);
    Player_KnifeThrow(self, other, step);
    Player_ContactDamage(self, other);
    Player_KnockBackLanding(self, other);
    Player_Invincibility(self, other);
    Player_ThrowAnimation(self, other);
    Player_ItemPickUp(self, other);
    Player_AfterimageRecord(self, other);
    Player_TimeStopButton(self, other);
    // Resets skill_on each time, so one tap starts Player_Skills once.
    Player_SkillInput(self, other);
    Player_Skills(self, other);
    Player_LateUpkeep(self, other);
    Player_FightingPose(self, other);
    // Runs last to store the final position; steps ended early keep the older one.
    Player_FixUp(self, other);
}
