// The shop's item list, quantity dialog and boss-rush confirmation on the HUD stage, driven by
// the menu keys: moves and wraps, the row that resets and the item that stays, the dialog that
// opens without taking the press, items refused at their limit, the hold-to-repeat of the
// quantity with its caps, and the boss-rush choice.
#include <cstdint>
#include <vector>

#include "tests/support/TestShopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PurchaseItemsMenus : public TestShopStage
{
  protected:
    void SetUp() override
    {
        BootHud({"audio_play_sound"});
        RemovePlacedEnemies();
        LoadShopText(1);
        // With no gold, none of the quantities reached in these tests can come from what the
        // player could pay.
        harness.SetGlobal("gold", 0);
        for (int entry = 130; entry <= 135; ++entry)
            SetSaved(entry, "#");
        // The stock is far above what the longest hold reaches, so the repeat tests on kind 0
        // never meet the cap.
        SetGems({{0, 100000}});
    }

    // Checks where the cursor is sent, not where it is drawn, so no steps are needed for it to
    // arrive. The shape is 0 on the dialogs' buttons, 1 on the item row and 2 on the back row.
    void ExpectCursor(double x, double y, double shape)
    {
        EXPECT_EQ(ShopReal("destination_x"), x);
        EXPECT_EQ(ShopReal("destination_y"), y);
        EXPECT_EQ(ShopReal("cursor_anim"), shape);
    }

    // The quantity after each of `frames` steps with the key held, and the hold steps (from 1)
    // on which the cursor sound played.
    struct PurchaseItemsHold
    {
        std::vector<double> quantity; // [h - 1]: after hold step h
        std::vector<int64_t> sounds;
    };
    // Holds the key for the given number of steps and reads the quantity after each. One more step
    // then runs with the key up, so a second call begins a new hold.
    PurchaseItemsHold HoldAndWatch(int32_t key, int64_t frames)
    {
        harness.ClearCalls();
        // The next frame is hold step 1. A sound on that frame becomes first - first + 1 = 1
        // below.
        const int64_t first = harness.Frame() + 1;
        Press(key, frames);
        PurchaseItemsHold seen;
        for (int64_t h = 0; h < frames; ++h)
        {
            Step();
            seen.quantity.push_back(ShopReal("purchase_select03y"));
        }
        for (int64_t frame : Sounds(SHOP_SOUND_MOVE))
            seen.sounds.push_back(frame - first + 1);
        Step(); // let go
        return seen;
    }
};

TEST_F(PurchaseItemsMenus, TheItemListMovesAndWrapsOnItsTwoRows)
{
    OpenShop();
    ToItemList();
    ASSERT_EQ(ShopReal("purchase_numb"), 2);
    ExpectCursor(42, 68, 1);
    struct
    {
        int32_t key;
        // These are the values after the key. The item is kept while the cursor is on the back
        // row, so coming down or up again lands on the same item.
        double item, row;
        bool sound;
    } const moves[] = {
        {KEY_LEFT, 6, 0, true},   // from the first item to the last
        {KEY_RIGHT, 0, 0, true},  // and back round
        {KEY_RIGHT, 1, 0, true},  //
        {KEY_UP, 1, 1, true},     // up from the items is the back row
        {KEY_RIGHT, 1, 1, false}, // left and right do nothing there
        {KEY_LEFT, 1, 1, false},  //
        {KEY_DOWN, 1, 0, true},   // down from the back row is the item row
        {KEY_DOWN, 1, 1, true},   //
        {KEY_UP, 1, 0, true},     //
    };
    int n = 0;
    for (const auto& m : moves)
    {
        SCOPED_TRACE(n++);
        harness.ClearCalls();
        Tap(m.key);
        EXPECT_EQ(ShopReal("purchase_select02x"), m.item);
        EXPECT_EQ(ShopReal("purchase_select02y"), m.row);
        EXPECT_EQ(Sounds(SHOP_SOUND_MOVE).size(), m.sound ? 1u : 0u);
        // Item 6, for example, puts the cursor at 42 + 56 x 6 = 378. The back row has one place,
        // whatever the item.
        if (m.row == 0)
            ExpectCursor(42 + 56 * m.item, 68, 1);
        else
            ExpectCursor(210, 100, 2);
    }
}

TEST_F(PurchaseItemsMenus, TheListReopensOnTheItemRowWithTheItemItWasLeftOn)
{
    OpenShop();
    ToItemList();
    Tap(KEY_RIGHT, 2);
    Tap(KEY_DOWN);
    harness.ClearCalls();
    Tap(KEY_CONFIRM);
    EXPECT_EQ(ShopReal("purchase_numb"), 0);
    EXPECT_EQ(Sounds(SHOP_SOUND_BACK).size(), 1u);
    EXPECT_EQ(ShopReal("purchase_select02y"), 0) << "the row resets while the list is not shown";
    EXPECT_EQ(ShopReal("purchase_select02x"), 2);
    Tap(KEY_CONFIRM); // the top menu kept the item entry
    ASSERT_EQ(ShopReal("purchase_numb"), 2);
    ExpectCursor(42 + 56 * 2, 68, 1);
}

TEST_F(PurchaseItemsMenus, AnItemConfirmedOpensTheDialogWhoseFirstStepDoesNotTakeThePress)
{
    harness.SetGlobal("gold", 99999);
    OpenShop();
    ToItemList();
    Tap(KEY_RIGHT);
    harness.ClearCalls();
    // Press with a single step instead of Tap, because the checks concern the very step in which
    // the dialog opens.
    Press(KEY_CONFIRM);
    Step();
    EXPECT_EQ(ShopReal("purchase_numb"), 3);
    ExpectCursor(106, 68, 0);
    EXPECT_EQ(ShopReal("purchase_select03y"), 1);
    EXPECT_EQ(ShopReal("purchase_select03x"), 0);
    EXPECT_EQ(Sounds(SHOP_SOUND_ACCEPT).size(), 1u);
    EXPECT_EQ(harness.Get("input_task", "systembutton05_count"), GameHarnessValue(2)) << "the press is used";
    // The dialog opens on its back button, so if it took the same press again the menu would
    // return to 2 here.
    Step();
    EXPECT_EQ(ShopReal("purchase_numb"), 3);
    EXPECT_EQ(GlobalReal("gold"), 99999);
}

TEST_F(PurchaseItemsMenus, AnItemAtItsLimitIsRefusedAndItemSixAlwaysOpens)
{
    struct
    {
        // Item 0 is refused at 10 and items 4 and 5 at 5, and one less still opens. The twenty
        // nines are more than a 64-bit integer holds and must still count as over the limit
        // instead of turning into a small or negative level.
        int item;
        const char* saved;
        bool opens;
    } const cases[] = {
        {0, "9", true},  {0, "10", false}, {3, "12", false}, {4, "4", true},
        {4, "5", false}, {5, "5", false},  {5, "0", true},   {2, "99999999999999999999", false},
        {6, "", true},
    };
    OpenShop();
    ToItemList();
    int at = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        // The level changes while the shop stands open, so the list cannot rely on a level read at
        // its opening. Item 6 has no such entry, as the levels end at 135.
        if (c.item < 6) SetSaved(130 + c.item, c.saved);
        // This is the number of steps to the right with the wrap counted in. From item 5 to item 2
        // it is (2 - 5 + 7) % 7 = 4, by way of 6, 0 and 1.
        Tap(KEY_RIGHT, (c.item - at + 7) % 7);
        at = c.item;
        harness.ClearCalls();
        Tap(KEY_CONFIRM);
        EXPECT_EQ(ShopReal("purchase_numb"), c.opens ? 3 : 2);
        EXPECT_EQ(Sounds(c.opens ? SHOP_SOUND_ACCEPT : SHOP_SOUND_REFUSED).size(), 1u);
        // A refused item leaves the list open for the next case, while an opened dialog has to be
        // left first.
        if (!c.opens) continue;
        harness.ClearCalls();
        Tap(KEY_CONFIRM); // back
        EXPECT_EQ(ShopReal("purchase_numb"), 2);
        EXPECT_EQ(Sounds(SHOP_SOUND_BACK).size(), 1u);
        EXPECT_EQ(ShopReal("purchase_select02x"), c.item);
    }
}

TEST_F(PurchaseItemsMenus, AHeldQuantityMovesOnThePress29StepsLaterThenEvery3By1Then10Then100)
{
    OpenShop();
    ToSale(0);
    ASSERT_EQ(ShopReal("purchase_numb"), 3);
    const PurchaseItemsHold seen = HoldAndWatch(KEY_UP, 160);
    // The quantity changes on hold step 1 and on steps 30 + 3k, k being the repeats made before.
    std::vector<int64_t> expected = {1};
    for (int64_t h = 30; h <= 160; h += 3)
        expected.push_back(h);
    EXPECT_EQ(seen.sounds, expected);
    double quantity = 1;
    for (int64_t h = 1; h <= 160; ++h)
    {
        if (h == 1) quantity += 1;
        if (h >= 30 && (h - 30) % 3 == 0)
        {
            // Counted from 0, repeats 0 to 19 fall on hold steps 30 to 87 and add 1, repeats 20 to
            // 39 on steps 90 to 147 and add 10, and from step 150 each adds 100.
            const int64_t repeats = (h - 30) / 3;
            quantity += repeats < 20 ? 1 : repeats < 40 ? 10 : 100;
        }
        // ASSERT stops at the first wrong step, since all later quantities build on it.
        ASSERT_EQ(seen.quantity[h - 1], quantity) << "hold step " << h;
    }
    EXPECT_EQ(seen.quantity[29 - 1], 2);
    // One unit at the start, one from the press and twenty from the repeats make 22. Twenty
    // repeats by 10 then give 222.
    EXPECT_EQ(seen.quantity[87 - 1], 22) << "twenty repeats by 1";
    EXPECT_EQ(seen.quantity[147 - 1], 222) << "twenty by 10";
    EXPECT_EQ(seen.quantity[150 - 1], 322) << "then by 100";
    // A new hold starts over from single steps.
    const PurchaseItemsHold again = HoldAndWatch(KEY_UP, 2);
    // The second step of the new hold adds nothing, which shows that the repeat count and the wait
    // were both reset by letting go.
    EXPECT_EQ(again.quantity, (std::vector<double>{seen.quantity.back() + 1, seen.quantity.back() + 1}));
}

TEST_F(PurchaseItemsMenus, HoldingDownStepsBackTheSameWayAndStopsAtOne)
{
    OpenShop();
    ToSale(0);
    // Forty steps take in the press and the first repeats, from step 30 on, so both ways of
    // stepping are tried at the lower end.
    const PurchaseItemsHold atOne = HoldAndWatch(KEY_DOWN, 40);
    EXPECT_EQ(atOne.quantity, std::vector<double>(40, 1)) << "nothing below one unit";
    EXPECT_TRUE(atOne.sounds.empty());
    // 87 steps up give 22, and the four taps after them 26.
    HoldAndWatch(KEY_UP, 87);
    Tap(KEY_UP, 4);
    ASSERT_EQ(ShopReal("purchase_select03y"), 26);
    const PurchaseItemsHold seen = HoldAndWatch(KEY_DOWN, 100);
    EXPECT_EQ(seen.quantity[0], 25);
    EXPECT_EQ(seen.quantity[29 - 1], 25);
    EXPECT_EQ(seen.quantity[30 - 1], 24);
    EXPECT_EQ(seen.quantity[87 - 1], 5);
    // The press and twenty repeats by 1 bring 26 down to 5 at step 87. The next repeat would give
    // 5 - 10 = -5 and is held at 1.
    EXPECT_EQ(seen.quantity[90 - 1], 1) << "a step of 10 stops at one unit";
    for (double q : seen.quantity)
        EXPECT_GE(q, 1);
    // The shortened move at step 90 still sounds. From step 93 on nothing changes and nothing
    // sounds.
    EXPECT_EQ(seen.sounds.back(), 90);
    EXPECT_EQ(ShopReal("purchase_select03y"), 1);
}

TEST_F(PurchaseItemsMenus, TheQuantityStopsAtItsCapSilentlyWhileHeld)
{
    struct
    {
        const char* what;
        bool sells;
        int entry; // gem kind or item
        const char* saved;
        // For gems the cap is the number owned. For an item it is what is left up to its limit: 10
        // - 7 = 3 for item 0, 5 - 3 = 2 for item 4, and the full 5 when none was bought.
        double cap;
    } const cases[] = {
        {"five gems of kind 3", true, 3, "", 5},
        {"item 0 with 7 bought", false, 0, "7", 3},
        {"item 4 with 3 bought", false, 4, "3", 2},
        {"item 5 never bought", false, 5, "#", 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetGems({{0, 100000}, {3, 5}});
        if (!c.sells) SetSaved(130 + c.entry, c.saved);
        OpenShop();
        if (c.sells)
            ToSale(c.entry);
        else
            ToPurchase(c.entry);
        ASSERT_EQ(ShopReal("purchase_numb"), 3);
        // Sixty steps without a cap would reach 2 + 11 = 13, well past the largest cap of 5.
        const PurchaseItemsHold seen = HoldAndWatch(KEY_UP, 60);
        EXPECT_EQ(seen.quantity.back(), c.cap);
        for (double q : seen.quantity)
            EXPECT_LE(q, c.cap);
        // The sound stops with the quantity: one change for each unit up to the cap.
        EXPECT_EQ(seen.sounds.size(), static_cast<size_t>(c.cap - 1));
        const PurchaseItemsHold again = HoldAndWatch(KEY_UP, 5);
        EXPECT_EQ(again.quantity, std::vector<double>(5, c.cap)) << "a new press at the cap";
        harness.Destroy(shop);
        Step();
    }
}

TEST_F(PurchaseItemsMenus, AllGemsSellAsOneWhateverIsHeld)
{
    SetGems({{0, 30}, {6, 2}});
    OpenShop();
    // Column 7 stands for all gems, after kinds 0 to 6.
    ToSale(7);
    ASSERT_EQ(ShopReal("purchase_numb"), 3);
    const PurchaseItemsHold seen = HoldAndWatch(KEY_UP, 40);
    EXPECT_EQ(seen.quantity, std::vector<double>(40, 1));
}

TEST_F(PurchaseItemsMenus, ItemSixHasNoCapAndFromTenMovesOnEveryHeldStep)
{
    OpenShop();
    ToPurchase(6);
    ASSERT_EQ(ShopReal("purchase_numb"), 3);
    const PurchaseItemsHold seen = HoldAndWatch(KEY_UP, 70);
    EXPECT_EQ(seen.quantity[1 - 1], 2);
    EXPECT_EQ(seen.quantity[30 - 1], 3);
    // The press gives 2, and the repeats from step 30 on add one every third step: 3 at step 30
    // and 10 at step 30 + 7 x 3 = 51.
    EXPECT_EQ(seen.quantity[51 - 1], 10);
    for (int64_t h = 52; h <= 70; ++h)
        EXPECT_EQ(seen.quantity[h - 1], h - 41) << "hold step " << h;
}

TEST_F(PurchaseItemsMenus, TheDialogReopensWithOneUnitOnBack)
{
    OpenShop();
    ToSale(0);
    // Quantity and button are both moved off their first values, so the checks after the sale can
    // show that both were reset.
    Tap(KEY_UP, 2);
    Tap(KEY_RIGHT);
    ExpectCursor(314, 68, 0);
    Tap(KEY_CONFIRM); // sells three
    ASSERT_EQ(ShopReal("purchase_numb"), 1);
    EXPECT_EQ(ShopReal("purchase_select03y"), 1);
    EXPECT_EQ(ShopReal("purchase_select03x"), 0);
    Tap(KEY_CONFIRM);
    ASSERT_EQ(ShopReal("purchase_numb"), 3);
    ExpectCursor(106, 68, 0);
    Tap(KEY_LEFT); // the buttons wrap
    ExpectCursor(314, 68, 0);
}

TEST_F(PurchaseItemsMenus, TheBossRushConfirmationGoesBackOrStartsTheClosing)
{
    SetSaved(234, "1");
    OpenShop();
    Tap(KEY_RIGHT, 2);
    Tap(KEY_CONFIRM);
    ASSERT_EQ(ShopReal("purchase_numb"), 4);
    ExpectCursor(106, 68, 0);
    harness.ClearCalls();
    Tap(KEY_CONFIRM);
    EXPECT_EQ(ShopReal("purchase_numb"), 0);
    EXPECT_EQ(Sounds(SHOP_SOUND_BACK).size(), 1u);
    EXPECT_EQ(ShopReal("close"), 0);
    // The top menu kept its third entry, so a single confirm opens the dialog again.
    Tap(KEY_CONFIRM);
    ASSERT_EQ(ShopReal("purchase_numb"), 4);
    Tap(KEY_LEFT);
    ExpectCursor(314, 68, 0);
    Tap(KEY_RIGHT);
    ExpectCursor(106, 68, 0);
    Tap(KEY_RIGHT);
    harness.ClearCalls();
    // The press counter is checked below for this very step, so there is no second step as there
    // would be with Tap.
    Press(KEY_CONFIRM);
    Step();
    EXPECT_EQ(Sounds(SHOP_SOUND_ACCEPT).size(), 1u);
    EXPECT_EQ(ShopReal("go_to_bosslash"), 1);
    EXPECT_EQ(ShopReal("close"), 1);
    EXPECT_EQ(ShopReal("texton"), 0);
    // The menu number stays at 4 while the shop begins to close, unlike going back, which sets it
    // to 0.
    EXPECT_EQ(ShopReal("purchase_numb"), 4);
    EXPECT_EQ(harness.Get("input_task", "systembutton05_count"), GameHarnessValue(1))
        << "this dialog leaves the press as it is";
}
} // namespace
#endif
