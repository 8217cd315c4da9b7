// The player's overlay on the test stage: it follows the player, plays the requested animation
// from its tables, blinks, damps the shake, ends the held state, and draws the character with
// the held shader, the paralysis tint and the outline flash.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestPlayer.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerVisionStage : public TestPlayerStage
{
  protected:
    // Boots to the stage with the player's down button released (a held one crouches).
    void BootVision(bool picture = false)
    {
        onStage = [this] { SetPlayer("p_button_down", 0); };
        BootStage(picture);
    }
    GameHarnessValue Vision(const char* variable) { return harness.Get("player_vision", variable); }
    double VisionReal(const char* variable) { return harness.Get("player_vision", variable).real; }
    void SetVision(const char* variable, const GameHarnessValue& value)
    {
        harness.Set("player_vision", variable, value);
    }
};

TEST_F(PlayerVisionStage, FollowsThePlayerWithItsFeetOnThePlayersY)
{
    BootVision();
    harness.Run(1);
    const double x = PlayerReal("x");
    const double y = PlayerReal("y");
    SetPlayer("player_dir", -1);
    harness.Run(1);
    EXPECT_DOUBLE_EQ(VisionReal("x"), PlayerReal("x"));
    EXPECT_DOUBLE_EQ(VisionReal("y"), PlayerReal("y") - 31);
    EXPECT_DOUBLE_EQ(VisionReal("image_xscale"), -1);
    EXPECT_DOUBLE_EQ(x, 720);
    EXPECT_DOUBLE_EQ(y, 991);
}

// The creation animation 23 is in no loop row: it plays at the instance's speed and, once its
// last frame shows, hands over to 4, which counts 12/60 of a frame a step and wraps to frame 5.
TEST_F(PlayerVisionStage, CreationAnimationHandsOverToStandingAtItsLastFrame)
{
    BootVision();
    const double frames = VisionReal("image_number");
    double lastShown = 0, advance = 0;
    for (int i = 0; i < 30 && Vision("sprite_index").real == 23; ++i)
    {
        advance = VisionReal("image_index") - lastShown;
        lastShown = VisionReal("image_index");
        EXPECT_EQ(Vision("anim"), GameHarnessValue(23));
        harness.Run(1);
    }
    ASSERT_EQ(Vision("sprite_index"), GameHarnessValue(4));
    // It hands over in the first step that sees the last frame (the frame advances before the
    // step).
    EXPECT_LT(lastShown, frames - 1);
    EXPECT_GE(lastShown + advance, frames - 1);
    EXPECT_EQ(Vision("anim"), GameHarnessValue(4));
    EXPECT_EQ(Vision("animbool"), GameHarnessValue(1));
    EXPECT_EQ(Vision("anim_speed"), GameHarnessValue(12));
    EXPECT_EQ(Vision("anim_point"), GameHarnessValue(5));
    EXPECT_EQ(Vision("temp_anim"), GameHarnessValue(4));

    // Counted frames: the counter wraps to frame 5 once it reaches the last half frame.
    const double last = VisionReal("image_number") - 0.5;
    bool wrapped = false;
    for (int i = 0; i < 60 && !wrapped; ++i)
    {
        const double before = VisionReal("anim_count");
        harness.Run(1);
        if (VisionReal("anim_count") < before)
        {
            wrapped = true;
            EXPECT_GE((before + 12) / 60, last);
            EXPECT_DOUBLE_EQ(VisionReal("anim_count"), 5 * 60);
        }
    }
    EXPECT_TRUE(wrapped);
}

// Animation 54 is kept by a resting player and is in no loop row; its follow-on row asks for 55.
TEST_F(PlayerVisionStage, FollowOnRowHandsOverAnAnimationInNoLoopRow)
{
    BootVision();
    SetVision("sprite_anim", 54);
    harness.Run(1);
    EXPECT_EQ(Vision("sprite_index"), GameHarnessValue(54));
    EXPECT_EQ(Vision("animbool"), GameHarnessValue(0));
    for (int i = 0; i < 30 && Vision("anim").real == 54; ++i)
        harness.Run(1);
    EXPECT_EQ(Vision("anim"), GameHarnessValue(55));
}

// A defeated player's step leaves the requested animation alone: sprite 19 counts 14/60 of a
// frame a step and plays sound 49 once when frame 16 shows.
TEST_F(PlayerVisionStage, SpriteNineteenPlaysItsSoundOnceAtFrameSixteen)
{
    BootVision();
    harness.Record("audio_play_sound");
    SetPlayer("destroy", 1);
    SetVision("sprite_anim", 19);
    harness.Run(1);
    EXPECT_EQ(Vision("anim_speed"), GameHarnessValue(14));
    EXPECT_EQ(Vision("anim_point"), GameHarnessValue(21));
    ASSERT_TRUE(
        harness.RunUntil([&] { return std::round(VisionReal("image_index")) >= 18; }, 120, "frame 18"));
    const std::vector<GameHarnessCall> calls = harness.Calls("audio_play_sound");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<GameHarnessValue>{49, 10, 0}));
    EXPECT_EQ(Vision("sound_true"), GameHarnessValue(0));
}

TEST_F(PlayerVisionStage, ShakeReversesAndShrinksEverySecondStepUntilCut)
{
    BootVision();
    harness.Run(3);
    SetVision("dmage_shockwave", 8);
    std::vector<double> seen;
    for (int i = 0; i < 60 && (seen.empty() || seen.back() != 0); ++i)
    {
        harness.Run(1);
        seen.push_back(VisionReal("dmage_shockwave"));
    }
    ASSERT_GE(seen.size(), 5u);
    const double expected[] = {-6.4, -6.4, 5.12, 5.12, -4.096};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-9) << "step " << i;
    ASSERT_EQ(seen.back(), 0);
    // Cut to 0 only once its size fell below 0.1.
    EXPECT_GE(std::fabs(seen[seen.size() - 2]), 0.1);
    EXPECT_LT(std::fabs(seen[seen.size() - 2]) * 0.8, 0.1);
}

TEST_F(PlayerVisionStage, BlinksWhileInvincibleUnlessGettingUp)
{
    BootVision();
    struct Case
    {
        int invincible, downIgnore;
        bool blinks;
    };
    for (const Case c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 0, false}})
    {
        SetPlayer("invincible", c.invincible);
        SetPlayer("down_ignore", c.downIgnore);
        SetPlayer("invincible_count", 1);
        harness.Run(1);
        // The overlay steps before the player, whose invincibility timer then counts on: it
        // blinks with the count it was given.
        const double expected = c.blinks ? 0.5 + 0.5 * std::sin(1.0 * 90) : 1.0;
        EXPECT_NEAR(VisionReal("alpha"), expected, 1e-6) << c.invincible << " " << c.downIgnore;
    }
}

// While a freeze request holds the game paused, the overlay keeps following the player only in
// the start-up of slow motion (its first 20 steps).
TEST_F(PlayerVisionStage, PauseStopsTheOverlayButForTheStartOfSlowMotion)
{
    BootVision();
    harness.Run(1);
    ASSERT_NE(harness.Create("input_task", 0, 0), -4);
    harness.Set("input_task", "outpause", 1);
    harness.Run(2);
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    struct Case
    {
        int slow, slowInterval;
        bool follows;
    };
    for (const Case c : {Case{1, 5, true}, Case{0, 0, false}, Case{1, 30, false}})
    {
        SetPlayer("slow", c.slow);
        SetPlayer("slow_interval", c.slowInterval);
        const double before = VisionReal("x");
        SetPlayer("x", PlayerReal("x") + 40);
        harness.Run(1);
        EXPECT_DOUBLE_EQ(VisionReal("x"), c.follows ? PlayerReal("x") : before)
            << c.slow << " " << c.slowInterval;
    }
}

// The hold freezes the animation until the player's counter reaches 2; an object that keeps the
// counter low keeps the player held.
TEST_F(PlayerVisionStage, HoldEndsOnceTheCounterReachesTwo)
{
    BootVision();
    harness.Run(1);
    // The player's held step holds the overlay.
    SetPlayer("stop", 1);
    SetPlayer("stop_count", 0);
    harness.Run(1);
    for (int i = 0; i < 5; ++i)
    {
        SetPlayer("stop_count", 0);
        harness.Run(1);
        EXPECT_EQ(Vision("stop"), GameHarnessValue(1));
        EXPECT_EQ(Vision("image_speed"), GameHarnessValue(0));
        EXPECT_EQ(Player("stop"), GameHarnessValue(1));
    }
    SetPlayer("stop_count", 2);
    harness.Run(1);
    EXPECT_EQ(Vision("stop"), GameHarnessValue(0));
    EXPECT_EQ(Vision("image_speed"), GameHarnessValue(1));
    EXPECT_EQ(Player("stop"), GameHarnessValue(0));
    EXPECT_EQ(Player("stop_count"), GameHarnessValue(0));
}

// The calls of one frame, in order, among the recorded built-ins.
std::vector<GameHarnessCall> VisionCallsIn(const GameHarness& harness, int64_t frame)
{
    std::vector<GameHarnessCall> out;
    for (const GameHarnessCall& call : harness.Calls())
        if (call.frame == frame) out.push_back(call);
    return out;
}

TEST_F(PlayerVisionStage, HeldPlayerIsDrawnWithTheShaderAndReleasedWithout)
{
    BootVision();
    harness.Run(1);
    for (const char* name : {"shader_set", "shader_reset", "draw_sprite_ext"})
        harness.Record(name);
    SetPlayer("stop", 1);
    SetPlayer("stop_count", 0);
    harness.Run(1);
    std::vector<std::string> names;
    for (const GameHarnessCall& call : VisionCallsIn(harness, harness.Frame()))
        names.push_back(call.name);
    EXPECT_EQ(names, (std::vector<std::string>{"shader_set", "draw_sprite_ext", "shader_reset"}));
    EXPECT_EQ(harness.Calls("shader_set").at(0).args, std::vector<GameHarnessValue>{1});

    SetPlayer("stop_count", 2);
    harness.Run(2);
    names.clear();
    for (const GameHarnessCall& call : VisionCallsIn(harness, harness.Frame()))
        names.push_back(call.name);
    EXPECT_EQ(names, std::vector<std::string>{"draw_sprite_ext"});
}

TEST_F(PlayerVisionStage, CharacterIsDrawnWithTintAlphaAndShake)
{
    BootVision();
    harness.Run(1);
    harness.Record("draw_sprite_ext");
    struct Case
    {
        int paralyzed;
        double colour;
    };
    for (const Case c : {Case{0, 16777215}, Case{1, 255 + 128 * 256 + 128 * 65536}})
    {
        SetPlayer("time_paralyze", c.paralyzed);
        SetVision("dmage_shockwave", 8);
        SetVision("image_alpha", 0.5);
        harness.ClearCalls();
        harness.Run(1);
        const std::vector<GameHarnessCall> calls = harness.Calls("draw_sprite_ext");
        ASSERT_EQ(calls.size(), 1u);
        const std::vector<GameHarnessValue>& a = calls[0].args;
        ASSERT_EQ(a.size(), 9u);
        EXPECT_EQ(a[0], Vision("sprite_index"));
        EXPECT_DOUBLE_EQ(a[2].real, VisionReal("x") + VisionReal("dmage_shockwave"));
        EXPECT_NE(VisionReal("dmage_shockwave"), 0);
        EXPECT_DOUBLE_EQ(a[3].real, VisionReal("y"));
        EXPECT_DOUBLE_EQ(a[4].real, 1);
        EXPECT_DOUBLE_EQ(a[6].real, 0);
        EXPECT_DOUBLE_EQ(a[7].real, c.colour);
        EXPECT_DOUBLE_EQ(a[8].real, 0.5);
    }
}

// The outline flash: started with the counter at 0 it shows the solid flash at 2 and 6 and the
// additive outline from scale 1.02 (alpha 0.96) to 1.5 (alpha 0), then ends at 52.
TEST_F(PlayerVisionStage, OutlineFlashRunsItsCourseAndEnds)
{
    BootVision();
    harness.Run(1);
    for (const char* name : {"draw_surface_ext", "gpu_set_fog", "gpu_set_blendmode"})
        harness.Record(name);
    SetVision("make_colors", 65280);
    SetVision("outline_true", 1);
    SetVision("outline", 0);
    std::vector<double> counters;
    for (int i = 0; i < 30 && Vision("outline_true").real != 0; ++i)
    {
        harness.Run(1);
        counters.push_back(VisionReal("outline"));
        int solid = 0;
        for (const GameHarnessCall& call : VisionCallsIn(harness, harness.Frame()))
            if (call.name == "gpu_set_fog" && call.args.at(0).real == 1 && call.args.at(1).real == 65280 &&
                call.args.at(2).real == 0 && call.args.at(3).real == 1)
                ++solid;
        // The outline's ring always fogs once in the flash colour; the solid flash adds one.
        const double n = counters.back();
        if (n > 0)
        {
            EXPECT_EQ(solid, (n == 2 || n == 6) ? 2 : 1) << "counter " << n;
        }
    }
    ASSERT_EQ(counters.size(), 26u);
    EXPECT_EQ(counters[0], 2);
    EXPECT_EQ(counters[24], 50);
    EXPECT_EQ(counters[25], 0);
    EXPECT_EQ(Vision("outline_true"), GameHarnessValue(0));

    const std::vector<GameHarnessCall> surfaces = harness.Calls("draw_surface_ext");
    ASSERT_EQ(surfaces.size(), 25u);
    EXPECT_NEAR(surfaces.front().args.at(3).real, 1.02, 1e-12);
    EXPECT_NEAR(surfaces.front().args.at(7).real, 0.96, 1e-12);
    EXPECT_NEAR(surfaces.back().args.at(3).real, 1.5, 1e-12);
    EXPECT_NEAR(surfaces.back().args.at(7).real, 0, 1e-12);
    EXPECT_NEAR(surfaces.back().args.at(1).real, VisionReal("x") - 1.5 * 64, 1e-9);
    std::vector<double> modes;
    for (const GameHarnessCall& call : harness.Calls("gpu_set_blendmode"))
        modes.push_back(call.args.at(0).real);
    ASSERT_EQ(modes.size(), 50u);
    EXPECT_EQ(modes[0], 1);
    EXPECT_EQ(modes[1], 0);
}

TEST_F(PlayerVisionStage, OutlineStartedAtFiftyEndsTheSameFrame)
{
    BootVision();
    harness.Run(1);
    harness.Record("draw_surface_ext");
    SetVision("outline_true", 1);
    SetVision("outline", 50);
    harness.Run(1);
    EXPECT_EQ(Vision("outline"), GameHarnessValue(0));
    EXPECT_EQ(Vision("outline_true"), GameHarnessValue(0));
    EXPECT_TRUE(harness.Calls("draw_surface_ext").empty());
}

// The room's end frees the outline surface; in a room the overlay is still in, a flash whose
// surface is gone makes it again.
TEST_F(PlayerVisionStage, OutlineSurfaceIsFreedAtRoomEndAndMadeAgainWhenGone)
{
    BootVision();
    harness.Run(1);
    // The display reset that the boot controller asks for in the loader room is carried out at
    // the start of the stage's first frame and frees every surface: the one Create made is gone.
    const GameHarnessValue surface = Vision("outline_surf");
    EXPECT_EQ(harness.Call("surface_exists", {surface}), GameHarnessValue(0));
    harness.Record("surface_create");
    SetVision("outline_true", 1);
    harness.Run(1);
    EXPECT_EQ(harness.Calls("surface_create").size(), 1u);
    const GameHarnessValue remade = Vision("outline_surf");
    EXPECT_EQ(harness.Call("surface_exists", {remade}), GameHarnessValue(1));

    harness.Record("surface_free");
    ASSERT_TRUE(harness.GotoRoom("room_tobecontinued"));
    harness.Run(2);
    const std::vector<GameHarnessCall> frees = harness.Calls("surface_free");
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].args, std::vector<GameHarnessValue>{remade});
    EXPECT_EQ(harness.Call("surface_exists", {remade}), GameHarnessValue(0));
}
} // namespace
#endif
