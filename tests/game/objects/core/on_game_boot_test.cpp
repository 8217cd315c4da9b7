// The boot screen of the stand-in's game profile as the player meets it: the settings read
// from config.ini (seeded, written by the test, or absent) and brought into range, the
// system language's choice, the window rows, V-sync, volume and language keys pressed through
// the window's intake, leaving for the logos with what it writes back, and the developer codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/Game_Table.h"
#include "host/input/input.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestEnvVar.h"
#include "tests/support/TestPaths.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t BOOT_KEY_SHIFT = 16;
constexpr int32_t BOOT_KEY_CTRL = 17;
constexpr int32_t BOOT_KEY_ALT = 18;
constexpr int32_t BOOT_KEY_LEFT = 37;
constexpr int32_t BOOT_KEY_UP = 38;
constexpr int32_t BOOT_KEY_RIGHT = 39;
constexpr int32_t BOOT_KEY_DOWN = 40;
constexpr int32_t BOOT_KEY_Z = 90;
constexpr int32_t BOOT_KEY_F1 = 112;
constexpr int32_t BOOT_KEY_F2 = 113;

std::string BootScreenRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game profile booted in a harness of its own with the system locale given; config.ini
// as the harness seeds it, absent, or with the text given.
class BootScreenRun
{
  public:
    enum class Config
    {
        Seeded,
        Absent,
        Written,
    };

    explicit BootScreenRun(const char* locale) : locale_("LC_ALL", locale) {}

    bool BootGame(Config config = Config::Seeded, const std::string& text = "")
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/game/data.win";
        options.install = Game_Install;
        options.seedConfig = config == Config::Seeded;
        options.record = {"window_set_size",  "window_set_position",   "display_reset",
                          "audio_play_sound", "steam_set_achievement", "steam_clear_achievement",
                          "window_set_fullscreen"};
        if (config == Config::Written)
        {
            const std::string folder = harness.Folder() + "/data/MorvaneQuillfen";
            EXPECT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
            std::ofstream(folder + "/config.ini", std::ios::binary) << text;
        }
        if (!harness.Boot(options)) return false;
        EXPECT_EQ(harness.Room(), 0);
        startX = harness.Call("window_get_x").real;
        startY = harness.Call("window_get_y").real;
        startWidth = harness.Call("window_get_width").real;
        startHeight = harness.Call("window_get_height").real;
        return true;
    }

    GameHarnessValue Boot(const char* variable) { return harness.Get("on_game", variable); }
    double BootReal(const char* variable) { return harness.Get("on_game", variable).real; }
    double Global(const char* variable) { return harness.GetGlobal(variable).real; }
    // The name the screen shows for the global language (the boot controller's own list).
    std::string LanguageName()
    {
        static const char* const names[] = {"JAPANESE", "ENGLISH", "CHINESE", "KOREAN", "FRENCH", "GERMAN"};
        const double language = Global("language");
        if (language < 0 || language > 5) return "?";
        return names[static_cast<int>(language)];
    }
    // Presses the key alone in the next frame and runs that frame and one more.
    void Tap(int32_t key)
    {
        harness.PressKey(key, harness.Frame() + 1);
        harness.Run(2);
    }
    int SoundsPlayed(int sound)
    {
        int n = 0;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.args.at(0) == GameHarnessValue(sound)) ++n;
        return n;
    }
    std::vector<std::string> Achievements(const char* builtin)
    {
        std::vector<std::string> ids;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            ids.push_back(call.args.at(0).text);
        return ids;
    }
    double Instances(const char* object)
    {
        return harness.Call("instance_number", {harness.ObjectIndex(object)}).real;
    }

    double startX = 0, startY = 0, startWidth = 0, startHeight = 0;

  private:
    TestEnvVar locale_;

  public:
    GameHarness harness;
};
using BootConfig = BootScreenRun::Config;

std::vector<std::string> BootScreenIds(int first, int last)
{
    std::vector<std::string> ids;
    for (int k = first; k <= last; ++k)
        ids.push_back(std::string("morvane_") + (k < 10 ? "0" : "") + std::to_string(k));
    return ids;
}
} // namespace

// A first start on an English system: the input object and the defaults, the 1280 x 720
// window kept centred with V-sync off; a key leaves, loading the text once (the settings are
// written once), writing the settings back and making the logo object.
TEST(BootScreen, FirstStartWithoutSettingsOnAnEnglishSystem)
{
    BootScreenRun run("en_GB.UTF-8");
    ASSERT_TRUE(run.BootGame(BootConfig::Absent));
    GameHarness& harness = run.harness;
    EXPECT_EQ(harness.FirstInstance("input_task"), -4);
    harness.Run(1);
    EXPECT_EQ(run.Instances("input_task"), 1);
    EXPECT_EQ(run.Global("sound"), 50);
    EXPECT_EQ(run.BootReal("vsync"), 0);
    EXPECT_EQ(run.BootReal("select_v"), 2);
    EXPECT_EQ(run.LanguageName(), "ENGLISH");

    const std::vector<GameHarnessCall> sizes = harness.Calls("window_set_size");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].args, (std::vector<GameHarnessValue>{1280, 720}));
    const std::vector<GameHarnessCall> resets = harness.Calls("display_reset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].args, (std::vector<GameHarnessValue>{0, 0}));
    if (run.startWidth != 1280 || run.startHeight != 720)
    {
        const std::vector<GameHarnessCall> moves = harness.Calls("window_set_position");
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].args, (std::vector<GameHarnessValue>{run.startX - (1280 - run.startWidth) / 2,
                                                                 run.startY - (720 - run.startHeight) / 2}));
    }

    harness.Run(5);
    EXPECT_EQ(run.BootReal("goto"), 0);
    EXPECT_EQ(run.Instances("logo_system"), 0);
    run.Tap(BOOT_KEY_Z);
    EXPECT_EQ(run.BootReal("goto"), 1);
    ASSERT_EQ(run.Instances("logo_system"), 1);
    EXPECT_EQ(harness.Get("logo_system", "depth"), GameHarnessValue(-100));
    const std::string configPath = harness.SaveArea() + "config.ini";
    const std::string config = BootScreenRead(configPath);
    for (const char* line : {"master_gain=\"50.000000\"", "vsync=\"0.000000\"", "windoww=\"2.000000\"",
                             "language=\"2.000000\"", "vibrate=\"1.000000\""})
        EXPECT_NE(config.find(line), std::string::npos) << line << " in\n" << config;
    // Loading the text writes the settings: once only, however long the screen stays.
    std::remove(configPath.c_str());
    harness.Run(30);
    EXPECT_TRUE(BootScreenRead(configPath).empty());
    EXPECT_EQ(run.Instances("logo_system"), 1);
    EXPECT_EQ(run.Instances("input_task"), 1);
    EXPECT_EQ(harness.End(), 0);
}

// With no stored language the system's language chooses it; unknown languages give English.
// The Chinese edition always starts in Chinese.
TEST(BootScreen, TheSystemLanguageChoosesWhenNoneIsStored)
{
    struct Case
    {
        const char* locale;
        double language;
        const char* name;
    };
    for (const Case& c : {Case{"ja_JP.UTF-8", 0, "JAPANESE"}, Case{"zh_CN.UTF-8", 2, "CHINESE"},
                          Case{"ko_KR.UTF-8", 3, "KOREAN"}, Case{"fr_FR.UTF-8", 4, "FRENCH"},
                          Case{"de_DE.UTF-8", 5, "GERMAN"}, Case{"pt_BR.UTF-8", 1, "ENGLISH"}})
    {
        SCOPED_TRACE(c.locale);
        BootScreenRun run(c.locale);
        ASSERT_TRUE(run.BootGame(BootConfig::Absent));
        run.harness.Run(1);
        EXPECT_EQ(run.Global("language"), c.language);
        EXPECT_EQ(run.LanguageName(), c.name);
        EXPECT_EQ(run.harness.End(), 0);
    }

    // The Chinese edition is in Chinese, whatever is stored.
    BootScreenRun run("en_GB.UTF-8");
    ASSERT_TRUE(run.BootGame(BootConfig::Written, "[sound]\r\nlanguage=\"5\"\r\n"));
    run.harness.SetGlobal("steam_china", 1);
    run.harness.Run(1);
    EXPECT_EQ(run.LanguageName(), "CHINESE");
    EXPECT_EQ(run.harness.End(), 0);
}

// The rows move with up and down and wrap at both ends; F1 switches V-sync (applied on the
// next step) and switching it off selects the 640 x 360 row; F2 steps the language and wraps.
TEST(BootScreen, RowsVsyncAndLanguageFollowTheirKeys)
{
    BootScreenRun run("en_GB.UTF-8");
    ASSERT_TRUE(run.BootGame(BootConfig::Written,
                             "[sound]\r\nmaster_gain=\"50\"\r\nvsync=\"0\"\r\nwindoww=\"3\"\r\nlanguage=\"6\"\r\n"));
    GameHarness& harness = run.harness;
    harness.Run(2);
    EXPECT_EQ(run.BootReal("select_v"), 3);
    EXPECT_EQ(run.LanguageName(), "GERMAN");
    run.Tap(BOOT_KEY_DOWN);
    EXPECT_EQ(run.BootReal("select_v"), 0);
    harness.ClearCalls();
    run.Tap(BOOT_KEY_UP);
    EXPECT_EQ(run.BootReal("select_v"), 3);
    // The last row is the full screen: no window size, the display reset with V-sync off.
    ASSERT_EQ(harness.Calls("window_set_fullscreen").size(), 1u);
    EXPECT_EQ(harness.Calls("window_set_fullscreen")[0].args, (std::vector<GameHarnessValue>{1}));
    EXPECT_EQ(harness.Calls("display_reset").back().args, (std::vector<GameHarnessValue>{0, 0}));
    EXPECT_TRUE(harness.Calls("window_set_size").empty());
    run.Tap(BOOT_KEY_DOWN);
    EXPECT_EQ(harness.Calls("window_set_fullscreen").back().args, (std::vector<GameHarnessValue>{0}));
    run.Tap(BOOT_KEY_DOWN);
    EXPECT_EQ(run.BootReal("select_v"), 1);
    EXPECT_EQ(harness.Calls("window_set_size").back().args, (std::vector<GameHarnessValue>{960, 540}));

    harness.ClearCalls();
    run.Tap(BOOT_KEY_F1);
    EXPECT_EQ(run.BootReal("vsync"), 1);
    EXPECT_EQ(run.BootReal("select_v"), 1); // switching it on keeps the row
    ASSERT_FALSE(harness.Calls("display_reset").empty());
    EXPECT_EQ(harness.Calls("display_reset").back().args, (std::vector<GameHarnessValue>{0, 1}));
    run.Tap(BOOT_KEY_F1);
    EXPECT_EQ(run.BootReal("vsync"), 0);
    EXPECT_EQ(run.BootReal("select_v"), 0);
    EXPECT_EQ(harness.Calls("window_set_size").back().args, (std::vector<GameHarnessValue>{640, 360}));
    EXPECT_EQ(harness.Calls("display_reset").back().args, (std::vector<GameHarnessValue>{0, 0}));

    run.Tap(BOOT_KEY_F2);
    EXPECT_EQ(run.LanguageName(), "JAPANESE");
    run.Tap(BOOT_KEY_F2);
    EXPECT_EQ(run.LanguageName(), "ENGLISH");

    // With V-sync on, the full screen resets the display with it.
    run.Tap(BOOT_KEY_F1);
    EXPECT_EQ(run.BootReal("select_v"), 0);
    harness.ClearCalls();
    run.Tap(BOOT_KEY_UP);
    EXPECT_EQ(run.BootReal("select_v"), 3);
    EXPECT_EQ(harness.Calls("window_set_fullscreen").back().args, (std::vector<GameHarnessValue>{1}));
    EXPECT_EQ(harness.Calls("display_reset").back().args, (std::vector<GameHarnessValue>{0, 1}));
    EXPECT_EQ(run.BootReal("goto"), 0);
    EXPECT_EQ(harness.End(), 0);
}

// The boot screen's texts and bars, normal and in the Chinese edition (its rows 14 pixels
// apart under a one-line title), with row 1 selected, V-sync on and the volume at 50.
TEST(BootScreen, EachEditionDrawsItsOwnLayout)
{
    struct Text
    {
        double x, y;
        std::string text;
    };
    struct Layout
    {
        double china;
        std::vector<Text> texts;
        std::vector<std::vector<double>> boxes; // x1, y1, x2, y2, outline
    };
    const Layout layouts[] = {
        {0,
         {{40, 52, "SELECT SCREEN SIZE"},
          {40, 62, "[up][down]"},
          {42, 82, "640  X 360 ORIGINAL"},
          {42, 92, "960  X 540 X1.5"},
          {42, 102, "1280 X 720 X2"},
          {42, 112, "FULL SCREEN"},
          {42, 92, "960  X 540 X1.5"},
          {40, 132, "SET V-SYNC [F1]KEY"},
          {42, 142, "V-SYNC = ON"},
          {40, 172, "SOUND VOLUME [left][right]"},
          {40, 182, "VOLUME"},
          {82, 182, "50"},
          {40, 212, "LANGUAGE ENGLISH"},
          {40, 222, "Change [F2]KEY"},
          {40, 262, "VER 1.2.4.6"},
          {520, 296, "PRESS ANY KEY"}},
         {{40, 90, 200, 99, 0}, {40, 140, 200, 149, 0}, {80, 180, 200, 189, 0}, {151, 182, 198, 187, 0},
          {440, 292, 600, 305, 1}}},
        {1,
         {{40, 40, "选择屏幕大小 上 下"},
          {42, 54, "640  x 360 原始"},
          {42, 68, "960  x 540 x1.5"},
          {42, 82, "1280 x 720 x2"},
          {42, 96, "全屏"},
          {42, 68, "960  x 540 x1.5"},
          {40, 124, "垂直同步 F1键"},
          {42, 138, "垂直同步 = 开"},
          {40, 166, "音量 左 右"},
          {40, 180, "音量"},
          {82, 180, "50"},
          {40, 208, "语言 ENGLISH"},
          {40, 222, "更改 F2键"},
          {40, 264, "版本 1.2.4.6"},
          {520, 296, "按任意键"}},
         {{40, 67, 240, 79, 0}, {40, 137, 240, 149, 0}, {80, 179, 200, 191, 0}, {151, 180, 198, 190, 0},
          {440, 292, 600, 311, 1}}},
    };
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.china ? "Chinese edition" : "normal layout");
        BootScreenRun run("en_GB.UTF-8");
        ASSERT_TRUE(run.BootGame(BootConfig::Written, "[sound]\r\nmaster_gain=\"50\"\r\nvsync=\"1\"\r\n"
                                                      "windoww=\"1\"\r\nlanguage=\"2\"\r\n"));
        GameHarness& harness = run.harness;
        harness.Run(2);
        ASSERT_EQ(run.BootReal("space_4k"), 0) << "the test display is no 4K display";
        ASSERT_EQ(run.BootReal("select_v"), 1);
        ASSERT_LT(run.BootReal("anim_count"), 19);
        harness.SetGlobal("steam_china", layout.china);
        ASSERT_TRUE(harness.Record("draw_text"));
        ASSERT_TRUE(harness.Record("draw_rectangle"));
        harness.Run(1);

        std::vector<Text> texts;
        for (const GameHarnessCall& call : harness.Calls("draw_text"))
            texts.push_back({call.args.at(0).real, call.args.at(1).real, call.args.at(2).text});
        ASSERT_EQ(texts.size(), layout.texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_EQ(texts[i].x, layout.texts[i].x) << layout.texts[i].text;
            EXPECT_EQ(texts[i].y, layout.texts[i].y) << layout.texts[i].text;
            EXPECT_EQ(texts[i].text, layout.texts[i].text);
        }
        std::vector<std::vector<double>> boxes;
        for (const GameHarnessCall& call : harness.Calls("draw_rectangle"))
        {
            std::vector<double> box;
            for (const GameHarnessValue& arg : call.args)
                box.push_back(arg.real);
            boxes.push_back(box);
        }
        EXPECT_EQ(boxes, layout.boxes);
        EXPECT_EQ(harness.End(), 0);
    }
}

// The volume steps once on a press, then once a step from the 15th held step, within 0 to 100.
TEST(BootScreen, HeldVolumeStepsOnceThenEveryStepFromTheFifteenth)
{
    BootScreenRun run("en_GB.UTF-8");
    ASSERT_TRUE(run.BootGame(BootConfig::Written,
                             "[sound]\r\nmaster_gain=\"98\"\r\nwindoww=\"0\"\r\nlanguage=\"2\"\r\n"));
    GameHarness& harness = run.harness;
    harness.Run(2);
    const int64_t press = harness.Frame() + 1;
    harness.PressKey(BOOT_KEY_RIGHT, press, 30);
    harness.Run(press + 13 - harness.Frame()); // held 13 steps or fewer as the screen sees it
    EXPECT_EQ(run.Global("sound"), 99);
    harness.Run(25);
    EXPECT_EQ(run.Global("sound"), 100);
    harness.Run(10);
    run.Tap(BOOT_KEY_LEFT);
    harness.Run(1);
    EXPECT_EQ(run.Global("sound"), 99);
    // Held down, the second step comes on the 15th held step as well.
    harness.PressKey(BOOT_KEY_LEFT, harness.Frame() + 1, 30);
    ASSERT_TRUE(harness.RunUntil([&] { return run.Global("sound") == 97; }, 30, "the second step down"));
    EXPECT_EQ(run.BootReal("left_count"), 15);
    EXPECT_EQ(run.BootReal("goto"), 0);
    EXPECT_EQ(harness.End(), 0);
}

// Arrows, Ctrl, Shift, Alt, F1 and F2 never leave; nothing leaves while Shift is held; any
// other key does.
TEST(BootScreen, OnlyOtherKeysLeaveAndNothingWhileShiftIsHeld)
{
    BootScreenRun run("en_GB.UTF-8");
    ASSERT_TRUE(run.BootGame());
    GameHarness& harness = run.harness;
    harness.Run(2);
    for (int32_t key : {BOOT_KEY_LEFT, BOOT_KEY_UP, BOOT_KEY_RIGHT, BOOT_KEY_DOWN, BOOT_KEY_CTRL, BOOT_KEY_SHIFT,
                        BOOT_KEY_ALT, BOOT_KEY_F1, BOOT_KEY_F2})
    {
        run.Tap(key);
        EXPECT_EQ(run.BootReal("goto"), 0) << "key " << key;
    }
    const int64_t held = harness.Frame() + 1;
    harness.PressKey(BOOT_KEY_SHIFT, held, 6);
    harness.PressKey(BOOT_KEY_Z, held + 2, 2);
    harness.Run(6);
    EXPECT_EQ(run.BootReal("goto"), 0);
    EXPECT_EQ(run.Instances("logo_system"), 0);
    harness.Run(2);
    run.Tap('P'); // a key no action is bound to
    EXPECT_EQ(run.BootReal("goto"), 1);
    EXPECT_EQ(run.Instances("logo_system"), 1);
    EXPECT_EQ(harness.End(), 0);
}

// Stored settings out of range are brought into range on the first step; texts that are no
// numbers, and rows or languages that are not whole numbers, read as 0.
TEST(BootScreen, StoredSettingsOutOfRangeOrNotNumbersAreBroughtIntoRange)
{
    struct Case
    {
        const char* name;
        const char* config;
        double sound;
        double row;
        double language;
    };
    const Case cases[] = {
        {"too high", "master_gain=\"250\"\r\nwindoww=\"7\"\r\nlanguage=\"9\"\r\n", 100, 3, 5},
        {"too low", "master_gain=\"-5\"\r\nwindoww=\"-2\"\r\nlanguage=\"-3\"\r\n", 0, 3, 1},
        {"not numbers", "master_gain=\"loud\"\r\nwindoww=\"big\"\r\nlanguage=\"nan\"\r\nvsync=\"on\"\r\n", 0,
         0, 1},
        // A text read as NaN is no number either.
        {"NaN", "master_gain=\"nan\"\r\nvsync=\"nan\"\r\n", 0, 2, 1},
        {"infinite", "master_gain=\"inf\"\r\nwindoww=\"-inf\"\r\nlanguage=\"inf\"\r\n", 100, 3, 5},
        // A row or language that is not whole names none: read as 0, the language is chosen
        // by the system's.
        {"not whole", "master_gain=\"40\"\r\nwindoww=\"2.5\"\r\nlanguage=\"2.5\"\r\n", 40, 0, 1},
        {"a fraction of the first", "windoww=\"1.5\"\r\nlanguage=\"0.5\"\r\n", 50, 0, 1},
        // The first of the two wide rows, stored on a wide display, is the last row without one.
        {"a wide row without the wide display", "windoww=\"4\"\r\n", 50, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BootScreenRun run("en_GB.UTF-8");
        ASSERT_TRUE(run.BootGame(BootConfig::Written, std::string("[sound]\r\n") + c.config));
        run.harness.Run(2);
        EXPECT_EQ(run.Global("sound"), c.sound);
        EXPECT_EQ(run.BootReal("select_v"), c.row);
        EXPECT_EQ(run.Global("language"), c.language);
        EXPECT_EQ(run.BootReal("vsync"), 0);
        EXPECT_EQ(run.BootReal("goto"), 0);
        EXPECT_EQ(run.harness.End(), 0);
    }
}

// The developer codes: each accepted code plays sound 80 and the text is cleared; the
// achievement range sets "morvane_" a to b, none when b is below a (still with the sound) and
// nothing for number parts that do not begin with a digit or are no number; "tunblork" clears all 22 in order; with Shift held
// the text waits.
TEST(BootScreen, DeveloperCodesSwitchTheirGlobalsAndPlayTheirSound)
{
    BootScreenRun run("en_GB.UTF-8");
    ASSERT_TRUE(run.BootGame());
    GameHarness& harness = run.harness;
    harness.Run(2);
    auto enter = [&](const char* code)
    {
        harness.ClearCalls();
        harness.Set("on_game", "debugging_code", code);
        harness.Run(1);
        EXPECT_EQ(run.Boot("debugging_code"), GameHarnessValue("")) << code;
    };
    enter("velquiran");
    EXPECT_EQ(run.Global("debugmode"), 1);
    EXPECT_EQ(run.SoundsPlayed(80), 1);

    enter("wimbrotane01to22");
    EXPECT_EQ(run.Achievements("steam_set_achievement"), BootScreenIds(1, 22));
    EXPECT_EQ(run.SoundsPlayed(80), 1);
    enter("wimbrotane05to05 and more");
    EXPECT_EQ(run.Achievements("steam_set_achievement"), BootScreenIds(5, 5));
    enter("wimbrotane10to03");
    EXPECT_TRUE(run.Achievements("steam_set_achievement").empty());
    EXPECT_EQ(run.SoundsPlayed(80), 1);
    enter("wimbrotaneabto03");
    EXPECT_TRUE(run.Achievements("steam_set_achievement").empty());
    EXPECT_EQ(run.SoundsPlayed(80), 0);
    // A number part is rounded as a text: one digit at the end of the code, or a digit and a
    // space, is its number; one that is no number matches nothing.
    enter("wimbrotane01to5");
    EXPECT_EQ(run.Achievements("steam_set_achievement"), BootScreenIds(1, 5));
    EXPECT_EQ(run.SoundsPlayed(80), 1);
    enter("wimbrotane3 to04");
    EXPECT_EQ(run.Achievements("steam_set_achievement"), BootScreenIds(3, 4));
    EXPECT_EQ(run.SoundsPlayed(80), 1);
    enter("wimbrotane1xto05");
    EXPECT_TRUE(run.Achievements("steam_set_achievement").empty());
    EXPECT_EQ(run.SoundsPlayed(80), 0);

    enter("tunblork");
    EXPECT_EQ(run.Achievements("steam_clear_achievement"), BootScreenIds(1, 22));
    EXPECT_EQ(run.SoundsPlayed(80), 1);

    enter("zorpla");
    EXPECT_EQ(run.Global("muteki"), 1);
    enter("quemvo4");
    EXPECT_EQ(run.Global("boss_hp1"), 1);
    enter("Velquiran");
    EXPECT_EQ(run.SoundsPlayed(80), 0);

    harness.ClearCalls();
    const int64_t held = harness.Frame() + 1;
    harness.PressKey(BOOT_KEY_SHIFT, held, 3);
    harness.Set("on_game", "debugging_code", "plivrath");
    harness.Run(3);
    EXPECT_EQ(run.Boot("debugging_code"), GameHarnessValue("plivrath"));
    EXPECT_EQ(run.SoundsPlayed(80), 0);
    harness.Run(1);
    EXPECT_EQ(run.Boot("debugging_code"), GameHarnessValue(""));
    EXPECT_EQ(run.SoundsPlayed(80), 1);
    EXPECT_EQ(harness.End(), 0);
}

// "drombaleku" switches to the console platform: the boot screen leaves at once for the wake
// screen, which fades in over 20 steps (a button does nothing meanwhile, nor while Shift is
// held) and makes the logo object on the first button, once. It draws its two lines of text
// and the pad pictures, which drop by at most 18 pixels and fade in and out over the cycle.
TEST(BootScreen, TheConsoleCodeTakesTheWakeScreenPath)
{
    BootScreenRun run("en_GB.UTF-8");
    ASSERT_TRUE(run.BootGame());
    GameHarness& harness = run.harness;
    harness.Run(2);
    harness.Set("on_game", "debugging_code", "drombaleku");
    harness.Run(2);
    EXPECT_EQ(run.Global("OS"), 6);
    EXPECT_EQ(run.BootReal("goto"), 1);
    EXPECT_EQ(run.BootReal("wake_switch"), 1);
    EXPECT_EQ(run.Instances("logo_system"), 0);
    // It fades in from the step that switched: 0.05 a step.
    harness.Run(10);
    EXPECT_NEAR(run.BootReal("wake_switch_alpha"), 0.55, 1e-9);
    run.Tap(BOOT_KEY_Z);
    EXPECT_EQ(run.Instances("logo_system"), 0) << "not while it fades in";
    harness.Run(15);
    EXPECT_GT(run.BootReal("wake_switch_alpha"), 0.9999);

    ASSERT_TRUE(harness.Record("draw_text"));
    ASSERT_TRUE(harness.Record("draw_sprite_ext"));
    struct Pads
    {
        double pad; // the cycle's count in the frame drawn
        double y, alpha;
    };
    for (const Pads& c : {Pads{5, 97 + 3, 0.5}, Pads{40, 97 + 18, 1}, Pads{80, 97 + 18, 20.0 / 30}})
    {
        SCOPED_TRACE(c.pad);
        ASSERT_TRUE(
            harness.RunUntil([&] { return run.BootReal("switch_pad_y") == c.pad - 1; }, 110, "the cycle"));
        harness.ClearCalls();
        harness.Run(1);
        ASSERT_EQ(run.BootReal("switch_pad_y"), c.pad);
        std::vector<std::string> lines;
        for (const GameHarnessCall& call : harness.Calls("draw_text"))
            if (call.args.at(0).real == 320)
                lines.push_back(std::to_string(int(call.args.at(1).real)) + " " + call.args.at(2).text);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind("60 Stand-in wake screen", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind("300 Press a button", 0), 0u) << lines[1];
        std::vector<std::vector<double>> pads;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.args.at(0).real == 688)
                pads.push_back({call.args.at(1).real, call.args.at(2).real, call.args.at(3).real});
        EXPECT_EQ(pads,
                  (std::vector<std::vector<double>>{{1, 89, c.y}, {1, 270, c.y}, {0, 180, c.y}, {0, 531, c.y}}));
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        {
            if (call.args.at(0).real == 688)
            {
                EXPECT_NEAR(call.args.at(8).real, c.alpha, 1e-9);
            }
        }
    }

    const int64_t held = harness.Frame() + 1;
    harness.PressKey(BOOT_KEY_SHIFT, held, 4);
    harness.PressKey(BOOT_KEY_Z, held + 1, 2);
    harness.Run(4);
    EXPECT_EQ(run.Instances("logo_system"), 0) << "not while Shift is held";
    harness.Run(2);
    run.Tap(BOOT_KEY_Z);
    harness.Run(1);
    run.Tap(BOOT_KEY_Z);
    harness.Run(1);
    EXPECT_EQ(run.BootReal("switch_goto"), 1);
    EXPECT_EQ(run.Instances("logo_system"), 1);
    EXPECT_EQ(harness.End(), 0);
}

// A pad button leaves the boot screen as a key does; the pad's directions do not.
TEST(BootScreen, APadButtonLeavesButItsDirectionsDoNot)
{
    BootScreenRun run("en_GB.UTF-8");
    const int32_t pad = run.harness.PlugPad();
    ASSERT_TRUE(run.BootGame());
    GameHarness& harness = run.harness;
    harness.Run(2);
    for (uint16_t direction : {hostinput::PAD_UP, hostinput::PAD_DOWN, hostinput::PAD_LEFT,
                               hostinput::PAD_RIGHT})
    {
        harness.PressPadButton(pad, direction, harness.Frame() + 1, 2);
        harness.Run(4);
        EXPECT_EQ(run.BootReal("goto"), 0) << direction;
    }
    harness.PressPadButton(pad, hostinput::PAD_A, harness.Frame() + 1, 2);
    harness.Run(3);
    EXPECT_EQ(run.BootReal("goto"), 1);
    EXPECT_EQ(run.Instances("logo_system"), 1);
    EXPECT_EQ(harness.End(), 0);
}

// The prompt's box is outlined for 20 steps and filled for the next 21, over and over; at full
// volume the bar has no white rest.
TEST(BootScreen, ThePromptBlinksAndAFullVolumeBarHasNoRest)
{
    BootScreenRun run("en_GB.UTF-8");
    ASSERT_TRUE(run.BootGame(BootConfig::Written, "[sound]\r\nmaster_gain=\"100\"\r\nwindoww=\"1\"\r\n"));
    GameHarness& harness = run.harness;
    ASSERT_TRUE(harness.Record("draw_rectangle"));
    harness.Run(130);
    ASSERT_EQ(run.Global("sound"), 100);
    std::string outlines; // one letter a frame: o outlined, f filled
    for (const GameHarnessCall& call : harness.Calls("draw_rectangle"))
    {
        EXPECT_NE(call.args.at(2).real, 198) << "a rest at frame " << call.frame;
        if (call.args.at(0).real == 440 && call.args.at(1).real == 292 && call.frame > 1)
            outlines += call.args.at(4).real ? 'o' : 'f';
    }
    const size_t first = outlines.find("fo");
    ASSERT_NE(first, std::string::npos) << outlines;
    EXPECT_EQ(outlines.substr(first + 1, 82), std::string(20, 'o') + std::string(21, 'f') + std::string(20, 'o') +
                                                  std::string(21, 'f'))
        << outlines;
    EXPECT_EQ(harness.End(), 0);
}
#endif
