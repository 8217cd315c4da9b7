// The poison hazards on the time-stop stage: the touch by pose and height, its effects on the
// player's paralysis and slow mode (adding up over clouds, going on in a time stop), the rising
// cloud's life, the gas bomb's rise, landing and six clouds, the fixed cloud, and the drifting
// puff's slowing, growth, sinking and fade.
#include <cmath>
#include <vector>

#include "tests/support/TestHazardStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The sound id expected exactly once, in the step in which the bomb lands.
constexpr double POISON_SOUND = 18;

// Each test makes its hazards at an offset from the player, steps the stage and reads the flag
// that a touch leaves on her. That flag outlasts the step that set it, so a test clears it
// wherever the next check must show a new touch.
class PoisonStage : public TestHazardStage
{
  protected:
    void SetUp() override
    {
        BootHazards();
        // A fatal assertion in a helper returns from that helper only, so without this check the
        // set-up would go on with a stage that failed to boot.
        if (HasFatalFailure()) return;
        // The clouds do not care for the gauge; its refill would only blur the paralysis.
        ClearParalysis();
    }
    // The offsets count from the player's origin and y grows downwards, so a negative dy puts the
    // cloud above it. The caller destroys the cloud.
    int32_t Cloud(const char* object, double dx, double dy, double depth = 500)
    {
        return harness.Create(object, PlayerX() + dx, PlayerY() + dy, depth);
    }
    size_t DrawSelfCallsIn(int64_t frame)
    {
        // The call log is not limited to one step, so the calls are picked out by their frame
        // number.
        size_t n = 0;
        for (const GameHarnessCall& call : harness.Calls("draw_self"))
            if (call.frame == frame) ++n;
        return n;
    }
    // One step with a cloud made at (dx, dy) from the player: whether it touched her.
    bool TouchesOnce(const char* object, double dx, double dy)
    {
        // A flag left by an earlier case would pass for a touch by this cloud.
        ClearParalysis();
        const int32_t cloud = Cloud(object, dx, dy);
        Step();
        // Read before the cloud is destroyed and the flag cleared, so that neither can change the
        // answer and the next case starts clean.
        const bool touched = PlayerTouched();
        harness.Destroy(cloud);
        ClearParalysis();
        return touched;
    }
};

TEST_F(PoisonStage, TheTouchDependsOnThePoseAndTheCloudsHeight)
{
    // The upper limit for a standing player lies between 70 and 75 pixels above her origin, and 30
    // below it is already out of reach.
    struct
    {
        double dy;
        bool touched;
    } const standing[] = {{-8, true}, {-40, true}, {-70, true}, {-75, false}, {30, false}};
    for (const auto& c : standing)
        EXPECT_EQ(TouchesOnce("QVpoison_0_02", 0, c.dy), c.touched) << "standing, " << c.dy;
    EXPECT_FALSE(TouchesOnce("QVpoison_0_02", 40, -20)) << "beside her, out of reach";

    ASSERT_TRUE(Crouch());
    // Crouching lowers the upper limit to between 30 and 34 pixels, so the cloud at -50 misses
    // here although one at -40 or -70 touches her standing.
    struct
    {
        double dy;
        bool touched;
    } const crouching[] = {{-8, true}, {-30, true}, {-34, false}, {-50, false}};
    for (const auto& c : crouching)
        EXPECT_EQ(TouchesOnce("QVpoison_0_02", 0, c.dy), c.touched) << "crouching, " << c.dy;
    Step(210); // up again

    // In the air: only a cloud at least 16 pixels above her origin (she hardly moves at the
    // top of her jump).
    struct
    {
        double dy;
        bool touched;
    } const airborne[] = {{-20, true}, {-40, true}, {-10, false}, {0, false}};
    for (const auto& c : airborne)
    {
        // Each case needs a jump of its own, as the step that tests the touch must fall at the
        // top.
        ASSERT_TRUE(JumpToTop());
        EXPECT_EQ(TouchesOnce("QVpoison_0_02", 0, c.dy), c.touched) << "airborne, " << c.dy;
        Step(80); // landed again
        // The next jump has to start from the ground, so a late landing ends the test here.
        ASSERT_EQ(PlayerReal("ground_D"), 0);
    }
}

TEST_F(PoisonStage, ATouchParalysesAndShortensSlowModeByFivePerCloudAlsoInATimeStop)
{
    // Outside slow mode only the flag: the player's own step paralyses her next.
    const int32_t cloud = Cloud("QVpoison_0_02", 0, -20);
    const double slowCount = PlayerReal("slow_count");
    Step();
    EXPECT_TRUE(PlayerTouched());
    EXPECT_EQ(PlayerReal("slow_count"), slowCount);
    Step();
    EXPECT_EQ(PlayerReal("time_paralyze"), 1) << "her step acted on it";
    EXPECT_EQ(CallsWith("audio_play_sound", 65).size(), 1u);
    harness.Destroy(cloud);

    // In slow mode each touching cloud adds 5 to the count that ends it (she adds 1 a step).
    SlowMotionOn();
    // The case without a cloud gives her own share of 1; two clouds give 1 + 2 * 5 = 11, which
    // shows that the touches add up within one step.
    struct
    {
        int clouds;
        double added;
    } const cases[] = {{0, 1}, {1, 6}, {2, 11}};
    for (const auto& c : cases)
    {
        std::vector<int32_t> clouds;
        for (int i = 0; i < c.clouds; ++i)
            clouds.push_back(Cloud("QVpoison_0_02", 0, -20));
        // The count runs on from case to case, so only its growth over this one step is compared.
        const double before = PlayerReal("slow_count");
        Step();
        EXPECT_EQ(PlayerReal("slow_count") - before, c.added) << c.clouds;
        for (int32_t id : clouds)
            harness.Destroy(id);
    }
}

TEST_F(PoisonStage, TheCloudsTouchInATimeStopFrozenAndNotWhilePaused)
{
    const char* const objects[] = {"QVpoison_0_00", "QVpoison_0_02", "QVpoison_0_03"};
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    for (const char* object : objects)
    {
        ClearParalysis();
        const int32_t cloud = Cloud(object, 0, -20);
        // A heading to the right would carry the puff sideways if the stop did not hold it, which
        // gives the check of x something to catch.
        SetOf(cloud, "set_dir", 90);
        const double x = RealOf(cloud, "x"), y = RealOf(cloud, "y");
        // Clearing the flag after each step shows that the cloud renews its touch every time, not
        // just when it is new.
        for (int i = 0; i < 3; ++i)
        {
            Step();
            EXPECT_TRUE(PlayerTouched()) << object << " " << i;
            ClearParalysis();
        }
        EXPECT_EQ(RealOf(cloud, "x"), x) << object;
        EXPECT_EQ(RealOf(cloud, "y"), y) << object;
        EXPECT_EQ(RealOf(cloud, "count"), 0) << object << ": it does not age";
        EXPECT_EQ(RealOf(cloud, "image_speed"), 0) << object << ": its animation is held";
        harness.Destroy(cloud);
    }
    // The second tap ends the stop. The pause below is then tested alone, without a time stop that
    // could hold the clouds as well.
    TapStop();
    Step(40);
    ASSERT_EQ(PlayerReal("pause"), 0);

    TapPause();
    for (const char* object : objects)
    {
        ClearParalysis();
        const int32_t cloud = Cloud(object, 0, -20);
        const double y = RealOf(cloud, "y");
        Step(2);
        EXPECT_FALSE(PlayerTouched()) << object << " while paused";
        EXPECT_EQ(RealOf(cloud, "y"), y) << object;
        harness.Destroy(cloud);
    }
    TapPause();
}

TEST_F(PoisonStage, TheRisingCloudHarmsNinetyStepsFadesFromAHundredAndIsGoneAtHundredTwenty)
{
    // Made away from the player, it rises a pixel a step.
    const double x0 = PlayerX() + 200, y0 = PlayerY() - 100;
    const int32_t cloud = harness.Create("QVpoison_0_00", x0, y0, 0);
    EXPECT_EQ(RealOf(cloud, "image_blend"), 255);
    struct
    {
        int step;
        double alpha;
    } const checks[] = {{1, 1}, {50, 1}, {89, 1}};
    // Turns the ages in the tables into steps still to take: 1, then 50 - 1 = 49, then 89 - 50 =
    // 39.
    int done = 0;
    for (const auto& c : checks)
    {
        Step(c.step - done);
        done = c.step;
        EXPECT_DOUBLE_EQ(RealOf(cloud, "y"), y0 - c.step) << c.step;
        EXPECT_NEAR(RealOf(cloud, "image_alpha"), c.alpha, 1e-9) << c.step;
    }
    // Aged 89 it still harms, aged 90 no more.
    SetOf(cloud, "x", PlayerX());
    // Moving the same cloud onto her keeps its age, which a newly made one would not have.
    SetOf(cloud, "y", PlayerY() - 20);
    Step();
    EXPECT_TRUE(PlayerTouched()) << "step 90";
    ClearParalysis();
    Step();
    EXPECT_FALSE(PlayerTouched()) << "step 91";
    done = 91;
    // From 100 on the expected alpha is 1 - 0.05 * (step - 100): 0.5 at 110 and 0.05 at 119. It
    // would reach 0 at 120, the step in which the cloud goes.
    struct
    {
        int step;
        double alpha;
    } const fades[] = {{99, 1}, {100, 1}, {110, 0.5}, {119, 0.05}};
    for (const auto& c : fades)
    {
        Step(c.step - done);
        done = c.step;
        EXPECT_NEAR(RealOf(cloud, "image_alpha"), c.alpha, 1e-9) << c.step;
    }
    ASSERT_TRUE(Alive(cloud));
    Step();
    EXPECT_FALSE(Alive(cloud)) << "gone at 120";
}

TEST_F(PoisonStage, InSlowMotionTheRisingCloudRisesAndAgesAtTheSlowRate)
{
    SlowMotionOn();
    const double slow = GlobalReal("slow_speed");
    ASSERT_EQ(slow, 0.5);
    const double y0 = PlayerY() - 100;
    const int32_t cloud = harness.Create("QVpoison_0_00", PlayerX() + 200, y0, 0);
    // Ten steps at half rate give 5 pixels and an age of 5, so the life stretches along with the
    // rise.
    Step(10);
    EXPECT_DOUBLE_EQ(RealOf(cloud, "y"), y0 - 5);
    EXPECT_DOUBLE_EQ(RealOf(cloud, "count"), 5);
}

TEST_F(PoisonStage, TheBombRisesLandsWithSoundAndShakeAndLetsOutSixCloudsFiveStepsApart)
{
    const double x0 = PlayerX() + 256, y0 = 900;
    const int32_t bomb = harness.Create("QVpoison_0_01", x0, y0, 0);
    EXPECT_EQ(RealOf(bomb, "gravity_C"), -2);
    EXPECT_EQ(RealOf(bomb, "bomb_on"), 0);
    // The heights fit a speed of 2 that loses 0.1 before each move: 1.9 + 1.8 + ... + 0.1 = 19
    // pixels in 19 steps, then a step at 0.
    Step(19);
    EXPECT_NEAR(RealOf(bomb, "y"), y0 - 19, 1e-9) << "risen 19 pixels";
    Step();
    EXPECT_NEAR(RealOf(bomb, "y"), y0 - 19, 1e-9) << "it hangs one step";
    int steps = 20;
    // The limit ends the loop for a bomb that never lands, and the assertion after it then reports
    // that.
    while (RealOf(bomb, "bomb_on") == 0 && steps < 200)
    {
        // Zeroed before every step, so the shake read after the loop comes from the landing step
        // alone.
        harness.Set("scroll", "vertical_shake", 0);
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(bomb, "bomb_on"), 1);
    const int64_t landed = harness.Frame();
    const double x = RealOf(bomb, "x"), y = RealOf(bomb, "y");
    EXPECT_EQ(SoundFrames(POISON_SOUND), std::vector<int64_t>{landed});
    EXPECT_GT(std::abs(harness.Get("scroll", "vertical_shake").real), 1) << "shaken by 2";
    EXPECT_TRUE(MadeIn("QVpoison_0_00", landed).empty()) << "nothing in the landing step";
    EXPECT_GE(y + 16, FLOOR_TOP);

    Step(25);
    ASSERT_TRUE(Alive(bomb));
    EXPECT_EQ(RealOf(bomb, "image_alpha"), 0) << "invisible once landed";
    Step();
    EXPECT_FALSE(Alive(bomb)) << "gone 26 steps after landing";
    const std::vector<GameHarnessCall> clouds = Made("QVpoison_0_00");
    ASSERT_EQ(clouds.size(), 6u);
    // The x offsets follow 10 * sin(45 * i) and the y offsets 15 * cos(90 * i), in degrees: cloud
    // 1 gets 7.07 and 0, cloud 2 gets 10 and -15.
    const double offsets[6][2] = {{0, 15},        {7.0710678, 0}, {10, -15},
                                  {7.0710678, 0}, {0, 15},        {-7.0710678, 0}};
    for (size_t i = 0; i < clouds.size(); ++i)
    {
        // The last cloud, i = 5, comes at landed + 1 + 25 = landed + 26, the very step in which
        // the bomb goes.
        EXPECT_EQ(clouds[i].frame, landed + 1 + 5 * static_cast<int64_t>(i)) << i;
        EXPECT_NEAR(clouds[i].args[0].real, x + offsets[i][0], 1e-6) << i;
        EXPECT_NEAR(clouds[i].args[1].real, y + offsets[i][1], 1e-6) << i;
        EXPECT_EQ(clouds[i].args[2].real, 0) << i;
    }
}

TEST_F(PoisonStage, TheBombDoesNothingInATimeStop)
{
    const int32_t bomb = harness.Create("QVpoison_0_01", PlayerX() + 160, 900, 0);
    Step(5);
    // Taken in the middle of the rise and before the stop begins, so the steps of its start-up
    // must leave the bomb alone too.
    const double y = RealOf(bomb, "y"), fall = RealOf(bomb, "gravity_C");
    StopPastStartUp();
    Step(10);
    EXPECT_EQ(RealOf(bomb, "y"), y);
    EXPECT_EQ(RealOf(bomb, "gravity_C"), fall);
}

TEST_F(PoisonStage, ThePuffSlowsGrowsSinksAndFadesOutBy180Steps)
{
    const double x0 = PlayerX() + 100, y0 = PlayerY() - 40, depth0 = 100;
    // Other instances may draw themselves as well, so the puff shows up as one call more than this
    // count.
    const size_t drawsBefore = DrawSelfCallsIn(harness.Frame());
    const int32_t puff = harness.Create("QVpoison_0_03", x0, y0, depth0);
    // As its creator sets it: heading right, invisible until its first step.
    SetOf(puff, "set_dir", 90);
    SetOf(puff, "image_xscale", 0);
    SetOf(puff, "image_yscale", 0);
    EXPECT_EQ(RealOf(puff, "set_speed"), 5);
    double x = x0, speed = 5;
    for (int step = 1; step <= 30; ++step)
    {
        Step();
        ASSERT_EQ(DrawSelfCallsIn(harness.Frame()), drawsBefore + 1) << "it draws itself, " << step;
        // The puff moves at the old speed and slows afterwards; swapping these two lines would put
        // x off by 0.2 in the first step.
        x += speed;
        // The speed is tested before it is lowered, so 0.6 still drops to 0.4, below the limit of
        // 0.5, and stays there from step 23 on.
        if (speed > 0.5 + 1e-5) speed -= 0.2;
        // Positions are kept in single precision.
        ASSERT_NEAR(RealOf(puff, "x"), x, 1e-3) << step;
        ASSERT_NEAR(RealOf(puff, "y"), y0, 1e-3) << step;
        ASSERT_NEAR(RealOf(puff, "set_speed"), speed, 1e-6) << step;
        ASSERT_NEAR(RealOf(puff, "image_xscale"), std::min(1.0, 0.05 * step), 1e-6) << step;
        ASSERT_EQ(RealOf(puff, "depth"), depth0 + step) << step;
        ASSERT_EQ(RealOf(puff, "image_angle"), 90) << step;
    }
    EXPECT_NEAR(speed, 0.4, 1e-6);
    Step(120); // 150
    EXPECT_NEAR(RealOf(puff, "image_alpha"), 0.5, 1e-6);
    Step(29);
    ASSERT_TRUE(Alive(puff)) << "its animation outlasts its life";
    Step();
    EXPECT_FALSE(Alive(puff)) << "gone at 180";
}
} // namespace
#endif
