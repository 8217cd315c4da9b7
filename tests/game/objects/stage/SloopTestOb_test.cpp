// The tilting plank on the test stage: it tilts under a player standing off its turning
// point, faster up to half a degree a step, and stops at 45 degrees either way; it carries a standing player
// down its incline, and the turned one-way rule it shares with the knife platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/AngledOneWay.h"
#include "tests/game/objects/player/KnifeStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double PLANK_X = 1000;
constexpr double PLANK_Y = 900;
// The plank's surface lies 8 pixels above its turning point (the stand-in's origin).
constexpr double PLANK_TOP = PLANK_Y - 8;

class SloopStage : public KnifeStage
{
  protected:
    void SetUp() override
    {
        BootKnives();
        if (HasFatalFailure()) return;
        player = Instance_FindByID(harness.FirstInstance("player"));
        ASSERT_NE(player, nullptr);
        Game_Global(VAR_collision_array) = Game_Array(player, player, Game_Object(OBJ_sloop_test_ob));
        plank = harness.Create("sloop_test_ob", PLANK_X, PLANK_Y);
    }

    // Drops the player onto the plank at an offset from its turning point and lets it land.
    void LandOnPlank(double offset)
    {
        SetPlayer("x", PLANK_X + offset);
        SetPlayer("y", PLANK_TOP - 40);
        harness.RunUntil([&] { return PlayerReal("ground_D") == 0 && RealOf(plank, "platform_move") <= 1; },
                         60, "landing on the plank");
    }

    CInstance* player = nullptr;
    int32_t plank = NOONE;
};

TEST_F(SloopStage, APlayerLeftOfTheTurningPointTiltsThePlankFasterUpToHalfADegreeAStep)
{
    LandOnPlank(-30);
    ASSERT_NEAR(PlayerReal("y"), PLANK_TOP - 1, 1);
    ASSERT_NEAR(RealOf(plank, "dir"), 0, 0.05);
    const double before = RealOf(plank, "on_power");
    harness.Run(1);
    EXPECT_NEAR(RealOf(plank, "on_power") - before, 0.03, 0.002);
    // While loaded the tilt speed only grows, to at most 0.5, and the tilt with it (the carry
    // takes the player further out, then off the low end).
    double power = RealOf(plank, "on_power");
    double dir = RealOf(plank, "dir");
    double fastest = power;
    for (int i = 0; i < 200 && RealOf(plank, "platform_move") <= 1; ++i)
    {
        harness.Run(1);
        if (RealOf(plank, "platform_move") > 1) break;
        EXPECT_GE(RealOf(plank, "on_power"), power - 1e-9);
        EXPECT_LE(RealOf(plank, "on_power"), 0.5);
        EXPECT_GT(RealOf(plank, "dir"), dir);
        power = RealOf(plank, "on_power");
        dir = RealOf(plank, "dir");
        fastest = std::max(fastest, power);
    }
    EXPECT_EQ(fastest, 0.5);
    EXPECT_GT(dir, 30);
}

TEST_F(SloopStage, TheTiltStopsAt45Degrees)
{
    LandOnPlank(-30);
    SetOf(plank, "dir", 44.8);
    SetOf(plank, "on_power", 0.5);
    harness.Run(1);
    EXPECT_EQ(RealOf(plank, "dir"), 45);
    SetOf(plank, "dir", -44.8);
    SetOf(plank, "on_power", -0.5);
    harness.Run(1);
    EXPECT_EQ(RealOf(plank, "dir"), -45);
}

TEST_F(SloopStage, ATiltOfMinus20CarriesTheStandingPlayerByOneAcrossAndTwoDown)
{
    LandOnPlank(0);
    SetOf(plank, "dir", -20);
    SetOf(plank, "on_power", 0);
    harness.Run(1);
    EXPECT_NEAR(RealOf(plank, "x_move"), 1, 1e-9);
    EXPECT_NEAR(RealOf(plank, "y_move"), 2, 1e-9);
    const double x = PlayerReal("x");
    harness.Run(1);
    EXPECT_NEAR(PlayerReal("x") - x, 1, 1e-3);
}

// The rule itself, on the plank: solid from more than 10 above the surface, passable from 6
// above; an instance turned to exactly 270 never becomes solid.
TEST_F(SloopStage, TheTurnedOneWayRuleDecidesFromThePlayersSide)
{
    CInstance* self = Instance_FindByID(plank);
    ASSERT_NE(self, nullptr);
    struct
    {
        double angle, above;
        int before, after;
    } const cases[] = {
        {0, 12, 0, 1},                // more than 10 above: solid
        {0, 8, 0, 0},                 // between the lines: kept
        {0, 8, 1, 1},   {0, 4, 1, 0}, // within 6: passable
        {0, -20, 1, 0},               // below
        {45, 20, 0, 1},               // turned, far above its origin
    };
    for (const auto& c : cases)
    {
        Game_SetBuiltin(self, BV_image_angle, c.angle);
        Game_Var(self, VAR_collision_on) = c.before;
        SetPlayer("x", PLANK_X);
        SetPlayer("y", PLANK_Y - c.above);
        Game_AngledOneWay(self, self, 10, -6);
        EXPECT_EQ(Game_Var(self, VAR_collision_on).Int(), c.after)
            << c.angle << " " << c.above << " " << c.before;
    }
    Game_SetBuiltin(self, BV_image_angle, 270);
    for (double px = -100; px <= 100; px += 25)
        for (double py = -100; py <= 100; py += 25)
        {
            Game_Var(self, VAR_collision_on) = 0;
            SetPlayer("x", PLANK_X + px);
            SetPlayer("y", PLANK_Y + py);
            Game_AngledOneWay(self, self, 10, -6);
            EXPECT_EQ(Game_Var(self, VAR_collision_on).Int(), 0) << px << " " << py;
        }
}

TEST_F(SloopStage, NaNTiltsDecideNothingAndHangNothing)
{
    CInstance* self = Instance_FindByID(plank);
    ASSERT_NE(self, nullptr);
    SetOf(plank, "dir", std::nan(""));
    SetOf(plank, "collision_on", 0);
    SetPlayer("x", PLANK_X);
    SetPlayer("y", PLANK_Y - 40);
    harness.Run(3);
    EXPECT_EQ(RealOf(plank, "collision_on"), 0);
}
} // namespace
#endif
