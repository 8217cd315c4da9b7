// The ring boss's column of three segments under the waiting boss on the test stage: the
// record, the place, width, depth and frame taken from the boss, the texture's scroll (15 a
// step, 2 in the player's slow mode, wrapping at 128), the looks in slow mode and in a time
// stop, the two draws, the end of the attack or of the boss, and no removal far off.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/BossShotStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double COLUMN_LOOK = 326, COLUMN_SLOW_LOOK = 322;
constexpr double COLUMN_WHITE = 16777215;

class ColumnStage : public BossShotStage
{
  protected:
    void SetUp() override
    {
        BootHazards();
        if (HasFatalFailure()) return;
        HazardBossPose pose;
        pose.attackNumber = 7;
        pose.attack05c = 20;
        pose.attack05d = 3.5;
        Boss(pose);
    }
    // The three segments as the boss makes them: 320 above it at depth 160, told their place
    // and the side the player stands on.
    void Column()
    {
        const double setDir = RealOf(boss, "temp_x") < PlayerReal("x") ? 0 : 1;
        segments.clear();
        for (int sep = 0; sep < 3; ++sep)
        {
            const int32_t segment =
                harness.Create("QVenemy_0_16", RealOf(boss, "x"), RealOf(boss, "y") - 320, 160);
            SetOf(segment, "set_sep", sep);
            SetOf(segment, "set_dir", setDir);
            segments.push_back(segment);
        }
    }
    int Living()
    {
        int n = 0;
        for (int32_t segment : segments)
            n += Alive(segment) ? 1 : 0;
        return n;
    }
    // The column's draws of the frame: the whole segments' and the top one's.
    std::vector<GameHarnessCall> Draws(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsIn(builtin, frame))
            if (call.args[0].real == COLUMN_LOOK || call.args[0].real == COLUMN_SLOW_LOOK)
                draws.push_back(call);
        return draws;
    }

    std::vector<int32_t> segments;
};

TEST_F(ColumnStage, TheCreateSetsTheShotLikeRecord)
{
    const int32_t segment = harness.Create("QVenemy_0_16", 960, 480, 160);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20},  {"enemy_id", 3}, {"enemy_atk", 55}, {"experience", 2},
        {"invincible", 3}, {"atk_on", 0},   {"set_dir", 0},    {"set_x", 0},
        {"set_y", 0},      {"set_sep", 0},  {"pos", 0},        {"anim", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(segment, c.variable), c.value) << c.variable;
    const double mp = RealOf(segment, "enemy_mp");
    EXPECT_GE(mp, 2);
    EXPECT_LT(mp, 3);
    EXPECT_EQ(TestInstanceArray(segment, VAR_damage_category), std::vector<double>(6, 0.0));
}

TEST_F(ColumnStage, ItTakesItsPlaceWidthDepthAndFrameFromTheBoss)
{
    // Where the boss is drawn, and 8 pixels ahead of it; the top edge below it by the width.
    struct
    {
        double xscale, width, tempX;
        double below, imageXscale;
    } const cases[] = {
        // Full width, the player on the boss's left: not mirrored.
        {1, 20, 960, 36 + 92 * 1, 1},
        // No width yet: the top edge 404 below the boss.
        {1, 0, 960, 36 + 92 * 4, 0},
        // The boss facing left, the player on its right: mirrored.
        {-1, 10, 600, 36 + 92 * 2.5, -0.5},
    };
    for (const auto& c : cases)
    {
        SetOf(boss, "image_xscale", c.xscale);
        SetOf(boss, "attack_05c", c.width);
        SetOf(boss, "temp_x", c.tempX);
        Column();
        Step();
        const double setX = RealOf(boss, "x") - 8 * c.xscale, setY = RealOf(boss, "y") + c.below;
        for (int sep = 0; sep < 3; ++sep)
        {
            const int32_t segment = segments[sep];
            EXPECT_NEAR(RealOf(segment, "set_x"), setX, 1e-9) << c.width << " " << sep;
            EXPECT_NEAR(RealOf(segment, "set_y"), setY, 1e-9) << c.width << " " << sep;
            EXPECT_NEAR(RealOf(segment, "image_xscale"), c.imageXscale, 1e-6) << c.width << " " << sep;
            EXPECT_EQ(RealOf(segment, "depth"), RealOf(boss, "depth") + 5) << c.width << " " << sep;
            EXPECT_EQ(RealOf(segment, "anim"), RealOf(boss, "attack_05d")) << c.width << " " << sep;
            EXPECT_NEAR(RealOf(segment, "x"), setX, 1e-3) << c.width << " " << sep;
            EXPECT_NEAR(RealOf(segment, "y"), setY - 128 + 128 * sep + 15, 1e-3) << c.width << " " << sep;
        }
        for (int32_t segment : segments)
            harness.Destroy(segment);
    }
}

TEST_F(ColumnStage, ItsTextureScrollsFifteenAStepAndWrapsAtOneHundredTwentyEight)
{
    Column();
    for (double pos : {15, 30, 45, 60, 75, 90, 105, 120, 7, 22})
    {
        Step();
        EXPECT_EQ(RealOf(segments[1], "pos"), pos);
        EXPECT_NEAR(RealOf(segments[1], "y"), RealOf(segments[1], "set_y") + pos, 1e-3);
    }
}

TEST_F(ColumnStage, ItIsDrawnWholeBelowAndOnlyItsLowerRowsOnTop)
{
    Column();
    Step(3);
    const int64_t frame = harness.Frame();
    // The beam's frame counter, which the boss advances while its beam attack runs.
    const double frameNo = RealOf(boss, "attack_05d");
    // The draw order among them is the engine's: sorted from the top down.
    std::vector<GameHarnessCall> whole = Draws("draw_sprite_ext", frame);
    ASSERT_EQ(whole.size(), 2u);
    std::sort(whole.begin(), whole.end(),
              [](const GameHarnessCall& a, const GameHarnessCall& b)
              { return a.args[3].real < b.args[3].real; });
    for (size_t i = 0; i < whole.size(); ++i)
    {
        const int32_t segment = segments[i + 1];
        const std::vector<double> expected = {
            COLUMN_LOOK, std::trunc(frameNo), RealOf(segment, "x"), RealOf(segment, "y"), 1, 1, 0, COLUMN_WHITE, 1};
        ASSERT_EQ(whole[i].args.size(), expected.size());
        for (size_t a = 0; a < expected.size(); ++a)
            EXPECT_NEAR(whole[i].args[a].real, expected[a], 1e-3) << i << " argument " << a;
    }
    const std::vector<GameHarnessCall> top = Draws("draw_sprite_part_ext", frame);
    ASSERT_EQ(top.size(), 1u);
    // At the boss's drawn place: 8 ahead of it, the top edge 128 below it at full width.
    const double topX = RealOf(boss, "x") - 8, topY = RealOf(boss, "y") + 128;
    const std::vector<double> expected = {COLUMN_LOOK, frameNo, 0, 128 - 45, 128,          128,
                                          topX - 64,   topY,    1, 1,        COLUMN_WHITE, 1};
    ASSERT_EQ(top[0].args.size(), expected.size());
    for (size_t a = 0; a < expected.size(); ++a)
        EXPECT_NEAR(top[0].args[a].real, expected[a], 1e-3) << "argument " << a;
}

TEST_F(ColumnStage, InTheSlowModeItScrollsTwoAStepInTheSlowLook)
{
    SlowMotionOn();
    if (HasFatalFailure()) return;
    Column();
    for (double pos : {2, 4, 6})
    {
        Step();
        EXPECT_EQ(RealOf(segments[2], "pos"), pos) << "the game's slow speed plays no part";
    }
    const int64_t frame = harness.Frame();
    for (const char* builtin : {"draw_sprite_ext", "draw_sprite_part_ext"})
        for (const GameHarnessCall& call : Draws(builtin, frame))
            EXPECT_EQ(call.args[0].real, COLUMN_SLOW_LOOK) << builtin;
    EXPECT_EQ(Draws("draw_sprite_ext", frame).size(), 2u);
    EXPECT_EQ(Draws("draw_sprite_part_ext", frame).size(), 1u);
}

TEST_F(ColumnStage, InATimeStopItHoldsItsScrollAndShowsTheSlowLooksFrameOne)
{
    Column();
    Step(2);
    SwitchTime(true);
    if (HasFatalFailure()) return;
    const double pos = RealOf(segments[0], "pos");
    Step(4);
    EXPECT_EQ(RealOf(segments[0], "pos"), pos);
    const int64_t frame = harness.Frame();
    const std::vector<GameHarnessCall> whole = Draws("draw_sprite_ext", frame);
    ASSERT_EQ(whole.size(), 2u);
    for (const GameHarnessCall& call : whole)
    {
        EXPECT_EQ(call.args[0].real, COLUMN_SLOW_LOOK);
        EXPECT_EQ(call.args[1].real, 1);
    }
    const std::vector<GameHarnessCall> top = Draws("draw_sprite_part_ext", frame);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].args[0].real, COLUMN_SLOW_LOOK);
    EXPECT_EQ(top[0].args[1].real, 1);
}

TEST_F(ColumnStage, ItGoesWhenTheColumnAttackEndsOrTheBossIsGone)
{
    Column();
    Step(2);
    SetOf(boss, "attack_number", 1);
    SetOf(boss, "attack_05c", 10);
    Step();
    EXPECT_EQ(Living(), 0) << "the attack is over";

    SetOf(boss, "attack_number", 7);
    Column();
    Step();
    harness.Destroy(boss);
    Step();
    EXPECT_EQ(Living(), 0) << "the boss is gone";
}

TEST_F(ColumnStage, ItCanBeGrazedWithinFortyEightPixels)
{
    // One lower segment whose top edge lies 30 below the player's feet after its first step:
    // its body is clear of her, the graze circle about its origin is not.
    PlaceBoss(PlayerReal("x") + 8, PlayerReal("y") + 30 - 128 - 15);
    const int32_t segment = harness.Create("QVenemy_0_16", RealOf(boss, "x"), RealOf(boss, "y") - 320, 160);
    SetOf(segment, "set_sep", 1);
    const double mp = RealOf(segment, "enemy_mp"), hp = GlobalReal("hp");
    Step();
    ASSERT_NEAR(RealOf(segment, "y"), PlayerReal("y") + 30, 1e-3);
    EXPECT_EQ(RealOf(segment, "enemy_mp"), mp - 1);
    EXPECT_EQ(GlobalReal("hp"), hp);
}

TEST_F(ColumnStage, FarOffItStays)
{
    SetOf(boss, "temp_y", 3000);
    Step();
    Column();
    Step(5);
    EXPECT_EQ(Living(), 3);
    EXPECT_EQ(RealOf(segments[0], "pos"), 75) << "and keeps scrolling";
}
} // namespace
#endif
