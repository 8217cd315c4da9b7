// What the shop's step does after its menus, on the HUD stage: the cursor halving its way to the
// place its menu chose and snapping onto it, the prices of the gem and item selections for the
// quantity (all gems worth every gem owned), and the arrows' phase, from the first step on.
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/TestShopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PurchasePricesShop : public TestShopStage
{
  protected:
    void SetUp() override
    {
        BootHud({"audio_play_sound"});
        RemovePlacedEnemies();
        LoadShopText(1);
        harness.SetGlobal("gold", 0);
        SetGems({});
    }
};

TEST_F(PurchasePricesShop, TheCursorHalvesItsDistanceEachStepAndSnapsWithinATenth)
{
    OpenShop();
    EXPECT_EQ(ShopReal("cursor_x"), 106);
    EXPECT_EQ(ShopReal("cursor_y"), 68);
    Press(KEY_RIGHT); // the top menu's second entry, at 314
    std::vector<double> left;
    for (int k = 0; k < 13; ++k)
    {
        Step();
        left.push_back(314 - ShopReal("cursor_x"));
        EXPECT_EQ(ShopReal("cursor_y"), 68);
    }
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(left[k], 208 / std::pow(2.0, k + 1)) << "step " << k + 1;
    EXPECT_EQ(left[10], 0.1015625);
    EXPECT_EQ(left[11], 0) << "0.05078125 is within the tenth: the cursor is set onto its place";
    EXPECT_EQ(left[12], 0);
    // Both axes: down to the lower row at (210, 100).
    Press(KEY_DOWN);
    Step();
    EXPECT_EQ(ShopReal("cursor_x"), 314 - 52);
    EXPECT_EQ(ShopReal("cursor_y"), 84);
}

TEST_F(PurchasePricesShop, ThePricesFollowTheSelectionsAndTheQuantity)
{
    SetGems({{0, 2.5}, {1, 3.5}, {6, 5}});
    harness.Create("purchase", 0, 0);
    Step();
    EXPECT_EQ(ShopReal("juel_price"), 2) << "from the first step: one gem of kind 0";
    EXPECT_EQ(ShopReal("item_price"), 3800);
    Step(SHOP_MENUS_FROM_RUN - 2);
    ToGemList();
    Tap(KEY_RIGHT, 6);
    EXPECT_EQ(ShopReal("juel_price"), 150);
    Tap(KEY_RIGHT);
    EXPECT_EQ(ShopReal("juel_price"), 2 * 2 + 4 * 10 + 5 * 150)
        << "every gem, each count to the nearest whole";
    Tap(KEY_LEFT);
    Tap(KEY_CONFIRM);
    Tap(KEY_UP, 3);
    EXPECT_EQ(ShopReal("juel_price"), 600) << "four gems of kind 6";
    Tap(KEY_CONFIRM); // back
    Tap(KEY_RIGHT);
    Tap(KEY_CONFIRM);
    ASSERT_EQ(ShopReal("purchase_select01x"), 7);
    Tap(KEY_UP, 3);
    EXPECT_EQ(ShopReal("purchase_select03y"), 1);
    EXPECT_EQ(ShopReal("juel_price"), 794) << "whatever the quantity";
    // The item list: item 6, then three of it.
    Tap(KEY_CONFIRM);
    Tap(KEY_DOWN);
    Tap(KEY_CONFIRM);
    ToItemList();
    Tap(KEY_LEFT);
    EXPECT_EQ(ShopReal("item_price"), 100000);
    Tap(KEY_CONFIRM);
    Tap(KEY_UP, 2);
    EXPECT_EQ(ShopReal("item_price"), 300000);
}

TEST_F(PurchasePricesShop, TheArrowsPhaseGrowsOnEveryStepOpeningOpenAndClosing)
{
    harness.Create("purchase", 0, 0);
    Step(5);
    EXPECT_EQ(ShopReal("triangle_sin"), 5);
    Step(SHOP_MENUS_FROM_RUN - 5);
    EXPECT_EQ(ShopReal("triangle_sin"), SHOP_MENUS_FROM_RUN);
    Tap(KEY_DOWN);
    Tap(KEY_CONFIRM); // leave
    ASSERT_EQ(ShopReal("close"), 1);
    Step(3);
    EXPECT_EQ(ShopReal("triangle_sin"), SHOP_MENUS_FROM_RUN + 7);
}
} // namespace
#endif
