// The gunner flier on the test stage: its record and trail, the hover target farther out, the
// first wind-up after its random timer and the shot 30 steps later with its sound, shot and
// muzzle ring, the aim bent by the facing it kept from its last hovering step, its trail of 21
// positions, a shot that leaves in the step of its death, and the satellites drawn behind and
// in front of its body.
#include <cmath>
#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestEnemyStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double GUNNER_OWN_SPRITE = 964;
constexpr double GUNNER_PLAYER_X = 720, GUNNER_PLAYER_Y = 991;
// The point it aims at: 32 pixels above the player's origin.
constexpr double GUNNER_AIM_X = GUNNER_PLAYER_X, GUNNER_AIM_Y = GUNNER_PLAYER_Y - 32;
constexpr double GUNNER_SHOT_SOUND = 3;
constexpr double GUNNER_RING_SPRITE = 225;
constexpr double GUNNER_PLACE_TOLERANCE = 1e-3;

double GunnerSin(double degrees)
{
    return Game_Script(psl_Script_sin360, nullptr, nullptr, degrees).Real();
}
double GunnerCos(double degrees)
{
    return Game_Script(psl_Script_cos360, nullptr, nullptr, degrees).Real();
}

class GunnerStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    int32_t Gunner(double x, double y) { return harness.Create("QVenemy_0_21", x, y, 500); }
    // Steps until it winds up (at most `budget`): the steps taken.
    int StepsUntilWindUp(int32_t gunner, int budget)
    {
        return StepsWhile([&] { return RealOf(gunner, "attack") == 0; }, budget);
    }
};

TEST_F(GunnerStage, TheCreateSetsItsRecordAndATrailOfItsPlace)
{
    const int32_t gunner = Gunner(900, 850);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 40},          {"enemy_id", 2},       {"enemy_atk", 30},  {"experience", 2.5},
        {"invincible", 0},         {"frame_on", 0},       {"attack", 0},      {"move_dis_x", 0},
        {"move_dis_y", 0},         {"move_x", 0},         {"move_y", 0},      {"temp_x", 900},
        {"temp_y", 850},           {"huwahuwa_round", 0}, {"spining", 10000}, {"anim", 0},
        {"image_blend", 16777215},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(gunner, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(gunner, "enemy_name"), GameHarnessValue("nekomata"));
    const double timer = RealOf(gunner, "attack_count");
    EXPECT_GE(timer, -200);
    EXPECT_LT(timer, 100);
    const double phase = RealOf(gunner, "random_r");
    EXPECT_GE(phase, 0);
    EXPECT_LT(phase, 360);
    EXPECT_EQ(TestInstanceArray(gunner, VAR_afterarray_x), std::vector<double>(21, 900));
    EXPECT_EQ(TestInstanceArray(gunner, VAR_afterarray_y), std::vector<double>(21, 850));
}

TEST_F(GunnerStage, ItHoversTowardsATarget160PixelsOutAnd80AboveAndRecordsItsTrail)
{
    struct
    {
        double x, y;
        double facing, side;
    } const cases[] = {{900, 850, 1, 160}, {660, 1000, -1, -160}};
    for (const auto& c : cases)
    {
        const int32_t gunner = Gunner(c.x, c.y);
        const double phase = RealOf(gunner, "random_r");
        Step();
        EXPECT_EQ(RealOf(gunner, "image_xscale"), c.facing) << c.x;
        const double targetX = GUNNER_PLAYER_X + c.side + GunnerSin(phase) * 16;
        const double targetY = GUNNER_PLAYER_Y - 80 + GunnerCos(phase) * 64;
        EXPECT_NEAR(RealOf(gunner, "move_dis_x"), targetX, 1e-9) << c.x;
        EXPECT_NEAR(RealOf(gunner, "move_dis_y"), targetY, 1e-9) << c.x;
        // From rest, each speed gains a step's worth towards it: 0.1 across, 0.02 up or down.
        const double wantedX = targetX - c.x, wantedY = targetY - c.y;
        EXPECT_NEAR(RealOf(gunner, "move_x"), wantedX < 0 ? -0.1 : 0.1, 1e-12) << c.x;
        EXPECT_NEAR(RealOf(gunner, "move_y"), wantedY < 0 ? -0.02 : 0.02, 1e-12) << c.x;
        EXPECT_EQ(RealOf(gunner, "anim"), 1) << c.x;
        EXPECT_EQ(RealOf(gunner, "spining"), 10001) << c.x;
        EXPECT_EQ(RealOf(gunner, "sprite_index"), GUNNER_OWN_SPRITE)
            << c.x << ": its body keeps its own sprite";
        harness.Destroy(gunner);
    }
    // The trail: the newest position first, 21 kept.
    const int32_t gunner = Gunner(900, 850);
    std::vector<double> xs;
    for (int step = 0; step < 30; ++step)
    {
        Step();
        xs.insert(xs.begin(), RealOf(gunner, "x"));
    }
    const std::vector<double> trail = TestInstanceArray(gunner, VAR_afterarray_x);
    ASSERT_EQ(trail.size(), 21u);
    for (size_t k = 0; k < trail.size(); ++k)
        EXPECT_EQ(trail[k], xs[k]) << k;
    EXPECT_EQ(TestInstanceArray(gunner, VAR_afterarray_y).size(), 21u);
}

TEST_F(GunnerStage, ItsFirstWindUpComesWithItsTimerAndTheShotLeavesThirtyStepsLater)
{
    const int32_t gunner = Gunner(900, 880);
    const double timer = RealOf(gunner, "attack_count");
    const int steps = StepsUntilWindUp(gunner, 400);
    EXPECT_EQ(steps, static_cast<int>(std::ceil(150 - timer))) << timer;
    EXPECT_GE(steps, 50);
    EXPECT_LE(steps, 350);
    EXPECT_EQ(RealOf(gunner, "attack_count"), 1) << "the wind-up counts in the same step";
    const double x = RealOf(gunner, "x"), y = RealOf(gunner, "y");
    const double facing = RealOf(gunner, "image_xscale");
    harness.ClearCalls();
    Step(28);
    EXPECT_TRUE(Made("QVenemy_0_22").empty());
    EXPECT_EQ(RealOf(gunner, "x"), x) << "still while winding up";
    Step();
    const int64_t fired = harness.Frame();
    EXPECT_EQ(SoundFrames(GUNNER_SHOT_SOUND), std::vector<int64_t>{fired});
    EXPECT_EQ(RealOf(gunner, "attack"), 0);
    const double rest = RealOf(gunner, "attack_count");
    EXPECT_GE(rest, -100);
    EXPECT_LT(rest, 0);
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_22");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].args[0].real, x);
    EXPECT_EQ(shots[0].args[1].real, y);
    EXPECT_EQ(shots[0].args[2].real, 5) << "its depth + 5";
    const int32_t shot = static_cast<int32_t>(shots[0].result.real);
    const double aim = RealOf(shot, "set_dir");
    ASSERT_EQ(facing, 1);
    // Facing left with the point below and to the left of it, in front: the aim is kept.
    const double direction = std::atan2(-(GUNNER_AIM_Y - y), GUNNER_AIM_X - x) * 180 / M_PI;
    EXPECT_NEAR(aim, std::fmod(direction + 360, 360) + 90, 1e-3);
    const std::vector<GameHarnessCall> rings = Made("pemrith_bullet_ring_ob");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0].args[0].real, x + GunnerSin(aim) * 12, 1e-9);
    EXPECT_NEAR(rings[0].args[1].real, y + GunnerCos(aim) * 12, 1e-9);
    EXPECT_EQ(rings[0].args[2].real, -10);
}

TEST_F(GunnerStage, AFullTimerWaitsWhileItMovesSidewaysAtFourPixelsAStepOrMore)
{
    // Far right of its target and already under way towards it at 5 pixels a step.
    const int32_t gunner = Gunner(1270, 880);
    SetOf(gunner, "move_x", -5);
    SetOf(gunner, "attack_count", 149.5);
    Step();
    EXPECT_EQ(RealOf(gunner, "attack"), 0);
    EXPECT_LE(RealOf(gunner, "move_x"), -4);
    EXPECT_EQ(RealOf(gunner, "attack_count"), 150.5);
    int steps = 1;
    while (RealOf(gunner, "attack") == 0 && steps < 200)
    {
        Step();
        ++steps;
        // Every step it waits, its speed across was 4 or more.
        if (RealOf(gunner, "attack") == 0)
        {
            EXPECT_LE(RealOf(gunner, "move_x"), -4) << steps;
        }
    }
    ASSERT_EQ(RealOf(gunner, "attack"), 1);
    EXPECT_GT(steps, 2);
    // Its sideways speed fell below 4 in the step the wind-up began (its velocity then 0).
    EXPECT_EQ(RealOf(gunner, "move_x"), 0);
    EXPECT_EQ(RealOf(gunner, "attack_count"), 1);
}

TEST_F(GunnerStage, AShotDueInTheStepOfItsDeathStillLeaves)
{
    const int32_t gunner = Gunner(900, 880);
    SetOf(gunner, "attack_count", 149.5);
    Step(29);
    ASSERT_EQ(RealOf(gunner, "attack_count"), 29);
    harness.ClearCalls();
    SetOf(gunner, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(gunner));
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
    EXPECT_EQ(Made("juel").size(), 4u);
    EXPECT_EQ(Made("QVenemy_0_22").size(), 1u);
    EXPECT_EQ(Made("pemrith_bullet_ring_ob").size(), 1u);
    EXPECT_EQ(SoundFrames(GUNNER_SHOT_SOUND).size(), 1u);
}

TEST_F(GunnerStage, TheAimIsBentByTheFacingKeptFromItsLastHoveringStep)
{
    struct
    {
        double startX; // where it hovers last: its facing
        double dx, dy; // where it stands when it fires, from the point it aims at
        double aim;    // set_dir of the shot
    } const cases[] = {
        {680, 100, 0, 0},     // facing right, the point straight left: 270 turns straight down
        {680, 0, 50, 180},    // facing right, straight up: 180 stays
        {800, -50, 0, 180},   // facing left, straight right: 90 turns straight up
        {800, 0, -100, 0},    // facing left, straight down: 360 turns 0
        {800, -60, -60, 0},   // facing left, below and behind: straight down
        {680, 60, -60, 0},    // facing right, below and behind: straight down
        {680, 60, 60, 180},   // facing right, above and behind: straight up
        {800, -40, 60, 180},  // facing left, above and behind: straight up
        {800, 60, -60, 315},  // facing left, below and in front: kept
        {680, -60, -60, 405}, // facing right, below and in front: kept
    };
    for (const auto& c : cases)
    {
        const int32_t gunner = Gunner(c.startX, 900);
        SetOf(gunner, "invincible", 2); // so that touching her moves nobody
        SetOf(gunner, "attack_count", 149.5);
        harness.ClearCalls();
        Step();
        ASSERT_EQ(RealOf(gunner, "attack"), 1) << c.startX;
        EXPECT_EQ(RealOf(gunner, "image_xscale"), c.startX < GUNNER_PLAYER_X ? -1 : 1) << c.startX;
        // Across to where it fires from; its bob holds while it winds up.
        const double bob = RealOf(gunner, "huwahuwa_round");
        SetOf(gunner, "temp_x", GUNNER_AIM_X + c.dx - GunnerSin(bob) * 5);
        SetOf(gunner, "temp_y", GUNNER_AIM_Y + c.dy - GunnerCos(bob * 2) * 10);
        Step(29);
        const std::string label =
            std::to_string(c.startX) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy);
        EXPECT_NEAR(RealOf(gunner, "x"), GUNNER_AIM_X + c.dx, GUNNER_PLACE_TOLERANCE) << label;
        const std::vector<GameHarnessCall> shots = Made("QVenemy_0_22");
        ASSERT_EQ(shots.size(), 1u) << label;
        const int32_t shot = static_cast<int32_t>(shots[0].result.real);
        EXPECT_NEAR(RealOf(shot, "set_dir"), c.aim, 1e-9) << label;
        const std::vector<GameHarnessCall> rings = Made("pemrith_bullet_ring_ob");
        ASSERT_EQ(rings.size(), 1u) << label;
        const int32_t ring = static_cast<int32_t>(rings[0].result.real);
        EXPECT_EQ(RealOf(ring, "sprite_index"), GUNNER_RING_SPRITE) << label;
        EXPECT_NEAR(RealOf(ring, "image_angle"), c.aim + 90, 1e-9) << label;
        EXPECT_NEAR(rings[0].args[0].real, GUNNER_AIM_X + c.dx + GunnerSin(c.aim) * 12,
                    GUNNER_PLACE_TOLERANCE)
            << label;
        EXPECT_NEAR(rings[0].args[1].real, GUNNER_AIM_Y + c.dy + GunnerCos(c.aim) * 12,
                    GUNNER_PLACE_TOLERANCE)
            << label;
        harness.Destroy(gunner);
        harness.Destroy(shot);
        if (Alive(ring)) harness.Destroy(ring);
    }
}

TEST_F(GunnerStage, ItsSatellitesCircleTrailPointsBehindAndInFrontOfItsBody)
{
    const int32_t gunner = Gunner(900, 850);
    Step(3);
    harness.ClearCalls();
    Step();
    const int64_t frame = harness.Frame();
    // The draws of the frame in order: satellites (draw_sprite) and the body (draw_sprite_ext).
    std::vector<GameHarnessCall> draws;
    for (const GameHarnessCall& call : harness.Calls())
        if (call.frame == frame && (call.name == "draw_sprite" || call.name == "draw_sprite_ext") &&
            !call.args.empty() && call.args[0].real >= 349 && call.args[0].real <= 351)
            draws.push_back(call);
    size_t body = 0;
    for (const GameHarnessCall& call : harness.Calls())
        if (call.frame == frame && call.name == "draw_sprite_ext" && call.args[0].real == GUNNER_OWN_SPRITE)
            ++body;
    ASSERT_EQ(body, 1u);
    ASSERT_EQ(draws.size(), 10u);

    const double spin = RealOf(gunner, "spining");
    const std::vector<double> trailX = TestInstanceArray(gunner, VAR_afterarray_x);
    const std::vector<double> trailY = TestInstanceArray(gunner, VAR_afterarray_y);
    struct Expected
    {
        double sprite, x, y;
    };
    std::vector<Expected> back, front;
    for (int i = 0; i < 10; ++i)
    {
        const double a = spin + 36 * i;
        const double f = GunnerSin(22.5 + 1.5 * a);
        const Expected e = {i == 0  ? 349.0
                            : i < 5 ? 350.0
                                    : 351.0,
                            trailX[2 * i] + GunnerSin(a) * 32 * f,
                            trailY[2 * i] + GunnerCos(45 + 2 * a) * 32};
        (f < -0.5 || f >= 0.5 ? back : front).push_back(e);
    }
    ASSERT_FALSE(back.empty());
    ASSERT_FALSE(front.empty());
    // The body's draw comes between the two groups.
    std::vector<Expected> expected = back;
    expected.insert(expected.end(), front.begin(), front.end());
    size_t bodyAt = 0;
    {
        size_t satellites = 0;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != frame) continue;
            if (call.name == "draw_sprite_ext" && call.args[0].real == GUNNER_OWN_SPRITE) bodyAt = satellites;
            if (call.name == "draw_sprite" && call.args[0].real >= 349 && call.args[0].real <= 351)
                ++satellites;
        }
    }
    EXPECT_EQ(bodyAt, back.size());
    for (size_t k = 0; k < draws.size(); ++k)
    {
        EXPECT_EQ(draws[k].name, "draw_sprite") << k;
        EXPECT_EQ(draws[k].args[0].real, expected[k].sprite) << k;
        EXPECT_EQ(draws[k].args[1].real, 0) << k << ": a new sub-image every 10 steps";
        EXPECT_NEAR(draws[k].args[2].real, expected[k].x, 1e-9) << k;
        EXPECT_NEAR(draws[k].args[3].real, expected[k].y, 1e-9) << k;
    }
    // Far off, nothing of it is drawn.
    SetOf(gunner, "temp_y", 300);
    Step(2);
    harness.ClearCalls();
    Step();
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.name != "draw_sprite" && call.name != "draw_sprite_ext") continue;
        EXPECT_FALSE(call.args[0].real == GUNNER_OWN_SPRITE ||
                     (call.args[0].real >= 349 && call.args[0].real <= 351))
            << call.name;
    }
}
} // namespace
#endif
