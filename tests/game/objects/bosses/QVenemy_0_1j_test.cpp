// The firing ring and its shot on the shot stage, made as the boss makes them: the members'
// colours, the grow-in on the boss, the spread to 70 and the turn, the firing from 100 steps
// after the grow-in every third step with the sound only from member 0; the pull back, the
// shrinking and the end on the boss's word; the coloured added layer under the body; the
// shot's flight with its speed, spin and tint, its burst on a guard and on the ground in its
// colour, two rings when it meets both at once; in slow motion the slowed grow-in, spread and
// shrinking and the unslowed pull back.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/TalismanBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double RING_SOUND = 3;

double RingRgb(int r, int g, int b)
{
    return r + g * 256 + b * 65536;
}

class FiringRingStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A member as the boss makes it: at its place and depth - 10, then its number, zero scales
    // and the boss as its centre.
    int32_t Member(int32_t boss, double number)
    {
        const int32_t member = harness.Create("QVenemy_0_1j", RealOf(boss, "x"), RealOf(boss, "y"), 90);
        SetOf(member, "number", number);
        SetOf(member, "image_xscale", 0);
        SetOf(member, "image_yscale", 0);
        SetOf(member, "master_ob", boss);
        return member;
    }
    // A shot as a member fires it: made, then its heading, angle and colour written.
    int32_t RingShot(double x, double y, double heading, double colour)
    {
        const int32_t shot = harness.Create("QVenemy_0_1l", x, y, 91);
        SetOf(shot, "set_dir", heading);
        SetOf(shot, "image_angle", heading);
        SetOf(shot, "color", colour);
        return shot;
    }
    static double RingSin(double d) { return std::sin(d * M_PI / 180); }
    static double RingCos(double d) { return std::cos(d * M_PI / 180); }
};

TEST_F(FiringRingStage, TheMembersGrowInSpreadTurnFireEveryThirdStepFromTheirHundredthAndPullBackOnTheWord)
{
    const double bx = 950, by = viewY + 150;
    const int32_t boss = InertBoss(bx, by, FLOOR_TOP - 32);
    std::vector<int32_t> members;
    for (int number = 0; number < 6; ++number)
        members.push_back(Member(boss, number));
    EXPECT_EQ(RealOf(members[0], "color"), ICE_WHITE);
    EXPECT_EQ(RealOf(members[0], "dis"), 0);
    const double colours[] = {RingRgb(114, 114, 251), RingRgb(166, 246, 255), RingRgb(241, 82, 82),
                              RingRgb(255, 237, 166), RingRgb(220, 166, 255), RingRgb(133, 253, 144)};
    double rot = 0, velo = 0, dis = 0;
    std::vector<int> firing;
    for (int step = 1; step <= 116; ++step)
    {
        std::vector<double> before;
        for (int32_t member : members)
            before.insert(before.end(), {RealOf(member, "x"), RealOf(member, "y")});
        harness.ClearCalls();
        Step();
        if (step > 10)
        {
            if (velo < 0.5) velo += 0.005;
            rot += velo;
            if (dis < 70) dis += 5;
        }
        for (int i = 0; i < 6; ++i)
        {
            const double heading = rot + i * 60;
            ASSERT_EQ(RealOf(members[i], "color"), colours[i]) << i;
            ASSERT_EQ(RealOf(members[i], "dis"), dis) << step;
            ASSERT_NEAR(RealOf(members[i], "rot"), rot, 1e-9) << step;
            ASSERT_NEAR(RealOf(members[i], "image_xscale"), std::min(step, 10) * 0.1, 1e-6) << step;
            ASSERT_NEAR(RealOf(members[i], "image_angle"), -2 * step, 1e-4) << step;
            ASSERT_NEAR(RealOf(members[i], "x"), bx + RingSin(heading) * dis, 1e-2) << step;
            ASSERT_NEAR(RealOf(members[i], "y"), by + RingCos(heading) * dis, 1e-2) << step;
        }
        const std::vector<GameHarnessCall> shots = Made("QVenemy_0_1l");
        if (shots.empty()) continue;
        firing.push_back(step);
        ASSERT_EQ(shots.size(), 6u) << step;
        for (int i = 0; i < 6; ++i)
        {
            // 32 pixels out from where the member stood, along its heading of this step.
            const double heading = rot + i * 60;
            EXPECT_NEAR(shots[i].args[0].real, before[2 * i] + RingSin(heading) * 32, 1e-2) << i;
            EXPECT_NEAR(shots[i].args[1].real, before[2 * i + 1] + RingCos(heading) * 32, 1e-2) << i;
            EXPECT_EQ(shots[i].args[2].real, 91) << "a depth behind the member";
            const int32_t shot = MadeId(shots[i]);
            EXPECT_NEAR(RealOf(shot, "set_dir"), heading, 1e-6) << i;
            EXPECT_EQ(RealOf(shot, "color"), colours[i]) << i;
        }
        EXPECT_EQ(SoundsIn(harness.Frame()), std::vector<double>{RING_SOUND}) << "member 0 only";
        for (const GameHarnessCall& shot : shots)
            harness.Destroy(MadeId(shot));
    }
    EXPECT_EQ(firing, (std::vector<int>{110, 113, 116}));

    // Each member: its coloured layer (image 1), then its body (image 0) in white.
    harness.ClearCalls();
    Step();
    const std::vector<GameHarnessCall> draws =
        SpriteDrawsIn(RealOf(members[0], "sprite_index"), harness.Frame());
    ASSERT_EQ(draws.size(), 18u);
    for (int i = 0; i < 6; ++i)
    {
        std::vector<std::pair<double, double>> looks; // image and colour, in order
        for (const GameHarnessCall& draw : draws)
            if (draw.args[2].real == RealOf(members[i], "x") && draw.args[3].real == RealOf(members[i], "y"))
                looks.push_back({draw.args[1].real, draw.args[7].real});
        ASSERT_EQ(looks.size(), 3u) << i;
        EXPECT_EQ(looks[0], std::make_pair(1.0, colours[i])) << i;
        EXPECT_EQ(looks[1], std::make_pair(0.0, ICE_WHITE)) << i;
    }

    for (int32_t member : members)
        SetOf(member, "end_on", 1);
    harness.ClearCalls();
    Step(14);
    EXPECT_EQ(RealOf(members[0], "dis"), 0) << "5 a step";
    EXPECT_TRUE(Made("QVenemy_0_1l").empty()) << "no firing on the way back";
    Step(10);
    EXPECT_NEAR(RealOf(members[0], "wakeup_count"), 0, 1e-9);
    EXPECT_TRUE(Alive(members[0]));
    Step();
    for (int32_t member : members)
        EXPECT_FALSE(Alive(member));
}

TEST_F(FiringRingStage, AShotFliesSpeedingSpinningAndTintedAndBurstsInItsColourOnAGuardAndOnTheGround)
{
    const double colour = RingRgb(241, 82, 82);
    const double x0 = 800, y0 = viewY + 100;
    const int32_t shot = RingShot(x0, y0, 90, colour);
    EXPECT_EQ(RealOf(shot, "set_speed"), 10);
    double x = x0, speed = 10;
    for (int step = 1; step <= 5; ++step)
    {
        Step();
        x += speed;
        speed += 0.02;
        ASSERT_NEAR(RealOf(shot, "x"), x, 1e-2) << step;
        ASSERT_NEAR(RealOf(shot, "set_speed"), speed, 1e-9) << step;
        ASSERT_EQ(RealOf(shot, "image_angle"), 90 + step - 1) << step;
        ASSERT_EQ(RealOf(shot, "image_blend"), colour) << step;
    }

    // A guard in its way, then solid ground under it.
    const int32_t guard = harness.Create("QVenemy_0_1k", x + 30, y0, 90);
    harness.ClearCalls();
    ClearShake();
    EXPECT_LT(StepsUntilGone(shot, 10), 10);
    std::vector<GameHarnessCall> rings = Made("white_ring");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(RealOf(MadeId(rings[0]), "color"), colour);
    EXPECT_EQ(rings[0].args[2].real, 0);
    EXPECT_GT(Shake(), 0.5);
    EXPECT_TRUE(Alive(guard));
    harness.Destroy(guard);

    const int32_t falling = RingShot(900, FLOOR_TOP - 60, 0, colour);
    harness.ClearCalls();
    EXPECT_LT(StepsUntilGone(falling, 20), 20);
    rings = Made("white_ring");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_GE(rings[0].args[1].real + 3, FLOOR_TOP);

    // On a guard standing on the ground: two rings.
    const int32_t low = harness.Create("QVenemy_0_1k", 900, FLOOR_TOP - 2, 90);
    const int32_t both = RingShot(900, FLOOR_TOP - 12, 0, colour);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(both));
    EXPECT_EQ(Made("white_ring").size(), 2u);
    EXPECT_TRUE(Alive(low));
}
TEST_F(FiringRingStage, InSlowMotionTheGrowInAndSpreadTakeTwiceAsLongButThePullBackDoesNot)
{
    SlowMotionOn();
    RemoveKnives();
    const int32_t boss = InertBoss(950, viewY + 150, FLOOR_TOP - 32);
    const int32_t member = Member(boss, 3);
    Step(20);
    EXPECT_NEAR(RealOf(member, "wakeup_count"), 10, 1e-9);
    EXPECT_EQ(RealOf(member, "dis"), 0);
    Step(10);
    EXPECT_EQ(RealOf(member, "dis"), 25) << "2.5 a step";
    SetOf(member, "end_on", 1);
    Step(5);
    EXPECT_EQ(RealOf(member, "dis"), 0) << "5 a step all the same";
    Step(4);
    EXPECT_NEAR(RealOf(member, "wakeup_count"), 8, 1e-9) << "shrinking at half a step";
}
} // namespace
#endif
