// TestWalk: what the stage walks share, put on top of any stage that owns a `harness` with the
// player in its room: whether the player stands on ground, running frames until she has stood
// for five steps in a row, and the moves of a walk with the keys through the window's intake:
// a key held for good and let go, a jump where she runs into a step or a bank (no headway on
// the ground for some steps) and at given x's where no wall calls for one, and stage 00's
// revolving door of area "a" passed in the slow motion of a charged throw; and the areas'
// enemies taken away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/GameHarness.h"

template <class Stage> class TestWalk : public Stage
{
  protected:
    static constexpr int32_t WALK_KEY_RIGHT = 39;
    static constexpr int32_t WALK_KEY_LEFT = 37;
    static constexpr int32_t WALK_KEY_JUMP = 88;   // X, button 01
    static constexpr int32_t WALK_KEY_ATTACK = 90; // Z, button 00: held, it charges the throw
    // A key held "for good": its release lies beyond any test's end.
    static constexpr int64_t WALK_FOR_GOOD = 1000000000;
    // The charge at which letting go of the attack button starts the slow motion.
    static constexpr double WALK_CHARGE_FULL = 90;
    // Where she starts charging, short of the revolving door's sweep; and the door angles at
    // which she lets go: the near wing about to leave the corridor, so the slow motion's widened
    // opening comes at once and lasts while she walks through.
    static constexpr double WALK_DOOR_APPROACH = 1690;
    static constexpr double WALK_DOOR_LET_GO_FROM = -33, WALK_DOOR_LET_GO_TO = -26;
    // Steps without headway on the ground before she jumps, and how long the button is held.
    static constexpr int WALK_BLOCKED_STEPS = 10;
    static constexpr int64_t WALK_WALL_JUMP = 20, WALK_GAP_JUMP = 40;
    static constexpr int32_t WALK_NOONE = -4;

    enum class WalkDoor
    {
        Ahead,
        Charging,
        Behind
    };

    bool OnGround() { return this->harness.Get("player", "ground_D") == GameHarnessValue(0); }
    // Runs until the player has stood for 5 steps in a row; false (and a failure naming
    // `what`) when she has not within `budget` frames.
    bool Land(const std::string& what, int64_t budget = 180)
    {
        int standing = 0;
        return this->harness.RunUntil(
            [&]
            {
                standing = OnGround() ? standing + 1 : 0;
                return standing >= 5;
            },
            budget, what);
    }

    void HoldKey(int32_t key) { this->harness.PressKey(key, this->harness.Frame() + 1, WALK_FOR_GOOD); }
    // A held key let go: pressed again (no new press while it is down), up a frame later.
    void LetGoKey(int32_t key) { this->harness.PressKey(key, this->harness.Frame() + 1, 1); }
    void JumpFor(int64_t frames) { this->harness.PressKey(WALK_KEY_JUMP, this->harness.Frame() + 1, frames); }

    // Takes away what the areas' enemy passes have made: a walk counts places, not fights.
    void WalkRemoveEnemies()
    {
        for (const char* kind :
             {"QVenemy_0_00", "QVenemy_0_01", "QVenemy_0_02", "QVenemy_0_03", "QVenemy_0_04", "QVenemy_0_05",
              "QVenemy_0_06", "QVenemy_0_07", "QVenemy_0_25", "QVenemy_0_40"})
            for (int32_t id = this->harness.FirstInstance(kind); id != WALK_NOONE;
                 id = this->harness.FirstInstance(kind))
                this->harness.Destroy(id);
    }

    // The walk's moves for the step just run, with the player at `x` walking the way of
    // `walkDirection` (1 right, -1 left): the revolving door (while it is not yet behind her,
    // walking right), the jumps as she reaches the x's of `walkJumps` (in order),
    // and a jump when she has made no headway on the ground for a while. While she charges at
    // the door she makes no other move.
    void WalkMoves(double x)
    {
        if (walkDoor == WalkDoor::Ahead && walkDirection > 0 && x >= WALK_DOOR_APPROACH)
        {
            HoldKey(WALK_KEY_ATTACK);
            walkDoor = WalkDoor::Charging;
        }
        if (walkDoor == WalkDoor::Charging)
        {
            const double rot = this->harness.Get("rot_door", "rot").real;
            if (this->harness.Get("player", "tame").real >= WALK_CHARGE_FULL && rot > WALK_DOOR_LET_GO_FROM &&
                rot < WALK_DOOR_LET_GO_TO)
            {
                LetGoKey(WALK_KEY_ATTACK);
                walkDoor = WalkDoor::Behind;
            }
            walkLastX = x;
            return;
        }
        if (walkNextJump < walkJumps.size() && (x - walkJumps[walkNextJump]) * walkDirection >= 0)
        {
            JumpFor(WALK_GAP_JUMP);
            ++walkNextJump;
        }
        walkBlocked = OnGround() && (x - walkLastX) * walkDirection < 0.5 ? walkBlocked + 1 : 0;
        walkLastX = x;
        if (walkBlocked == WALK_BLOCKED_STEPS)
        {
            JumpFor(WALK_WALL_JUMP);
            walkBlocked = 0;
        }
    }

    // The walk's state: the way she walks, the door, the jumps that no wall calls for and how many are done,
    // and the headway of the last steps.
    int walkDirection = 1;
    WalkDoor walkDoor = WalkDoor::Ahead;
    std::vector<double> walkJumps;
    size_t walkNextJump = 0;
    double walkLastX = 0;
    int walkBlocked = 0;
};
