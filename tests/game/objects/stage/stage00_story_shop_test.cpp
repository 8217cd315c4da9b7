// Stage 00's shop visits in the workshop: only once save-point scene B has started; the first
// visit's message, then the shop on the next step left of x 4240; once the shop is closed the
// player walks right until past x 4304, and the input comes back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TestStage00Story.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double STAGE00_SHOP_FLOOR_Y = 1055;

class Stage00StoryShop : public TestStage00Story
{
  protected:
    void BootIn(const std::vector<int>& seen, double x)
    {
        onStage = [this, seen, x]
        {
            for (const int entry : seen)
                SetEntry(entry, "1");
            PutPlayer(x, STAGE00_SHOP_FLOOR_Y);
        };
        BootStory();
        Step(10);
        RemoveAreaEnemies();
        harness.SetGlobal("music_play", "none");
    }
    bool ShopOpen() { return harness.FirstInstance("purchase") != NOONE; }
    // The key pressed in the next frame, which runs, and let go in the one after, which runs too.
    void Tap(int32_t key)
    {
        Press(key);
        Step(2);
    }
};

TEST_F(Stage00StoryShop, TheFirstVisitGreetsThenOpensTheShopAndTheClosedShopSendsThePlayerRight)
{
    BootIn({202, 201, 200, 205, 203, 206}, 4200);
    // The greeting, on the first step in the workshop left of 4240 (the ten steps of the boot).
    EXPECT_EQ(BoxMessage(), "#s13");
    EXPECT_EQ(Made("purchase").size(), 0u);
    Step();
    EXPECT_EQ(Music(), "ivent03") << "asked again while it shows";
    EXPECT_NE(Entry(211), GameHarnessValue("1"));
    // Its end writes the entry; the shop opens on the step after.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (Entry(211) == GameHarnessValue("1")) return true;
            if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
            return false;
        },
        600, "the greeting's end"));
    EXPECT_FALSE(ShopOpen());
    Step();
    ASSERT_TRUE(ShopOpen());
    const std::vector<GameHarnessCall> shops = Made("purchase");
    ASSERT_EQ(shops.size(), 1u);
    EXPECT_EQ(shops[0].args[0].real, 0);
    EXPECT_EQ(shops[0].args[1].real, 0);
    EXPECT_EQ(shops[0].args[2].real, 0);
    EXPECT_EQ(Task("ivent_bool06"), GameHarnessValue(1));
    EXPECT_TRUE(InputLocked());
    EXPECT_EQ(Music(), "ivent03");
    Step(30);
    EXPECT_EQ(Made("purchase").size(), 1u) << "one shop while it is open";

    // The shop left through its lower row.
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Get("purchase", "texton") == GameHarnessValue(1); },
                                 120, "the shop's menu"));
    Tap(KEY_DOWN);
    Tap(KEY_CONFIRM);
    ASSERT_TRUE(harness.RunUntil([&] { return !ShopOpen(); }, 240, "the shop's close"));
    // The player walks right with the music faded, the input still locked, until past 4304.
    double last = PlayerX();
    int64_t walking = 0;
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (Task("ivent_bool06") == GameHarnessValue(0)) return true;
            if (walking++)
            {
                EXPECT_TRUE(InputLocked());
                EXPECT_EQ(Music(), "1");
                EXPECT_GE(PlayerX(), last);
            }
            last = PlayerX();
            return false;
        },
        240, "the walk out"));
    EXPECT_GT(walking, 5);
    EXPECT_GT(PlayerX(), 4304);
    EXPECT_LE(last, 4304);
    EXPECT_FALSE(InputLocked());
    EXPECT_EQ(Music(), "bgm00");
    EXPECT_EQ(harness.Get("input_task", "v_button_right"), GameHarnessValue(0));
    // She stops there; the shop does not open again right of 4240.
    Step(20);
    EXPECT_FALSE(ShopOpen());
    EXPECT_LT(PlayerX(), 4304 + 40);
}

// Standing in the workshop from the first step: the shop opens at once for a greeted player
// left of x 4240, never at 4240 or right of it, never before scene B.
struct Stage00StoryShopCase
{
    const char* name;
    std::vector<int> seen;
    double x;
    bool opens;
};
const Stage00StoryShopCase STAGE00_STORY_SHOP_CASES[] = {
    {"greeted", {202, 201, 200, 205, 203, 206, 211}, 4200, true},
    {"greeted_at_4240", {202, 201, 200, 205, 203, 206, 211}, 4240, false},
    {"before_scene_B", {202, 201, 200, 205, 203, 211}, 4200, false},
};
void PrintTo(const Stage00StoryShopCase& c, std::ostream* out)
{
    *out << c.name;
}

class Stage00StoryShopVisit : public Stage00StoryShop,
                              public ::testing::WithParamInterface<Stage00StoryShopCase>
{
};

TEST_P(Stage00StoryShopVisit, OpensAtOnceOnlyForAGreetedPlayerLeftOf4240AfterSceneB)
{
    const Stage00StoryShopCase& c = GetParam();
    BootIn(c.seen, c.x);
    Step(20);
    EXPECT_EQ(ShopOpen(), c.opens);
    EXPECT_EQ(Made("purchase").size(), c.opens ? 1u : 0u);
    EXPECT_EQ(Task("ivent_bool06"), GameHarnessValue(c.opens ? 1 : 0));
    EXPECT_EQ(InputLocked(), c.opens);
    EXPECT_TRUE(Made("textbox").empty()) << "no greeting";
}
INSTANTIATE_TEST_SUITE_P(Shop, Stage00StoryShopVisit, ::testing::ValuesIn(STAGE00_STORY_SHOP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
#endif
