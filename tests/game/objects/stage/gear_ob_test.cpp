// The gear on the time-stop stage: the turn and the displacement it publishes for a rider (the
// sideways carry and the pull down the flank), the rider carried by the foot sensor, its
// time-stop kinds under a stop that button 2 starts and in slow motion, the game's pause, and
// its drawing (glows, face, hub).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GearStage : public TestGimmickStage
{
  protected:
    void SetUp() override { BootGimmicks(); }

    // A gear made at (x, y) at depth 400 with its size and speed set, as the controller makes one.
    int32_t Gear(double x, double y, double size, double speed)
    {
        return Placed("gear_ob", x, y, 400, {{"gear_size", size}, {"rot_speed", speed}});
    }

    // The gear's draw calls of the last frame: sprite and frame of each draw_sprite(_ext) and
    // the blend modes between them, as "sprite:frame" and "blend:mode".
    std::vector<std::string> DrawsOfLastFrame(double x, double y)
    {
        std::vector<std::string> out;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != harness.Frame()) continue;
            if (call.name == "gpu_set_blendmode")
                out.push_back("blend:" + std::to_string(static_cast<int>(call.args[0].real)));
            if ((call.name == "draw_sprite" || call.name == "draw_sprite_ext") && call.args[2].real == x &&
                call.args[3].real == y)
                out.push_back(std::to_string(static_cast<int>(call.args[0].real)) + ":" +
                              std::to_string(static_cast<int>(call.args[1].real)));
        }
        return out;
    }
};

TEST_F(GearStage, TheTurnGivesTheSidewaysCarryAndThePullDownTheFlankTheTopMovesToward)
{
    struct Case
    {
        const char* what;
        double size, speed, dx, dy, xMove, yMove;
    } const cases[] = {
        {"big, level, 40 left", 1, 2, -40, 0, -3, 8},
        {"big, 90 left: past the rim", 1, 2, -90, 0, -3, 12},
        {"big, 86 left: within the rim's margin", 1, 2, -86, 0, -3, 8},
        {"big, 87 left: past it", 1, 2, -87, 0, -3, 12},
        {"big, right of a top carried left: inward", 1, 2, 40, -60, -3, 0},
        {"big, above and left", 1, 2, -30, -40, -3, 0.6 * 4 * 2},
        {"small, -3, level right", 0, -3, 50, 0, 2.9997, 4 * 0.6666 * 3},
        {"small, -3, 61 right: past the rim", 0, -3, 61, 0, 2.9997, 12},
        {"small, -3, left: inward", 0, -3, -20, -10, 2.9997, 0},
        {"small, speed 1, above and left", 0, 1, -20, -50, -0.9999, 20 / std::hypot(20.0, 50.0) * 4 * 0.6666},
    };
    const double x = 1200, y = 700;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t gear = Gear(x, y, c.size, c.speed);
        Place(x + c.dx, y + c.dy);
        Step();
        EXPECT_NEAR(RealOf(gear, "x_move"), c.xMove, 1e-9);
        EXPECT_NEAR(RealOf(gear, "y_move"), c.yMove, 1e-5);
        EXPECT_NEAR(RealOf(gear, "rot"), c.speed, 1e-9);
        EXPECT_EQ(RealOf(gear, "image_index"), c.size);
        harness.Destroy(gear);
    }
    // Straight above the centre the pull of the step before is kept.
    const int32_t gear = Gear(x, y, 1, 2);
    SetOf(gear, "y_move", 5);
    Place(x, y - 100);
    Step();
    EXPECT_EQ(RealOf(gear, "y_move"), 5);
    EXPECT_EQ(RealOf(gear, "x_move"), -3);
    // On the flank the top turns away from, the kept pull ends.
    Place(x + 40, y - 60);
    Step();
    EXPECT_EQ(RealOf(gear, "y_move"), 0);
}

TEST_F(GearStage, ARiderOnTheTopIsCarriedByTheTurnEachStep)
{
    const double x = PlayerX();
    // A big gear sunk in the floor so that its top is the floor's top, under the player.
    const int32_t gear = Gear(x + 20, FLOOR_TOP + 81, 1, -2);
    double moved = 0;
    int carried = 0;
    for (int i = 0; i < 6; ++i)
    {
        const double before = PlayerX();
        Step();
        ASSERT_EQ(RealOf(gear, "x_move"), 3);
        if (PlayerReal("platform_move") != 1) continue;
        ++carried;
        moved += PlayerX() - before;
        EXPECT_EQ(RealOf(gear, "platform_move"), 0);
    }
    EXPECT_EQ(carried, 6);
    EXPECT_NEAR(moved, 18, 1e-3);
    EXPECT_EQ(RealOf(gear, "rot"), -12);
}

TEST_F(GearStage, TheKindsTurnByTheTimeStopPlainOnesAtAFifthInSlowMotion)
{
    struct Kind
    {
        const char* flag;
        double running, opening, stopped; // the turn a step
        int32_t id = NOONE;
    } kinds[] = {{nullptr, 2, 0, 0}, {"nonstop", 2, 0, 2}, {"reverse", 2, 0, -2}, {"green", 0, 0, 2}};
    double y = 400;
    for (Kind& k : kinds)
    {
        k.id = Gear(600, y += 170, 1, 2);
        if (k.flag) SetOf(k.id, k.flag, 1);
    }
    const auto turned = [&](Kind& k, double expected, const char* when)
    {
        const double rot = RealOf(k.id, "rot");
        Step();
        SCOPED_TRACE(std::string(k.flag ? k.flag : "plain") + ", " + when);
        EXPECT_NEAR(RealOf(k.id, "rot") - rot, expected, 1e-9);
        if (expected == 0)
        {
            EXPECT_EQ(RealOf(k.id, "x_move"), 0);
            EXPECT_EQ(RealOf(k.id, "y_move"), 0);
        }
        else
            EXPECT_NEAR(RealOf(k.id, "x_move"), -1.5 * expected, 1e-9);
    };
    for (Kind& k : kinds)
        turned(k, k.running, "running");
    TapStop();
    Step(2);
    ASSERT_EQ(PlayerReal("pause"), 1);
    ASSERT_LT(PlayerReal("pause_ivent_count"), 30);
    for (Kind& k : kinds)
        turned(k, k.opening, "in the stop's opening");
    RunPastStopOpening();
    for (Kind& k : kinds)
        turned(k, k.stopped, "past the opening");
    TapStop();
    Step(3);
    ASSERT_EQ(PlayerReal("pause"), 0);
    SlowMotionOn();
    turned(kinds[0], 0.4, "slow motion");
    turned(kinds[3], 0, "slow motion");
}

TEST_F(GearStage, ThePauseFreezesTheTurnAndKeepsTheDisplacement)
{
    // Above the standing player, 40 pixels to its right: the player lies on the flank the top
    // carries toward.
    const int32_t gear = Gear(PlayerX() + 40, PlayerY() - 300, 1, 2);
    Step();
    const double pull = RealOf(gear, "y_move");
    ASSERT_GT(pull, 0);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    const double rot = RealOf(gear, "rot");
    Step(5);
    EXPECT_EQ(RealOf(gear, "rot"), rot);
    EXPECT_EQ(RealOf(gear, "x_move"), -3);
    EXPECT_EQ(RealOf(gear, "y_move"), pull);
    EXPECT_EQ(RealOf(gear, "image_index"), 1);
}

TEST_F(GearStage, AFlaggedGearDrawsItsGlowsAdditivelyUnderItsFaceAndHub)
{
    struct Case
    {
        double size;
        const char* flag;
        std::vector<std::string> draws;
    } const cases[] = {
        {0, nullptr, {"757:0", "764:0"}},
        {0, "nonstop", {"blend:1", "769:0", "blend:0", "757:0", "764:0"}},
        {0, "green", {"blend:1", "769:1", "blend:0", "757:0", "764:0"}},
        {1, nullptr, {"756:0", "763:0"}},
        {1, "reverse", {"blend:1", "768:2", "blend:0", "756:0", "763:0"}},
        {2, "nonstop", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size) + (c.flag ? c.flag : ""));
        const int32_t gear = Gear(1200, 700, c.size, 3);
        if (c.flag) SetOf(gear, c.flag, 1);
        Step(2);
        std::vector<std::string> draws = DrawsOfLastFrame(1200, 700);
        EXPECT_EQ(draws, c.draws);
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        {
            if (call.frame != harness.Frame() || call.args[2].real != 1200) continue;
            EXPECT_EQ(call.args[6].real, RealOf(gear, "rot")) << "at the face's angle";
            const bool glow = call.args[0].real == 768 || call.args[0].real == 769;
            const double count = harness.Get("stage_task", "count").real;
            EXPECT_NEAR(call.args[8].real, glow ? 0.75 + 0.25 * std::sin(5 * count * M_PI / 180) : 1, 0.02);
        }
        harness.Destroy(gear);
    }
}
TEST_F(GearStage, WithoutAStageControllerTheGlowStaysAtThreeQuarters)
{
    for (int32_t task = harness.FirstInstance("stage_task"); task != NOONE;
         task = harness.FirstInstance("stage_task"))
        harness.Destroy(task);
    const int32_t gear = Gear(1200, 700, 1, 1);
    SetOf(gear, "nonstop", 1);
    Step(3);
    const std::vector<GameHarnessCall> glows = CallsWith("draw_sprite_ext", 768);
    ASSERT_FALSE(glows.empty());
    for (const GameHarnessCall& glow : glows)
        EXPECT_EQ(glow.args[8].real, 0.75);
}

// The stub room of stage 05 (room 10), where the big gear shows a face of its own.
class GearRoom10Stage : public GearStage
{
  protected:
    void SetUp() override
    {
        stageRoom = 10;
        BootHud({"draw_sprite", "draw_sprite_ext", "gpu_set_blendmode"});
        if (HasFatalFailure()) return;
        // The stage's controller clears the gears of the area it leaves: the gears are placed
        // once it has set up the room's first area.
        ASSERT_TRUE(harness.RunUntil([&] { return harness.Get("stage05_task", "map_string_temp").text != ""; }, 5,
                                     "stage 05's first area"));
    }
};

TEST_F(GearRoom10Stage, ABigGearInRoom10ShowsItsOwnFaceAndNoHubAboveItsGlow)
{
    ASSERT_EQ(harness.Room(), 10);
    const int32_t big = Gear(1000, 600, 1, 2);
    SetOf(big, "green", 1);
    const int32_t small = Gear(800, 600, 0, 2);
    Step(2);
    EXPECT_EQ(DrawsOfLastFrame(1000, 600),
              (std::vector<std::string>{"blend:1", "768:1", "blend:0", "805:0"}));
    std::vector<std::string> plain;
    for (const std::string& draw : DrawsOfLastFrame(800, 600))
        if (draw.rfind("blend:", 0) != 0) plain.push_back(draw);
    EXPECT_EQ(plain, (std::vector<std::string>{"757:0", "764:0"})) << "a small gear keeps its look";
    EXPECT_TRUE(Alive(small));
}
} // namespace
#endif
