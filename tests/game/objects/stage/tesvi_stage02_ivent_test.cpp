// Stage 02's craft scene from its start by stage02_task (the player walked past x 5376): out
// of the background, in front of the player with its fire at the frozen leapers, down to
// y 1680, the meeting "#s30" with the object on its left, and its flight away that gives the
// input, the camera and "bgm02" back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t CRAFT_ROOM = 7;
constexpr int32_t CRAFT_KEY_CONFIRM = 90; // Z

class Stage02CraftScene : public TestHudStage
{
  protected:
    void SetUp() override
    {
        stageRoom = CRAFT_ROOM;
        BootHud({"instance_create_depth", "audio_play_sound"});
        harness.SetGlobal("language", 1);
        CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
        ASSERT_NE(input, nullptr);
        Game_Script(psl_Script_load_text, input, input);
        // Into area q, then past the line.
        ASSERT_TRUE(TestEnterArea(harness, "stage02_task", "q", 5300, 1680));
        Hold(5400);
        harness.Run(1);
        scene = harness.FirstInstance("tesvi_stage02_ivent");
        ASSERT_NE(scene, NOONE);
    }
    void Hold(double x) { TestHoldPlayerAt(harness, x, 1680); }
    void StepHeld()
    {
        Hold(5400);
        harness.Run(1);
    }
    double Scene(const char* variable)
    {
        return harness.Call("variable_instance_get", {scene, variable}).real;
    }
    bool RunUntil(const std::function<bool()>& done, int64_t budget, const std::string& what)
    {
        return harness.RunUntil(
            [&]
            {
                Hold(5400);
                return done();
            },
            budget, what);
    }
    int32_t scene = NOONE;
};

TEST_F(Stage02CraftScene, ComesForwardFiresAtTheLeapersAndLandsOnTheGround)
{
    EXPECT_EQ(Scene("depth"), 700);
    StepHeld();
    EXPECT_EQ(Scene("depth"), 661);
    EXPECT_EQ(Scene("back_pan"), 1);
    // From clock step 10 the left drive takes x_velo from -3 to -4 in 20 steps.
    while (Scene("move_count") < 10)
        StepHeld();
    EXPECT_NEAR(Scene("x_velo"), -3 - 0.05, 1e-9);
    while (Scene("move_count") < 40)
        StepHeld();
    EXPECT_NEAR(Scene("x_velo"), -4, 1e-9);
    // Left of x 5348 it comes forward: depth 0 once the blend passes the middle.
    ASSERT_TRUE(RunUntil([&] { return Scene("depth") == 0; }, 200, "the foreground"));
    EXPECT_LT(Scene("back_pan"), 0.5);
    EXPECT_EQ(Scene("tesvi_shake"), 1);
    // The fire loop sends shots, two a pass, each one depth step in front and 21 below the
    // craft: the pass's first from 7 right of it, the second from 25 right.
    const double fireIndex = harness.ObjectIndex("tesvi_fire_ob");
    std::vector<double> rights;
    for (int step = 0; Scene("move_count") < 420; ++step)
    {
        ASSERT_LT(step, 400) << "the end of the fire loop";
        harness.ClearCalls();
        StepHeld();
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args[3].real == fireIndex)
            {
                EXPECT_EQ(call.args[2].real, -1); // one step in front of the craft at depth 0
                EXPECT_NEAR(call.args[1].real - Scene("y"), 21, 1e-9);
                rights.push_back(call.args[0].real - Scene("x"));
            }
    }
    ASSERT_GE(rights.size(), 2u);
    for (size_t shot = 0; shot < rights.size(); ++shot)
        EXPECT_NEAR(rights[shot], shot % 2 == 0 ? 7 : 25, 1e-9) << shot;
    // The drop at clock step 620 ends on y 1680.
    ASSERT_TRUE(RunUntil([&] { return Scene("landing") == 1; }, 400, "the landing"));
    EXPECT_EQ(Scene("y"), 1680);
    EXPECT_EQ(Scene("move"), 0);
}

TEST_F(Stage02CraftScene, TheMeetingDropsThePlayersStanceAndTheEndGivesTheControlsBack)
{
    ASSERT_TRUE(RunUntil([&] { return harness.FirstInstance("textbox") != NOONE; }, 2000, "the message"));
    EXPECT_EQ(harness.Get("textbox", "stringserial_H").text, "#s30");
    EXPECT_EQ(harness.Get("tesvi_ob", "x").real, Scene("x") - 41);
    EXPECT_EQ(harness.Get("tesvi_ob", "image_xscale").real, 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent03"));
    harness.Set("player", "fighting_pose", 1);
    ASSERT_TRUE(RunUntil(
        [&]
        {
            if (harness.FirstInstance("textbox") == NOONE) return true;
            if (harness.Frame() % 3 == 0) harness.PressKey(CRAFT_KEY_CONFIRM, harness.Frame() + 1);
            return false;
        },
        3000, "reading #s30"));
    EXPECT_EQ(harness.Get("player", "fighting_pose").real, 0);
    ASSERT_TRUE(RunUntil([&] { return Scene("back_ivent_count") >= 30; }, 60, "the boarding"));
    EXPECT_EQ(harness.FirstInstance("tesvi_ob"), NOONE);
    EXPECT_EQ(Scene("move_count"), 1000);
    // Gone back into the background, it shakes the view no more.
    ASSERT_TRUE(RunUntil([&] { return Scene("back_pan") >= 0.5; }, 800, "the background"));
    EXPECT_EQ(Scene("tesvi_shake"), 0);
    ASSERT_TRUE(
        RunUntil([&] { return harness.FirstInstance("tesvi_stage02_ivent") == NOONE; }, 800, "the end"));
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
    EXPECT_EQ(harness.Get("scroll", "scroll_mode").real, 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm02"));
}
} // namespace
#endif
