// The shop's top menu and gem list driven by the arrows and Z: where each selection sends the
// cursor and how the drawn cursor first gets there, the wraps, the lower rows, the sounds, the
// menus they open in the same step without taking the press again, the selections kept
// between visits, and the gem kinds refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestShopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PurchaseMenus : public TestShopStage
{
  protected:
    void SetUp() override { BootShopStage({"audio_play_sound"}); }

    // The keys pressed together in the next run, which is made, then let go.
    void MenusPress(const std::vector<int32_t>& keys)
    {
        for (int32_t key : keys)
            PressInRun(key, Runs() + 1);
        Step(2);
    }
    void MenusConfirm() { MenusPress({KEY_CONFIRM}); }
    struct MenusCursor
    {
        double x, y, shape;
    };
    void ExpectCursor(const MenusCursor& cursor, const char* note = "")
    {
        SCOPED_TRACE(note);
        EXPECT_EQ(ShopReal("destination_x"), cursor.x);
        EXPECT_EQ(ShopReal("destination_y"), cursor.y);
        EXPECT_EQ(ShopReal("cursor_anim"), cursor.shape);
    }
};

TEST_F(PurchaseMenus, TheTopMenusArrowsMoveAndWrapItsCursorWithASoundEach)
{
    const struct
    {
        const char* layout;
        const char* unlock;
        std::vector<MenusCursor> upper; // its entries left to right
    } layouts[] = {
        {"two entries", "#", {{106, 68, 0}, {314, 68, 0}}},
        {"three entries", "1", {{79, 68, 3}, {210, 68, 3}, {340, 68, 3}}},
    };
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(layout.layout);
        SetSaved(234, layout.unlock);
        OpenShop();
        Step();
        ExpectCursor(layout.upper[0]);
        const size_t n = layout.upper.size();
        harness.ClearCalls();
        for (size_t i = 1; i <= n; ++i)
        {
            MenusPress({KEY_RIGHT});
            ExpectCursor(layout.upper[i % n]);
        }
        MenusPress({KEY_LEFT});
        ExpectCursor(layout.upper[n - 1]);
        EXPECT_EQ(Sounds(SHOP_SOUND_MOVE).size(), n + 1);
        // The lower row: left and right do nothing there.
        MenusPress({KEY_DOWN});
        ExpectCursor({210, 100, 2});
        harness.ClearCalls();
        MenusPress({KEY_RIGHT});
        MenusPress({KEY_LEFT});
        EXPECT_EQ(Sounds(SHOP_SOUND_MOVE).size(), 0u);
        EXPECT_EQ(ShopReal("purchase_select00x"), static_cast<double>(n - 1));
        MenusPress({KEY_DOWN});
        ExpectCursor(layout.upper[n - 1]);
        MenusPress({KEY_UP});
        ExpectCursor({210, 100, 2}, "up from the upper row comes round to the lower");
        harness.Destroy(shop);
    }
}

TEST_F(PurchaseMenus, TheDrawnCursorGoesFromItsStartToTheFirstEntryOfTheLayout)
{
    const struct
    {
        const char* layout;
        const char* unlock;
        double entryX; // the first entry of the upper row
    } layouts[] = {
        {"two entries", "#", 106},
        {"three entries", "1", 79},
    };
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(layout.layout);
        SetSaved(234, layout.unlock);
        OpenShop();
        EXPECT_EQ(ShopReal("cursor_x"), 106) << "still at its start before the menus run";
        EXPECT_EQ(ShopReal("cursor_y"), 68);
        const double start = 106 - layout.entryX;
        // From the first run that takes input the distance halves each step, and the ninth
        // halving (27 / 512) is within a tenth: the cursor is set onto the entry.
        for (int step = 1; step <= 12; ++step)
        {
            SCOPED_TRACE(step);
            Step();
            const double left = step < 9 ? start / std::pow(2.0, step) : 0;
            EXPECT_EQ(ShopReal("cursor_x"), layout.entryX + left);
            EXPECT_EQ(ShopReal("cursor_y"), 68);
        }
        harness.Destroy(shop);
    }
}

TEST_F(PurchaseMenus, RightCountsWithUpOrDownOnlyWhenTheMoveLandsOnTheUpperRow)
{
    OpenShop();
    Step();
    // From the upper row, up goes to row -1: right is not taken, then the row comes round.
    MenusPress({KEY_UP, KEY_RIGHT});
    EXPECT_EQ(ShopReal("purchase_select00y"), 1);
    EXPECT_EQ(ShopReal("purchase_select00x"), 0);
    // From the lower row, up lands on row 0: right is taken.
    MenusPress({KEY_UP, KEY_RIGHT});
    EXPECT_EQ(ShopReal("purchase_select00y"), 0);
    EXPECT_EQ(ShopReal("purchase_select00x"), 1);
    ExpectCursor({314, 68, 0});
}

TEST_F(PurchaseMenus, TheTopMenuOpensItsMenusWhoseBlocksRunAtOnceWithoutTheSamePress)
{
    const struct
    {
        int rights;
        double menu; // 1 the gem list, 2 the item list, 4 the boss-rush dialog
    } cases[] = {{0, 1}, {1, 2}, {2, 4}};
    SetSaved(234, "1");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.menu);
        OpenShop();
        for (int i = 0; i < c.rights; ++i)
            MenusPress({KEY_RIGHT});
        harness.ClearCalls();
        PressInRun(KEY_CONFIRM, Runs() + 1);
        Step();
        EXPECT_EQ(ShopReal("purchase_numb"), c.menu);
        EXPECT_EQ(Sounds(SHOP_SOUND_ACCEPT), std::vector<int64_t>{harness.Frame()});
        EXPECT_EQ(InputValue("systembutton05_count"), GameHarnessValue(2)) << "the press is used up";
        // The gem list places its cursor in that same step.
        if (c.menu == 1) ExpectCursor({14, 68, 1});
        EXPECT_EQ(Sounds(SHOP_SOUND_REFUSED).size(), 0u);
        EXPECT_EQ(Sounds(SHOP_SOUND_BACK).size(), 0u);
        harness.Destroy(shop);
    }
}

TEST_F(PurchaseMenus, TheGemListsArrowsWrapOverItsEightColumnsAndBothMenusKeepTheirPlaces)
{
    SetGemCounts({1, 1, 1, 1, 1, 1, 1});
    OpenShop();
    MenusConfirm();
    ASSERT_EQ(ShopReal("purchase_numb"), 1);
    MenusPress({KEY_LEFT});
    ExpectCursor({406, 68, 1}, "left from the first kind: all gems");
    for (int column = 0; column < 8; ++column)
    {
        MenusPress({KEY_RIGHT});
        ExpectCursor({14 + 56.0 * column, 68, 1});
    }
    MenusPress({KEY_RIGHT});
    MenusPress({KEY_RIGHT});
    MenusPress({KEY_DOWN});
    ExpectCursor({210, 100, 2});
    harness.ClearCalls();
    MenusConfirm();
    EXPECT_EQ(ShopReal("purchase_numb"), 0) << "back";
    EXPECT_EQ(Sounds(SHOP_SOUND_BACK).size(), 1u);
    ExpectCursor({106, 68, 0}, "the top menu where it was left");
    MenusConfirm();
    ASSERT_EQ(ShopReal("purchase_numb"), 1);
    ExpectCursor({210, 100, 2}, "the gem list reopens on back");
    MenusPress({KEY_UP});
    ExpectCursor({70, 68, 1}, "above it the kind it was left on");
}

TEST_F(PurchaseMenus, AGemKindOpensTheQuantityDialogOnlyWithGemsAllGemsOnlyWithTwoOrMore)
{
    const struct
    {
        const char* what;
        std::vector<double> gems;
        int column;
        bool opens;
    } cases[] = {
        {"kind 3 with none", {5, 5, 5, 0, 5, 5, 5}, 3, false},
        {"kind 3 with one", {0, 0, 0, 1, 0, 0, 0}, 3, true},
        {"kind 6 with 2", {0, 0, 0, 0, 0, 0, 2}, 6, true},
        {"all with none", {0, 0, 0, 0, 0, 0, 0}, 7, false},
        {"all with one in all", {0, 0, 0, 1, 0, 0, 0}, 7, false},
        {"all with two in all", {1, 0, 0, 0, 0, 0, 1}, 7, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetGemCounts(c.gems);
        OpenShop();
        MenusConfirm();
        ASSERT_EQ(ShopReal("purchase_numb"), 1);
        for (int i = 0; i < c.column; ++i)
            MenusPress({KEY_RIGHT});
        harness.ClearCalls();
        PressInRun(KEY_CONFIRM, Runs() + 1);
        Step();
        EXPECT_EQ(ShopReal("purchase_numb"), c.opens ? 3 : 1);
        EXPECT_EQ(Sounds(c.opens ? SHOP_SOUND_ACCEPT : SHOP_SOUND_REFUSED),
                  std::vector<int64_t>{harness.Frame()});
        EXPECT_EQ(Sounds(c.opens ? SHOP_SOUND_REFUSED : SHOP_SOUND_ACCEPT).size(), 0u);
        EXPECT_EQ(ShopReal("purchase_select01x"), c.column) << "the kind stays chosen";
        EXPECT_EQ(ShopReal("purchase_select00x"), 0) << "a sale of gems";
        EXPECT_EQ(InputValue("systembutton05_count"), GameHarnessValue(2));
        harness.Destroy(shop);
    }
}

TEST_F(PurchaseMenus, TheLowerRowLeavesTheShopWithTheBackSound)
{
    OpenShop();
    MenusPress({KEY_DOWN});
    harness.ClearCalls();
    PressInRun(KEY_CONFIRM, Runs() + 1);
    Step();
    EXPECT_EQ(ShopReal("close"), 1);
    EXPECT_EQ(ShopReal("texton"), 0);
    EXPECT_EQ(ShopReal("purchase_numb"), 0);
    EXPECT_EQ(Sounds(SHOP_SOUND_BACK), std::vector<int64_t>{harness.Frame()});
    EXPECT_EQ(InputValue("systembutton05_count"), GameHarnessValue(2));
}
} // namespace
#endif
