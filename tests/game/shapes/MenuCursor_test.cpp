// The menu cursor's easing and the menu caption's turn-over, in the stand-in game with a real
// menu caption.
#include "game/shapes/MenuCursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr const char* MENU_CURSOR_TEST_TEXTS[] = {"gamestart", "setting  ", "quit     "};

class MenuCursorShape : public TestFrontEnd
{
  protected:
    void SetUp() override
    {
        BootFrontEnd();
        Step();
        self = Instance("on_game");
        ASSERT_NE(self, nullptr);
    }
    CInstance* self = nullptr;
};
} // namespace

TEST(MenuCursorEase, TheCursorMovesAFifthOfTheWayAndSnapsWithinATenth)
{
    // From 0 toward item 1 (12 pixels): 2.4, 4.32, ... until it lies within 0.1 of 12.
    GameValue x = 0;
    std::vector<double> seen;
    for (int i = 0; i < 30 && x != GameValue(12); ++i)
    {
        Game_MenuCursorEase(x, 1);
        seen.push_back(x.Real());
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_DOUBLE_EQ(seen[0], 2.4);
    EXPECT_DOUBLE_EQ(seen[1], 4.32);
    EXPECT_EQ(seen.back(), 12);               // exactly on its place
    EXPECT_GT(12 - seen[seen.size() - 2], 0.1); // the step before was still farther than 0.1
    EXPECT_LE(12 - (seen[seen.size() - 2] + (12 - seen[seen.size() - 2]) * 0.2), 0.1);

    // Back to item 0 from 24 and a place already reached.
    x = 24;
    Game_MenuCursorEase(x, 0);
    EXPECT_DOUBLE_EQ(x.Real(), 19.2);
    x = 0.45;
    Game_MenuCursorEase(x, 0); // 0.36: not yet
    EXPECT_DOUBLE_EQ(x.Real(), 0.45 * 0.8);
    x = 0.12;
    Game_MenuCursorEase(x, 0); // 0.096: snapped
    EXPECT_EQ(x.Real(), 0);
    for (const double from : {0.125, -0.125})
    {
        x = from;
        Game_MenuCursorEase(x, 0); // 0.1 away: on the bound, snapped
        EXPECT_EQ(x.Real(), 0) << from;
    }
}

TEST_F(MenuCursorShape, TheCaptionTurnsToTheChoiceOnlyWhenItDiffersAndOnceItExists)
{
    GameValue shown = 0;
    // No caption yet: nothing is taken as shown.
    Game_MenuCaptionRetarget(self, self, 2, shown, MENU_CURSOR_TEST_TEXTS, GameMenuCaptionSound::On);
    EXPECT_EQ(shown.Real(), 0);

    const int32_t caption = harness.Create("patapata_anim_s", 320, 300);
    harness.Call("variable_instance_set", {caption, "set_string", "gamestart"});
    harness.Call("variable_instance_set", {caption, "sound", 0});
    auto captionVar = [&](const char* v) { return harness.Call("variable_instance_get", {caption, v}); };

    // The same choice changes nothing.
    Game_MenuCaptionRetarget(self, self, 0, shown, MENU_CURSOR_TEST_TEXTS, GameMenuCaptionSound::On);
    EXPECT_EQ(captionVar("change_string"), GameHarnessValue(0));

    Game_MenuCaptionRetarget(self, self, 2, shown, MENU_CURSOR_TEST_TEXTS, GameMenuCaptionSound::On);
    EXPECT_EQ(shown.Real(), 2);
    EXPECT_EQ(captionVar("set_string"), GameHarnessValue("quit     "));
    EXPECT_EQ(captionVar("change_string"), GameHarnessValue(1));
    EXPECT_EQ(captionVar("sound"), GameHarnessValue(1));

    // The pause screen's turn-over leaves the flip sound as it is.
    harness.Call("variable_instance_set", {caption, "sound", 0});
    Game_MenuCaptionRetarget(self, self, 1, shown, MENU_CURSOR_TEST_TEXTS, GameMenuCaptionSound::Unchanged);
    EXPECT_EQ(captionVar("set_string"), GameHarnessValue("setting  "));
    EXPECT_EQ(captionVar("sound"), GameHarnessValue(0));

    // A choice without a text sets none, but counts as shown.
    Game_MenuCaptionRetarget(self, self, 5, shown, MENU_CURSOR_TEST_TEXTS, GameMenuCaptionSound::On);
    EXPECT_EQ(shown.Real(), 5);
    EXPECT_EQ(captionVar("set_string"), GameHarnessValue("setting  "));
}
#endif
