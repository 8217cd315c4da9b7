// Stage 01's meeting scene from its start by stage01_task (item 91 taken, the player left of
// the boss room in area "i"): the flight in, the drop to y 1008, the long animation with its
// frame sounds, the message "#s29" with the workshop character's object beside the scene and
// the shop ticket, the boarding 30 steps after the message ends and the flight away that hands
// the input, the camera and the stage track back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TestStage01.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t MEETING_KEY_CONFIRM = 90; // Z

class Stage01MeetingScene : public TestStage01
{
  protected:
    void SetUp() override
    {
        onStage = [this]
        {
            SetProgress(91, "91");
            SetProgress(213, "1");
        };
        BootStage01({"audio_play_sound"});
        ASSERT_TRUE(EnterArea("a", 1584, 1672));
        ASSERT_TRUE(EnterArea("i", 3100, 928));
        ASSERT_EQ(CountOf("tesvi_stage01_ivent"), 1);
        start = harness.Frame();
    }
    double Scene(const char* variable) { return harness.Get("tesvi_stage01_ivent", variable).real; }
    // The scene's steps so far (its first is the frame after its making).
    int64_t SceneSteps() { return harness.Frame() - start; }
    // Holds the player where it stands and runs one frame.
    void StepHeld()
    {
        HoldPlayer(3100, 928);
        Step();
    }
    // The sounds played in frames after `from`, in order.
    std::vector<double> SoundsSince(int64_t from)
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.frame > from && call.args.size() == 3) sounds.push_back(call.args[0].real);
        return sounds;
    }
    int64_t start = 0;
};

TEST_F(Stage01MeetingScene, FliesInDropsToTheGroundAndOpensItsMessageBesideTheObject)
{
    // The arrival: 5 pixels a step to the left from clock step 10 to 110.
    while (SceneSteps() < 20)
        StepHeld();
    const double x20 = Scene("x");
    while (SceneSteps() < 30)
        StepHeld();
    EXPECT_EQ(Scene("x"), x20 - 50);
    EXPECT_EQ(harness.Get("tesvi_stage01_ivent", "tesvi_shake"), GameHarnessValue(1));

    // The drop from clock step 440: it lands on y 1008 on whole pixels.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            HoldPlayer(3100, 928);
            return Scene("landing") == 1;
        },
        600, "the landing"));
    const int64_t landing = harness.Frame();
    EXPECT_GT(landing - start, 440);
    EXPECT_EQ(Scene("y"), 1008);
    EXPECT_EQ(Scene("x"), static_cast<double>(static_cast<int64_t>(Scene("x"))));
    EXPECT_EQ(Scene("sprite_anim"), 829);
    EXPECT_EQ(Scene("move"), 0);

    // Sixty steps on the ground begin the long animation, whose frames sound once each.
    while (harness.Frame() - landing < 60)
        StepHeld();
    EXPECT_EQ(Scene("sprite_anim"), 830);
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            HoldPlayer(3100, 928);
            return harness.FirstInstance("tesvi_ob") != NOONE;
        },
        600, "the object beside the scene"));
    const std::vector<double> sounds = SoundsSince(landing + 59);
    for (double sound : {59.0, 66.0, 67.0, 68.0, 70.0, 14.0})
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), sound), 1) << sound;
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 69.0), 7);
    EXPECT_EQ(Scene("sprite_anim"), 832);
    EXPECT_EQ(harness.Get("tesvi_ob", "x").real, Scene("x") + 41);
    EXPECT_EQ(harness.Get("tesvi_ob", "y").real, Scene("y") + 16);
    EXPECT_EQ(harness.Get("tesvi_ob", "image_xscale").real, -1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent03"));
    EXPECT_EQ(harness.Get("textbox", "stringserial_H").text, "#s29");
}

TEST_F(Stage01MeetingScene, TheTicketComesWithItsLineAndTheSceneLeavesAndHandsBackTheControls)
{
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            HoldPlayer(3100, 928);
            return harness.FirstInstance("textbox") != NOONE;
        },
        1200, "the message"));
    const double propX = harness.Get("tesvi_ob", "x").real, propY = harness.Get("tesvi_ob", "y").real;
    // Read through to the end: the ticket line puts out the ticket once.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            HoldPlayer(3100, 928);
            if (harness.FirstInstance("textbox") == NOONE) return true;
            if (harness.Frame() % 3 == 0) harness.PressKey(MEETING_KEY_CONFIRM, harness.Frame() + 1);
            return false;
        },
        3000, "reading #s29 to its close"));
    const auto tickets = InstancesOf("QVitem_0_89");
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].x, propX + 32);
    EXPECT_EQ(tickets[0].y, propY);
    EXPECT_EQ(Scene("item_on"), 1);

    // Thirty steps after the end it boards: the object goes, the music fades, the clock runs on
    // from 1000.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            HoldPlayer(3100, 928);
            return Scene("back_ivent_count") >= 30;
        },
        60, "the boarding"));
    EXPECT_EQ(Scene("back_ivent_count"), 30);
    EXPECT_EQ(harness.FirstInstance("tesvi_ob"), NOONE);
    EXPECT_EQ(Scene("sprite_anim"), 840);
    EXPECT_EQ(Scene("move_count"), 1000);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));

    // The clock's step 1500 ends it and gives everything back.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            HoldPlayer(3100, 928);
            return CountOf("tesvi_stage01_ivent") == 0;
        },
        600, "the end of the scene"));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(0));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm01"));
    EXPECT_EQ(CountOf("QVitem_0_89"), 1);
}
} // namespace
#endif
