// The plain solids on the time-stop stage: the one-way floor's switch by the player's height
// (paused too), the drop through it, the solid test over overlapping kinds, the block's look
// in a stop, and the cell filling.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class SolidBlocksStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }

    CInstance* PlayerInstance() { return InstanceOf(harness.FirstInstance("player")); }
    // The solid test at the point, as the player asks it.
    double Solid(double x, double y)
    {
        CInstance* player = PlayerInstance();
        return Game_Script(psl_Script_TestCollision, player, player, x, y).Real();
    }
};

TEST_F(SolidBlocksStage, AOneWayFloorCatchesThePlayerMoreThan2AboveItsTopAndLetsGoMoreThan5Below)
{
    struct
    {
        double offset; // of the player's y from the floor's top edge
        double before, after;
    } const cases[] = {
        {-2, 0, 0}, {-2.5, 0, 1}, {-3, 0, 1}, {5, 1, 1}, {5.5, 1, 0}, {6, 1, 0}, {0, 0, 0}, {0, 1, 1},
    };
    // Running, the player stands on the hall's floor and the floors are placed around its
    // height (on whole pixels); paused, the player is held where the test puts it.
    for (bool paused : {false, true})
    {
        SCOPED_TRACE(paused);
        if (paused) TapPause();
        const double standing = PlayerY();
        for (const auto& c : cases)
        {
            if (!paused && c.offset != static_cast<int>(c.offset)) continue;
            SCOPED_TRACE(c.offset);
            // The floor lies far to the right in the hall; its top edge is 16 above its origin.
            const double top = paused ? 900 : standing - c.offset;
            if (paused) SetPlayer("y", top + c.offset);
            const int32_t floor = harness.Create("collision_viewout", 1100, top + 16);
            ASSERT_EQ(RealOf(floor, "bbox_top"), top);
            EXPECT_EQ(RealOf(floor, "down_through"), 1);
            SetOf(floor, "collision_on", c.before);
            Step();
            EXPECT_EQ(PlayerY(), top + c.offset);
            EXPECT_EQ(RealOf(floor, "collision_on"), c.after);
            if (paused)
            {
                EXPECT_EQ(Solid(1100, top + 8), c.after) << "the solid test follows the flag";
            }
            harness.Destroy(floor);
        }
    }
}

TEST_F(SolidBlocksStage, ThePlayerDropsThroughAOneWayFloorAndLandsBelow)
{
    const double x = PlayerX();
    const double top = FLOOR_TOP - 96;
    const int32_t floor = harness.Create("collision_viewout", x, top + 16);
    harness.Create("collision_viewout", x + 32, top + 16);
    Place(x, top - 40);
    Step();
    harness.RunUntil([&] { return PlayerReal("ground_D") == 0; }, 60, "landing on the one-way floor");
    EXPECT_NEAR(PlayerY(), top - 1, 1);
    EXPECT_EQ(RealOf(floor, "collision_on"), 1);
    Step(2);
    EXPECT_EQ(PlayerReal("sliding_or_through"), 1) << "over a drop-through floor";
    Press(KEY_DOWN, 30);
    Press(KEY_JUMP);
    harness.RunUntil([&] { return PlayerY() > top + 5; }, 30, "the drop");
    harness.RunUntil([&] { return PlayerReal("ground_D") == 0; }, 60, "landing on the hall's floor");
    EXPECT_NEAR(PlayerY(), FLOOR_TOP - 1, 1);
    EXPECT_EQ(RealOf(floor, "collision_on"), 0);
}

TEST_F(SolidBlocksStage, ThePointIsSolidOnceAKindInTheListYieldsASolidInstance)
{
    const int32_t block = harness.Create("collision_static", 1000, 700);
    const int32_t floor = harness.Create("collision_viewout", 1032, 716);
    struct
    {
        double floorOn;
        double x, y, expected;
    } const cases[] = {
        {0, 1020, 710, 1}, // the floor is off: the block, later in the list, decides
        {1, 1020, 710, 1}, // the floor answers first
        {0, 1040, 720, 0}, // only the floor, off: the tiles (air)
        {1, 1040, 720, 1}, // only the floor, on
        {0, 990, 710, 0},  // neither
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        SetOf(floor, "collision_on", c.floorOn);
        EXPECT_EQ(Solid(c.x, c.y), c.expected);
    }
    EXPECT_TRUE(Alive(block));
}

TEST_F(SolidBlocksStage, ABlockDrawsThroughTheTimeStopShaderOnlyDuringAStop)
{
    const int32_t block = harness.Create("collision_static", 1000, 700);
    EXPECT_EQ(RealOf(block, "sprite_index"), 928) << "its object's sprite outside room 5";
    const std::vector<std::string> draws = {"shader_set", "draw_self", "shader_reset"};
    // Room 8's own objects draw too: only the frame's run of the three around the block's own
    // draw_self matters, which the shader calls bracket once the stop is on.
    const auto tinted = [&]
    {
        const std::vector<std::string> names = CallNamesIn(harness.Frame(), draws);
        for (size_t i = 0; i + 2 < names.size(); ++i)
            if (names[i] == "shader_set" && names[i + 1] == "draw_self" && names[i + 2] == "shader_reset")
                return true;
        return false;
    };
    Step();
    EXPECT_FALSE(tinted());
    TapStop();
    Step();
    ASSERT_EQ(PlayerReal("pause"), 1);
    EXPECT_TRUE(tinted());
    harness.Destroy(block);
}

TEST_F(SolidBlocksStage, TheCellFillingMakesOneBlockPerSolidCellOfTheFiveByFive)
{
    // Around the hall's floor: the rows at and below y 992 are rock.
    CInstance* player = PlayerInstance();
    Game_Script(psl_Script_TestCollision2, player, player, 720, 992);
    int32_t count = 0;
    for (int32_t id : Instances("collision_one_ob"))
    {
        ++count;
        EXPECT_GE(RealOf(id, "y"), FLOOR_TOP - 96);
        EXPECT_NE(RealOf(id, "image_index"), 0);
    }
    EXPECT_GT(count, 0);
    EXPECT_LE(count, 25);
    Game_Script(psl_Script_TestCollision2, player, player, 720, 992);
    EXPECT_EQ(static_cast<int32_t>(Instances("collision_one_ob").size()), count) << "made afresh, not added";
}
} // namespace
#endif
