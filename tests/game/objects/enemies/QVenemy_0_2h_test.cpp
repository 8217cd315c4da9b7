// The raccoon-dog on the test stage: its record, the attack started at the idle period's end
// with the player in its box, the wind-up and follow-through looks, the shot fired on the 36th
// step ahead of it towards its facing in the cycle's colour, the cool-down that only restarts
// the period, and the cycle of six colours.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double RACCOON_STAND = 641, RACCOON_ATTACK = 642, RACCOON_AFTER = 643;
constexpr double RACCOON_FIRE_SOUND = 9;
const double RACCOON_COLOURS[] = {
    114 + 114 * 256 + 251 * 65536.0, 166 + 246 * 256 + 255 * 65536.0, 241 + 82 * 256 + 82 * 65536.0,
    255 + 237 * 256 + 166 * 65536.0, 220 + 166 * 256 + 255 * 65536.0, 133 + 253 * 256 + 144 * 65536.0,
};
// On the lower floor, 240 right of the player's start (in reach, clear of the platform whose
// side a body at 900 would touch), and 30 left of it.
constexpr double RACCOON_RIGHT_X = 960, RACCOON_LEFT_X = 690;

class RaccoonStage : public LeaperStage
{
  protected:
    // A raccoon-dog whose idle period ends in its first step.
    int32_t Raccoon(double x)
    {
        const int32_t raccoon = Leaper("QVenemy_0_2h", x);
        EndCycleNextStep(raccoon);
        return raccoon;
    }
};

TEST_F(RaccoonStage, ItsRecordHoldsItsStatsLooksAndAFirstColourOfTheCycle)
{
    const int32_t raccoon = harness.Create("QVenemy_0_2h", RACCOON_RIGHT_X, LEAPER_ON_LOWER, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 120},   {"enemy_atk", 25},   {"experience", 9},   {"invincible", 0},      {"ysize", 48},
        {"gravity_P", 0.37}, {"stand", 641},      {"run", 647},        {"attack", 642},        {"after", 643},
        {"attack_on", 0},    {"attack_count", 0}, {"color", 16777215}, {"attack_interval", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(raccoon, c.variable), c.value) << c.variable;
    EXPECT_GE(RealOf(raccoon, "enemy_mp"), 5.5);
    EXPECT_LE(RealOf(raccoon, "enemy_mp"), 6.2);
    const double number = RealOf(raccoon, "number");
    EXPECT_EQ(number, std::floor(number));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 5);
    EXPECT_EQ(Of(raccoon, "left_dash"), GameHarnessValue());
    Step();
    EXPECT_EQ(RealOf(raccoon, "color"), RACCOON_COLOURS[static_cast<int>(number)]);
}

TEST_F(RaccoonStage, ItAttacksEightyStepsFiringOnTheThirtySixthAheadOfItTowardsItsFacing)
{
    struct
    {
        double x, ahead, heading;
    } const cases[] = {{RACCOON_RIGHT_X, -16, -90}, {RACCOON_LEFT_X, 16, 90}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        harness.ClearCalls();
        const int32_t raccoon = Raccoon(c.x);
        SetOf(raccoon, "number", 2);
        Step();
        ASSERT_EQ(RealOf(raccoon, "attack_on"), 1);
        EXPECT_EQ(RealOf(raccoon, "attack_count"), 1) << "the attack counts in the step it starts";
        const int64_t start = harness.Frame();
        Step(35);
        const std::vector<GameHarnessCall> shots = Made("QVenemy_0_2i");
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].frame, start + 35);
        EXPECT_EQ(SoundFrames(RACCOON_FIRE_SOUND), std::vector<int64_t>{start + 35});
        EXPECT_EQ(shots[0].args[0].real, c.x + c.ahead);
        EXPECT_EQ(shots[0].args[1].real, LEAPER_ON_LOWER);
        EXPECT_EQ(shots[0].args[2].real, RealOf(raccoon, "depth") - 1);
        const int32_t shot = static_cast<int32_t>(shots[0].result.real);
        EXPECT_EQ(RealOf(shot, "set_dir"), c.heading);
        EXPECT_EQ(RealOf(shot, "image_blend"), RACCOON_COLOURS[2]);
        harness.Destroy(shot); // it would knock the player about
        EXPECT_EQ(RealOf(raccoon, "number"), 3);
        Step(2);
        EXPECT_EQ(RealOf(raccoon, "sprite_index"), RACCOON_ATTACK);
        Step();
        EXPECT_EQ(RealOf(raccoon, "sprite_index"), RACCOON_AFTER);
        Step(40);
        EXPECT_EQ(RealOf(raccoon, "attack_count"), 79);
        Step();
        EXPECT_EQ(RealOf(raccoon, "attack_on"), 0);
        EXPECT_EQ(RealOf(raccoon, "sprite_index"), RACCOON_STAND);
        const double coolDown = RealOf(raccoon, "attack_interval");
        EXPECT_EQ(coolDown, std::nearbyint(coolDown));
        EXPECT_LE(coolDown, 200);
        EXPECT_EQ(RealOf(raccoon, "x"), c.x) << "it stands while it attacks";
        harness.Destroy(raccoon);
    }
}

TEST_F(RaccoonStage, ItsShotsTakeTheSixColoursInTurn)
{
    const int32_t raccoon = Raccoon(RACCOON_RIGHT_X);
    SetOf(raccoon, "number", 4);
    std::vector<double> colours;
    for (int attack = 0; attack < 7; ++attack)
    {
        for (int s = 0; s < 100 && Made("QVenemy_0_2i").size() == static_cast<size_t>(attack); ++s)
        {
            SetOf(raccoon, "attack_interval", 0); // no cool-down: the next attack follows at once
            Step();
        }
        ASSERT_EQ(Made("QVenemy_0_2i").size(), static_cast<size_t>(attack + 1));
        const int32_t shot = static_cast<int32_t>(Made("QVenemy_0_2i").back().result.real);
        colours.push_back(RealOf(shot, "image_blend"));
        harness.Destroy(shot);
    }
    const std::vector<double> expected = {RACCOON_COLOURS[4], RACCOON_COLOURS[5], RACCOON_COLOURS[0],
                                          RACCOON_COLOURS[1], RACCOON_COLOURS[2], RACCOON_COLOURS[3],
                                          RACCOON_COLOURS[4]};
    EXPECT_EQ(colours, expected);
}

TEST_F(RaccoonStage, AtThePeriodsEndACoolDownOrAPlayerOutOfReachStartsNoAttack)
{
    struct
    {
        double x, coolDown;
        bool redrawn;
        double playerY = 0; // where she is put first (0: where she stands)
    } const cases[] = {
        {RACCOON_RIGHT_X, 10, false},    // the period restarts with its own extra wait
        {720 + 256, 0, true},            // 256 across is out of reach: a new extra wait
        {RACCOON_RIGHT_X, 0, true, 850}, // she falls from 110 above it, still 96 or more above
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.playerY);
        if (c.playerY != 0) SetPlayer("y", c.playerY);
        const int32_t raccoon = Raccoon(c.x);
        SetOf(raccoon, "system_random", 20.5); // a drawn wait is whole
        SetOf(raccoon, "system_count", 119.5);
        SetOf(raccoon, "attack_interval", c.coolDown);
        Step();
        EXPECT_EQ(RealOf(raccoon, "attack_on"), 0);
        EXPECT_EQ(RealOf(raccoon, "system_count"), 0);
        EXPECT_EQ(RealOf(raccoon, "system_random") == 20.5, !c.redrawn);
        EXPECT_EQ(RealOf(raccoon, "attack_interval"), c.coolDown > 0 ? c.coolDown - 1 : 0);
        harness.Destroy(raccoon);
    }
}
// More than 320 pixels beyond the view it waits: nothing of its Step runs and it is kept.
TEST_F(RaccoonStage, FarBeyondTheViewItWaitsAndIsKept)
{
    const double x = 720 + 1200;
    const int32_t raccoon = Raccoon(x);
    Step(5);
    ASSERT_TRUE(Alive(raccoon));
    EXPECT_EQ(RealOf(raccoon, "x"), x);
    EXPECT_EQ(RealOf(raccoon, "system_count"), 99) << "its decision cycle waits too";
    harness.Destroy(raccoon);
}
} // namespace
#endif
