// The pause screen of the pause-map object in stage 01's room, paused and driven with keys
// through the window's intake: the ten opening and closing steps with the caption rising under
// the view, the panel's phase and the chains' loop, the warp gate's hold on the counters, the
// menu's cursor with its wrap, caption text (also on reopening) and easing, and the three
// entries: "back" resumes, "edit" runs the options screen over the pause screen, "exit" asks
// and leaves to the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestPauseScreen.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PauseScreenStep : public TestPauseScreen
{
  protected:
    // The recorded instance_create_depth calls that made a caption, and those of one frame.
    std::vector<GameHarnessCall> PauseCaptionsMade(int64_t frame = -1)
    {
        std::vector<GameHarnessCall> made;
        const double index = harness.ObjectIndex("patapata_anim_s");
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args.size() == 4 && call.args[3].real == index && (frame < 0 || call.frame == frame))
                made.push_back(call);
        return made;
    }
    // The pause screen's own sounds (cursor and confirm) played so far, in order.
    std::vector<double> PauseSounds()
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.args.at(0).real == 112 || call.args.at(0).real == 116)
                sounds.push_back(call.args[0].real);
        return sounds;
    }
    double PauseViewX()
    {
        const double camera = Game_Builtin(Instance("scroll"), BV_view_camera, 0).Real();
        return harness.Call("camera_get_view_x", {camera}).real;
    }
    double PauseViewY()
    {
        const double camera = Game_Builtin(Instance("scroll"), BV_view_camera, 0).Real();
        return harness.Call("camera_get_view_y", {camera}).real;
    }
    // How many times the map surface was made the drawing target (a repaint) in the frame.
    int MapRepaints(int64_t frame)
    {
        int n = 0;
        const double surface = ScrollReal("map_surf");
        for (const GameHarnessCall& call : harness.Calls("surface_set_target"))
            n += call.frame == frame && call.args.at(0).real == surface;
        return n;
    }
    std::string CaptionText() { return harness.Get("patapata_anim_s", "set_string").text; }
    double StageTask(const char* variable) { return harness.Get("stage_task", variable).real; }
};

TEST_F(PauseScreenStep, OpensOverTenStepsWithTheCaptionRisingAndClosesOverTenMore)
{
    BootPauseScreen({"instance_create_depth", "surface_set_target"});
    Step(30);
    ASSERT_EQ(Count("patapata_anim_s"), 0);
    // The map surface as an earlier opening leaves it: painted, no repaint due.
    SetScroll("surf_true", 1);
    const double cameraX = ScrollReal("v_scrollx");
    const double cameraY = ScrollReal("v_scrolly");
    const double depth = ScrollReal("depth");

    const int64_t first = PauseAndWaitFirstStep();
    ASSERT_EQ(ScrollReal("pause_count"), 1);
    // The caption is made at the camera point, then placed under the view in the same step.
    const std::vector<GameHarnessCall> born = PauseCaptionsMade(first);
    ASSERT_EQ(born.size(), 1u);
    EXPECT_EQ(born[0].args[0].real, cameraX + 320 + 147);
    EXPECT_EQ(born[0].args[1].real, cameraY + 360 + 32 - 8);
    EXPECT_EQ(born[0].args[2].real, depth - 10);
    EXPECT_EQ(CaptionText(), "back");
    EXPECT_EQ(harness.Get("patapata_anim_s", "skip"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("patapata_anim_s", "anim_len"), GameHarnessValue(0));
    // The map surface was marked stale and so repainted in this frame's draw.
    EXPECT_EQ(MapRepaints(first), 1);

    // Each opening step: one more count, the caption 8 pixels higher, the chains sliding in and
    // their loop running (9, 18, 9, ... as it ran while closed) until they are in, the panel's
    // phase starting only once open.
    double chain = ScrollReal("chain");
    ASSERT_TRUE(chain == 9 || chain == 18) << chain;
    for (int n = 1; n <= 10; ++n)
    {
        if (n > 1) Step();
        SCOPED_TRACE("opening step " + std::to_string(n));
        EXPECT_EQ(ScrollReal("pause_count"), n);
        EXPECT_EQ(ScrollReal("pause_count2"), 2 * n);
        EXPECT_EQ(ScrollReal("pause_count3"), 20 - 2 * n);
        if (n > 1 && n < 10) chain = chain == 9 ? 18 : 9;
        EXPECT_EQ(ScrollReal("chain"), chain);
        EXPECT_EQ(ScrollReal("pause_count4"), n == 10 ? 9 : 0);
        EXPECT_EQ(Count("patapata_anim_s"), 1);
        EXPECT_EQ(MapRepaints(harness.Frame()), n == 1 ? 1 : 0);
        EXPECT_EQ(harness.Get("patapata_anim_s", "x").real, PauseViewX() + 320 + 146);
        EXPECT_EQ(harness.Get("patapata_anim_s", "y").real, PauseViewY() + 360 + 32 - 8 * n);
    }
    EXPECT_EQ(PauseCaptionsMade().size(), 1u);
    // Open: the count holds, the caption stands 48 pixels above the view's bottom, the phase
    // climbs by 9 to 90 and the chains keep still once slid in.
    for (int k = 2; k <= 12; ++k)
    {
        Step();
        EXPECT_EQ(ScrollReal("pause_count"), 10);
        EXPECT_EQ(ScrollReal("pause_count4"), k <= 10 ? 9 * k : 90);
        EXPECT_EQ(ScrollReal("chain"), chain);
    }
    EXPECT_EQ(harness.Get("patapata_anim_s", "y").real, PauseViewY() + 360 - 48);

    // Closing: 9 down to 0, a caption made again as the count passes 1 and gone at 0 with the
    // first one; the phase slides back once closed.
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
    ASSERT_TRUE(
        harness.RunUntil([&] { return ScrollReal("pause_count") <= 9; }, 5, "the first closing step"));
    for (int n = 9; n >= 0; --n)
    {
        if (n < 9) Step();
        SCOPED_TRACE("closing step " + std::to_string(n));
        EXPECT_EQ(ScrollReal("pause_count"), n);
        EXPECT_EQ(ScrollReal("pause_count2"), 0);
        EXPECT_EQ(ScrollReal("pause_count3"), 2 * (10 - n));
        EXPECT_EQ(Count("patapata_anim_s"), n == 1 ? 2 : n == 0 ? 0 : 1);
        EXPECT_EQ(MapRepaints(harness.Frame()), n == 1 ? 1 : 0);
    }
    EXPECT_EQ(PauseCaptionsMade().size(), 2u);
    EXPECT_EQ(ScrollReal("pause_count4"), 81);
    Step(20);
    EXPECT_EQ(ScrollReal("pause_count"), 0);
    EXPECT_EQ(ScrollReal("pause_count4"), 0);
    EXPECT_EQ(ScrollReal("pause_count3"), 20);
    EXPECT_EQ(Count("patapata_anim_s"), 0);
}

TEST_F(PauseScreenStep, TheMenuTakesNoInputUntilTheScreenIsOpen)
{
    BootPauseScreen();
    Step(30);
    PauseAndWaitFirstStep();
    MenuTap(KEY_DOWN);
    ASSERT_LT(ScrollReal("pause_count"), 10);
    EXPECT_EQ(ScrollReal("under_select"), 0);
    // A press in the step that brings the screen to its last opening count is not taken yet.
    harness.RunUntil([&] { return ScrollReal("pause_count") >= 8; }, 12, "one step before the last opening step");
    ASSERT_EQ(ScrollReal("pause_count"), 8);
    Tap(KEY_DOWN);
    ASSERT_EQ(ScrollReal("pause_count"), 9);
    EXPECT_EQ(ScrollReal("under_select"), 0);
    harness.RunUntil([&] { return ScrollReal("pause_count") >= 10; }, 12, "the open pause screen");
    Step(2); // the press above has gone
    MenuTap(KEY_DOWN);
    EXPECT_EQ(ScrollReal("under_select"), 1);
    // Closing: the menu ignores input from the first closing step.
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
    ASSERT_TRUE(
        harness.RunUntil([&] { return ScrollReal("pause_count") <= 9; }, 5, "the first closing step"));
    MenuTap(KEY_DOWN);
    EXPECT_EQ(ScrollReal("under_select"), 1);
}

// Without a warp gate the step leaves the counters: the screen neither opens nor closes.
TEST_F(PauseScreenStep, WithoutAGateTheScreenNeitherOpensNorCloses)
{
    BootPauseScreen();
    Step(30);
    harness.Destroy(harness.FirstInstance("warp"));
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
    Step(12);
    ASSERT_EQ(InputReal("pause"), 1);
    EXPECT_EQ(ScrollReal("pause_count"), 0);
    EXPECT_EQ(ScrollReal("pause_count3"), 20);
    EXPECT_EQ(Count("patapata_anim_s"), 0);

    // A gate again: the screen opens; taken away while open, resuming leaves it open.
    harness.Create("warp", 1216, 936);
    Step(12);
    ASSERT_EQ(ScrollReal("pause_count"), 10);
    harness.Destroy(harness.FirstInstance("warp"));
    MenuTap(KEY_PAUSE);
    ASSERT_EQ(InputReal("pause"), 0);
    Step(12);
    EXPECT_EQ(ScrollReal("pause_count"), 10);
    EXPECT_EQ(Count("patapata_anim_s"), 1);
}

// While the gate's map selection is on, the gate drives the counters: this step leaves them,
// makes no caption and its menu takes no input.
TEST_F(PauseScreenStep, WithTheGatesMapOnTheCountersAndTheMenuKeepStill)
{
    BootPauseScreen({"instance_create_depth"});
    Step(30);
    harness.Set("warp", "map_on", 1);
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
    Step(12);
    ASSERT_EQ(InputReal("pause"), 1);
    EXPECT_EQ(ScrollReal("pause_count"), 0);
    EXPECT_EQ(PauseCaptionsMade().size(), 0u);

    harness.Set("warp", "map_on", 0);
    harness.RunUntil([&] { return ScrollReal("pause_count") >= 10; }, 12, "the open pause screen");
    harness.Set("warp", "map_on", 1);
    MenuTap(KEY_DOWN);
    EXPECT_EQ(ScrollReal("under_select"), 0);
    MenuTap(KEY_PAUSE);
    ASSERT_EQ(InputReal("pause"), 0);
    Step(3);
    EXPECT_EQ(ScrollReal("pause_count"), 10);
    harness.Set("warp", "map_on", 0);
    Step(12);
    EXPECT_EQ(ScrollReal("pause_count"), 0);
    EXPECT_EQ(Count("patapata_anim_s"), 0);
}

// The cursor: down and right go on, up and left go back, both wrap; each move plays the
// cursor sound once and turns the caption to the entry's label.
struct PauseCursorMove
{
    int32_t key;
    int selected;
    const char* label;
};

TEST_F(PauseScreenStep, TheCursorMovesWrapsAndTurnsTheCaption)
{
    BootPauseScreen({"audio_play_sound"});
    Step(30);
    OpenPauseScreen();
    Step(3);
    harness.ClearCalls();
    const PauseCursorMove moves[] = {
        {KEY_DOWN, 1, "edit"}, {KEY_RIGHT, 2, "exit"}, {KEY_DOWN, 0, "back"}, {KEY_UP, 2, "exit"},
        {KEY_LEFT, 1, "edit"}, {KEY_LEFT, 0, "back"},  {KEY_LEFT, 2, "exit"}, {KEY_RIGHT, 0, "back"},
    };
    size_t sounds = 0;
    for (const PauseCursorMove& move : moves)
    {
        SCOPED_TRACE("key " + std::to_string(move.key) + " to " + move.label);
        MenuTap(move.key);
        EXPECT_EQ(ScrollReal("under_select"), move.selected);
        EXPECT_EQ(ScrollReal("under_temp"), move.selected);
        EXPECT_EQ(CaptionText(), move.label);
        EXPECT_EQ(PauseSounds().size(), ++sounds);
        EXPECT_EQ(Count("patapata_anim_s"), 1);
    }
    // The caption is told to turn only when the entry changes: once it has turned, it is left.
    Step(2);
    EXPECT_EQ(harness.Get("patapata_anim_s", "change_string"), GameHarnessValue(0));
    // A held direction moves the cursor once.
    Tap(KEY_DOWN, 8);
    Step(8);
    EXPECT_EQ(ScrollReal("under_select"), 1);
    EXPECT_EQ(PauseSounds(), std::vector<double>(sounds + 1, 116));
}

// The pause button closes the screen on whatever entry is selected; the next opening's caption
// is born with that entry's label, so it names the entry the confirm button acts on.
TEST_F(PauseScreenStep, AReopenedScreensCaptionNamesTheEntryStillSelected)
{
    BootPauseScreen({"instance_create_depth"});
    Step(30);
    OpenPauseScreen();
    const PauseCursorMove moves[] = {{KEY_DOWN, 1, "edit"}, {KEY_DOWN, 2, "exit"}, {KEY_DOWN, 0, "back"}};
    for (const PauseCursorMove& move : moves)
    {
        SCOPED_TRACE(move.label);
        MenuTap(move.key);
        ASSERT_EQ(ScrollReal("under_select"), move.selected);
        harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
        ASSERT_TRUE(
            harness.RunUntil([&] { return ScrollReal("pause_count") == 0 && Count("patapata_anim_s") == 0; },
                             15, "the closed pause screen"));
        Step(2);
        harness.ClearCalls();
        const int64_t first = PauseAndWaitFirstStep();
        ASSERT_EQ(PauseCaptionsMade(first).size(), 1u);
        EXPECT_EQ(CaptionText(), move.label);
        harness.RunUntil([&] { return ScrollReal("pause_count") >= 10; }, 12, "the open pause screen");
        EXPECT_EQ(ScrollReal("under_select"), move.selected);
        EXPECT_EQ(CaptionText(), move.label);
    }
}

TEST_F(PauseScreenStep, TheCaptionShowsTheChineseLabels)
{
    onStage = [&] { harness.SetGlobal("steam_china", 1); };
    BootPauseScreen();
    Step(30);
    OpenPauseScreen();
    EXPECT_EQ(CaptionText(), "返回游戏");
    MenuTap(KEY_DOWN);
    EXPECT_EQ(CaptionText(), "进行编辑");
    MenuTap(KEY_DOWN);
    EXPECT_EQ(CaptionText(), "选择退出");
    MenuTap(KEY_DOWN);
    EXPECT_EQ(CaptionText(), "返回游戏");
}

TEST_F(PauseScreenStep, TheCursorSquareEasesByAFifthAndSnaps)
{
    BootPauseScreen();
    Step(30);
    OpenPauseScreen();
    struct Target
    {
        int32_t key;
        double to;
    };
    double expected = 0;
    for (const Target& target : {Target{KEY_DOWN, 12}, Target{KEY_DOWN, 24}, Target{KEY_UP, 12},
                                 Target{KEY_DOWN, 24}, Target{KEY_DOWN, 0}})
    {
        SCOPED_TRACE("towards " + std::to_string(target.to));
        harness.PressKey(target.key, harness.Frame() + 1);
        ASSERT_TRUE(
            harness.RunUntil([&] { return ScrollReal("under_select") * 12 == target.to; }, 3, "the move"));
        expected += (target.to - expected) * 0.2;
        EXPECT_EQ(ScrollReal("icon_x"), expected);
        int steps = 1;
        while (expected != target.to && steps < 60)
        {
            Step();
            ++steps;
            expected += (target.to - expected) * 0.2;
            if (expected >= target.to - 0.1 && expected <= target.to + 0.1) expected = target.to;
            ASSERT_EQ(ScrollReal("icon_x"), expected) << "step " << steps;
        }
        EXPECT_EQ(expected, target.to);
        Step();
        EXPECT_EQ(ScrollReal("icon_x"), target.to);
    }
}

TEST_F(PauseScreenStep, BackAsksTheInputObjectToResume)
{
    BootPauseScreen({"audio_play_sound"});
    Step(30);
    OpenPauseScreen();
    harness.ClearCalls();
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
    ASSERT_TRUE(
        harness.RunUntil([&] { return InputReal("systembutton05_count") == 2 || InputReal("pause") == 0; }, 3,
                         "the confirmation taken"));
    ASSERT_TRUE(harness.RunUntil([&] { return InputReal("pause") == 0; }, 2, "the resume"));
    EXPECT_EQ(InputReal("outresume"), 0);
    EXPECT_EQ(PauseSounds(), std::vector<double>{});
    harness.RunUntil([&] { return ScrollReal("pause_count") == 0; }, 12, "the closed pause screen");
    EXPECT_EQ(Count("patapata_anim_s"), 0);
    EXPECT_EQ(ScrollReal("under_select"), 0);
}

TEST_F(PauseScreenStep, EditRunsTheOptionsScreenOverThePauseScreen)
{
    BootPauseScreen({"audio_play_sound"});
    Step(30);
    OpenPauseScreen();
    MenuTap(KEY_DOWN);
    ASSERT_EQ(ScrollReal("under_select"), 1);
    harness.ClearCalls();
    harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
    ASSERT_TRUE(harness.RunUntil([&] { return ScrollReal("config_mode") == 1; }, 3, "edit confirmed"));
    // The confirmation's step counts 1 and starts the fade.
    EXPECT_EQ(ScrollReal("config_count"), 1);
    EXPECT_EQ(StageTask("blackfade"), 1);
    EXPECT_EQ(InputReal("systembutton05_count"), 2);
    EXPECT_EQ(PauseSounds(), std::vector<double>{112});
    EXPECT_EQ(harness.GetGlobal("config"), GameHarnessValue(0));

    ASSERT_TRUE(harness.RunUntil([&] { return ScrollReal("config_count") == 20; }, 25, "config_count 20"));
    EXPECT_EQ(harness.GetGlobal("config"), GameHarnessValue(1));
    EXPECT_EQ(StageTask("blackfade"), 0);
    // Held at 21 while the screen is open; the menu ignores the keys the screen takes.
    Step(40);
    EXPECT_EQ(ScrollReal("config_count"), 21);
    ASSERT_EQ(Count("config_system"), 1);
    ASSERT_EQ(Count("config_c"), 1);
    MenuTap(KEY_DOWN);
    MenuTap(KEY_UP);
    MenuTap(KEY_UP); // the options screen's last row, its leave button
    EXPECT_EQ(ScrollReal("under_select"), 1);
    EXPECT_EQ(ScrollReal("config_count"), 21);

    harness.PressKey(KEY_CONFIRM, harness.Frame() + 1);
    ASSERT_TRUE(harness.RunUntil([&] { return Scroll("config_back") == GameHarnessValue(1); }, 3, "leaving"));
    EXPECT_EQ(StageTask("blackfade"), 1);
    ASSERT_TRUE(harness.RunUntil([&] { return ScrollReal("config_count") == 40; }, 25, "config_count 40"));
    EXPECT_EQ(harness.Get("config_system", "destroy"), GameHarnessValue(1));
    EXPECT_EQ(harness.GetGlobal("config"), GameHarnessValue(0));
    EXPECT_EQ(InputReal("configcount"), 0);
    EXPECT_EQ(StageTask("blackfade"), 0);
    Step();
    EXPECT_EQ(Count("config_system"), 0);
    EXPECT_EQ(ScrollReal("config_mode"), 1);

    ASSERT_TRUE(harness.RunUntil([&] { return ScrollReal("config_count") == 0; }, 25, "the reset"));
    EXPECT_EQ(ScrollReal("config_back"), 0);
    EXPECT_EQ(ScrollReal("config_mode"), 0);
    EXPECT_EQ(InputReal("pause"), 1);
    MenuTap(KEY_DOWN);
    EXPECT_EQ(ScrollReal("under_select"), 2);
}

TEST_F(PauseScreenStep, ExitAsksThenFadesOutAndGoesToTheTitle)
{
    BootPauseScreen({"audio_play_sound"});
    Step(30);
    OpenPauseScreen();
    MenuTap(KEY_UP);
    ASSERT_EQ(ScrollReal("under_select"), 2);
    harness.ClearCalls();
    MenuTap(KEY_CONFIRM);
    EXPECT_EQ(ScrollReal("quit_mode"), 1);
    EXPECT_EQ(ScrollReal("quit_select"), 0);
    EXPECT_EQ(PauseSounds(), std::vector<double>{112});

    // Left goes on, right goes back, both wrap; the menu's cursor stays.
    harness.ClearCalls();
    struct QuitMove
    {
        int32_t key;
        int select;
    };
    for (const QuitMove& move : {QuitMove{KEY_LEFT, 1}, QuitMove{KEY_LEFT, 0}, QuitMove{KEY_RIGHT, 1},
                                 QuitMove{KEY_RIGHT, 0}, QuitMove{KEY_DOWN, 0}})
    {
        MenuTap(move.key);
        EXPECT_EQ(ScrollReal("quit_select"), move.select) << "key " << move.key;
        EXPECT_EQ(ScrollReal("under_select"), 2);
    }
    EXPECT_EQ(PauseSounds(), std::vector<double>(4, 116));

    // Confirming "stay" closes the question.
    harness.ClearCalls();
    MenuTap(KEY_CONFIRM);
    EXPECT_EQ(ScrollReal("quit_mode"), 0);
    EXPECT_EQ(ScrollReal("under_select"), 2);
    EXPECT_EQ(ScrollReal("quit_true"), 0);
    EXPECT_EQ(StageTask("blackfade"), 0);
    EXPECT_EQ(PauseSounds(), std::vector<double>{112});

    // Asked again, "leave" fades out with the title room as its goal.
    MenuTap(KEY_CONFIRM);
    ASSERT_EQ(ScrollReal("quit_mode"), 1);
    MenuTap(KEY_LEFT);
    harness.ClearCalls();
    MenuTap(KEY_CONFIRM);
    EXPECT_EQ(ScrollReal("quit_true"), 1);
    EXPECT_EQ(ScrollReal("quit_mode"), 1);
    EXPECT_EQ(StageTask("blackfade"), 1);
    EXPECT_EQ(StageTask("goto_room"), TITLE_ROOM);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("2"));
    EXPECT_EQ(PauseSounds(), std::vector<double>{112});
    EXPECT_TRUE(harness.RunUntilRoom(TITLE_ROOM, 200));
}
} // namespace
#endif
