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

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"
#include "tests/support/TestWalk.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t WALK00_ROOM = 5;
constexpr double WALK00_EXIT_X = 12224, WALK00_EXIT_Y = 1662;
// The jumps that no wall calls for: from step to step out of "h", then over the lift lane of "t".
constexpr double WALK00_JUMPS[] = {5338, 5570, 8040};
constexpr int WALK00_BUDGET = 6000;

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
    // One step, the areas' enemies taken away before it.
    void StepWithoutEnemies()
    {
        WalkRemoveEnemies();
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
    HoldKey(WALK_KEY_RIGHT);
    walkJumps.assign(std::begin(WALK00_JUMPS), std::end(WALK00_JUMPS));
    walkLastX = PlayerReal("x");
    std::vector<std::string> areas, setUps;
    double lowestInW = 0;
    int steps = 0;
    for (; steps < WALK00_BUDGET && !AtTheExit() && !ExitAsked(); ++steps)
    {
        StepWithoutEnemies();
        const std::string area = Area();
        if (!area.empty() && (areas.empty() || areas.back() != area)) areas.push_back(area);
        if (harness.Get("stage00_task", "map_change") == GameHarnessValue(1))
            setUps.push_back(harness.Get("stage00_task", "map_string_temp").text);
        if (area == "w" && PlayerReal("y") > lowestInW) lowestInW = PlayerReal("y");
        WalkMoves(PlayerReal("x"));
    }
    ASSERT_TRUE(AtTheExit() || ExitAsked()) << "after " << steps << " steps at (" << PlayerReal("x") << ", "
                                            << PlayerReal("y") << ") in " << Area();
    EXPECT_EQ(areas, WALK00_AREAS);
    EXPECT_EQ(setUps, WALK00_AREAS) << "the controller has set up each area as she came in";
    EXPECT_EQ(walkDoor, WalkDoor::Behind) << "the revolving door passed";
    EXPECT_EQ(walkNextJump, std::size(WALK00_JUMPS));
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
