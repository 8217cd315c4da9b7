// The ring boss's spinning barrier of sixty segments around the waiting boss on the test stage:
// the record, the spread to the first ring, the rings moving apart with the lead segment's
// sound, the spin-up in either sense with its whirr, the looks and the outer rings' pulse, the
// ending (by `destroy` or by the boss's attack phase) with the rings widening, vanishing and
// the innermost fading, following the boss, its loss, the pause and time stop, slow motion,
// and removal far off or at a position that is not a number.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "tests/game/objects/enemies/BossShotStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BARRIER_SOUND_APART = 40, BARRIER_SOUND_WHIRR = 83;
constexpr double BARRIER_PI = 3.14159265358979323846;
// Positions are kept in single precision: near 1000 a step of about 0.0001.
constexpr double BARRIER_PLACE_NEAR = 1e-3;

class BarrierStage : public BossShotStage
{
  protected:
    void SetUp() override
    {
        BootHazards();
        if (HasFatalFailure()) return;
        Boss();
    }
    // The sixty segments as the boss makes them in one step: at its position, 30 in front of
    // it, each told its place and ring.
    void Barrier(double setDir)
    {
        segments.clear();
        const double x = RealOf(boss, "x"), y = RealOf(boss, "y"), depth = RealOf(boss, "depth");
        for (int k = 0; k < 60; ++k)
        {
            const int32_t segment = harness.Create("QVenemy_0_15", x, y, depth - 30);
            SetOf(segment, "set_dir", setDir);
            SetOf(segment, "set_pos", k % 6);
            SetOf(segment, "set_sep", k / 6);
            segments.push_back(segment);
        }
    }
    int32_t Segment(int pos, int sep) { return segments[sep * 6 + pos]; }
    // A segment's distance from the boss and its heading around it (0 down, 90 right).
    double Radius(int32_t segment)
    {
        return std::hypot(RealOf(segment, "x") - RealOf(boss, "x"), RealOf(segment, "y") - RealOf(boss, "y"));
    }
    double Heading(int32_t segment)
    {
        const double a =
            std::atan2(RealOf(segment, "x") - RealOf(boss, "x"), RealOf(segment, "y") - RealOf(boss, "y"));
        return std::fmod(a * 180 / BARRIER_PI + 720, 360);
    }
    int Living()
    {
        int n = 0;
        for (int32_t segment : segments)
            n += Alive(segment) ? 1 : 0;
        return n;
    }
    // Run to step n of the barrier (its first step is 1).
    void ToStep(int n)
    {
        while (step < n)
        {
            Step();
            ++step;
            frameOfStep[step] = harness.Frame();
        }
    }

    std::vector<int32_t> segments;
    int step = 0;
    std::map<int, int64_t> frameOfStep;
};

TEST_F(BarrierStage, TheCreateSetsTheShotLikeRecordCentredOnTheBoss)
{
    SetOf(boss, "x", 900); // where the boss was drawn in its last step
    SetOf(boss, "y", 820);
    const int32_t segment = harness.Create("QVenemy_0_15", 900, 820, 70);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20}, {"enemy_id", 3}, {"enemy_atk", 35}, {"experience", 2},  {"invincible", 3},
        {"atk_on", 0},    {"set_dir", 0},  {"rot", 0},        {"set_x", 900},     {"set_y", 820},
        {"set_pos", 0},   {"set_sep", 0},  {"set_alpha", 0},  {"ivent0", 0},      {"ivent1", 0},
        {"ivent2", 0},    {"ivent3", 0},   {"destroy", 0},    {"destroy_sep", 0}, {"destroy_alpha", 0},
        {"sound", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(segment, c.variable), c.value) << c.variable;
    const double mp = RealOf(segment, "enemy_mp");
    EXPECT_GE(mp, 1);
    EXPECT_LT(mp, 2);
    EXPECT_EQ(TestInstanceArray(segment, VAR_damage_category), std::vector<double>(6, 0.0));

    harness.Destroy(boss);
    const int32_t alone = harness.Create("QVenemy_0_15", 900, 820, 70);
    EXPECT_EQ(RealOf(alone, "set_x"), 0);
    EXPECT_EQ(RealOf(alone, "set_y"), 0);
}

TEST_F(BarrierStage, ItSpreadsToThirtyTwoThenTheRingsMoveApartWithTheLeadsSoundThenItSpinsUpToFive)
{
    Barrier(0);
    harness.ClearCalls();
    for (int n : {1, 5, 10, 20, 30})
    {
        ToStep(n);
        for (int32_t segment : segments)
            ASSERT_NEAR(Radius(segment), 3.2 * std::min(n, 10), BARRIER_PLACE_NEAR) << "step " << n;
    }
    EXPECT_EQ(FramesWith("audio_play_sound", BARRIER_SOUND_APART), std::vector<int64_t>{frameOfStep[30]})
        << "one sound, from the lead segment alone";
    for (int n : {35, 40, 50, 60})
    {
        ToStep(n);
        for (int sep = 0; sep < 10; ++sep)
            for (int pos = 0; pos < 6; ++pos)
            {
                const double apart = std::min(n - 30, 10) * 0.1;
                ASSERT_NEAR(Radius(Segment(pos, sep)), 32 + 12 * apart * sep, BARRIER_PLACE_NEAR)
                    << "step " << n;
                ASSERT_NEAR(Heading(Segment(pos, sep)), pos * 60, BARRIER_PLACE_NEAR)
                    << "no spin before step 61";
            }
    }
    EXPECT_NEAR(Radius(Segment(0, 9)), 140, BARRIER_PLACE_NEAR);

    // From step 61 the spin gains 0.1 a step until it holds 5 from step 110.
    double rot = 0;
    for (int n = 61; n <= 130; ++n)
    {
        ToStep(n);
        const double speed = std::min(0.1 * (n - 60), 5.0);
        rot += speed;
        EXPECT_NEAR(RealOf(Segment(0, 0), "ivent3"), speed, 1e-9) << n;
        ASSERT_NEAR(RealOf(Segment(3, 7), "rot"), rot, 1e-6) << n;
    }
    for (int pos = 0; pos < 6; ++pos)
        EXPECT_NEAR(Heading(Segment(pos, 4)), std::fmod(pos * 60 + rot, 360), BARRIER_PLACE_NEAR) << pos;

    // The whirr: once a 60-degree turn, every 12 steps at the full spin.
    ToStep(200);
    std::vector<int64_t> whirrs = FramesWith("audio_play_sound", BARRIER_SOUND_WHIRR);
    ASSERT_GE(whirrs.size(), 8u);
    for (size_t i = whirrs.size() - 5; i < whirrs.size(); ++i)
        EXPECT_EQ(whirrs[i] - whirrs[i - 1], 12) << i;
    EXPECT_LT(whirrs[0], frameOfStep[110]) << "it whirrs while it spins up too";
    EXPECT_EQ(FramesWith("audio_play_sound", BARRIER_SOUND_APART).size(), 1u);
}

TEST_F(BarrierStage, WithSetDirOneItSpinsTheOtherWay)
{
    Barrier(1);
    ToStep(70);
    // 0.1 + 0.2 + ... + 1.0 = 5.5 degrees, backwards.
    EXPECT_NEAR(RealOf(Segment(2, 5), "rot"), -5.5, 1e-9);
    EXPECT_NEAR(Heading(Segment(2, 5)), 120 - 5.5, BARRIER_PLACE_NEAR);
    EXPECT_NEAR(RealOf(Segment(0, 0), "sound"), 5.5, 1e-9) << "the whirr counts the turn either way";
}

TEST_F(BarrierStage, TheInnerRingIsOpaqueAndTheOuterRingsPulseSixDegreesAStepEachThirtySixBehind)
{
    Barrier(0);
    ToStep(7);
    for (int sep = 0; sep < 10; ++sep)
    {
        const int32_t segment = Segment(3, sep);
        EXPECT_EQ(RealOf(segment, "sprite_index"), sep == 0 ? 314 : 315) << sep;
        EXPECT_EQ(RealOf(segment, "image_index"), 3) << sep;
        const double alpha = sep == 0 ? 1 : 0.5 + std::sin((-42.0 + sep * 36) * BARRIER_PI / 180) * 0.4;
        EXPECT_NEAR(RealOf(segment, "image_alpha"), alpha, 1e-6) << sep;
    }
}

TEST_F(BarrierStage, EndingEveryRingWidensToAboutOneHundredFiftyTwoTheOuterVanishOnArrivalAndTheInnerFades)
{
    struct
    {
        const char* how;
        bool byDestroy;
    } const cases[] = {{"destroy", true}, {"the boss's attack phase 5", false}};
    for (const auto& c : cases)
    {
        Barrier(0);
        step = 0;
        ToStep(45);
        if (c.byDestroy)
            for (int32_t segment : segments)
                SetOf(segment, "destroy", 1);
        else
            SetOf(boss, "attack_04a", 5);
        // Ring s is removed on the step that finds it arrived: after ceil((120 - 12 s) / 5) steps
        // of 5 pixels, one step later.
        std::vector<int> gone(10, 0);
        std::vector<double> lastRadius(10, 0);
        std::vector<double> innerAlpha;
        for (int t = 1; t <= 40 && Living() > 0; ++t)
        {
            Step();
            for (int sep = 0; sep < 10; ++sep)
            {
                const int32_t segment = Segment(1, sep);
                if (gone[sep] == 0 && !Alive(segment))
                    gone[sep] = t;
                else if (gone[sep] == 0)
                    lastRadius[sep] = Radius(segment);
            }
            if (Alive(Segment(1, 0)) && RealOf(Segment(1, 0), "destroy_alpha") > 0)
                innerAlpha.push_back(RealOf(Segment(1, 0), "image_alpha"));
        }
        for (int sep = 1; sep < 10; ++sep)
        {
            const int arrive = static_cast<int>(std::ceil((120 - 12.0 * sep) / 5));
            EXPECT_EQ(gone[sep], arrive + 1) << c.how << ": ring " << sep;
            EXPECT_GE(lastRadius[sep], 152) << c.how << ": ring " << sep;
            EXPECT_LT(lastRadius[sep], 157) << c.how << ": ring " << sep;
        }
        // The innermost: 24 steps out to 152, then ten fading steps.
        EXPECT_EQ(gone[0], 24 + 10) << c.how;
        EXPECT_NEAR(lastRadius[0], 152, BARRIER_PLACE_NEAR) << c.how;
        ASSERT_EQ(innerAlpha.size(), 9u) << c.how;
        for (size_t i = 0; i < innerAlpha.size(); ++i)
            EXPECT_NEAR(innerAlpha[i], 1 - 0.1 * static_cast<double>(i), 1e-6) << c.how << " fade " << i;
        EXPECT_EQ(Living(), 0) << c.how;
        SetOf(boss, "attack_04a", 0);
    }
}

TEST_F(BarrierStage, ItFollowsTheBossInFrontOfItAndGoesTheStepAfterTheBossIsGone)
{
    Barrier(0);
    ToStep(12);
    // The boss moved away; it keeps its depth behind the player.
    SetOf(boss, "temp_x", 1000);
    SetOf(boss, "temp_y", 850);
    ToStep(13);
    const double depth = RealOf(boss, "depth");
    for (int sep : {0, 3, 9})
    {
        EXPECT_NEAR(Radius(Segment(5, sep)), 32, BARRIER_PLACE_NEAR) << sep;
        EXPECT_EQ(RealOf(Segment(5, sep), "depth"), depth - 30 + 2 * sep) << sep;
    }
    harness.Destroy(boss);
    Step();
    EXPECT_EQ(Living(), 0);
}

TEST_F(BarrierStage, PausedOrInATimeStopItHoldsStillAndItsCountersHold)
{
    Barrier(0);
    ToStep(70);
    const int32_t segment = Segment(2, 6);
    SwitchTime(true);
    if (HasFatalFailure()) return;
    const double x = RealOf(segment, "x"), age = RealOf(segment, "ivent0"), rot = RealOf(segment, "rot");
    SetOf(boss, "x", 1000);
    Step(5);
    EXPECT_EQ(RealOf(segment, "x"), x) << "the stop";
    EXPECT_EQ(RealOf(segment, "ivent0"), age) << "the stop";
    EXPECT_EQ(RealOf(segment, "rot"), rot) << "the stop";
    SwitchTime(false);
    if (HasFatalFailure()) return;
    TapPause();
    const double pausedAge = RealOf(segment, "ivent0");
    Step(5);
    EXPECT_EQ(RealOf(segment, "ivent0"), pausedAge) << "the pause";
    TapPause();
    Step();
    EXPECT_GT(RealOf(segment, "ivent0"), pausedAge);
    EXPECT_NEAR(Radius(segment), 32 + 12 * 6, BARRIER_PLACE_NEAR) << "around the boss where it is now";
}

TEST_F(BarrierStage, InSlowMotionItGrowsAtHalfSpeedAndSpinsAtAQuarterWhileThePulseKeepsItsPace)
{
    // Slow mode takes 46 steps to begin and runs 30 before the checks: the spin is under way by
    // then, still gaining.
    Barrier(0);
    ToStep(20);
    SlowMotionOn();
    if (HasFatalFailure()) return;
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    const int32_t segment = Segment(0, 2);
    for (int i = 0; i < 3; ++i)
    {
        const double age = RealOf(segment, "ivent0"), speed = RealOf(segment, "ivent3");
        const double rot = RealOf(segment, "rot"), pulse = RealOf(segment, "set_alpha");
        Step();
        ASSERT_GT(speed, 0.5);
        ASSERT_LT(speed, 4.9);
        const double gained = 0.05;
        EXPECT_NEAR(RealOf(segment, "ivent0"), age + 0.5, 1e-9) << i;
        EXPECT_NEAR(RealOf(segment, "ivent3"), speed + gained, 1e-9) << i;
        EXPECT_NEAR(RealOf(segment, "rot"), rot + RealOf(segment, "ivent3") * 0.25, 1e-9) << i;
        EXPECT_EQ(RealOf(segment, "set_alpha"), pulse - 6) << i;
    }
}

TEST_F(BarrierStage, FarOffOrAtAPositionThatIsNotANumberASegmentIsRemoved)
{
    Barrier(0);
    ToStep(45);
    // The boss far below the view: its barrier lies more than 180 pixels below it.
    SetOf(boss, "temp_y", 720 + 360 + 180 + 160);
    ToStep(47);
    EXPECT_EQ(Living(), 0);

    harness.Destroy(boss);
    Boss();
    Barrier(0);
    step = 0;
    ToStep(5);
    SetOf(boss, "temp_x", std::nan(""));
    ToStep(7);
    EXPECT_EQ(Living(), 0);
}
} // namespace
#endif
