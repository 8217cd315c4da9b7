// The pause, time-stop, slow-motion and off-screen gates, called as the game's objects call
// them, in a running room of a file bound to the game library.
#include <gtest/gtest.h>

#include <string>

#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestGateRoom.h"

namespace
{
// The tests here put a gate's state on its owner, run the script with the room's mover as the
// calling instance, and check two results: the script's answer and the animation speed it leaves
// on the instance. Scripts that take extra arguments are called directly and check the error trap
// after their loop; the others go through Run.
class GateScripts : public TestGateRoom
{
  protected:
    // The instance is passed as both self and other. The trap is checked after the call, so a
    // runtime error is reported with the call that raised it and not at the end of the test.
    double Run(GameScript script, CInstance* self)
    {
        const double r = Game_Script(script, self, self).Real();
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        return r;
    }
};
} // namespace

TEST_F(GateScripts, PauseAndTimeStopHoldTheAnimationAndGiveItsSpeedBack)
{
    struct Gate
    {
        const char* what;
        GameScript script;
        GameObject owner;
    } gates[] = {{"pause", psl_Script_pause_code, OBJ_input_task},
                 {"time stop", psl_Script_theworld, OBJ_player}};
    // The owner is made and deleted inside the loop, so the second gate runs without the first
    // gate's owner in the room.
    for (const Gate& g : gates)
    {
        CInstance* owner = GameLibraryLoad::Spawn(Game_Object(g.owner), 0, 0);
        Hold(owner, 0, 0, 0);
        mover->image_speed = 0.25f;
        // A gate that was never shut must not touch the speed, or the rows below would start from
        // a wrong value.
        EXPECT_EQ(Run(g.script, mover), 0) << g.what;
        EXPECT_EQ(mover->image_speed, 0.25f) << g.what;
        // Step by step: first held step, a later held step, first step after, a later one.
        struct Step
        {
            // The rows run in order on the same mover. The second held step sees a speed that is
            // already 0; if it saved that, the third row would give back 0 instead of 0.25.
            double pause, pauseon, resume, answer, speed;
        } steps[] = {{1, 1, 0, 1, 0}, {1, 2, 0, 1, 0}, {0, 0, 1, 0, 0.25}, {0, 0, 2, 0, 0.25}};
        for (const Step& s : steps)
        {
            Hold(owner, s.pause, s.pauseon, s.resume);
            EXPECT_EQ(Run(g.script, mover), s.answer)
                << g.what << " pauseon " << s.pauseon << " resume " << s.resume;
            EXPECT_EQ(mover->image_speed, static_cast<float>(s.speed)) << g.what << " resume " << s.resume;
        }
        // Made while the gate is shut: nothing was saved, so the speed after it is 1.
        CInstance* late = GameLibraryLoad::Spawn(Game_Object(OBJ_QVenemy_0_02), 0, 0);
        late->image_speed = 0.5f;
        // With pauseon at 7 the late instance has missed the first held step. Its own 0.5 is
        // therefore lost, and opening the gate leaves 1.
        Hold(owner, 1, 7, 0);
        EXPECT_EQ(Run(g.script, late), 1) << g.what;
        EXPECT_EQ(late->image_speed, 0.0f) << g.what;
        Hold(owner, 0, 0, 1);
        EXPECT_EQ(Run(g.script, late), 0) << g.what;
        EXPECT_EQ(late->image_speed, 1.0f) << g.what;
        delete late;
        delete owner;
    }
}

TEST_F(GateScripts, WithoutTheOwnersTheGatesAreOpenAndLeaveTheSpeed)
{
    // 0.75 is neither 0 nor 1, so both a stopped animation and a speed reset to 1 would show up.
    mover->image_speed = 0.75f;
    EXPECT_EQ(Run(psl_Script_pause_code, mover), 0);
    EXPECT_EQ(Run(psl_Script_theworld, mover), 0);
    EXPECT_EQ(mover->image_speed, 0.75f);
}

TEST_F(GateScripts, SlowMotionSetsTheRateAndSlowRoundAllowsAHalfStepOutsideIt)
{
    Game_Global(VAR_slow_speed) = 0.5;
    EXPECT_EQ(Run(psl_Script_slow_motion, mover), 0);
    EXPECT_EQ(mover->image_speed, 0.5f);

    CInstance* player = GameLibraryLoad::Spawn(Game_Object(OBJ_player), 0, 0);
    struct Case
    {
        // With slow at 0 a value passes up to half a step from its target, so 12.5 passes against
        // 12 and 13 does not. With slow at 1 only the exact 12 passes.
        double slow, value, target, expected;
    } cases[] = {
        {0, 12.5, 12, 1}, {1, 12.5, 12, 0},      {0, 12, 12, 1},   {1, 12, 12, 1},
        {0, 13, 12, 0},   {0, 12.000001, 12, 1}, {1, 11.5, 12, 0},
    };
    for (const Case& c : cases)
    {
        Game_Var(player, VAR_slow) = c.slow;
        EXPECT_EQ(Game_Script(psl_Script_slow_round, mover, mover, c.value, c.target).Real(), c.expected)
            << c.value << " against " << c.target << " slow " << c.slow;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(GateScripts, FrameoutIsStrictOnEverySideOfTheEnlargedView)
{
    // An instance without a sprite has a one-point box at its position.
    struct Case
    {
        // The view is 640 by 360 and its edges count as inside: y + 360 gives 0, y + 361 gives 1.
        // Margins widen it on both sides, so with h = 128 the left limit moves to x - 128, and
        // with v = 180 the bottom one moves to 360 + 180 = 540.
        float x, y;
        double h, v, expected;
    } cases[] = {
        {GATE_ROOM_VIEW_X + 10, GATE_ROOM_VIEW_Y + 360, 0, 0, 0},
        {GATE_ROOM_VIEW_X + 10, GATE_ROOM_VIEW_Y + 361, 0, 0, 1},
        {GATE_ROOM_VIEW_X + 10, GATE_ROOM_VIEW_Y - 1, 0, 0, 1},
        {GATE_ROOM_VIEW_X + 10, GATE_ROOM_VIEW_Y, 0, 0, 0},
        {GATE_ROOM_VIEW_X + 641, GATE_ROOM_VIEW_Y + 10, 0, 0, 1},
        {GATE_ROOM_VIEW_X + 640, GATE_ROOM_VIEW_Y + 10, 0, 0, 0},
        {GATE_ROOM_VIEW_X - 1, GATE_ROOM_VIEW_Y + 10, 0, 0, 1},
        {GATE_ROOM_VIEW_X - 128, GATE_ROOM_VIEW_Y + 10, 128, 128, 0},
        {GATE_ROOM_VIEW_X - 129, GATE_ROOM_VIEW_Y + 10, 128, 128, 1},
        {GATE_ROOM_VIEW_X + 10, GATE_ROOM_VIEW_Y + 540, 320, 180, 0},
    };
    for (const Case& c : cases)
    {
        mover->x = c.x;
        mover->y = c.y;
        // The position is written straight into the fields, so the box has to be marked stale.
        // Otherwise the script could measure the box of the previous case.
        mover->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        EXPECT_EQ(Game_Script(psl_Script_frameout, mover, mover, c.h, c.v).Real(), c.expected)
            << c.x << ", " << c.y << " margins " << c.h << ", " << c.v;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
