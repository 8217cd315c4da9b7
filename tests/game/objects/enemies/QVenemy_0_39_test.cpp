// The shell-firing walker on the test stage: its record, a shell toward the player every 20
// steps inside the screen's margin from its muzzle with a spread of 10 degrees, the timer held
// outside the margin, and the cycle's end that only starts a new cycle.
#include <cmath>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double GUNNER_FIRE_SOUND = 133;
// Its origin stands 24 pixels above the lower floor's top (992).
constexpr double GUNNER_ON_LOWER = 968;

class ShellWalkerStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    // A gunner at (x, y) that decides no walk for a long while.
    int32_t Gunner(double x, double y = GUNNER_ON_LOWER)
    {
        const int32_t gunner = harness.Create("QVenemy_0_39", x, y, 500);
        SetOf(gunner, "system_random", 1000);
        return gunner;
    }
};

TEST_F(ShellWalkerStage, TheCreateSetsItsRecord)
{
    const int32_t gunner = harness.Create("QVenemy_0_39", 900, GUNNER_ON_LOWER, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 40},        {"enemy_atk", 25},   {"experience", 2}, {"invincible", 0},
        {"hotspot", 0},          {"xsize", 16},       {"ysize", 48},     {"move_speed", 1},
        {"player_distance", 16}, {"gravity_P", 0.37}, {"stand", 394},    {"run", 395},
        {"attack_on", 0},        {"sound", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(gunner, c.variable), c.value) << c.variable;
    const double mp = RealOf(gunner, "enemy_mp");
    EXPECT_GE(mp, 5.5);
    EXPECT_LT(mp, 6.2);
}

TEST_F(ShellWalkerStage, InsideTheScreenItFiresAShellTowardThePlayerEveryTwentySteps)
{
    // The HUD keeps the view's corner from its first draw in the room on.
    Step();
    const double px = PlayerReal("x");
    const int32_t gunner = Gunner(px + 150);
    harness.ClearCalls();
    Step(60);
    EXPECT_EQ(RealOf(gunner, "y"), GUNNER_ON_LOWER) << "it stands on the floor";
    const std::vector<GameHarnessCall> shells = Made("heitai_bullet_ob");
    ASSERT_EQ(shells.size(), 3u);
    EXPECT_EQ(FramesWith("audio_play_sound", GUNNER_FIRE_SOUND),
              (std::vector<int64_t>{shells[0].frame, shells[1].frame, shells[2].frame}));
    for (size_t i = 0; i < shells.size(); ++i)
    {
        if (i > 0)
        {
            EXPECT_EQ(shells[i].frame - shells[i - 1].frame, 20);
        }
        EXPECT_EQ(shells[i].args[0].real, px + 150 - 7) << "the muzzle on its facing side";
        EXPECT_EQ(shells[i].args[1].real, GUNNER_ON_LOWER + 11);
        EXPECT_EQ(shells[i].args[2].real, RealOf(gunner, "depth"));
    }
    const int32_t last = static_cast<int32_t>(shells[2].result.real);
    const double aim =
        std::atan2(-(PlayerReal("y") - 32 - GUNNER_ON_LOWER), PlayerReal("x") - (px + 150)) * 180 / M_PI + 90;
    EXPECT_NEAR(RealOf(last, "set_dir"), aim, 10.01);
}

TEST_F(ShellWalkerStage, NearTheScreensTopItsTimerHoldsAndCountsOnceItIsWellInside)
{
    Step();
    // Falling from less than 32 pixels below the view's top, into the margin.
    const int32_t gunner = Gunner(900, STAGE_VIEW_Y + 10);
    int inside = 0;
    for (int step = 0; step < 80 && Made("heitai_bullet_ob").empty(); ++step)
    {
        const bool wasInside = RealOf(gunner, "y") >= STAGE_VIEW_Y + 32;
        Step();
        if (RealOf(gunner, "y") >= STAGE_VIEW_Y + 32) ++inside;
        if (!wasInside && RealOf(gunner, "y") < STAGE_VIEW_Y + 32)
        {
            EXPECT_EQ(RealOf(gunner, "sound"), 0) << step;
        }
    }
    EXPECT_GT(RealOf(gunner, "y"), STAGE_VIEW_Y + 100) << "it fell to the floor";
    EXPECT_EQ(inside, 20) << "twenty steps inside the margin, whatever came before";
}

TEST_F(ShellWalkerStage, TheCyclesEndOnlyStartsANewCycle)
{
    const int32_t gunner = Gunner(PlayerReal("x") + 60);
    Step(3);
    SetOf(gunner, "system_random", 0);
    SetOf(gunner, "system_count", 99);
    Step();
    EXPECT_EQ(RealOf(gunner, "system_count"), 0);
    EXPECT_EQ(RealOf(gunner, "attack_on"), 0);
    EXPECT_LE(RealOf(gunner, "system_random"), 15);
}
} // namespace
#endif
