// The ice boss's roaming ice pillar on the shot stage, with the boss held still where the test moves it:
// its fields; the growth on the boss with its two sounds; the whole route (out past a side,
// back along the floor, down and up at the player's x) with its turns' sound, the throw and the
// shatter; its after-images from the record; growth where no boss is.
#include <cmath>
#include <map>
#include <vector>

#include "tests/game/objects/bosses/IceBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ROAMING_PILLAR_TURN_SOUND = 83;
constexpr double ROAMING_PILLAR_AFTERIMAGE = 655;

class RoamingPillarStage : public IceBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // The pillar as the boss sends it toward smaller x: heading and angle -90, scales 0.
    int32_t RoamingPillar(double x, double y)
    {
        const int32_t pillar = Attack("QVenemy_0_3h", x, y, 90);
        SetOf(pillar, "set_dir", -90);
        SetOf(pillar, "image_angle", -90);
        SetOf(pillar, "image_xscale", 0);
        SetOf(pillar, "image_yscale", 0);
        return pillar;
    }
    // The real boss held still where the test puts it: past its entry (no spiral), without
    // hover or tremble, its base and target on the place and the arena's limits out of the way,
    // so that its own step draws it exactly there.
    void HoldIceBossAt(int32_t boss, double x, double y)
    {
        for (const char* field : {"x", "temp_x", "move_dis_x"})
            SetOf(boss, field, x);
        for (const char* field : {"y", "temp_y", "move_dis_y"})
            SetOf(boss, field, y);
    }
    int32_t HeldIceBoss(double x, double y)
    {
        const int32_t boss = harness.Create("QVenemy_0_3a", x, y, 100);
        SetOf(boss, "appearance", 1);
        SetOf(boss, "appearance_count", 180);
        SetOf(boss, "x_set_left", -100000);
        SetOf(boss, "x_set_right", 100000);
        HoldIceBossAt(boss, x, y);
        return boss;
    }
};

TEST_F(RoamingPillarStage, ItGrowsOnTheBossRunsItsRouteIsThrownAndShattersLeavingAfterImagesOnTheWay)
{
    harness.SetGlobal("hp", 100000); // its passes through the player
    const double bossX = PlayerX() + 200, bossY = PlayerY() - 120;
    const int32_t boss = HeldIceBoss(bossX, bossY);
    const int32_t pillar = RoamingPillar(bossX, bossY);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {
        {"scale", 0},   {"set_speed", 5}, {"gravity_C", 0},    {"des", 0},
        {"angle", 180}, {"move", 0},      {"effect_count", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(pillar, c.variable), c.value) << c.variable;
    harness.ClearCalls();

    // Growing: it rides on the boss, whose place the test moves.
    for (int step = 1; step <= 50; ++step)
    {
        HoldIceBossAt(boss, bossX - step, bossY);
        Step();
        ASSERT_EQ(RealOf(pillar, "x"), bossX - step) << step;
        ASSERT_EQ(RealOf(pillar, "y"), bossY) << step;
        ASSERT_NEAR(RealOf(pillar, "scale"), 0.02 * step, 1e-9) << step;
        ASSERT_NEAR(RealOf(pillar, "image_xscale"), 0.02 * step, 1e-6) << step;
        ASSERT_EQ(RealOf(pillar, "image_angle"), -90) << step;
        // The after-images show from full size on, on positions recorded during the growth.
        ASSERT_EQ(CallsWith("draw_sprite_ext", ROAMING_PILLAR_AFTERIMAGE).size(), step == 50 ? 3u : 0u)
            << step;
        const size_t sounds = CallsWith("audio_play_sound", 9).size();
        ASSERT_EQ(sounds, step == 50 ? 1u : 0u) << step;
        ASSERT_EQ(CallsWith("audio_play_sound", 44).size(), sounds) << step;
    }

    // The route.
    const double gaugeX = HudReal("x"), top = HudReal("yy");
    std::map<double, int64_t> stageFrames;
    std::map<int64_t, double> xs;
    std::map<int64_t, double> angles;
    int64_t lastFrame = 0;
    double lastMove = 0, x = 0, y = 0;
    for (int step = 51; step <= 600 && Alive(pillar); ++step)
    {
        x = RealOf(pillar, "x");
        y = RealOf(pillar, "y");
        Step();
        if (!Alive(pillar)) break;
        lastFrame = harness.Frame();
        xs[lastFrame] = RealOf(pillar, "x");
        angles[lastFrame] = RealOf(pillar, "image_angle");
        const double move = RealOf(pillar, "move");
        // Thrown, it falls no faster than 8 and the last pull of 0.3 that passes it.
        if (move == 4)
        {
            ASSERT_LT(RealOf(pillar, "gravity_C"), 8 + 0.3) << step;
        }
        if (move != lastMove)
        {
            ASSERT_EQ(move, lastMove + 1) << step;
            stageFrames[move] = lastFrame;
            if (move == 1)
            {
                EXPECT_LT(RealOf(pillar, "x"), gaugeX - 128);
                EXPECT_EQ(RealOf(pillar, "y"), FLOOR_TOP - 32);
                EXPECT_EQ(RealOf(pillar, "set_dir"), 90);
            }
            if (move == 2)
            {
                EXPECT_EQ(RealOf(pillar, "x"), PlayerX());
                EXPECT_EQ(RealOf(pillar, "y"), top - 96);
                EXPECT_EQ(RealOf(pillar, "set_dir"), 0);
            }
            if (move == 3)
            {
                EXPECT_EQ(RealOf(pillar, "x"), PlayerX());
                EXPECT_GE(RealOf(pillar, "y"), top + 488);
                EXPECT_EQ(RealOf(pillar, "set_dir"), 180);
            }
            if (move == 4)
            {
                // Thrown at half its top speed up, and in the same step a first slowing.
                EXPECT_NEAR(RealOf(pillar, "gravity_C"), -7.5 + 0.3, 1e-9);
                EXPECT_EQ(RealOf(pillar, "des"), 1);
                EXPECT_EQ(RealOf(pillar, "angle"), 182);
                EXPECT_LT(RealOf(pillar, "y"), FLOOR_TOP - 96);
            }
            lastMove = move;
        }
        // Flying right along the floor: the after-images stand where it was 12, 8 and 4 steps ago.
        if (move == 1 && lastFrame == stageFrames[1] + 20)
        {
            std::vector<GameHarnessCall> images;
            for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", lastFrame))
                if (call.args[0].real == ROAMING_PILLAR_AFTERIMAGE) images.push_back(call);
            ASSERT_EQ(images.size(), 3u);
            const struct
            {
                int age;
                double alpha;
            } expected[] = {{12, 0.25}, {8, 0.5}, {4, 0.75}};
            for (size_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ(images[i].args[2].real, xs[lastFrame - expected[i].age]) << i;
                EXPECT_EQ(images[i].args[6].real, angles[lastFrame - expected[i].age]) << i;
                EXPECT_EQ(images[i].args[8].real, expected[i].alpha) << i;
            }
        }
    }
    ASSERT_FALSE(Alive(pillar));
    EXPECT_EQ(lastMove, 4);
    EXPECT_EQ(stageFrames.size(), 4u);
    std::vector<int64_t> turns = FramesWith("audio_play_sound", ROAMING_PILLAR_TURN_SOUND);
    EXPECT_EQ(turns, (std::vector<int64_t>{stageFrames[1], stageFrames[2], stageFrames[3]}));
    // The shatter, falling, 32 above the floor.
    const int64_t end = harness.Frame();
    EXPECT_EQ(MadeIn("brell_ice_kakera", end).size(), 11u);
    EXPECT_EQ(MadeIn("brell_ice_hahen_ob", end).size(), 15u);
    const std::vector<GameHarnessCall> explosions = MadeIn("bomb_maker", end);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_GE(explosions[0].args[1].real, FLOOR_TOP - 32);
    EXPECT_GT(y, FLOOR_TOP - 96) << "it fell back";
    (void)x;
}

TEST_F(RoamingPillarStage, WithoutTheBossItGrowsWhereItIsKeepingItsAngle)
{
    const double x = PlayerX() + 200, y = PlayerY() - 120;
    const int32_t pillar = RoamingPillar(x, y);
    SetOf(pillar, "image_angle", 30);
    Step(49);
    EXPECT_EQ(RealOf(pillar, "x"), x);
    EXPECT_EQ(RealOf(pillar, "y"), y);
    EXPECT_EQ(RealOf(pillar, "image_angle"), 30);
    EXPECT_NEAR(RealOf(pillar, "scale"), 0.98, 1e-9);
    Step();
    Step();
    EXPECT_LT(RealOf(pillar, "x"), x) << "off toward smaller x";
    EXPECT_EQ(RealOf(pillar, "image_angle"), -90);
}
} // namespace
#endif
