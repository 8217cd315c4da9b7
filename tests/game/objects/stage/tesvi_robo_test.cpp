// The engineer's robot, her jump-out and the warp blocks on the test stage's hall, made as the
// stage controllers make the robot and steered as they steer her (`back_on` after their
// dialogue): the grid of blocks, the hole, the materialising body, the glide to rest, the
// opening and her jump, her landing, her climb back in, and both ways the robot leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class TesviRoboStage : public DefeatStage
{
  protected:
    void SetUp() override { BootDefeat({"audio_stop_sound", "audio_sound_gain"}); }
    int32_t Robot(double backPattern = 0)
    {
        const int32_t robot =
            harness.Create("tesvi_stage05_ivent_robo", PlayerX() + 100, 700, harness.Get("player_vision", "depth").real + 10);
        if (backPattern != 0) SetOf(robot, "back_pattern", backPattern);
        return robot;
    }
    int64_t SoundFrame(double sound, int64_t from)
    {
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.frame >= from && call.args.at(0).real == sound) return call.frame;
        return -1;
    }
    // Runs until the engineer stands on the floor; her id.
    int32_t EngineerLanded()
    {
        int32_t engineer = NOONE;
        harness.RunUntil(
            [&]
            {
                engineer = harness.FirstInstance("tesvi_stage05_ivent");
                return engineer != NOONE && RealOf(engineer, "landing") == 1;
            },
            600, "the engineer's landing");
        return engineer;
    }
};

TEST_F(TesviRoboStage, ItArrivesThroughTheHoleOpensLetsTheEngineerOutTakesHerBackAndGoesHome)
{
    const int64_t start = harness.Frame();
    const int32_t robot = Robot();
    const double x0 = RealOf(robot, "x"), y0 = RealOf(robot, "y");
    Step();
    const std::vector<GameHarnessCall> grid = Made("tesvi_block");
    ASSERT_EQ(grid.size(), 49u) << "the grid is made in the first step";
    EXPECT_EQ(grid[0].args[0].real, x0 - 108);
    EXPECT_EQ(grid[0].args[1].real, y0 - 110);
    EXPECT_EQ(grid[48].args[0].real, x0 - 108 + 192);
    EXPECT_EQ(RealOf(robot, "first_count"), 0);
    // The blocks ripple outward: the centre one first, the corners never seen.
    const std::vector<int32_t> blocks = Instances("tesvi_block");
    ASSERT_EQ(blocks.size(), 49u);
    const int32_t centre = blocks[24], corner = blocks[0];
    EXPECT_EQ(RealOf(centre, "interval"), 0);
    EXPECT_LT(RealOf(corner, "total_alpha"), 0);
    Step(30);
    EXPECT_GT(RealOf(centre, "image_alpha"), 0);
    EXPECT_LE(RealOf(corner, "image_alpha"), 0);
    EXPECT_EQ(RealOf(robot, "first_count"), 30);
    EXPECT_EQ(SoundFrame(175, start), harness.Frame());
    EXPECT_EQ(SoundFrame(53, start), harness.Frame());

    // The hole opens, then the body materialises; the screen shakes with the rumble.
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(robot, "hontai_alpha") > 0; }, 80, "the body"));
    EXPECT_NEAR(RealOf(robot, "warp_scale"), 1, 1e-9);
    EXPECT_EQ(RealOf(robot, "image_alpha"), 1);
    Step();
    EXPECT_FALSE(CallsWith("draw_sprite_ext", 853).empty());
    for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", 853))
        EXPECT_EQ(call.args[1].real, 1) << "until it is whole only its blue silhouette shows, no jet glow";

    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(robot, "move_on") == 1; }, 100, "the glide"));
    EXPECT_EQ(RealOf(robot, "wake_count"), 100);
    const std::vector<GameHarnessCall> hum = CallsWith("audio_play_sound", 173);
    ASSERT_EQ(hum.size(), 1u);
    EXPECT_EQ(hum[0].args[2].real, 1) << "the hum loops";

    // It glides down and to the left, turns once, comes to rest and opens.
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(robot, "open_count") == 1; }, 200, "the rest"));
    EXPECT_EQ(RealOf(robot, "image_xscale"), -1);
    EXPECT_GT(RealOf(robot, "temp_y"), y0 + 100);
    EXPECT_LT(RealOf(robot, "temp_x"), x0 - 30);
    EXPECT_EQ(RealOf(robot, "move_speed"), 0);
    EXPECT_EQ(SoundFrame(176, start), harness.Frame());
    Step(14);
    EXPECT_EQ(RealOf(robot, "sprite_anim"), 856);
    EXPECT_EQ(SoundFrame(174, start), harness.Frame());

    // Her jump-out at frame 9 of the opening, beside the robot and facing left.
    ASSERT_TRUE(harness.RunUntil([&] { return !Made("tesvi_stage05_ivent").empty(); }, 100, "the engineer"));
    const GameHarnessCall out = Made("tesvi_stage05_ivent")[0];
    EXPECT_EQ(out.args[0].real, RealOf(robot, "x") + 26);
    EXPECT_EQ(out.args[2].real, RealOf(robot, "depth") - 1);
    const int32_t engineer = EngineerLanded();
    ASSERT_NE(engineer, NOONE);
    EXPECT_EQ(RealOf(engineer, "image_xscale"), -1);
    const int64_t landed = harness.Frame();
    Step();
    EXPECT_EQ(RealOf(engineer, "sprite_index"), 855);
    EXPECT_EQ(SoundFrame(14, landed), harness.Frame());
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(engineer, "sprite_index") == 833; }, 30, "standing"));
    EXPECT_EQ(Made("tesvi_stage05_ivent").size(), 1u) << "one engineer a robot";

    // The robot stays open, its hum faded out and stopped.
    ASSERT_TRUE(harness.RunUntil([&] { return !CallsWith("audio_stop_sound", 173).empty(); }, 400, "the hum stops"));
    EXPECT_LE(RealOf(robot, "hikou_sound"), 1e-9);

    // Sent back, she turns, crouches, rises into the robot and sets it on its way home.
    SetOf(engineer, "back_on", 1);
    Step();
    EXPECT_EQ(RealOf(engineer, "image_xscale"), 1);
    ASSERT_TRUE(harness.RunUntil([&] { return !Alive(engineer); }, 200, "her climb back in"));
    EXPECT_EQ(RealOf(robot, "back_on"), 1);
    EXPECT_EQ(RealOf(robot, "sprite_anim"), 850);
    const int64_t back = harness.Frame();
    ASSERT_TRUE(harness.RunUntil([&] { return !Alive(robot); }, 1500, "the robot home and gone"));
    EXPECT_EQ(Made("tesvi_block").size(), 98u) << "a second ripple as it fades into the hole";
    EXPECT_GT(SoundFrame(177, back), 0) << "the closing animation's sounds";
    EXPECT_GT(SoundFrame(175, back), 0);
}

TEST_F(TesviRoboStage, ThePatternOneRobotClimbsOutOfTheViewAndIsGoneOnceItsHumHasFaded)
{
    const int32_t robot = Robot(1);
    const int32_t engineer = EngineerLanded();
    ASSERT_NE(engineer, NOONE);
    SetOf(engineer, "back_on", 1);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(robot, "back_on") == 1; }, 200, "her climb back in"));
    const int64_t back = harness.Frame();
    const double y = RealOf(robot, "temp_y");
    Step(40);
    EXPECT_EQ(RealOf(robot, "move_dir"), 180);
    EXPECT_LT(RealOf(robot, "temp_y"), y - 30) << "straight up, faster and faster";
    ASSERT_TRUE(harness.RunUntil([&] { return !Alive(robot); }, 1000, "the robot gone"));
    EXPECT_EQ(Made("tesvi_block").size(), 49u) << "no hole, no second ripple";
    EXPECT_EQ(SoundFrame(175, back), -1);
}

// One return step from a set state: the robot is made at its home point (the hole is 4 right
// of and 2 below it), placed `dx` right of and `dy` below home, and sent back with the given
// values; the values after the step.
TEST_F(TesviRoboStage, EachReturnStepTurnsSteersSlowsFadesAndClimbsByItsRules)
{
    using Values = std::vector<std::pair<const char*, double>>;
    struct Case
    {
        const char* what;
        double pattern, dx, dy;
        Values set, expected;
    };
    const double top = harness.Get("gauge", "yy").real;
    const Case cases[] = {
        {"the first step turns back along the arrival line; an open hole stays at 1", 0, 100, 0,
         {{"back_count", 0}, {"move_dir", -20}, {"move_speed", 0}, {"hontai_alpha", 1}, {"warp_scale", 1}},
         {{"back_count", 1}, {"move_dir", -200}, {"warp_scale", 1}, {"warp_shake", 1}}},
        {"the speed is held to a twentieth of the distance home", 0, 100, 0,
         {{"back_count", 10}, {"move_dir", 0}, {"move_speed", 10}, {"hontai_alpha", 1}},
         {{"move_speed", 5}}},
        {"at 80 the turn rate is 0 and only brings the heading into 0 to 360", 0, 100, 0,
         {{"back_count", 79}, {"move_dir", -200}, {"move_speed", 0}, {"hontai_alpha", 1}},
         {{"move_dir", 160}}},
        {"the turn rate is at most 5 degrees", 0, 100, 0,
         {{"back_count", 199}, {"move_dir", 0}, {"move_speed", 0}, {"hontai_alpha", 1}},
         {{"move_dir", 355}}},
        {"5 pixels from home counts as home", 0, 5, 0,
         {{"back_count", 300}, {"move_speed", 0}, {"hontai_alpha", 1}, {"blue", 0.5}},
         {{"blue", 0.55}}},
        {"a fading body fades the hum", 0, 100, 0,
         {{"back_count", 300}, {"move_speed", 0}, {"hontai_alpha", 0.5}, {"hikou_sound", 0.5}},
         {{"hikou_sound", 0.48}}},
        {"the climb's speed stops at 8", 1, 0, 0, {{"back_count", 10}, {"move_speed", 8}}, {{"move_speed", 8}}},
        {"above the line 64 below the view's top the hum fades", 1, 0, 0,
         {{"back_count", 10}, {"move_speed", 0}, {"hikou_sound", 0.5}}, {{"hikou_sound", 0.49}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t robot = Robot(c.pattern);
        const double homeX = RealOf(robot, "x"), homeY = RealOf(robot, "y");
        // The climbing robot starts 32 below the view's top.
        const double x = homeX + c.dx, y = c.pattern == 1 ? top + 32 : homeY + c.dy;
        for (const auto& [name, value] : Values{{"x", x}, {"y", y}, {"temp_x", x}, {"temp_y", y}, {"back_on", 1},
                                                {"sprite_anim", 850}, {"huwahuwa_span", 0}})
            SetOf(robot, name, value);
        for (const auto& [name, value] : c.set) SetOf(robot, name, value);
        Step();
        for (const auto& [name, value] : c.expected) EXPECT_NEAR(RealOf(robot, name), value, 1e-9) << name;
        harness.Destroy(robot);
    }
}

TEST_F(TesviRoboStage, ABlockNobodySetsUpStaysInvisibleForEver)
{
    const int32_t block = harness.Create("tesvi_block", PlayerX(), 800, 0);
    Step(300);
    ASSERT_TRUE(Alive(block));
    EXPECT_EQ(RealOf(block, "image_alpha"), 0);
}
} // namespace
#endif
