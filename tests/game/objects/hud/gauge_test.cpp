// The HUD frame in the stand-in's test stage: its counters, the pause dimming and what holds
// it, the white flash, the frame-rate monitor that raises the graphic level, the camera
// anchoring and the depth.
#include <vector>

#include "Files/Room/Room_Mainloop.h"
#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GaugeStage : public TestHudStage
{
  protected:
    // The full-screen rectangles drawn in each frame that ran since the calls were cleared.
    // The frames in which a full-screen rectangle was drawn in white (the flash; the dimming
    // draws it in black).
    std::vector<int64_t> FlashFrames()
    {
        std::vector<int64_t> frames;
        const double x = HudReal("x"), y = HudReal("y");
        double colour = -1;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.name == "draw_set_colour") colour = call.args[0].real;
            if (call.name == "draw_rectangle" && colour == 16777215 && call.args[0].real == x - 32 &&
                call.args[1].real == y - 32 && call.args[2].real == x + 608 && call.args[3].real == y + 328)
                frames.push_back(call.frame);
        }
        return frames;
    }
    std::vector<int64_t> FullScreenFrames()
    {
        std::vector<int64_t> frames;
        const double x = HudReal("x"), y = HudReal("y");
        for (const GameHarnessCall& call : harness.Calls("draw_rectangle"))
            if (call.args[0].real == x - 32 && call.args[1].real == y - 32 && call.args[2].real == x + 608 &&
                call.args[3].real == y + 328)
                frames.push_back(call.frame);
        return frames;
    }
};

TEST_F(GaugeStage, TheBarFrameRunsTwentyOneValuesAndTheHudFollowsTheCamera)
{
    BootHud();
    EXPECT_EQ(HudReal("xx"), 0) << "before the first draw";
    struct
    {
        int64_t steps;
        double varAnim;
    } const cases[] = {{20, 20}, {1, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        Step(c.steps);
        EXPECT_EQ(HudReal("var_anim"), c.varAnim);
    }
    EXPECT_EQ(HudReal("anim"), 22);
    EXPECT_EQ(Hud("depth"), GameHarnessValue(-800));
    EXPECT_EQ(HudReal("xx"), 640);
    EXPECT_EQ(HudReal("yy"), 720);
    EXPECT_EQ(HudReal("x"), 672);
    EXPECT_EQ(HudReal("y"), 752);
}

TEST_F(GaugeStage, PausingDimsTheScreenOverTenStepsAndAHeldPauseKeepsTheLevel)
{
    BootHud({"draw_rectangle", "draw_set_alpha"});
    Step(2);
    TapPause();
    EXPECT_EQ(HudReal("blacksolid"), 5);
    Step(11);
    EXPECT_EQ(HudReal("blacksolid"), 50) << "12 paused steps";
    harness.ClearCalls();
    Step();
    ASSERT_EQ(FullScreenFrames().size(), 1u);
    EXPECT_NEAR(harness.Calls("draw_set_alpha")[0].args[0].real, 0.5, 1e-9);
    TapPause();
    EXPECT_EQ(HudReal("blacksolid"), 45);
    Step(9);
    EXPECT_EQ(HudReal("blacksolid"), 0);

    // A level-up freezes the game through `outpause`: the dimming neither rises nor falls.
    TapPause();
    Step(3);
    harness.SetGlobal("experience", 7);
    Step(2); // the level test sees the gain a step later
    EXPECT_EQ(HudReal("blacksolid"), 30);
    ASSERT_EQ(harness.Get("input_task", "outpause"), GameHarnessValue(1));
    Step(10);
    EXPECT_EQ(HudReal("blacksolid"), 30);
}

TEST_F(GaugeStage, AFlashIsDrawnInOneFrameAndHeldThroughAPause)
{
    BootHud({"draw_rectangle", "draw_set_colour"});
    Step(2);
    harness.ClearCalls();
    SetHud("flash_effect", 1);
    const int64_t set = harness.Frame() + 1;
    Step(4);
    EXPECT_EQ(FlashFrames(), std::vector<int64_t>{set});
    EXPECT_EQ(HudReal("flash_effect"), 0);

    // Set while paused: drawn in every paused frame, then until two unpaused steps have run.
    TapPause();
    Step(3);
    harness.ClearCalls();
    SetHud("flash_effect", 1);
    const int64_t from = harness.Frame() + 1;
    Step(5);
    TapPause();
    Step(3);
    std::vector<int64_t> expected;
    for (int64_t f = from; f <= from + 5; ++f)
        expected.push_back(f);
    EXPECT_EQ(FlashFrames(), expected);
}

TEST_F(GaugeStage, SlowFramesRaiseTheGraphicLevelAtTheFifthCheckAndNeverBeyondTwo)
{
    // 56 frames a second.
    BootHud({}, 17857);
    EXPECT_EQ(GlobalReal("graphic_level"), 0);
    Step(299);
    EXPECT_EQ(GlobalReal("graphic_level"), 0);
    EXPECT_EQ(HudReal("fps_slow"), 16) << "four slow checks";
    Step();
    EXPECT_EQ(GlobalReal("graphic_level"), 1);
    EXPECT_EQ(HudReal("fps_slow"), 0);
    Step(300);
    EXPECT_EQ(GlobalReal("graphic_level"), 2);
    Step(600);
    EXPECT_EQ(GlobalReal("graphic_level"), 2);
}

TEST_F(GaugeStage, FramesOfFiftySevenOrFiftyEightChangeNothing)
{
    // Between 57 and 58 frames a second.
    BootHud({}, 17391);
    Step(600);
    EXPECT_EQ(GlobalReal("graphic_level"), 0);
    EXPECT_EQ(HudReal("fps_slow"), 0);
}

TEST_F(GaugeStage, AtFullSpeedTheDeficitStaysAtZero)
{
    BootHud();
    // `fps` reads 0 until the game's first whole second has been counted. The display reset
    // that the boot controller asks for in the loader room leaves that frame without a wait,
    // so the stage's 60th step comes just before that second ends. Measured from a HUD made
    // once `fps` holds a whole second's frames.
    ASSERT_TRUE(harness.RunUntil([] { return Fps > 0; }, 120, "a whole second of frames counted"));
    ASSERT_TRUE(harness.GotoRoom(STAGE_ROOM));
    Step(2);
    Step(130);
    EXPECT_EQ(GlobalReal("graphic_level"), 0);
    EXPECT_EQ(HudReal("fps_slow"), 0);
}
} // namespace
#endif
