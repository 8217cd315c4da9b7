// Stage 05's scenery: the petals fall (the fall itself unslowed), sway, spin and wrap across the
// view's width and go at its bottom edge; the mist settles its wrap in its second step, stays
// within the 320 pixels left of the view, drifts, shows only in its two world-map cells and in
// a boss fight turns pink and calls down lightning pairs beside the boss; the lightning narrows
// over its second 10 steps and goes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/stage/Stage05GateStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage05SceneryStage : public Stage05GateStage
{
  protected:
    void SetUp() override
    {
        BootGates();
        if (HasFatalFailure()) return;
        vx = HudReal("xx");
        vy = HudReal("yy");
    }
    // The world-map cell the pause map finds for the player, moved by shifting the stage's
    // origin on the map; one step run.
    void StepInCell(double column, double row)
    {
        const char* task = "stage03_task";
        harness.Set(task, "stage_start_x",
                    harness.Get(task, "stage_start_x").real + column -
                        harness.Get("scroll", "map_point_x").real);
        harness.Set(task, "stage_start_y",
                    harness.Get(task, "stage_start_y").real + row -
                        harness.Get("scroll", "map_point_y").real);
        Step();
        ASSERT_EQ(harness.Get("scroll", "map_point_x").real, column);
        ASSERT_EQ(harness.Get("scroll", "map_point_y").real, row);
    }
    std::vector<GameHarnessCall> MistDraws()
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsNow("draw_sprite_ext"))
            if (call.args.at(0).real == 726) draws.push_back(call);
        return draws;
    }
    double vx = 0, vy = 0;
};

TEST_F(Stage05SceneryStage, APetalFallsSpinsWrapsAcrossTheViewAndGoesAtItsBottomEdge)
{
    struct
    {
        double x, y;
        double afterX;
        bool gone;
    } const cases[] = {
        {vx - 10, vy + 100, vx + 630, false},
        {vx, vy + 100, vx, false},
        {vx + 640, vy + 100, vx + 640, false},
        {vx + 100, vy + 360 - 0.75, vx + 100, true},
    };
    std::vector<int32_t> petals;
    for (const auto& c : cases)
        petals.push_back(PlaceGimmick("stage05_sakura_ob", c.x, c.y, 110, {{"x_rot", 0}, {"y_rot", 0}}));
    const double spin = RealOf(petals[0], "angle_rot");
    EXPECT_GE(spin, -5);
    EXPECT_LT(spin, 5);
    Step();
    for (size_t i = 0; i < petals.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Alive(petals[i]), !cases[i].gone);
        if (cases[i].gone) continue;
        EXPECT_EQ(RealOf(petals[i], "x"), cases[i].afterX);
        EXPECT_EQ(RealOf(petals[i], "y"), cases[i].y + 0.75);
        EXPECT_EQ(RealOf(petals[i], "x_rot"), 2.5);
        EXPECT_EQ(RealOf(petals[i], "y_rot"), 0.5);
    }
    EXPECT_NEAR(std::remainder(RealOf(petals[0], "image_angle") - spin, 360), 0, 1e-4);

    // In slow motion the sway and the wobble slow down; the fall keeps its pace.
    harness.SetGlobal("slow_speed", 0.5);
    const double before = RealOf(petals[1], "y"), wobble = RealOf(petals[1], "y_rot");
    Step();
    EXPECT_NEAR(RealOf(petals[1], "y") - before, 0.75 + std::sin(wobble * M_PI / 180) * 0.125 * 0.5, 1e-4)
        << "positions are kept as floats";
    EXPECT_EQ(RealOf(petals[1], "y_rot"), wobble + 0.25);
    harness.SetGlobal("slow_speed", 1);

    // A time stop holds it where it is, drawn through shader 1.
    TimeStopOn();
    if (HasFatalFailure()) return;
    const double x = RealOf(petals[1], "x"), y = RealOf(petals[1], "y");
    Step(2);
    EXPECT_EQ(RealOf(petals[1], "x"), x);
    EXPECT_EQ(RealOf(petals[1], "y"), y);
    EXPECT_GT(CountNow("shader_set", 1), 0);
}

TEST_F(Stage05SceneryStage, TheMistSettlesWithinTheViewsLeftWrapAndShowsOnlyInItsCells)
{
    const double anchor = vx + 5000; // far from the view: the settling makes it good
    const int32_t mist = PlaceGimmick("stage05_mist", anchor, vy, 0);
    EXPECT_EQ(RealOf(mist, "depth"), -600);
    Step(2);
    const double x = RealOf(mist, "x");
    EXPECT_GE(x, vx - 320);
    EXPECT_LT(x, vx);
    EXPECT_EQ(RealOf(mist, "temp_x"), anchor - (vx - anchor) * 0.3);
    EXPECT_EQ(RealOf(mist, "depth"), 570);
    const double space = RealOf(mist, "space");
    Step();
    EXPECT_NEAR(RealOf(mist, "space"), space - 0.25, 1e-9);

    struct
    {
        double column, row;
        bool drawn;
    } const cells[] = {{16, 1, true}, {17, 1, true}, {15, 1, false}, {18, 1, false}, {16, 2, false}};
    for (const auto& c : cells)
    {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        StepInCell(c.column, c.row);
        const std::vector<GameHarnessCall> draws = MistDraws();
        EXPECT_EQ(draws.size(), c.drawn ? 1u : 0u);
        if (draws.empty()) continue;
        EXPECT_EQ(draws[0].args.at(7).real, 16777215) << "white outside a fight";
        EXPECT_EQ(draws[0].args.at(8).real, 0.5);
    }
}

TEST_F(Stage05SceneryStage, InABossFightTheMistTurnsPinkAndCallsLightningBesideTheBoss)
{
    const int32_t mist = PlaceGimmick("stage05_mist", vx, vy, 0);
    Step(2);
    SetHud("boss_mode", 1);
    Step();
    EXPECT_TRUE(Made("stage05_pink_thunder").empty()) << "no boss, no lightning";
    const double bossX = vx + 300;
    const int32_t boss = harness.Create("QVenemy_0_0a", bossX, vy + 200);
    // The boss keeps to its arena: one round it here, as the boss rush gives it its own.
    SetOf(boss, "x_set_left", bossX - 100);
    SetOf(boss, "x_set_right", bossX + 100);
    Step();
    const std::vector<GameHarnessCall> strikes = Made("stage05_pink_thunder");
    ASSERT_EQ(strikes.size(), 2u) << "the first strike comes at once";
    EXPECT_EQ(strikes[0].args.at(0).real, strikes[1].args.at(0).real);
    EXPECT_GE(strikes[0].args.at(0).real, bossX - 48);
    EXPECT_LT(strikes[0].args.at(0).real, bossX + 48);
    EXPECT_EQ(strikes[0].args.at(1).real, vy - 24);
    EXPECT_EQ(strikes[1].args.at(1).real, vy - 24 + 240);
    EXPECT_EQ(strikes[0].args.at(2).real, 510);
    const double wait = RealOf(mist, "thunder_count");
    EXPECT_GE(wait, -150);
    EXPECT_LT(wait, 0);
    // The other boss of the stage calls it down as well.
    harness.Destroy(boss);
    const int32_t second = harness.Create("QVenemy_0_1a", bossX, vy + 200);
    SetOf(second, "x_set_left", bossX - 100);
    SetOf(second, "x_set_right", bossX + 100);
    SetOf(mist, "thunder_count", 1);
    Step();
    const std::vector<GameHarnessCall> second_strikes = MadeIn("stage05_pink_thunder", harness.Frame());
    ASSERT_EQ(second_strikes.size(), 2u);
    EXPECT_GE(second_strikes[0].args.at(0).real, RealOf(second, "x") - 48);
    EXPECT_LT(second_strikes[0].args.at(0).real, RealOf(second, "x") + 48);

    Step(100);
    EXPECT_EQ(RealOf(mist, "boss_on"), 1.0000000000000007);
    StepInCell(16, 1);
    const std::vector<GameHarnessCall> draws = MistDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args.at(7).real, 255 + 124 * 256 + 210 * 65536);
    EXPECT_NEAR(draws[0].args.at(8).real, 0.75, 1e-12);

    // The fight over, the mist pales by a hundredth a step; in a time stop it is grey by its
    // pinkness.
    SetHud("boss_mode", 0);
    Step();
    EXPECT_NEAR(RealOf(mist, "boss_on"), 0.99, 1e-9);
    TimeStopOn();
    if (HasFatalFailure()) return;
    const double level = RealOf(mist, "boss_on");
    const std::vector<GameHarnessCall> grey = MistDraws();
    ASSERT_EQ(grey.size(), 1u);
    const double shade = std::trunc(255 - 58 * level);
    EXPECT_EQ(grey[0].args.at(7).real, shade + shade * 256 + shade * 65536);
}

TEST_F(Stage05SceneryStage, TheLightningKeepsItsWidthTenStepsThenNarrowsAndGoes)
{
    const int32_t bolt = PlaceGimmick("stage05_pink_thunder", vx + 100, vy, 510);
    std::vector<double> widths;
    for (int i = 0; i < 20; ++i)
    {
        Step();
        widths.push_back(RealOf(bolt, "image_xscale"));
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(widths[i], 1) << i;
    for (int i = 10; i < 20; ++i)
        EXPECT_NEAR(widths[i], 1 - (i - 9) * 0.1, 1e-6) << i;
    EXPECT_TRUE(Alive(bolt));
    Step();
    EXPECT_FALSE(Alive(bolt));
}

} // namespace
#endif
