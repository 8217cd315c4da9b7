// The quick-test profile as a person plays it: keys go into the window layer as SDL events,
// the runner's message pump hands them to its key intake, the input object made by the boot
// room turns them into actions and the player's button copy takes them. The right arrow runs
// the player to the right and X makes it jump.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/Game_Table.h"
#include "host/window/window.h"
#include "tests/support/GameHarness.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// A key going down or up as the window system reports it.
void PushKey(SDL_Scancode scancode, SDL_Keycode keycode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = KMOD_NONE;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class PlayerQuickTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
        hostwin::VideoQuit();
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
        options.install = Game_Install;
        options.picture = true; // the runner's own window, whose messages it pumps
        ASSERT_TRUE(harness.Boot(options));
        ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        ASSERT_TRUE(harness.RunUntilRoom("test_stage", 120));
        // The player lands on the floor and stands.
        harness.Run(30);
    }

    double Player(const char* variable) { return harness.Get("player", variable).real; }

    // Runs frames until the player's copy of the button reads as held (the pump runs between
    // frames, so a key is seen one or two frames after it was pushed); how many ran.
    int RunUntilHeld(const char* copy)
    {
        int frames = 0;
        harness.RunUntil([&] { return Player(copy) == 1 || frames++ > 3; }, 5, copy);
        return frames;
    }

    GameHarness harness;
};
} // namespace

TEST_F(PlayerQuickTest, TheInputObjectFromTheBootRoomIsOnTheStage)
{
    EXPECT_NE(harness.FirstInstance("input_task"), -4);
    EXPECT_EQ(harness.Get("input_task", "button_right"), GameHarnessValue(0));
    EXPECT_EQ(Player("p_button_down"), 0); // the copy follows the idle input object
}

TEST_F(PlayerQuickTest, TheRightArrowRunsThePlayerRightAndXJumps)
{
    const double startX = Player("x");
    const double floorY = Player("y");
    ASSERT_EQ(Player("ground_D"), 0);

    PushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT, true);
    EXPECT_LE(RunUntilHeld("p_button_right"), 2);
    EXPECT_EQ(harness.Get("input_task", "button_right"), GameHarnessValue(1));
    EXPECT_EQ(Player("p_button_right_count"), 1); // a fresh press
    harness.Run(19);
    EXPECT_EQ(Player("p_button_right_count"), 20);
    PushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT, false);
    harness.Run(2);
    EXPECT_EQ(Player("p_button_right"), 0);
    EXPECT_EQ(Player("player_dir"), 1);
    // Twenty steps of running, up to 3.3 pixels a step.
    EXPECT_GT(Player("x") - startX, 40);
    harness.Run(10);
    const double restX = Player("x");
    harness.Run(5);
    EXPECT_EQ(Player("x"), restX); // let go, the player comes to rest

    PushKey(SDL_SCANCODE_X, SDLK_x, true);
    EXPECT_LE(RunUntilHeld("p_button01"), 2);
    double highest = Player("y");
    for (int i = 0; i < 12; ++i)
    {
        harness.Run(1);
        highest = std::min(highest, Player("y"));
    }
    PushKey(SDL_SCANCODE_X, SDLK_x, false);
    EXPECT_NE(Player("ground_D"), 0); // in the air
    EXPECT_LT(highest, floorY - 30);
    // Back on the floor where it took off.
    harness.Run(60);
    EXPECT_EQ(Player("ground_D"), 0);
    // Facing the stage's enemies she lands in the fighting stance (67), which the end-of-step
    // fix-up does not snap to whole pixels as it does the idle pose.
    EXPECT_EQ(Player("fighting_pose"), 1);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 67);
    EXPECT_NEAR(Player("y"), floorY, 0.5);
    EXPECT_EQ(harness.End(), 0);
}
#endif
