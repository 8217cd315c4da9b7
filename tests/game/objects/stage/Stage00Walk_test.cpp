// Stage 00 walked from the room's start to its exit with the keys through the window's intake:
// right held all the way, a jump where she runs into a step or a bank and at the gaps of the
// climb out of "h" and of the lift lane in "t", and the revolving door of "a" passed in the slow
// motion of a charged throw. With the extra item taken the gate of "g" is open, and with the
// boss scene's entry set the drawbridge of "w" is down; the story's scenes are held off by
// their entries. The areas' enemies are taken away as they come: the walk counts places, not
// fights. At the exit the stage fades out to stage 01.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"
#include "tests/support/TestWalk.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t WALK00_ROOM = 5;
constexpr int32_t WALK00_KEY_RIGHT = 39;
constexpr int32_t WALK00_KEY_JUMP = 88;   // X, button 01
constexpr int32_t WALK00_KEY_ATTACK = 90; // Z, button 00: held, it charges the throw
// A key held "for good": its release lies beyond any test's end.
constexpr int64_t WALK00_FOR_GOOD = 1000000000;
constexpr double WALK00_EXIT_X = 12224, WALK00_EXIT_Y = 1662;
// The charge at which letting go of the attack button starts the slow motion.
constexpr double WALK00_CHARGE_FULL = 90;
// Where she starts charging, short of the revolving door's sweep; and the door angles at which
// she lets go: the near wing about to leave the corridor, so the slow motion's widened opening
// comes at once and lasts while she walks through.
constexpr double WALK00_DOOR_APPROACH = 1690;
constexpr double WALK00_DOOR_LET_GO_FROM = -33, WALK00_DOOR_LET_GO_TO = -26;
// The jumps that no wall calls for: from step to step out of "h", then over the lift lane of "t".
constexpr double WALK00_JUMPS[] = {5338, 5570, 8040};
// Steps without headway on the ground before she jumps, and how long the button is held.
constexpr int WALK00_BLOCKED_STEPS = 10;
constexpr int64_t WALK00_WALL_JUMP = 20, WALK00_GAP_JUMP = 40;
constexpr int WALK00_BUDGET = 6000;

const char* const WALK00_ENEMIES[] = {"QVenemy_0_00", "QVenemy_0_01", "QVenemy_0_02", "QVenemy_0_03",
                                      "QVenemy_0_04", "QVenemy_0_05", "QVenemy_0_06", "QVenemy_0_07",
                                      "QVenemy_0_25", "QVenemy_0_40"};
const std::vector<std::string> WALK00_AREAS = {"a", "b", "$", "c", "h", "g", "f", "t", "v", "%", "w"};

class Stage00Walk : public TestWalk<TestInstanceAccess<TestHudStage>>
{
  protected:
    // Room 5 from its start, with the extra item taken and the entries of the story's scenes
    // set (the boss scene's among them).
    void BootAtTheStart()
    {
        stageRoom = WALK00_ROOM;
        onStage = [this]
        {
            harness.SetGlobal("exitem_B", 1);
            for (int entry = 200; entry <= 212; ++entry)
                Game_SetElement(Game_Global(VAR_save_temp), entry, "1");
        };
        BootHud();
    }
    void Hold(int32_t key) { harness.PressKey(key, harness.Frame() + 1, WALK00_FOR_GOOD); }
    // A held key let go: pressed again (no new press while it is down), up a frame later.
    void LetGo(int32_t key) { harness.PressKey(key, harness.Frame() + 1, 1); }
    void Jump(int64_t frames) { harness.PressKey(WALK00_KEY_JUMP, harness.Frame() + 1, frames); }
    // One step, the areas' enemies taken away before it.
    void StepWithoutEnemies()
    {
        for (const char* kind : WALK00_ENEMIES)
            for (int32_t id : Instances(kind))
                harness.Destroy(id);
        Step();
    }
    std::string Area() { return harness.Get("scroll", "map_string").text; }
    bool AtTheExit()
    {
        return harness
                   .Call("collision_point",
                         {WALK00_EXIT_X, WALK00_EXIT_Y, harness.ObjectIndex("player"), false, false})
                   .real == harness.FirstInstance("player");
    }
    // The stage's exit has asked the room controller for the fade to stage 01 (it does so as
    // soon as she touches its circle, before her feet reach its centre).
    bool ExitAsked() { return harness.Get("stage_task", "goto_room") == GameHarnessValue(6); }
};

TEST_F(Stage00Walk, FromTheStartTheKeysTakeHerThroughTheAreasOfTheWayToTheExit)
{
    BootAtTheStart();
    ASSERT_FALSE(HasFatalFailure());
    Hold(WALK00_KEY_RIGHT);
    enum class Door
    {
        Ahead,
        Charging,
        Behind
    } door = Door::Ahead;
    std::vector<std::string> areas, setUps;
    size_t nextJump = 0;
    double lastX = PlayerReal("x"), lowestInW = 0;
    int blocked = 0, steps = 0;
    for (; steps < WALK00_BUDGET && !AtTheExit() && !ExitAsked(); ++steps)
    {
        StepWithoutEnemies();
        const std::string area = Area();
        if (!area.empty() && (areas.empty() || areas.back() != area)) areas.push_back(area);
        if (harness.Get("stage00_task", "map_change") == GameHarnessValue(1))
            setUps.push_back(harness.Get("stage00_task", "map_string_temp").text);
        const double x = PlayerReal("x");
        if (area == "w" && PlayerReal("y") > lowestInW) lowestInW = PlayerReal("y");

        if (door == Door::Ahead && x >= WALK00_DOOR_APPROACH)
        {
            Hold(WALK00_KEY_ATTACK);
            door = Door::Charging;
        }
        if (door == Door::Charging)
        {
            const double rot = harness.Get("rot_door", "rot").real;
            if (PlayerReal("tame") >= WALK00_CHARGE_FULL && rot > WALK00_DOOR_LET_GO_FROM &&
                rot < WALK00_DOOR_LET_GO_TO)
            {
                LetGo(WALK00_KEY_ATTACK);
                door = Door::Behind;
            }
            lastX = x;
            continue;
        }
        if (nextJump < std::size(WALK00_JUMPS) && x >= WALK00_JUMPS[nextJump])
        {
            Jump(WALK00_GAP_JUMP);
            ++nextJump;
        }
        blocked = OnGround() && x - lastX < 0.5 ? blocked + 1 : 0;
        lastX = x;
        if (blocked == WALK00_BLOCKED_STEPS)
        {
            Jump(WALK00_WALL_JUMP);
            blocked = 0;
        }
    }
    ASSERT_TRUE(AtTheExit() || ExitAsked()) << "after " << steps << " steps at (" << PlayerReal("x") << ", "
                                            << PlayerReal("y") << ") in " << Area();
    EXPECT_EQ(areas, WALK00_AREAS);
    EXPECT_EQ(setUps, WALK00_AREAS) << "the controller has set up each area as she came in";
    EXPECT_EQ(door, Door::Behind) << "the revolving door passed";
    EXPECT_EQ(nextJump, std::size(WALK00_JUMPS));
    EXPECT_LT(lowestInW, 1696) << "she crossed the bridge over the pit";
    // The input is locked there: she comes to a stand in the exit while the screen fades.
    EXPECT_TRUE(Land("standing at the exit", 20));
    EXPECT_EQ(Area(), "w");
    EXPECT_NEAR(PlayerReal("x"), WALK00_EXIT_X, 48);
    EXPECT_TRUE(ExitAsked());
    EXPECT_EQ(harness.Get("stage_task", "blackfade"), GameHarnessValue(1));
    EXPECT_TRUE(harness.RunUntilRoom(6, 60)) << "the fade leads on to stage 01";
}
} // namespace
#endif
