// The shop's sales and purchases on the HUD stage, confirmed with the menu keys: gems sold for
// the gold and the saved total, all gems at once, skill stocks, extra items with their
// progress marks and experience bought, too little money refused and exactly enough taken,
// the price of the quantity confirmed, and money and counts that are not numbers or are huge.
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/support/TestShopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PurchaseSaleShop : public TestShopStage
{
  protected:
    void SetUp() override
    {
        BootHud({"audio_play_sound"});
        RemovePlacedEnemies();
        LoadShopText(1);
        for (int entry = 130; entry <= 135; ++entry)
            SetSaved(entry, "#");
        SetSaved(227, "#");
        SetGems({});
        SetSkills({1});
    }

    // In the quantity dialog: `more` units added by taps, OK chosen and confirmed.
    void ConfirmQuantity(int more)
    {
        Tap(KEY_UP, more);
        Tap(KEY_RIGHT);
        harness.ClearCalls();
        Tap(KEY_CONFIRM);
    }
    double SkillEntry(int i) { return Game_Element(Game_Global(VAR_skill), i).Real(); }
};

TEST_F(PurchaseSaleShop, GemsOfOneKindSellForTheirPriceIntoTheMoneyAndTheSavedTotal)
{
    SetGems({{3, 5}, {1, 4}});
    harness.SetGlobal("gold", 1000);
    OpenShop();
    ToSale(3);
    ASSERT_EQ(ShopReal("purchase_numb"), 3);
    ConfirmQuantity(6); // held within the five owned
    EXPECT_EQ(Gems(3), 0);
    EXPECT_EQ(Gems(1), 4);
    EXPECT_EQ(GlobalReal("gold"), 1175);
    EXPECT_EQ(Saved(227), "175");
    EXPECT_EQ(ShopReal("purchase_numb"), 1);
    EXPECT_EQ(Sounds(SHOP_SOUND_ACCEPT).size(), 1u);
    // A second sale adds to the saved total.
    Tap(KEY_LEFT, 2);
    Tap(KEY_CONFIRM);
    ConfirmQuantity(1);
    EXPECT_EQ(Gems(1), 2);
    EXPECT_EQ(GlobalReal("gold"), 1195);
    EXPECT_EQ(Saved(227), "195");
}

TEST_F(PurchaseSaleShop, AllGemsSellTogetherAndEmptyEveryCounter)
{
    SetGems({{0, 2}, {6, 1}});
    harness.SetGlobal("gold", 0);
    SetSaved(227, "100");
    OpenShop();
    ToSale(7);
    ASSERT_EQ(ShopReal("purchase_numb"), 3);
    EXPECT_EQ(ShopReal("juel_price"), 154);
    ConfirmQuantity(0);
    EXPECT_EQ(GlobalReal("gold"), 154);
    EXPECT_EQ(Saved(227), "254");
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(Gems(k), 0) << k;
    EXPECT_EQ(ShopReal("purchase_numb"), 1);
}

TEST_F(PurchaseSaleShop, SkillStocksJoinTheSkillListOnceAndCountInTheSavedEntries)
{
    harness.SetGlobal("gold", 10000);
    OpenShop();
    ToPurchase(1);
    ASSERT_EQ(ShopReal("purchase_numb"), 3);
    ConfirmQuantity(2);
    EXPECT_EQ(GlobalReal("skill_total"), 2);
    EXPECT_EQ(SkillEntry(0), 1);
    EXPECT_EQ(SkillEntry(1), 11);
    EXPECT_EQ(Saved(131), "3");
    EXPECT_EQ(GlobalReal("gold"), 3700);
    EXPECT_EQ(ShopReal("purchase_numb"), 2);
    EXPECT_EQ(Sounds(SHOP_SOUND_ACCEPT).size(), 1u);
    // Bought again: the skill is in the list already.
    Tap(KEY_CONFIRM);
    ConfirmQuantity(0);
    EXPECT_EQ(GlobalReal("skill_total"), 2);
    EXPECT_EQ(Saved(131), "4");
    EXPECT_EQ(GlobalReal("gold"), 1600);
}

TEST_F(PurchaseSaleShop, ASkillCountPastTheListsEndAppendsTheSkillAtTheEnd)
{
    // A loaded slot may hold a skill count beyond the entries it holds: the stock bought joins
    // the list at its end, and the count follows the list again.
    for (double count : {3.0, 40000.0})
    {
        SCOPED_TRACE(count);
        SetSkills({1});
        harness.SetGlobal("skill_total", count);
        SetSaved(130, "#");
        harness.SetGlobal("gold", 10000);
        OpenShop();
        ToPurchase(0);
        ConfirmQuantity(1);
        CInstance* player = PlayerInstance();
        EXPECT_EQ(Game_Call(player, player, FN_array_length_1d, Game_Global(VAR_skill)).Real(), 2);
        EXPECT_EQ(SkillEntry(0), 1);
        EXPECT_EQ(SkillEntry(1), 10);
        EXPECT_EQ(GlobalReal("skill_total"), 2);
        EXPECT_EQ(Saved(130), "2");
        harness.Destroy(shop);
    }
}

TEST_F(PurchaseSaleShop, ASkillLeftInTheArrayPastTheCountDoesNotKeepTheStockOutOfTheList)
{
    // Entries past `skill_total` are not in use: a stale id there is no skill of hers, so the
    // stock bought joins the list at the count.
    SetSkills({1, 13, 10});
    harness.SetGlobal("skill_total", 1);
    SetSaved(130, "#");
    harness.SetGlobal("gold", 10000);
    OpenShop();
    ToPurchase(0);
    ConfirmQuantity(1);
    EXPECT_EQ(SkillEntry(0), 1);
    EXPECT_EQ(SkillEntry(1), 10);
    EXPECT_EQ(SkillEntry(2), 10);
    EXPECT_EQ(GlobalReal("skill_total"), 2);
    EXPECT_EQ(Saved(130), "2");
}

TEST_F(PurchaseSaleShop, ANegativeSkillCountPutsTheSkillAtTheFirstEntry)
{
    // A loaded slot's count below 0: the stock bought joins the list at its first entry and is
    // counted, where the write below the list was refused and the skill lost.
    SetSkills({1});
    harness.SetGlobal("skill_total", -3);
    SetSaved(130, "#");
    harness.SetGlobal("gold", 10000);
    OpenShop();
    ToPurchase(0);
    ConfirmQuantity(1);
    EXPECT_EQ(SkillEntry(0), 10);
    EXPECT_EQ(GlobalReal("skill_total"), 1);
    EXPECT_EQ(Saved(130), "2");
}

TEST_F(PurchaseSaleShop, ExtraItemsCountUpAndMarkTheirProgressEntries)
{
    struct
    {
        int item;
        const char* counter;
        int firstMark;
    } const cases[] = {{4, "exitem_B", 76}, {5, "exitem_A", 66}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        harness.SetGlobal("gold", 100000);
        harness.SetGlobal(c.counter, 3);
        SetSaved(130 + c.item, "1");
        SetSaved(c.firstMark, "#");
        SetSaved(c.firstMark + 1, "#");
        SetSaved(c.firstMark + 2, "#");
        OpenShop();
        ToPurchase(c.item);
        ASSERT_EQ(ShopReal("purchase_numb"), 3);
        ConfirmQuantity(1);
        EXPECT_EQ(Saved(130 + c.item), "3");
        EXPECT_EQ(GlobalReal(c.counter), 5);
        EXPECT_EQ(Saved(c.firstMark), std::to_string(c.firstMark));
        EXPECT_EQ(Saved(c.firstMark + 1), std::to_string(c.firstMark + 1));
        EXPECT_EQ(Saved(c.firstMark + 2), "#");
        EXPECT_EQ(GlobalReal("gold"), 100000 - 2 * (c.item == 4 ? 13900 : 8800));
        harness.Destroy(shop);
        Step();
    }
}

TEST_F(PurchaseSaleShop, ExperienceIsBoughtAs250AUnitForTheWholeQuantity)
{
    harness.SetGlobal("gold", 1000000);
    harness.SetGlobal("experience", 40);
    OpenShop();
    ToPurchase(6);
    ConfirmQuantity(3);
    EXPECT_EQ(GlobalReal("experience"), 40 + 250 * 4);
    EXPECT_EQ(GlobalReal("gold"), 600000);
}

TEST_F(PurchaseSaleShop, TooLittleMoneyIsRefusedAndTheDialogStays)
{
    harness.SetGlobal("gold", 7599);
    OpenShop();
    ToPurchase(0);
    ConfirmQuantity(1);
    EXPECT_EQ(Sounds(SHOP_SOUND_REFUSED).size(), 1u);
    EXPECT_TRUE(Sounds(SHOP_SOUND_ACCEPT).empty());
    EXPECT_EQ(ShopReal("purchase_numb"), 3);
    EXPECT_EQ(ShopReal("purchase_select03y"), 2);
    EXPECT_EQ(GlobalReal("gold"), 7599);
    // A level never saved reads "0" once the shop has drawn; the refusal leaves it so.
    EXPECT_EQ(Saved(130), "0");
    EXPECT_EQ(GlobalReal("skill_total"), 1);

    // Exactly the price is enough.
    harness.SetGlobal("gold", 7600);
    harness.ClearCalls();
    Tap(KEY_CONFIRM);
    EXPECT_EQ(Sounds(SHOP_SOUND_ACCEPT).size(), 1u);
    EXPECT_EQ(ShopReal("purchase_numb"), 2);
    EXPECT_EQ(GlobalReal("gold"), 0);
}

TEST_F(PurchaseSaleShop, AConfirmInTheStepTheQuantityChangesPaysForTheConfirmedQuantity)
{
    SetGems({{0, 10}});
    harness.SetGlobal("gold", 10000);
    OpenShop();
    ToPurchase(3);
    Tap(KEY_RIGHT);
    PressTogether({KEY_UP, KEY_CONFIRM});
    EXPECT_EQ(Saved(133), "2");
    EXPECT_EQ(GlobalReal("gold"), 9000) << "two units at 500";
    Step();
    Tap(KEY_DOWN); // the item list's back row, then the gem list
    Tap(KEY_CONFIRM);
    Tap(KEY_LEFT);
    ToSale(0);
    Tap(KEY_RIGHT);
    PressTogether({KEY_UP, KEY_CONFIRM});
    EXPECT_EQ(Gems(0), 8);
    EXPECT_EQ(GlobalReal("gold"), 9004) << "two gems at 2";
    EXPECT_EQ(Saved(227), "4");
}

TEST_F(PurchaseSaleShop, MoneyAndCountsThatAreNotNumbersOrAreHugeNeverStopTheShop)
{
    // The HUD holds the money at its bound, a value that is not a number included, so the
    // shop buys from the bound.
    harness.SetGlobal("gold", std::numeric_limits<double>::quiet_NaN());
    SetGems({{2, 3}, {3, std::numeric_limits<double>::quiet_NaN()}, {5, 1e300}});
    OpenShop();
    ToPurchase(3);
    ConfirmQuantity(0);
    EXPECT_EQ(Saved(133), "1");
    EXPECT_EQ(GlobalReal("gold"), 99999999 - 500);
    Tap(KEY_DOWN); // back to the top menu, then the gem list
    Tap(KEY_CONFIRM);
    Tap(KEY_LEFT);
    // A huge gem counter sells like the others.
    ToSale(5);
    ConfirmQuantity(2);
    EXPECT_EQ(Gems(5), 1e300 - 3);
    EXPECT_EQ(GlobalReal("gold"), 99999999 - 500 + 180);
    EXPECT_EQ(Saved(227), "180");
    // A counter that is not a number sells without stopping anything; the HUD then holds the
    // money at its bound again.
    Tap(KEY_LEFT, 2);
    Tap(KEY_CONFIRM);
    ASSERT_EQ(ShopReal("purchase_numb"), 3);
    ConfirmQuantity(1);
    EXPECT_EQ(ShopReal("purchase_numb"), 1);
    EXPECT_TRUE(std::isnan(Gems(3)));
    EXPECT_EQ(GlobalReal("gold"), 99999999);
    EXPECT_EQ(Gems(2), 3);
    EXPECT_EQ(Gems(5), 1e300 - 3);
    // A huge saved count is at its limit.
    Tap(KEY_DOWN);
    Tap(KEY_CONFIRM);
    SetSaved(131, "1e400");
    ToItemList();
    Tap(KEY_LEFT, 2);
    harness.ClearCalls();
    Tap(KEY_CONFIRM);
    EXPECT_EQ(Sounds(SHOP_SOUND_REFUSED).size(), 1u) << "read as 1400";
    EXPECT_EQ(ShopReal("purchase_numb"), 2);
}
} // namespace
#endif
