// Item pick-up on the test stage: items made on the player are taken in the next step through
// the touch circle above the feet; each shows on the HUD, plays its sound, holds the pause menu
// back and goes; their effects by number on the saved globals and the skill list.
#include <string>
#include <vector>

#include "tests/game/objects/player/SkillStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerItemsStage : public SkillStage
{
  protected:
    void SetUp() override { BootSkills(); }

    // An item with the number, on the touch circle's centre.
    int32_t Item(double number, double dx = 0)
    {
        const int32_t item = harness.Create("QVitem_0_00", PlayerX() + dx, PlayerY() - 32);
        SetOf(item, "item_number", number);
        return item;
    }
    // The pick-up holds the game while the HUD shows the item; the HUD lets it go again as its
    // item window does, and the game runs on.
    void ReleaseItemSign()
    {
        harness.Set("input_task", "outpause", 0);
        harness.Set("input_task", "outpause_count", 2);
        Step(2);
        ASSERT_EQ(harness.Get("input_task", "pause").real, 0);
    }
};

TEST_F(PlayerItemsStage, ATouchedItemShowsOnTheHudPlaysItsSoundHoldsThePauseAndGoes)
{
    const int32_t item = Item(86);
    const double hpup = Global("hpup"), exaction = Global("exaction");
    Step();
    const int64_t frame = harness.Frame();
    EXPECT_EQ(harness.Call("instance_exists", {item}).real, 0);
    EXPECT_EQ(SoundCount(frame, 114), 1);
    EXPECT_EQ(HudReal("item_sirial"), 86);
    EXPECT_EQ(HudReal("item_get"), 1);
    EXPECT_EQ(harness.Get("input_task", "outpause").real, 1);
    EXPECT_LE(harness.Get("input_task", "outpause_count").real, 1) << "from 0, counted once at most";
    Step();
    EXPECT_EQ(harness.Get("input_task", "pause").real, 1) << "the game is held while the item shows";
    EXPECT_EQ(Global("hpup"), hpup) << "86 has no effect of its own";
    EXPECT_EQ(Global("exaction"), exaction);
    EXPECT_EQ(Global("skill_total"), 0);
}

TEST_F(PlayerItemsStage, UpgradesRaiseTheirCountAndMarkTheirEntry)
{
    struct Upgrade
    {
        double number;
        const char* global; // nullptr: none
    };
    for (const Upgrade upgrade : {Upgrade{25, "hpup"}, Upgrade{45, "mpup"}, Upgrade{65, "exitem_A"},
                                  Upgrade{75, "exitem_B"}, Upgrade{82, "exaction"}, Upgrade{91, nullptr},
                                  Upgrade{93, nullptr}, Upgrade{95, nullptr}})
    {
        SCOPED_TRACE(upgrade.number);
        const double before = upgrade.global ? Global(upgrade.global) : 0;
        SetSaved(214, "x");
        Item(upgrade.number);
        Step();
        if (upgrade.global)
        {
            EXPECT_EQ(Global(upgrade.global), before + 1);
        }
        EXPECT_EQ(Saved(static_cast<int>(upgrade.number)), std::to_string(static_cast<int>(upgrade.number)));
        EXPECT_EQ(Saved(214), upgrade.number == 91 ? "#" : "x");
        ReleaseItemSign();
    }
    EXPECT_EQ(Global("skill_total"), 0);
}

TEST_F(PlayerItemsStage, TwoItemsAtOnceAreBothTakenInListOrder)
{
    Item(3, -4);
    Item(5, 4);
    Step();
    EXPECT_EQ(SoundCount(harness.Frame(), 114), 2);
    const std::vector<double> taken = Skills();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0] + taken[1], 8) << "both, each once";
    EXPECT_EQ(HudReal("item_sirial"), taken[1]) << "the later one in the list shows";
}

TEST_F(PlayerItemsStage, TheDeliveryItemJoinsTheListOnceAndCountsUp)
{
    SetSaved(133, "#");
    Item(89);
    Step();
    EXPECT_EQ(Skills(), std::vector<double>{13});
    EXPECT_EQ(Saved(133), "1");
    ReleaseItemSign();
    Item(89);
    Step();
    EXPECT_EQ(Skills(), std::vector<double>{13}) << "held already";
    EXPECT_EQ(Saved(133), "2");
}

TEST_F(PlayerItemsStage, TheSeventhOfTheSkillsQueuesItsAchievement)
{
    harness.SetGlobal("steam_api", 1);
    SetSkills({1, 2, 3, 4, 5, 13});
    Item(6);
    Step();
    EXPECT_FALSE(Game_Element(Game_Global(VAR_steam_ach), 0) == "morvane_13") << "six skills so far";
    ReleaseItemSign();
    Item(7);
    Step();
    EXPECT_EQ(Skills(), (std::vector<double>{1, 2, 3, 4, 5, 13, 6, 7}));
    EXPECT_TRUE(Game_Element(Game_Global(VAR_steam_ach), 0) == "morvane_13");
}

TEST_F(PlayerItemsStage, ACountPastTheListAppendsAtItsEnd)
{
    SetSkills({1, 2});
    harness.SetGlobal("skill_total", 5);
    Item(3);
    Step();
    EXPECT_EQ(Skills(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Global("skill_total"), 3);
}

TEST_F(PlayerItemsStage, ANegativeCountWritesTheFirstEntryAndCountsIt)
{
    // A slot may hold a count below 0: the skill taken is kept, at the first entry, and the
    // count becomes 1 instead of losing the skill to a refused write below the list.
    for (double count : {-1.0, -7.0})
    {
        SCOPED_TRACE(count);
        SetSkills({1, 2});
        harness.SetGlobal("skill_total", count);
        Item(3);
        Step();
        EXPECT_EQ(Global("skill_total"), 1);
        EXPECT_EQ(Skills(), std::vector<double>{3});
        ReleaseItemSign();
    }
}

TEST_F(PlayerItemsStage, OtherInstancesOnTheCircleAreLeftAlone)
{
    const int32_t arrow = harness.Create("arrow_ring_big", PlayerX(), PlayerY() - 32);
    Step();
    EXPECT_EQ(harness.Call("instance_exists", {arrow}).real, 1);
    EXPECT_EQ(SoundCount(harness.Frame(), 114), 0);
}
TEST_F(PlayerItemsStage, ThePickUpsTouchListDiesInItsStep)
{
    harness.Record("ds_list_create");
    harness.Record("ds_list_destroy");
    const int32_t first = Item(25);
    const int32_t second = Item(45, 4);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(harness.Call("instance_exists", {first}).real, 0);
    ASSERT_EQ(harness.Call("instance_exists", {second}).real, 0);
    std::vector<double> made, destroyed;
    for (const GameHarnessCall& call : harness.Calls("ds_list_create"))
        made.push_back(call.result.real);
    for (const GameHarnessCall& call : harness.Calls("ds_list_destroy"))
        destroyed.push_back(call.args.at(0).real);
    EXPECT_FALSE(made.empty()) << "the touching instances were listed";
    EXPECT_EQ(made, destroyed) << "every list made in the step was destroyed in it";
}

} // namespace
#endif
