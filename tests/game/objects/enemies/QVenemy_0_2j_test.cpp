// The second stage's floating column-raiser on the test stage: its record, the steering and
// drift towards the player, the walls that stop its drift, and one attack: begun with the
// player within 16 pixels, its cry, shakes and charge mark, the column from just below the
// attack point down to the ground at count 60 with its sounds, the end at 100 and the cooldown.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double RAISER_IDLE = 638, RAISER_ATTACKING = 639, RAISER_MARK = 602, RAISER_PART = 640;

class RaiserStage : public LeaperStage
{
  protected:
    void SetUp() override
    {
        BootHud({"instance_create_depth", "audio_play_sound", "draw_sprite", "draw_sprite_ext"});
        RemovePlacedEnemies();
        Step();
    }
};

TEST_F(RaiserStage, ItsRecordRestsWhereItWasMade)
{
    const int32_t raiser = harness.Create("QVenemy_0_2j", 900, 800, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 500}, {"enemy_atk", 30},      {"experience", 12}, {"invincible", 0},   {"frame_on", 0},
        {"temp_x", 900},   {"temp_y", 800},        {"atk_x", 900},     {"atk_y", 800},      {"x_velo", 0},
        {"attack_on", 0},  {"attack_interval", 0}, {"attack_span", 0}, {"attack_shake", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(raiser, c.variable), c.value) << c.variable;
    EXPECT_EQ(Trail(raiser, VAR_afterarray_y), std::vector<double>{0});
}

TEST_F(RaiserStage, ItSteersTowardsThePlayerAHundredthAStepAndAWallAheadStopsItsDrift)
{
    const int32_t raiser = harness.Create("QVenemy_0_2j", 1000, 850, 500); // she is on its left
    Step(3);
    EXPECT_NEAR(RealOf(raiser, "x_velo"), -0.03, 1e-9);
    EXPECT_EQ(RealOf(raiser, "image_xscale"), 1);
    EXPECT_LT(RealOf(raiser, "temp_x"), 1000);
    EXPECT_NEAR(RealOf(raiser, "huwahuwa_round"), 0.75, 1e-9);
    harness.Destroy(raiser);

    // 48 to its right lies the stage's wall, with her beyond its reach to attack: each drift
    // towards it is stopped.
    SetPlayer("x", 1230);
    SetPlayer("y", 959);
    const int32_t walled = harness.Create("QVenemy_0_2j", 1205, 850, 500);
    Step(3);
    EXPECT_EQ(RealOf(walled, "x_velo"), 0);
    EXPECT_EQ(RealOf(walled, "image_xscale"), -1);
    EXPECT_LT(RealOf(walled, "x"), 1205.1);
    EXPECT_EQ(RealOf(walled, "attack_on"), 0);
}

TEST_F(RaiserStage, AnAttackCriesShakesRaisesAColumnToTheGroundAtSixtyAndEndsAtAHundred)
{
    const double px = PlayerReal("x");
    const int32_t raiser = harness.Create("QVenemy_0_2j", px, 800, 500);
    Step(); // the idle step that begins the attack at its height then
    ASSERT_EQ(RealOf(raiser, "attack_on"), 1);
    EXPECT_EQ(RealOf(raiser, "atk_y"), 800);
    const double atkX = RealOf(raiser, "atk_x");
    harness.ClearCalls();
    harness.Set("scroll", "vertical_shake", 0);
    Step();
    EXPECT_EQ(RealOf(raiser, "attack_count"), 1);
    EXPECT_EQ(RealOf(raiser, "sprite_index"), RAISER_ATTACKING);
    EXPECT_NE(harness.Get("scroll", "vertical_shake").real, 0) << "the first shake";
    EXPECT_TRUE(SoundFrames(186).empty());
    Step();
    EXPECT_EQ(SoundFrames(186), std::vector<int64_t>{harness.Frame()});
    const std::vector<GameHarnessCall> marks = CallsWith("draw_sprite", RAISER_MARK);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.back().args[1].real, 2);
    EXPECT_NEAR(marks.back().args[3].real, RealOf(raiser, "y") + 44, 1e-3);
    Step(57);
    EXPECT_TRUE(Made("QVenemy_0_2k").empty());
    Step();
    EXPECT_EQ(RealOf(raiser, "attack_count"), 60);
    // Probes from 832 every 32: the floor's top row is 992, refined up to 988 free; the column
    // spans floor((988 - 768) / 128) + 1 = 2 segments.
    const std::vector<GameHarnessCall> segments = Made("QVenemy_0_2k");
    ASSERT_EQ(segments.size(), 2u);
    for (size_t k = 0; k < 2; ++k)
    {
        EXPECT_EQ(segments[k].args[0].real, atkX);
        EXPECT_EQ(segments[k].args[1].real, 832 + 128 * k);
        EXPECT_EQ(segments[k].args[2].real, RealOf(raiser, "depth") + 1);
    }
    for (double sound : {53.0, 9.0})
        EXPECT_EQ(SoundFrames(sound), std::vector<int64_t>{harness.Frame()}) << sound;
    harness.ClearCalls();
    Step();
    EXPECT_TRUE(CallsWith("draw_sprite", RAISER_MARK).empty()) << "no mark from count 60";
    Step(39);
    EXPECT_EQ(RealOf(raiser, "attack_on"), 0);
    EXPECT_EQ(RealOf(raiser, "attack_interval"), 200);
    EXPECT_EQ(RealOf(raiser, "sprite_index"), RAISER_IDLE);
    EXPECT_EQ(RealOf(raiser, "attack_span"), 0);
    EXPECT_TRUE(Instances("QVenemy_0_2k").empty()) << "the segments went with the attack's end";
    Step();
    EXPECT_EQ(RealOf(raiser, "attack_on"), 0) << "cooling down";
    EXPECT_EQ(RealOf(raiser, "attack_interval"), 199);
}

TEST_F(RaiserStage, ItsColumnReachesTheFreeRowAboveTheGroundNotTheProbeThatFoundIt)
{
    // From 768 the probe that finds the floor is 992, a span of 256 from 736; the ground is the
    // free row 988 above it: floor(252 / 128) + 1 = 2 segments, not 3.
    const int32_t raiser = harness.Create("QVenemy_0_2j", PlayerReal("x"), 768, 500);
    Step();
    ASSERT_EQ(RealOf(raiser, "attack_on"), 1);
    ASSERT_EQ(RealOf(raiser, "atk_y"), 768);
    Step(60);
    ASSERT_EQ(RealOf(raiser, "attack_count"), 60);
    EXPECT_EQ(Made("QVenemy_0_2k").size(), 2u);
}

TEST_F(RaiserStage, ItDrawsThreeAfterimagesAndItsTrailingPartFromItsTrail)
{
    const int32_t raiser = harness.Create("QVenemy_0_2j", 1000, 850, 500);
    Step(15);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(Trail(raiser, VAR_afterarray_x).size(), 16u);
    std::vector<double> alphas;
    bool part = false;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
    {
        if (call.args[0].real == RAISER_PART)
        {
            part = true;
            EXPECT_EQ(call.args[2].real, Trail(raiser, VAR_afterarray_x)[5]);
            EXPECT_EQ(call.args[4].real, RealOf(raiser, "image_xscale"));
        }
        else if (call.args[8].real < 1 && call.args[2].real != 0)
            alphas.push_back(call.args[8].real);
    }
    EXPECT_TRUE(part);
    EXPECT_EQ(alphas, (std::vector<double>{0.25, 0.5, 0.75}));
}
} // namespace
#endif
