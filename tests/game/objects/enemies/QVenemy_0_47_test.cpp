// The flame apparition on the time-stop stage, beside a stand-in flame boss (an inert instance
// of the boss's object whose body flags the test sets): its record and flame points, the
// entrance's timeline with its fade, spread, trail, return and hand-over of the body, the
// boss-rush start bound to the boss, the time stop that holds it, and its draw.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Drives one apparition step by step through the harness and checks its variables by name, its
// recorded draw and sound calls, and what it writes into the boss. The fixture makes the boss
// first, with its body hidden, so the hand-over has somewhere to go. The tests then set the
// apparition's own flags to enter a phase directly, or set move_on and let the timeline reach it.
// Recorded calls pile up in the harness, so a test clears them just before the steps it measures.
constexpr double APPARITION_SPREAD_SOUND = 136;
constexpr double APPARITION_FLAME = 416, APPARITION_DORMANT = 422;

class ApparitionStage : public TestShotStage
{
  protected:
    void SetUp() override
    {
        BootShotsInView();
        // A fatal assertion inside the boot helper returns from that helper alone. Without this
        // check SetUp would go on to create a boss on a stage that had not booted.
        if (HasFatalFailure()) return;
        boss = harness.Create("QVenemy_0_46", viewX + 400, viewY + 150, 100);
        SetOf(boss, "hontai_on", 0);
        SetOf(boss, "appearance", 0);
        SetOf(boss, "invincible", 2);
    }
    int32_t Apparition(double x, double y) { return harness.Create("QVenemy_0_47", x, y, 50); }
    int32_t boss = NOONE;
};

TEST_F(ApparitionStage, ItStartsWithItsRecordItsFlamePointsAndItsDriftAtItsPlace)
{
    const double x = viewX + 200, y = viewY + 100;
    const int32_t apparition = Apparition(x, y);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 30},  {"enemy_id", 0},   {"enemy_atk", 25}, {"experience", 1},  {"invincible", 3},
        {"x1", 0},         {"y1", -24},       {"x4", -9},        {"y4", 13},         {"x11", -29},
        {"y11", 2},        {"x13", 0},        {"y13", -10},      {"anim", 0},        {"anim_number", 0},
        {"span", 0},       {"span_on", 0},    {"array_span", 0}, {"total_alpha", 0}, {"hontai_on", 1},
        {"move_dis_x", x}, {"move_dis_y", y}, {"temp_x", x},     {"temp_y", y},      {"hontai_back", 0},
        {"move_on", 0},    {"move_count", 0}, {"move_start", 0}, {"gray", 0.1},      {"dis_space_x", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(apparition, c.variable), c.value) << c.variable;
    // The history starts with one placeholder 0, not with the start place. Twenty steps push it
    // out, as 1 + 20 entries exceed the cap of 14, so the later check finds fourteen copies of x
    // and no 0.
    EXPECT_EQ(TestInstanceArray(apparition, VAR_afterarray_x), std::vector<double>{0});
    // It stands where it was placed, keeping a history of 14 places at most.
    Step(20);
    EXPECT_EQ(RealOf(apparition, "x"), x);
    EXPECT_EQ(RealOf(apparition, "y"), y);
    EXPECT_EQ(TestInstanceArray(apparition, VAR_afterarray_x), std::vector<double>(14, x));
    // It was created at depth 50, so a 0 here shows that its step writes the depth itself.
    EXPECT_EQ(RealOf(apparition, "depth"), 0);
}

TEST_F(ApparitionStage, ItsEntranceWakesSinksSpreadsReturnsAndHandsItsBodyToTheBoss)
{
    const double x = viewX + 200, y = viewY + 100;
    const int32_t apparition = Apparition(x, y);
    Step();
    // This flag starts the timeline. The step before it leaves move_count at 0, so the first step
    // of the loop is count 1.
    SetOf(apparition, "move_on", 1);
    harness.ClearCalls();
    // Read after the warm-up step, so count n falls on frame start + n.
    const int64_t start = harness.Frame();
    struct Seen
    {
        // Each field keeps the count at which its condition first held. Counts begin at 1, so 0
        // can stand for not seen yet.
        int woke = 0, spread = 0, opaque = 0, open = 0, trailed = 0, back = 0, closed = 0, handed = 0,
            gone = 0;
    } seen;
    for (int count = 1; count <= 260; ++count)
    {
        Step();
        // Keeps the loop index and the object's own counter in lockstep. It is fatal because the
        // marks below are read as counts.
        ASSERT_EQ(RealOf(apparition, "move_count"), count);
        if (!seen.woke && RealOf(apparition, "move_start") == 1) seen.woke = count;
        if (!seen.spread && RealOf(apparition, "span_on") == 1) seen.spread = count;
        // The tolerance absorbs rounding: 0.1 added ten times in doubles does not give exactly 1.
        if (!seen.opaque && RealOf(apparition, "total_alpha") >= 1 - 1e-5) seen.opaque = count;
        if (!seen.open && RealOf(apparition, "span") >= 1 - 1e-5) seen.open = count;
        if (!seen.trailed && RealOf(apparition, "array_span") == 13) seen.trailed = count;
        if (!seen.back && RealOf(apparition, "hontai_back") == 1) seen.back = count;
        // span_on is also 0 before the spread, so closing is looked for only once the spread was
        // seen. In the same way `gone` waits for `handed`, because total_alpha starts at 0.
        if (seen.spread && !seen.closed && RealOf(apparition, "span_on") == 0) seen.closed = count;
        if (!seen.handed && RealOf(apparition, "hontai_on") == 0) seen.handed = count;
        if (seen.handed && !seen.gone && RealOf(apparition, "total_alpha") <= 1e-5) seen.gone = count;
        if (count == 49)
        {
            EXPECT_EQ(RealOf(apparition, "move_dis_y"), y);
        }
        if (count == 50)
        {
            EXPECT_EQ(RealOf(apparition, "move_dis_y"), y + 64) << "it sinks 64 pixels";
        }
    }
    // The opening runs in a chain: the flag is set at 65, the fade adds 0.1 a step up to 75, the
    // spread 0.05 a step up to 95, and the trail one a step up to 108. Changing one length shifts
    // the marks after it in the chain.
    EXPECT_EQ(seen.woke, 20);
    EXPECT_EQ(seen.spread, 65);
    EXPECT_EQ(seen.opaque, 75) << "ten fading steps";
    EXPECT_EQ(seen.open, 95) << "twenty spreading steps";
    EXPECT_EQ(seen.trailed, 108) << "thirteen trailing steps";
    EXPECT_EQ(seen.back, 115);
    EXPECT_EQ(seen.closed, 165);
    // Closing undoes the opening in reverse: 13 trail steps to 178, 20 spread steps to 198, then
    // the fade's first step at 199, where the body passes over. That step already takes off 0.1,
    // so nine more reach 0 at 208.
    EXPECT_EQ(seen.handed, 165 + 13 + 20 + 1) << "the first fading step";
    EXPECT_EQ(seen.gone, seen.handed + 9);
    EXPECT_EQ(FramesWith("audio_play_sound", APPARITION_SPREAD_SOUND), std::vector<int64_t>{start + 65});
    // The hand-over has two sides: the apparition's hontai_on has dropped to 0, and the boss's
    // rises to 1.
    EXPECT_EQ(RealOf(boss, "hontai_on"), 1);
    EXPECT_EQ(RealOf(boss, "appearance"), 1);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 439);
    // Folded back with no spread left, it stands on the boss.
    EXPECT_NEAR(RealOf(apparition, "x"), RealOf(boss, "x"), 1e-3);
    EXPECT_NEAR(RealOf(apparition, "y"), RealOf(boss, "y"), 1e-3);
    EXPECT_EQ(RealOf(apparition, "anim3"), 10) << "the body's animation played through";
}

TEST_F(ApparitionStage, WhenTheBossAlreadyShowsItsBodyNoHandOverHappens)
{
    SetOf(boss, "hontai_on", 1);
    const int32_t apparition = Apparition(viewX + 200, viewY + 100);
    SetOf(apparition, "hontai_back", 1);
    SetOf(apparition, "total_alpha", 0.5);
    // There is no spread or trail left to fold, so this single step goes straight to fading, 0.5 -
    // 0.1 = 0.4. The boss's hontai_on of 1 holds back the hand-over, so the apparition keeps its
    // own flag.
    Step();
    EXPECT_EQ(RealOf(apparition, "hontai_on"), 1);
    EXPECT_NEAR(RealOf(apparition, "total_alpha"), 0.4, 1e-9);
    EXPECT_EQ(RealOf(boss, "appearance"), 0);
}

TEST_F(ApparitionStage, MadeForTheBossRushItStandsOnTheBossWithoutABodyAndNoTimeline)
{
    // As the boss rush's spawner sets it up right after making it.
    const int32_t apparition = Apparition(RealOf(boss, "x"), RealOf(boss, "y"));
    SetOf(apparition, "move_start", 1);
    SetOf(apparition, "span_on", 0);
    SetOf(apparition, "hontai_back", 1);
    SetOf(apparition, "hontai_on", 0);
    SetOf(apparition, "move_count", 170);
    // The boss moves after the apparition was made, so equal places can come only from following
    // it, not from the creation point.
    SetOf(boss, "x", RealOf(boss, "x") + 40);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(RealOf(apparition, "x"), RealOf(boss, "x")) << "the pull is complete";
    EXPECT_EQ(RealOf(apparition, "y"), RealOf(boss, "y"));
    // move_on is still 0, so the count written by hand does not advance.
    EXPECT_EQ(RealOf(apparition, "move_count"), 170);
    for (double body : {APPARITION_DORMANT, 440.0, 461.0})
        EXPECT_TRUE(CallsWith("draw_sprite_ext", body).empty()) << body;
    // The 13 flames, and the four side parts of the figure that share their sprite.
    EXPECT_EQ(CallsWith("draw_sprite_ext", APPARITION_FLAME).size(), 13u + 4u);
}

TEST_F(ApparitionStage, StoppedTimeResetsItsDepthButHoldsEverythingElse)
{
    const int32_t apparition = Apparition(viewX + 200, viewY + 100);
    SetOf(apparition, "move_on", 1);
    Step();
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    // Taken once the stop is confirmed. With move_on set, five running steps would have raised the
    // count by 5.
    const double count = RealOf(apparition, "move_count"), anim = RealOf(apparition, "anim");
    SetOf(apparition, "depth", 30);
    Step(5);
    EXPECT_EQ(RealOf(apparition, "depth"), 0);
    EXPECT_EQ(RealOf(apparition, "move_count"), count);
    EXPECT_EQ(RealOf(apparition, "anim"), anim);
}

TEST_F(ApparitionStage, DormantItDrawsItsClosedFigureUnseenAndItsBodyWithAShadowLeftOfTheViewsMiddle)
{
    struct
    {
        double dx; // from the view's middle
        // The figures fit a ramp of 0.01 a pixel to the left, capped at 1: 50 pixels give 0.5, and
        // 150 would give 1.5.
        double shadow;
    } const cases[] = {{0, 0}, {-50, 0.5}, {-150, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dx);
        const double x = viewX + 320 + c.dx, y = viewY + 100;
        const int32_t apparition = Apparition(x, y);
        Step();
        harness.ClearCalls();
        Step();
        const std::vector<GameHarnessCall> flames = CallsWith("draw_sprite_ext", APPARITION_FLAME);
        ASSERT_GE(flames.size(), 13u);
        // Closed: the first point at its offset from the newest place, at opacity 0.
        EXPECT_NEAR(flames[0].args[2].real, x, 1e-3);
        EXPECT_NEAR(flames[0].args[3].real, y - 24, 1e-3);
        EXPECT_EQ(flames[0].args[8].real, 0);
        const std::vector<GameHarnessCall> bodies = CallsWith("draw_sprite_ext", APPARITION_DORMANT);
        ASSERT_EQ(bodies.size(), 2u);
        EXPECT_EQ(bodies[0].args[8].real, 1);
        // The colour is packed as red + green * 256 + blue * 65536, so this is a dark tint of 25,
        // 30, 34, drawn as a second copy after the full body.
        EXPECT_EQ(bodies[1].args[7].real, 25 + 30 * 256 + 34 * 65536);
        EXPECT_NEAR(bodies[1].args[8].real, c.shadow, 1e-9);
        // Removed so that the next case's draws come from a single apparition.
        harness.Destroy(apparition);
    }
}

TEST_F(ApparitionStage, ReturningWithoutABossIsTheMissingInstanceError)
{
    harness.Destroy(boss);
    const int32_t apparition = Apparition(viewX + 200, viewY + 100);
    Step();
    EXPECT_TRUE(Alive(apparition)) << "its other reads of the boss tolerate its absence";
    SetOf(apparition, "hontai_back", 1);
    // This passes only if the step reports exactly one non-fatal failure whose text holds the
    // phrase; a second failure in the same step would fail the test.
    EXPECT_NONFATAL_FAILURE(Step(), "Unable to find any instance for object index");
}
} // namespace
#endif
