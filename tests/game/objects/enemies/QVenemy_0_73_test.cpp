// The winged boss's route-running water spirits and their shots on the time-stop stage: the
// grow-in, the three legs along the view's edges to either side with their turning points, the
// shots' timing, headings and hand-over, the spirit's break; the shot's flight, its green ring
// on the floor line, and its removal far off.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Fixture for the route spirits and their shots. Its set-up places no boss, so the tests write the
// settings a boss would hand over themselves, through Spirit or directly on a shot.
class RouteSpiritStage : public WingBossStage
{
  protected:
    void SetUp() override { BootWingBoss(); }

    // The fields are written after creation because creation gives them defaults of its own (floor
    // 672, side 0). The zero image scales make the spirit start unseen, as the grow-in expects.
    int32_t Spirit(double x, double y, double side, double floor)
    {
        const int32_t spirit = harness.Create("QVenemy_0_73", x, y, 90);
        SetOf(spirit, "y_set_bottom", floor);
        SetOf(spirit, "left_or_right", side);
        SetOf(spirit, "image_xscale", 0);
        SetOf(spirit, "image_yscale", 0);
        return spirit;
    }
    // Takes the highest instance id as the latest shot, which relies on ids rising with each
    // creation. Earlier shots may still be flying, so the order of the list isn't trusted. Gives
    // NOONE when no shot is alive.
    int32_t NewestShot()
    {
        const std::vector<int32_t> shots = Instances("QVenemy_0_74");
        return shots.empty() ? NOONE : *std::max_element(shots.begin(), shots.end());
    }
};

// Follows one spirit per side from grow-in to removal, checking each turn on the step where
// move_count changes and each shot on the step it is made.
TEST_F(RouteSpiritStage, ItGrowsInThenRunsItsRouteAlongTheViewsEdgesDroppingShotsByItsLeg)
{
    const double floor = FLOOR_TOP - 40;
    // Any side but 0 starts toward the right edge, -1 as well as 1.
    for (double side : {0.0, 1.0, -1.0})
    {
        SCOPED_TRACE(side);
        const double left = HudReal("xx");
        const double x0 = left + 320, y0 = floor - 200;
        const int32_t spirit = Spirit(x0, y0, side, floor);
        EXPECT_EQ(RealOf(spirit, "enemy_hp"), 20);
        EXPECT_EQ(RealOf(spirit, "invincible"), 0);
        // Empties the call log so that Made counts just this side's shots; the count kept in the
        // loop starts from 0.
        harness.ClearCalls();
        const int64_t start = harness.Frame();
        Step(10);
        EXPECT_NEAR(RealOf(spirit, "scale"), 1, 1e-9);
        EXPECT_NEAR(RealOf(spirit, "image_xscale"), 1, 1e-9);
        EXPECT_DOUBLE_EQ(RealOf(spirit, "y"), y0 + 30) << "it sinks while it grows";
        EXPECT_EQ(RealOf(spirit, "x"), x0);

        double leg = 0;
        size_t shots = 0;
        std::vector<int64_t> shotFrames;
        int steps = 0;
        // The cap ends the loop if a spirit never leaves; the check for its removal after the loop
        // then fails.
        while (Alive(spirit) && steps < 1000)
        {
            const double x = RealOf(spirit, "x");
            Step();
            ++steps;
            if (!Alive(spirit))
            {
                // It goes 48 pixels past the far edge, tested before this step's move.
                if (side)
                    EXPECT_LE(x - 3, left - 48 + 1e-9);
                else
                    EXPECT_GE(x + 3, left + 688 - 1e-9);
                break;
            }
            const double now = RealOf(spirit, "move_count");
            if (now != leg)
            {
                // The turn lies 48 pixels inside the edge, and the window is one 3-pixel move
                // wide. From left + 320, 91 moves end at left + 593 going right or left + 47 going
                // left, both within it.
                if (now == 1)
                {
                    const double turn = RealOf(spirit, "x");
                    if (side)
                        EXPECT_TRUE(turn >= left + 592 && turn < left + 595) << turn;
                    else
                        EXPECT_TRUE(turn <= left + 48 && turn > left + 45) << turn;
                }
                if (now == 2)
                {
                    EXPECT_GE(RealOf(spirit, "y"), floor - 32);
                    EXPECT_LT(RealOf(spirit, "y"), floor - 29);
                }
                leg = now;
            }
            // Compares creations, not living shots, since a shot that ends would lower the number
            // of instances and hide a new one.
            if (Made("QVenemy_0_74").size() > shots)
            {
                shots = Made("QVenemy_0_74").size();
                shotFrames.push_back(harness.Frame());
                const int32_t shot = NewestShot();
                ASSERT_NE(shot, NOONE);
                // Heading 0 is down, 90 right and 180 up. On the side leg the shot points into the
                // view: left from the right edge, right from the left edge.
                const double heading = now == 0 ? 0 : now == 1 ? (side ? -90 : 90) : 180;
                EXPECT_EQ(RealOf(shot, "set_dir"), heading) << "leg " << now;
                EXPECT_EQ(RealOf(shot, "y_set_bottom"), floor);
                EXPECT_EQ(RealOf(shot, "depth"), RealOf(spirit, "depth") + 1);
            }
        }
        EXPECT_FALSE(Alive(spirit));
        EXPECT_EQ(leg, 2);
        ASSERT_GE(shotFrames.size(), 3u);
        EXPECT_EQ(shotFrames[0], start + 50);
        // The gap holds across the turns too, so changing legs must not restart the shot timer.
        for (size_t i = 1; i < shotFrames.size(); ++i)
            EXPECT_EQ(shotFrames[i] - shotFrames[i - 1], 15);
        EXPECT_FALSE(FramesWith("audio_play_sound", 15).empty()) << "the shots' sound request";
        for (int32_t shot : Instances("QVenemy_0_74"))
            harness.Destroy(shot);
    }
}

TEST_F(RouteSpiritStage, ASpiritPastItsTurningPointsTakesTheLegsInOneStepAndBreaksWithoutReward)
{
    const double left = HudReal("xx");
    const double floor = FLOOR_TOP - 40;
    // Already left of its turn and below its floor gap: legs 0, 1 and 2 in one step.
    const int32_t spirit = Spirit(left + 20, floor - 10, 0, floor);
    // Full scale skips the grow-in, so the very next step runs the route.
    SetOf(spirit, "scale", 1);
    Step();
    EXPECT_EQ(RealOf(spirit, "move_count"), 2);
    EXPECT_EQ(RealOf(spirit, "set_dir"), 90);
    // Only the last leg moves it: 3 pixels right, from left + 20.
    EXPECT_EQ(RealOf(spirit, "x"), left + 23);

    const double experience = GlobalReal("experience");
    SetOf(spirit, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(spirit));
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
    EXPECT_TRUE(Made("mini_status").empty());
    EXPECT_EQ(GlobalReal("experience"), experience);
    Step(); // the sound manager plays what was asked of it
    EXPECT_EQ(FramesWith("audio_play_sound", 16).size(), 1u);

    // Made without the boss's settings it keeps its floor and side.
    const int32_t plain = harness.Create("QVenemy_0_73", left + 320, floor - 200, 90);
    EXPECT_EQ(RealOf(plain, "y_set_bottom"), 672);
    EXPECT_EQ(RealOf(plain, "left_or_right"), 0);
}

TEST_F(RouteSpiritStage, TheShotFliesStraightAndBurstsGreenOnTheFloorLineOrGoesFarOff)
{
    const double left = HudReal("xx");
    const double floor = FLOOR_TOP - 40;
    const struct
    {
        const char* name;
        double y, heading;
        int steps;
        // Steps of 0 means the count isn't checked. At 6 pixels a step, 60 pixels above the line
        // takes 10 steps; the sideways shot keeps its height, never meets the line and so leaves
        // no ring.
        bool ring;
    } cases[] = {
        {"down onto the floor line", floor - 60, 0, 10, true},
        {"made below it", floor + 5, 0, 1, true},
        {"sideways", floor - 60, 90, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t shot = harness.Create("QVenemy_0_74", left + 320, c.y, 91);
        EXPECT_EQ(RealOf(shot, "invincible"), 3);
        EXPECT_EQ(RealOf(shot, "set_speed"), 6);
        SetOf(shot, "y_set_bottom", floor);
        SetOf(shot, "set_dir", c.heading);
        harness.ClearCalls();
        // Clears earlier shaking, so that a value above 0 later comes from this burst.
        ClearShake();
        int steps = 0;
        while (Alive(shot) && steps < 400)
        {
            const double x = RealOf(shot, "x"), y = RealOf(shot, "y");
            Step();
            ++steps;
            // On its last step the shot is gone and has no position to read.
            if (!Alive(shot)) break;
            EXPECT_NEAR(RealOf(shot, "x"), x + 6 * Sin360(c.heading), 1e-9);
            EXPECT_NEAR(RealOf(shot, "y"), y + 6 * Cos360(c.heading), 1e-9);
            EXPECT_EQ(RealOf(shot, "image_angle"), c.heading + 90);
        }
        EXPECT_FALSE(Alive(shot));
        if (c.steps)
        {
            EXPECT_EQ(steps, c.steps);
        }
        const std::vector<GameHarnessCall> rings = Made("white_ring");
        EXPECT_EQ(rings.size(), c.ring ? 1u : 0u);
        if (c.ring)
        {
            EXPECT_EQ(rings[0].args[2].real, 0);
            const std::vector<int32_t> live = Instances("white_ring");
            ASSERT_EQ(live.size(), 1u);
            // 65280 is 255 * 256: the green byte full, red and blue empty.
            EXPECT_EQ(RealOf(live[0], "color"), 65280);
            EXPECT_GT(Shake(), 0);
            // A ring left alive would make the next case count two.
            harness.Destroy(live[0]);
        }
    }
}
} // namespace
#endif
