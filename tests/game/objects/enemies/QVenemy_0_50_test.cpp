// The leaping sprayer on the hall's floor of the time-stop stage: its record, the idle check
// that starts its cycle (the player close, or a hurt), the cycle's crouch, leap, landing and
// spray with its shots, its trail, its splashes in and out of water, and its death.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Places sprayers on the stage and follows their counters step by step, since their behaviour
// hangs on two clocks. While attack_on is 0, system_count runs up to a check that may start the
// cycle; once it is 1, attack_count marks the crouch, leap, spray and wrap. The helpers bring a
// sprayer to its first count, so a cycle test can treat each later step as one more count. Tests
// that need free air above use the open stretch of floor, and one puts its own ceiling there.
constexpr double SPRAYER_STAND = 462, SPRAYER_ATTACK = 463, SPRAYER_SPRAY = 464;
constexpr double SPRAYER_LEAP_SOUND = 9;
constexpr double SPRAYER_DEGREE = 0.0174532925199433;
// Standing on the hall's floor: its feet 32 pixels below its origin.
constexpr double SPRAYER_STANDING_Y = 960;
// The floor between the hall's low ledge (to x 895) and its step (from x 992).
constexpr double SPRAYER_OPEN_X = 950;

class SprayerStage : public TestShotStage
{
  protected:
    void SetUp() override
    {
        BootShots();
        if (HasFatalFailure()) return;
    }
    // A sprayer as the room places it, standing on the floor `dx` right of the player.
    int32_t Sprayer(double dx)
    {
        // The feet offset behind the standing height comes from the body's own fields: hotspot 8
        // plus half of ysize 48 makes 32.
        return harness.Create("QVenemy_0_50", PlayerReal("x") + dx, SPRAYER_STANDING_Y, 400);
    }
    // A hurt sprayer under open sky (right of the hall's low ledge), which starts its cycle at
    // its first check.
    int32_t HurtSprayerInTheOpen()
    {
        const int32_t sprayer = harness.Create("QVenemy_0_50", SPRAYER_OPEN_X, SPRAYER_STANDING_Y, 400);
        // One point below the full 450 kept in hp_temp is enough to count as hurt, whatever the
        // player's distance.
        SetOf(sprayer, "enemy_hp", 449);
        return sprayer;
    }
    // Steps until its cycle has begun (at most `budget`); how many ran.
    int StepsUntilAttack(int32_t sprayer, int budget)
    {
        // A result equal to the budget can mean that the cycle never began; attack_on tells the
        // two apart.
        return StepsWhile([&] { return RealOf(sprayer, "attack_on") == 0; }, budget);
    }
};

TEST_F(SprayerStage, ItStartsWithItsRecordItsGroundBodyAndItsTrail)
{
    const int32_t sprayer = Sprayer(300);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 450},   {"enemy_id", 3},
        {"enemy_atk", 38},   {"experience", 10},
        {"invincible", 0},   {"image_blend", 16777215},
        {"xsize", 16},       {"ysize", 48},
        {"hotspot", 8},      {"count", 0},
        {"frame_on", 0},     {"move_speed", 2},
        {"system_count", 0}, {"player_distance", 64},
        {"dir", 1},          {"gravity_C", 0},
        {"gravity_MAX", 8},  {"gravity_P", 0.25},
        {"stand", 462},      {"run", 462},
        {"attack", 463},     {"attack_on", 0},
        {"attack_count", 0}, {"left_dash", 0},
        {"right_dash", 0},   {"hp_temp", 450},
        {"fire_on", 0},      {"fire_count", 0},
        {"fire_angle", 0},   {"shot_count", 0},
        {"watar_in", 0},     {"water_object", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(sprayer, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(sprayer, "enemy_name"), GameHarnessValue("suiko"));
    const double wait = RealOf(sprayer, "system_random");
    // Rounding must change nothing, so the wait is a whole number. It is drawn from 0 to 15 and is
    // why the first check does not fall on a fixed step.
    EXPECT_EQ(wait, std::round(wait));
    EXPECT_GE(wait, 0);
    EXPECT_LE(wait, 15);
    const double mp = RealOf(sprayer, "enemy_mp");
    EXPECT_GE(mp, 10);
    EXPECT_LE(mp, 15);
    // The five histories start at the same length, with one placeholder 0 each.
    for (GameVariable trail : {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x, VAR_afterarray_y,
                               VAR_afterarray_xscale})
        EXPECT_EQ(TestInstanceArray(sprayer, trail), std::vector<double>{0});
}

TEST_F(SprayerStage, ItsCycleStartsAtACheckWithThePlayerCloseOrOnceHurt)
{
    struct
    {
        const char* name;
        double dx;
        bool hurt, starts;
    } const cases[] = {
        {"the player close", 150, false, true},
        {"the player far", 300, false, false},
        {"far but hurt", 300, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t sprayer = Sprayer(c.dx);
        if (c.hurt) SetOf(sprayer, "enemy_hp", 449);
        // 100 steps hold at least two checks even at the longest wait, so the far case shows a
        // refusal at more than one check.
        const int steps = StepsUntilAttack(sprayer, 100);
        if (c.starts)
        {
            // Even with the player close, nothing starts ahead of the first check, which comes
            // after 30 steps plus the random wait. The longest is 30 + 15 = 45, and the upper
            // bound leaves one step over.
            EXPECT_GE(steps, 30);
            EXPECT_LE(steps, 46);
            EXPECT_EQ(RealOf(sprayer, "attack_count"), 1) << "its first count comes in the same step";
        }
        else
        {
            EXPECT_EQ(RealOf(sprayer, "attack_on"), 0);
        }
        EXPECT_LT(RealOf(sprayer, "system_count"), 46) << "the idle clock restarts at each check";
        harness.Destroy(sprayer);
    }
}

TEST_F(SprayerStage, ItsCycleCrouchesLeapsTowardItsFacingLandsAndSpraysFrom120To240)
{
    const int32_t sprayer = HurtSprayerInTheOpen();
    StepsUntilAttack(sprayer, 100);
    ASSERT_EQ(RealOf(sprayer, "attack_on"), 1);
    ASSERT_EQ(RealOf(sprayer, "sprite_index"), SPRAYER_ATTACK) << "its first count turns it to the attack";
    harness.ClearCalls();
    // The step that set attack_on also made count 1, and that is the present frame. This is why
    // one is taken off here and why the loop begins at mark 2.
    const int64_t start = harness.Frame() - 1; // the frame of count m is start + m
    const double x0 = RealOf(sprayer, "x");
    int64_t leapFrame = 0, landFrame = 0;
    // Screen y grows downward, so the smallest y seen is the top of the leap.
    double top = SPRAYER_STANDING_Y;
    for (int mark = 2; mark <= 280; ++mark)
    {
        Step();
        const double sprite = RealOf(sprayer, "sprite_index");
        if (mark < 15)
        {
            ASSERT_EQ(sprite, SPRAYER_ATTACK) << mark;
            ASSERT_EQ(RealOf(sprayer, "gravity_C"), 0) << mark << ": crouching on the floor";
        }
        if (mark == 15)
        {
            leapFrame = harness.Frame();
            EXPECT_EQ(RealOf(sprayer, "left_dash"), 1) << "facing the player on its left";
            EXPECT_LT(RealOf(sprayer, "gravity_C"), 0) << "rising";
        }
        top = std::min(top, RealOf(sprayer, "y"));
        // The dash flag drops back to 0 on landing, so the first mark after 15 that finds it clear
        // is the landing. Mark 15 is left out because the flag is raised there.
        if (!landFrame && mark > 15 && RealOf(sprayer, "left_dash") == 0)
        {
            landFrame = harness.Frame();
            EXPECT_EQ(sprite, SPRAYER_STAND);
        }
        // The spray covers counts 120 to 239, which is 120 steps; at 240 the flag is already
        // clear.
        if (mark >= 120 && mark < 240)
        {
            ASSERT_EQ(RealOf(sprayer, "fire_on"), 1) << mark;
            ASSERT_EQ(sprite, SPRAYER_SPRAY) << mark;
        }
        if (mark == 240)
        {
            EXPECT_EQ(RealOf(sprayer, "fire_on"), 0);
            EXPECT_EQ(sprite, SPRAYER_STAND);
        }
    }
    EXPECT_EQ(RealOf(sprayer, "attack_count"), 0) << "the cycle wraps at 280";
    // attack_on stays set through the wrap, so the next cycle follows without another idle check.
    EXPECT_EQ(RealOf(sprayer, "attack_on"), 1);
    EXPECT_EQ(FramesWith("audio_play_sound", SPRAYER_LEAP_SOUND), std::vector<int64_t>{leapFrame});
    ASSERT_NE(landFrame, 0);
    // Rising at 8 and losing 0.25 a step, it climbs for about 32 steps, near 8 * 8 / (2 * 0.25) =
    // 128 pixels, so the bound of 100 leaves some room.
    EXPECT_LT(top, SPRAYER_STANDING_Y - 100) << "a leap of 8 a step under gravity 0.25";
    EXPECT_LT(RealOf(sprayer, "x"), x0 - 20) << "2 pixels a step to the left while airborne";
    EXPECT_EQ(RealOf(sprayer, "gravity_C"), 0) << "back on its feet";
    // Its shots: the first 40 counts into the spray, then every 5 until the spray ends.
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_80");
    // Count 120 is the first of the spray, which makes 159 its fortieth. From there, (239 - 159) /
    // 5 + 1 = 17 shots.
    ASSERT_EQ(shots.size(), 17u);
    EXPECT_EQ(shots.front().frame, start + 159);
    EXPECT_EQ(shots[1].frame, start + 164);
    EXPECT_EQ(shots.back().frame, start + 239);
    for (size_t i = 0; i < shots.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i].args[2].real, 101);
        // Shot i leaves 40 + 5i counts into the spray, and ten times that number is the angle of a
        // sine wave. For i = 0, sin 400 equals sin 40, so the direction is -90 + 6.43 = -83.57;
        // for i = 1, sin 450 is 1, giving -80. The stream therefore sways between -100 and -80.
        const double fireAngle = 40 + 5 * static_cast<double>(i);
        const int32_t shot = MadeId(shots[i]);
        // A shot may be gone by count 280. Its depth is still checked from the recorded creation
        // call, but its direction can be read only from a living instance.
        if (!Alive(shot)) continue;
        const double xscale = 1; // the player lies to its left
        EXPECT_NEAR(RealOf(shot, "set_dir"), -90 * xscale + 10 * std::sin(10 * fireAngle * SPRAYER_DEGREE),
                    1e-4);
    }
    // The sprayer stays where it landed, so its place read at count 280 is also the place it fired
    // from: 25 pixels to the left and 5 down.
    EXPECT_EQ(shots.front().args[0].real, RealOf(sprayer, "x") - 25);
    EXPECT_EQ(shots.front().args[1].real, RealOf(sprayer, "y") + 5) << "where it landed";
}

TEST_F(SprayerStage, RisingIntoACeilingPushesItDownUntilItsHeadIsFree)
{
    // In the air under open sky, rising at 3: its head (16 above its origin) ends 1 pixel into
    // blocks whose last row is 841, and the half-pixel passes stop once it is free. Without
    // the blocks it rises the whole 3.
    struct
    {
        bool ceiling;
        double y;
    } const cases[] = {{true, 858}, {false, 857}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ceiling);
        const int32_t sprayer = harness.Create("QVenemy_0_50", SPRAYER_OPEN_X, SPRAYER_STANDING_Y - 100, 400);
        Step();
        // The first step leaves it at its creation height, so the change after the second step
        // comes from the gravity_C written by hand.
        ASSERT_EQ(RealOf(sprayer, "y"), 860);
        ASSERT_EQ(RealOf(sprayer, "hotspot") - RealOf(sprayer, "ysize") / 2, -16);
        std::vector<int32_t> blocks;
        // The blocks appear after the first step, so the rise is what meets them. At y 857 the
        // head would be at 857 - 16 = 841, still inside their last row. Two passes of half a pixel
        // bring it to 842, which is y 858. The two blocks are placed 32 apart, and their seam is
        // at the sprayer's x.
        if (c.ceiling)
            for (double bx : {SPRAYER_OPEN_X - 32, SPRAYER_OPEN_X})
                blocks.push_back(harness.Create("collision_static", bx, 810));
        SetOf(sprayer, "gravity_C", -3);
        Step();
        EXPECT_EQ(RealOf(sprayer, "y"), c.y);
        harness.Destroy(sprayer);
        for (int32_t block : blocks)
            harness.Destroy(block);
        // One step passes with the sprayer and the blocks gone before the next case builds at the
        // same spot.
        Step();
    }
}

TEST_F(SprayerStage, TheLeapLeavesATrailOfItsAttackLook)
{
    const int32_t sprayer = HurtSprayerInTheOpen();
    StepsUntilAttack(sprayer, 100);
    // Count 1, these 20 steps and the measured one make count 22, past the leap at 15, so the
    // trail is read in the air.
    Step(20);
    harness.ClearCalls();
    Step();
    std::vector<double> alphas;
    // The sprayer draws itself with the same sprite at full opacity, so keeping the draws below 1
    // leaves its trail. The order matters: the faintest copy is drawn first and the stronger ones
    // over it. Quarters are exact in binary, so no tolerance is needed.
    for (const GameHarnessCall& draw : CallsWith("draw_sprite_ext", SPRAYER_ATTACK))
        if (draw.args[8].real < 1) alphas.push_back(draw.args[8].real);
    EXPECT_EQ(alphas, (std::vector<double>{0.25, 0.5, 0.75}));
}

TEST_F(SprayerStage, ItSplashesIntoAndOutOfWater)
{
    const int32_t sprayer = Sprayer(300);
    Step();
    harness.ClearCalls();
    // Created after the calls are cleared, so the splash on entering is counted.
    const int32_t water = WaterBody(RealOf(sprayer, "x") - 64, SPRAYER_STANDING_Y - 8, 2);
    Step();
    const double surface = RealOf(water, "y");
    EXPECT_EQ(RealOf(sprayer, "watar_in"), 1);
    // The field holds the index of the water object, not the id of the body touched, and it was -1
    // before contact.
    EXPECT_EQ(RealOf(sprayer, "water_object"), harness.ObjectIndex("water_ob"));
    EXPECT_EQ(Made("mizusibuki_maker").size(), 1u);
    // The water moved away: it leaves it.
    SetOf(water, "x", RealOf(water, "x") - 1000);
    Step();
    EXPECT_EQ(RealOf(sprayer, "watar_in"), 0);
    const std::vector<GameHarnessCall> splashes = Made("mizusibuki_maker");
    // The list still includes the first splash, so two means one on entering and one on leaving.
    // Only the water's x was changed, so the surface height read earlier serves for both.
    ASSERT_EQ(splashes.size(), 2u);
    for (const GameHarnessCall& splash : splashes)
    {
        EXPECT_LE(std::fabs(splash.args[0].real - RealOf(sprayer, "x")), 16);
        EXPECT_GE(splash.args[1].real, surface);
        EXPECT_LE(splash.args[1].real, surface + 16);
    }
    Step(4);
    EXPECT_EQ(FramesWith("audio_play_sound", 36).size(), 1u) << "one sound for both within its window";
}

TEST_F(SprayerStage, ItsDeathMakesTheLargeExplosionAndPaysItsExperienceAndGems)
{
    const int32_t sprayer = Sprayer(300);
    Step();
    // Experience is a running total, so it is read beforehand and the gain is compared with the 10
    // in the sprayer's record.
    const double experience = GlobalReal("experience");
    SetOf(sprayer, "enemy_hp", 0);
    harness.ClearCalls();
    // This one step notices the empty health, makes the blast, pays the reward and removes the
    // sprayer.
    Step();
    EXPECT_FALSE(Alive(sprayer));
    const std::vector<GameHarnessCall> blasts = Made("bomb_maker");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].args[2].real, 0);
    const int32_t blast = MadeId(blasts[0]);
    if (Alive(blast))
    {
        EXPECT_EQ(RealOf(blast, "is_big"), 1);
    }
    EXPECT_EQ(Made("mini_status").size(), 1u);
    EXPECT_FALSE(Made("juel").empty());
    EXPECT_EQ(GlobalReal("experience"), experience + 10);
}
} // namespace
#endif
