// The collectible items on the test stage, made as the game makes them: each member's number
// and look, the bob and the sparkles of every drawn frame (also while the game is paused),
// the test that removes an item already taken on its first Draw near the view, the view
// margin beyond which an item does nothing, and the player walking into an item and taking
// it. Draws and new instances are seen through the recorded built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t ITEM_PICKUP_KEY_LEFT = 37;
constexpr int32_t ITEM_PICKUP_KEY_RIGHT = 39;
constexpr double ITEM_PICKUP_VIEW_WIDTH = 640;
constexpr double ITEM_PICKUP_VIEW_HEIGHT = 360;

// Every member and the number its Create gives.
struct ItemPickupMember
{
    const char* object;
    double number;
};
constexpr ItemPickupMember ITEM_PICKUP_MEMBERS[] = {
    {"QVitem_0_00", 1},  {"QVitem_0_01", 2},  {"QVitem_0_02", 3},  {"QVitem_0_03", 4},  {"QVitem_0_04", 5},
    {"QVitem_0_05", 6},  {"QVitem_0_06", 7},  {"QVitem_0_20", 20}, {"QVitem_0_40", 40}, {"QVitem_0_60", 60},
    {"QVitem_0_70", 70}, {"QVitem_0_80", 80}, {"QVitem_0_81", 81}, {"QVitem_0_82", 82}, {"QVitem_0_83", 83},
    {"QVitem_0_84", 84}, {"QVitem_0_89", 89}, {"QVitem_0_90", 90}, {"QVitem_0_91", 91}, {"QVitem_0_92", 92},
    {"QVitem_0_93", 93}, {"QVitem_0_94", 94}, {"QVitem_0_95", 95},
};

class ItemPickupStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects({"draw_sprite", "instance_create_depth"});
        if (HasFatalFailure()) return;
        Step(); // the player stands on the floor and the view has settled
    }

    double ViewX() { return harness.Call("camera_get_view_x", {Camera()}).real; }
    double ViewY() { return harness.Call("camera_get_view_y", {Camera()}).real; }
    double Camera() { return harness.Get("scroll", "view_camera").real; }

    // An item made as the game makes one, then given its number as creation code does.
    int32_t ItemAt(const char* object, double x, double y, double number = -1)
    {
        const int32_t item = harness.Create(object, x, y);
        if (number >= 0) SetOf(item, "item_number", number);
        return item;
    }
    // An item in the view, well away from the player's touch circle.
    int32_t ItemInView(const char* object, double number = -1)
    {
        return ItemAt(object, PlayerReal("x") + 150, PlayerReal("y") - 64, number);
    }

    // The draw_sprite calls of the frame at x.
    std::vector<GameHarnessCall> DrawsAt(int64_t frame, double x)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
            if (call.frame == frame && call.args.size() == 4 && call.args[2].real == x) draws.push_back(call);
        return draws;
    }

    void SetSkills(const std::vector<GameHarnessValue>& entries)
    {
        Game_Global(VAR_skill) = Game_Array(nullptr, nullptr);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            ScriptValue value;
            entries[i].MakeInto(&value);
            Game_SetElement(Game_Global(VAR_skill), static_cast<int32_t>(i), GameValue::Of(&value));
            ScriptValue_Release(&value);
        }
    }
    GameHarnessValue Skill(int index)
    {
        const GameValue entry = Game_Element(Game_Global(VAR_skill), index);
        return GameHarnessValue::From(&entry.v);
    }
    void SetSaved(int index, const GameHarnessValue& entry)
    {
        ScriptValue value;
        entry.MakeInto(&value);
        Game_SetElement(Game_Global(VAR_save_temp), index, GameValue::Of(&value));
        ScriptValue_Release(&value);
    }
    GameHarnessValue Saved(int index)
    {
        const GameValue entry = Game_Element(Game_Global(VAR_save_temp), index);
        return GameHarnessValue::From(&entry.v);
    }

    // The HUD lets the game go again as its item window does once it has closed.
    void ReleaseItemSign()
    {
        harness.Set("input_task", "outpause", 0);
        harness.Set("input_task", "outpause_count", 2);
        Step(2);
        ASSERT_EQ(harness.Get("input_task", "pause").real, 0);
    }
};

TEST_F(ItemPickupStage, EachMemberStartsWithItsNumberAndTheUpgradesTakeTheChineseLook)
{
    for (const ItemPickupMember& member : ITEM_PICKUP_MEMBERS)
    {
        SCOPED_TRACE(member.object);
        const std::string name = member.object;
        const double chinese = name == "QVitem_0_20" ? 195 : name == "QVitem_0_40" ? 197 : -1;
        harness.SetGlobal("steam_china", 0);
        const int32_t plain = ItemInView(member.object);
        EXPECT_EQ(RealOf(plain, "item_number"), member.number);
        EXPECT_EQ(RealOf(plain, "verticalp"), 0);
        EXPECT_EQ(RealOf(plain, "particle_count"), 0);
        const double sprite = RealOf(plain, "sprite_index");
        EXPECT_GE(sprite, 0) << "the object's own sprite";
        EXPECT_NE(sprite, chinese);
        harness.SetGlobal("steam_china", 1);
        const int32_t localised = ItemInView(member.object);
        EXPECT_EQ(RealOf(localised, "item_number"), member.number);
        EXPECT_EQ(RealOf(localised, "sprite_index"), chinese >= 0 ? chinese : sprite);
        harness.Destroy(plain);
        harness.Destroy(localised);
    }
}

// The bob is 4 sin(n / 15) below the place at the n-th drawn frame; the fifth, tenth ... each
// start a sparkle at depth 110 within 12 pixels of the place (not of the bobbing picture).
TEST_F(ItemPickupStage, ItBobsAboutItsPlaceAndSparklesEveryFifthDrawnFrame)
{
    const int32_t item = ItemInView("QVitem_0_81");
    const double x = RealOf(item, "x"), y = RealOf(item, "y");
    const double sprite = RealOf(item, "sprite_index");
    for (int n = 1; n <= 10; ++n)
    {
        SCOPED_TRACE(n);
        Step();
        const std::vector<GameHarnessCall> draws = DrawsAt(harness.Frame(), x);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[0].real, sprite);
        EXPECT_NEAR(draws[0].args[3].real, y + 4 * std::sin(n / 15.0), 1e-4);
        const std::vector<GameHarnessCall> sparkles = MadeIn("item_particle_object", harness.Frame());
        ASSERT_EQ(sparkles.size(), n % 5 == 0 ? 1u : 0u);
        for (const GameHarnessCall& sparkle : sparkles)
        {
            EXPECT_GE(sparkle.args[0].real, x - 12);
            EXPECT_LE(sparkle.args[0].real, x + 12);
            EXPECT_GE(sparkle.args[1].real, y - 12);
            EXPECT_LE(sparkle.args[1].real, y + 12);
            EXPECT_EQ(sparkle.args[2].real, 110);
        }
        EXPECT_EQ(RealOf(item, "verticalp"), n);
        EXPECT_EQ(RealOf(item, "particle_count"), n % 5);
    }
    EXPECT_TRUE(Alive(item)) << "81 is not recorded as taken";
}

TEST_F(ItemPickupStage, ItKeepsBobbingAndSparklingWhileTheGameIsPaused)
{
    const int32_t item = ItemInView("QVitem_0_93");
    const double x = RealOf(item, "x"), y = RealOf(item, "y");
    SetPaused(true);
    const double drawn = RealOf(item, "verticalp");
    for (int n = 1; n <= 5; ++n)
    {
        SCOPED_TRACE(n);
        Step();
        const std::vector<GameHarnessCall> draws = DrawsAt(harness.Frame(), x);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_NEAR(draws[0].args[3].real, y + 4 * std::sin((drawn + n) / 15.0), 1e-4);
    }
    EXPECT_EQ(RealOf(item, "verticalp"), drawn + 5);
    EXPECT_EQ(Made("item_particle_object").size(), 1u) << "the fifth drawn frame sparkled";
    EXPECT_EQ(harness.Get("input_task", "pause").real, 1);
}

// The taken test of the first Draw: a skill item looks through the whole skill list, any
// other item at its own entry of `save_temp`; entries are read as numbers ("#" is made "0"
// first, a text is read up to its first full stop and reduced to its digits).
TEST_F(ItemPickupStage, AnItemAlreadyTakenGoesOnItsFirstDraw)
{
    struct Case
    {
        const char* what;
        const char* object;
        double number; // -1: the default
        std::vector<GameHarnessValue> skills;
        std::vector<std::pair<int, GameHarnessValue>> saved;
        bool taken;
        int checkedEntry; // an entry of `save_temp` (or of `skill`, below 20) and what it holds after
        GameHarnessValue after;
    };
    const Case cases[] = {
        {"skill after an unset slot", "QVitem_0_02", -1, {"#", "3"}, {}, true, 0, "0"},
        {"skill not in the list", "QVitem_0_02", -1, {2, 5}, {}, false, 0, 2},
        {"skill among unset slots", "QVitem_0_04", -1, {"#", 5, "#"}, {}, true, 2, "0"},
        {"own default entry", "QVitem_0_20", -1, {}, {{20, "20"}}, true, 20, "20"},
        {"own entry as a number", "QVitem_0_70", -1, {}, {{70, 70}}, true, 70, 70},
        {"placed 21 in its entry", "QVitem_0_20", 21, {}, {{21, "21"}}, true, 21, "21"},
        {"placed 21, only 20 taken", "QVitem_0_20", 21, {}, {{20, "20"}, {21, "#"}}, false, 21, "0"},
        {"21.0 counts as 21", "QVitem_0_20", 21, {}, {{21, "21.0"}}, true, 21, "21.0"},
        {"x21 counts as 21", "QVitem_0_20", 21, {}, {{21, "x21"}}, true, 21, "x21"},
        {"a different number", "QVitem_0_40", -1, {}, {{40, "41"}}, false, 40, "41"},
        {"89 in its entry", "QVitem_0_89", -1, {}, {{89, "89"}}, true, 89, "89"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetSkills(c.skills);
        for (const int entry : {20, 21, 40, 70, 89})
            SetSaved(entry, 0);
        for (const auto& [entry, value] : c.saved)
            SetSaved(entry, value);
        const int32_t item = ItemInView(c.object, c.number);
        Step();
        EXPECT_EQ(DrawsAt(harness.Frame(), RealOf(item, "x")).size(), 1u) << "drawn before the test";
        EXPECT_EQ(Alive(item), !c.taken);
        EXPECT_EQ(c.checkedEntry < 20 ? Skill(c.checkedEntry) : Saved(c.checkedEntry), c.after);
        if (Alive(item)) harness.Destroy(item);
    }
}

// Numbers without an entry in `save_temp`, and skill lists without the number: the item
// stays, and nothing is read or written past the end of either (a runtime error would fail
// the test).
TEST_F(ItemPickupStage, AnItemWithoutAnEntryStaysAndTheListsKeepTheirLength)
{
    const double savedLength =
        Game_Call(nullptr, nullptr, FN_array_length_1d, Game_Global(VAR_save_temp)).Real();
    struct Case
    {
        const char* what;
        double number;
        bool skillList; // false: `skill` holds no list at all
        std::vector<GameHarnessValue> skills;
    };
    const Case cases[] = {
        {"number past the end", 5000, true, {}},   {"number just past the end", savedLength, true, {}},
        {"skill with an empty list", 3, true, {}}, {"skill with a short list", 3, true, {"#"}},
        {"skill with no list", 3, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.skillList)
            SetSkills(c.skills);
        else
            harness.SetGlobal("skill", 0);
        const int32_t item = ItemInView("QVitem_0_00", c.number);
        Step(2);
        EXPECT_TRUE(Alive(item));
        EXPECT_EQ(RealOf(item, "verticalp"), 2) << "drawn";
        EXPECT_EQ(Game_Call(nullptr, nullptr, FN_array_length_1d, Game_Global(VAR_save_temp)).Real(),
                  savedLength);
        if (c.skillList)
        {
            EXPECT_EQ(Game_Call(nullptr, nullptr, FN_array_length_1d, Game_Global(VAR_skill)).Real(),
                      static_cast<double>(c.skills.size()));
        }
        harness.Destroy(item);
    }
}

// Beyond the view enlarged by 128 pixels an item does nothing: no drawing, no counters, and no
// taken test (so a taken one stays); 128 pixels out on any side it is drawn and goes.
TEST_F(ItemPickupStage, ItActsOnlyWithin128PixelsOfTheView)
{
    SetSaved(60, "60");
    const int32_t probe = ItemInView("QVitem_0_60");
    const double left = RealOf(probe, "bbox_left") - RealOf(probe, "x");
    const double right = RealOf(probe, "bbox_right") - RealOf(probe, "x");
    const double top = RealOf(probe, "bbox_top") - RealOf(probe, "y");
    const double bottom = RealOf(probe, "bbox_bottom") - RealOf(probe, "y");
    harness.Destroy(probe);
    const double vx = ViewX(), vy = ViewY();
    const double cx = vx + ITEM_PICKUP_VIEW_WIDTH / 2, cy = vy + ITEM_PICKUP_VIEW_HEIGHT / 2;

    struct Case
    {
        const char* side;
        double beyond;
    };
    for (const Case c : {Case{"right", 128}, Case{"right", 129}, Case{"left", 128}, Case{"left", 129},
                         Case{"top", 128}, Case{"top", 129}, Case{"bottom", 128}, Case{"bottom", 129}})
    {
        const std::string side = c.side;
        SCOPED_TRACE(side + " " + std::to_string(c.beyond));
        double x = cx, y = cy;
        if (side == "right") x = vx + ITEM_PICKUP_VIEW_WIDTH + c.beyond - left;
        if (side == "left") x = vx - c.beyond - right;
        if (side == "top") y = vy - c.beyond - bottom;
        if (side == "bottom") y = vy + ITEM_PICKUP_VIEW_HEIGHT + c.beyond - top;
        const int32_t item = ItemAt("QVitem_0_60", x, y);
        const bool near = c.beyond <= 128;
        Step(3);
        ASSERT_EQ(ViewX(), vx) << "the view stands";
        ASSERT_EQ(ViewY(), vy);
        EXPECT_EQ(DrawsAt(harness.Frame() - 2, x).size(), near ? 1u : 0u);
        EXPECT_EQ(Alive(item), !near) << "the taken test runs only near the view";
        if (near) continue;
        EXPECT_EQ(RealOf(item, "verticalp"), 0);
        EXPECT_EQ(RealOf(item, "particle_count"), 0);
        harness.Destroy(item);
    }
    EXPECT_TRUE(Made("item_particle_object").empty());
}

// The player walks into the item and takes it; another item of that number, made later, is
// then found taken on its first Draw, except 89, which the pick-up never records.
TEST_F(ItemPickupStage, TheWalkingPlayerTakesItAndAnotherOfItsNumberGoesExcept89)
{
    struct Case
    {
        const char* object;
        double number;
        bool takenAgain;
        double dir; // the way the player walks to it
    };
    for (const Case c : {Case{"QVitem_0_40", 40, true, 1}, Case{"QVitem_0_89", 89, false, -1}})
    {
        SCOPED_TRACE(c.object);
        const double startX = PlayerReal("x");
        const int32_t item = ItemAt(c.object, startX + c.dir * 80, PlayerReal("y") - 32);
        const double mpup = harness.GetGlobal("mpup").real;
        constexpr int64_t WALK = 60;
        const int64_t until = harness.Frame() + WALK;
        harness.PressKey(c.dir > 0 ? ITEM_PICKUP_KEY_RIGHT : ITEM_PICKUP_KEY_LEFT, harness.Frame() + 1, WALK);
        ASSERT_TRUE(harness.RunUntil([&] { return !Alive(item); }, WALK, "the item taken"));
        EXPECT_GT((PlayerReal("x") - startX) * c.dir, 40) << "the player walked to it";
        if (c.number == 40)
        {
            EXPECT_EQ(harness.GetGlobal("mpup").real, mpup + 1);
            EXPECT_EQ(Saved(40), GameHarnessValue("40"));
        }
        else
        {
            EXPECT_EQ(Saved(89), GameHarnessValue(0)) << "89 is never recorded";
        }
        const int32_t again = ItemInView(c.object);
        const double againX = RealOf(again, "x");
        Step();
        EXPECT_EQ(DrawsAt(harness.Frame(), againX).size(), 1u) << "drawn while the HUD holds the game";
        EXPECT_EQ(Alive(again), !c.takenAgain);
        if (Alive(again)) harness.Destroy(again);
        if (harness.Frame() < until) Step(until - harness.Frame());
        ReleaseItemSign();
    }
}
} // namespace
#endif
