// Stage 04's scenes in its room: the boss arena's entry (arrival, walk-in, the first dialogue
// and the player's reaction to its line, the figure fading in, the second dialogue, the first
// fight) and its skipped form after an earlier fight; the second fight; the fight camera; the
// end scene up to the ending room; the white backdrop; area "d"'s story event; the title, the
// music and the exits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestStage04.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Shared ground for the scene tests: short ways into the arena, readers for the task's flags and
// the figure's fade, and the checks that the fight starts have in common. Tests that need the room
// prepared put a lambda into onStage04 before calling BootStage04, then enter areas with Enter04
// and hold the player at a spot while stepping.
class Stage04Scenes : public TestStage04
{
  public:
    // Runs the message script directly, so a test can begin a dialogue without playing the boss or
    // figure step that would open it.
    void Open(const char* id) { Game_Script(psl_Script_message_create, Input(), Input(), id); }
    // Into the arena from the start area, the title and the scene's progress as given.
    void BootIntoArena(double x)
    {
        // The title test below sees 216 stored once the title has run. It is set up front here
        // because the title uses patapata_anim_j too, and ExpectFightCaption accepts exactly one
        // instance of it.
        onStage04 = [this] { SetProgress(216, "1"); };
        BootStage04();
        // ASSERT macros return from the function they stand in, so this helper has to be void, and
        // a failed entry ends the helper rather than the test that called it.
        ASSERT_TRUE(Enter04(START));
        ASSERT_TRUE(Enter04({"x", x, ARENA.y}));
    }
    // Boots with the arena's scene done (progress 216 and 226), and notsave as given unless -1.
    void BootWithTheArenaSceneDone(int notsave = -1)
    {
        onStage04 = [this, notsave]
        {
            SetProgress(216, "1");
            SetProgress(226, "1");
            // With -1 the global is left as the boot made it. The tests that want the second fight
            // already marked pass 6.
            if (notsave != -1) harness.SetGlobal("notsave", notsave);
        };
        BootStage04();
    }
    // True only for exactly 1. A member that counts on, such as ivent_bool01c running to 10, reads
    // false after its first step, so such counters are read with Task04Real instead.
    bool Flag(const char* name) { return Task04(name) == GameHarnessValue(1); }
    // The throne figure's fade (0 while nothing has set it).
    double Alpha() { return Game_FirstVarOr(OBJ_stone_gyokuza_ob, VAR_tesvi_alpha, 0).Real(); }

    // The fight start's caption, in the view's centre.
    void ExpectFightCaption()
    {
        // The gauge's xx and yy give the view's top left corner. With the view at (1000, 600) the
        // caption is wanted within 1 of (1320, 780).
        const auto captions = InstancesOf("patapata_anim_j");
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_NEAR(captions[0].x, harness.Get("gauge", "xx").real + 320, 1);
        EXPECT_NEAR(captions[0].y, harness.Get("gauge", "yy").real + 180, 1);
        EXPECT_EQ(captions[0].depth, -1000);
        EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("開始"));
        EXPECT_EQ(harness.Get("patapata_anim_j", "anim_len"), GameHarnessValue(15));
        EXPECT_EQ(harness.Get("patapata_anim_j", "timer"), GameHarnessValue(60));
        EXPECT_EQ(harness.Get("gauge", "boss_mode"), GameHarnessValue(1));
        EXPECT_EQ(harness.Get("gauge", "audio_name_true"), GameHarnessValue(1));
    }
    // Checks everything the first fight's start leaves behind, for the entry with dialogues and
    // the skipped one alike. The expected marker is a parameter because a start that finds 6 keeps
    // it, while the other entries end with 5.
    void ExpectFirstFightStarted(double notsave)
    {
        EXPECT_TRUE(Flag("ivent_bool01f"));
        EXPECT_EQ(harness.Get("gauge", "flash_effect"), GameHarnessValue(1));
        // The arena's pieces are told to move through their own move_on. Each instance of a kind
        // is checked, however many there are, and a kind without instances adds no check.
        for (const char* piece :
             {"boss_cloud_ob", "stone_ob", "stone_gyokuza_ob", "stage04_mist_lastback2", "boss_dark_ob"})
            for (const Made& m : InstancesOf(piece))
                EXPECT_EQ(Game_VarOf(m.id, VAR_move_on).Real(), 1) << piece;
        EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss04"));
        EXPECT_EQ(harness.GetGlobal("notsave"), GameHarnessValue(notsave));
        const auto blocks = InstancesOf("boss_brock_ob");
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].x, 1952);
        EXPECT_EQ(blocks[0].y, 640);
        EXPECT_EQ(blocks[0].depth, 0);
        ExpectFightCaption();
    }
};

// The letters after ivent_bool01 follow the scene: a ends the walk, b and the step counter c
// belong to the reaction, d ends the first dialogue and lets the fade run, e marks the fade done
// and f the fight started. Each part here relies on the state the one before it left, so the order
// of the steps matters.
TEST_F(Stage04Scenes, TheArenaEntryWalksInTalksFadesTheFigureInAndStartsTheFirstFight)
{
    // 1300 lies right of 1280, so the camera still follows at entry and v_scrollx takes the
    // player's own x.
    BootIntoArena(1300);
    // Arrival.
    EXPECT_TRUE(Flag("ivent_bool01"));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(1));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));
    // The walk-in: the camera follows right of x 1280, the player walks left down to x 1150.
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(1300));
    EXPECT_EQ(harness.Get("input_task", "v_button_left"), GameHarnessValue(1));
    // At x 1280 itself the camera no longer follows.
    StepAt(1280, ARENA.y);
    // 1300 is the value left from the step before. Had the camera still followed, it would read
    // 1280 here and 1200 after the next step.
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(1300));
    StepAt(1200, ARENA.y);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(1300));
    EXPECT_EQ(harness.Get("input_task", "v_button_left"), GameHarnessValue(1));
    EXPECT_FALSE(Flag("ivent_bool01a"));
    EXPECT_EQ(Alpha(), 0) << "no fading before the dialogues";
    // Cleared by hand: a walk still going on would press the button again in the next step, so the
    // 0 found after it shows that the walk has ended at x 1150.
    harness.Set("input_task", "v_button_left", 0);
    StepAt(1150, ARENA.y);
    EXPECT_TRUE(Flag("ivent_bool01a"));
    EXPECT_EQ(harness.Get("input_task", "v_button_left"), GameHarnessValue(0)) << "arrived: no more walking";
    EXPECT_EQ(BoxMessage(), "#s40");

    // The dialogue's line sets the player's reaction going: she turns at its first step and
    // changes her look at its tenth.
    ASSERT_TRUE(RunHeldAt(
        1150, ARENA.y, [&] { return Task04Real("ivent_bool01c") == 1; }, 300, "the reaction"));
    // ivent_bool01c counts the reaction's steps from 1. Stopping at exactly 1 and then at exactly
    // 10 lets the looks be checked in the steps that set them.
    EXPECT_TRUE(Flag("ivent_bool01b"));
    EXPECT_EQ(harness.Get("player", "player_dir"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(23));
    ASSERT_TRUE(RunHeldAt(
        1150, ARENA.y, [&] { return Task04Real("ivent_bool01c") == 10; }, 20, "the reaction's tenth step",
        false));
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(68));

    // The dialogue's end: the figure fades in by a hundredth a step, then the second dialogue.
    ASSERT_TRUE(RunHeldAt(
        1150, ARENA.y, [&] { return Flag("ivent_bool01d"); }, 300, "the end of #s40"));
    // The first dialogue's end and the finished fade are separate marks; between them only the
    // figure's alpha moves.
    EXPECT_FALSE(Flag("ivent_bool01e"));
    // Read first and compared with the next step, so the check needs no assumption about how many
    // fade steps have already run. From 0 to 1 takes about a hundred steps, which fits the limit
    // of 200 below.
    const double alpha = Alpha();
    StepAt(1150, ARENA.y);
    EXPECT_NEAR(Alpha(), alpha + 0.01, 1e-9);
    ASSERT_TRUE(RunHeldAt(
        1150, ARENA.y, [&] { return Flag("ivent_bool01e"); }, 200, "the figure faded in"));
    // The tolerance is wider than for the single step above, because adding 0.01 a hundred times
    // collects rounding errors and need not give exactly 1.
    EXPECT_NEAR(Alpha(), 1, 1e-5);
    EXPECT_EQ(BoxMessage(), "#s41");
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent02"));
    EXPECT_FALSE(Flag("ivent_bool01f"));

    // Its end starts the first fight.
    ASSERT_TRUE(RunHeldAt(
        1150, ARENA.y, [&] { return Flag("ivent_bool01f"); }, 300, "the first fight"));
    // This entry began without an earlier fight, and the start itself has set the marker to 5.
    ExpectFirstFightStarted(5);
    // Once.
    StepAt(1150, ARENA.y, 3);
    EXPECT_EQ(CountOf("boss_brock_ob"), 1);
}

// After an earlier fight the dialogues are skipped: the figure fades in during the walk and
// the fight starts in the step the player reaches x 1150; the marker stays 6 once it is 6.
class Stage04SkippedEntry : public Stage04Scenes, public ::testing::WithParamInterface<int>
{
};

// Enters at x 1200, which is inside the walk: left of 1280, where the camera stops following, and
// still right of 1150, where the walk ends.
TEST_P(Stage04SkippedEntry, TheFightStartsAtTheEndOfTheWalk)
{
    const int notsave = GetParam();
    onStage04 = [this, notsave]
    {
        SetProgress(216, "1");
        harness.SetGlobal("notsave", notsave);
    };
    BootStage04();
    ASSERT_TRUE(Enter04(START));
    ASSERT_TRUE(Enter04({"x", 1200, ARENA.y}));
    // The entry already includes one fade step, giving 0.01, and the single step after it gives
    // 0.02. In the full scene the fade is still 0 at this place.
    EXPECT_NEAR(Alpha(), 0.01, 1e-9);
    StepAt(1200, ARENA.y);
    EXPECT_NEAR(Alpha(), 0.02, 1e-9);
    EXPECT_FALSE(Flag("ivent_bool01f"));
    // 1100 is past the mark, so reaching x 1150 means being at it or left of it. The fight does
    // not wait for the fade: ivent_bool01e is raised here after only a few steps of 0.01.
    StepAt(1100, ARENA.y);
    EXPECT_TRUE(Flag("ivent_bool01a"));
    EXPECT_TRUE(Flag("ivent_bool01e"));
    // No dialogue box was opened on the way, neither #s40 nor #s41.
    EXPECT_EQ(BoxMessage(), "");
    ExpectFirstFightStarted(notsave);
}

// 5 is the marker the first fight's start leaves and 6 the one the second's leaves. Both have to
// skip the dialogues, and each must come out unchanged.
INSTANTIATE_TEST_SUITE_P(Notsave, Stage04SkippedEntry, ::testing::Values(5, 6));

TEST_F(Stage04Scenes, WithTheArenaSceneDoneNothingStartsOnEntry)
{
    BootWithTheArenaSceneDone();
    ASSERT_TRUE(Enter04(START));
    // 1100 is beyond the walk's end, so a scene that did run would raise the arrival flag as well
    // as the entry flag. With progress 226 set, both stay down.
    ASSERT_TRUE(Enter04({"x", 1100, ARENA.y}));
    StepAt(1100, ARENA.y, 5);
    EXPECT_FALSE(Flag("ivent_bool01"));
    EXPECT_FALSE(Flag("ivent_bool01a"));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(CountOf("boss_brock_ob"), 0);
}

// The start needs two things, the dialogue's end and the mark ivent_bool02a. This test supplies
// the dialogue first and the mark second; the next one does it the other way round.
TEST_F(Stage04Scenes, TheSecondFightStartsOnceTheBossHasComeAndItsDialogueEnded)
{
    BootWithTheArenaSceneDone();
    ASSERT_TRUE(Enter04(START));
    ASSERT_TRUE(Enter04(ARENA));
    // The boss's first entrance step turns the arena red.
    const int32_t boss = harness.Create("QVenemy_0_70", 1280, 500);
    Game_SetVarOn(boss, VAR_appearance_count, 1);
    StepAt(ARENA.x, ARENA.y);
    EXPECT_EQ(harness.Get("stone_gyokuza_ob", "red"), GameHarnessValue(1));
    // Its dialogue's end alone does not start it: the entrance's mark is wanted too.
    harness.Set("input_task", "ignore_A", 1);
    Open("#s47");
    ASSERT_TRUE(RunHeldAt(
        ARENA.x, ARENA.y, [&] { return Ended("#s47"); }, 300, "#s47"));
    // One more step after the dialogue's end gives the start its chance. The check that #s47 still
    // counts as ended then leaves the absent mark as the reason why ivent_bool02 stays down.
    StepAt(ARENA.x, ARENA.y);
    ASSERT_TRUE(Ended("#s47"));
    EXPECT_FALSE(Flag("ivent_bool02"));
    harness.Set("stage04_task", "ivent_bool02a", 1);
    // Zeroed just before the step, so a shake found afterwards comes from the fight's start and
    // not from the boss's entrance.
    harness.Set("scroll", "vertical_shake", 0);
    StepAt(ARENA.x, ARENA.y);
    EXPECT_TRUE(Flag("ivent_bool02"));
    EXPECT_NE(harness.Get("scroll", "vertical_shake").real, 0) << "the start shakes the view";
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss06"));
    EXPECT_EQ(harness.GetGlobal("notsave"), GameHarnessValue(6));
    // The start gives the controls back; ignore_A was 1 during the dialogue.
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
    ExpectFightCaption();
    // Once.
    harness.Set("input_task", "ignore_A", 1);
    // ignore_A was put back to 1 by hand. A second start would clear it again and add another
    // caption, so both are checked after two further steps.
    StepAt(ARENA.x, ARENA.y, 2);
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(CountOf("patapata_anim_j"), 1);
}

// The boss's other dialogue ends the entrance as well.
TEST_F(Stage04Scenes, TheSecondFightAlsoStartsAtTheEndOfTheBosssOtherDialogue)
{
    BootWithTheArenaSceneDone();
    ASSERT_TRUE(Enter04(START));
    ASSERT_TRUE(Enter04(ARENA));
    harness.Create("QVenemy_0_70", 1280, 500);
    // The mark is already there before the dialogue opens, so here the end of #s48 is the last
    // thing the start waits for.
    harness.Set("stage04_task", "ivent_bool02a", 1);
    harness.Set("input_task", "ignore_A", 1);
    Open("#s48");
    ASSERT_TRUE(RunHeldAt(
        ARENA.x, ARENA.y, [&] { return Flag("ivent_bool02"); }, 300, "the end of #s48"));
    EXPECT_TRUE(Ended("#s48"));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss06"));
    EXPECT_EQ(harness.GetGlobal("notsave"), GameHarnessValue(6));
}

TEST_F(Stage04Scenes, ThePromiseLineGivesTheStoryFigureItsNewLookAndTheDefeatedBossItsSmoke)
{
    BootWithTheArenaSceneDone();
    ASSERT_TRUE(Enter04(START));
    ASSERT_TRUE(Enter04(ARENA));
    const int32_t figure = harness.Create("tesvi_stage04_ivent", ARENA.x + 200, ARENA.y);
    const int32_t defeated = harness.Create("QVdestroy_0_60", ARENA.x + 300, ARENA.y);
    ASSERT_NE(figure, NOONE);
    ASSERT_NE(defeated, NOONE);
    // The look is read beforehand and must differ from 494; otherwise the wait below would be over
    // at once without the dialogue's line having done anything.
    const double look = harness.Call("variable_instance_get", {figure, "sprite_index"}).real;
    ASSERT_NE(look, 494);
    harness.Set("input_task", "ignore_A", 1);
    Open("#s45");
    ASSERT_TRUE(RunHeldAt(
        ARENA.x, ARENA.y,
        [&] { return harness.Call("variable_instance_get", {figure, "sprite_index"}).real == 494; }, 600,
        "the promise line"));
    // The same line of the dialogue also raises kemuri on the defeated boss, so it is checked as
    // soon as the figure's look has changed.
    EXPECT_EQ(Game_VarOf(defeated, VAR_kemuri).Real(), 1);
}

TEST_F(Stage04Scenes, WithTheSecondFightMarkedTheFightStartsWithoutItsDialogue)
{
    // With notsave at 6 no dialogue is opened in this test at all. Only the entrance's mark is
    // still required, which the two steps below show, one without it and one with it.
    BootWithTheArenaSceneDone(6);
    ASSERT_TRUE(Enter04(ARENA));
    harness.Create("QVenemy_0_70", 1280, 500);
    StepAt(ARENA.x, ARENA.y);
    EXPECT_FALSE(Flag("ivent_bool02")) << "not before the boss's entrance mark";
    harness.Set("stage04_task", "ivent_bool02a", 1);
    StepAt(ARENA.x, ARENA.y);
    EXPECT_TRUE(Flag("ivent_bool02"));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss06"));
}

TEST_F(Stage04Scenes, TheChineseReleaseGetsItsOwnFightCaption)
{
    BootWithTheArenaSceneDone(6);
    ASSERT_TRUE(Enter04(ARENA));
    harness.Create("QVenemy_0_70", 1280, 500);
    harness.Set("stage04_task", "ivent_bool02a", 1);
    // Set when the room is already running, right before the step that starts the fight: the
    // caption's text is picked at the start and not at boot.
    harness.SetGlobal("steam_china", 1);
    StepAt(ARENA.x, ARENA.y);
    ASSERT_TRUE(Flag("ivent_bool02"));
    ASSERT_EQ(CountOf("patapata_anim_j"), 1);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("开始"));
    harness.SetGlobal("steam_china", 0);
}

// What the fight camera frames, by what is there.
struct Stage04CameraCase
{
    const char* name;
    std::vector<std::pair<const char*, double>> present; // object and x
    // Names from present only; a name that is not there has no instance to raise the flag on.
    std::vector<const char*> watching;                   // those with camera_vs raised
    double framedX;                                      // NaN: nothing framed
};

TEST_F(Stage04Scenes, TheFightCameraFramesTheBossOrTheDefeatSequence)
{
    // NaN compares unequal even to itself, so the loop has to ask std::isnan and not compare with
    // this value.
    const double none = std::nan("");
    // The cases fix who wins when several are there. Of two defeats the second is framed, at 1600
    // and not 1400. A second boss displaces the first defeat even while it is not watching, and
    // then nothing is framed. A defeat needs no camera_vs, a boss does.
    const Stage04CameraCase cases[] = {
        {"first boss watching", {{"QVenemy_0_60", 1500}}, {"QVenemy_0_60"}, 1500},
        {"first boss not watching", {{"QVenemy_0_60", 1500}}, {}, none},
        {"first defeat", {{"QVdestroy_0_60", 1400}}, {}, 1400},
        {"both defeats", {{"QVdestroy_0_60", 1400}, {"QVdestroy_0_70", 1600}}, {}, 1600},
        {"second boss not watching", {{"QVdestroy_0_60", 1400}, {"QVenemy_0_70", 1700}}, {}, none},
        {"second boss watching", {{"QVdestroy_0_60", 1400}, {"QVenemy_0_70", 1700}}, {"QVenemy_0_70"}, 1700},
    };
    BootWithTheArenaSceneDone();
    ASSERT_TRUE(Enter04(START));
    const double px = START.x;
    for (const Stage04CameraCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> made;
        for (const auto& [object, x] : c.present)
        {
            const int32_t id = harness.Create(object, x, 500);
            // Lowered explicitly, so that whether a boss watches depends on the case and not on
            // what its creation set.
            Game_SetVarOn(id, VAR_camera_vs, 0);
            // The names are compared as strings, because comparing two const char pointers would
            // compare addresses.
            for (const char* w : c.watching)
                if (std::string(w) == object) Game_SetVarOn(id, VAR_camera_vs, 1);
            made.push_back(id);
        }
        harness.Set("scroll", "scroll_mode", 1);
        // A value no case would produce. If it survives the step, the camera framed nothing, and a
        // result from the case before cannot pass for this one's.
        harness.Set("scroll", "v_scrollx", 12345);
        harness.Set("scroll", "wall_mode", 0);
        StepAt(px, START.y);
        if (std::isnan(c.framedX))
        {
            EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(12345));
            EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(0));
        }
        else
        {
            // The camera aims halfway between the player and what it frames: for a player at 1000
            // and a boss at 1500 that would be 1250. wall_mode goes up together with it.
            EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue((px + c.framedX) / 2));
            EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(1));
        }
        // What this case made must go before the next one; a second boss left behind would outrank
        // a first boss or a first defeat.
        for (int32_t id : made)
            harness.Destroy(id);
    }
}

TEST_F(Stage04Scenes, TheEndSceneBringsTheFigureItsParticlesTheWhiteOutAndTheEndingRoom)
{
    BootWithTheArenaSceneDone();
    ASSERT_TRUE(Enter04(START));
    // Both functions are recorded from here on, so sounds and room changes can be counted by their
    // calls.
    ASSERT_TRUE(harness.Record("audio_play_sound"));
    ASSERT_TRUE(harness.Record("room_goto"));
    // The defeat sequence right of the player: the figure faces left.
    const int32_t defeat = harness.Create("QVdestroy_0_70", START.x + 100, 800);
    // It lies in its rest, past its caption and its own dialogue: beside the player on her side
    // towards the arena's middle, that is on her right.
    Game_SetVarOn(defeat, VAR_count, 755);
    Game_SetVarOn(defeat, VAR_bomb_count2, 24);
    Game_SetVarOn(defeat, VAR_interval, 1);
    Game_SetVarOn(defeat, VAR_drop, 1);
    Game_SetVarOn(defeat, VAR_landing_count, 400);
    harness.Set("input_task", "ignore_A", 1);
    Open("#s52");
    // Filled inside the predicate, so they hold the view as it was when ivent_bool03a was first
    // seen raised, which is the view the figure's place is worked out from.
    double vx = 0, vy = 0;
    ASSERT_TRUE(RunHeldAt(
        START.x, START.y,
        [&]
        {
            vx = harness.Get("gauge", "xx").real;
            vy = harness.Get("gauge", "yy").real;
            return Flag("ivent_bool03a");
        },
        300, "#s52"));
    const auto figures = InstancesOf("drusk_stage04_ivent");
    ASSERT_EQ(figures.size(), 1u);
    // 320 is half the view's width, so its right edge is at 640 and the figure appears 64 beyond
    // it, out of sight, at half the view's height.
    EXPECT_EQ(figures[0].x, vx + 704);
    EXPECT_EQ(figures[0].y, vy + 180);
    EXPECT_EQ(figures[0].depth, harness.Get("player", "depth").real);
    EXPECT_EQ(Game_BuiltinOf(figures[0].id, BV_image_xscale).Real(), -1);
    const int32_t figure = figures[0].id;
    // It comes once.
    StepAt(START.x, START.y, 2);
    EXPECT_EQ(CountOf("drusk_stage04_ivent"), 1);

    // The figure's dialogue ends: its timed part starts.
    ASSERT_TRUE(RunHeldAt(
        START.x, START.y, [&] { return BoxMessage() == ""; }, 300, "#s52 closed"));
    // Opened only after the first box has closed. The figure's own opening of this dialogue is not
    // waited for.
    Open("#s53");
    ASSERT_TRUE(RunHeldAt(
        START.x, START.y, [&] { return Flag("ivent_bool03b"); }, 300, "#s53"));
    // The counter is at 1 in the step that raises ivent_bool03b; the changes at 120 and 170 are
    // counted from there.
    EXPECT_EQ(Task04("ivent_bool03c"), GameHarnessValue(1));
    EXPECT_EQ(Game_BuiltinOf(figure, BV_sprite_index).Real(), 459);
    // Drops the sounds recorded during the dialogues, so that exactly one call is left to find at
    // step 120.
    harness.ClearCalls();
    ASSERT_TRUE(RunHeldAt(
        START.x, START.y, [&] { return Task04Real("ivent_bool03c") == 120; }, 200, "step 120", false));
    EXPECT_EQ(Game_BuiltinOf(figure, BV_sprite_index).Real(), 460);
    const auto particles = InstancesOf("particle_straight");
    ASSERT_EQ(particles.size(), 7u);
    const double fx = Game_BuiltinOf(figure, BV_x).Real();
    const double fy = Game_BuiltinOf(figure, BV_y).Real();
    for (const Made& p : particles)
    {
        // Made at (x + 16, y - 5) of a left-facing figure, moving right by 1 to 6 (one step on).
        const double xv = Game_VarOf(p.id, VAR_x_velo).Real();
        const double yv = Game_VarOf(p.id, VAR_y_velo).Real();
        EXPECT_GE(xv, 1);
        EXPECT_LE(xv, 6);
        EXPECT_GE(yv, -4);
        EXPECT_LE(yv, 4);
        EXPECT_EQ(p.depth, Game_BuiltinOf(figure, BV_depth).Real() - 5);
        // One step of 1 to 6 to the right puts a particle between 17 and 22 from the figure's x,
        // which the 8 around 16 covers. Up and down it is at most 4, within the 6 allowed.
        EXPECT_NEAR(p.x, fx + 16, 8);
        EXPECT_NEAR(p.y, fy - 5, 6);
    }
    auto sounds = harness.Calls("audio_play_sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args.at(0), GameHarnessValue(140));

    // Emptied again, so the single sound below belongs to steps 121 to 170.
    harness.ClearCalls();
    ASSERT_TRUE(RunHeldAt(
        START.x, START.y, [&] { return Task04Real("ivent_bool03c") == 170; }, 100, "step 170", false));
    sounds = harness.Calls("audio_play_sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args.at(0), GameHarnessValue(127));
    EXPECT_EQ(Game_VarOf(defeat, VAR_white_out).Real(), 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    // Step 170 only begins the white-out. The room must not change until the defeat sequence's
    // white_count is far enough.
    EXPECT_TRUE(harness.Calls("room_goto").empty());

    // The white-out done: to the ending room at its first entry point.
    Game_SetVarOn(defeat, VAR_white_count, 500);
    // The count was set to 500 by hand instead of being waited for, so one step is enough for the
    // change of room.
    StepAt(START.x, START.y);
    const auto gotos = harness.Calls("room_goto");
    ASSERT_EQ(gotos.size(), 1u);
    EXPECT_EQ(gotos[0].args.at(0), GameHarnessValue(13));
    EXPECT_EQ(harness.GetGlobal("mapchange_pos"), GameHarnessValue(0));
}

// The scene reaches into two other instances, the defeat sequence and the figure. Here the first
// is never made and the second is destroyed midway, and the timed part has to get past both of its
// moments all the same.
TEST_F(Stage04Scenes, TheEndSceneWithoutTheDefeatSequenceOrTheFigureRunsOnWithoutAnError)
{
    BootWithTheArenaSceneDone();
    ASSERT_TRUE(Enter04(START));
    harness.Set("input_task", "ignore_A", 1);
    Open("#s52");
    ASSERT_TRUE(RunHeldAt(
        START.x, START.y, [&] { return Flag("ivent_bool03a"); }, 300, "#s52"));
    // No defeat sequence to face: the figure faces right.
    const auto figures = InstancesOf("drusk_stage04_ivent");
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(Game_BuiltinOf(figures[0].id, BV_image_xscale).Real(), 1);
    harness.Destroy(figures[0].id);
    ASSERT_TRUE(RunHeldAt(
        START.x, START.y, [&] { return BoxMessage() == ""; }, 300, "#s52 closed"));
    Open("#s53");
    ASSERT_TRUE(RunHeldAt(
        START.x, START.y, [&] { return Flag("ivent_bool03b"); }, 300, "#s53"));
    // 171 is one past the last timed change, so steps 120 and 170 have both run without the
    // instances they work on.
    ASSERT_TRUE(RunHeldAt(
        START.x, START.y, [&] { return Task04Real("ivent_bool03c") == 171; }, 200, "step 171", false));
    EXPECT_EQ(CountOf("particle_straight"), 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    // With no defeat sequence there is no white_count to reach 500, and the room stays.
    EXPECT_EQ(harness.Room(), STAGE04_ROOM);
}

// The parameter tells whether area "d"'s story event counts as seen.
class Stage04WhiteBack : public Stage04Scenes, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Stage04WhiteBack, GoesInTheFirstStepsOnlyOnceTheStoryEventIsSeen)
{
    const bool seen = GetParam();
    onStage04 = [this, seen]
    {
        // 229 is the progress that the event in area "d" stores when it starts.
        if (seen) SetProgress(229, "1");
        harness.Create("stage04_back_w_ob", 0, 0);
    };
    BootStage04();
    Step(2);
    EXPECT_EQ(CountOf("stage04_back_w_ob"), seen ? 0 : 1);
    // Made for the fifth counted step or later, it stays.
    ASSERT_TRUE(harness.RunUntil([&] { return Task04Real("room_count") == 4; }, 5, "four counted steps"));
    // The counter stands at 4, so the next step is the fifth and no longer removes anything. With
    // the event seen, the first backdrop is gone and this one stays, which makes 1; unseen, both
    // stay, which makes 2.
    harness.Create("stage04_back_w_ob", 0, 0);
    Step();
    EXPECT_EQ(CountOf("stage04_back_w_ob"), seen ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(StoryEvent, Stage04WhiteBack, ::testing::Bool());

TEST_F(Stage04Scenes, AreaDsStoryEventStartsOnceLeftOfX1648AndItsCameraFollowsTheMidpoint)
{
    onStage04 = [this] { SetProgress(216, "1"); };
    BootStage04();
    ASSERT_TRUE(Enter04(START));
    // A known piece of music, so that the "1" found after the event's start must come from the
    // event.
    harness.SetGlobal("music_play", "bgm04");
    // Right of x 1648 in area "d": nothing.
    ASSERT_TRUE(Enter04({"d", 1700, AREA_D.y}));
    EXPECT_EQ(CountOf("tesvi_stage04_ivent_2"), 0);
    StepAt(1648, AREA_D.y);
    EXPECT_EQ(CountOf("tesvi_stage04_ivent_2"), 0) << "not at x 1648 itself";
    // The limit is strict: 1648 itself did nothing, and 1600 is the first place here that is left
    // of it.
    StepAt(1600, AREA_D.y);
    const auto events = InstancesOf("tesvi_stage04_ivent_2");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].x, 2048);
    EXPECT_EQ(events[0].y, 3122);
    EXPECT_EQ(events[0].depth, 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));
    EXPECT_EQ(Progress(229), GameHarnessValue("1"));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("player", "player_dir"), GameHarnessValue(-1));
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(1));
    // The camera: the midpoint while the figure asks and the camera is not locked.
    harness.Set("scroll", "v_scrollx", 12345);
    StepAt(1600, AREA_D.y);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(12345));
    Game_SetVarOn(events[0].id, VAR_camera_vs, 1);
    StepAt(1600, AREA_D.y);
    // With the player at 1600 and the figure at 2048 the camera goes to 1824.
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue((1600 + 2048) / 2.0));
    // camera_vs is still 1 on the figure, so this shows that the lock outweighs its request.
    harness.Set("stage04_task", "window_lock", 1);
    harness.Set("scroll", "v_scrollx", 12345);
    StepAt(1600, AREA_D.y);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(12345));
    // Once per save: gone, it is not made again.
    harness.Destroy(events[0].id);
    StepAt(1600, AREA_D.y, 2);
    EXPECT_EQ(CountOf("tesvi_stage04_ivent_2"), 0);
}

TEST_F(Stage04Scenes, TheTitleShowsAtStep60AndIsStoredAt300TheMusicStartsAt10)
{
    BootStage04();
    ASSERT_TRUE(harness.RunUntil([&] { return Task04Real("room_count") == 10; }, 20, "step 10"));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm04"));
    ASSERT_TRUE(harness.RunUntil([&] { return Task04Real("room_count") == 60; }, 60, "step 60"));
    const auto captions = InstancesOf("patapata_anim_j");
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("終焉の摩天楼"));
    EXPECT_EQ(harness.Get("patapata_anim_j", "anim_len"), GameHarnessValue(30));
    EXPECT_EQ(harness.Get("patapata_anim_j", "timer"), GameHarnessValue(180));
    // Showing and storing are apart: at step 60 the caption is up but 216 is not yet 1.
    EXPECT_NE(Progress(216), GameHarnessValue("1"));
    ASSERT_TRUE(harness.RunUntil([&] { return Task04Real("room_count") == 300; }, 260, "step 300"));
    EXPECT_EQ(Progress(216), GameHarnessValue("1"));
}

TEST_F(Stage04Scenes, EachExitStartsTheFadeToItsRoom)
{
    struct Case
    {
        double x;
        double y;
        int room;
        int entry;
    };
    BootStage04();
    // Each case gives the exit's position, the room it leads to and the entry point used there.
    for (const Case& c : {Case{2623, 3105, 8, 1}, Case{1214, 3776, 6, 2}})
    {
        SCOPED_TRACE("exit at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        // Both exits are tried in one running room, so the fade, the target room, the controls and
        // the entry point left by the first are reset. Without this the second could pass on the
        // first one's values, or start with the fade already on.
        harness.Set("stage_task", "blackfade", 0);
        harness.Set("stage_task", "goto_room", -1);
        harness.Set("input_task", "ignore_A", 0);
        harness.SetGlobal("mapchange_pos", -1);
        // The player is placed 20 right of the listed x, so the first exit is tried at 2643.
        StepAt(c.x + 20, c.y);
        EXPECT_EQ(harness.Get("stage_task", "blackfade"), GameHarnessValue(1));
        EXPECT_EQ(harness.Get("stage_task", "goto_room"), GameHarnessValue(c.room));
        EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("3"));
        EXPECT_EQ(harness.GetGlobal("mapchange_pos"), GameHarnessValue(c.entry));
        EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    }
}
} // namespace
#endif
