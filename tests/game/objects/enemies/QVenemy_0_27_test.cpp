// The homing wisp on the test stage: its record, waiting off the view, the drift toward the
// point above the player with its speed's ramp, the quick move's headings by where the player
// is and its seventeen steps (looks, frames, angles, dash and jump), and the dodges from the
// knife bands above and below it.
#include <cmath>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double WISP_QUICK_LOOK = 361, WISP_IDLE_LOOK = 360;
constexpr double WISP_X = 900, WISP_Y = 850;

class WispStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    int32_t Wisp(double x = WISP_X, double y = WISP_Y) { return harness.Create("QVenemy_0_27", x, y, 500); }
    static double Sin360(double a) { return std::sin(a * M_PI / 180); }
    static double Cos360(double a) { return std::cos(a * M_PI / 180); }
};

TEST_F(WispStage, TheCreateSetsItsRecord)
{
    const int32_t wisp = Wisp();
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20},          {"enemy_atk", 21},  {"experience", 1},      {"invincible", 0},
        {"damage_flash", 0},       {"flash_count", 0}, {"dmage_shockwave", 0}, {"shockwave_count", 0},
        {"image_blend", 16777215}, {"frame_on", 0},    {"move_speed", 0},      {"system_count", 0},
        {"quick_move", 0},         {"quick_dir", 0},   {"quick_count", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(wisp, c.variable), c.value) << c.variable;
    const double mp = RealOf(wisp, "enemy_mp");
    EXPECT_GE(mp, 3);
    EXPECT_LT(mp, 5.2);
    const double charge = RealOf(wisp, "chage_count");
    EXPECT_GE(charge, -100);
    EXPECT_LE(charge, 0);
}

TEST_F(WispStage, OffTheViewItWaitsAndInItItDriftsTowardThePlayerAtARampingSpeed)
{
    // Its origin 100 pixels right of the view: near enough to step, never inside.
    const int32_t waiting = Wisp(STAGE_VIEW_X + 740, WISP_Y);
    Step(30);
    EXPECT_EQ(RealOf(waiting, "x"), STAGE_VIEW_X + 740);
    EXPECT_EQ(RealOf(waiting, "move_speed"), 0);
    EXPECT_EQ(RealOf(waiting, "system_count"), 30);
    EXPECT_EQ(RealOf(waiting, "depth"), 0);

    const int32_t wisp = Wisp();
    SetOf(wisp, "chage_count", -1000);
    for (int step = 1; step <= 25; ++step)
    {
        const double x = RealOf(wisp, "x"), y = RealOf(wisp, "y");
        Step();
        const double speed = std::min(step, 20) * 0.025;
        ASSERT_NEAR(RealOf(wisp, "move_speed"), speed, 1e-9) << step;
        const double px = PlayerReal("x"), py = PlayerReal("y");
        const double d = std::atan2(px - x, py - 24 - y) * 57.324840764;
        EXPECT_NEAR(RealOf(wisp, "x"), x + Sin360(d) * speed, 1e-3) << step;
        EXPECT_NEAR(RealOf(wisp, "y"), y + Cos360(d) * speed, 1e-3) << step;
    }
}

TEST_F(WispStage, AQuickMoveHeadsAwayFromThePlayerAndRunsItsSeventeenSteps)
{
    const double py = PlayerReal("y"), px = PlayerReal("x");
    // Far above her it heads down, well below her toward +x, level with her anywhere at
    // least 45 degrees from the point above her.
    struct
    {
        double dy; // its y less the player's
        double low, high;
    } const cases[] = {{-150, -25, 25}, {60, 65, 115}, {-40, 0, 360}};
    for (const auto& c : cases)
    {
        const int32_t wisp = Wisp(px + 150, py + c.dy);
        Step();
        SetOf(wisp, "chage_count", 99.5);
        Step();
        ASSERT_EQ(RealOf(wisp, "quick_move"), 1) << c.dy;
        const double charge = RealOf(wisp, "chage_count");
        EXPECT_GE(charge, -100);
        EXPECT_LE(charge, 0);
        const double heading = RealOf(wisp, "quick_dir");
        EXPECT_GE(heading, c.low) << c.dy;
        EXPECT_LE(heading, c.high) << c.dy;
        if (c.low == 0)
        {
            const double toPlayer =
                std::atan2(-(py - 32 - RealOf(wisp, "y")), px - RealOf(wisp, "x")) * 180 / M_PI + 90;
            const double apart = std::fabs(std::remainder(heading - toPlayer, 360));
            EXPECT_GE(apart, 45 - 1e-3) << heading << " " << toPlayer;
        }

        // The seventeen steps: frames 1 to 5 turned against the heading, the dash of five 10s
        // on frame 6, the jump of 32 at 11, frames 6 down to 1 along the heading, then idle.
        for (int q = 1; q <= 17; ++q)
        {
            const double x = RealOf(wisp, "x"), y = RealOf(wisp, "y");
            Step();
            const double along =
                (RealOf(wisp, "x") - x) * Sin360(heading) + (RealOf(wisp, "y") - y) * Cos360(heading);
            const double moved = q >= 6 && q < 11 ? 10 : q == 11 ? 32 : 0;
            EXPECT_NEAR(along, moved, 0.51) << c.dy << " " << q << ": beside the drift";
            if (q < 17)
            {
                EXPECT_EQ(RealOf(wisp, "sprite_index"), WISP_QUICK_LOOK) << q;
                const double frame = q < 6 ? q : q < 11 ? 6 : 6 - (q - 11);
                EXPECT_EQ(RealOf(wisp, "image_index"), frame) << q;
                EXPECT_NEAR(RealOf(wisp, "image_angle"), q < 11 ? heading + 180 : heading, 1e-4) << q;
            }
        }
        EXPECT_EQ(RealOf(wisp, "quick_move"), 0);
        EXPECT_EQ(RealOf(wisp, "sprite_index"), WISP_IDLE_LOOK);
        EXPECT_EQ(RealOf(wisp, "image_angle"), 0);
        EXPECT_EQ(RealOf(wisp, "quick_count"), 0);
        harness.Destroy(wisp);
    }
}

TEST_F(WispStage, AKnifeInTheBandAboveOrBelowMakesItDodgeDownOrUp)
{
    struct
    {
        std::vector<double> knivesDy; // knives 100 pixels beside it, their y less its own
        double dx;
        double moves, heading;
    } const cases[] = {
        {{-16}, 100, 1, 0}, {{16}, 100, 1, 180}, {{-16, 16}, 100, 1, 180},
        {{-16}, 300, 0, 0}, {{60}, 100, 0, 0},
    };
    // A knife made before the stage's first step does not live through it.
    Step();
    for (const auto& c : cases)
    {
        const int32_t wisp = Wisp();
        SetOf(wisp, "chage_count", -1000);
        std::vector<int32_t> knives;
        for (double dy : c.knivesDy)
        {
            knives.push_back(harness.Create("player_bullet", WISP_X + c.dx, WISP_Y + dy));
            SetOf(knives.back(), "dir", 0);
        }
        Step();
        EXPECT_EQ(RealOf(wisp, "quick_move"), c.moves) << c.knivesDy[0] << " " << c.dx;
        EXPECT_EQ(RealOf(wisp, "quick_dir"), c.heading) << c.knivesDy[0] << " " << c.dx;
        if (c.moves == 1)
        {
            EXPECT_GE(RealOf(wisp, "chage_count"), -100);
        }
        for (int32_t knife : knives)
            if (Alive(knife)) harness.Destroy(knife);
        harness.Destroy(wisp);
    }
}
} // namespace
#endif
