// The pause screen's status panel in stage 01's room, the screen opened with the pause key and
// the panel seen through the recorded drawing calls of the pause-map object's draw: the table's
// labels and values (English and Chinese layouts), the powers' decimal digit, the gem counters
// once the opening is complete, the plates, ornaments, chains and menu strip following the
// counters, and a missing HUD or player reading as 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "game/objects/stage/Scroll.h"
#include "tests/support/TestPauseScreen.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double PANEL_PI = 3.14159265358979323846;

// One drawn text as the panel writes it, relative to the view's corner.
struct PanelText
{
    double x;
    double y;
    std::string text;
};
bool operator==(const PanelText& a, const PanelText& b)
{
    return a.x == b.x && a.y == b.y && a.text == b.text;
}
void PrintTo(const PanelText& t, std::ostream* out)
{
    *out << "(" << t.x << ", " << t.y << ", \"" << t.text << "\")";
}

class PauseStatusPanel : public TestPauseScreen
{
  protected:
    static constexpr const char* PANEL_RECORD[] = {"draw_text",      "draw_sprite",   "draw_sprite_ext",
                                                   "draw_rectangle", "draw_set_font", "draw_set_halign"};

    // Boots with the drawing calls recorded and lets the stage settle.
    void BootPanel()
    {
        BootPauseScreen(std::vector<std::string>(std::begin(PANEL_RECORD), std::end(PANEL_RECORD)));
        Step(30);
    }
    // The panel's opening complete: the screen open and its phase at 90.
    void OpenPanel()
    {
        OpenPauseScreen();
        harness.RunUntil([&] { return ScrollReal("pause_count4") >= 90; }, 12, "the panel's phase at 90");
    }

    double ViewX()
    {
        const double camera = Game_Builtin(Instance("scroll"), BV_view_camera, 0).Real();
        return harness.Call("camera_get_view_x", {camera}).real;
    }
    double ViewY()
    {
        const double camera = Game_Builtin(Instance("scroll"), BV_view_camera, 0).Real();
        return harness.Call("camera_get_view_y", {camera}).real;
    }

    // The calls of a built-in in the last frame.
    std::vector<GameHarnessCall> LastFrame(const char* builtin)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == harness.Frame()) calls.push_back(call);
        return calls;
    }
    // The texts of the last frame from the panel's first label on, relative to the view.
    std::vector<PanelText> PanelTexts(const char* firstLabel = "LEVEL")
    {
        std::vector<PanelText> texts;
        bool inPanel = false;
        const double vx = ViewX(), vy = ViewY();
        for (const GameHarnessCall& call : LastFrame("draw_text"))
        {
            inPanel = inPanel || call.args.at(2).text == firstLabel;
            if (inPanel) texts.push_back({call.args[0].real - vx, call.args[1].real - vy, call.args[2].text});
        }
        return texts;
    }
    // The value texts of the table (the eleven texts after the eleven labels).
    std::vector<std::string> PanelValues(const char* firstLabel = "LEVEL")
    {
        std::vector<std::string> values;
        const std::vector<PanelText> texts = PanelTexts(firstLabel);
        for (size_t i = 11; i < texts.size() && i < 22; ++i)
            values.push_back(texts[i].text);
        return values;
    }
    // The panel's font, alignment and text calls of the last frame, from the font set just
    // before its first label on: "font F", "align A", "text".
    std::vector<std::string> PanelScript(const char* firstLabel = "LEVEL")
    {
        std::vector<std::string> script;
        size_t start = 0;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != harness.Frame()) continue;
            if (call.name == "draw_set_font")
                script.push_back("font " + std::to_string(call.args.at(0).real));
            else if (call.name == "draw_set_halign")
                script.push_back("align " + std::to_string(static_cast<int>(call.args.at(0).real)));
            else if (call.name == "draw_text")
            {
                if (call.args.at(2).text == firstLabel && start == 0 && script.size() >= 2)
                    start = script.size() - 2;
                script.push_back("text");
            }
        }
        return std::vector<std::string>(script.begin() + static_cast<std::ptrdiff_t>(start), script.end());
    }
    // The last frame's draws of one sprite (draw_sprite and draw_sprite_ext), in order.
    std::vector<GameHarnessCall> SpriteDraws(double sprite)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == harness.Frame() &&
                (call.name == "draw_sprite" || call.name == "draw_sprite_ext") &&
                call.args.at(0).real == sprite)
                draws.push_back(call);
        return draws;
    }

    void SetPlayerPowers(double attack, double defence)
    {
        harness.Set("player", "atk_power", attack);
        harness.Set("player", "def_power", defence);
    }
};

TEST_F(PauseStatusPanel, TheTableShowsTheStatisticsUnderTheirLabels)
{
    onStage = [&]
    {
        harness.SetGlobal("hpup", 2);
        harness.SetGlobal("mpup", 1);
        harness.SetGlobal("exitem_A", 2);
        harness.SetGlobal("exitem_B", 1);
        harness.SetGlobal("gold", 1234);
        harness.SetGlobal("experience", 40.5);
        // The HUD's level to match, so that it does not level up (and hold the game) on it.
        harness.Set("gauge", "player_level", 3);
    };
    BootPanel();
    SetPlayerPowers(2, 1.5);
    OpenPanel();
    Step();
    const double p = 80; // the panel risen 8 pixels per opening step
    std::vector<PanelText> expected = {
        {143, 380 - p, "LEVEL"}, {143, 389 - p, "EXP"},   {143, 398 - p, "NEXT"}, {213, 380 - p, "HPMAX"},
        {213, 389 - p, "MPMAX"}, {213, 398 - p, "KNIFE"}, {283, 380 - p, "ATK"},  {283, 389 - p, "DEF"},
        {283, 398 - p, "TIME"},  {353, 380 - p, "GD"},    {353, 389 - p, "MAP"},  {200, 380 - p, "3"},
        {200, 389 - p, "40"},    {200, 398 - p, "96"},    {270, 380 - p, "120"},  {270, 389 - p, "110"},
        {270, 398 - p, "24"},    {340, 380 - p, "2.0"},   {340, 389 - p, "1.5"},  {340, 398 - p, "100"},
        {410, 380 - p, "1234"},  {410, 389 - p, "0%"},
    };
    // The map's completion as the map view of the same draw worked it out.
    const double explored = ScrollReal("truemap"), cells = ScrollReal("maxmap");
    const double percent =
        ScrollReal("pause_count") == 10 && explored >= cells ? 100 : std::ceil(explored / cells * 99);
    expected.back().text = std::to_string(static_cast<int>(percent)) + "%";
    std::vector<PanelText> texts = PanelTexts();
    ASSERT_GE(texts.size(), expected.size());
    texts.resize(expected.size());
    EXPECT_EQ(texts, expected);

    // Labels left-aligned and values right-aligned, all in the small font; the gem counters
    // close the panel in the larger one.
    const std::string font7 = std::to_string(harness.GetGlobal("font7").real);
    const std::string font3 = std::to_string(harness.GetGlobal("font3").real);
    std::vector<std::string> script = PanelScript();
    std::vector<std::string> expectedScript = {"font " + font7, "align 0"};
    for (int i = 0; i < 11; ++i)
        expectedScript.push_back("text");
    expectedScript.push_back("align 2");
    for (int i = 0; i < 11; ++i)
        expectedScript.push_back("text");
    expectedScript.push_back("font " + font3);
    expectedScript.push_back("align 2");
    for (int i = 0; i < 7; ++i)
        expectedScript.push_back("text");
    ASSERT_GE(script.size(), expectedScript.size());
    script.resize(expectedScript.size());
    EXPECT_EQ(script, expectedScript);
}

TEST_F(PauseStatusPanel, ThePowersShowTheFirstDigitOfTheirFractionsTwoDecimalText)
{
    BootPanel();
    OpenPanel();
    struct PowerCase
    {
        double attack;
        double defence;
        const char* attackText;
        const char* defenceText;
    };
    for (const PowerCase& c : {PowerCase{2, 0, "2.0", "0.0"}, PowerCase{2.25, 1.099, "2.2", "1.1"},
                               PowerCase{2.999, 12.5, "2.0", "12.5"}, PowerCase{1.099, 2.25, "1.1", "2.2"}})
    {
        SCOPED_TRACE(c.attackText);
        SetPlayerPowers(c.attack, c.defence);
        Step();
        const std::vector<std::string> values = PanelValues();
        ASSERT_EQ(values.size(), 11u);
        EXPECT_EQ(values[6], c.attackText);
        EXPECT_EQ(values[7], c.defenceText);
    }
}

TEST_F(PauseStatusPanel, TheGemCountersAppearOnlyOnceTheOpeningIsComplete)
{
    onStage = [&]
    {
        harness.SetGlobal("juel00", 7);
        harness.SetGlobal("juel01", 9999);
        harness.SetGlobal("juel02", 120);
        for (const char* gem : {"juel03", "juel04", "juel05", "juel06"})
            harness.SetGlobal(gem, 0);
    };
    BootPanel();
    const std::vector<PanelText> gems = {{268, 343, "0007"}, {288, 343, "9999"}, {308, 343, "0120"},
                                         {328, 343, "0000"}, {348, 343, "0000"}, {368, 343, "0000"},
                                         {388, 343, "0000"}};
    auto gemTexts = [&]
    {
        std::vector<PanelText> texts = PanelTexts();
        return texts.size() > 22 ? std::vector<PanelText>(texts.begin() + 22, texts.end())
                                 : std::vector<PanelText>{};
    };
    OpenPauseScreen();
    // Open, but the phase still climbing: 9 ... 81.
    for (int k = 1; k <= 9; ++k)
    {
        ASSERT_EQ(ScrollReal("pause_count4"), 9 * k);
        EXPECT_EQ(gemTexts().size(), 0u) << "phase " << 9 * k;
        Step();
    }
    ASSERT_EQ(ScrollReal("pause_count4"), 90);
    EXPECT_EQ(gemTexts(), gems);
    // Closing: the phase stays at 90 while the count falls, and the counters go at once.
    harness.PressKey(KEY_PAUSE, harness.Frame() + 1);
    ASSERT_TRUE(
        harness.RunUntil([&] { return ScrollReal("pause_count") <= 9; }, 5, "the first closing step"));
    ASSERT_EQ(ScrollReal("pause_count4"), 90);
    EXPECT_FALSE(PanelTexts().empty());
    EXPECT_EQ(gemTexts().size(), 0u);
}

TEST_F(PauseStatusPanel, TheChineseLayoutSetsValuesBelowTheirLabelsInTheLargerFont)
{
    onStage = [&] { harness.SetGlobal("steam_china", 1); };
    BootPanel();
    harness.Set("gauge", "player_level", 3);
    OpenPanel();
    Step();
    const double p = 80;
    const std::vector<PanelText> texts = PanelTexts("等级");
    ASSERT_GE(texts.size(), 22u);
    const char* labels[] = {"等级", "经验", "接下来", "生命值", "魔法值", "刀",
                            "攻击", "防御", "时间",   "金",     "地图"};
    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE(labels[i]);
        const double row = 367 + 13 * (i < 9 ? i % 3 : (i - 9)) - p;
        EXPECT_EQ(texts[i].text, labels[i]);
        EXPECT_EQ(texts[i].y, row);
        EXPECT_EQ(texts[11 + i].y, row + 6);
        EXPECT_EQ(texts[11 + i].x - texts[i].x, 57);
    }
    EXPECT_EQ(texts[11].text, "3");
    // The plate's Chinese frame and the sliding plate 11 pixels higher.
    const std::vector<GameHarnessCall> plate = SpriteDraws(110);
    ASSERT_EQ(plate.size(), 1u);
    EXPECT_EQ(plate[0].args[1].real, 1);
    const std::vector<GameHarnessCall> sliding = SpriteDraws(115);
    ASSERT_EQ(sliding.size(), 1u);
    EXPECT_EQ(sliding[0].args[3].real - ViewY(), 365 - p);
    // The values and the gems in the larger font.
    const double font3 = harness.GetGlobal("font3").real;
    const std::vector<GameHarnessCall> fonts = LastFrame("draw_set_font");
    ASSERT_GE(fonts.size(), 2u);
    EXPECT_EQ(fonts[fonts.size() - 2].args[0].real, font3);
}

TEST_F(PauseStatusPanel, ThePlatesOrnamentsAndChainsFollowTheCounters)
{
    BootPanel();
    PauseAndWaitFirstStep();
    // The first opening step: risen 8 pixels, the phase 0, the chains slid in by 18 of 20.
    struct Phase
    {
        const char* name;
        double rise;
        double phase;
    };
    auto check = [&](const Phase& at)
    {
        SCOPED_TRACE(at.name);
        const double vx = ViewX(), vy = ViewY();
        const double p = at.rise;
        ASSERT_EQ(ScrollReal("pause_count") * 8, p);
        ASSERT_EQ(ScrollReal("pause_count4"), at.phase);
        const double c = ScrollReal("pause_count3") * 10;
        const double chain = ScrollReal("chain");
        const double icon = ScrollReal("icon_x");

        const std::vector<GameHarnessCall> chains = SpriteDraws(108);
        ASSERT_EQ(chains.size(), 6u);
        const double distances[] = {chain + 148, chain + 74, chain};
        const double s315 = std::sin(315 * PANEL_PI / 180), c315 = std::cos(315 * PANEL_PI / 180);
        const double s45 = std::sin(45 * PANEL_PI / 180), c45 = std::cos(45 * PANEL_PI / 180);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(chains[i].name, "draw_sprite");
            EXPECT_NEAR(chains[i].args[2].real - vx, 625 + c + distances[i] * s315, 1e-4);
            EXPECT_NEAR(chains[i].args[3].real - vy, 244 - c + distances[i] * c315, 1e-4);
            EXPECT_EQ(chains[3 + i].name, "draw_sprite_ext");
            EXPECT_NEAR(chains[3 + i].args[2].real - vx, 15 + c + distances[i] * s45, 1e-4);
            EXPECT_NEAR(chains[3 + i].args[3].real - vy, 244 + c + distances[i] * c45, 1e-4);
            EXPECT_EQ(chains[3 + i].args[4].real, -1);
        }
        const std::vector<GameHarnessCall> sides = SpriteDraws(109);
        ASSERT_EQ(sides.size(), 2u);
        EXPECT_EQ(sides[0].args[2].real - vx, 135 - p);
        EXPECT_EQ(sides[1].args[2].real - vx, 505 + p);
        EXPECT_EQ(sides[1].args[3].real - vy, 360 - p);
        EXPECT_EQ(sides[1].args[4].real, -1);

        const std::vector<GameHarnessCall> rotating = SpriteDraws(114);
        ASSERT_EQ(rotating.size(), 1u);
        EXPECT_EQ(rotating[0].args[3].real - vy, 391 - p);
        EXPECT_NEAR(rotating[0].args[6].real, -85.5 + 0.95 * at.phase, 1e-4);
        const std::vector<GameHarnessCall> plate = SpriteDraws(110);
        ASSERT_EQ(plate.size(), 1u);
        EXPECT_EQ(plate[0].args[1].real, 0);
        EXPECT_EQ(plate[0].args[2].real - vx, 320);
        EXPECT_EQ(plate[0].args[3].real - vy, 360 - p);
        const std::vector<GameHarnessCall> sliding = SpriteDraws(115);
        ASSERT_EQ(sliding.size(), 1u);
        EXPECT_EQ(sliding[0].args[2].real - vx, 230 + at.phase);
        EXPECT_EQ(sliding[0].args[3].real - vy, 376 - p);

        const std::vector<GameHarnessCall> icons = SpriteDraws(131);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].args[1].real, 1);
        EXPECT_EQ(icons[0].args[2].real - vx, 467);
        // The cursor's outline square (the HUD draws rectangles of its own).
        std::vector<GameHarnessCall> square;
        for (const GameHarnessCall& call : LastFrame("draw_rectangle"))
            if (call.args.size() == 5 && call.args[2].real - call.args[0].real == 10 &&
                call.args[3].real - call.args[1].real == 10)
                square.push_back(call);
        ASSERT_EQ(square.size(), 1u);
        const GameHarnessCall& cursor = square[0];
        EXPECT_DOUBLE_EQ(cursor.args.at(0).real - vx, 467 + icon);
        EXPECT_EQ(cursor.args.at(1).real - vy, 364 - p);
        EXPECT_DOUBLE_EQ(cursor.args.at(2).real - vx, 477 + icon);
        EXPECT_EQ(cursor.args.at(3).real - vy, 374 - p);
        EXPECT_EQ(cursor.args.at(4).real, 1);
        const std::vector<GameHarnessCall> marker = SpriteDraws(676);
        ASSERT_EQ(marker.size(), 1u);
        EXPECT_EQ(marker[0].args[1].real, std::trunc(ScrollReal("anim") * 0.25));
        EXPECT_EQ(marker[0].args[3].real - vy, 392 - p);

        const double cosine = std::cos(at.phase * PANEL_PI / 180), sine = std::sin(at.phase * PANEL_PI / 180);
        const std::vector<GameHarnessCall> first = SpriteDraws(112);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_NEAR(first[0].args[3].real - vy, 406 - p + 5 * cosine, 1e-4);
        EXPECT_NEAR(first[0].args[5].real, cosine, 1e-4);
        const std::vector<GameHarnessCall> second = SpriteDraws(113);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_NEAR(second[0].args[3].real - vy, 406 - p + 15 * cosine, 1e-4);
        EXPECT_NEAR(second[0].args[5].real, sine, 1e-4);
    };
    check({"phase 0", 8, 0});
    harness.RunUntil([&] { return ScrollReal("pause_count4") >= 90; }, 25, "the panel's phase at 90");
    MenuTap(KEY_DOWN);
    check({"phase 90", 80, 90});
}

// Without the HUD the level reads 0 and "NEXT" the first threshold; nor does anything then keep
// the gem counters at most 9999, and a larger count shows its last four digits.
TEST_F(PauseStatusPanel, WithoutTheHudTheLevelReadsZeroAndNextTheFirstThreshold)
{
    BootPanel();
    OpenPanel();
    harness.Destroy(harness.FirstInstance("gauge"));
    harness.SetGlobal("juel01", 12345);
    Step();
    const std::vector<PanelText> texts = PanelTexts();
    ASSERT_EQ(texts.size(), 29u);
    EXPECT_EQ(texts[11].text, "0");
    EXPECT_EQ(texts[13].text, "0");
    EXPECT_EQ(texts[23], (PanelText{288, 343, "2345"}));
}

// The pause map's own step reads the player as the game does (no player is the engine's
// error), so a frame cannot run without one: the panel is drawn here by itself, the way the
// draw event calls it, with the player gone.
TEST_F(PauseStatusPanel, WithoutThePlayerThePowersReadZero)
{
    BootPauseScreen({"draw_text"});
    Step(30);
    OpenPauseScreen();
    harness.Destroy(harness.FirstInstance("player"));
    harness.ClearCalls();
    CInstance* scroll = Instance("scroll");
    Scroll_DrawStatusPanel(scroll, scroll);
    std::vector<std::string> texts;
    for (const GameHarnessCall& call : harness.Calls("draw_text"))
        texts.push_back(call.args.at(2).text);
    ASSERT_GE(texts.size(), 22u);
    EXPECT_EQ(texts[6], "ATK");
    EXPECT_EQ(texts[17], "0.0");
    EXPECT_EQ(texts[18], "0.0");
}
} // namespace
#endif
