// The stage-2 boss's opening scene on the test stage: it waits on frame 0 until started, plays
// frames 0 to 48 over 160 steps, holds the player's standing poses while input is locked,
// then stops the music and makes the boss once, behind it, only when no boss is there.
#include <gtest/gtest.h>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class QuarnIventStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    void SetUp() override
    {
        onStage = [this] { RemovePlacedEnemies(); };
        BootHud({"instance_create_depth", "draw_sprite_ext", "shader_set"});
        if (HasFatalFailure()) return;
        Step();
    }
    int32_t Scene()
    {
        return harness.Create("quarn_ivent", PlayerReal("x") + 64, PlayerReal("y"), 500);
    }
};

TEST_F(QuarnIventStage, ItWaitsUntilStartedPlaysItsFramesThenStopsTheMusicAndMakesTheBossOnce)
{
    const int32_t scene = Scene();
    harness.SetGlobal("music_play", "bgm02");
    Step(30);
    EXPECT_EQ(RealOf(scene, "anim_count"), 0) << "not started, it stays on frame 0";
    EXPECT_EQ(RealOf(scene, "image_index"), 0);

    SetOf(scene, "anim_on", 1);
    Step(159);
    EXPECT_TRUE(Instances("QVenemy_0_28").empty());
    EXPECT_EQ(static_cast<int>(RealOf(scene, "image_index")), 47) << "frame floor(0.3 x 159)";
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm02"));
    Step();
    const auto made = MadeIn("QVenemy_0_28", harness.Frame());
    ASSERT_EQ(made.size(), 1u) << "the 160th step makes the boss";
    EXPECT_EQ(made[0].args[0].real, RealOf(scene, "x"));
    EXPECT_EQ(made[0].args[1].real, RealOf(scene, "y"));
    EXPECT_EQ(made[0].args[2].real, 505) << "just behind the scene";
    // The scene leaves the boss its own arena, the hall the story fights it in.
    const auto boss = static_cast<int32_t>(made[0].result.real);
    EXPECT_EQ(RealOf(boss, "x_set_left"), 7168);
    EXPECT_EQ(RealOf(boss, "x_set_right"), 8192);
    EXPECT_EQ(RealOf(boss, "y_set_bottom"), 1056);
    EXPECT_EQ(RealOf(scene, "image_index"), 48);
    EXPECT_EQ(RealOf(scene, "boss_on"), 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));

    // Once made, never again, even with the boss gone.
    for (int32_t boss : Instances("QVenemy_0_28")) harness.Destroy(boss);
    Step(5);
    EXPECT_TRUE(Instances("QVenemy_0_28").empty());
    EXPECT_EQ(RealOf(scene, "image_index"), 48) << "its last frame stays";
}

TEST_F(QuarnIventStage, ABossAlreadyThereHoldsTheStartBackUntilItIsGone)
{
    const int32_t waiting = harness.Create("QVenemy_0_28", PlayerReal("x") + 200, PlayerReal("y") - 100);
    const int32_t scene = Scene();
    SetOf(scene, "anim_on", 1);
    Step(165);
    EXPECT_EQ(RealOf(scene, "boss_on"), 0);
    EXPECT_EQ(Instances("QVenemy_0_28").size(), 1u);
    harness.Destroy(waiting);
    Step();
    EXPECT_EQ(RealOf(scene, "boss_on"), 1);
    EXPECT_EQ(Instances("QVenemy_0_28").size(), 1u);
}

TEST_F(QuarnIventStage, WhileItPlaysWithInputLockedOnlyTheStandingPosesAreHeld)
{
    const int32_t scene = Scene();
    SetOf(scene, "anim_on", 1);
    struct Case
    {
        double locked, pose, after;
    };
    // The standing player keeps the pose it is given; the scene steps after it.
    for (const Case c : {Case{1, 4, 68}, Case{1, 67, 68}, Case{1, 23, 23}, Case{0, 4, 4}})
    {
        SCOPED_TRACE(c.pose);
        harness.Set("input_task", "ignore_A", c.locked);
        harness.Set("player_vision", "sprite_anim", c.pose);
        Step();
        EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, c.after);
    }
    // Once the boss is made the poses are left alone.
    harness.Set("input_task", "ignore_A", 1);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(scene, "boss_on") == 1; }, 170, "the boss"));
    harness.Set("player_vision", "sprite_anim", 4);
    Step();
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 4);
}

TEST_F(QuarnIventStage, WhileTimeIsStoppedItIsDrawnThroughTheTimeStopShader)
{
    const int32_t scene = Scene();
    const double sprite = RealOf(scene, "sprite_index");
    const auto tinted = [&]
    {
        bool shader = false, drawn = false;
        for (const GameHarnessCall& call : harness.Calls("shader_set"))
            shader |= call.frame == harness.Frame() && call.args[0].real == 1;
        for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", sprite))
            drawn |= call.frame == harness.Frame();
        EXPECT_TRUE(drawn);
        return shader;
    };
    Step();
    EXPECT_FALSE(tinted());
    SetPlayer("pause", 1);
    Step();
    EXPECT_TRUE(tinted());
}
} // namespace
#endif
