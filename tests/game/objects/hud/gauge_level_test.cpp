// The HUD's level in the stand-in's test stage: the level each room's HUD starts from, one
// level a step with its caption, sounds and freeze, the cap, the number and the bar drawn,
// and the shop that holds everything still.
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Drives the HUD's level by writing the global experience, stepping the stage and reading back HUD
// variables and recorded built-in calls. A gain passes through a snapshot first: one step stores
// it, and the steps after it raise the level one at a time. The tests therefore count frames from
// the step after the one that takes the gain in. Entering the stage again takes another path, in
// which a new HUD begins at the level its experience has earned, with no freeze.
class GaugeLevelStage : public TestHudStage
{
  protected:
    void SetUp() override { BootHud({"audio_play_sound", "instance_create_depth", "draw_text", "draw_set_colour"}); }

    // Reads the recorded creations rather than the live instances, so each caption keeps its frame
    // and position. Argument 3 of instance_create_depth is the object.
    std::vector<GameHarnessCall> Captions()
    {
        std::vector<GameHarnessCall> made;
        const double index = harness.ObjectIndex("patapata_anim");
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args[3].real == index) made.push_back(call);
        return made;
    }
    // Enters the stage again, so that its HUD is made afresh.
    void EnterStageAgain()
    {
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(harness.GotoRoom(STAGE_ROOM));
        Step(2);
    }
};

TEST_F(GaugeLevelStage, EachRoomsHudStartsFromTheExperience)
{
    // A threshold counts once it is reached: 7 gives level 2 and 39 gives level 3, while 38.5
    // stays at 2. Negative or non-numeric experience gives level 1.
    struct
    {
        GameHarnessValue experience;
        double level;
    } const cases[] = {{0, 1}, {7, 2}, {39, 3}, {38.5, 2}, {-5, 1}, {"lots", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        harness.SetGlobal("experience", c.experience);
        EnterStageAgain();
        EXPECT_EQ(HudReal("player_level"), c.level);
        EXPECT_EQ(harness.Get("input_task", "outpause"), GameHarnessValue(0)) << "no level-up";
    }
}

TEST_F(GaugeLevelStage, AGainOverThreeThresholdsRisesOneLevelAStepEachAnnounced)
{
    harness.ClearCalls();
    harness.SetGlobal("experience", 100); // thresholds 7, 39 and 96
    Step();
    EXPECT_EQ(HudReal("player_level"), 1) << "the gain is tested from the next step";
    const int64_t first = harness.Frame() + 1;
    Step(3);
    EXPECT_EQ(HudReal("player_level"), 4);
    // 100 is past 96 but short of the next threshold, so three further steps must add neither a
    // level nor a caption.
    Step(3);
    EXPECT_EQ(HudReal("player_level"), 4);
    const std::vector<GameHarnessCall> captions = Captions();
    ASSERT_EQ(captions.size(), 3u);
    for (size_t i = 0; i < captions.size(); ++i)
    {
        EXPECT_EQ(captions[i].frame, first + static_cast<int64_t>(i));
        EXPECT_EQ(captions[i].args[0].real, HudReal("xx") + 320);
        EXPECT_EQ(captions[i].args[1].real, HudReal("yy") + 180);
        EXPECT_EQ(captions[i].args[2].real, -1000);
    }
    EXPECT_EQ(harness.Get("patapata_anim", "set_string"), GameHarnessValue("levelup"));
    EXPECT_EQ(harness.Get("patapata_anim", "anim_len"), GameHarnessValue(15));
    const std::vector<GameHarnessCall> ups = CallsWith("audio_play_sound", 80);
    ASSERT_EQ(ups.size(), 3u);
    EXPECT_EQ(ups[0].args[1], GameHarnessValue(20));
    EXPECT_EQ(FramesWith("audio_play_sound", 162).size(), 3u);

    // The freeze lasts 90 counted steps from the first level-up; the captions are told to fade
    // at 60.
    EXPECT_EQ(harness.Get("input_task", "outpause"), GameHarnessValue(1));
    // The first level-up is counted step 1, so frame first + 58 is step 59 and the Step after the
    // check is step 60.
    while (harness.Frame() < first + 58)
        Step();
    EXPECT_EQ(harness.Call("variable_instance_get", {harness.FirstInstance("patapata_anim"), "fadeout"}),
              GameHarnessValue(0));
    Step();
    // By step 60 all three captions exist, and each must have been told to fade, not just the
    // newest.
    const int32_t index = harness.ObjectIndex("patapata_anim");
    const int count = static_cast<int>(harness.Call("instance_number", {index}).real);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(harness.Call("variable_instance_get", {harness.Call("instance_find", {index, i}), "fadeout"}),
                  GameHarnessValue(1));
    // Step 89 still holds the game and step 90 releases it. The second and third level-ups do not
    // restart the count, or the release would come later.
    while (harness.Frame() < first + 88)
        Step();
    EXPECT_EQ(harness.Get("input_task", "outpause"), GameHarnessValue(1));
    Step();
    EXPECT_EQ(harness.Get("input_task", "outpause"), GameHarnessValue(0));
}

// The step's caption holder is shared with the item window: when the item's caption is made in
// the step in which the freeze reaches 60, only that caption is told to fade.
TEST_F(GaugeLevelStage, TheFreezeFadesOnlyTheItemCaptionMadeInItsSixtiethStep)
{
    harness.SetGlobal("experience", 7);
    Step();
    const int64_t levelUp = harness.Frame() + 1;
    Step();
    ASSERT_EQ(HudReal("player_level"), 2);
    // Taken while it is the only caption, so the loop below can tell the two apart whatever order
    // instance_find gives.
    const GameHarnessValue levelCaption = harness.FirstInstance("patapata_anim");
    while (harness.Frame() < levelUp + 58)
        Step();
    // Written after step 59, so the next step both starts the item window at count 1 and brings
    // the freeze to 60.
    SetHud("item_sirial", 1);
    SetHud("item_get", 1);
    Step();
    ASSERT_EQ(HudReal("level_up_stop_count"), 60);
    ASSERT_EQ(HudReal("item_get_count"), 1);
    const int32_t index = harness.ObjectIndex("patapata_anim");
    ASSERT_EQ(harness.Call("instance_number", {index}), GameHarnessValue(2));
    for (int i = 0; i < 2; ++i)
    {
        const GameHarnessValue caption = harness.Call("instance_find", {index, i});
        EXPECT_EQ(harness.Call("variable_instance_get", {caption, "fadeout"}),
                  GameHarnessValue(caption == levelCaption ? 0 : 1));
    }
}

TEST_F(GaugeLevelStage, TheLevelStopsAtNinetyNine)
{
    harness.SetGlobal("experience", 10000000);
    // One step for the snapshot and 98 rises from level 1 make 99 steps; the remaining 21 would
    // show a level going past the cap.
    Step(120);
    EXPECT_EQ(HudReal("player_level"), 99);
}

TEST_F(GaugeLevelStage, TheLevelShowsTwoDigitsOverABarThatBlinksEveryTwoDraws)
{
    harness.SetGlobal("experience", 178); // level 5
    EnterStageAgain();
    ASSERT_EQ(HudReal("player_level"), 5);
    harness.ClearCalls();
    Step(8);
    std::vector<std::string> numbers = TextsAt(29, 6);
    EXPECT_EQ(numbers, std::vector<std::string>(16, "05")) << "twice a frame";
    std::vector<double> bar;
    for (const GameHarnessCall& call : harness.Calls("draw_set_colour"))
        if (call.args[0].real == 32768 || call.args[0].real == 65280) bar.push_back(call.args[0].real);
    // One bar colour a step, in the pattern A A B B A A B B. The first loop demands a change every
    // two entries, the second fixes where the pairs begin.
    ASSERT_EQ(bar.size(), 8u);
    for (size_t i = 2; i < bar.size(); ++i)
        EXPECT_NE(bar[i], bar[i - 2]) << i;
    for (size_t i = 1; i < bar.size(); i += 2)
        EXPECT_EQ(bar[i], bar[i - 1]) << i;
}

TEST_F(GaugeLevelStage, NothingMovesWhileTheShopIsOpen)
{
    const int32_t shop = harness.Create("purchase", 0, 0);
    harness.SetGlobal("experience", 40);
    Step(5);
    EXPECT_EQ(HudReal("player_level"), 1);
    // The snapshot is held back too, so the gain of 40 is still waiting when the shop goes.
    EXPECT_EQ(HudReal("experience_temp"), 0);
    harness.Destroy(shop);
    Step();
    EXPECT_EQ(HudReal("player_level"), 1) << "the first step tests the old snapshot";
    // The snapshot now holds 40, past 7 and 39, so these two steps give levels 2 and 3.
    Step(2);
    EXPECT_EQ(HudReal("player_level"), 3);
}
} // namespace
#endif
