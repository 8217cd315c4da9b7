// The platform carrier on the test stage: at the end of the step it carries a standing player
// with the moving platform under it, and switches off drop-through platforms while the player
// drops; nothing while the pause menu holds the game.
#include <vector>

#include "tests/support/TestPlayer.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerUnderStage : public TestPlayerStage
{
  protected:
    // Boots to the stage with the player's variables at their start values and places a moving
    // platform (64 x 16, origin at its top left) whose top is the floor under the player's feet,
    // so the carrier's box at the feet overlaps it.
    void BootCarrier()
    {
        onStage = [this]
        {
            for (const char* name : {"stop", "stop_count", "slow", "slow_interval", "invincible", "invincible_count",
                                     "down_ignore", "time_paralyze", "p_button_down", "ground_D",
                                     "sliding_or_through", "platform_move", "knock_back", "destroy"})
                SetPlayer(name, 0);
            SetPlayer("player_dir", 1);
        };
        BootStage();
        harness.Run(1);
        startX = PlayerReal("x");
        startY = PlayerReal("y");
        PlacePlatform();
    }

    // A fresh platform under the player, put back where it started.
    void PlacePlatform()
    {
        if (platform != -4) harness.Destroy(platform);
        SetPlayer("x", startX);
        SetPlayer("y", startY);
        SetPlayer("platform_move", 0);
        platform = harness.Create("move_platform", startX - 24, startY + 1);
        ASSERT_NE(platform, -4);
    }

    // The player is held by a trap that keeps its hold counter low: its own step ends early,
    // so only the carrier moves it.
    void RunHeld(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            SetPlayer("stop", 1);
            SetPlayer("stop_count", 0);
            harness.Run(1);
        }
    }

    GameHarnessValue Platform(const char* variable) { return harness.Get("move_platform", variable); }
    void SetPlatform(const char* variable, const GameHarnessValue& value)
    {
        harness.Set("move_platform", variable, value);
    }

    double startX = 0, startY = 0;
    int32_t platform = -4;
};

TEST_F(PlayerUnderStage, CarriesOnlyAStandingPlayerOnASolidPlatform)
{
    struct Case
    {
        const char* what;
        int groundD, collisionOn;
        int downThrough, slidingOrThrough; // -1: the variable is not set at all
        double dx, dy;
        int collisionOnAfter, slidingAfter;
    };
    const Case cases[] = {
        {"standing", 0, 1, -1, 0, 3, -2, 1, 0},
        {"rising", 1, 1, -1, 0, 0, 0, 1, 0},
        {"falling", 2, 1, -1, 0, 0, 0, 1, 0},
        {"platform switched off", 0, 0, -1, 0, 0, 0, 0, 0},
        {"dropping through", 0, 1, 1, 2, 0, 0, 0, 1},
        {"standing on a drop-through platform", 0, 1, 1, 0, 3, -2, 1, 1},
        {"drop-through flag false", 0, 1, 0, 0, 3, -2, 1, 0},
    };
    BootCarrier();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlacePlatform();
        SetPlatform("x_move", 3);
        SetPlatform("y_move", -2);
        SetPlatform("platform_move", 5);
        SetPlatform("collision_on", c.collisionOn);
        if (c.downThrough >= 0) SetPlatform("down_through", c.downThrough);
        SetPlayer("ground_D", c.groundD);
        SetPlayer("sliding_or_through", c.slidingOrThrough);
        RunHeld(1);
        const bool carried = c.dx != 0;
        EXPECT_DOUBLE_EQ(PlayerReal("x"), startX + c.dx);
        EXPECT_DOUBLE_EQ(PlayerReal("y"), startY + c.dy);
        EXPECT_EQ(Player("platform_move"), GameHarnessValue(carried ? 1 : 0));
        EXPECT_EQ(Platform("platform_move"), GameHarnessValue(carried ? 0 : 5));
        EXPECT_EQ(Platform("collision_on"), GameHarnessValue(c.collisionOnAfter));
        EXPECT_EQ(Player("sliding_or_through"), GameHarnessValue(c.slidingAfter));
        // The carrier followed the player's origin before the carry and not after it.
        EXPECT_DOUBLE_EQ(harness.Get("player_under", "x").real, startX);
        EXPECT_DOUBLE_EQ(harness.Get("player_under", "y").real, startY);
    }
}

// Platforms without the carrying variables (a solid block of the collision list) are passed over.
TEST_F(PlayerUnderStage, PlatformWithoutItsVariablesIsPassedOver)
{
    BootCarrier();
    RunHeld(2);
    EXPECT_DOUBLE_EQ(PlayerReal("x"), startX);
    EXPECT_DOUBLE_EQ(PlayerReal("y"), startY);
    EXPECT_EQ(Player("platform_move"), GameHarnessValue(0));
}

// A freeze request pauses the game: the carrier neither follows nor carries while it holds.
TEST_F(PlayerUnderStage, NothingWhilePaused)
{
    BootCarrier();
    SetPlatform("x_move", 3);
    SetPlatform("y_move", -2);
    SetPlatform("platform_move", 5);
    SetPlatform("collision_on", 1);
    const int32_t input = harness.Create("input_task", 0, 0);
    ASSERT_NE(input, -4);
    harness.Set("input_task", "outpause", 1);
    RunHeld(1);
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    harness.Set("player", "x", startX + 40);
    RunHeld(3);
    EXPECT_DOUBLE_EQ(PlayerReal("x"), startX + 40);
    EXPECT_DOUBLE_EQ(PlayerReal("y"), startY);
    EXPECT_DOUBLE_EQ(harness.Get("player_under", "x").real, startX);
    EXPECT_EQ(Platform("platform_move"), GameHarnessValue(5));
}
} // namespace
#endif
