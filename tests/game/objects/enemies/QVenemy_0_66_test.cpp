// The gun boss's jet drone on the boss-shot stage: its record, a first target near the player
// with its go sound, a flight at the heading's own speed that the height limits cut short, the
// aim that turns the gun onto the player, the one shot with its green ring, the new target, the
// closed body until the count first reaches 20, the jet's images, slow motion, a time stop and
// a missing player.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cmath>
#include <utility>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double DRONE_DEG = 0.0174532925199433;
constexpr double DRONE_X = 1000, DRONE_Y = 800;

class JetDroneStage : public GunBossStage
{
  protected:
    // The room controller the shots' glow reads.
    void SetUp() override
    {
        GunBossStage::SetUp();
        if (!HasFatalFailure()) WithRoomController();
    }
    // The drone as the boss makes it: at the boss's place, the boss's depth + 5, nothing set.
    int32_t Drone(double x = DRONE_X, double y = DRONE_Y)
    {
        return harness.Create("QVenemy_0_66", x, y, 105);
    }
    // The game's heading from one point to another (point_direction + 90), in 0 to 360.
    static double Heading(double x1, double y1, double x2, double y2)
    {
        double dir = std::atan2(-(y2 - y1), x2 - x1) / DRONE_DEG;
        if (dir < 0) dir += 360;
        return dir + 90;
    }
    static double Wrapped(double a) { return std::fmod(std::fmod(a, 360) + 360, 360); }
};

TEST_F(JetDroneStage, TheCreateSetsTheClosedRecordAndItsZone)
{
    const int32_t drone = Drone();
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 10},  {"enemy_id", 3},     {"enemy_atk", 20},     {"experience", 0},
                 {"invincible", 2}, {"x_set_left", 672}, {"x_set_right", 1888}, {"y_set_bottom", 672},
                 {"dis_px", 0},     {"dis_py", 0},       {"move_dir", 0},       {"move_dis", 0},
                 {"move_count", 0}, {"shot_dir", 0},     {"jet_anim", 0},       {"jet_dir", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(drone, c.variable), c.value) << c.variable;
}

TEST_F(JetDroneStage, NearTheFloorLineItAimsAtOnceFiresOneShotAtNinetyAndRetargetsAtOneHundredFifty)
{
    const int32_t drone = Drone();
    const int64_t made = harness.Frame();
    harness.ClearCalls();
    Step();
    // The first target: near the player, 80 to 192 above the floor line, the gun turned away.
    EXPECT_EQ(SoundsIn(made + 1), std::vector<double>{38});
    const double px = RealOf(drone, "dis_px"), py = RealOf(drone, "dis_py");
    EXPECT_GE(px, PlayerX() - 192);
    EXPECT_LE(px, PlayerX() + 192);
    EXPECT_GE(px, 672 + 32) << "held inside the band";
    EXPECT_GE(py, 672 - 192);
    EXPECT_LE(py, 672 - 80);
    const double moveDir = RealOf(drone, "move_dir");
    EXPECT_NEAR(moveDir, Heading(DRONE_X, DRONE_Y, px, py), 1e-4);
    EXPECT_NEAR(RealOf(drone, "move_dis"), moveDir - 90, 1e-9);
    EXPECT_NEAR(RealOf(drone, "shot_dir"), moveDir - 180, 1e-9);
    EXPECT_EQ(RealOf(drone, "invincible"), 2);
    EXPECT_EQ(RealOf(drone, "x"), DRONE_X) << "no move at 1";

    // Its one flight move, at the heading's own speed, ends below the height limit.
    Step();
    const double speed = 5 + (moveDir - 90) / 500;
    EXPECT_NEAR(RealOf(drone, "x"), DRONE_X + std::sin(moveDir * DRONE_DEG) * speed, 1e-3);
    EXPECT_NEAR(RealOf(drone, "y"), DRONE_Y + std::cos(moveDir * DRONE_DEG) * speed, 1e-3);
    EXPECT_EQ(RealOf(drone, "move_count"), 60);
    EXPECT_EQ(RealOf(drone, "invincible"), 2) << "the opening test comes before the flight's jump";
    const double x = RealOf(drone, "x"), y = RealOf(drone, "y");

    // The aim: at most 5 degrees a step, onto the player by 80; it stays put.
    double shotDir = RealOf(drone, "shot_dir");
    for (int k = 3; k <= 22; ++k)
    {
        Step();
        const double now = RealOf(drone, "shot_dir");
        const double turn = std::fabs(Wrapped(now - shotDir + 180) - 180);
        EXPECT_LE(turn, 5 + 1e-9) << k;
        shotDir = now;
        EXPECT_EQ(RealOf(drone, "invincible"), 0) << "open once the count is past 20";
        EXPECT_NEAR(Wrapped(RealOf(drone, "image_angle")), Wrapped(now), 1e-3);
    }
    EXPECT_NEAR(Wrapped(shotDir), Wrapped(Heading(x, y, PlayerX(), PlayerY())), 1);
    EXPECT_EQ(RealOf(drone, "x"), x);

    // The shot at 90: 20 from the centre along the gun, one depth in front, with a green ring.
    Step(9);
    EXPECT_TRUE(Made("QVenemy_0_67").empty());
    Step();
    ASSERT_EQ(RealOf(drone, "move_count"), 90);
    const int64_t fired = harness.Frame();
    const GameHarnessCall shot = OneMadeIn("QVenemy_0_67", fired);
    const double mx = x + std::sin(shotDir * DRONE_DEG) * 20, my = y + std::cos(shotDir * DRONE_DEG) * 20;
    EXPECT_NEAR(shot.args[0].real, mx, 1e-3);
    EXPECT_NEAR(shot.args[1].real, my, 1e-3);
    EXPECT_EQ(shot.args[2].real, 104);
    EXPECT_EQ(RealOf(IdOf(shot), "set_dir"), shotDir);
    const GameHarnessCall ring = OneMadeIn("white_ring", fired);
    EXPECT_NEAR(ring.args[0].real, mx, 1e-3);
    EXPECT_EQ(ring.args[2].real, 0);
    if (Alive(IdOf(ring)))
    {
        EXPECT_EQ(RealOf(IdOf(ring), "color"), 65280);
    }
    EXPECT_EQ(SoundsIn(fired), std::vector<double>{15});

    // A new target at 150: back to 20, 96 to 212 above the floor line, the gun keeps its aim.
    Step(59);
    EXPECT_EQ(Made("QVenemy_0_67").size(), 1u) << "one shot";
    Step();
    EXPECT_EQ(RealOf(drone, "move_count"), 20);
    EXPECT_EQ(SoundsIn(harness.Frame()), std::vector<double>{38});
    EXPECT_GE(RealOf(drone, "dis_py"), 672 - 212);
    EXPECT_LE(RealOf(drone, "dis_py"), 672 - 96);
    EXPECT_EQ(RealOf(drone, "shot_dir"), shotDir);
}

TEST_F(JetDroneStage, ItsFirstTargetDrawsItsHeightBeforeTheBandCorrectionAndANewOneAfterIt)
{
    harness.Record("random_range");
    const int32_t drone = Drone();
    // A band whose left edge lies past the player's reach: the left correction always runs.
    SetOf(drone, "x_set_left", PlayerX() + 200);
    // The drone's own draws, in the order it made them in one frame.
    const auto draws = [&](int64_t frame) {
        std::vector<std::pair<double, double>> pairs;
        for (const GameHarnessCall& call : CallsIn("random_range", frame))
        {
            const std::pair<double, double> pair{call.args[0].real, call.args[1].real};
            for (const std::pair<double, double>& own :
                 {std::pair<double, double>{-192, 192}, {0, 192}, {-80, -192}, {-96, -212}})
                if (pair == own) pairs.push_back(pair);
        }
        return pairs;
    };
    Step();
    EXPECT_EQ(draws(harness.Frame()), (std::vector<std::pair<double, double>>{{-192, 192}, {-80, -192}, {0, 192}}));
    EXPECT_GE(RealOf(drone, "dis_px"), PlayerX());
    EXPECT_LE(RealOf(drone, "dis_px"), PlayerX() + 192);
    for (int k = 0; k < 200 && RealOf(drone, "move_count") < 149; ++k) Step();
    Step();
    ASSERT_EQ(RealOf(drone, "move_count"), 20);
    EXPECT_EQ(draws(harness.Frame()), (std::vector<std::pair<double, double>>{{-192, 192}, {0, 192}, {-96, -212}}));
}

TEST_F(JetDroneStage, ItIsClosedUntilItsCountFirstReachesTwentyAndItsJetRunsThroughImagesOneToFour)
{
    const int32_t drone = Drone(DRONE_X, 838);
    SetOf(drone, "y_set_bottom", 992); // a floor line under it: a real flight
    bool reached = false;
    std::vector<double> images;
    for (int k = 1; k <= 30; ++k)
    {
        Step();
        reached = reached || RealOf(drone, "move_count") >= 20;
        EXPECT_EQ(RealOf(drone, "invincible"), reached ? 0 : 2) << k;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
            if (call.args[0].real == 482 && k <= 7) images.push_back(std::floor(call.args[1].real));
    }
    EXPECT_EQ(images, (std::vector<double>{1, 2, 2, 3, 3, 4, 1}));
}

TEST_F(JetDroneStage, InSlowMotionItFiresOnceAtNinetyTwiceAsLate)
{
    SlowOn();
    const int32_t drone = Drone();
    const int64_t made = harness.Frame();
    harness.ClearCalls();
    Step(100);
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_67");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].frame - made, 4 + 60)
        << "the flight cut at 2 (its fourth step), then 30 counted steps";
    EXPECT_EQ(FramesWith("audio_play_sound", 38), std::vector<int64_t>{made + 2})
        << "its target at exactly 1";
    EXPECT_TRUE(Alive(drone));
}

TEST_F(JetDroneStage, ATimeStopHoldsItButItsFlashRunsAndAHitStillKillsItLarge)
{
    const int32_t drone = Drone();
    Step(5);
    SwitchTime(true);
    const double count = RealOf(drone, "move_count"), jet = RealOf(drone, "jet_anim");
    SetOf(drone, "damage_flash", 1);
    Step(3);
    EXPECT_EQ(RealOf(drone, "move_count"), count);
    EXPECT_EQ(RealOf(drone, "jet_anim"), jet);
    EXPECT_EQ(RealOf(drone, "flash_count"), 3);
    const double x = RealOf(drone, "x");
    ClearShake();
    harness.ClearCalls();
    SetOf(drone, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(drone));
    EXPECT_NEAR(OneMadeIn("bomb_maker", harness.Frame()).args[0].real, x, 1e-3);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
    Step(2);
    EXPECT_EQ(FramesWith("audio_play_sound", LARGE_BLAST_SOUND).size(), 1u);
    EXPECT_TRUE(Made("juel").empty()) << "no gems";
}

TEST_F(JetDroneStage, TheInputLockHoldsEvenItsDeathAndOneDyingAtNinetyStillFiresInThatStep)
{
    const int32_t drone = Drone();
    Step(31);
    harness.Set("input_task", "ignore_A", 1);
    SetOf(drone, "enemy_hp", 0);
    Step(3);
    EXPECT_TRUE(Alive(drone));
    EXPECT_EQ(RealOf(drone, "move_count"), 89);
    harness.Set("input_task", "ignore_A", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(drone));
    EXPECT_EQ(MadeIn("bomb_maker", harness.Frame()).size(), 1u);
    EXPECT_EQ(MadeIn("QVenemy_0_67", harness.Frame()).size(), 1u) << "the step runs on after the death";
}

TEST_F(JetDroneStage, WithoutAPlayerItsFirstTargetIsTheEnginesMissingInstanceError)
{
    Drone();
    harness.Destroy(harness.FirstInstance("player"));
    // The player's sight, which reads her too (and steps first), goes with her.
    harness.Destroy(harness.FirstInstance("player_vision"));
    EXPECT_NONFATAL_FAILURE(Step(), "for object QVenemy_0_66:");
}
} // namespace
#endif
