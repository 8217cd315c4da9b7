// What the shop draws, seen through the recorded drawing built-ins: the veil, the window box
// opening from its middle line, the panel and cursor fading in as they rise, the figures and
// tables of each menu, the quantity's arrows, the sold-out marks, the description, the item
// levels never saved read "0", and the other edition's sprites and places.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestShopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// One drawing call of a frame with the settings in force when it was made.
struct PurchaseDrawn
{
    GameHarnessCall call;
    // A setting keeps its default until the frame's first call of its setter, so -1 in a failure
    // means the text or sprite was drawn before that setting was made in this frame.
    double alpha = 1, colour = -1, font = -1, halign = -1;
};

// DrawRun fills drawn, viewX and viewY together, and the lookups below read only those three. They
// therefore describe the last frame drawn by DrawRun, not the state after later steps or presses.
class PurchaseDrawing : public TestShopStage
{
  protected:
    void SetUp() override
    {
        // The four setters have to be recorded along with the drawings, since DrawRun rebuilds the
        // settings from them. DrawRun takes each recorded call that is not one of the four for a
        // drawing, so a built-in added here lands in drawn.
        BootShopStage({"draw_set_alpha", "draw_set_colour", "draw_set_font", "draw_set_halign",
                       "draw_rectangle", "draw_sprite", "draw_sprite_ext", "draw_sprite_part_ext",
                       "draw_text", "draw_text_ext"});
        // The tests below look for this amount as the text "12345".
        harness.SetGlobal("gold", 12345);
    }

    // Runs to the shop's Step run `run` and keeps the drawing of that run's frame.
    void DrawRun(int64_t run)
    {
        // Stopping one run short and clearing there leaves just the calls of the wanted run in the
        // record. With run equal to Runs() + 1 the very next run is drawn.
        RunTo(run - 1);
        harness.ClearCalls();
        Step();
        drawn.clear();
        // One state is carried through the whole frame and copied at each drawing, so a setting
        // holds for all later drawings until its setter is called again.
        PurchaseDrawn state;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.name == "draw_set_alpha")
                state.alpha = call.args[0].real;
            else if (call.name == "draw_set_colour")
                state.colour = call.args[0].real;
            else if (call.name == "draw_set_font")
                state.font = call.args[0].real;
            else if (call.name == "draw_set_halign")
                state.halign = call.args[0].real;
            else
            {
                state.call = call;
                drawn.push_back(state);
            }
        }
        // Read after the step, so the places expected by the tests follow the shop if the view
        // moves.
        viewX = ShopReal("x");
        viewY = ShopReal("y");
    }
    // The frame's draw_sprite (or other sprite built-in) calls of one sprite.
    std::vector<PurchaseDrawn> SpritesOf(double sprite, const char* builtin = "draw_sprite") const
    {
        std::vector<PurchaseDrawn> out;
        // The sprite built-ins recorded here all take the sprite as their first argument, so one
        // lookup serves them. Drawing order is kept, which the box test relies on when it takes
        // the first and the last cell.
        for (const PurchaseDrawn& d : drawn)
            if (d.call.name == builtin && d.call.args[0].real == sprite) out.push_back(d);
        return out;
    }
    // The frame's texts drawn at the window origin + (dx, dy).
    std::vector<PurchaseDrawn> TextsAtOrigin(double dx, double dy, const char* builtin = "draw_text") const
    {
        std::vector<PurchaseDrawn> out;
        // The places are compared exactly, so a text that is a fraction of a pixel off counts as
        // not drawn. Both text built-ins take their position as the first two arguments.
        for (const PurchaseDrawn& d : drawn)
            if (d.call.name == builtin && d.call.args[0].real == OriginX() + dx &&
                d.call.args[1].real == OriginY() + dy)
                out.push_back(d);
        return out;
    }
    // Gives the text only when exactly one was drawn there. Otherwise it gives a phrase such as
    // "(0 texts)" or "(2 texts)", so the failed comparison itself shows whether the text was
    // absent or drawn twice.
    std::string TextAtOrigin(double dx, double dy) const
    {
        const std::vector<PurchaseDrawn> texts = TextsAtOrigin(dx, dy);
        return texts.size() == 1 ? texts[0].call.args[2].text
                                 : "(" + std::to_string(texts.size()) + " texts)";
    }
    // The window's contents start 110 right of and 144 below the view's corner. A price at (14,
    // 85) in the tests is thus at (124, 229) in the view.
    double OriginX() const { return viewX + 110; }
    double OriginY() const { return viewY + 144; }
    double Global(const char* name) { return harness.GetGlobal(name).real; }
    // Z pressed in the next run, which is made, and let go.
    void DrawingConfirm()
    {
        // The second step runs with the key up, so that the next press counts as a new one.
        PressInRun(KEY_CONFIRM, Runs() + 1);
        Step(2);
    }

    std::vector<PurchaseDrawn> drawn;
    double viewX = 0, viewY = 0;
};

TEST_F(PurchaseDrawing, TheVeilDarkensThenTheBoxOpensThenThePanelRisesThenTheFiguresAppear)
{
    // The shop is only made, not opened, because the opening itself is under test and its runs are
    // counted from the first.
    MakeShop();
    const struct
    {
        int64_t run;
        // The rows fit 0.025 a run up to a limit of 0.5: 19 x 0.025 = 0.475, 20 x 0.025 = 0.5, and
        // run 38 still has 0.5.
        double veilAlpha;
        // 19.2 is a tenth of the full height 192. Run 20 shows the first tenth and run 29 the
        // whole, which is ten runs of opening, and the box appears on the run where the veil
        // reaches its limit.
        double boxHeight;  // 0: no box
        // The fade gains a tenth a run from run 29, the run where the box is fully open: 0.1
        // there, 0.9 on run 37 and 1 on run 38.
        double panelAlpha; // 0: no panel
        // Run 37 and run 38 stand side by side to pin the change: at 0.9 there are no figures yet,
        // at 1 there are.
        bool figures;
    } runs[] = {
        {1, 0.025, 0, 0, false},    {19, 0.475, 0, 0, false},   {20, 0.5, 19.2, 0, false},
        {29, 0.5, 192, 0.1, false}, {37, 0.5, 192, 0.9, false}, {38, 0.5, 192, 1, true},
    };
    for (const auto& r : runs)
    {
        SCOPED_TRACE(r.run);
        DrawRun(r.run);
        EXPECT_EQ(viewX, HudReal("xx")) << "the shop stands at the view's corner";
        // The veil over the view.
        int veils = 0;
        for (const PurchaseDrawn& d : drawn)
        {
            // Rectangles that start elsewhere are passed over, and the count after the loop makes
            // sure that exactly one veil was drawn.
            if (d.call.name != "draw_rectangle" || d.call.args[0].real != viewX ||
                d.call.args[1].real != viewY)
                continue;
            ++veils;
            EXPECT_EQ(d.call.args[2].real, viewX + 640);
            EXPECT_EQ(d.call.args[3].real, viewY + 360);
            // This is the outline flag, and 0 means a filled rectangle.
            EXPECT_EQ(d.call.args[4].real, 0);
            // Steps of 0.025 have no exact binary form, so their sum is compared with a tolerance.
            EXPECT_NEAR(d.alpha, r.veilAlpha, 1e-12);
            EXPECT_EQ(d.colour, 0);
        }
        EXPECT_EQ(veils, 1);
        // The box: nine cells of sprite 238 from its first cell's corner to its last cell's far corner.
        const std::vector<PurchaseDrawn> cells = SpritesOf(238, "draw_sprite_part_ext");
        if (r.boxHeight == 0)
        {
            EXPECT_EQ(cells.size(), 0u);
        }
        else
        {
            // This has to be an ASSERT, because cells[0] and cells[8] are read below and would be
            // out of range in a shorter list.
            ASSERT_EQ(cells.size(), 9u);
            // Arguments 6 and 7 of draw_sprite_part_ext are the place drawn at, and each cell is
            // 16 pixels wide and high. The first cell must be the top left one and the ninth the
            // bottom right one for these sums to hold.
            const double top = cells[0].call.args[7].real;
            const double bottom = cells[8].call.args[7].real + 16;
            EXPECT_NEAR(bottom - top, r.boxHeight, 1e-9);
            // At height 19.2 the box spans viewY + 202.4 to viewY + 221.6, and at 192 it spans
            // viewY + 116 to viewY + 308. Both have their middle at 212.
            EXPECT_NEAR((top + bottom) / 2, viewY + 212, 1e-9) << "it opens from its middle line";
            // The box reaches 16 pixels past the 640 wide view on either side, so its left and
            // right borders lie outside the picture.
            EXPECT_EQ(cells[0].call.args[6].real, HudReal("xx") - 16);
            EXPECT_EQ(cells[8].call.args[6].real + 16, HudReal("xx") + 656);
        }
        // The panel and the cursor at the contents' fade, the panel rising 2 pixels a step.
        const std::vector<PurchaseDrawn> panels = SpritesOf(142);
        const std::vector<PurchaseDrawn> cursors = SpritesOf(137);
        if (r.panelAlpha == 0)
        {
            EXPECT_EQ(panels.size(), 0u);
            EXPECT_EQ(cursors.size(), 0u);
        }
        else
        {
            ASSERT_EQ(panels.size(), 1u);
            // draw_sprite has no alpha argument, so the fade shows only in the alpha setting in
            // force at the call.
            EXPECT_NEAR(panels[0].alpha, r.panelAlpha, 1e-12);
            EXPECT_EQ(panels[0].call.args[1].real, 0);
            EXPECT_EQ(panels[0].call.args[2].real, viewX + 320);
            // The height is worked out from the shop's own counter as it stands after the step. A
            // count of 10, for example, puts the panel at viewY + 212.
            EXPECT_EQ(panels[0].call.args[3].real, viewY + 232 - 2 * ShopReal("draw_count"));
            ASSERT_EQ(cursors.size(), 1u);
            EXPECT_NEAR(cursors[0].alpha, r.panelAlpha, 1e-12);
            // The cursor's coordinates are kept relative to the window's contents, so the origin
            // is added to compare them with the drawn place.
            EXPECT_EQ(cursors[0].call.args[2].real, OriginX() + ShopReal("cursor_x"));
            EXPECT_EQ(cursors[0].call.args[3].real, OriginY() + ShopReal("cursor_y"));
        }
        const std::vector<PurchaseDrawn> money = TextsAtOrigin(397, 1);
        ASSERT_EQ(money.size(), r.figures ? 1u : 0u);
        if (r.figures)
        {
            EXPECT_EQ(money[0].call.args[2].text, "12345");
            EXPECT_EQ(money[0].font, Global("font7"));
            EXPECT_EQ(money[0].halign, 2) << "right-aligned";
            EXPECT_EQ(money[0].alpha, 1);
        }
    }
}

TEST_F(PurchaseDrawing, EachMenuShowsItsPanelFiguresAndTables)
{
    // Two gems of kind 0 and one of kind 6 give counts that differ from column to column and let
    // the quantity dialog open on kind 0.
    SetGemCounts({2, 0, 0, 0, 0, 0, 1});
    // This adds the third entry to the top menu, which the last part of the test goes through.
    SetSaved(234, "1");
    OpenShop();
    const std::vector<std::string> gemPrices = {"2", "10", "20", "35", "40", "60", "150"};
    const std::vector<std::string> itemPrices = {"3800", "2100", "5900", "500", "13900", "8800", "100000"};

    // The top menu in the boss-rush layout.
    DrawRun(Runs() + 1);
    ASSERT_EQ(SpritesOf(142).size(), 1u);
    // The second argument is the panel's subimage, which follows the menu: 4 for this top menu, 1
    // for the gem list, 2 for the item list, 3 for the quantity dialog and 5 for the boss-rush
    // dialog. The two-entry top menu of the test above uses 0.
    EXPECT_EQ(SpritesOf(142)[0].call.args[1].real, 4);
    EXPECT_EQ(TextsAtOrigin(397, 17).size(), 0u) << "no price";

    // The gem list: counts, prices per gem and the worth of all gems.
    DrawingConfirm();
    ASSERT_EQ(ShopReal("purchase_numb"), 1);
    DrawRun(Runs() + 1);
    EXPECT_EQ(SpritesOf(142)[0].call.args[1].real, 1);
    EXPECT_EQ(TextAtOrigin(397, 17), gemPrices[0]) << "the selection's worth: one gem of kind 0";
    EXPECT_EQ(TextsAtOrigin(397, 17)[0].halign, 2);
    for (int kind = 0; kind < 7; ++kind)
    {
        SCOPED_TRACE(kind);
        // The columns stand 56 pixels apart from 14, so kind 6 is at 14 + 336 = 350. Counts are at
        // 72 and prices below them at 85. Kinds without gems still show "0".
        EXPECT_EQ(TextAtOrigin(14 + 56 * kind, 72), kind == 0 ? "2" : kind == 6 ? "1" : "0");
        EXPECT_EQ(TextAtOrigin(14 + 56 * kind, 85), gemPrices[kind]);
        EXPECT_EQ(TextsAtOrigin(14 + 56 * kind, 85)[0].halign, 1) << "centred";
    }
    // 406 is 14 + 56 x 7, the eighth column, which follows the seven kinds and stands for all
    // gems.
    EXPECT_EQ(TextAtOrigin(406, 85), "154") << "2 x 2 + 1 x 150";

    // The quantity dialog: the quantity and its two arrows, pointing up and down.
    DrawingConfirm();
    ASSERT_EQ(ShopReal("purchase_numb"), 3);
    DrawRun(Runs() + 1);
    EXPECT_EQ(SpritesOf(142)[0].call.args[1].real, 3);
    EXPECT_EQ(TextAtOrigin(397, 17), gemPrices[0]) << "one unit's worth";
    EXPECT_EQ(TextAtOrigin(397, 33), "1");
    const std::vector<PurchaseDrawn> arrows = SpritesOf(144, "draw_sprite_ext");
    ASSERT_EQ(arrows.size(), 2u);
    // The bob through the engine's sin (single precision), as the game's degree sine takes it.
    const double bob = 2 * harness.Call("sin", {ShopReal("triangle_sin") * 6 * 0.017453292519943295}).real;
    const struct
    {
        // The arrows move against each other. With the bob at 2 they stand at 24 and 48, with it
        // at -2 at 28 and 44.
        double y, yscale;
    } arrowAt[] = {{26 - bob, 1}, {46 + bob, -1}};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(arrows[i].call.args[1].real, 0);
        EXPECT_EQ(arrows[i].call.args[2].real, OriginX() + 389);
        EXPECT_NEAR(arrows[i].call.args[3].real, OriginY() + arrowAt[i].y, 1e-9);
        EXPECT_EQ(arrows[i].call.args[4].real, 1);
        // Both arrows are the same sprite. The lower one is turned over by a vertical scale of -1,
        // while its rotation stays 0.
        EXPECT_EQ(arrows[i].call.args[5].real, arrowAt[i].yscale);
        EXPECT_EQ(arrows[i].call.args[6].real, 0);
        // 16777215 is white, which leaves the sprite's own colours unchanged.
        EXPECT_EQ(arrows[i].call.args[7].real, 16777215);
        EXPECT_EQ(arrows[i].call.args[8].real, 1);
    }
    for (int kind = 0; kind < 7; ++kind)
        EXPECT_EQ(TextsAtOrigin(14 + 56 * kind, 85).size(), 0u) << "no table in the dialog";

    // The item list (the shop reopened on its entry): the item prices.
    harness.Destroy(shop);
    OpenShop();
    PressInRun(KEY_RIGHT, Runs() + 1);
    Step(2);
    DrawingConfirm();
    ASSERT_EQ(ShopReal("purchase_numb"), 2);
    DrawRun(Runs() + 1);
    EXPECT_EQ(SpritesOf(142)[0].call.args[1].real, 2);
    EXPECT_EQ(TextAtOrigin(397, 17), itemPrices[0]) << "the first item's price";
    // Items start at 42 instead of the gem list's 14, with the same spacing, so the last price is
    // at 42 + 336 = 378.
    for (int item = 0; item < 7; ++item)
        EXPECT_EQ(TextAtOrigin(42 + 56 * item, 85), itemPrices[item]) << item;
    // With seven columns only, the item list leaves the place of the gem list's total empty.
    EXPECT_EQ(TextsAtOrigin(406, 85).size(), 0u);

    // The boss-rush dialog: money alone.
    harness.Destroy(shop);
    OpenShop();
    for (int i = 0; i < 2; ++i)
    {
        PressInRun(KEY_RIGHT, Runs() + 1);
        Step(2);
    }
    DrawingConfirm();
    ASSERT_EQ(ShopReal("purchase_numb"), 4);
    DrawRun(Runs() + 1);
    EXPECT_EQ(SpritesOf(142)[0].call.args[1].real, 5);
    EXPECT_EQ(TextAtOrigin(397, 1), "12345");
    EXPECT_EQ(TextsAtOrigin(397, 17).size(), 0u);
}

TEST_F(PurchaseDrawing, TheCursorAndPanelTakeTheEditionsSpritesAndTheFiguresItsPlaces)
{
    SetGemCounts({1, 0, 0, 0, 0, 0, 0});
    for (const double china : {0.0, 1.0})
    {
        SCOPED_TRACE(china);
        harness.SetGlobal("steam_china", china);
        // The boot controller's font of the other edition.
        harness.SetGlobal("font7a", Global("font7") + 1);
        // The two fonts were set to different values above, so the check of the money's font can
        // tell which one was taken.
        const double font = Global(china ? "font7a" : "font7");
        const double panel = china ? 143 : 142;
        const double lowerRow = china ? 139 : 138;
        const struct
        {
            const char* unlock;
            std::vector<int32_t>
                keys; // pressed one after another, in the runs after the first that takes input
            // The cursor's sprite depends on the place as well as the edition: 137 on two entries,
            // 141 on three, 140 in the gem list, and on the lower row 138 or 139. Only the lower
            // row changes with the edition.
            double cursor;
            double menu;
        } cases[] = {
            {"#", {}, 137, 0},
            {"#", {KEY_DOWN}, lowerRow, 0},
            {"1", {}, 141, 0},
            {"#", {KEY_CONFIRM}, 140, 1},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.cursor);
            SetSaved(234, c.unlock);
            OpenShop();
            for (int32_t key : c.keys)
            {
                PressInRun(key, Runs() + 1);
                Step(2);
            }
            ASSERT_EQ(ShopReal("purchase_numb"), c.menu);
            DrawRun(Runs() + 1);
            EXPECT_EQ(SpritesOf(c.cursor).size(), 1u) << "the cursor";
            EXPECT_EQ(SpritesOf(panel).size(), 1u) << "the panel";
            EXPECT_EQ(SpritesOf(china ? 142 : 143).size(), 0u);
            // The other edition draws the money 5 pixels lower and the price 2 pixels lower.
            const std::vector<PurchaseDrawn> money = TextsAtOrigin(397, china ? 6 : 1);
            ASSERT_EQ(money.size(), 1u) << "the money";
            EXPECT_EQ(money[0].font, font);
            EXPECT_EQ(TextsAtOrigin(397, china ? 19 : 17).size(), c.menu == 1 ? 1u : 0u) << "the price";
            harness.Destroy(shop);
        }
    }
}

TEST_F(PurchaseDrawing, TheItemListMarksItemsAtTheirCapAsSoldOut)
{
    const struct
    {
        // Reaching the cap marks an item: 10 does for item 0 and 5 for item 4, while 9 for item 1
        // and 4 for item 5 fall short. An item never saved, "#", is not marked.
        const char* level;
        int item;
        bool soldOut;
    } cases[] = {
        {"10", 0, true}, {"9", 1, false}, {"12", 2, true}, {"#", 3, false}, {"5", 4, true}, {"4", 5, false},
    };
    for (const double china : {0.0, 1.0})
    {
        SCOPED_TRACE(china);
        harness.SetGlobal("steam_china", china);
        // The other edition needs a font here too, but this test does not check which one is used.
        harness.SetGlobal("font7a", Global("font7"));
        const double mark = china ? 159 : 158;
        for (const auto& c : cases)
            SetSaved(130 + c.item, c.level);
        OpenShop();
        PressInRun(KEY_RIGHT, Runs() + 1);
        Step(2);
        // The item entry is chosen but its list is not open yet, so no mark may show.
        DrawRun(Runs() + 1);
        EXPECT_EQ(SpritesOf(mark).size(), 0u) << "only in the item list";
        PressInRun(KEY_CONFIRM, Runs() + 1);
        Step(2);
        ASSERT_EQ(ShopReal("purchase_numb"), 2);
        DrawRun(Runs() + 1);
        EXPECT_EQ(SpritesOf(china ? 158 : 159).size(), 0u);
        std::vector<double> marked;
        for (const PurchaseDrawn& m : SpritesOf(mark))
        {
            EXPECT_EQ(m.call.args[1].real, 0);
            EXPECT_EQ(m.call.args[3].real, OriginY() + 69);
            marked.push_back(m.call.args[2].real);
        }
        std::vector<double> expected;
        // The cases are in item order, so the marks must also be drawn from left to right. Items
        // 0, 2 and 4 give 43, 155 and 267 from the origin.
        for (const auto& c : cases)
            if (c.soldOut) expected.push_back(OriginX() + 43 + 56 * c.item);
        EXPECT_EQ(marked, expected);
        harness.Destroy(shop);
    }
}

TEST_F(PurchaseDrawing, ItemLevelsNeverSavedRead0FromTheFirstFrame)
{
    // Entries 129 and 136 border the item levels 130 to 135. Leaving both unsaved shows up a loop
    // that runs one too far at either end.
    SetSaved(129, "#");
    SetSaved(130, "#");
    // A level already saved must come through the first frame unchanged.
    SetSaved(131, "7");
    SetSaved(135, "#");
    SetSaved(136, "#");
    MakeShop();
    Step();
    EXPECT_EQ(SavedValue(130), GameHarnessValue("0"));
    EXPECT_EQ(SavedValue(131), GameHarnessValue("7"));
    EXPECT_EQ(SavedValue(135), GameHarnessValue("0"));
    EXPECT_EQ(SavedValue(129), GameHarnessValue("#")) << "only the six item levels";
    EXPECT_EQ(SavedValue(136), GameHarnessValue("#"));
}

TEST_F(PurchaseDrawing, TheDescriptionIsDrawnWhileItIsOnWhateverTheFade)
{
    OpenShop();
    DrawRun(Runs() + 1);
    ASSERT_EQ(ShopReal("texton"), 1);
    const std::vector<PurchaseDrawn> titles = TextsAtOrigin(22, 0, "draw_text_ext");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].call.args[2], ShopValue("skillname_text"));
    // -1 asks for the font's own line spacing, and the 128 after it is the width at which the
    // title wraps.
    EXPECT_EQ(titles[0].call.args[3].real, -1);
    EXPECT_EQ(titles[0].call.args[4].real, 128);
    EXPECT_EQ(titles[0].font, Global("font5x"));
    EXPECT_EQ(titles[0].halign, 0);
    const std::vector<PurchaseDrawn> texts = TextsAtOrigin(22, 113);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].call.args[2], ShopValue("skilldesc_text"));
    EXPECT_EQ(texts[0].font, Global("font0x"));
    EXPECT_EQ(texts[0].halign, 0);
    // Left: the description goes at once, the panel fades.
    PressInRun(KEY_DOWN, Runs() + 1);
    Step(2);
    PressInRun(KEY_CONFIRM, Runs() + 1);
    // One step instead of the usual two, so that DrawRun gets the run right after the press, where
    // the fade is at 0.9. A further step would let the fade move on.
    Step();
    DrawRun(Runs() + 1);
    EXPECT_EQ(TextsAtOrigin(22, 0, "draw_text_ext").size(), 0u);
    EXPECT_EQ(TextsAtOrigin(22, 113).size(), 0u);
    EXPECT_EQ(SpritesOf(142).size(), 1u);
    EXPECT_NEAR(SpritesOf(142)[0].alpha, 0.9, 1e-12);
    EXPECT_EQ(TextsAtOrigin(397, 1).size(), 0u) << "the figures go at once";
}

TEST_F(PurchaseDrawing, NotANumberOrHugeMoneyAndCountsAreDrawnAndChosenWithoutFault)
{
    const double huge = 1e300;
    // Not a number fails every ordered comparison, and 1e300 of either sign is far outside the
    // range of a 64-bit integer, so each can upset code that compares or converts amounts.
    for (const double odd : {std::nan(""), huge, -huge})
    {
        SCOPED_TRACE(odd);
        harness.SetGlobal("gold", odd);
        SetGemCounts({odd, 1, odd, 0, 0, 0, odd});
        OpenShop();
        PressInRun(KEY_CONFIRM, Runs() + 1);
        Step(2);
        ASSERT_EQ(ShopReal("purchase_numb"), 1);
        DrawRun(Runs() + 1);
        // Only the presence of the texts is checked. What they say for such amounts is left open.
        EXPECT_EQ(TextsAtOrigin(397, 1).size(), 1u);
        EXPECT_EQ(TextsAtOrigin(406, 85).size(), 1u) << "the worth of all gems";
        // Left from the first kind wraps to all gems, so the confirm that follows has to judge the
        // sum of the odd counts. Whether it opens the dialog is not checked, only that the money
        // is still drawn.
        PressInRun(KEY_LEFT, Runs() + 1);
        Step(2);
        PressInRun(KEY_CONFIRM, Runs() + 1);
        Step(2);
        DrawRun(Runs() + 1);
        EXPECT_EQ(TextsAtOrigin(397, 1).size(), 1u);
        harness.Destroy(shop);
    }
}

} // namespace
#endif
