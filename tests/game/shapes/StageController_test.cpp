// The stage-controller frame, run by stage 01's controller in its room: the start values, the
// area change with its clean-up, the counted steps behind the pause gate, the stage music,
// the title once per save, the exits and the draw-begin backdrop and parallax.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shapes/SplitFlap.h"
#include "tests/support/TestStage01.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
using StageFrame = TestStage01;

// The 20 kinds the stage clears on an area change.
const char* const STAGE_FRAME_CLEAN_UP[] = {
    "QVenemy_0_11", "QVenemy_0_18",  "QVenemy_0_19",   "QVenemy_0_20",  "QVenemy_0_21",
    "QVenemy_0_22", "QVenemy_0_23l", "QVenemy_0_23r",  "QVenemy_0_24",  "QVenemy_0_25",
    "QVenemy_0_26", "QVenemy_0_27",  "QVenemy_0_40",   "QVpoison_0_02", "QVenemy_a_02",
    "QVenemy_a_01", "QVenemy_a_00",  "bat_machine_ob", "move_platform", "rottoge_maker",
};

TEST_F(StageFrame, CreateGivesTheStartValues)
{
    // No Step follows the boot, so these are the values before the first counted step; room_count
    // is still 0 here and reads 1 after one Step.
    BootStage01();
    EXPECT_EQ(Task("stage_start_x"), GameHarnessValue(18));
    EXPECT_EQ(Task("stage_start_y"), GameHarnessValue(9));
    EXPECT_EQ(Task("map_string_temp"), GameHarnessValue(""));
    for (const char* zero : {"room_count", "ivent_bool00b", "ivent_bool00c", "ivent_bool00d", "map_change",
                             "window_lock", "depth"})
        EXPECT_EQ(Task(zero), GameHarnessValue(0)) << zero;
}

TEST_F(StageFrame, TheFirstReportedAreaClearsTheListedKindsForOneStepAndMakesNothing)
{
    // One instance of every listed kind, and two kinds the list leaves alone.
    onStage = [this]
    {
        // The hook has to be set before BootStage01, which runs it: the instances already stand
        // when the boot returns, ahead of the first step that reports an area.
        for (const char* kind : STAGE_FRAME_CLEAN_UP)
            harness.Create(kind, 100, 100, 500);
        harness.Create("QVenemy_0_00", 200, 100, 500);
        harness.Create("QVenemy_0_01", 300, 100, 500);
    };
    BootStage01();
    // The room may hold instances of these two kinds besides the ones made above, so their counts
    // are recorded here and compared after the change instead of being taken as 1.
    const int kept00 = CountOf("QVenemy_0_00");
    const int kept01 = CountOf("QVenemy_0_01");
    ASSERT_GE(kept00, 1);
    ASSERT_GE(kept01, 1);
    // Exactly one of each listed kind is required: the total below is expected to fall by 20, one
    // for each entry of the list, which would not hold if the room had any of its own.
    for (const char* kind : STAGE_FRAME_CLEAN_UP)
        ASSERT_EQ(CountOf(kind), 1) << kind;
    const int before = CountAll();

    // A point in a cell outside the map's areas ("#").
    HoldPlayer(720, 991);
    Step();
    // The area string now stored equals the one the scroll object reports, so the next step at the
    // same point sees no difference.
    ASSERT_EQ(Task("map_string_temp"), Game_VarOf(Game_Object(OBJ_scroll), VAR_map_string).Text());
    EXPECT_EQ(Task("map_change"), GameHarnessValue(1));
    for (const char* kind : STAGE_FRAME_CLEAN_UP)
        EXPECT_EQ(CountOf(kind), 0) << kind;
    EXPECT_EQ(CountOf("QVenemy_0_00"), kept00);
    EXPECT_EQ(CountOf("QVenemy_0_01"), kept01);
    // The total catches what the checks by kind cannot: an instance of any other kind made or
    // removed in this step would move it away from before - 20.
    EXPECT_EQ(CountAll(), before - 20) << "the change makes nothing in a cell without areas";

    // The mark lasts the one step; a kind made later stays while the area holds.
    const int32_t later = harness.Create("QVenemy_0_18", 100, 100, 500);
    // The same point again, so the reported area does not change: map_change falls back to 0 and
    // the new instance, though of a listed kind, survives.
    HoldPlayer(720, 991);
    Step();
    EXPECT_EQ(Task("map_change"), GameHarnessValue(0));
    EXPECT_NE(Instance_FindByID(later), nullptr);
}

TEST_F(StageFrame, TheCountStartsTheMusicShowsTheTitleAndStoresItsFlag)
{
    BootStage01();
    Step();
    EXPECT_EQ(Task("room_count"), GameHarnessValue(1));
    // Overwriting the global makes the controller's own write visible. It must still be "0" at
    // count 9 and become "bgm01" in the step that brings the count to 10.
    harness.SetGlobal("music_play", "0");
    ASSERT_TRUE(harness.RunUntil([&] { return TaskReal("room_count") == 9; }, 20, "count 9"));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    Step();
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm01"));

    ASSERT_TRUE(harness.RunUntil([&] { return TaskReal("room_count") == 59; }, 60, "count 59"));
    EXPECT_EQ(CountOf("patapata_anim_j"), 0);
    // Cleared just before the step to count 60, so the 1 read afterwards can only have been set
    // during that step.
    harness.Set("gauge", "audio_name_true", 0);
    Step();
    const std::vector<Made> titles = InstancesOf("patapata_anim_j");
    ASSERT_EQ(titles.size(), 1u);
    // The title is placed relative to the gauge's xx and yy, read after the same step: with xx =
    // 100 and yy = 50 it would stand at 420, 350.
    const double xx = harness.Get("gauge", "xx").real;
    const double yy = harness.Get("gauge", "yy").real;
    EXPECT_EQ(titles[0].x, xx + 320);
    EXPECT_EQ(titles[0].y, yy + 300);
    EXPECT_EQ(titles[0].depth, -1000);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"),
              GameHarnessValue(SPLIT_FLAP_STAGE_TITLES[1].japanese));
    EXPECT_EQ(harness.Get("patapata_anim_j", "anim_speed"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("patapata_anim_j", "anim_len"), GameHarnessValue(30));
    EXPECT_EQ(harness.Get("patapata_anim_j", "timer"), GameHarnessValue(180));
    EXPECT_EQ(harness.Get("gauge", "audio_name_true"), GameHarnessValue(1));

    // From count 60 this takes 239 steps, within the limit of 260. The flag is stored at count
    // 300, not when the title appears at 60, so both sides of that step are checked.
    ASSERT_TRUE(harness.RunUntil([&] { return TaskReal("room_count") == 299; }, 260, "count 299"));
    EXPECT_NE(Progress(213), GameHarnessValue("1"));
    Step();
    EXPECT_EQ(Progress(213), GameHarnessValue("1"));
    // Later counts make no second title.
    Step(70);
    // The count is now 370. The first title may still exist or have ended by then, so one or none
    // is accepted, but never two.
    EXPECT_LE(CountOf("patapata_anim_j"), 1);
}

// The title's text by edition, and no title in a save whose title flag is set.
struct StageFrameTitleCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the list.
    const char* name;
    bool china;
    // Progress entries are compared as strings, so the flag is "0" or "1" and not a number.
    const char* flag;
    const char* text; // null: no title
};
class StageFrameTitle : public TestStage01, public ::testing::WithParamInterface<StageFrameTitleCase>
{
};

TEST_P(StageFrameTitle, AtCountSixty)
{
    const StageFrameTitleCase& c = GetParam();
    // The case is captured by value, so the hook does not depend on the local reference. Edition
    // and flag are set during the boot, well before count 60 decides on the title.
    onStage = [this, c]
    {
        harness.SetGlobal("steam_china", c.china ? 1 : 0);
        SetProgress(213, c.flag);
    };
    BootStage01();
    ASSERT_TRUE(harness.RunUntil([&] { return TaskReal("room_count") == 60; }, 80, "count 60"));
    if (!c.text)
    {
        // The return also keeps a null text from reaching the string comparison below.
        EXPECT_EQ(CountOf("patapata_anim_j"), 0);
        return;
    }
    ASSERT_EQ(CountOf("patapata_anim_j"), 1);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Editions, StageFrameTitle,
    ::testing::Values(StageFrameTitleCase{"Japanese", false, "0", SPLIT_FLAP_STAGE_TITLES[1].japanese},
                      StageFrameTitleCase{"Chinese", true, "0", SPLIT_FLAP_STAGE_TITLES[1].chinese},
                      StageFrameTitleCase{"FlagSet", false, "1", nullptr}),
    [](const ::testing::TestParamInfo<StageFrameTitleCase>& info) { return info.param.name; });

TEST_F(StageFrame, APauseOfNStepsDelaysTheCountTheMusicAndTheTitleByN)
{
    BootStage01();
    Step(3);
    ASSERT_EQ(Task("room_count"), GameHarnessValue(3));
    harness.SetGlobal("music_play", "0");
    TapPause();
    ASSERT_TRUE(Game_Script(psl_Script_pause_code, Instance("input_task"), Instance("input_task")).Bool());
    // Read after the tap instead of assumed to be 3, since the tap may itself let steps pass.
    const double paused = TaskReal("room_count");
    Step(25);
    EXPECT_EQ(TaskReal("room_count"), paused) << "nothing counts while paused";
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    TapPause();
    ASSERT_FALSE(Game_Script(psl_Script_pause_code, Instance("input_task"), Instance("input_task")).Bool());

    // From here every step counts: the music comes when the count reaches 10, the title 50
    // steps later.
    const int64_t unpausedAt = harness.Frame();
    const double counted = TaskReal("room_count");
    // The music must still be ahead, or the wait below would measure nothing.
    ASSERT_LT(counted, 10);
    ASSERT_TRUE(harness.RunUntil([&] { return harness.GetGlobal("music_play") == GameHarnessValue("bgm01"); },
                                 40, "the stage music"));
    // With a count of 4 at the release, the music must come exactly 6 frames later; none of the 25
    // paused steps is made up for or skipped.
    EXPECT_EQ(harness.Frame() - unpausedAt, 10 - counted);
    EXPECT_EQ(TaskReal("room_count"), 10);
    const int64_t musicAt = harness.Frame();
    ASSERT_TRUE(harness.RunUntil([&] { return CountOf("patapata_anim_j") > 0; }, 60, "the title"));
    // Music at count 10 and title at count 60 leave 50 frames between them.
    EXPECT_EQ(harness.Frame() - musicAt, 50);
}
TEST_F(StageFrame, DrawBeginPinsTheBackdropAndMovesTheFarLayerByHalfAndPointSevenSeven)
{
    // The names passed to the boot are the built-ins whose calls are read back below through
    // harness.Calls.
    BootStage01({"layer_x", "layer_y", "tilemap_x", "tilemap_y"});
    HoldPlayer(1000, 900);
    Step(5);
    const int32_t camera = Game_Builtin(Instance("stage01_task"), BV_view_camera, 0).Int();
    const double vx = harness.Call("camera_get_view_x", {camera}).real;
    const double vy = harness.Call("camera_get_view_y", {camera}).real;
    const double backdrop = harness.Call("layer_get_id", {"Background"}).real;
    // The tilemap calls take the tilemap's own id, so the layer is looked up by name first and its
    // tilemap from that.
    const double far =
        harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"tile_map3"})}).real;
    // The last frame's calls: one of each, after the view took its place.
    struct Case
    {
        const char* builtin;
        double target;
        double value;
    };
    // With the view at 400, 500 the backdrop goes to 400, 500 and the far layer to 200, 385.
    for (const Case& c : {Case{"layer_x", backdrop, vx}, Case{"layer_y", backdrop, vy},
                          Case{"tilemap_x", far, vx / 2}, Case{"tilemap_y", far, vy * 0.77}})
    {
        std::vector<GameHarnessCall> last;
        // The record also holds calls of earlier frames, so only those of the current frame are
        // kept; exactly one must remain for each built-in.
        for (const GameHarnessCall& call : harness.Calls(c.builtin))
            if (call.frame == harness.Frame()) last.push_back(call);
        ASSERT_EQ(last.size(), 1u) << c.builtin;
        ASSERT_EQ(last[0].args.size(), 2u) << c.builtin;
        EXPECT_EQ(last[0].args[0], GameHarnessValue(c.target)) << c.builtin;
        EXPECT_EQ(last[0].args[1], GameHarnessValue(c.value)) << c.builtin;
    }
    // Drawing begins even while the game is paused.
    TapPause();
    Step();
    EXPECT_FALSE(harness.Calls("tilemap_y").empty());
    // Comparing the frame shows that the call was made in the paused step and is not left over
    // from an earlier one.
    EXPECT_EQ(harness.Calls("tilemap_y").back().frame, harness.Frame());
}
} // namespace
#endif
