// The save-slot screen in the stand-in's slot room, keys through the window's intake and slots
// written by the game's save script: the rows and the cursor bar, a new game, a continued slot
// with its panel, delete mode with its confirmation, the play modes of the completion unlock,
// damaged slot files, and a screen without an input object.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int DATA_SELECT_TEST_FADE_STEPS = 20;

class DataSelectScreen : public TestFrontEnd
{
  protected:
    void SetUp() override
    {
        BootFrontEnd("game",
                     {"audio_play_sound", "draw_text", "draw_sprite_ext", "draw_sprite", "draw_set_colour", "draw_set_alpha"});
    }

    // The slot room entered and its fade-in run.
    void DataSelectEnter()
    {
        EnterRoom(ROOM_SLOTS);
        Step(DATA_SELECT_TEST_FADE_STEPS);
        ASSERT_EQ(Screen("wakeup"), 0);
    }
    double Screen(const char* variable) { return Real("data_select_c", variable); }
    // A key tapped and the step after it run, so the screen has taken it whichever of it and
    // the input object steps first.
    void DataSelectTap(int32_t key)
    {
        Tap(key);
        Step();
    }
    size_t DataSelectSounds(double sound)
    {
        size_t n = 0;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            n += call.args.at(0) == GameHarnessValue(sound);
        return n;
    }
    // The first arguments of the calls of `builtin` in the last frame.
    std::vector<GameHarnessValue> DataSelectFirstsIn(const char* builtin)
    {
        std::vector<GameHarnessValue> firsts;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == harness.Frame()) firsts.push_back(call.args.at(0));
        return firsts;
    }
    // The texts drawn at (x, y) in the last frame.
    std::vector<std::string> DataSelectTextsAt(double x, double y)
    {
        harness.ClearCalls();
        Step();
        std::vector<std::string> texts;
        for (const GameHarnessCall& call : harness.Calls("draw_text"))
            if (call.args.at(0) == GameHarnessValue(x) && call.args.at(1) == GameHarnessValue(y))
                texts.push_back(call.args.at(2).IsString() ? call.args.at(2).text : std::to_string(call.args.at(2).real));
        return texts;
    }
    std::string DataSelectSlotFile(int slot) { return harness.SaveArea() + "game" + std::to_string(slot) + ".sav"; }
    // A slot file damaged outside the game: line `entry` replaced by the encoded text.
    void DataSelectDamage(int slot, int entry, const std::string& text)
    {
        const std::string path = DataSelectSlotFile(slot);
        std::ifstream in(path, std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        in.close();
        std::vector<std::string> lines;
        std::string line;
        std::istringstream split(whole.str());
        while (std::getline(split, line))
            lines.push_back(line);
        ASSERT_GT(lines.size(), static_cast<size_t>(entry));
        const bool crlf = !lines[static_cast<size_t>(entry)].empty() && lines[static_cast<size_t>(entry)].back() == '\r';
        lines[static_cast<size_t>(entry)] = harness.Call("base64_encode", {text}).text + (crlf ? "\r" : "");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const std::string& l : lines)
            out << l << '\n';
    }
    // [unlock] all_clear written into config.ini the way the game writes its settings.
    void DataSelectUnlock(double value)
    {
        harness.Call("ini_open", {"config.ini"});
        harness.Call("ini_write_real", {"unlock", "all_clear", value});
        harness.Call("ini_close");
    }
};
} // namespace

TEST_F(DataSelectScreen, RowsWrapAndTheCursorBarFollowsTheRow)
{
    DataSelectEnter();
    struct Row
    {
        double y, sprite;
    };
    const Row rows[] = {{104, 708}, {160, 708}, {216, 708}, {254, 710}, {274, 712}};
    EXPECT_EQ(Screen("y"), rows[0].y);
    EXPECT_EQ(Screen("sprite_index"), rows[0].sprite);
    DataSelectTap(KEY_UP);
    EXPECT_EQ(Screen("verticalpoint"), 4);
    EXPECT_EQ(Screen("y"), rows[4].y);
    EXPECT_EQ(DataSelectSounds(116), 1u);
    DataSelectTap(KEY_DOWN);
    EXPECT_EQ(Screen("verticalpoint"), 0);
    for (int r = 1; r < 5; ++r)
    {
        DataSelectTap(KEY_DOWN);
        EXPECT_EQ(Screen("y"), rows[r].y) << r;
        EXPECT_EQ(Screen("sprite_index"), rows[r].sprite) << r;
    }
    EXPECT_EQ(DataSelectSounds(116), 6u);
    // Delete mode on row 3: the slot rows' bar turns to its delete look.
    DataSelectTap(KEY_UP);
    DataSelectTap(KEY_DONE);
    EXPECT_EQ(Screen("delete_mode"), 1);
    DataSelectTap(KEY_DOWN);
    DataSelectTap(KEY_DOWN);
    EXPECT_EQ(Screen("y"), 104);
    EXPECT_EQ(Screen("sprite_index"), 714);
    // Its blink turns on by 3 degrees a draw.
    const double round = Screen("alpha_round");
    Step();
    EXPECT_EQ(Screen("alpha_round"), round + 3);
}

TEST_F(DataSelectScreen, ANewGameReachesTheNewGameRoom24StepsAfterThePress)
{
    harness.SetGlobal("ex_mode", 2);
    harness.SetGlobal("gold", 50);
    harness.SetGlobal("hp", 1);
    DataSelectEnter();
    EXPECT_EQ(harness.GetGlobal("ex_mode"), GameHarnessValue(0));
    harness.PressKey(KEY_DONE, harness.Frame() + 1);
    ASSERT_TRUE(harness.RunUntil([&] { return Screen("gotonext") == 1; }, 3, "the confirm"));
    const int64_t pressed = harness.Frame();
    EXPECT_EQ(harness.GetGlobal("savenumber"), GameHarnessValue(0));
    EXPECT_EQ(DataSelectSounds(112), 1u);
    // "done" again during the fade only sounds.
    Step();
    DataSelectTap(KEY_DONE);
    EXPECT_EQ(DataSelectSounds(112), 2u);
    EXPECT_EQ(Screen("gotonext"), 1);
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Frame() == pressed + 23; }, 30, "the fade"));
    EXPECT_EQ(harness.Room(), ROOM_SLOTS);
    EXPECT_EQ(Screen("blackcount"), 100);
    Step();
    EXPECT_EQ(harness.Room(), ROOM_NEW_GAME);
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(300));
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(0));
    EXPECT_EQ(harness.GetGlobal("ex_mode"), GameHarnessValue(0));
}

TEST_F(DataSelectScreen, ASlotSavedInStage01ShowsItsStageAndContinuesThere)
{
    harness.SetGlobal("gold", 777);
    harness.SetGlobal("experience", 40);
    harness.SetGlobal("ex_mode", 1);
    SaveSlotIn(ROOM_STAGE01, 0, 900, 991);
    harness.SetGlobal("gold", 3);
    harness.SetGlobal("experience", 0);
    harness.SetGlobal("hp", 10);
    harness.SetGlobal("mp", 20);
    harness.SetGlobal("isload", 0);
    DataSelectEnter();

    // Experience 40 passes the thresholds 0, 7 and 39: level 3; the mode badge of mode 1.
    const std::vector<std::string> summary = DataSelectTextsAt(360, 102);
    EXPECT_EQ(summary, (std::vector<std::string>{"STAGE:2  LEVEL:3"}));
    EXPECT_EQ(DataSelectTextsAt(230, 102).size(), 1u);
    EXPECT_NE(DataSelectTextsAt(230, 102), (std::vector<std::string>{"NEW GAME"}));
    bool badge = false;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        badge |= call.args.at(0) == GameHarnessValue(172) && call.args.at(1) == GameHarnessValue(0) &&
                 call.args.at(2) == GameHarnessValue(482) && call.args.at(3) == GameHarnessValue(80);
    EXPECT_TRUE(badge);
    // The stage picture (frame 1, one before the stage number) above the texts, and the
    // selected slot's texts in black, the others' in white.
    size_t pictures = 0;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        pictures += call.frame == harness.Frame() && call.args.at(0) == GameHarnessValue(174) &&
                    call.args.at(1) == GameHarnessValue(1) && call.args.at(2) == GameHarnessValue(160) &&
                    call.args.at(3) == GameHarnessValue(91);
    EXPECT_EQ(pictures, 1u);
    const std::vector<GameHarnessValue> colours = DataSelectFirstsIn("draw_set_colour");
    ASSERT_GE(colours.size(), 3u);
    EXPECT_EQ(std::vector<GameHarnessValue>(colours.begin(), colours.begin() + 3),
              (std::vector<GameHarnessValue>{0.0, 16777215.0, 16777215.0}));

    DataSelectTap(KEY_DONE);
    // The game start, in the step the fade reaches black.
    ASSERT_TRUE(harness.RunUntil([&] { return Screen("goto") == 1; }, 30, "the game start"));
    EXPECT_EQ(harness.GetGlobal("isload"), GameHarnessValue(1));
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(300));
    EXPECT_EQ(harness.GetGlobal("mp"), GameHarnessValue(300));
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(777));
    EXPECT_EQ(harness.GetGlobal("experience"), GameHarnessValue(40));
    EXPECT_EQ(harness.GetGlobal("ex_mode"), GameHarnessValue(1));
    // The saved room, the player where it was saved when the room starts.
    ASSERT_TRUE(harness.RunUntilRoom(ROOM_STAGE01, 10));
    EXPECT_EQ(Real("player", "x"), 900);
    EXPECT_EQ(Real("player", "y"), 991);
}

TEST_F(DataSelectScreen, DeleteModeAsksWithKeepChosenAndLeftThenDoneDeletesTheSlot)
{
    SaveSlotIn(ROOM_STAGE01, 0, 900, 991);
    DataSelectEnter();
    auto openConfirmation = [&]
    {
        DataSelectTap(KEY_UP);
        DataSelectTap(KEY_UP);
        DataSelectTap(KEY_DONE); // row 3: delete mode
        ASSERT_EQ(Screen("delete_mode"), 1);
        DataSelectTap(KEY_DOWN);
        DataSelectTap(KEY_DOWN);
        ASSERT_EQ(Screen("verticalpoint"), 0);
        DataSelectTap(KEY_DONE);
        ASSERT_EQ(Screen("delete_con"), 1);
    };
    openConfirmation();
    EXPECT_EQ(Screen("delete_con_select"), 0);
    // Behind the box the screen dims to 0.75 (the full delete_alpha of 10, by 0.075 each).
    Step(15);
    ASSERT_EQ(Screen("delete_alpha"), 10);
    const std::vector<GameHarnessValue> alphas = DataSelectFirstsIn("draw_set_alpha");
    EXPECT_NE(std::find(alphas.begin(), alphas.end(), GameHarnessValue(0.75)), alphas.end());
    // Keep: the file stays, delete mode ends.
    DataSelectTap(KEY_DONE);
    EXPECT_EQ(Screen("delete_con"), 0);
    EXPECT_EQ(Screen("delete_mode"), 0);
    EXPECT_TRUE(std::filesystem::exists(DataSelectSlotFile(0)));

    openConfirmation();
    DataSelectTap(KEY_LEFT);
    EXPECT_EQ(Screen("delete_con_select"), 1);
    // Right goes back to keep, with the cursor's sound, and left to delete again.
    const size_t cursorSounds = DataSelectSounds(116);
    DataSelectTap(KEY_RIGHT);
    EXPECT_EQ(Screen("delete_con_select"), 0);
    EXPECT_EQ(DataSelectSounds(116), cursorSounds + 1);
    DataSelectTap(KEY_LEFT);
    EXPECT_EQ(Screen("delete_con_select"), 1);
    DataSelectTap(KEY_DOWN);
    DataSelectTap(KEY_UP);
    EXPECT_EQ(Screen("verticalpoint"), 0); // the cursor stays while the box is open
    EXPECT_EQ(Screen("delete_con_select"), 1);
    Tap(KEY_DONE);
    if (std::filesystem::exists(DataSelectSlotFile(0))) Step();
    EXPECT_FALSE(std::filesystem::exists(DataSelectSlotFile(0)));
    EXPECT_EQ(Screen("delete_mode"), 0);
    EXPECT_EQ(DataSelectTextsAt(230, 102), (std::vector<std::string>{"NEW GAME"}));
    EXPECT_EQ(Screen("load_level00"), 0);
}

TEST_F(DataSelectScreen, TheCompletionUnlockOffersTwoMorePlayModesOnAnEmptySlot)
{
    DataSelectUnlock(1);
    DataSelectEnter();
    ASSERT_EQ(Screen("is_all_clear"), 1);
    const size_t before = DataSelectSounds(116);
    std::vector<double> modes;
    // The chosen mode's icon (frame 0 for -1, frame 1 for -2) is drawn again in white.
    std::vector<double> whiteIcons;
    for (int i = 0; i < 3; ++i)
    {
        DataSelectTap(KEY_LEFT);
        modes.push_back(Screen("horizontalpoint"));
        Step();
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args.at(0) == GameHarnessValue(172) &&
                call.args.at(7) == GameHarnessValue(16777215))
                whiteIcons.push_back(call.args.at(1).real);
        whiteIcons.push_back(-1);
    }
    EXPECT_EQ(modes, (std::vector<double>{-1, -2, -2}));
    // The selected slot's pointer moves with its panel's span.
    size_t pointers = 0;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        if (call.frame == harness.Frame() && call.args.at(0) == GameHarnessValue(177))
        {
            ++pointers;
            EXPECT_NEAR(call.args.at(2).real, 57 + 92 * Screen("horizontal0_span"), 1e-9);
            EXPECT_EQ(call.args.at(3), GameHarnessValue(104));
        }
    EXPECT_EQ(pointers, 1u);
    EXPECT_EQ(whiteIcons, (std::vector<double>{0, 0, 0, -1, 1, 1, 1, -1, 1, 1, 1, -1}));
    EXPECT_EQ(DataSelectSounds(116) - before, 2u);
    EXPECT_EQ(Screen("horizontal0"), 1);
    DataSelectTap(KEY_RIGHT);
    EXPECT_EQ(Screen("horizontalpoint"), -1);
    DataSelectTap(KEY_DONE);
    ASSERT_TRUE(harness.RunUntilRoom(ROOM_NEW_GAME, 30));
    EXPECT_EQ(harness.GetGlobal("ex_mode"), GameHarnessValue(1));
}

TEST_F(DataSelectScreen, AnotherUnlockValueOffersNoModes)
{
    DataSelectUnlock(2);
    DataSelectEnter();
    EXPECT_EQ(Screen("is_all_clear"), 0);
    DataSelectTap(KEY_LEFT);
    EXPECT_EQ(Screen("horizontalpoint"), 0);
    // No mode panel: the empty slots draw no mode icon.
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        EXPECT_NE(call.args.at(0), GameHarnessValue(172));
}

TEST_F(DataSelectScreen, DamagedSlotFilesGiveBoundedLevelsTextsAndANewGame)
{
    harness.SetGlobal("experience", 5);
    harness.SetGlobal("ex_mode", 2);
    SaveSlotIn(ROOM_STAGE01, 0, 900, 991);
    Game_Script(psl_Script_load_save_data, Instance("player"), Instance("player"), 1, 1, 900, 991);
    Game_Script(psl_Script_load_save_data, Instance("player"), Instance("player"), 1, 2, 900, 991);
    const std::string longDate(5000, 'd');
    DataSelectDamage(0, 106, "1" + std::string(400, '0')); // more than any threshold
    DataSelectDamage(0, 107, longDate);
    DataSelectDamage(1, 106, "nan");
    DataSelectDamage(1, 241, "abc");
    DataSelectDamage(2, 106, "lots");
    DataSelectDamage(2, 102, "99"); // no room of the game
    DataSelectEnter();

    EXPECT_EQ(Screen("load_level00"), 99);
    EXPECT_EQ(Screen("load_level01"), 0);
    EXPECT_EQ(Screen("load_level02"), 0);
    EXPECT_EQ(DataSelectTextsAt(230, 102), (std::vector<std::string>{longDate}));
    EXPECT_EQ(DataSelectTextsAt(360, 102), (std::vector<std::string>{"STAGE:2  LEVEL:99"}));
    // Slot 0 was saved in play mode 2: its badge is the mode sprite's frame 1.
    size_t badges = 0;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        badges += call.args.at(0) == GameHarnessValue(172) && call.args.at(1) == GameHarnessValue(1) &&
                  call.args.at(2) == GameHarnessValue(482) && call.args.at(3) == GameHarnessValue(80);
    EXPECT_EQ(badges, 1u);
    EXPECT_EQ(DataSelectTextsAt(360, 158), (std::vector<std::string>{"STAGE:2  LEVEL:0"}));
    EXPECT_EQ(DataSelectTextsAt(230, 214), (std::vector<std::string>{"NEW GAME"}));

    // Deleting slot 1 re-reads every slot by the step's rule, damaged entries and all.
    DataSelectTap(KEY_UP);
    DataSelectTap(KEY_UP);
    DataSelectTap(KEY_DONE);
    DataSelectTap(KEY_DOWN);
    DataSelectTap(KEY_DOWN);
    DataSelectTap(KEY_DOWN);
    ASSERT_EQ(Screen("verticalpoint"), 1);
    DataSelectTap(KEY_DONE);
    DataSelectTap(KEY_LEFT);
    DataSelectTap(KEY_DONE);
    Step();
    EXPECT_FALSE(std::filesystem::exists(DataSelectSlotFile(1)));
    EXPECT_EQ(Screen("reload"), 0);
    EXPECT_EQ(Screen("load_level01"), 0);

    // The slot naming no room starts a new game.
    DataSelectTap(KEY_DOWN);
    ASSERT_EQ(Screen("verticalpoint"), 2);
    DataSelectTap(KEY_DONE);
    ASSERT_TRUE(harness.RunUntilRoom(ROOM_NEW_GAME, 30));
    EXPECT_EQ(harness.GetGlobal("isload"), GameHarnessValue(0));
}

TEST_F(DataSelectScreen, WithoutAnInputObjectTheScreenWaits)
{
    Step();
    if (harness.FirstInstance("input_task") != NOONE) harness.Destroy(harness.FirstInstance("input_task"));
    ASSERT_TRUE(harness.GotoRoom(ROOM_SLOTS));
    ASSERT_TRUE(harness.RunUntilRoom(ROOM_SLOTS, 5));
    Step(DATA_SELECT_TEST_FADE_STEPS + 5);
    harness.PressKey(KEY_DONE, harness.Frame() + 1);
    harness.PressKey(KEY_UP, harness.Frame() + 1);
    Step(40);
    EXPECT_EQ(harness.Room(), ROOM_SLOTS);
    EXPECT_EQ(Screen("verticalpoint"), 0);
    EXPECT_EQ(Screen("gotonext"), 0);
}
#endif
