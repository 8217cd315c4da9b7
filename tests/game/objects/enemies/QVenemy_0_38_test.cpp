// The pouncing walker on the test stage: its record and history, the pounce at the cycle's end
// with the player within reach (crouch facing her, leap and dash, landing with its sound), a
// new cycle whether or not she was in reach (across and up or down), the one splash of its
// entering water, the footsteps of its run, and the afterimages drawn 15, 10 and 5 steps
// behind; the end of its walk, and a ceiling's push while it rises.
#include <cmath>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double POUNCER_STAND = 390, POUNCER_RUN = 391, POUNCER_TAME = 392, POUNCER_ATTACK = 393;
// Its origin stands 32 pixels above the lower floor's top (992).
constexpr double POUNCER_ON_LOWER = 960;

class PouncerStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    // A pouncer at (x, y) that decides nothing for a long while.
    int32_t Pouncer(double x, double y = POUNCER_ON_LOWER)
    {
        const int32_t pouncer = harness.Create("QVenemy_0_38", x, y, 500);
        SetOf(pouncer, "system_random", 1000);
        return pouncer;
    }
    std::vector<double> Trail(int32_t id, GameVariable variable)
    {
        std::vector<double> values;
        const GameValue& trail = Game_Var(Instance_FindByID(id), variable);
        for (int32_t i = 0; Game_ElementIn(trail, i); ++i)
            values.push_back(Game_ElementIn(trail, i)->Real());
        return values;
    }
};

TEST_F(PouncerStage, TheCreateSetsItsRecordAndAnEmptyHistory)
{
    const int32_t pouncer = harness.Create("QVenemy_0_38", 900, POUNCER_ON_LOWER, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 46},
        {"enemy_atk", 23},
        {"experience", 3},
        {"invincible", 0},
        {"image_blend", 16777215},
        {"xsize", 16},
        {"ysize", 48},
        {"hotspot", 8},
        {"move_speed", 6},
        {"player_distance", 32},
        {"dir", 1},
        {"gravity_MAX", 8},
        {"gravity_P", 0.37},
        {"stand", 390},
        {"run", 391},
        {"tame", 392},
        {"attack", 393},
        {"attack_on", 0},
        {"left_dash", 0},
        {"right_dash", 0},
        {"sound", 0},
        {"watar_in", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(pouncer, c.variable), c.value) << c.variable;
    const double mp = RealOf(pouncer, "enemy_mp");
    EXPECT_GE(mp, 7);
    EXPECT_LT(mp, 7.2);
    for (GameVariable trail : {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x, VAR_afterarray_y,
                               VAR_afterarray_xscale})
        EXPECT_EQ(Trail(pouncer, trail), (std::vector<double>{0}));
}

TEST_F(PouncerStage, WithThePlayerInReachItCrouchesThenPouncesAtHerAndLands)
{
    const double px = PlayerReal("x");
    const int32_t pouncer = Pouncer(px + 60);
    Step(3);
    SetOf(pouncer, "system_random", 0);
    SetOf(pouncer, "system_count", 99);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(RealOf(pouncer, "attack_on"), 1);
    EXPECT_EQ(RealOf(pouncer, "system_count"), 0) << "a new cycle";
    EXPECT_EQ(RealOf(pouncer, "attack_count"), 1);
    EXPECT_EQ(RealOf(pouncer, "sprite_index"), POUNCER_TAME);
    EXPECT_EQ(RealOf(pouncer, "dir"), 1) << "facing her on its left";
    Step(13);
    EXPECT_EQ(RealOf(pouncer, "left_dash"), 0);
    const double x = RealOf(pouncer, "x");
    Step();
    EXPECT_EQ(RealOf(pouncer, "sprite_index"), POUNCER_ATTACK);
    EXPECT_EQ(RealOf(pouncer, "left_dash"), 1);
    EXPECT_NEAR(RealOf(pouncer, "gravity_C"), -7 + 0.37, 1e-9) << "the leap, then one step of gravity";
    EXPECT_EQ(RealOf(pouncer, "x"), x - 6);
    EXPECT_LT(RealOf(pouncer, "y"), POUNCER_ON_LOWER);
    int steps = 0;
    while (RealOf(pouncer, "attack_on") == 1 && steps < 60)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(RealOf(pouncer, "attack_on"), 0);
    EXPECT_GT(steps, 10);
    EXPECT_EQ(RealOf(pouncer, "left_dash"), 0);
    EXPECT_EQ(RealOf(pouncer, "sprite_index"), POUNCER_STAND);
    EXPECT_EQ(RealOf(pouncer, "y"), POUNCER_ON_LOWER);
    EXPECT_EQ(SoundFrames(2), (std::vector<int64_t>{harness.Frame()}));
}

TEST_F(PouncerStage, WithThePlayerOutOfReachANewCycleBeginsWithoutAPounce)
{
    // 250 beside her on the floor, or 180 beside her but 80 above her in the air (it falls
    // 2.22 before the cycle's end, still more than 64 above).
    struct
    {
        double dx, above;
    } const cases[] = {{250, 0}, {180, 80}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dx);
        const double y = c.above == 0 ? POUNCER_ON_LOWER : PlayerReal("y") - c.above;
        const int32_t pouncer = Pouncer(PlayerReal("x") + c.dx, y);
        Step(3);
        SetOf(pouncer, "system_random", 0);
        SetOf(pouncer, "system_count", 99);
        Step();
        EXPECT_EQ(RealOf(pouncer, "attack_on"), 0);
        EXPECT_EQ(RealOf(pouncer, "system_count"), 0);
        const double delay = RealOf(pouncer, "system_random");
        EXPECT_EQ(delay, std::nearbyint(delay));
        EXPECT_LE(delay, 15);
        harness.Destroy(pouncer);
    }
}

TEST_F(PouncerStage, EnteringWaterSplashesOnceWithTheSplashSound)
{
    SetPlayer("x", 1000); // her own splashes away from the pool
    // A pool 64 x 64 from (700, 930) whose surface has 32 points, laid out in its first step.
    const int32_t water = harness.Create("water_ob", 700, 930, 0);
    SetOf(water, "wave_scale", 64 / 31.5);
    SetOf(water, "xscale", 1);
    Step();
    harness.ClearCalls();
    const int32_t pouncer = Pouncer(730);
    Step();
    EXPECT_EQ(RealOf(pouncer, "watar_in"), 1);
    const std::vector<GameHarnessCall> splashes = Made("mizusibuki_maker");
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_LE(std::abs(splashes[0].args[0].real - 730), 16);
    EXPECT_GE(splashes[0].args[1].real, 930);
    EXPECT_LE(splashes[0].args[1].real, 946);
    Step(12);
    EXPECT_EQ(RealOf(pouncer, "watar_in"), 1);
    EXPECT_EQ(Made("mizusibuki_maker").size(), 1u) << "staying in the water splashes no more";
    EXPECT_EQ(SoundFrames(36).size(), 1u) << "the sound manager's splash channel";
    // Out of the water the flag clears, and going back in splashes again.
    SetOf(pouncer, "x", 900);
    Step();
    EXPECT_EQ(RealOf(pouncer, "watar_in"), 0);
    SetOf(pouncer, "x", 730);
    Step();
    EXPECT_EQ(RealOf(pouncer, "watar_in"), 1);
    EXPECT_EQ(Made("mizusibuki_maker").size(), 2u);
}

TEST_F(PouncerStage, ItsRunMakesAFootstepEveryNineStepsAndItsTrailFollowsItsPlaces)
{
    const double px = PlayerReal("x");
    const int32_t pouncer = Pouncer(px + 200);
    Step(3);
    SetOf(pouncer, "system_random", 0);
    SetOf(pouncer, "system_count", 29);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(RealOf(pouncer, "left_move"), 1) << "toward her";
    EXPECT_EQ(RealOf(pouncer, "sprite_index"), POUNCER_RUN);
    const int64_t started = harness.Frame();
    std::vector<double> xs = {RealOf(pouncer, "x")};
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        xs.push_back(RealOf(pouncer, "x"));
    }
    const std::vector<int64_t> footsteps = SoundFrames(10);
    ASSERT_GE(footsteps.size(), 3u);
    for (size_t i = 1; i < footsteps.size(); ++i)
        EXPECT_EQ(footsteps[i] - footsteps[i - 1], 9) << i;
    EXPECT_LE(footsteps[0] - started, 1) << "the first running step asks for one";
    // The afterimages of the last frame: 15, 10 and 5 steps old, the oldest faintest.
    std::vector<GameHarnessCall> trail;
    for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", POUNCER_RUN))
        if (call.frame == harness.Frame() && call.args[8].real < 1) trail.push_back(call);
    ASSERT_EQ(trail.size(), 3u);
    const double alphas[] = {0.25, 0.5, 0.75};
    const int ages[] = {15, 10, 5};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(trail[i].args[8].real, alphas[i]);
        EXPECT_EQ(trail[i].args[2].real, xs[xs.size() - 1 - ages[i]]) << ages[i];
        EXPECT_EQ(trail[i].args[3].real, POUNCER_ON_LOWER);
        EXPECT_EQ(trail[i].args[4].real, 1);
        EXPECT_EQ(trail[i].args[5].real, 1);
    }
    EXPECT_EQ(Trail(pouncer, VAR_afterarray_x).size(), 16u);
}
TEST_F(PouncerStage, ItsWalkEndsAfterSixtyOneStepsStandingAgain)
{
    const int32_t pouncer = Pouncer(PlayerReal("x") + 300);
    Step(3);
    SetOf(pouncer, "system_random", 0);
    SetOf(pouncer, "system_count", 29);
    Step();
    ASSERT_EQ(RealOf(pouncer, "left_move"), 1);
    int steps = 0;
    while (RealOf(pouncer, "left_move") == 1 && steps < 100)
    {
        EXPECT_EQ(RealOf(pouncer, "sprite_index"), POUNCER_RUN) << steps;
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 60) << "61 walking steps, the first in the step it starts";
    EXPECT_EQ(RealOf(pouncer, "move_count"), 0);
    EXPECT_EQ(RealOf(pouncer, "sprite_index"), POUNCER_STAND);
    EXPECT_EQ(RealOf(pouncer, "attack_on"), 0);
}

TEST_F(PouncerStage, ACeilingPushesItDownWhileItRises)
{
    // Rising at 3 with its head (16 above its origin) in the platform's underside (x 800 to
    // 895, y 928 to 959): the ceiling's 16 half-pixel passes push it down 8, into the floor,
    // which lifts it back onto its top. Without a ceiling it rises.
    struct
    {
        double x, y;
    } const cases[] = {{850, POUNCER_ON_LOWER}, {750, POUNCER_ON_LOWER - 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        const int32_t pouncer = Pouncer(c.x);
        SetOf(pouncer, "gravity_C", -3);
        Step();
        EXPECT_EQ(RealOf(pouncer, "y"), c.y);
        harness.Destroy(pouncer);
    }
}

} // namespace
#endif
