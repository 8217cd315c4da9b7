// A walk through stage 01 on the play-test profile: the player is put into each area in turn,
// lands, and runs left and right with the arrow keys through the window's intake; each area's
// pass has made its objects, and the player stands on ground in the area's screen.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestStage01.h"
#include "tests/support/TestWalk.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t STAGE01_WALK_KEY_LEFT = 37;
constexpr int32_t STAGE01_WALK_KEY_RIGHT = 39;

// The kinds the areas' passes make: the stage's clean-up list less the vanes and drum hitboxes,
// which the hubs and the drum make in turn, and less the shots and bursts that its enemies
// release ("QVenemy_0_19", "QVenemy_0_22", "QVenemy_0_24").
const char* const STAGE01_WALK_KINDS[] = {
    "QVenemy_0_11",  "QVenemy_0_18",  "QVenemy_0_20", "QVenemy_0_21",   "QVenemy_0_23l", "QVenemy_0_23r",
    "QVenemy_0_25",  "QVenemy_0_26",  "QVenemy_0_27", "QVenemy_0_40",   "QVpoison_0_02", "QVenemy_a_00",
    "bat_machine_ob", "move_platform", "rottoge_maker",
};

// Each area: where the player is put (above its ground) and how many objects its passes make.
struct Stage01WalkArea
{
    const char* letter;
    double x;
    double y;
    int made;
};
constexpr Stage01WalkArea STAGE01_WALK[] = {
    {"a", 1584, 1640, 3},  {"b", 3160, 1600, 9},  {"c", 4952, 1640, 11}, {"d", 6096, 1600, 6},
    {"e", 4896, 800, 16},  {"f", 3816, 1220, 19}, {"g", 1400, 1340, 5},  {"k", 3408, 1980, 2},
    {"l", 2976, 2080, 15}, {"n", 3584, 2380, 21}, {"o", 5400, 2280, 8},  {"q", 4064, 3130, 4},
    {"r", 3296, 2560, 15}, {"s", 1600, 2560, 1},  {"t", 808, 2750, 2},   {"u", 920, 2290, 4},
};

class Stage01Walk : public TestWalk<TestStage01>
{
  public:
    int MadeKinds()
    {
        int n = 0;
        for (const char* kind : STAGE01_WALK_KINDS)
            n += CountOf(kind);
        return n;
    }
};

TEST_F(Stage01Walk, EveryAreaMakesItsObjectsAndThePlayerStandsOnItsGround)
{
    BootStage01();
    for (const Stage01WalkArea& area : STAGE01_WALK)
    {
        SCOPED_TRACE(std::string("area ") + area.letter);
        // The areas' enemies attack: untouchable, the player walks on where she was put.
        harness.Set("player", "skill_invincible", 1);
        // The harness's hook for this area: the player taken there.
        harness.Set("player", "x", area.x);
        harness.Set("player", "y", area.y);
        harness.Set("player", "gravity_C", 0);
        ASSERT_TRUE(harness.RunUntil([&] { return Area() == area.letter; }, 10,
                                     std::string("entering ") + area.letter));
        EXPECT_EQ(MadeKinds(), area.made);
        ASSERT_TRUE(Land(std::string("landing in ") + area.letter));

        // A short run each way with the arrow keys.
        harness.PressKey(STAGE01_WALK_KEY_RIGHT, harness.Frame() + 1, 12);
        harness.PressKey(STAGE01_WALK_KEY_LEFT, harness.Frame() + 20, 12);
        Step(40);
        ASSERT_TRUE(Land(std::string("standing in ") + area.letter));
        EXPECT_EQ(Area(), area.letter)
            << "at (" << harness.Get("player", "x").real << ", " << harness.Get("player", "y").real << ")";
        EXPECT_EQ(harness.Get("scroll", "map_string"), GameHarnessValue(area.letter));
        EXPECT_EQ(MadeKinds(), area.made) << "the area's objects stay while the player does";
        // Each hub has made its vanes in its first step.
        int vanes = 0;
        for (const Made& hub : InstancesOf("bat_machine_ob"))
            vanes += static_cast<int>(Game_VarOf(hub.id, VAR_hane_number).Real());
        EXPECT_EQ(CountOf("QVenemy_a_01"), vanes);
    }
}
} // namespace
#endif
