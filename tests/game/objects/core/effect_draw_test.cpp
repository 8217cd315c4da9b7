// The effect drawer in the stand-in's test stage: entries added through `onetime_sprite` play
// their sprite once at their speed and go, a missing sprite is dropped unseen, a speed of 0
// never ends, the pause holds the frames, and entries put in front draw under the others.
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double WHITE = 16777215;

class EffectDrawStage : public TestHudStage
{
  protected:
    void SetUp() override
    {
        BootHud({"draw_sprite_ext"});
        for (int sprite = 0; sprite < 400 && fourFrames < 0; ++sprite)
            if (harness.Call("sprite_get_number", {sprite}).real == 4) fourFrames = sprite;
        ASSERT_GE(fourFrames, 0) << "the stand-in has a sprite of 4 frames";
        for (int sprite = fourFrames + 1; sprite < 400 && other < 0; ++sprite)
            if (harness.Call("sprite_get_number", {sprite}).real >= 1) other = sprite;
        ASSERT_GE(other, 0);
    }

    void Add(double sprite, double speed, bool front = false, double x = 700)
    {
        // As the game's objects call it, from one of their events (the HUD here).
        CInstance* caller = Instance_FindByID(harness.FirstInstance("gauge"));
        ASSERT_NE(caller, nullptr);
        Game_Script(psl_Script_onetime_sprite, caller, caller, sprite, speed, x, 800, 1, 1, 0, WHITE, 1, front);
    }
    double Entries()
    {
        return harness.Call("ds_list_size", {harness.Get("effect_draw", "draw_listx")}).real;
    }
    // The frames the sprite was drawn with, one per drawn frame.
    std::vector<double> Frames(double sprite)
    {
        std::vector<double> frames;
        for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", sprite))
            frames.push_back(call.args[1].real);
        return frames;
    }

    int fourFrames = -1;
    int other = -1;
};

TEST_F(EffectDrawStage, AnEntryPlaysItsFramesOnceAtItsSpeedThenGoes)
{
    struct
    {
        double speed;
        std::vector<double> frames;
    } const cases[] = {
        // The last draw asks for frame 4, which the sprite layer shows as frame 0.
        {100, {0, 1, 2, 3, 4}},
        {50, {0, 0, 1, 1, 2, 2, 3, 3, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.speed);
        harness.ClearCalls();
        Add(fourFrames, c.speed);
        Step(static_cast<int64_t>(c.frames.size()));
        EXPECT_EQ(Frames(fourFrames), c.frames);
        EXPECT_EQ(Entries(), 1);
        Step();
        EXPECT_EQ(Frames(fourFrames), c.frames) << "not drawn again";
        EXPECT_EQ(Entries(), 0);
    }
    EXPECT_EQ(harness.Get("effect_draw", "depth"), GameHarnessValue(5));
}

TEST_F(EffectDrawStage, TwoEntriesFinishingTogetherGoOneStepApartUnseen)
{
    // The step that deletes the first looks past the second, which moved into its index: that
    // one goes a step later and is not drawn meanwhile.
    harness.ClearCalls();
    Add(fourFrames, 100);
    Add(fourFrames, 100);
    Step(5);
    ASSERT_EQ(Frames(fourFrames), (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
    Step();
    EXPECT_EQ(Entries(), 1);
    Step();
    EXPECT_EQ(Entries(), 0);
    EXPECT_EQ(Frames(fourFrames).size(), 10u) << "the second is not drawn between the deletions";
}

TEST_F(EffectDrawStage, AMissingSpriteIsNeverDrawnAndGoesAtTheNextStep)
{
    harness.ClearCalls();
    Add(-1, 100);
    EXPECT_EQ(Entries(), 1);
    Step();
    EXPECT_EQ(Entries(), 0);
    EXPECT_TRUE(Frames(-1).empty());
}

TEST_F(EffectDrawStage, ASpeedOfZeroOrBelowKeepsItsEntry)
{
    for (const double speed : {0.0, -50.0})
    {
        SCOPED_TRACE(speed);
        harness.ClearCalls();
        Add(fourFrames, speed);
        Step(20);
        EXPECT_EQ(Frames(fourFrames).size(), 20u);
        EXPECT_EQ(Frames(fourFrames).front(), 0);
        EXPECT_EQ(Entries(), 1);
        harness.Call("ds_list_clear", {harness.Get("effect_draw", "draw_listx")});
        for (const char* list : {"draw_listy", "draw_lists", "draw_listi", "draw_listc", "draw_listxs",
                                 "draw_listys", "draw_listro", "draw_listco", "draw_listal"})
            harness.Call("ds_list_clear", {harness.Get("effect_draw", list)});
    }
}

TEST_F(EffectDrawStage, WhilePausedTheFramesHoldAndAreStillDrawn)
{
    Add(fourFrames, 100);
    Step(2);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    harness.ClearCalls();
    Step(6);
    EXPECT_EQ(Frames(fourFrames), std::vector<double>(6, 2));
    EXPECT_EQ(Entries(), 1);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(0));
    harness.ClearCalls();
    Step(3);
    EXPECT_EQ(Frames(fourFrames), (std::vector<double>{3, 4}));
    EXPECT_EQ(Entries(), 0);
}

TEST_F(EffectDrawStage, AnEntryPutInFrontDrawsUnderTheOthers)
{
    Add(fourFrames, 0);
    Add(other, 0, true);
    harness.ClearCalls();
    Step();
    std::vector<double> order;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        if (call.args[0].real == fourFrames || call.args[0].real == other) order.push_back(call.args[0].real);
    EXPECT_EQ(order, (std::vector<double>{static_cast<double>(other), static_cast<double>(fourFrames)}));
}
} // namespace
#endif
