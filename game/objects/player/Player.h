// The player's step: one long procedure in 42 phases that run in a fixed order. Each phase is
// a function of its own, kept with the other phases of its topic; player_step.cpp calls them in
// order. A phase that can end the step returns false, and no later phase runs in that step.
#pragma once

#include <initializer_list>
#include <span>

#include "game/runtime/Game_Runtime.h"

// Values that live for one step only and pass between phases.
struct PlayerStep
{
    // Water slow factors: 1 each step unless slow motion meets water (phase 7); the horizontal
    // motion (phase 23) and the falling-speed cap (phase 27) scale by them.
    GameValue water_slow_x = 1;
    GameValue water_slow_y = 1;
    // The signed distance the horizontal motion of phase 23 added to `x` in this step; a wall
    // hit in phase 24 takes it back.
    GameValue horizontalMove = 0;
    // Set by the charge phase in the step the attack button has just been pressed; knife
    // throwing reads it.
    bool throwRequest = false;
    // Set by the charge phase when a full charge is released, and by the slow-motion phase
    // when slow motion must end: slow motion is switched over in that step.
    bool slowSwitch = false;
};

// Animations of the overlay (values of `sprite_anim`) that the phases set or test.
enum PlayerAnim : int
{
    ANIM_FALL = 2,
    ANIM_RISE = 3,
    ANIM_STAND = 4,
    ANIM_RUN = 5,
    ANIM_CROUCH = 7,
    ANIM_SECOND_RISE = 9,
    ANIM_KNOCKED = 18,
    ANIM_STOP = 23,
    ANIM_RUN_START = 26,
    ANIM_TURN = 27,
    ANIM_GLIDE = 40,
    ANIM_SLOW_START_STANDING = 56,
    ANIM_SLOW_START_AIRBORNE = 57, // jumps keep this pose
    ANIM_GET_UP = 58,
    ANIM_FIGHTING_STAND = 67,
    ANIM_DASH = 75,
    ANIM_DASH_START = 76,
    ANIM_DASH_TURN = 77,
};

// Whether the point is solid for the player (the game's collision test).
inline bool Player_Solid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}

// The animation the overlay `player_vision` shows: read from its first instance, set on every one.
inline GameValue Player_VisionAnim()
{
    return Game_VarOf(Game_Object(OBJ_player_vision), VAR_sprite_anim);
}
inline void Player_SetVisionAnim(const GameValue& anim)
{
    Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_sprite_anim, anim);
}

// Whether the animation is one of the listed poses.
inline bool Player_AnimIsOneOf(const GameValue& anim, std::span<const int> poses)
{
    for (int pose : poses)
        if (anim == pose) return true;
    return false;
}
inline bool Player_AnimIsOneOf(const GameValue& anim, std::initializer_list<int> poses)
{
    return Player_AnimIsOneOf(anim, std::span<const int>(poses.begin(), poses.size()));
}

// Phases 1-4 and 8-10 (player_start.cpp).
void Player_HealthClamps(CInstance* self, CInstance* other);                      // 1
bool Player_HeldState(CInstance* self, CInstance* other);                         // 2
void Player_SlowMotionRelease(CInstance* self, CInstance* other);                 // 3
bool Player_PauseGate(CInstance* self, CInstance* other);                         // 4
void Player_Powers(CInstance* self, CInstance* other);                            // 8
void Player_TimeStopCounters(CInstance* self, CInstance* other);                  // 9
void Player_ButtonCopy(CInstance* self, CInstance* other);                        // 10

// Landing and dust (player_landing.cpp).
void Player_KnifeFlags(CInstance* self, CInstance* other);                        // 11
void Player_LandingCheck(CInstance* self, CInstance* other);                      // 12
void Player_LandingHold(CInstance* self, CInstance* other);                       // 13
void Player_Dust(CInstance* self, CInstance* other);                              // 18

// Running, dashing and standing (player_run.cpp).
void Player_GetUpEnd(CInstance* self, CInstance* other);                          // 14, its end
void Player_Running(CInstance* self, CInstance* other);                           // 19
void Player_Dash(CInstance* self, CInstance* other);                              // 20
void Player_Standing(CInstance* self, CInstance* other);                          // 21
void Player_HorizontalMotion(CInstance* self, CInstance* other, PlayerStep& step); // 23

// Body collision (player_body.cpp).
void Player_Walls(CInstance* self, CInstance* other, PlayerStep& step);           // 24
void Player_CeilingAndFloor(CInstance* self, CInstance* other);                   // 27, its end

// Jump, air poses and gravity (player_jump.cpp), the glide and fall pose (player_glide.cpp).
void Player_Jump(CInstance* self, CInstance* other);                              // 25
void Player_AirPoses(CInstance* self, CInstance* other);                          // 26
void Player_Gravity(CInstance* self, CInstance* other, PlayerStep& step);         // 27

// The attack button, the knives and the afterimages (player_knife.cpp).
void Player_Charge(CInstance* self, CInstance* other, PlayerStep& step);          // 28
void Player_SlowMotion(CInstance* self, CInstance* other, PlayerStep& step);      // 29
void Player_KnifeThrow(CInstance* self, CInstance* other, PlayerStep& step);      // 30
void Player_ThrowAnimation(CInstance* self, CInstance* other);                    // 34
void Player_AfterimageRecord(CInstance* self, CInstance* other);                  // 36

// End-of-step position fix-up (player_start.cpp).
void Player_FixUp(CInstance* self, CInstance* other);                             // 42

// Water and the knife cap (player_water.cpp).
void Player_StoppedKnifeCap(CInstance* self, CInstance* other);                   // 5
void Player_WaterDetection(CInstance* self, CInstance* other);                    // 6
void Player_WaterSlow(CInstance* self, CInstance* other, PlayerStep& step);       // 7

// Button suppression and the time-stop holds (player_holds.cpp).
void Player_ButtonSuppression(CInstance* self, CInstance* other);                 // 14
bool Player_TimeStopRunning(CInstance* self, CInstance* other);                   // 16
bool Player_TimeStopStartUp(CInstance* self, CInstance* other);                   // 17

// Sliding (player_slide.cpp).
void Player_SlideCutOff(CInstance* self, CInstance* other);                       // 15
void Player_Slide(CInstance* self, CInstance* other);                             // 22
void Player_SlideMove(CInstance* self, CInstance* other, PlayerStep& step);       // 23, its end

// Contact damage, the knock-back landing and defeat (player_damage.cpp).
void Player_ContactDamage(CInstance* self, CInstance* other);                     // 31
void Player_KnockBackLanding(CInstance* self, CInstance* other);                  // 32

// Invincibility, the late upkeep and the fighting pose (player_upkeep.cpp).
void Player_Invincibility(CInstance* self, CInstance* other);                     // 33
void Player_LateUpkeep(CInstance* self, CInstance* other);                        // 40
void Player_FightingPose(CInstance* self, CInstance* other);                      // 41

// The time-stop button (player_timestop.cpp).
void Player_TimeStopButton(CInstance* self, CInstance* other);                    // 37

// Item pick-up (player_items.cpp).
void Player_ItemPickUp(CInstance* self, CInstance* other);                        // 35

// The skill button, the skill list and the timed skills (player_skills.cpp, player_barrage.cpp).
void Player_SkillInput(CInstance* self, CInstance* other);                        // 38
void Player_Skills(CInstance* self, CInstance* other);                            // 39
