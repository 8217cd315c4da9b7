// The ending's scenery actors on the test stage, made as the ending controller makes or starts
// them: the two cloud rows' wrap, the collapsing cubes' wave and fall, and the scene picture's
// timeline with its sparkle bursts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class EndingSceneryStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects({"instance_create_depth", "draw_sprite", "draw_sprite_ext", "draw_rectangle", "gpu_set_fog"});
        if (HasFatalFailure()) return;
        Step();
    }
    std::vector<GameHarnessCall> Now(const char* builtin)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == harness.Frame()) calls.push_back(call);
        return calls;
    }
    // The frames of sprite 879 drawn this frame, in order, with their alphas (1 for plain draws).
    std::vector<std::pair<double, double>> PictureNow()
    {
        std::vector<std::pair<double, double>> frames;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != harness.Frame() || call.args.empty() || call.args[0].real != 879) continue;
            if (call.name == "draw_sprite") frames.push_back({call.args[1].real, 1});
            if (call.name == "draw_sprite_ext") frames.push_back({call.args[1].real, call.args[8].real});
        }
        return frames;
    }
};

TEST_F(EndingSceneryStage, ACloudThatLeavesOnTheLeftComesBackBehindItsRowOnALaterFrame)
{
    const int32_t front = harness.Create("ending_kumo_front", -126, 100, 0);
    const int32_t back = harness.Create("ending_kumo_back", -95, 100, 0);
    SetOf(front, "anim", 1);
    Step();
    EXPECT_EQ(RealOf(front, "x"), 256);
    EXPECT_EQ(RealOf(front, "anim"), 3);
    EXPECT_EQ(RealOf(front, "image_index"), 3);
    EXPECT_EQ(RealOf(back, "x"), 384);
    EXPECT_EQ(RealOf(back, "anim"), 3);
    Step();
    EXPECT_EQ(RealOf(front, "x"), 254) << "once a step";
    EXPECT_EQ(RealOf(back, "x"), 383);
}

TEST_F(EndingSceneryStage, ATriggeredCubeFadesDropsTriggersItsNeighboursAndFallsOutOfTheScene)
{
    const double x = PlayerReal("x"), y = 100;
    const auto cube = [&](double cx, double cy, double sprite)
    {
        const int32_t id = harness.Create("orrel_cube", cx, cy, 50);
        SetOf(id, "sprite_index", sprite);
        return id;
    };
    const int32_t seed = cube(x, y, 886);
    const int32_t below = cube(x, y + 8, 888);
    const int32_t right = cube(x + 8, y, 886);
    const int32_t apart = cube(x + 100, y, 886);
    const int32_t plain = cube(x + 200, y, 999);
    Step();
    const size_t otherFog = Now("gpu_set_fog").size();
    // Untriggered, a cube shows its own sprite alone.
    const auto seedDraws = [&]
    {
        std::vector<std::pair<double, double>> draws;
        for (const GameHarnessCall& call : Now("draw_sprite_ext"))
            if (call.args[2].real == x && call.args[3].real == y)
                draws.push_back({call.args[0].real, call.args[8].real});
        return draws;
    };
    EXPECT_EQ(seedDraws(), (std::vector<std::pair<double, double>>{{886, 1}}));
    SetOf(seed, "cube_on", 1);
    // Through the fade both sprites show, the companion under the fading cube.
    Step(3);
    const std::vector<std::pair<double, double>> fading = seedDraws();
    ASSERT_EQ(fading.size(), 2u);
    EXPECT_EQ(fading[0], (std::pair<double, double>{887, 1}));
    EXPECT_EQ(fading[1].first, 886);
    EXPECT_NEAR(fading[1].second, 0.7, 1e-9);
    Step(7);
    EXPECT_NEAR(RealOf(seed, "cube_count"), 1, 1e-9);
    EXPECT_EQ(RealOf(seed, "drop_on"), 0);
    Step();
    EXPECT_EQ(RealOf(seed, "drop_on"), 1) << "the 11th step drops it";
    EXPECT_EQ(RealOf(seed, "depth"), 60);
    EXPECT_NEAR(RealOf(seed, "white_count"), 0.8, 1e-9);
    EXPECT_EQ(RealOf(below, "cube_on"), 1);
    EXPECT_EQ(RealOf(below, "cube_interval"), 15) << "the first found, below";
    EXPECT_NEAR(RealOf(right, "cube_interval"), 15 + 15 * std::sin(140 * 3.14159265358979 / 180), 1e-3);
    EXPECT_EQ(RealOf(seed, "random_r"), 10);
    EXPECT_EQ(RealOf(apart, "cube_on"), 0);
    // The white flash over the falling cube: fog switched on and off around a copy of the
    // companion at the flash's strength.
    EXPECT_EQ(Now("gpu_set_fog").size(), otherFog + 2);
    bool flash = false, plainDrawn = false;
    for (const GameHarnessCall& call : Now("draw_sprite_ext"))
    {
        flash |= call.args[0].real == 887 && std::fabs(call.args[8].real - 0.8) < 1e-6;
        plainDrawn |= call.args[2].real == x + 200;
    }
    EXPECT_TRUE(flash);
    EXPECT_FALSE(plainDrawn) << "a cube of another sprite draws nothing";
    // Each step of the fall is 0.05 faster.
    const double fall = RealOf(seed, "gravity_C");
    Step();
    EXPECT_NEAR(RealOf(seed, "gravity_C") - fall, 0.05, 1e-9);

    // The one below waits out its fade and its 15 steps, then drops in turn.
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(below, "drop_on") == 1; }, 40, "the neighbour's drop"));
    EXPECT_GE(RealOf(below, "cube_interval"), -1e-9);
    EXPECT_NEAR(RealOf(below, "cube_interval"), 0, 1e-9) << "all 15 steps waited out";
    // It goes in the step its y reaches 270: one still there is above that line.
    const int steps = StepsWhile(
        [&]
        {
            if (!Alive(seed)) return false;
            EXPECT_LT(RealOf(seed, "y"), 270);
            return true;
        },
        600);
    EXPECT_LT(steps, 600) << "gone at y 270";
    EXPECT_LE(RealOf(plain, "y"), y);
}

TEST_F(EndingSceneryStage, ThePictureThrowsSparklesAndPlaysItsTimelineOnceStarted)
{
    const double x = PlayerReal("x") - 96, y = PlayerReal("y") - 160;
    const int32_t picture = harness.Create("ending_orrel_ob", x, y, 100);
    Step(30);
    EXPECT_EQ(RealOf(picture, "count"), 0) << "not started";
    EXPECT_EQ(Made("ending_star").size(), 10u) << "a burst of five every 15 steps";
    // Over the picture they settle on its silhouette, 1 to 111 pixels down (and sink a
    // quarter pixel a step); beside it, 50 to 160.
    for (int32_t star : Instances("ending_star"))
    {
        const double over = RealOf(star, "x") < x + 192 ? 111 : 160;
        EXPECT_GT(RealOf(star, "y"), y);
        EXPECT_LE(RealOf(star, "y"), y + over + 7.5 + 1e-3);
    }
    EXPECT_EQ(PictureNow(), (std::vector<std::pair<double, double>>{{0, 1}}));
    const std::vector<GameHarnessCall> backing = Now("draw_rectangle");
    ASSERT_FALSE(backing.empty());
    EXPECT_EQ(backing[0].args[0].real, x - 2);
    EXPECT_EQ(backing[0].args[2].real, x + 194);

    SetOf(picture, "anim_start", 1);
    Step();
    EXPECT_EQ(RealOf(picture, "count"), 1);
    struct Case
    {
        double count;
        std::vector<std::pair<double, double>> frames;
    };
    for (const Case& c : {Case{500, {{2, 1}, {5, 1}, {6, 0.6666666666666666}}},
                          Case{1700, {}},
                          Case{2250, {{10, 1}}}})
    {
        SCOPED_TRACE(c.count);
        SetOf(picture, "count", c.count - 1);
        Step();
        const auto frames = PictureNow();
        ASSERT_EQ(frames.size(), c.frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ(frames[i].first, c.frames[i].first);
            EXPECT_NEAR(frames[i].second, c.frames[i].second, 1e-6);
        }
    }
    // From 500 to 899 a burst of five every step. Each star takes the tint its draw of
    // floor(random_range(0, 12.99)) gives (0 to 5 tinted, the rest white), and rests hand + 1
    // pixels (the pixel step that met the silhouette) plus its own random drop below the line,
    // or 50 plus the drop when it met nothing.
    ASSERT_TRUE(harness.Record("random_range"));
    const double tints[] = {16750075, 16772501, 9819903, 9803263, 16757141, 13893525};
    SetOf(picture, "count", 599);
    bool tinted[6] = {}, hit = false, missed = false;
    for (int step = 0; step < 20; ++step)
    {
        Step();
        std::vector<double> draws, drops;
        for (const GameHarnessCall& call : Now("random_range"))
        {
            if (call.args[1].real == 12.99) draws.push_back(std::floor(call.result.real));
            else if (call.args[1].real <= 110 && call.args[1].real != 1) drops.push_back(call.result.real);
        }
        const std::vector<GameHarnessCall> stars = MadeCallsIn(harness, "ending_star", harness.Frame());
        ASSERT_EQ(stars.size(), 5u);
        ASSERT_EQ(draws.size(), 5u);
        ASSERT_EQ(drops.size(), 5u);
        for (size_t i = 0; i < stars.size(); ++i)
        {
            const int32_t star = static_cast<int32_t>(stars[i].result.real);
            const int c = static_cast<int>(draws[i]);
            EXPECT_EQ(RealOf(star, "color"), c <= 5 ? tints[c] : 16777215) << "c " << c;
            if (c <= 5) tinted[c] = true;
            // The silhouette's top row is solid: a star over it meets it at its first pixel step.
            const double hand = RealOf(star, "hand");
            const double down = std::round(RealOf(star, "y") - y - drops[i]);
            if (hand > 0)
            {
                EXPECT_EQ(down, hand + 1);
            }
            else
            {
                EXPECT_TRUE(down == 1 || down == 50) << down;
                (down == 1 ? hit : missed) = true;
            }
        }
    }
    EXPECT_TRUE(hit && missed);
    for (int c = 0; c < 6; ++c)
        EXPECT_TRUE(tinted[c]) << "tint " << c << " drawn";
    SetOf(picture, "count", 2250);

    const size_t made = Made("ending_star").size();
    Step(30);
    EXPECT_EQ(Made("ending_star").size(), made) << "no sparkles from 1400 on";
    EXPECT_LT(Instances("ending_star").size(), made) << "those alive finish their pass";
}
} // namespace
#endif
