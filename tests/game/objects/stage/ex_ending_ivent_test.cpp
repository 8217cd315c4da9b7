// The extra ending's scene on the test stage, its robot made where the ending controller makes
// it: the flight with its trail, the turn, the crash with its explosion and debris, the player
// character beside the wreck ending the scene, the smoke that follows; and the hovering robot.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Follows the crash scene as one timeline, where each check starts from the frame the previous one
// stopped at, so moving or adding a step shifts the later counts. Exact counts use Step; stretches
// whose length is not under test use RunUntil with a budget that fails the test if the event stays
// away. The robot, the explosion maker, the player character and the ending controller are watched
// through their variables, and what they create through the recorded calls. A second, short test
// covers the hovering robot by itself.
class ExEndingStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects({"instance_create_depth", "draw_sprite", "draw_sprite_ext"});
        if (HasFatalFailure()) return;
        Step();
    }
    // The trail puffs made this frame.
    std::vector<GameHarnessCall> PuffsNow() { return MadeIn("end_tesvi_des_fire_A", harness.Frame()); }
};

TEST_F(ExEndingStage, TheRobotFallsTurnsCrashesAndThePlayerCharacterEndsTheScene)
{
    const int32_t ending = harness.Create("ending_system", 3200, 0, 0);
    // Starting the controller's count at 0 lets the later jump to 1000 be credited to the scene.
    SetOf(ending, "ex_end_count", 0);
    const int32_t robot = harness.Create("ex_ending_ivent_player_robo", 3134, 0, 450);
    Step();
    EXPECT_EQ(RealOf(robot, "x"), 3134) << "the first step only records the start";
    EXPECT_EQ(RealOf(robot, "start_y"), 0);
    EXPECT_EQ(RealOf(robot, "image_xscale"), -1);
    // With the step above these make four without a puff; the fifth step makes the small one and
    // the tenth the large one.
    Step(3);
    EXPECT_TRUE(Made("end_tesvi_des_fire_A").empty());
    Step();
    std::vector<GameHarnessCall> puffs = PuffsNow();
    ASSERT_EQ(puffs.size(), 1u);
    // A larger depth is drawn further back, so 451 lies just behind the robot's 450.
    EXPECT_EQ(puffs[0].args[2].real, 451) << "behind the robot";
    const int32_t small = harness.FirstInstance("end_tesvi_des_fire_A");
    EXPECT_EQ(RealOf(small, "image_xscale"), 0.5);
    Step(5);
    puffs = PuffsNow();
    ASSERT_EQ(puffs.size(), 1u);
    EXPECT_EQ(puffs[0].args[2].real, 0) << "the large fire in front";

    // The robot flew mirrored with an image_xscale of -1 until now; at count 50 it flips and shows
    // the turning sprite, 828, until 827 replaces it.
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(robot, "fall_count") == 50; }, 50, "the turn"));
    EXPECT_EQ(RealOf(robot, "image_xscale"), 1);
    EXPECT_EQ(RealOf(robot, "sprite_index"), 828);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(robot, "sprite_index") == 827; }, 20, "the turn's end"));

    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(robot, "landing") == 1; }, 50, "the crash"));
    EXPECT_EQ(RealOf(robot, "fall_count"), 92);
    EXPECT_EQ(RealOf(robot, "sprite_index"), 490);
    // Kept because the explosion below is stepped through before the player character's entrance
    // is checked against this frame.
    const int64_t crash = harness.Frame();
    EXPECT_NEAR(RealOf(robot, "x"), 3726, 1e-3) << "the wobble has died away at the landing point";
    EXPECT_NEAR(RealOf(robot, "y"), 240, 1e-3);
    EXPECT_EQ(MadeIn("tesvi_hahen_ob", harness.Frame()).size(), 12u);
    const std::vector<GameHarnessCall> blast = MadeIn("end_bomb_maker", harness.Frame());
    ASSERT_EQ(blast.size(), 1u);
    const int32_t maker = harness.FirstInstance("end_bomb_maker");
    EXPECT_EQ(RealOf(maker, "is_big"), 1);
    // The two large pieces fly off behind the wreck (it faces right).
    std::vector<double> large;
    for (int32_t piece : Instances("tesvi_hahen_ob"))
        if (RealOf(piece, "set_mode") == 1) large.push_back(RealOf(piece, "set_dir"));
    EXPECT_EQ(large, (std::vector<double>{-120, -170}));
    // The silent large explosion: seven bursts of three, gone on its 14th step.
    EXPECT_EQ(StepsUntilGone(maker, 30), 14);
    EXPECT_EQ(Made("end_big_bomb").size(), 21u);

    ASSERT_EQ(Made("ex_ending_ivent_player").size(), 1u);
    const GameHarnessCall enters = Made("ex_ending_ivent_player")[0];
    EXPECT_EQ(enters.frame, crash + 9) << "10 steps counted from the crash";
    // The wreck rests at 3726, 240, so the character appears at 3678, 256. Reading the robot's
    // position this late works only because it no longer moves.
    EXPECT_EQ(enters.args[0].real, std::round(RealOf(robot, "x") - 48));
    EXPECT_EQ(enters.args[1].real, std::round(RealOf(robot, "y") + 16));
    // One less than the robot's 450, which draws the character in front of the wreck.
    EXPECT_EQ(enters.args[2].real, 449);
    const int32_t player = harness.FirstInstance("ex_ending_ivent_player");
    EXPECT_EQ(RealOf(player, "image_xscale"), -1);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(player, "sprite_index") == 79; }, 30, "the entrance's end"));
    // Both waits are checked on either side of their limit: hukidashi_on is still 0 after 89 steps
    // and 1 after 90, and the controller's count changes 60 steps later, not 59.
    Step(89);
    EXPECT_EQ(RealOf(player, "hukidashi_on"), 0);
    Step();
    EXPECT_EQ(RealOf(player, "hukidashi_on"), 1);
    Step(59);
    EXPECT_EQ(RealOf(ending, "ex_end_count"), 0);
    Step();
    EXPECT_EQ(RealOf(ending, "ex_end_count"), 1000) << "the scene is over";

    // 120 steps after the crash the trail turns to grey smoke.
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(robot, "kemuri") == 1; }, 100, "the smoke"));
    ASSERT_TRUE(harness.RunUntil([&] { return !PuffsNow().empty(); }, 12, "a smoke puff"));
    // The last instance listed is taken as the puff just made, since older ones may still be
    // alive.
    const int32_t last = static_cast<int32_t>(Instances("end_tesvi_des_fire_A").back());
    EXPECT_EQ(RealOf(last, "sprite_index"), 220);
    // 8421504 is 128 in each of the three colour channels, a middle grey.
    EXPECT_EQ(RealOf(last, "image_blend"), 8421504);
}

TEST_F(ExEndingStage, TheHoveringRobotStaysMirroredOnFrame9OverItsAlternatingGlow)
{
    const int32_t robo = harness.Create("ex_ending_ivent_tesvi_robo", PlayerReal("x"), PlayerReal("y") - 80, 0);
    // Taken before the first step, as the centre the hover is measured from: at most 1 pixel
    // sideways and 3 up or down.
    const double x = RealOf(robo, "x"), y = RealOf(robo, "y");
    std::vector<double> glow;
    for (int i = 0; i < 4; ++i)
    {
        Step();
        // The robot was created at depth 0, so 570 is a depth it takes by itself.
        EXPECT_EQ(RealOf(robo, "depth"), 570);
        EXPECT_EQ(RealOf(robo, "image_index"), 9);
        EXPECT_LE(std::fabs(RealOf(robo, "x") - x), 1 + 1e-3);
        EXPECT_LE(std::fabs(RealOf(robo, "y") - y), 3 + 1e-3);
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args[0].real == 853)
            {
                glow.push_back(call.args[1].real);
                EXPECT_EQ(call.args[4].real, -1);
            }
    }
    // Comparing the whole list also fixes the number of glow draws, four in four steps, as well as
    // the order of their frames.
    EXPECT_EQ(glow, (std::vector<double>{2, 3, 3, 2}));
}
} // namespace
#endif
