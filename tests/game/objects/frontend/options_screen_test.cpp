// The options screen opened from the title menu (and, as the pause screen opens it, over a
// stage room), keys and pads through the window's intake: the panel and the cursor made once
// at the view, the working copy of the bindings, the gameplay set held at 0 while the screen
// is open, bindings taken from keys and pads, the cursor's rows and sounds, leaving with and
// without saving (and the saved binding read again after a restart), the default layout, the
// console's option rows and chords, and labels and rows that the file or the slots cannot take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/input/input.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class OptionsScreen : public TestFrontEnd
{
  protected:
    static constexpr int32_t KEY_X = 88;

    // The title menu's second item confirmed once the menu takes input; the steps run until
    // the input object has seen the screen open (the step that makes the panel has run).
    void OptionsOpenFromTitle()
    {
        ASSERT_TRUE(harness.RunUntil([&] { return Real("title_c", "count") >= 115; }, 400, "the title menu"));
        Tap(KEY_DOWN);
        Step();
        ASSERT_EQ(Real("title_c", "varcount"), 1);
        harness.PressKey(KEY_DONE, harness.Frame() + 1);
        ASSERT_TRUE(harness.RunUntil([&] { return Real("input_task", "configcount") >= 1; }, 80,
                                     "the options screen"));
        ASSERT_EQ(Real("input_task", "configcount"), 1);
    }
    // The input object's array variable, element i.
    GameValue OptionsElement(GameVariable array, int32_t i)
    {
        return Game_Element(Game_Var(Instance("input_task"), array), i);
    }
    void OptionsSetElement(GameVariable array, int32_t i, const GameValue& value)
    {
        Game_SetElement(Game_Var(Instance("input_task"), array), i, value);
    }
    double OptionsCount(const char* object)
    {
        return harness.Call("instance_number", {harness.ObjectIndex(object)}).real;
    }
    std::string OptionsConfigIni() { return TempFolder::Read(harness.SaveArea() + "config.ini"); }
    double Cursor(const char* variable) { return Real("config_c", variable); }
    double Input(const char* variable) { return Real("input_task", variable); }

    // A key tapped, then the step after it: the cursor has taken it whichever of its step and
    // the input object's runs first.
    void OptionsTap(int32_t key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            Tap(key);
            Step();
        }
    }
    // "done" on the cursor's row, let go, and the steps until capture is armed.
    void OptionsStartChange()
    {
        OptionsTap(KEY_DONE);
        ASSERT_EQ(Cursor("changebutton"), 1);
        ASSERT_TRUE(harness.RunUntil([&] { return Input("change_set_mode") == 1; }, 3, "capture armed"));
    }
    // The key typed (down, its character, up) and the steps until the input object took it.
    void OptionsType(int32_t key, uint32_t character)
    {
        harness.TypeKey(key, character, harness.Frame() + 1);
        Step(2);
    }
    // The pad buttons held for `frames`, then released, the step after the release run.
    void OptionsPad(int32_t pad, uint16_t buttons, int64_t frames = 1)
    {
        harness.PressPadButton(pad, buttons, harness.Frame() + 1, frames);
        Step(frames + 1);
    }
    // The menu sounds played since the calls were last cleared, in order.
    std::vector<double> OptionsSounds()
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
        {
            const double sound = call.args.at(0).real;
            // The menu's own sounds (the title's caption flips its letters audibly meanwhile).
            if (sound == 116 || sound == 112 || sound == 73) sounds.push_back(sound);
        }
        return sounds;
    }
    // The number of entries written into section "keyconfig" since the calls were cleared.
    size_t OptionsKeyconfigWrites()
    {
        size_t n = 0;
        for (const char* builtin : {"ini_write_real", "ini_write_string"})
            for (const GameHarnessCall& call : harness.Calls(builtin))
                n += call.args.at(0) == GameHarnessValue("keyconfig");
        return n;
    }
    // config.ini's entries, "section/key" to the text between the value's quotes (the order
    // of sections and keys in the file is the ini service's).
    std::map<std::string, std::string> OptionsIni()
    {
        std::map<std::string, std::string> entries;
        std::istringstream in(OptionsConfigIni());
        std::string line, section;
        while (std::getline(in, line))
        {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > 1 && line.front() == '[') section = line.substr(1, line.size() - 2);
            const size_t eq = line.find('=');
            if (line.front() == '[' || eq == std::string::npos) continue;
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2) value = value.substr(1, value.size() - 2);
            entries[section + "/" + line.substr(0, eq)] = value;
        }
        return entries;
    }
};
} // namespace

TEST_F(OptionsScreen, OpeningMakesOnePanelAndOneCursorAtTheViewAndFillsTheWorkingCopyAnew)
{
    BootFrontEnd();
    EnterRoom(ROOM_TITLE);
    // A working copy left changed is filled from the live bindings when the screen opens.
    OptionsSetElement(VAR_temp_key, 5, 67);
    OptionsSetElement(VAR_temp_keychar, 5, "c");
    OptionsSetElement(VAR_temp_button, 1, 5);
    OptionsOpenFromTitle();
    EXPECT_EQ(OptionsCount("config_system"), 1);
    EXPECT_EQ(OptionsCount("config_c"), 1);
    EXPECT_EQ(Real("config_system", "x"), 320);
    EXPECT_EQ(Real("config_system", "y"), 180);
    EXPECT_EQ(Real("config_c", "x"), 320);
    EXPECT_EQ(Real("config_c", "y"), 52);
    EXPECT_EQ(OptionsElement(VAR_temp_key, 5), GameValue(88));
    EXPECT_EQ(OptionsElement(VAR_temp_keychar, 5), GameValue("x"));
    EXPECT_EQ(OptionsElement(VAR_temp_button, 1), GameValue(32770));
    // The working copy is a copy: the live bindings stay apart from it.
    OptionsSetElement(VAR_temp_key, 5, 67);
    EXPECT_EQ(OptionsElement(VAR_key, 5), GameValue(88));
    // Only the first open step makes them.
    Step(10);
    EXPECT_EQ(Real("input_task", "configcount"), 11);
    EXPECT_EQ(OptionsCount("config_system"), 1);
    EXPECT_EQ(OptionsCount("config_c"), 1);
}

TEST_F(OptionsScreen, OverAStageRoomThePanelAndTheCursorStandAtTheCamerasView)
{
    BootFrontEnd();
    EnterRoom(ROOM_STAGE01);
    Step(2);
    // The pause screen opens it as the title does: the global alone.
    harness.SetGlobal("config", 1);
    Step();
    CInstance* input = Instance("input_task");
    const GameValue camera = Game_Builtin(input, BV_view_camera, 0);
    const double viewX = harness.Call("camera_get_view_x", {camera.Real()}).real;
    const double viewY = harness.Call("camera_get_view_y", {camera.Real()}).real;
    EXPECT_EQ(OptionsCount("config_system"), 1);
    EXPECT_EQ(Real("config_system", "x"), viewX + 320);
    EXPECT_EQ(Real("config_system", "y"), viewY + 180);
    EXPECT_EQ(Real("config_c", "x"), viewX + 320);
    EXPECT_EQ(Real("config_c", "y"), viewY + 52);
}

TEST_F(OptionsScreen, WhileOpenTheGameplaySetIsHeldAtZeroAndTheSystemSetFollowsTheKeys)
{
    BootFrontEnd();
    EnterRoom(ROOM_TITLE);
    OptionsOpenFromTitle();
    harness.PressKey(KEY_DONE, harness.Frame() + 1, 3); // attack (and done)
    harness.PressKey(KEY_X, harness.Frame() + 1, 3);    // jump (and cancel)
    Step(3);
    // What every reader after the input object's step sees.
    for (const char* action : {"button00", "button01"})
    {
        SCOPED_TRACE(action);
        const std::string name = action;
        EXPECT_EQ(Input(name.c_str()), 0);
        EXPECT_EQ(Input((name + "_count").c_str()), 0);
        EXPECT_EQ(Input(("system" + name).c_str()), 1);
        EXPECT_EQ(Input(("system" + name + "_count").c_str()), 3);
    }
    EXPECT_EQ(Real("input_task", "press_any_button"), 1);
    // Closed again, the gameplay set follows the keys.
    harness.SetGlobal("config", 0);
    harness.PressKey(KEY_X, harness.Frame() + 1, 2);
    Step(2);
    EXPECT_EQ(Real("input_task", "button01"), 1);
    EXPECT_EQ(Real("input_task", "button01_count"), 2);
}
TEST_F(OptionsScreen, CaptureArmsOnlyOnceEveryActionIsReleasedAndTakesTheKeyOrItsName)
{
    BootFrontEnd();
    EnterRoom(ROOM_TITLE);
    OptionsOpenFromTitle();
    Step();
    OptionsTap(KEY_DOWN, 5);
    ASSERT_EQ(Cursor("config_V"), 5);
    // "done" held: the row waits, but nothing is taken while anything is held.
    harness.PressKey(KEY_DONE, harness.Frame() + 1, 6);
    Step(4);
    EXPECT_EQ(Cursor("changebutton"), 1);
    EXPECT_EQ(Input("change_set_mode"), 0);
    Step(3);
    EXPECT_EQ(Input("change_set_mode"), 1);
    EXPECT_EQ(OptionsElement(VAR_temp_key, 5), GameValue(88));

    struct Case
    {
        int32_t key;
        uint32_t character;
        int rows; // moved down before the change
        int32_t slot;
        const char* label;
    };
    const Case cases[] = {
        {67, 'c', 0, 5, "c"},        // a letter: the character it typed
        {27, 27, 3, 8, "Esc"},       // Escape, the name table's last row
        {38, 0, 1, 9, "Up"},         // the up arrow types nothing: its name (and moves the cursor up)
        {8, 8, 2, 10, "Back Space"}, // a name of any length is kept whole
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("key " + std::to_string(c.key));
        const GameValue live = OptionsElement(VAR_key, c.slot);
        if (c.rows > 0)
        {
            OptionsTap(KEY_DOWN, c.rows);
            ASSERT_EQ(Cursor("config_V"), c.slot);
            OptionsStartChange();
        }
        if (c.character)
            OptionsType(c.key, c.character);
        else
        {
            Tap(c.key);
            Step();
        }
        EXPECT_EQ(Input("change_set_mode"), 0);
        EXPECT_EQ(Cursor("changebutton"), 0);
        EXPECT_EQ(OptionsElement(VAR_temp_key, c.slot), GameValue(c.key));
        EXPECT_EQ(OptionsElement(VAR_temp_keychar, c.slot), GameValue(c.label));
        // The live bindings wait for a save.
        EXPECT_EQ(OptionsElement(VAR_key, c.slot), live);
    }
    EXPECT_EQ(Cursor("config_V"), 10);
}

TEST_F(OptionsScreen, APadButtonOnABindingRowIsTakenByItsNameAndOffTheConsoleTheOptionRowsOnlyEndTheWait)
{
    const int32_t pad = harness.PlugPad();
    BootFrontEnd();
    EnterRoom(ROOM_TITLE);
    OptionsOpenFromTitle();
    Step();
    OptionsTap(KEY_DOWN, 5);
    // gp_face2 on row 5 ("jump"): pad slot 1.
    OptionsStartChange();
    harness.PressPadButton(pad, hostinput::PAD_B, harness.Frame() + 1, 2);
    Step();
    EXPECT_EQ(OptionsElement(VAR_temp_button, 1), GameValue(32770));
    EXPECT_EQ(Input("change_set_mode"), 0);
    EXPECT_EQ(Cursor("config_out"), 1);
    Step(2);
    EXPECT_EQ(Cursor("config_out"), 0); // released: the guard let go again
    // Two named buttons at once: the later one in the named list.
    OptionsStartChange();
    harness.PressPadButton(pad, hostinput::PAD_A | hostinput::PAD_X, harness.Frame() + 1, 2);
    Step();
    EXPECT_EQ(Cursor("config_out"), 1);
    EXPECT_EQ(OptionsElement(VAR_temp_button, 1), GameValue(32771));
    // While it is held no new change starts.
    Tap(KEY_DONE);
    EXPECT_EQ(Cursor("changebutton"), 0);
    Step(2);
    EXPECT_EQ(Cursor("config_out"), 0);

    // On row 1, away from the console: the wait ends, nothing is taken.
    OptionsTap(KEY_UP, 4);
    ASSERT_EQ(Cursor("config_V"), 1);
    OptionsStartChange();
    harness.PressPadButton(pad, hostinput::PAD_B, harness.Frame() + 1);
    Step();
    EXPECT_EQ(Input("change_set_mode"), 0);
    EXPECT_EQ(Cursor("changebutton"), 0);
    EXPECT_EQ(Cursor("config_out"), 0);
    EXPECT_EQ(OptionsElement(VAR_temp_key, 1), GameValue(40));
}

TEST_F(OptionsScreen, TheCursorWrapsItsRowsAndColumnsStandsOverThePanelAndPlaysItsSounds)
{
    BootFrontEnd("game", {"audio_play_sound"});
    EnterRoom(ROOM_TITLE);
    OptionsOpenFromTitle();
    Step();
    harness.ClearCalls();
    auto at = [&](double x, double y, double sprite)
    {
        EXPECT_EQ(Cursor("x"), x);
        EXPECT_EQ(Cursor("y"), y);
        EXPECT_EQ(Cursor("sprite_index"), sprite);
    };
    at(320, 52, 691);
    OptionsTap(KEY_UP);
    EXPECT_EQ(Cursor("config_V"), 13);
    at(320 + 57, 180 + 157, 692);
    OptionsTap(KEY_RIGHT);
    EXPECT_EQ(Cursor("config_H"), 1);
    at(320 + 57 + 129, 180 + 157, 694);
    OptionsTap(KEY_RIGHT);
    EXPECT_EQ(Cursor("config_H"), 0);
    OptionsTap(KEY_LEFT);
    EXPECT_EQ(Cursor("config_H"), 1);
    OptionsTap(KEY_DOWN);
    EXPECT_EQ(Cursor("config_V"), 0);
    // Left and right leave the column alone off the last row.
    OptionsTap(KEY_LEFT);
    EXPECT_EQ(Cursor("config_H"), 1);
    OptionsTap(KEY_DOWN, 3);
    EXPECT_EQ(Cursor("config_V"), 3); // an ordinary row away from the console
    at(320, 180 - 128 + 22 * 3, 691);
    EXPECT_EQ(OptionsSounds(), (std::vector<double>{116, 116, 116, 116, 116}));

    // A change blinks the cursor and, while it waits, holds it on its row ("done" held keeps
    // the capture from taking the arrows).
    harness.ClearCalls();
    harness.PressKey(KEY_DONE, harness.Frame() + 1, 8);
    Step(2);
    EXPECT_EQ(OptionsSounds(), (std::vector<double>{112}));
    EXPECT_EQ(Cursor("changebutton"), 1);
    for (int n = 2; n <= 4; ++n)
    {
        // The n-th step of the change.
        EXPECT_NEAR(Cursor("config_alpha"), 0.2 * n, 1e-9);
        EXPECT_NEAR(Cursor("image_alpha"), 0.5 + 0.5 * std::sin(0.2 * n), 1e-6);
        Step();
    }
    OptionsTap(KEY_DOWN);
    OptionsTap(KEY_UP);
    EXPECT_EQ(Cursor("config_V"), 3);
    EXPECT_EQ(OptionsElement(VAR_temp_key, 3), GameValue(37));
    // Let go of "done", the row takes the next key.
    EXPECT_EQ(Input("change_set_mode"), 1);
}

TEST_F(OptionsScreen, LeavingWithoutSavingInTheTitleRoomTellsTheTitleAndDropsTheWorkingCopy)
{
    BootFrontEnd("game", {"audio_play_sound"});
    EnterRoom(ROOM_TITLE);
    OptionsOpenFromTitle();
    Step();
    const std::string ini = OptionsConfigIni();
    OptionsTap(KEY_DOWN, 5);
    OptionsStartChange();
    OptionsType(67, 'c');
    ASSERT_EQ(OptionsElement(VAR_temp_key, 5), GameValue(67));
    OptionsTap(KEY_UP, 6); // row 13, column 0
    ASSERT_EQ(Cursor("config_V"), 13);
    harness.ClearCalls();
    Tap(KEY_DONE);
    EXPECT_EQ(OptionsCount("config_c"), 0);
    EXPECT_EQ(Real("title_c", "back"), 1);
    EXPECT_EQ(OptionsSounds(), (std::vector<double>{73}));
    Step(2);
    EXPECT_EQ(Input("save_layout"), 0);
    EXPECT_EQ(OptionsElement(VAR_key, 5), GameValue(88));
    EXPECT_EQ(OptionsConfigIni(), ini);
    // The title fades back and closes the screen: the panel goes, and a new opening shows the
    // old binding.
    ASSERT_TRUE(harness.RunUntil([&] { return harness.GetGlobal("config") == GameHarnessValue(0); }, 60,
                                 "the title closing the screen"));
    Step();
    EXPECT_EQ(OptionsCount("config_system"), 0);
    EXPECT_EQ(Input("configcount"), 0);
}

TEST_F(OptionsScreen, LeavingOverAStageRoomTellsThePauseScreenAndTheRoomsFade)
{
    BootFrontEnd("game", {"audio_play_sound"});
    EnterRoom(ROOM_STAGE01);
    Step(2);
    harness.SetGlobal("config", 1);
    Step(2);
    ASSERT_EQ(OptionsCount("config_c"), 1);
    OptionsTap(KEY_UP);
    OptionsTap(KEY_RIGHT);
    ASSERT_EQ(Cursor("config_H"), 1);
    harness.ClearCalls();
    Tap(KEY_DONE);
    EXPECT_EQ(OptionsCount("config_c"), 0);
    EXPECT_EQ(Real("scroll", "config_back"), 1);
    EXPECT_EQ(Real("stage_task", "blackfade"), 1);
    EXPECT_EQ(OptionsSounds(), (std::vector<double>{112}));
    // The panel never outlives its room.
    ASSERT_TRUE(harness.GotoRoom(ROOM_TITLE));
    ASSERT_TRUE(harness.RunUntilRoom(ROOM_TITLE, 3));
    Step();
    EXPECT_EQ(OptionsCount("config_system"), 0);
}
namespace
{
struct OptionsRestartCase
{
    int column; // the button left by: 0 leave, 1 save
    double key; // "jump"'s key afterwards
    const char* label;
    int32_t other; // the key that does not jump
};
class OptionsRestart : public OptionsScreen, public ::testing::WithParamInterface<OptionsRestartCase>
{
  protected:
    // Whether the key held for 12 steps makes the player leave the floor; the player lands
    // again afterwards.
    bool OptionsJumps(int32_t key)
    {
        const double floorY = Real("player", "y");
        double highest = floorY;
        bool held = false;
        harness.PressKey(key, harness.Frame() + 1, 12);
        for (int i = 0; i < 12; ++i)
        {
            Step();
            held = held || Input("button01") == 1;
            highest = std::min(highest, Real("player", "y"));
        }
        Step(60);
        EXPECT_EQ(held, highest < floorY - 30) << "key " << key;
        return highest < floorY - 30;
    }
};
} // namespace

TEST_P(OptionsRestart, ABindingTakenAndLeftByEitherButtonStandsAsLeftAfterARestart)
{
    const OptionsRestartCase& c = GetParam();
    BootFrontEnd("game", {"ini_write_real", "ini_write_string"});
    EnterRoom(ROOM_TITLE);
    OptionsOpenFromTitle();
    Step();
    const std::map<std::string, std::string> before = OptionsIni();
    const std::string beforeText = OptionsConfigIni();
    OptionsTap(KEY_DOWN, 5);
    ASSERT_EQ(Cursor("config_V"), 5); // "jump"
    OptionsStartChange();
    OptionsType(67, 'c');
    EXPECT_EQ(OptionsElement(VAR_temp_key, 5), GameValue(67));
    EXPECT_EQ(OptionsElement(VAR_temp_keychar, 5), GameValue("c"));
    EXPECT_EQ(OptionsElement(VAR_key, 5), GameValue(88));
    EXPECT_EQ(OptionsConfigIni(), beforeText);

    OptionsTap(KEY_DOWN, 8);
    ASSERT_EQ(Cursor("config_V"), 13);
    if (c.column == 1) OptionsTap(KEY_RIGHT);
    ASSERT_EQ(Cursor("config_H"), c.column);
    harness.ClearCalls();
    Tap(KEY_DONE);
    ASSERT_EQ(OptionsCount("config_c"), 0);
    Step(); // the input object's next step commits and writes
    EXPECT_EQ(OptionsElement(VAR_key, 5), GameValue(c.key));
    EXPECT_EQ(OptionsElement(VAR_keychar, 5), GameValue(c.label));
    std::map<std::string, std::string> expected = before;
    if (c.column == 1)
    {
        expected["keyconfig/k01"] = "67.000000";
        expected["keyconfig/k01c"] = "c";
    }
    EXPECT_EQ(OptionsKeyconfigWrites(), c.column == 1 ? 35u : 0u);
    const std::map<std::string, std::string> saved = OptionsIni();
    EXPECT_EQ(saved, expected);
    if (c.column == 0)
    {
        EXPECT_EQ(OptionsConfigIni(), beforeText);
    }
    Step(5);
    EXPECT_EQ(OptionsKeyconfigWrites(), c.column == 1 ? 35u : 0u);

    ASSERT_TRUE(harness.Restart());
    Step(); // the boot controller's first step makes the input object
    ASSERT_NE(harness.FirstInstance("input_task"), NOONE);
    EXPECT_EQ(OptionsElement(VAR_key, 5), GameValue(c.key));
    EXPECT_EQ(OptionsElement(VAR_keychar, 5), GameValue(c.label));
    // Its write-back keeps them.
    EXPECT_EQ(OptionsIni(), saved);
    EnterRoom(ROOM_STAGE01);
    Step(60);
    EXPECT_TRUE(OptionsJumps(static_cast<int32_t>(c.key)));
    EXPECT_FALSE(OptionsJumps(c.other));
}

INSTANTIATE_TEST_SUITE_P(ByButton, OptionsRestart,
                         ::testing::Values(OptionsRestartCase{1, 67, "c", 88},
                                           OptionsRestartCase{0, 88, "x", 67}),
                         [](const ::testing::TestParamInfo<OptionsRestartCase>& info)
                         { return info.param.column == 1 ? std::string("Saved") : std::string("Left"); });
namespace
{
struct OptionsDefaultsCase
{
    int os;
    double pads[9]; // "b00" to "b08" after the save
};
class OptionsDefaults : public OptionsScreen, public ::testing::WithParamInterface<OptionsDefaultsCase>
{
};
} // namespace

TEST_P(OptionsDefaults, F2LoadsTheDefaultsIntoTheWorkingCopyAndASecondPressAfterTheReleaseSavesAndCloses)
{
    constexpr int32_t KEY_F2 = 113;
    const OptionsDefaultsCase& c = GetParam();
    // A layout of its own in the file ("up" on key 50), read by a new start.
    BootFrontEnd();
    Step();
    harness.Call("ini_open", {"config.ini"});
    harness.Call("ini_write_real", {"keyconfig", "kup", 50});
    harness.Call("ini_close");
    ASSERT_TRUE(harness.Restart());
    EnterRoom(ROOM_TITLE);
    ASSERT_EQ(OptionsElement(VAR_key, 0), GameValue(50));
    harness.SetGlobal("OS", c.os);
    OptionsOpenFromTitle();
    Step();

    harness.PressKey(KEY_F2, harness.Frame() + 1, 3);
    Step();
    EXPECT_EQ(Input("default_on"), 1);
    EXPECT_EQ(OptionsElement(VAR_temp_key, 0), GameValue(38));
    EXPECT_EQ(OptionsElement(VAR_temp_keychar, 0), GameValue(" "));
    for (int32_t k = 0; k < 9; ++k)
        EXPECT_EQ(OptionsElement(VAR_temp_button, k), GameValue(c.pads[k])) << "pad slot " << k;
    // The working copy only.
    EXPECT_EQ(OptionsElement(VAR_key, 0), GameValue(50));
    EXPECT_EQ(OptionsIni()["keyconfig/kup"], "50.000000");
    // Held, it waits; let go, it waits for the confirmation.
    Step(2);
    EXPECT_EQ(Input("default_on"), 1);
    Step();
    EXPECT_EQ(Input("default_on"), 2);
    EXPECT_EQ(OptionsCount("config_c"), 1);

    Tap(KEY_F2);
    EXPECT_EQ(Input("default_on"), 3);
    EXPECT_EQ(OptionsCount("config_c"), 0);
    EXPECT_EQ(Real("title_c", "back"), 1);
    Step();
    EXPECT_EQ(OptionsElement(VAR_key, 0), GameValue(38));
    std::map<std::string, std::string> ini = OptionsIni();
    EXPECT_EQ(ini["keyconfig/kup"], "38.000000");
    for (int32_t k = 0; k < 9; ++k)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%f", c.pads[k]);
        EXPECT_EQ(ini["keyconfig/b0" + std::to_string(k)], text) << "b0" << k;
    }
    EXPECT_EQ(Input("default_on"), 3);
    // Closed, it is idle again.
    ASSERT_TRUE(harness.RunUntil([&] { return harness.GetGlobal("config") == GameHarnessValue(0); }, 60,
                                 "the title closing the screen"));
    Step();
    EXPECT_EQ(Input("default_on"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    ByPlatform, OptionsDefaults,
    ::testing::Values(OptionsDefaultsCase{0, {32769, 32770, 32771, 32772, 32778, 32769, 32770, -1, -1}},
                      OptionsDefaultsCase{6,
                                          {32769, 32770, 32771, 32772, 32778, 32770, 32769, 32773, 32774}}),
    [](const ::testing::TestParamInfo<OptionsDefaultsCase>& info)
    { return info.param.os == 6 ? std::string("Console") : std::string("Desktop"); });

TEST_F(OptionsScreen, OnTheConsoleThePadEditsTheOptionRowsTheEmptyRowIsSkippedAndTheChordsLoadDefaults)
{
    const int32_t pad = harness.PlugPad();
    BootFrontEnd("game", {"audio_master_gain"});
    EnterRoom(ROOM_TITLE);
    harness.SetGlobal("OS", 6);
    OptionsOpenFromTitle();
    Step();
    EXPECT_EQ(Real("config_system", "image_index"), 1);
    // Row 3 is never chosen.
    OptionsTap(KEY_DOWN, 2);
    EXPECT_EQ(Cursor("config_V"), 2);
    OptionsTap(KEY_DOWN);
    EXPECT_EQ(Cursor("config_V"), 4);
    OptionsTap(KEY_UP);
    EXPECT_EQ(Cursor("config_V"), 2);

    // Volume: right held on the pad. The edit runs while a raw button is held and sees the
    // system set of the step before, so 21 steps held are 20 edits with right held: the
    // volume rises in edits 1 and 14 to 20.
    OptionsTap(KEY_UP);
    ASSERT_EQ(Cursor("config_V"), 1);
    OptionsStartChange();
    const double volume = Cursor("volume_temp");
    harness.ClearCalls();
    harness.PressPadButton(pad, hostinput::PAD_RIGHT, harness.Frame() + 1, 21);
    Step(21);
    EXPECT_EQ(Cursor("volume_temp"), volume + 7);
    // Heard at once.
    ASSERT_FALSE(harness.Calls("audio_master_gain").empty());
    EXPECT_NEAR(harness.Calls("audio_master_gain").back().args.at(0).real, (volume + 7) * 0.01, 1e-9);
    Step(2);
    EXPECT_EQ(Input("change_set_mode"), 1); // only "done" ends an option's edit
    // Let go, nothing edits (no raw button is held), so the repeat count stays as it was.
    EXPECT_EQ(Cursor("volume_keypress"), 14);
    // "done" on the pad (the layout's face 1) ends it with a result.
    harness.PressPadButton(pad, hostinput::PAD_A, harness.Frame() + 1, 2);
    Step(2);
    EXPECT_EQ(Input("change_set_mode"), 0);
    EXPECT_EQ(Cursor("config_out"), 1);
    Step(2);

    // Language: left past the first wraps to the last, right past the last to the first.
    OptionsTap(KEY_UP);
    ASSERT_EQ(Cursor("config_V"), 0);
    OptionsStartChange();
    const int languages = 6;
    const int first = static_cast<int>(Cursor("language_temp"));
    for (int i = 0; i <= first; ++i)
        OptionsPad(pad, hostinput::PAD_LEFT, 2);
    EXPECT_EQ(Cursor("language_temp"), languages - 1);
    OptionsPad(pad, hostinput::PAD_RIGHT, 2);
    EXPECT_EQ(Cursor("language_temp"), 0);
    harness.PressPadButton(pad, hostinput::PAD_A, harness.Frame() + 1, 2);
    Step(4);
    EXPECT_EQ(Input("change_set_mode"), 0);

    // The defaults chord is face 4 with both shoulders and without face 2.
    const uint16_t shoulders = hostinput::PAD_LEFT_SHOULDER | hostinput::PAD_RIGHT_SHOULDER;
    OptionsPad(pad, hostinput::PAD_Y | hostinput::PAD_B | shoulders, 2);
    EXPECT_EQ(Input("default_on"), 0);
    harness.PressPadButton(pad, hostinput::PAD_Y | shoulders, harness.Frame() + 1, 2);
    Step();
    EXPECT_EQ(Input("default_on"), 1);
    // The console's column: "done" is face 2 there.
    EXPECT_EQ(OptionsElement(VAR_temp_button, 5), GameValue(32770));
    EXPECT_EQ(OptionsElement(VAR_button, 5), GameValue(32769));
    // Going straight over to the confirm chord confirms nothing: everything is let go first.
    Step();
    harness.PressPadButton(pad, hostinput::PAD_B | shoulders, harness.Frame() + 1, 2);
    Step(2);
    EXPECT_EQ(Input("default_on"), 1);
}
// On the console the save button also puts the edited language, volume and rumble in force.
TEST_F(OptionsScreen, OnTheConsoleTheSaveButtonPutsTheEditedOptionsInForce)
{
    BootFrontEnd("game", {"switch_save_data_commit"});
    EnterRoom(ROOM_TITLE);
    harness.SetGlobal("OS", 6);
    OptionsOpenFromTitle();
    Step();
    const double language = harness.GetGlobal("language").real == 1 ? 0 : 1;
    const double vibrate = harness.GetGlobal("vibrate").real == 1 ? 0 : 1;
    harness.Set("config_c", "language_temp", language);
    harness.Set("config_c", "volume_temp", 40);
    harness.Set("config_c", "vibrate_temp", vibrate);
    OptionsTap(KEY_UP);
    ASSERT_EQ(Cursor("config_V"), 13);
    OptionsTap(KEY_RIGHT);
    Tap(KEY_DONE);
    Step();
    EXPECT_EQ(OptionsCount("config_c"), 0);
    EXPECT_EQ(harness.GetGlobal("language"), GameHarnessValue(language));
    EXPECT_EQ(harness.GetGlobal("sound"), GameHarnessValue(40));
    EXPECT_EQ(harness.GetGlobal("vibrate"), GameHarnessValue(vibrate));
    EXPECT_EQ(harness.Calls("switch_save_data_commit").size(), 1u);
}

TEST_F(OptionsScreen, LabelsTheFileCannotHoldAreStoredAsTheBlankAndTheFileReadsBackWhole)
{
    BootFrontEnd();
    EnterRoom(ROOM_TITLE);
    OptionsOpenFromTitle();
    Step();
    struct Case
    {
        int32_t row;
        int32_t key;
        uint32_t character;
        const char* label; // as taken
        const char* stored;
    };
    const Case cases[] = {
        {5, 222, '"', "\"", " "},              // the quote key with Shift
        {6, 74, '\n', "\n", " "},              // Ctrl+J types a line feed
        {7, 77, '\r', "\r", " "},              // Ctrl+M a carriage return
        {9, 8, 8, "Back Space", "Back Space"}, // a long name is kept whole
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("row " + std::to_string(c.row));
        while (Cursor("config_V") != c.row)
            OptionsTap(KEY_DOWN);
        OptionsStartChange();
        OptionsType(c.key, c.character);
        EXPECT_EQ(OptionsElement(VAR_temp_keychar, c.row), GameValue(c.label));
    }
    OptionsTap(KEY_DOWN, 4);
    ASSERT_EQ(Cursor("config_V"), 13);
    OptionsTap(KEY_RIGHT);
    Tap(KEY_DONE);
    Step();
    // The live labels are as taken; the file holds what it can read back.
    EXPECT_EQ(OptionsElement(VAR_keychar, 5), GameValue("\""));
    std::map<std::string, std::string> ini = OptionsIni();
    size_t keyconfig = 0;
    for (const auto& [entry, value] : ini)
        keyconfig += entry.rfind("keyconfig/", 0) == 0;
    EXPECT_EQ(keyconfig, 35u);
    const char* texts[] = {"k01c", "k02c", "k03c", "k05c"};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini[std::string("keyconfig/") + texts[i]], cases[i].stored) << texts[i];
    EXPECT_EQ(ini["keyconfig/k01"], "222.000000");
    EXPECT_EQ(ini["keyconfig/k06c"], "x");

    ASSERT_TRUE(harness.Restart());
    Step();
    for (const Case& c : cases)
    {
        EXPECT_EQ(OptionsElement(VAR_key, c.row), GameValue(c.key)) << "row " << c.row;
        EXPECT_EQ(OptionsElement(VAR_keychar, c.row), GameValue(c.stored)) << "row " << c.row;
    }
    EXPECT_EQ(OptionsElement(VAR_keychar, 10), GameValue("x"));
}

TEST_F(OptionsScreen, CaptureWritesOnlyTheThirteenKeySlotsAndTheNinePadSlots)
{
    const int32_t pad = harness.PlugPad();
    BootFrontEnd();
    EnterRoom(ROOM_TITLE);
    OptionsOpenFromTitle();
    Step();
    CInstance* input = Instance("input_task");
    auto length = [&](GameVariable array)
    { return Game_Call(input, input, FN_array_length_1d, Game_Var(input, array)).Real(); };
    // A cursor row past the slots while a binding is waited for (the row is written as the
    // default-layout shortcut writes it).
    struct Case
    {
        double row;
        bool pad;
    };
    for (const Case c : {Case{13, false}, Case{20, false}, Case{13, true}, Case{40, true}})
    {
        SCOPED_TRACE(std::string(c.pad ? "pad" : "key") + " on row " + std::to_string(c.row));
        OptionsStartChange();
        harness.Set("config_c", "config_V", c.row);
        if (c.pad)
            OptionsPad(pad, hostinput::PAD_B);
        else
            OptionsType(67, 'c');
        EXPECT_EQ(Input("change_set_mode"), 0);
        EXPECT_EQ(length(VAR_temp_key), 13);
        EXPECT_EQ(length(VAR_temp_keychar), 13);
        EXPECT_EQ(length(VAR_temp_button), 9);
        harness.Set("config_c", "config_V", 0);
        Step(2);
    }
    for (int32_t s = 0; s < 13; ++s)
        EXPECT_EQ(OptionsElement(VAR_temp_key, s), OptionsElement(VAR_key, s)) << "slot " << s;
    for (int32_t s = 0; s < 9; ++s)
        EXPECT_EQ(OptionsElement(VAR_temp_button, s), OptionsElement(VAR_button, s)) << "pad slot " << s;
}
#endif
