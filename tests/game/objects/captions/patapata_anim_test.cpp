// The split-flap captions in the stand-in's test stage, made as their creators make them:
// the stagger, the menu captions' instant first cell, the timer's fade, the empty text, the
// flip sounds through the sound manager, a full turn of the menu caption, the geometry of the
// resting halves, view following, the glyph lists and a character the list lacks.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Makes split-flap captions, steps the stage and checks how their cells turn, draw, sound and end.
// A caption gets its text and timing after creation but before its first step, and results come
// either from its variables or from the harness's recorded calls, which a test clears before the
// frames it counts. Each row of string_array is one cell: column 1 is the target and column 2 the
// current position, ten units to a glyph, and the cell rests when the two are equal.
class CaptionStage : public TestHudStage
{
  protected:
    void SetUp() override
    {
        BootHud({"draw_sprite", "draw_set_alpha", "draw_rectangle", "audio_play_sound"});
        Step();
    }

    // A caption made as its creators make it: created, then given its values before its
    // first step.
    int32_t MakeCaption(const char* object, double x, double y, const char* text, double animLen, double timer = 0)
    {
        const int32_t id = harness.Create(object, x, y, -1000);
        harness.Call("variable_instance_set", {id, "set_string", text});
        harness.Call("variable_instance_set", {id, "anim_speed", 1});
        harness.Call("variable_instance_set", {id, "anim_len", animLen});
        // Skipped at zero, so a caption made without a timer keeps the value its creation gave it.
        if (timer > 0) harness.Call("variable_instance_set", {id, "timer", timer});
        return id;
    }
    double ViewXOf() { return HudReal("xx"); }
    double ViewYOf() { return HudReal("yy"); }
    bool CaptionAlive(int32_t id) { return harness.Call("instance_exists", {id}).real == 1; }
    GameHarnessValue CaptionVar(int32_t id, const char* variable)
    {
        return harness.Call("variable_instance_get", {id, variable});
    }
    // Column c of the caption's row i.
    static double CaptionCell(int32_t id, int32_t row, int32_t column)
    {
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->id == id)
                return Game_Element(Game_Var(i, VAR_string_array), Game_Index(row, column)).Real();
        // This failure does not stop the test; the caller carries on with 0.
        ADD_FAILURE() << "no caption " << id;
        return 0;
    }
    // The step (counted from the caption's first) after which each cell first rests.
    std::vector<int> CaptionRestSteps(int32_t id, int cells, int steps)
    {
        // Zero marks a cell not yet seen at rest. Steps count from 1, so a 0 left in the result
        // means the cell never rested within the steps given.
        std::vector<int> rest(static_cast<size_t>(cells), 0);
        for (int step = 1; step <= steps; ++step)
        {
            Step();
            for (int c = 0; c < cells; ++c)
                if (rest[static_cast<size_t>(c)] == 0 && CaptionCell(id, c, 2) == CaptionCell(id, c, 1))
                    rest[static_cast<size_t>(c)] = step;
        }
        return rest;
    }
};

TEST_F(CaptionStage, CellsComeToRestLeftToRightFourStepsApart)
{
    const int32_t item = MakeCaption("patapata_anim", ViewXOf(), ViewYOf(), "itemget", 15);
    // The first cell takes the whole anim_len of 15 and each later one 4 steps more, so the
    // seventh rests at 15 + 6 * 4 = 39, inside the 45 steps watched.
    EXPECT_EQ(CaptionRestSteps(item, 7, 45), (std::vector<int>{15, 19, 23, 27, 31, 35, 39}));
    // "i" is glyph 8 of the Latin list: its target lies one turn of 37 glyphs beyond.
    EXPECT_EQ(CaptionCell(item, 0, 1), (8 + 37) * 10);

    const int32_t back = MakeCaption("patapata_anim_s", 100, 100, "back", 0);
    // With anim_len 0 the first cell is on its target after one step, and the others follow at
    // multiples of 4, not at 4 past the first.
    EXPECT_EQ(CaptionRestSteps(back, 4, 14), (std::vector<int>{1, 4, 8, 12}));
}

TEST_F(CaptionStage, ATimerFadesTheCaptionFromItsNextStepAndRemovesItThirtyLater)
{
    harness.ClearCalls();
    // Read before the caption is made, so that its step 61 is frame made + 61.
    const int64_t made = harness.Frame();
    const int32_t id = MakeCaption("patapata_anim_j", ViewXOf() + 320, ViewYOf() + 180, "開始", 15, 60);
    Step(60);
    EXPECT_EQ(CaptionVar(id, "fadeout_count"), GameHarnessValue(0));
    Step();
    EXPECT_EQ(CaptionVar(id, "fadeout_count"), GameHarnessValue(2));
    // The first fading frame draws at 1 - 2/60.
    bool faded = false;
    for (const GameHarnessCall& call : harness.Calls("draw_set_alpha"))
        if (call.frame == made + 61 && std::fabs(call.args[0].real - (1 - 2 * 0.01666666666)) < 1e-9) faded = true;
    EXPECT_TRUE(faded);
    // This reaches step 89. At 2 a step the fade count stands at 58, and the next step brings it
    // to 60, where the caption goes.
    Step(28);
    EXPECT_TRUE(CaptionAlive(id));
    Step();
    EXPECT_FALSE(CaptionAlive(id)) << "gone after step 90";
}

TEST_F(CaptionStage, AnEmptyTextGoesInItsFirstStep)
{
    const int32_t id = MakeCaption("patapata_anim", 320, 180, "", 15);
    Step();
    EXPECT_FALSE(CaptionAlive(id));
}

TEST_F(CaptionStage, FlipsSoundThroughTheManagerAtMostEveryFourSteps)
{
    harness.ClearCalls();
    MakeCaption("patapata_anim", ViewXOf() + 320, ViewYOf() + 180, "levelup", 50);
    MakeCaption("patapata_anim", ViewXOf() + 320, ViewYOf() + 100, "itemget", 50);
    Step(60);
    const std::vector<int64_t> frames = FramesWith("audio_play_sound", 103);
    // With fewer than two sounds the gap loop would pass without comparing anything. The gaps are
    // taken over both captions together, not for each alone.
    ASSERT_GE(frames.size(), 5u);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i] - frames[i - 1], 4);

    // A menu caption whose sound is off asks for none.
    Step(10);
    harness.ClearCalls();
    const int32_t quiet = MakeCaption("patapata_anim_s", 100, 100, "retry", 0);
    harness.Call("variable_instance_set", {quiet, "sound", 0});
    Step(30);
    // The list covers the whole stage, so the two earlier captions, which are not destroyed here,
    // must be silent as well.
    EXPECT_TRUE(FramesWith("audio_play_sound", 103).empty());
}

TEST_F(CaptionStage, AMenuCaptionTurnsAKeptCellOnceRoundInSeventySteps)
{
    const int32_t id = MakeCaption("patapata_anim_s", 100, 100, "back", 0);
    Step(20);
    const double target = CaptionCell(id, 0, 1);
    // The last of the four cells rests at step 12, so 20 steps are enough. The turn back below is
    // measured from this resting position.
    ASSERT_EQ(CaptionCell(id, 0, 2), target);
    harness.Call("variable_instance_set", {id, "set_string", "bock"});
    harness.Call("variable_instance_set", {id, "change_string", 1});
    Step();
    // The kept b is glyph 1, so its target is (1 + 37) * 10 = 380 and it drops to 10 before
    // climbing again.
    EXPECT_EQ(CaptionCell(id, 0, 2), target - 370) << "one turn back, the same glyph";
    EXPECT_EQ(CaptionCell(id, 1, 1), (14 + 37) * 10) << "the changed cell's new target";
    EXPECT_EQ(CaptionCell(id, 1, 2), 0) << "its glyph 0, resting on the whole turn, goes a turn back too";
    Step(69);
    EXPECT_LT(CaptionCell(id, 0, 2), target);
    Step();
    EXPECT_EQ(CaptionCell(id, 0, 2), target);
}

TEST_F(CaptionStage, RestingHalvesSitOnTheHingeAtTheCellPitch)
{
    struct Case
    {
        const char* object;
        int upper, lower;
        double pitch, half, nudge;
    } const cases[] = {
        {"patapata_anim", 118, 119, 33, 24, 0},
        {"patapata_anim_s", 123, 124, 15, 11, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        const double x = ViewXOf() + 321, y = ViewYOf() + 180;
        const int32_t id = MakeCaption(c.object, x, y, "abc", 0);
        Step(20);
        // Keeps the calls of a single step, in which each resting cell draws one upper and one
        // lower half; more steps would break the counts of 3 below.
        harness.ClearCalls();
        Step();
        std::vector<GameHarnessCall> uppers, lowers;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        {
            if (call.args[0].real == c.upper) uppers.push_back(call);
            if (call.args[0].real == c.lower) lowers.push_back(call);
        }
        ASSERT_EQ(uppers.size(), 3u);
        ASSERT_EQ(lowers.size(), 3u);
        // The row is centred on x, and an exact half rounds to the even number in the default
        // rounding mode. With the view at 0, x is 321: the big caption gives 321 - 49.5 = 271.5,
        // so 272, and the small one 298.5, so 298, plus its nudge of 1.
        const double left = std::nearbyint(x - 3 * c.pitch / 2) + c.nudge;
        for (size_t i = 0; i < 3; ++i)
        {
            // The second argument is the cell's position in whole glyphs: b rests at 380 and draws
            // as 38.
            EXPECT_EQ(uppers[i].args[1].real, static_cast<double>(i) + 37) << "glyph " << i << " at rest";
            EXPECT_EQ(uppers[i].args[2].real, left + c.pitch * static_cast<double>(i));
            EXPECT_EQ(uppers[i].args[3].real, y - c.half);
            // The upper half starts c.half above y, so the lower one lands on y itself.
            EXPECT_EQ(lowers[i].args[3].real - uppers[i].args[3].real, c.half);
        }
        harness.Destroy(id);
    }
}

TEST_F(CaptionStage, OnlyTheBigAndStoryCaptionsFollowTheView)
{
    const int32_t big = MakeCaption("patapata_anim", ViewXOf() + 320, ViewYOf() + 180, "abc", 0);
    const int32_t small = MakeCaption("patapata_anim_s", ViewXOf() + 320, ViewYOf() + 180, "abc", 0);
    Step();
    // Both are displaced after a first step; the next one puts the big caption back at its place
    // in the view, while the small one keeps the 5.
    harness.Call("variable_instance_set", {big, "x", 5});
    harness.Call("variable_instance_set", {small, "x", 5});
    Step();
    EXPECT_EQ(CaptionVar(big, "x"), GameHarnessValue(ViewXOf() + 320));
    EXPECT_EQ(CaptionVar(small, "x"), GameHarnessValue(5));
}

TEST_F(CaptionStage, EachObjectAndEditionTurnsThroughItsOwnGlyphList)
{
    struct Case
    {
        const char* object;
        bool china;
        double length;
    } const cases[] = {
        {"patapata_anim", false, 37},   {"patapata_anim", true, 59}, {"patapata_anim_j", false, 45},
        {"patapata_anim_j", true, 59},  {"patapata_anim_s", false, 37}, {"patapata_anim_s", true, 21},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.object) + (c.china ? " china" : ""));
        // Set before the caption is made, because its list is read straight afterwards with no
        // step between.
        harness.SetGlobal("steam_china", c.china ? 1 : 0);
        const int32_t id = MakeCaption(c.object, 0, 0, "a", 0);
        EXPECT_EQ(harness.Call("string_length", {CaptionVar(id, "string_list")}), GameHarnessValue(c.length));
        harness.Destroy(id);
    }
    // The last case leaves this global at 1.
    harness.SetGlobal("steam_china", 0);
}

TEST_F(CaptionStage, ACharacterTheListLacksShowsItsLastGlyph)
{
    const int32_t id = MakeCaption("patapata_anim", 320, 180, "a!", 0);
    Step();
    // The list has 37 glyphs, so the last is glyph 36 and the target is 730.
    EXPECT_EQ(CaptionCell(id, 1, 1), (36 + 37) * 10);
    // A longer new text gets no more cells; the drawing stops at the cells built.
    harness.Call("variable_instance_set", {id, "set_string", "abcdef"});
    harness.Call("variable_instance_set", {id, "change_string", 1});
    harness.ClearCalls();
    Step();
    int uppers = 0;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        if (call.args[0].real == 118) ++uppers;
    // Two cells with at most two upper halves each; drawing all six letters would give at least 6.
    EXPECT_LE(uppers, 2 * 2);
    EXPECT_GT(uppers, 0);
}

TEST_F(CaptionStage, TheRoomEndReleasesTheCells)
{
    // Kept across the room change, the caption shows what its room end left.
    const int32_t id = MakeCaption("patapata_anim", ViewXOf() + 320, ViewYOf() + 180, "abc", 0);
    harness.Call("variable_instance_set", {id, "persistent", 1});
    Step(5);
    ASSERT_TRUE(harness.GotoRoom(STAGE_ROOM));
    Step(2);
    ASSERT_TRUE(CaptionAlive(id));
    // The variable now holds the number 0 in place of an array, and the step below must get
    // through its drawing in that state.
    EXPECT_EQ(CaptionVar(id, "string_array"), GameHarnessValue(0));
    harness.ClearCalls();
    Step();
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        EXPECT_NE(call.args[0].real, 118) << "no cells left to draw";
}
} // namespace
#endif
