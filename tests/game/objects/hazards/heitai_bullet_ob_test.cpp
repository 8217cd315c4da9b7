// The soldier's bullet on the time-stop stage: its growth, speed-up and wobble, its flight at
// full speed in slow motion, the two bursts (contact at any age, nearness from age 35, both in
// one step leaving two clouds and two sounds), its hold in a pause and a time stop, and no end
// by leaving the screen.
#include <cmath>
#include <vector>

#include "tests/support/TestHazardStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BULLET_BURST_SOUND = 18;
constexpr double BULLET_RIGHT = 90, BULLET_LEFT = 270, BULLET_UP = 180;
constexpr double BULLET_PI = 3.14159265358979323846;

class SoldierBulletStage : public TestHazardStage
{
  protected:
    void SetUp() override { BootHazards(); }
    // A bullet at (dx, dy) from the player, heading `dir`, as the soldier makes it.
    int32_t Bullet(double dx, double dy, double dir, double depth = 40)
    {
        const int32_t bullet = harness.Create("heitai_bullet_ob", PlayerX() + dx, PlayerY() + dy, depth);
        SetOf(bullet, "set_dir", dir);
        return bullet;
    }
    // Steps until the bullet is gone (at most `budget`): the step it burst in, 0 if it did not.
    int StepsToBurst(int32_t bullet, int budget)
    {
        for (int step = 1; step <= budget; ++step)
        {
            Step();
            if (!Alive(bullet)) return step;
        }
        return 0;
    }
};

TEST_F(SoldierBulletStage, ItGrowsToFullSizeInTenStepsSpeedsUpToTwoInTwentyAndWobbles)
{
    const double x0 = PlayerX() - 300;
    const int32_t bullet = Bullet(-300, -200, BULLET_LEFT);
    const double anim = RealOf(bullet, "anim");
    EXPECT_TRUE(anim == 0 || anim == 1 || anim == 2) << anim;
    EXPECT_EQ(RealOf(bullet, "set_speed"), 1);
    double x = x0, speed = 1;
    // The swing peaks at 15 degrees in step 30 (a period of 120 steps).
    for (int step = 1; step <= 40; ++step)
    {
        Step();
        if (speed < 2 - 1e-5) speed += 0.05;
        x -= speed;
        ASSERT_NEAR(RealOf(bullet, "x"), x, 1e-3) << step;
        ASSERT_NEAR(RealOf(bullet, "image_xscale"), std::min(step, 10) * 0.1, 1e-6) << step;
        ASSERT_NEAR(RealOf(bullet, "image_yscale"), std::min(step, 10) * 0.1, 1e-6) << step;
        ASSERT_NEAR(RealOf(bullet, "image_angle"), std::sin(3.0 * step * BULLET_PI / 180) * 15, 1e-3) << step;
        ASSERT_EQ(RealOf(bullet, "image_index"), anim) << step;
        if (step == 20)
        {
            EXPECT_NEAR(RealOf(bullet, "set_speed"), 2, 1e-6);
        }
    }
}

TEST_F(SoldierBulletStage, InSlowMotionItFliesAtFullSpeedButGrowsAndAgesSlower)
{
    SlowMotionOn();
    const int32_t bullet = Bullet(-300, -200, BULLET_LEFT);
    const double x0 = RealOf(bullet, "x");
    Step(4);
    EXPECT_NEAR(RealOf(bullet, "x"), x0 - (1.05 + 1.1 + 1.15 + 1.2), 1e-3);
    EXPECT_NEAR(RealOf(bullet, "count"), 2, 1e-9);
    EXPECT_NEAR(RealOf(bullet, "image_xscale"), 0.2, 1e-6);
}

TEST_F(SoldierBulletStage, ItBurstsIntoACloudByContactAtAnyAgeAndByNearnessFromAgeThirtyFive)
{
    struct
    {
        const char* what;
        double dx, dir;
        int burstStep;
    } const cases[] = {
        // 30 pixels short of her middle, heading for her: the circle of 10 meets her box in
        // step 10 (12.75 pixels flown).
        {"young, contact", -30, BULLET_RIGHT, 10},
        // 40 pixels off heading away: within 96 from the start, but it waits for age 35.
        {"near but young, then old", -40, BULLET_LEFT, 35},
        // 200 pixels off heading for her: 60.5 pixels flown by age 35, then 2 a step; the
        // circle of 96 meets her box once it is 104 pixels short of her origin.
        {"old, near", -200, BULLET_RIGHT, 53},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        harness.ClearCalls();
        const int32_t bullet = Bullet(c.dx, -32, c.dir);
        double x = 0, y = 0, depth = RealOf(bullet, "depth");
        int step = 0;
        while (Alive(bullet) && step < 100)
        {
            x = RealOf(bullet, "x");
            y = RealOf(bullet, "y");
            Step();
            ++step;
        }
        EXPECT_EQ(step, c.burstStep);
        const std::vector<GameHarnessCall> clouds = Made("QVpoison_0_00");
        ASSERT_EQ(clouds.size(), 1u);
        EXPECT_EQ(clouds[0].frame, harness.Frame());
        // At its place after the step's move.
        const double flown = std::abs(clouds[0].args[0].real - x);
        EXPECT_GT(flown, 1) << "it moved before bursting";
        EXPECT_LE(flown, 2 + 1e-6);
        EXPECT_NEAR(clouds[0].args[1].real, y, 1e-3);
        EXPECT_EQ(clouds[0].args[2].real, depth);
        EXPECT_EQ(SoundFrames(BULLET_BURST_SOUND), std::vector<int64_t>{harness.Frame()});
        for (int32_t cloud : Instances("QVpoison_0_00"))
            harness.Destroy(cloud);
        ClearParalysis();
    }
}

TEST_F(SoldierBulletStage, AnOldBulletTouchingHerBurstsTwiceInOneStep)
{
    // Aged far above her, then brought to her.
    const int32_t bullet = Bullet(0, -300, BULLET_UP);
    Step(36);
    ASSERT_TRUE(Alive(bullet));
    ASSERT_TRUE(Made("QVpoison_0_00").empty());
    SetOf(bullet, "x", PlayerX());
    SetOf(bullet, "y", PlayerY() + 2);
    Step();
    EXPECT_FALSE(Alive(bullet));
    const std::vector<GameHarnessCall> clouds = Made("QVpoison_0_00");
    ASSERT_EQ(clouds.size(), 2u);
    EXPECT_EQ(clouds[0].args[0].real, clouds[1].args[0].real);
    EXPECT_EQ(clouds[0].args[1].real, clouds[1].args[1].real);
    EXPECT_EQ(SoundFrames(BULLET_BURST_SOUND).size(), 2u);
}

TEST_F(SoldierBulletStage, PausedOrInATimeStopItHoldsAndOffTheScreenItFliesOn)
{
    const int32_t bullet = Bullet(-300, -200, BULLET_LEFT);
    Step(3);
    TapPause();
    const double x = RealOf(bullet, "x"), count = RealOf(bullet, "count");
    Step(5);
    EXPECT_EQ(RealOf(bullet, "x"), x) << "paused";
    EXPECT_EQ(RealOf(bullet, "count"), count);
    TapPause();
    StopPastStartUp();
    const double stoppedX = RealOf(bullet, "x"), stoppedCount = RealOf(bullet, "count");
    Step(5);
    EXPECT_EQ(RealOf(bullet, "x"), stoppedX) << "time stopped";
    EXPECT_EQ(RealOf(bullet, "count"), stoppedCount);
    TapStop();
    EXPECT_EQ(StepsToBurst(bullet, 400), 0) << "far off the view it lives on";
    EXPECT_LT(RealOf(bullet, "x"), HudReal("xx") - 500);
}
} // namespace
#endif
