// The options screen's texts and icons, drawn by the input object over the panel and the
// cursor: the screen opened from the title menu, keys through the window's intake, the draw
// calls recorded. The hints, the rows' names, keys and pad buttons with their icons from the
// working copies, and the drawing state while the screen is closed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"
#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double TEXTS_WHITE = 16777215, TEXTS_BLACK = 0, TEXTS_ORANGE = 4235519, TEXTS_RED = 255;
constexpr int32_t TEXTS_KEY_F2 = 113;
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

// What one frame drew, in call order.
struct TextsFrame
{
    std::vector<TextsText> texts;
    std::vector<TextsSprite> sprites;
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
