// The platform carrier on the test stage: at the end of the step it carries a standing player
// with the moving platform under it, and switches off drop-through platforms while the player
// drops; nothing while the pause menu holds the game.
#include <cmath>
#include <vector>

#include <gtest/gtest-spi.h>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestPlayer.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerUnderStage : public TestPlayerStage
{
  protected:
    // Boots to the stage with the down button released and places a moving
    // platform (64 x 16, origin at its top left) whose top is the floor under the player's feet,
    // so the carrier's box at the feet overlaps it.
    void BootCarrier()
    {
        onStage = [this] { SetPlayer("p_button_down", 0); };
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
        // The platform publishes its own move in its Begin Step: a leg toward (64, -20) whose
        // top speed is 3, begun at speeds 3 and 5, moves it by 3 and -2 (the y speed capped at
        // a tenth of the 20 pixels left).
        CInstance* self = Instance_FindByID(platform);
        ASSERT_NE(self, nullptr);
        Game_Var(self, VAR_move_array) = Game_Array(self, self, 64, -20);
        SetPlatform("move_speed_max", 3);
        SetPlatform("move_xspeed", 3);
        SetPlatform("move_yspeed", 5);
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
        int downThrough, slidingOrThrough; // -1: as the platform's Create sets it (1)
        double dx, dy;
        int collisionOnAfter, slidingAfter;
    };
    const Case cases[] = {
        {"standing", 0, 1, -1, 0, 3, -2, 1, 1},
        {"rising", 1, 1, -1, 0, 0, 0, 1, 1},
        {"falling", 2, 1, -1, 0, 0, 0, 1, 1},
        {"platform switched off", 0, 0, -1, 0, 0, 0, 0, 1},
        {"dropping through", 0, 1, 1, 2, 0, 0, 0, 1},
        {"standing on a drop-through platform", 0, 1, 1, 0, 3, -2, 1, 1},
        {"drop-through flag false", 0, 1, 0, 0, 3, -2, 1, 0},
    };
    BootCarrier();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlacePlatform();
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
    harness.Destroy(platform);
    platform = -4;
    ASSERT_NE(harness.Create("collision_static", startX - 16, startY + 1), -4);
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

// A player that another object moved to a position no room has (NaN, huge) meets no platform
// and raises no error.
TEST_F(PlayerUnderStage, PlayerFarOutsideAnyRoomMeetsNoPlatform)
{
    BootCarrier();
    SetPlatform("x_move", 3);
    SetPlatform("y_move", -2);
    SetPlatform("platform_move", 5);
    SetPlatform("collision_on", 1);
    for (const double far : {std::nan(""), 1e300, -1e300})
    {
        SetPlayer("x", far);
        SetPlayer("y", far);
        RunHeld(1);
        EXPECT_EQ(Player("platform_move"), GameHarnessValue(0)) << far;
        EXPECT_EQ(Platform("platform_move"), GameHarnessValue(5)) << far;
    }
}
// The carrier needs a player: without one, reading the player's position is the engine's
// missing-instance error (reported, not a crash).
TEST_F(PlayerUnderStage, MissingPlayerIsReportedAsTheReadsError)
{
    BootCarrier();
    harness.Destroy(platform); // it reads the player in its own step too
    harness.Destroy(harness.FirstInstance("player_vision"));
    harness.Destroy(harness.FirstInstance("player"));
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->Run(1), "for object player_under");
}
} // namespace
#endif
