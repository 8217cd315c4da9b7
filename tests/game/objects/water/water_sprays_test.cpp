// The water's sprays on the test stage: the fifth-speed step whenever the time scale is not 1,
// a waterfall's running drop (its fade-in, also in a stop, its slowed look, its ends at the
// fall's foot and below the view), the splash wall that keeps the player out in a stop, and
// the rapid-throw overlay made by the player's own rapid throw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/objects/water/WaterFlowStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SPRAYS_VIEW_TOP = 720;

class WaterSpraysStage : public WaterFlowStage
{
  protected:
    // One step of the object's motion: how far its fall speed and x moved.
    struct SprayMove
    {
        double fall, x, y;
    };
    SprayMove StepOf(int32_t id)
    {
        const double fall = RealOf(id, "gravity_C"), x = RealOf(id, "x"), y = RealOf(id, "y");
        Step();
        return {RealOf(id, "gravity_C") - fall, RealOf(id, "x") - x, RealOf(id, "y") - y};
    }
    // A press late in a throw chains into rapid fire, which makes the overlay: the overlay
    // (NOONE where none was made).
    int32_t RapidThrowsOverlay()
    {
        BootFlow({});
        harness.SetGlobal("mp", 100);
        Press(KEY_ATTACK);
        Step(10);
        Press(KEY_ATTACK);
        Step();
        return harness.FirstInstance("knife_ransya_ob");
    }
};

TEST_F(WaterSpraysStage, TheSpraysMoveAtAFifthWhileTheTimeScaleIsNotOne)
{
    BootFlow({});
    for (double f : {1.0, 0.2})
    {
        SCOPED_TRACE(f);
        if (f != 1) SlowMotionOn();
        for (const char* object : {"mizushibuki_ob", "mizushibuki_collision", "taki_mizushibuki"})
        {
            SCOPED_TRACE(object);
            const int32_t spray = harness.Create(object, 1000, 800, 150);
            SetOf(spray, "gravity_C", 1); // below the running drop's top speed
            const double side = RealOf(spray, "velocity_X") + RealOf(spray, "velo_X");
            const SprayMove move = StepOf(spray);
            EXPECT_NEAR(move.fall, 0.1 * f, 1e-9);
            EXPECT_NEAR(move.x, side * f, 1e-4);
            EXPECT_NEAR(move.y, (1 + 0.1 * f) * f, 1e-4);
            harness.Destroy(spray);
        }
    }
}

TEST_F(WaterSpraysStage, ARunningDropFadesInEvenInAStopAndShowsItsSlowedLook)
{
    BootFlow({});
    StopPastStartUp();
    const int32_t drop = harness.Create("taki_mizushibuki", 1000, 600, 330);
    const double base = RealOf(drop, "anim");
    EXPECT_TRUE(base == 0 || base == 2 || base == 4) << base;
    EXPECT_EQ(RealOf(drop, "image_alpha"), 0);
    const double y = RealOf(drop, "y");
    for (int step = 1; step <= 12; ++step)
    {
        Step();
        EXPECT_NEAR(RealOf(drop, "image_alpha"), step < 10 ? 0.1 * step : 1, 1e-6) << step;
        EXPECT_EQ(RealOf(drop, "image_index"), base + 1) << "the stopped look";
        EXPECT_EQ(RealOf(drop, "y"), y) << "it does not move";
    }
    TapStop();
    EXPECT_GT(RealOf(drop, "y"), y);
    EXPECT_EQ(RealOf(drop, "image_index"), base);
}

TEST_F(WaterSpraysStage, ARunningDropEndsAtTheFallsFootOrMoreThan360BelowTheViewTop)
{
    BootFlow({});
    // The view's top is 720 from the first step on; no fall exists yet.
    const int32_t exact = harness.Create("taki_mizushibuki", 1000, SPRAYS_VIEW_TOP + 354, 330);
    const int32_t beyond = harness.Create("taki_mizushibuki", 1010, SPRAYS_VIEW_TOP + 354.5, 330);
    for (int32_t drop : {exact, beyond})
        SetOf(drop, "gravity_C", 6); // at its top speed: 6 px a step
    Step();
    EXPECT_TRUE(Alive(exact)) << "exactly 360 below stays";
    EXPECT_FALSE(Alive(beyond));

    const int32_t fall = harness.Create("wall_water_ob", 1100, 500, 340);
    SetOf(fall, "yscale", 2); // its foot at 564
    const int32_t above = harness.Create("taki_mizushibuki", 1100, 554, 330);
    SetOf(above, "gravity_C", 6);
    Step();
    EXPECT_TRUE(Alive(above)) << "560";
    Step();
    EXPECT_FALSE(Alive(above)) << "566 is past the foot";
    harness.Destroy(fall);

    // A pool within 16 px ends it: 22 px above the surface it lives, 10 px above it goes.
    const int32_t pool = harness.Create("water_ob", 704, 928, 500);
    SetOf(pool, "xscale", 2);
    const int32_t falling = harness.Create("taki_mizushibuki", 760, 900, 330);
    SetOf(falling, "gravity_C", 6);
    Step();
    EXPECT_TRUE(Alive(falling)) << "906";
    Step(2);
    EXPECT_FALSE(Alive(falling)) << "918";
}

TEST_F(WaterSpraysStage, ARunningDropShowsItsSlowedLookInSlowMotion)
{
    BootFlow({});
    SlowMotionOn();
    const int32_t drop = harness.Create("taki_mizushibuki", 1000, 600, 330);
    Step();
    EXPECT_EQ(RealOf(drop, "image_index"), RealOf(drop, "anim") + 1);
    EXPECT_EQ(RealOf(drop, "image_speed"), 0) << "the frame is chosen by hand";
}

TEST_F(WaterSpraysStage, AYoungSplashKeepsThePlayerOutWhileTimeIsStopped)
{
    // Her x relative to the splash: where she ends the step (NaN: not pushed).
    struct
    {
        double offset;
        std::vector<double> steps;
    } const cases[] = {
        {-5.9, {-6.4}}, {-1, {-6}}, {-0.5, {-5.5, -6}}, {0, {5, 6}}, {-6, {-6}}, {6, {6}}, {-3, {-6}},
    };
    BootFlow({});
    StopPastStartUp();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offset);
        const int32_t splash = harness.Create("mizushibuki_collision", PlayerX() - c.offset, 970, 0);
        SetOf(splash, "velo_X", 1);
        const double sx = RealOf(splash, "x");
        for (double expected : c.steps)
        {
            Step();
            EXPECT_NEAR(PlayerX() - sx, expected, 1e-3);
        }
        EXPECT_EQ(RealOf(splash, "x"), sx) << "it hangs in the stop";
        harness.Destroy(splash);
    }
    // A splash past frame 25 pushes nothing.
    const int32_t old = harness.Create("mizushibuki_collision", PlayerX() - 1, 970, 0);
    SetOf(old, "image_index", 26);
    const double x = PlayerX();
    Step();
    EXPECT_EQ(PlayerX(), x);
    harness.Destroy(old);
    // Nor while time runs.
    TapStop();
    Step();
    const double running = PlayerX();
    harness.Create("mizushibuki_collision", running - 1, 970, 0);
    Step();
    EXPECT_EQ(PlayerX(), running);
}

TEST_F(WaterSpraysStage, TheRapidThrowsOverlayFollowsThePlayersImageInFront)
{
    const int32_t overlay = RapidThrowsOverlay();
    ASSERT_NE(overlay, NOONE);
    for (int step = 0; step < 10 && Alive(overlay); ++step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(RealOf(overlay, "x"), harness.Get("player_vision", "x").real);
        EXPECT_EQ(RealOf(overlay, "y"), harness.Get("player_vision", "y").real);
        EXPECT_EQ(RealOf(overlay, "image_xscale"), harness.Get("player_vision", "image_xscale").real);
        EXPECT_EQ(RealOf(overlay, "depth"), harness.Get("player_vision", "depth").real - 10);
        EXPECT_EQ(RealOf(overlay, "image_speed"), 1);
        Step();
    }
}

TEST_F(WaterSpraysStage, TheOverlayIsHeldForTheFirst40StepsOfAStop)
{
    const int32_t overlay = RapidThrowsOverlay();
    ASSERT_NE(overlay, NOONE);
    // The stop holds the throw, and with it the overlay, through its start-up.
    TapStop();
    const double frame = RealOf(overlay, "image_index");
    for (int step = 0; step < 44; ++step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(Alive(overlay));
        const double count = PlayerReal("pause_ivent_count");
        EXPECT_EQ(RealOf(overlay, "image_speed"), count < 40 ? 0 : 1) << count;
        if (count < 40)
        {
            EXPECT_EQ(RealOf(overlay, "image_index"), frame);
        }
        Step();
    }
}
} // namespace
#endif
