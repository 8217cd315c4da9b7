// The second stage's ambusher on the test stage: its record and the drop of its Create, the
// disguise sinking onto the floor closed to everything, the reveal box, the reveal's puff,
// sound and hop, the disguise put on again once it stands after 400 uncovered steps and its
// rocking, a disguise put on beside the player uncovered in the same step, the hop's
// afterimages, and the time stop that holds it only from its second step.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double AMBUSHER_STAND = 624, AMBUSHER_ATTACK = 625, AMBUSHER_FAKE = 626;
constexpr double AMBUSHER_MIST_SPRITE = 236;
constexpr double AMBUSHER_DISGUISE_SOUND = 178, AMBUSHER_HOP_SOUND = 182;
// Placed at the walkers' standing height, it starts 16 lower and sinks 4 a step until its
// origin is in the floor (992), which lifts it back to the floor's top row.
constexpr double AMBUSHER_SETTLED_Y = 991;
// 260 from the player's start, right of the platform whose underside a hop to the left meets.
constexpr double AMBUSHER_FAR_X = 980;
constexpr double AMBUSHER_NEAR_PLAYER_X = 900; // 80 to its left, clear of the platform

class AmbusherStage : public LeaperStage
{
  protected:
    // An ambusher far from the player, settled on the floor.
    int32_t Settled(double x = AMBUSHER_FAR_X)
    {
        const int32_t ambusher = Leaper("QVenemy_0_2g", x);
        Step(4);
        return ambusher;
    }
    double Sin360(double a) { return std::sin(a * 0.0174532925199433); }
};

TEST_F(AmbusherStage, ItsRecordStartsItDisguisedSixteenPixelsLower)
{
    const int32_t ambusher = harness.Create("QVenemy_0_2g", 780, LEAPER_ON_LOWER, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 100},
        {"enemy_atk", 25},
        {"experience", 7},
        {"invincible", 0},
        {"ysize", 32},
        {"xsize", 16},
        {"hotspot", 8},
        {"gravity_P", 0.37},
        {"stand", 624},
        {"run", 627},
        {"attack", 625},
        {"fake", 626},
        {"fake_on", 1},
        {"fake_number", 0},
        {"re_fake", 0},
        {"re_fake_count", 0},
        {"fake_landing", 0},
        {"re_fake_rot", 0},
        {"re_fake_rot_scale", 0},
        {"watar_in", 0},
        {"y", LEAPER_ON_LOWER + 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(ambusher, c.variable), c.value) << c.variable;
    EXPECT_GE(RealOf(ambusher, "enemy_mp"), 5.7);
    EXPECT_LE(RealOf(ambusher, "enemy_mp"), 6.2);
    EXPECT_EQ(Trail(ambusher, VAR_afterarray_image), std::vector<double>{0});
}

TEST_F(AmbusherStage, ANewDisguiseSinksFourAStepOntoTheFloorClosedAndStillAndRecordsNothing)
{
    const int32_t ambusher = Leaper("QVenemy_0_2g", AMBUSHER_FAR_X);
    const double ys[] = {980, 984, 988, AMBUSHER_SETTLED_Y, AMBUSHER_SETTLED_Y, AMBUSHER_SETTLED_Y};
    for (double y : ys)
    {
        Step();
        EXPECT_EQ(RealOf(ambusher, "y"), y);
        EXPECT_EQ(RealOf(ambusher, "invincible"), 2);
        EXPECT_EQ(RealOf(ambusher, "sprite_index"), AMBUSHER_FAKE);
        EXPECT_EQ(RealOf(ambusher, "image_index"), 0);
        EXPECT_EQ(RealOf(ambusher, "image_angle"), 0) << "a new disguise never rocks";
        EXPECT_EQ(RealOf(ambusher, "gravity_C"), 0) << "no gravity while disguised";
    }
    EXPECT_EQ(RealOf(ambusher, "fake_landing"), 1);
    EXPECT_EQ(RealOf(ambusher, "re_fake_rot_scale"), 0);
    EXPECT_EQ(RealOf(ambusher, "x"), AMBUSHER_FAR_X);
    EXPECT_EQ(Trail(ambusher, VAR_afterarray_x), std::vector<double>{0});
    EXPECT_TRUE(SoundFrames(AMBUSHER_DISGUISE_SOUND).empty());
}

TEST_F(AmbusherStage, ThePlayerUncoversItWithinItsBoxWhoseEdgesBelongToIt)
{
    const double px = PlayerReal("x"), py = PlayerReal("y");
    struct
    {
        double dx, y;
        bool reveals;
    } const cases[] = {
        {128, py, true},    {129, py, false},    {-128, py, true},   {-129, py, false},
        {0, py + 96, true}, {0, py + 97, false}, {0, py - 64, true}, {0, py - 65, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.y - py);
        const int32_t ambusher = Settled();
        SetOf(ambusher, "x", px + c.dx);
        SetOf(ambusher, "y", c.y);
        Step();
        EXPECT_EQ(RealOf(ambusher, "fake_on"), c.reveals ? 0 : 1);
        harness.Destroy(ambusher);
    }
}

TEST_F(AmbusherStage, TheRevealPuffsCriesAndHopsAtThePlayerInTheSameStepLeavingAfterimages)
{
    const int32_t ambusher = Settled();
    const double depth = RealOf(ambusher, "depth");
    harness.ClearCalls();
    SetPlayer("x", AMBUSHER_NEAR_PLAYER_X);
    Step();
    const int64_t reveal = harness.Frame();
    const std::vector<GameHarnessCall> mists = Made("koveth_after_mist");
    ASSERT_EQ(mists.size(), 1u);
    EXPECT_EQ(mists[0].args[0].real, AMBUSHER_FAR_X) << "before the hop moves it";
    EXPECT_EQ(mists[0].args[1].real, AMBUSHER_SETTLED_Y);
    EXPECT_EQ(mists[0].args[2].real, depth + 10);
    EXPECT_EQ(RealOf(harness.FirstInstance("koveth_after_mist"), "sprite_index"), AMBUSHER_MIST_SPRITE);
    EXPECT_EQ(SoundFrames(AMBUSHER_DISGUISE_SOUND), std::vector<int64_t>{reveal});
    EXPECT_EQ(SoundFrames(AMBUSHER_HOP_SOUND), std::vector<int64_t>{reveal});
    EXPECT_EQ(RealOf(ambusher, "attack_count"), 15);
    EXPECT_EQ(RealOf(ambusher, "invincible"), 0);
    EXPECT_EQ(RealOf(ambusher, "dir"), 1);
    EXPECT_EQ(RealOf(ambusher, "x"), AMBUSHER_FAR_X - 8);
    EXPECT_EQ(RealOf(ambusher, "y"), std::round(AMBUSHER_SETTLED_Y - 24 - 4 + 0.37));
    EXPECT_EQ(RealOf(ambusher, "sprite_index"), AMBUSHER_ATTACK);

    // The history takes its first uncovered entry in the reveal's step; the afterimage of
    // five pushes ago first shows on the sixth.
    for (int push = 2; push <= 6; ++push)
    {
        harness.ClearCalls();
        Step();
        int afterimages = 0;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.args[0].real == AMBUSHER_ATTACK && call.args[8].real == 0.75) ++afterimages;
        EXPECT_EQ(afterimages, push == 6 ? 1 : 0) << push;
    }
    EXPECT_EQ(Trail(ambusher, VAR_afterarray_x).size(), 7u);
}

TEST_F(AmbusherStage, After400StepsUncoveredItDisguisesItselfOnceItStandsAndThatDisguiseRocks)
{
    const int32_t ambusher = Settled();
    SetPlayer("x", AMBUSHER_NEAR_PLAYER_X);
    Step();
    for (int s = 0; s < 60 && RealOf(ambusher, "attack_on") == 1; ++s)
        Step();
    ASSERT_EQ(RealOf(ambusher, "attack_on"), 0);
    SetPlayer("x", 690);
    SetOf(ambusher, "x", AMBUSHER_FAR_X);                 // 290 from her
    SetOf(ambusher, "sprite_index", AMBUSHER_ATTACK + 2); // walking: it waits
    SetOf(ambusher, "re_fake_count", 399);
    Step(3);
    EXPECT_EQ(RealOf(ambusher, "fake_on"), 0);
    EXPECT_EQ(RealOf(ambusher, "re_fake_count"), 402);
    SetOf(ambusher, "sprite_index", AMBUSHER_STAND);
    const double y = RealOf(ambusher, "y");
    harness.ClearCalls();
    Step();
    EXPECT_EQ(RealOf(ambusher, "fake_on"), 1);
    EXPECT_EQ(RealOf(ambusher, "re_fake_count"), 0);
    const std::vector<GameHarnessCall> mists = Made("koveth_after_mist");
    ASSERT_EQ(mists.size(), 1u);
    EXPECT_EQ(mists[0].args[1].real, y + 24) << "at its foot";
    EXPECT_EQ(SoundFrames(AMBUSHER_DISGUISE_SOUND).size(), 1u);
    EXPECT_EQ(RealOf(ambusher, "y"), y + 4) << "sinking in the same step";

    // Settled, it rocks from 5 degrees, losing a tenth a step, its phase speeding up.
    for (int s = 0; s < 10 && RealOf(ambusher, "fake_landing") == 0; ++s)
        Step();
    ASSERT_EQ(RealOf(ambusher, "fake_landing"), 1);
    EXPECT_NEAR(RealOf(ambusher, "re_fake_rot_scale"), 4.9, 1e-9);
    double rot = RealOf(ambusher, "re_fake_rot");
    EXPECT_NEAR(RealOf(ambusher, "image_angle"), Sin360(rot) * 5, 1e-5); // kept in single precision
    for (int s = 1; s <= 49; ++s)
    {
        const double amplitude = 5 - 0.1 * s;
        Step();
        rot += 1 + (5 - amplitude) * 5;
        EXPECT_NEAR(RealOf(ambusher, "re_fake_rot"), rot, 1e-6) << s;
        EXPECT_NEAR(RealOf(ambusher, "image_angle"), Sin360(rot) * amplitude, 1e-5) << s;
    }
    EXPECT_NEAR(RealOf(ambusher, "re_fake_rot_scale"), 0, 1e-9);
    Step(3);
    EXPECT_NEAR(RealOf(ambusher, "image_angle"), 0, 1e-5);
    EXPECT_EQ(RealOf(ambusher, "invincible"), 2);
}

TEST_F(AmbusherStage, ADisguisePutOnBesideThePlayerIsUncoveredInTheSameStep)
{
    const int32_t ambusher = Settled();
    SetPlayer("x", AMBUSHER_NEAR_PLAYER_X);
    Step();
    for (int s = 0; s < 60 && RealOf(ambusher, "attack_on") == 1; ++s)
        Step();
    ASSERT_EQ(RealOf(ambusher, "attack_on"), 0);
    ASSERT_LE(std::fabs(RealOf(ambusher, "x") - PlayerReal("x")), 128);
    SetOf(ambusher, "re_fake_count", 399.5);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(Made("koveth_after_mist").size(), 2u);
    EXPECT_EQ(SoundFrames(AMBUSHER_DISGUISE_SOUND).size(), 2u);
    EXPECT_EQ(SoundFrames(AMBUSHER_HOP_SOUND).size(), 1u);
    EXPECT_EQ(RealOf(ambusher, "fake_on"), 0);
    EXPECT_EQ(RealOf(ambusher, "attack_count"), 15);
}

TEST_F(AmbusherStage, ATimeStopHoldsItOnlyFromItsSecondStep)
{
    const int32_t ambusher = Leaper("QVenemy_0_2g", AMBUSHER_FAR_X);
    SetPlayer("pause", 1);
    Step();
    EXPECT_EQ(RealOf(ambusher, "count"), 1);
    EXPECT_EQ(RealOf(ambusher, "y"), 980) << "its first step ran";
    Step(3);
    EXPECT_EQ(RealOf(ambusher, "count"), 1);
    EXPECT_EQ(RealOf(ambusher, "y"), 980);
    SetPlayer("pause", 0);
    Step();
    EXPECT_EQ(RealOf(ambusher, "y"), 984);
}
} // namespace
#endif
