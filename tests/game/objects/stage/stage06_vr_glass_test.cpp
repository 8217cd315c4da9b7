// The boss-rush start pad's glass cover and the stage's two figures, in the stage's room. The
// cover slides 64 pixels down while `close` is set and back up while it is clear, a pixel a
// step, paused or not, with its sounds at the ends of its travel. The workshop character and
// her robot face left at their depths; the robot hovers about its place with its jet glow
// flickering under it; pause and time stop hold both, and both draw through the time-stop
// shader while the time stop is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/objects/stage/Stage06BackdropStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage06PropsStage : public Stage06BackdropStage
{
  protected:
    void SetUp() override { BootStage06(); }
    // The sounds the last frame started, in order.
    std::vector<double> Sounds()
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : LastFrameCalls({"audio_play_sound"}))
            if (call.args.at(0).real == 38 || call.args.at(0).real == 67) sounds.push_back(call.args.at(0).real);
        return sounds;
    }
    double Sin360(double a) { return RunScript(psl_Script_sin360, a).real; }
    double Cos360(double a) { return RunScript(psl_Script_cos360, a).real; }
};

TEST_F(Stage06PropsStage, TheGlassCoverClosesAndOpensAPixelAStepWithItsSounds)
{
    const int32_t glass = harness.Create("stage06_vr_glass", 1104, 600);
    EXPECT_EQ(RealOf(glass, "temp_y"), 600);
    EXPECT_EQ(RealOf(glass, "count"), 0);
    Step(2);
    EXPECT_TRUE(Sounds().empty()) << "an open cover stays still and silent";
    EXPECT_EQ(RealOf(glass, "y"), 600);
    EXPECT_EQ(RealOf(glass, "depth"), 101);

    // Closing: sound 38 with the first pixel, sound 67 with the 64th, then still and silent.
    SetOf(glass, "close", 1);
    struct
    {
        int steps;
        double count;
        std::vector<double> sounds; // of the last of those steps
    } const closing[] = {{1, 1, {38}}, {62, 63, {}}, {1, 64, {67}}, {3, 64, {}}};
    for (const auto& c : closing)
    {
        SCOPED_TRACE(c.count);
        Step(c.steps);
        EXPECT_EQ(RealOf(glass, "count"), c.count);
        EXPECT_EQ(RealOf(glass, "y"), 600 + c.count);
        EXPECT_EQ(Sounds(), c.sounds);
    }

    // Opening from fully closed sounds 67 and 38 together; a change in mid-travel turns it
    // back at once without a sound. The cover keeps moving while the game is paused.
    SetOf(glass, "close", 0);
    Step();
    EXPECT_EQ(RealOf(glass, "count"), 63);
    EXPECT_EQ(Sounds(), (std::vector<double>{67, 38}));
    Step(10);
    SetOf(glass, "close", 1);
    Step();
    EXPECT_EQ(RealOf(glass, "count"), 54);
    EXPECT_TRUE(Sounds().empty());
    SetOf(glass, "close", 0);
    TapPause(); // its step runs: 53
    ASSERT_TRUE(Paused());
    Step(4);
    EXPECT_EQ(RealOf(glass, "count"), 49);
    EXPECT_EQ(RealOf(glass, "y"), 649);
}

TEST_F(Stage06PropsStage, TheFiguresFaceLeftAndTheRobotHoversWithItsGlowFlickering)
{
    const int32_t figure = harness.Create("tesvi_stage06_ivent", 900, 800);
    const int32_t robot = harness.Create("tesvi_stage06_ivent_robo", 940, 780);
    EXPECT_EQ(RealOf(robot, "temp_x"), 940);
    EXPECT_EQ(RealOf(robot, "temp_y"), 780);
    const std::vector<double> glow = {2, 3, 3, 2, 2, 3};
    for (size_t step = 1; step <= glow.size(); ++step)
    {
        SCOPED_TRACE(step);
        Step();
        EXPECT_EQ(RealOf(figure, "image_xscale"), -1);
        EXPECT_EQ(RealOf(figure, "depth"), 560);
        EXPECT_EQ(RealOf(robot, "image_xscale"), -1);
        EXPECT_EQ(RealOf(robot, "depth"), 570);
        const double h = static_cast<double>(step);
        EXPECT_EQ(RealOf(robot, "huwahuwa_round"), h);
        const double x = 940 + Sin360(2 * h) * Cos360(1.5 * h), y = 780 + Cos360(3 * h) * 3 * Sin360(h);
        EXPECT_NEAR(RealOf(robot, "x"), x, 1e-4);
        EXPECT_NEAR(RealOf(robot, "y"), y, 1e-4);
        // The glow under the robot, then the robot itself.
        const std::vector<GameHarnessCall> draws = SpriteDraws(853);
        ASSERT_EQ(draws.size(), 1u);
        const std::vector<GameHarnessValue>& a = draws[0].args;
        EXPECT_EQ(a.at(1).real, glow[step - 1]);
        EXPECT_NEAR(a.at(2).real, x, 1e-4);
        EXPECT_NEAR(a.at(3).real, y, 1e-4);
        EXPECT_EQ(a.at(4).real, -1);
        EXPECT_EQ(a.at(5).real, 1);
        EXPECT_EQ(a.at(7).real, WHITE);
        EXPECT_EQ(a.at(8).real, 1);
    }
    // The robot shows frame 9 of its sprite, whatever it was given.
    SetOf(robot, "image_index", 2);
    SetOf(robot, "image_speed", 0);
    SetOf(figure, "image_xscale", 1);
    Step();
    EXPECT_EQ(RealOf(robot, "image_index"), 9);
    EXPECT_EQ(RealOf(figure, "image_xscale"), -1);

    // Without time the robot rests on its place and its phase stops; the glow flickers on.
    harness.SetGlobal("slow_speed", 0);
    const double phase = RealOf(robot, "huwahuwa_round"), anim = RealOf(robot, "anim");
    Step();
    EXPECT_EQ(RealOf(robot, "x"), 940);
    EXPECT_EQ(RealOf(robot, "y"), 780);
    EXPECT_EQ(RealOf(robot, "huwahuwa_round"), phase);
    EXPECT_EQ(RealOf(robot, "anim"), anim + 0.5 >= 2 ? 0 : anim + 0.5);
}

TEST_F(Stage06PropsStage, PauseAndTimeStopHoldTheFiguresAndTheTimeStopTintsThem)
{
    const int32_t figure = harness.Create("tesvi_stage06_ivent", 900, 800);
    const int32_t robot = harness.Create("tesvi_stage06_ivent_robo", 940, 780);
    Step(3);
    auto hold = [&](const char* what, bool tinted) {
        SCOPED_TRACE(what);
        const double phase = RealOf(robot, "huwahuwa_round"), anim = RealOf(robot, "anim");
        const double x = RealOf(robot, "x"), y = RealOf(robot, "y");
        SetOf(figure, "depth", 0);
        Step(3);
        EXPECT_EQ(RealOf(robot, "huwahuwa_round"), phase);
        EXPECT_EQ(RealOf(robot, "anim"), anim);
        EXPECT_EQ(RealOf(robot, "x"), x);
        EXPECT_EQ(RealOf(robot, "y"), y);
        EXPECT_EQ(RealOf(figure, "depth"), 0) << "the step ends before the depth";
        // Drawn frozen: the figure, and the glow and the robot, each inside the shader when tinted.
        const std::vector<GameHarnessCall> calls =
            LastFrameCalls({"shader_set", "shader_reset", "draw_self", "draw_sprite_ext"});
        size_t glowAt = calls.size();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == "draw_sprite_ext" && calls[i].args.at(0).real == 853) glowAt = i;
        ASSERT_LT(glowAt + 1, calls.size());
        EXPECT_EQ(calls[glowAt + 1].name, "draw_self");
        if (tinted)
        {
            ASSERT_GE(glowAt, 1u);
            EXPECT_EQ(calls[glowAt - 1].name, "shader_set");
            EXPECT_EQ(calls[glowAt - 1].args.at(0).real, 1);
            ASSERT_LT(glowAt + 2, calls.size());
            EXPECT_EQ(calls[glowAt + 2].name, "shader_reset");
        }
        else
        {
            EXPECT_TRUE(glowAt == 0 || calls[glowAt - 1].name != "shader_set");
        }
        SetOf(figure, "depth", 560);
    };
    TapPause();
    ASSERT_TRUE(Paused());
    hold("paused", false);
    TapPause();
    ASSERT_FALSE(Paused());
    StopTimeOnStage06();
    hold("time stopped", true);
}
} // namespace
#endif
