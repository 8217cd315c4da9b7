// The options screen's texts and icons, drawn by the input object over the panel and the
// cursor: the screen opened from the title menu, keys through the window's intake, the draw
// calls recorded. The hints, the rows' names, keys and pad buttons with their icons from the
// working copies, the cursor's row while it waits for a binding, the console's option values,
// and the drawing state while the screen is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/input/input.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double TEXTS_WHITE = 16777215, TEXTS_BLACK = 0, TEXTS_ORANGE = 4235519, TEXTS_RED = 255;
constexpr int32_t TEXTS_KEY_F2 = 113, TEXTS_KEY_C = 67;
// The panel stands at the title room's view plus (320, 180): row i's texts at y 42 + 22 i,
// its icons at 40 + 22 i; the columns of names, keys, key icons, pad texts and pad icons.
constexpr double TEXTS_PANEL_X = 320, TEXTS_PANEL_Y = 180;
constexpr double TEXTS_NAME_X = TEXTS_PANEL_X - 200, TEXTS_KEY_X = TEXTS_PANEL_X + 5;
constexpr double TEXTS_KEY_ICON_X = TEXTS_PANEL_X + 96, TEXTS_PAD_X = TEXTS_PANEL_X + 133;
constexpr double TEXTS_PAD_ICON_X = TEXTS_PANEL_X + 252, TEXTS_HINT_X = TEXTS_PANEL_X - 280;
constexpr double TEXTS_HINT_Y = TEXTS_PANEL_Y + 150, TEXTS_HINT_Y2 = TEXTS_PANEL_Y + 164;
double TextsRowY(int row)
{
    return TEXTS_PANEL_Y - 138 + 22 * row;
}
double TextsIconY(int row)
{
    return TEXTS_PANEL_Y - 140 + 22 * row;
}

// A text drawn, with the colour and font in force for it.
struct TextsText
{
    std::string text;
    double x, y, colour, font;
};
// A sprite frame drawn.
struct TextsSprite
{
    double sprite, frame, x, y;
    bool operator==(const TextsSprite&) const = default;
};
void PrintTo(const TextsSprite& s, std::ostream* out)
{
    *out << "sprite " << s.sprite << " frame " << s.frame << " at (" << s.x << ", " << s.y << ")";
}

// A rectangle drawn, with the colour in force for it.
struct TextsRectangle
{
    double x1, y1, x2, y2;
    bool outline;
    double colour;
};

// What one frame drew, in call order.
struct TextsFrame
{
    std::vector<TextsText> texts;
    std::vector<TextsSprite> sprites;
    std::vector<TextsRectangle> rectangles;
    std::vector<GameHarnessCall> calls;

    // The texts drawn at (x, y).
    std::vector<std::string> At(double x, double y) const
    {
        std::vector<std::string> found;
        for (const TextsText& t : texts)
            if (t.x == x && t.y == y) found.push_back(t.text);
        return found;
    }
    std::optional<TextsText> Find(const std::string& text) const
    {
        for (const TextsText& t : texts)
            if (t.text == text) return t;
        return std::nullopt;
    }
    // The colours of the texts drawn on row `row`'s line, in call order.
    std::vector<double> RowColours(int row) const
    {
        std::vector<double> found;
        for (const TextsText& t : texts)
            if (t.y == TextsRowY(row)) found.push_back(t.colour);
        return found;
    }
    std::vector<TextsSprite> SpritesAt(double x, double y) const
    {
        std::vector<TextsSprite> found;
        for (const TextsSprite& s : sprites)
            if (s.x == x && s.y == y) found.push_back(s);
        return found;
    }
};

const std::vector<std::string> TEXTS_RECORDED = {"draw_set_colour", "draw_set_font", "draw_set_halign",
                                                 "draw_text",       "draw_sprite",   "draw_rectangle"};

class OptionsTexts : public TestFrontEnd
{
  protected:
    // The game booted, standing in the title room; `config` is written into the save area
    // before the input object reads it (the seeded settings when empty).
    void TextsBoot(const std::string& keyconfig = "")
    {
        BootFrontEnd("game", TEXTS_RECORDED);
        if (!keyconfig.empty())
        {
            const std::string path = harness.SaveArea() + "config.ini";
            TempFolder::Write(path, TempFolder::Read(path) + "[keyconfig]\r\n" + keyconfig);
        }
        EnterRoom(ROOM_TITLE);
    }
    // The title menu's second item confirmed; the steps run until the panel stands.
    void TextsOpen()
    {
        ASSERT_TRUE(harness.RunUntil([&] { return Real("title_c", "count") >= 115; }, 400, "the title menu"));
        Tap(KEY_DOWN);
        Step();
        ASSERT_EQ(Real("title_c", "varcount"), 1);
        harness.PressKey(KEY_DONE, harness.Frame() + 1);
        ASSERT_TRUE(harness.RunUntil([&] { return harness.FirstInstance("config_system") != NOONE; }, 80,
                                     "the options panel"));
        ASSERT_EQ(Real("config_system", "x"), TEXTS_PANEL_X);
        ASSERT_EQ(Real("config_system", "y"), TEXTS_PANEL_Y);
        Step(2); // the keys let go
    }
    // A key tapped, then the step after it, so that the cursor has taken it whichever of its
    // step and the input object's runs first.
    void TextsTap(int32_t key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            Tap(key);
            Step();
        }
    }
    double TextsCursor(const char* variable) { return Real("config_c", variable); }
    // The next frame's draws.
    TextsFrame TextsDraw()
    {
        harness.ClearCalls();
        Step();
        TextsFrame f;
        double colour = -1, font = -1;
        for (const GameHarnessCall& call : harness.Calls())
        {
            f.calls.push_back(call);
            if (call.name == "draw_set_colour") colour = call.args.at(0).real;
            if (call.name == "draw_set_font") font = call.args.at(0).real;
            if (call.name == "draw_text")
            {
                const GameHarnessValue& v = call.args.at(2);
                f.texts.push_back({v.IsString() ? v.text : std::to_string(v.real), call.args.at(0).real,
                                   call.args.at(1).real, colour, font});
            }
            if (call.name == "draw_sprite")
                f.sprites.push_back(
                    {call.args.at(0).real, call.args.at(1).real, call.args.at(2).real, call.args.at(3).real});
            if (call.name == "draw_rectangle")
                f.rectangles.push_back({call.args.at(0).real, call.args.at(1).real, call.args.at(2).real,
                                        call.args.at(3).real, call.args.at(4).real != 0, colour});
        }
        return f;
    }
    double Font(const char* name) { return harness.GetGlobal(name).real; }
    // Whether the frame holds the reset of the drawing state: white, the small font, left,
    // as three calls in a row.
    bool TextsHasReset(const TextsFrame& f)
    {
        for (size_t i = 0; i + 2 < f.calls.size(); ++i)
            if (f.calls[i].name == "draw_set_colour" &&
                f.calls[i].args.at(0) == GameHarnessValue(TEXTS_WHITE) &&
                f.calls[i + 1].name == "draw_set_font" &&
                f.calls[i + 1].args.at(0) == GameHarnessValue(Font("font7")) &&
                f.calls[i + 2].name == "draw_set_halign" && f.calls[i + 2].args.at(0) == GameHarnessValue(0))
                return true;
        return false;
    }
    // Whether anything was drawn in the panel's columns.
    static bool TextsDrewOnThePanel(const TextsFrame& f)
    {
        for (double x : {TEXTS_NAME_X, TEXTS_KEY_X, TEXTS_PAD_X, TEXTS_HINT_X})
            for (int row = 0; row < 13; ++row)
                if (!f.At(x, TextsRowY(row)).empty()) return true;
        for (double x : {TEXTS_KEY_ICON_X, TEXTS_PAD_ICON_X})
            for (int row = 0; row < 13; ++row)
                if (!f.SpritesAt(x, TextsIconY(row)).empty()) return true;
        return !f.At(TEXTS_HINT_X, TEXTS_HINT_Y).empty() || !f.At(TEXTS_HINT_X, TEXTS_HINT_Y2).empty();
    }
};
} // namespace

TEST_F(OptionsTexts, TheDefaultLayoutShowsItsHintsNamesKeysAndPadButtons)
{
    TextsBoot();
    TextsOpen();
    const TextsFrame f = TextsDraw();

    const std::optional<TextsText> change = f.Find("Change layout - z or gp_face1");
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->x, TEXTS_HINT_X);
    EXPECT_EQ(change->y, TEXTS_HINT_Y);
    EXPECT_EQ(change->colour, TEXTS_ORANGE);
    EXPECT_EQ(change->font, Font("font0x"));
    const std::optional<TextsText> offer = f.Find("Default - F2KEY");
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->y, TEXTS_HINT_Y2);
    EXPECT_EQ(offer->colour, TEXTS_ORANGE);

    // Per row: name, key texts (a key-name row's name, then the key text), key icon frames of
    // sprite 699, pad text. The cursor's row 0 is black; the rest white.
    struct Row
    {
        const char* name;
        std::vector<std::string> keyTexts;
        std::vector<double> keyIcons;
        const char* pad;
    };
    const Row rows[13] = {
        {"up_move", {"Up", " "}, {78}, nullptr},       {"down_move", {"Down", " "}, {79}, nullptr},
        {"right_move", {"Right", " "}, {81}, nullptr}, {"left_move", {"Left", " "}, {80}, nullptr},
        {"attack", {"z"}, {35}, "gp_face1"},           {"jump", {"x"}, {33}, "gp_face2"},
        {"time stop", {"a"}, {10}, "gp_face3"},        {"skill", {"s"}, {28}, "gp_face4"},
        {"pause", {"Esc", " "}, {84}, "gp_start"},     {"done", {"z"}, {35}, "gp_face1"},
        {"cancel", {"x"}, {33}, "gp_face2"},           {"skill_change_up", {"w"}, {32}, "Button0"},
        {"skill_change_down", {"q"}, {26}, "Button0"},
    };
    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE("row " + std::to_string(i));
        const Row& r = rows[i];
        ASSERT_EQ(f.At(TEXTS_NAME_X, TextsRowY(i)), std::vector<std::string>{r.name});
        EXPECT_EQ(f.Find(r.name)->colour, i == 0 ? TEXTS_BLACK : TEXTS_WHITE);
        EXPECT_EQ(f.At(TEXTS_KEY_X, TextsRowY(i)), r.keyTexts);
        std::vector<TextsSprite> icons;
        for (double frame : r.keyIcons)
            icons.push_back({699, frame, TEXTS_KEY_ICON_X, TextsIconY(i)});
        EXPECT_EQ(f.SpritesAt(TEXTS_KEY_ICON_X, TextsIconY(i)), icons);
        EXPECT_EQ(f.At(TEXTS_PAD_X, TextsRowY(i)),
                  r.pad ? std::vector<std::string>{r.pad} : std::vector<std::string>{});
        // No pad is connected: no pad kind, no pad icon.
        EXPECT_TRUE(f.SpritesAt(TEXTS_PAD_ICON_X, TextsIconY(i)).empty());
    }
    EXPECT_EQ(Real("input_task", "depth"), -2200);
}

TEST_F(OptionsTexts, TheRowsShowTheWorkingCopyAndTheSecondHintTurnsToSavingAfterF2)
{
    // Jump on C and skill-change-up on raw button 5 in the file.
    TextsBoot("k01=\"67.000000\"\r\nk01c=\"c\"\r\nb07=\"5.000000\"\r\n");
    TextsOpen();
    TextsFrame f = TextsDraw();
    EXPECT_EQ(f.At(TEXTS_KEY_X, TextsRowY(5)), std::vector<std::string>{"c"});
    EXPECT_EQ(f.SpritesAt(TEXTS_KEY_ICON_X, TextsIconY(5)),
              (std::vector<TextsSprite>{{699, 12, TEXTS_KEY_ICON_X, TextsIconY(5)}}));
    EXPECT_EQ(f.At(TEXTS_PAD_X, TextsRowY(11)), std::vector<std::string>{"Button6"});

    // F2 puts the default layout into the working copy only: the rows show it at once.
    harness.PressKey(TEXTS_KEY_F2, harness.Frame() + 1);
    f = TextsDraw();
    EXPECT_EQ(Real("input_task", "default_on"), 1);
    EXPECT_EQ(f.At(TEXTS_KEY_X, TextsRowY(5)), std::vector<std::string>{"x"});
    EXPECT_EQ(f.At(TEXTS_PAD_X, TextsRowY(11)), std::vector<std::string>{"Button0"});
    EXPECT_EQ(Game_Element(Game_Var(Instance("input_task"), VAR_key), 5), GameValue(67))
        << "the live key stays";
    const std::optional<TextsText> save = f.Find("Save and Exit - F2KEY");
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->x, TEXTS_HINT_X);
    EXPECT_EQ(save->y, TEXTS_HINT_Y2);
    EXPECT_EQ(save->colour, TEXTS_RED);
    EXPECT_FALSE(f.Find("Default - F2KEY").has_value());
    EXPECT_EQ(f.Find("Change layout - z or gp_face1")->colour, TEXTS_ORANGE);
    // The red stays for the hint; every row sets its own colour again.
    EXPECT_EQ(f.Find("jump")->colour, TEXTS_WHITE);
}

// Pad codes that the label table does not name (the d-pad's constants, a number far past the
// table, as a hand-edited file may hold them) show no label, on their rows and in the hint;
// the last named constant keeps its name, and the screen goes on drawing.
TEST_F(OptionsTexts, PadCodesTheLabelTableDoesNotNameShowNoLabel)
{
    TextsBoot("b01=\"32781.000000\"\r\nb02=\"1000000000000.000000\"\r\nb03=\"32780.000000\"\r\n"
              "b05=\"32784.000000\"\r\n");
    TextsOpen();
    struct Case
    {
        int row;
        const char* label;
    };
    const Case cases[] = {{5, ""}, {6, ""}, {7, "gp_stickr"}, {9, ""}, {4, "gp_face1"}};
    for (int frame = 0; frame < 2; ++frame)
    {
        const TextsFrame f = TextsDraw();
        for (const Case& c : cases)
            EXPECT_EQ(f.At(TEXTS_PAD_X, TextsRowY(c.row)), std::vector<std::string>{c.label})
                << "row " << c.row;
        EXPECT_TRUE(f.Find("Change layout - z or ").has_value());
        EXPECT_TRUE(f.Find("Default - F2KEY").has_value());
    }
}

TEST_F(OptionsTexts, AConnectedPadShowsItsButtonIconsAndNoneForAnUnboundSlot)
{
    harness.PlugPad();
    TextsBoot();
    TextsOpen();
    const TextsFrame f = TextsDraw();
    // An XInput pad: the icons of the third kind's order, sprite 696.
    const double frames[9] = {0, 1, 2, 3, 8, 0, 1, -1, -1};
    for (int i = 4; i < 13; ++i)
    {
        SCOPED_TRACE("row " + std::to_string(i));
        const double frame = frames[i - 4];
        const std::vector<TextsSprite> icons =
            frame < 0 ? std::vector<TextsSprite>{}
                      : std::vector<TextsSprite>{{696, frame, TEXTS_PAD_ICON_X, TextsIconY(i)}};
        EXPECT_EQ(f.SpritesAt(TEXTS_PAD_ICON_X, TextsIconY(i)), icons);
    }
    EXPECT_EQ(f.At(TEXTS_PAD_X, TextsRowY(11)), std::vector<std::string>{"Button0"});
}

TEST_F(OptionsTexts, TheHintsAndRowsFollowTheEditionAndThePlatform)
{
    TextsBoot();
    TextsOpen();
    // The globals are read as each frame is drawn.
    struct Case
    {
        const char* what;
        int os;
        int chinese;
        const char* first;
        const char* offer;
        const char* unboundPad; // row 11's pad text
    };
    const Case cases[] = {
        {"desktop", 0, 0, "Change layout - z or gp_face1", "Default - F2KEY", "Button0"},
        {"Chinese edition", 0, 1, "更改布局 -z 或 gp_face1", "默认 - F2键", "按钮0"},
        {"console", 6, 0, "Change layout - gp_face1", "Default - L & R & X", "Button0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        harness.SetGlobal("OS", c.os);
        harness.SetGlobal("steam_china", c.chinese);
        const TextsFrame f = TextsDraw();
        EXPECT_EQ(f.At(TEXTS_HINT_X, TEXTS_HINT_Y), std::vector<std::string>{c.first});
        EXPECT_EQ(f.At(TEXTS_HINT_X, TEXTS_HINT_Y2), std::vector<std::string>{c.offer});
        EXPECT_EQ(f.At(TEXTS_PAD_X, TextsRowY(11)), std::vector<std::string>{c.unboundPad});
        const bool console = c.os == 6;
        // On the console the first rows name its options, row 3 stays blank and no key is
        // shown; the pad icons follow the console's order (sprite 698).
        EXPECT_EQ(f.At(TEXTS_NAME_X, TextsRowY(0)),
                  std::vector<std::string>{console ? "language" : "up_move"});
        EXPECT_EQ(f.At(TEXTS_NAME_X, TextsRowY(2)),
                  std::vector<std::string>{console ? "vibrate" : "right_move"});
        EXPECT_EQ(f.At(TEXTS_NAME_X, TextsRowY(3)),
                  console ? std::vector<std::string>{} : std::vector<std::string>{"left_move"});
        EXPECT_EQ(f.At(TEXTS_NAME_X, TextsRowY(4)), std::vector<std::string>{"attack"});
        for (int row = 0; row < 13; ++row)
            EXPECT_EQ(f.At(TEXTS_KEY_X, TextsRowY(row)).empty(), console) << "row " << row;
        std::vector<TextsSprite> consoleIcon;
        if (console) consoleIcon.push_back({698, 3, TEXTS_PAD_ICON_X, TextsIconY(4)});
        EXPECT_EQ(f.SpritesAt(TEXTS_PAD_ICON_X, TextsIconY(4)), consoleIcon);
    }
    harness.SetGlobal("OS", 0);
    harness.SetGlobal("steam_china", 0);
}

TEST_F(OptionsTexts, TheCursorsRowIsOrangeWhileItWaitsForABindingAndBlackAgainOnceTheKeyIsTaken)
{
    TextsBoot();
    TextsOpen();
    TextsTap(KEY_DOWN, 5);
    ASSERT_EQ(TextsCursor("config_V"), 5);
    // Row 5 ("jump") in each frame: its name, key text and pad text all in the colour of the
    // wait as it stands when the frame is drawn; the other rows stay white.
    auto rowFollowsTheWait = [&](const TextsFrame& f)
    {
        const bool waiting = TextsCursor("changebutton") == 1;
        const double colour = waiting ? TEXTS_ORANGE : TEXTS_BLACK;
        EXPECT_EQ(f.RowColours(5), (std::vector<double>{colour, colour, colour}));
        for (int row : {4, 6})
            for (double other : f.RowColours(row))
                EXPECT_EQ(other, TEXTS_WHITE) << "row " << row;
        return waiting;
    };
    EXPECT_FALSE(rowFollowsTheWait(TextsDraw()));

    // Z pressed and released: the row waits from the step that takes it, and goes on waiting
    // once capture is armed.
    harness.PressKey(KEY_DONE, harness.Frame() + 1);
    int waitingFrames = 0;
    for (int n = 0; n < 4; ++n)
    {
        SCOPED_TRACE("frame " + std::to_string(n + 1) + " after the press");
        waitingFrames += rowFollowsTheWait(TextsDraw());
    }
    EXPECT_GE(waitingFrames, 3);
    ASSERT_EQ(TextsCursor("changebutton"), 1);
    ASSERT_EQ(Real("input_task", "change_set_mode"), 1);

    // C typed: the binding is taken, the wait ends and the row is black with the new key.
    harness.TypeKey(TEXTS_KEY_C, 'c', harness.Frame() + 1);
    TextsFrame f;
    for (int n = 0; n < 3; ++n)
    {
        SCOPED_TRACE("frame " + std::to_string(n + 1) + " after C");
        f = TextsDraw();
        rowFollowsTheWait(f);
    }
    EXPECT_EQ(TextsCursor("changebutton"), 0);
    EXPECT_EQ(f.Find("jump")->colour, TEXTS_BLACK);
    EXPECT_EQ(f.At(TEXTS_KEY_X, TextsRowY(5)), std::vector<std::string>{"c"});
}

TEST_F(OptionsTexts, OnTheConsoleTheOptionRowsShowTheWorkingLanguageVolumeWithItsBarAndVibration)
{
    const int32_t pad = harness.PlugPad();
    TextsBoot();
    harness.SetGlobal("OS", 6);
    TextsOpen();
    // The value column on the option rows, and the volume's bar: 0.68 pixels per percent
    // from 168 right of the panel, between 114 and 107 above it, filled.
    auto value = [](const TextsFrame& frame, int row) { return frame.At(TEXTS_PAD_X, TextsRowY(row)); };
    // (The title menu beneath draws rectangles of its own.)
    auto bars = [](const TextsFrame& frame)
    {
        std::vector<TextsRectangle> found;
        for (const TextsRectangle& r : frame.rectangles)
            if (r.x1 == TEXTS_PANEL_X + 168 && r.y1 == TEXTS_PANEL_Y - 114) found.push_back(r);
        return found;
    };
    auto barFollows = [&](const TextsFrame& frame, double volume)
    {
        const std::vector<TextsRectangle> found = bars(frame);
        ASSERT_EQ(found.size(), 1u);
        const TextsRectangle& bar = found[0];
        EXPECT_DOUBLE_EQ(bar.x2, TEXTS_PANEL_X + 168 + 0.68 * volume);
        EXPECT_EQ(bar.y2, TEXTS_PANEL_Y - 107);
        EXPECT_FALSE(bar.outline);
        // In the volume row's colour.
        ASSERT_FALSE(frame.RowColours(1).empty());
        EXPECT_EQ(bar.colour, frame.RowColours(1).front());
    };
    // The settings as the boot read them: the second language, half volume, rumble on.
    TextsFrame f = TextsDraw();
    EXPECT_EQ(value(f, 0), std::vector<std::string>{"ENGLISH"});
    EXPECT_EQ(value(f, 1), std::vector<std::string>{"050%"});
    EXPECT_EQ(value(f, 2), std::vector<std::string>{"ON"});
    EXPECT_TRUE(value(f, 3).empty());
    barFollows(f, 50);
    EXPECT_EQ(bars(f).at(0).colour, TEXTS_WHITE);

    // "done" on a row starts its edit; "done" on the pad ends it, and the guard lets go.
    auto startEdit = [&]
    {
        TextsTap(KEY_DONE);
        ASSERT_EQ(TextsCursor("changebutton"), 1);
        ASSERT_TRUE(harness.RunUntil([&] { return Real("input_task", "change_set_mode") == 1; }, 3,
                                     "the edit armed"));
    };
    auto endEdit = [&]
    {
        harness.PressPadButton(pad, hostinput::PAD_A, harness.Frame() + 1, 2);
        Step(4);
        ASSERT_EQ(Real("input_task", "change_set_mode"), 0);
    };
    auto padPress = [&](uint16_t button)
    {
        harness.PressPadButton(pad, button, harness.Frame() + 1, 2);
        Step(2);
    };

    // Language: right steps through the six names and wraps to the first.
    startEdit();
    const char* const languages[] = {"CHINESE", "KOREAN", "FRENCH", "GERMAN", "JAPANESE", "ENGLISH"};
    for (const char* name : languages)
    {
        SCOPED_TRACE(name);
        padPress(hostinput::PAD_RIGHT);
        f = TextsDraw();
        EXPECT_EQ(value(f, 0), std::vector<std::string>{name});
        EXPECT_EQ(f.RowColours(0).front(), TEXTS_ORANGE);
    }
    endEdit();

    // Volume: left held, then right held; every frame shows the working volume as four
    // characters and its bar at once, orange while edited, down to nothing and up to full.
    TextsTap(KEY_DOWN);
    ASSERT_EQ(TextsCursor("config_V"), 1);
    startEdit();
    struct Hold
    {
        uint16_t button;
        int frames;
        double reached;
    };
    std::vector<std::string> seen;
    for (const Hold& hold : {Hold{hostinput::PAD_LEFT, 70, 0}, Hold{hostinput::PAD_RIGHT, 120, 100}})
    {
        harness.PressPadButton(pad, hold.button, harness.Frame() + 1, hold.frames);
        for (int n = 0; n < hold.frames; ++n)
        {
            f = TextsDraw();
            const double volume = TextsCursor("volume_temp");
            const std::vector<std::string> shown = value(f, 1);
            ASSERT_EQ(shown.size(), 1u) << "frame " << n;
            if (seen.empty() || seen.back() != shown[0]) seen.push_back(shown[0]);
            const std::string padded = "00" + std::to_string(static_cast<int>(volume)) + "%";
            ASSERT_EQ(shown[0], padded.substr(padded.size() - 4)) << "frame " << n;
            barFollows(f, volume);
            EXPECT_EQ(bars(f).at(0).colour, TEXTS_ORANGE) << "frame " << n;
        }
        EXPECT_EQ(TextsCursor("volume_temp"), hold.reached);
    }
    for (const char* shown : {"049%", "010%", "005%", "000%", "001%", "099%", "100%"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), shown), seen.end()) << shown;
    f = TextsDraw();
    EXPECT_EQ(value(f, 1), std::vector<std::string>{"100%"});
    barFollows(f, 100);
    EXPECT_EQ(bars(f).at(0).x2 - bars(f).at(0).x1, 68);
    endEdit();
    f = TextsDraw();
    EXPECT_EQ(bars(f).at(0).colour, TEXTS_BLACK) << "the edit over, the cursor's row is black";

    // Vibration: right turns it off, and on again.
    TextsTap(KEY_DOWN);
    ASSERT_EQ(TextsCursor("config_V"), 2);
    startEdit();
    for (const char* shown : {"OFF", "ON"})
    {
        padPress(hostinput::PAD_RIGHT);
        f = TextsDraw();
        EXPECT_EQ(value(f, 2), std::vector<std::string>{shown});
        EXPECT_EQ(f.RowColours(2).front(), TEXTS_ORANGE);
    }
    endEdit();

    // A language no edit reaches (they wrap within the six) has no name.
    harness.Set("config_c", "language_temp", 6);
    f = TextsDraw();
    EXPECT_EQ(value(f, 0), std::vector<std::string>{""});
}

TEST_F(OptionsTexts, ClosedOnlyTheDrawingStateIsResetAndWithoutThePanelNothingIsDrawn)
{
    TextsBoot();
    TextsFrame f = TextsDraw();
    EXPECT_TRUE(TextsHasReset(f));
    EXPECT_FALSE(TextsDrewOnThePanel(f));
    EXPECT_FALSE(f.Find("up_move").has_value());

    TextsOpen();
    f = TextsDraw();
    EXPECT_TRUE(TextsDrewOnThePanel(f));
    // Open but without its panel: the depth, the colour and the font change, nothing is drawn.
    harness.Destroy(harness.FirstInstance("config_system"));
    f = TextsDraw();
    EXPECT_FALSE(TextsDrewOnThePanel(f));
    EXPECT_FALSE(f.Find("up_move").has_value());
    bool openState = false;
    for (size_t i = 0; i + 1 < f.calls.size(); ++i)
        if (f.calls[i].name == "draw_set_colour" && f.calls[i].args.at(0) == GameHarnessValue(TEXTS_ORANGE) &&
            f.calls[i + 1].name == "draw_set_font" &&
            f.calls[i + 1].args.at(0) == GameHarnessValue(Font("font0x")))
            openState = true;
    EXPECT_TRUE(openState);
    EXPECT_EQ(Real("input_task", "depth"), -2200);
}
#endif
