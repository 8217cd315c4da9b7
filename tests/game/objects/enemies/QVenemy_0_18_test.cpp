// The burst caster on the test stage: its record and animation tables, its distance bands and
// looks, the attack's timeline with the bursts and their rhythm carried from one attack to the
// next, and the knives that hurt it only while it attacks; in slow motion everything takes
// twice as long, and a time stop holds the attack.
#include <cmath>
#include <utility>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestEnemyStage.h"
#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Drives casters through whole steps and compares what they hold and what the harness recorded:
// variables read by name, and calls stamped with the frame they were made in. The distance to the
// player decides the band, the look and whether an attack runs, so the tests steer the caster by
// placing it. At close range the first step only switches the attack on and counting begins with
// the second, so after N steps of the first attack the count is N - 1. A second stage repeats the
// attack with time slowed or stopped.
constexpr double CASTER_Y = 991;
// Close to the player at x 720 (80 pixels), alert (180), far (280).
constexpr double CASTER_CLOSE_X = 800, CASTER_ALERT_X = 900, CASTER_FAR_X = 1000;
constexpr double CASTER_PLAYER_X = 720;
// Close to her but left of the view, so it never comes into it.
constexpr double CASTER_UNSEEN_X = 630;
// The sprite it holds from its creation until one of the four looks below replaces it.
constexpr double CASTER_OWN_SPRITE = 921;
constexpr double CASTER_IDLE = 333, CASTER_ALERT = 336, CASTER_ATTACK = 334, CASTER_RECOVER = 335;
constexpr double CASTER_CRY = 129;
// One attack's full length in counts, recovery included; the count returns to 0 instead of showing
// 300.
constexpr int CASTER_ATTACK_STEPS = 300;

// An element of a two-dimensional array variable of a live instance.
double CasterCell(int32_t id, GameVariable variable, int32_t row, int32_t column)
{
    // A missing instance yields NAN, which equals nothing, so an EXPECT_EQ on the cell fails
    // instead of a null pointer being used.
    CInstance* self = Instance_FindByID(id);
    if (!self) return NAN;
    return Game_Element(Game_Var(self, variable), Game_Index(row, column)).Real();
}

class CasterStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    int32_t Caster(double x, double y = CASTER_Y) { return harness.Create("QVenemy_0_18", x, y, 500); }
    // The body's draws of the frame: (sprite, sub-image).
    std::vector<std::pair<double, double>> BodyDrawsIn(int64_t frame, double x)
    {
        // The body is recognised by the x argument alone, compared exactly, which works because
        // the caster stands still. Anything else drawn by this call at the same x is listed too,
        // in call order.
        std::vector<std::pair<double, double>> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == frame && call.args.size() == 9 && call.args[2].real == x)
                draws.emplace_back(call.args[0].real, call.args[1].real);
        return draws;
    }
};

TEST_F(CasterStage, TheCreateSetsItsRecordAndItsAnimationTables)
{
    const int32_t caster = Caster(CASTER_FAR_X);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 20},       {"enemy_id", 2},           {"enemy_atk", 18},     {"experience", 2},
        {"invincible", 0},      {"damage_flash", 0},       {"flash_count", 0},    {"dmage_shockwave", 0},
        {"shockwave_count", 0}, {"image_blend", 16777215}, {"frame_on", 0},       {"static", 0},
        {"attack_on", 0},       {"attack_count", 0},       {"attack_count2", 0},  {"sprite_anim", 336},
        {"anim", 336},          {"animbool", 0},           {"temp_anim", 336},    {"anim_speed", 0},
        {"anim_point", 0},      {"anim_count", 0},         {"anim_frame_con", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(caster, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(caster, "enemy_name"), GameHarnessValue("nekomata"));
    const double mp = RealOf(caster, "enemy_mp");
    EXPECT_GE(mp, 5.7);
    EXPECT_LT(mp, 6.2);
    // A row holds a look's sprite, the frame its loop returns to and its speed in sixtieths of a
    // frame a step: {334, 7, 30} plays the attack look at half a frame a step and loops it from
    // frame 7.
    const double loops[3][3] = {{336, 1, 15}, {334, 7, 30}, {333, 1, 15}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(CasterCell(caster, VAR_animloop, row, column), loops[row][column])
                << row << "," << column;
    // The hand-over pair: when the look in column 0 has played, the one in column 1 follows, here
    // 335 and then 333.
    EXPECT_EQ(CasterCell(caster, VAR_animchan, 0, 0), CASTER_RECOVER);
    EXPECT_EQ(CasterCell(caster, VAR_animchan, 0, 1), CASTER_IDLE);
}

TEST_F(CasterStage, ItsBandFollowsThePlayersDistanceOnlyInTheViewAndPicksItsLook)
{
    struct
    {
        double x;
        double frameOn, band, attackOn, sprite;
    } const cases[] = {
        {CASTER_FAR_X, 1, 0, 0, CASTER_IDLE},
        {CASTER_ALERT_X, 1, 1, 0, CASTER_OWN_SPRITE}, // its own sprite until the band changes
        {CASTER_CLOSE_X, 1, 2, 1, CASTER_OWN_SPRITE}, // the attack counts from the next step
        {CASTER_PLAYER_X + 127, 1, 2, 1, CASTER_OWN_SPRITE}, // just inside the attack range
        {CASTER_PLAYER_X + 128, 1, 1, 0, CASTER_OWN_SPRITE}, // at 128 pixels only alert
        {CASTER_UNSEEN_X, 0, 0, 0, CASTER_IDLE},      // close, but its band is never measured
    };
    for (const auto& c : cases)
    {
        // A fresh caster for each case, so that band and look start from their created values.
        const int32_t caster = Caster(c.x);
        Step();
        EXPECT_EQ(RealOf(caster, "frame_on"), c.frameOn) << c.x;
        EXPECT_EQ(RealOf(caster, "static"), c.band) << c.x;
        EXPECT_EQ(RealOf(caster, "attack_on"), c.attackOn) << c.x;
        EXPECT_EQ(RealOf(caster, "attack_count"), 0) << c.x;
        EXPECT_EQ(RealOf(caster, "sprite_index"), c.sprite) << c.x;
        EXPECT_EQ(RealOf(caster, "invincible"), 2) << c.x << ": closed outside an attack";
        harness.Destroy(caster);
    }
    // Idle, then alert as she comes within 200 pixels, and idle again.
    const int32_t caster = Caster(CASTER_FAR_X);
    Step();
    // Moving a living caster takes its band from 0 to 1, and the alert look shows in that same
    // step, whereas one created at this distance still has its own sprite after its first step.
    SetOf(caster, "x", CASTER_ALERT_X);
    Step();
    EXPECT_EQ(RealOf(caster, "static"), 1);
    EXPECT_EQ(RealOf(caster, "sprite_index"), CASTER_ALERT);
    SetOf(caster, "x", CASTER_FAR_X);
    Step();
    EXPECT_EQ(RealOf(caster, "sprite_index"), CASTER_IDLE);
    // The close casters above lived for a single step, far short of the first burst at count 15.
    EXPECT_TRUE(Made("QVenemy_0_19").empty());
}

TEST_F(CasterStage, BackToBackAttacksOpenItCryBurstEveryNineStepsWithTheRhythmCarriedOverAndRecover)
{
    harness.ClearCalls();
    const int32_t caster = Caster(CASTER_CLOSE_X);
    Step();
    const int64_t first = harness.Frame() + 1; // the first attack's count 1
    ASSERT_EQ(RealOf(caster, "attack_on"), 1);
    // Read after the step, when it has replaced the 500 given at creation. The bursts, at this
    // depth less 5, therefore lie between the caster and the player.
    const double depth = RealOf(caster, "depth");
    EXPECT_EQ(depth, PlayerReal("depth") + 10);
    // One pass runs exactly 300 steps (1 + 118 + 1 + 179 + 1), so the next pass opens on the next
    // attack's count 1. A step more or less in here would shift the checks of the later attacks.
    for (int attack = 0; attack < 4; ++attack)
    {
        const int64_t start = first + attack * CASTER_ATTACK_STEPS;
        Step();
        EXPECT_EQ(RealOf(caster, "attack_count"), 1) << attack;
        EXPECT_EQ(RealOf(caster, "sprite_index"), CASTER_ATTACK) << attack;
        EXPECT_EQ(RealOf(caster, "invincible"), 0) << attack;
        Step(118);
        EXPECT_EQ(RealOf(caster, "invincible"), 0) << attack << ": open through count 119";
        Step();
        EXPECT_EQ(RealOf(caster, "attack_count"), 120) << attack;
        EXPECT_EQ(RealOf(caster, "sprite_index"), CASTER_RECOVER) << attack;
        EXPECT_EQ(RealOf(caster, "invincible"), 2) << attack;
        Step(179);
        EXPECT_EQ(RealOf(caster, "attack_count"), 299) << attack;
        Step();
        EXPECT_EQ(RealOf(caster, "attack_count"), 0) << attack << ": ended";
        EXPECT_EQ(RealOf(caster, "attack_on"), 1) << attack << ": the next begins at once";
        // The cry falls on count 15, 14 frames after count 1; at() throws if a cry is missing.
        EXPECT_EQ(SoundFrames(CASTER_CRY).at(attack), start + 14) << attack;
    }
    EXPECT_EQ(SoundFrames(CASTER_CRY).size(), 4u);

    // The bursts by attack, as counts of that attack.
    std::vector<std::vector<int>> counts(4);
    for (const GameHarnessCall& burst : Made("QVenemy_0_19"))
    {
        // Offset 0 is count 1 of the first attack. An offset of 317 belongs to attack 317 / 300 =
        // 1, at count 317 % 300 + 1 = 18.
        const int64_t offset = burst.frame - first;
        counts.at(offset / CASTER_ATTACK_STEPS).push_back(static_cast<int>(offset % CASTER_ATTACK_STEPS) + 1);
        EXPECT_EQ(burst.args[0].real, CASTER_CLOSE_X);
        EXPECT_EQ(burst.args[1].real, CASTER_Y);
        EXPECT_EQ(burst.args[2].real, depth - 5) << "just in front of it";
    }
    // The nine-step rhythm advances only in counts 15 to 119, which is 105 counts. The first
    // attack bursts from 15 to 114 and has 5 counts left over, so the second needs 4 more and
    // starts at 18. That one ends at 117 with 2 over, so the third starts at 21, fits 11 bursts up
    // to 111 and leaves 8, which brings the fourth back to 15.
    const int starts[] = {15, 18, 21, 15};
    const size_t sizes[] = {12, 12, 11, 12};
    for (int attack = 0; attack < 4; ++attack)
    {
        ASSERT_EQ(counts[attack].size(), sizes[attack]) << attack;
        for (size_t k = 0; k < counts[attack].size(); ++k)
            EXPECT_EQ(counts[attack][k], starts[attack] + 9 * static_cast<int>(k))
                << attack << " burst " << k;
    }
    EXPECT_EQ(RealOf(caster, "x"), CASTER_CLOSE_X) << "it never moves";
}

TEST_F(CasterStage, EachBurstShakesTheScreen)
{
    const int32_t caster = Caster(CASTER_CLOSE_X);
    // Fifteen steps give count 14, so the loop's first single step lands on count 15 and its
    // nine-step strides on 24 and 33.
    Step(15);
    ASSERT_EQ(RealOf(caster, "attack_count"), 14);
    for (int burst = 0; burst < 3; ++burst)
    {
        // Zeroed before each stride, so that what is read afterwards was not left over from the
        // burst before.
        harness.Set("scroll", "vertical_shake", 0);
        Step(burst == 0 ? 1 : 9);
        const double shake = harness.Get("scroll", "vertical_shake").real;
        EXPECT_TRUE(shake == 2 || std::abs(shake + 1.7) < 1e-9) << burst << ": " << shake;
    }
    EXPECT_EQ(Made("QVenemy_0_19").size(), 3u);
}

TEST_F(CasterStage, ItsAttackLookLoopsBackToFrameSevenAndItsRecoveryHandsOverToTheIdleLook)
{
    const int32_t caster = Caster(CASTER_CLOSE_X);
    Step();
    harness.ClearCalls();
    // Thirty sixtieths of a frame a step: frame 9.5 shows on the 19th step, and the loop goes
    // on from frame 7.
    Step(22);
    std::vector<double> frames;
    // Counts 1 to 22, oldest first: frames[n] belongs to count n + 1.
    for (int64_t frame = harness.Frame() - 21; frame <= harness.Frame(); ++frame)
    {
        const auto draws = BodyDrawsIn(frame, CASTER_CLOSE_X);
        ASSERT_FALSE(draws.empty()) << frame;
        EXPECT_EQ(draws[0].first, CASTER_ATTACK) << frame;
        frames.push_back(draws[0].second);
    }
    EXPECT_EQ(frames.front(), 0.5);
    // 19 steps of half a frame make 9.5. The next step already shows 7.5, so frame 7 itself is not
    // drawn on the return.
    EXPECT_EQ(frames[18], 9.5);
    EXPECT_EQ(frames[19], 7.5) << "back to frame 7";
    EXPECT_EQ(frames[20], 8);
    // Walked away before the recovery: it plays once, then idles.
    Step(98);
    ASSERT_EQ(RealOf(caster, "attack_count"), 120);
    SetOf(caster, "x", CASTER_FAR_X);
    int steps = 0;
    // The bound ends the loop if the look never changes, and the check after it then fails.
    while (RealOf(caster, "sprite_index") == CASTER_RECOVER && steps < 20)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(RealOf(caster, "sprite_index"), CASTER_IDLE);
    EXPECT_GT(steps, 1);
}

TEST_F(CasterStage, FourKnivesKillItOnlyWhileItsAttackHasItOpen)
{
    struct
    {
        double x;
        int stepsBefore; // steps run before the knives fly
        bool dies;
    } const cases[] = {
        {CASTER_CLOSE_X, 30, true},   // counts 29 on: open
        {CASTER_CLOSE_X, 125, false}, // recovering: closed
        {CASTER_ALERT_X, 10, false},  // alert, no attack
    };
    // Four knives at 5.25 come to 21 against its 20 hit points, three only to 15.75.
    SetPlayer("atk_power", 5.25);
    for (const auto& c : cases)
    {
        const int32_t caster = Caster(c.x);
        // 30 steps give count 29, and the 12 steps of knives end at 41, well before it closes at
        // 120. 125 steps give 124 and end at 136, still inside the recovery.
        Step(c.stepsBefore);
        harness.ClearCalls();
        const double experience = GlobalReal("experience");
        for (int i = 0; i < 4; ++i)
        {
            const int32_t knife = harness.Create("player_bullet", c.x - 10, CASTER_Y);
            SetOf(knife, "dir", 0);
            Step(2);
        }
        Step(4);
        EXPECT_EQ(Alive(caster), !c.dies) << c.x << " after " << c.stepsBefore;
        EXPECT_EQ(Made("bomb_maker").size(), c.dies ? 1u : 0u) << c.x;
        EXPECT_EQ(Made("mini_status").size(), c.dies ? 1u : 0u) << c.x;
        EXPECT_EQ(GlobalReal("experience"), experience + (c.dies ? 2 : 0)) << c.x;
        if (!c.dies)
        {
            EXPECT_EQ(RealOf(caster, "enemy_hp"), 20) << c.x;
            harness.Destroy(caster);
        }
        // Knives still in flight would otherwise reach the next case's caster.
        for (int32_t knife : Instances("player_bullet"))
            harness.Destroy(knife);
    }
}

// Places the caster by the player's actual position, 80 pixels to her right and so within the
// 128-pixel attack range.
class CasterSlowStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }
    int32_t CloseCaster() { return harness.Create("QVenemy_0_18", PlayerX() + 80, PlayerY(), 500); }
};

TEST_F(CasterSlowStage, InSlowMotionItsAttackCountsAtHalfSpeedAndItsBurstsCome18StepsApart)
{
    SlowMotionOn();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    RemoveKnives();
    harness.ClearCalls();
    const int32_t caster = CloseCaster();
    Step();
    ASSERT_EQ(RealOf(caster, "attack_on"), 1);
    const int64_t first = harness.Frame() + 1; // the attack's count 0.5
    Step();
    EXPECT_EQ(RealOf(caster, "attack_count"), 0.5);
    EXPECT_EQ(RealOf(caster, "invincible"), 2) << "opened only at count 1";
    Step();
    EXPECT_EQ(RealOf(caster, "invincible"), 0);
    EXPECT_EQ(RealOf(caster, "sprite_index"), CASTER_ATTACK);
    // By now the count is 31: the bursts at 15.5 and 24.5 have come, and the third, due at 33.5,
    // has not.
    Step(60);
    const std::vector<GameHarnessCall> bursts = Made("QVenemy_0_19");
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0].frame, first + 30) << "count 15.5";
    EXPECT_EQ(bursts[1].frame, first + 48);
    // The cry comes at count 15, one step before the first burst; at full speed both fall in the
    // same step.
    EXPECT_EQ(FramesWith("audio_play_sound", CASTER_CRY), std::vector<int64_t>{first + 29});
}

TEST_F(CasterSlowStage, ATimeStopHoldsItsAttack)
{
    const int32_t caster = CloseCaster();
    Step(20);
    const double count = RealOf(caster, "attack_count");
    ASSERT_GT(count, 0);
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    // Read again once the stop holds, so that counts gained on the way into it do not matter.
    const double held = RealOf(caster, "attack_count");
    const size_t bursts = Made("QVenemy_0_19").size();
    Step(30);
    EXPECT_EQ(RealOf(caster, "attack_count"), held);
    EXPECT_EQ(Made("QVenemy_0_19").size(), bursts);
    TapStop();
}
} // namespace
#endif
