// The defeat of boss 0_3a in the test hall: its history of 16 steps with the afterimages and
// the three pairs of wings it draws from it (the entries still at their start value drawn as
// they stand), the fall always facing the player with the wings turning, the dialogue, the
// break-up into mist, snow and sparkles after which nothing of it is drawn, and the flight to
// the arena's upper centre that leaves the reward and hands the controls back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double DESTROY3A_DEPTH = 40;

class Destroy3aStage : public DefeatStage
{
  protected:
    void SetUp() override { BootDefeat(); }

    // One frame, noting the object's shown position after it.
    void StepNoting(int32_t defeat)
    {
        Step();
        xs[harness.Frame()] = RealOf(defeat, "x");
        ys[harness.Frame()] = RealOf(defeat, "y");
    }
    // The draw_sprite_ext calls of the frame with the sprite.
    std::vector<GameHarnessCall> DrawsOf(double sprite, int64_t frame)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
            if (call.args.at(0).real == sprite) draws.push_back(call);
        return draws;
    }
    // The number of entries of the horizontal history.
    double Length(int32_t defeat)
    {
        CInstance* self = Instance_FindByID(defeat);
        return Game_Call(self, self, FN_array_length_1d, Game_Var(self, VAR_afterarray_x)).Real();
    }
    std::map<int64_t, double> xs, ys;
};

TEST_F(Destroy3aStage, ItDrawsItsAfterimagesAndWingsFromItsLastSixteenSteps)
{
    DefeatHandOver hand;
    hand.depth = DESTROY3A_DEPTH;
    hand.bossRush = 1; // no title to hold the game at step 15
    const int32_t defeat = Defeat("QVdestroy_0_3a", hand);
    EXPECT_EQ(Length(defeat), 1);

    // Three steps: four entries, the high pair of wings turned by the body's own y.
    for (int i = 0; i < 3; ++i)
        StepNoting(defeat);
    EXPECT_EQ(Length(defeat), 4);
    std::vector<GameHarnessCall> high = DrawsOf(671, harness.Frame());
    ASSERT_EQ(high.size(), 2u);
    const double y = ys[harness.Frame()];
    const double hx = xs[harness.Frame() - 2], hy = ys[harness.Frame() - 2];
    EXPECT_EQ(high[0].args[2].real, hx + 12 + 10) << "wing_dir 0 sways it 10 to the right";
    EXPECT_EQ(high[0].args[3].real, hy - 15);
    EXPECT_EQ(high[0].args[1].real, 0);
    EXPECT_EQ(high[0].args[4].real, -1);
    EXPECT_EQ(high[0].args[5].real, -1);
    EXPECT_NEAR(high[0].args[6].real, y, 1e-4);
    EXPECT_EQ(high[1].args[2].real, hx - 12 + 10);
    EXPECT_EQ(high[1].args[1].real, 3);
    EXPECT_NEAR(high[1].args[6].real, -y, 1e-4);
    EXPECT_TRUE(DrawsOf(670, harness.Frame()).empty());

    // Five entries: the afterimage of index 4 is still the start value, drawn as it stands.
    StepNoting(defeat);
    const std::vector<GameHarnessCall> blank = DrawsOf(0, harness.Frame());
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].args[2].real, 0);
    EXPECT_EQ(blank[0].args[3].real, 0);
    EXPECT_EQ(blank[0].args[4].real, 0);
    EXPECT_EQ(blank[0].args[8].real, 0.75);

    // Seven entries: the low pair, and every pair now turns by eight times the last two steps' rise.
    StepNoting(defeat);
    StepNoting(defeat);
    const int64_t seventh = harness.Frame();
    const double tilt = (ys[seventh] - ys[seventh - 2]) * 8;
    const std::vector<GameHarnessCall> low = DrawsOf(671, seventh);
    ASSERT_EQ(low.size(), 4u); // the low pair first, then the high pair
    EXPECT_EQ(low[0].args[5].real, 1);
    EXPECT_EQ(low[0].args[3].real, ys[seventh - 6] + 15);
    EXPECT_NEAR(low[0].args[6].real, tilt, 1e-3);
    EXPECT_NEAR(low[3].args[6].real, -tilt, 1e-3);
    const std::vector<GameHarnessCall> middle = DrawsOf(670, seventh);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[0].args[2].real, xs[seventh - 4] + 20 + 11);

    // Full: sixteen entries at most; the afterimages 12, 8 and 4 steps back, oldest first.
    for (int i = 0; i < 14; ++i)
        StepNoting(defeat);
    EXPECT_EQ(Length(defeat), 16);
    const int64_t full = harness.Frame();
    std::vector<GameHarnessCall> bodies;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", full))
        if (call.args.at(8).real < 1) bodies.push_back(call);
    ASSERT_EQ(bodies.size(), 3u);
    const struct
    {
        int back;
        double alpha;
    } afterimages[] = {{12, 0.25}, {8, 0.5}, {4, 0.75}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(bodies[i].args[0].real, RealOf(defeat, "sprite_index"));
        EXPECT_EQ(bodies[i].args[2].real, xs[full - afterimages[i].back]);
        EXPECT_EQ(bodies[i].args[3].real, ys[full - afterimages[i].back]);
        EXPECT_EQ(bodies[i].args[8].real, afterimages[i].alpha);
    }
}

TEST_F(Destroy3aStage, ItFallsFacingThePlayerBurstsIntoSnowAndFliesUnseenToLeaveTheReward)
{
    harness.Set("scroll", "wall_mode", 1);
    DefeatHandOver hand;
    hand.depth = DESTROY3A_DEPTH;
    hand.x = 1150; // far enough from the arena's centre for the flight to reach its top speed
    const int32_t defeat = Defeat("QVdestroy_0_3a", hand);
    ASSERT_TRUE(ReadUntil([&] { return RealOf(defeat, "drop") == 1; }, 400, "the fall"));
    EXPECT_EQ(RealOf(defeat, "sprite_index"), 675);
    EXPECT_EQ(RealOf(defeat, "image_xscale"), 1);

    // With the player on its right it faces right, and its wings turn a tenth a step.
    SetPlayer("x", 1200);
    Step(5);
    EXPECT_EQ(RealOf(defeat, "image_xscale"), -1);
    EXPECT_NEAR(RealOf(defeat, "wing_dir"), 0.5, 1e-9);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(defeat, "landing") == 1; }, 400, "the landing"));
    EXPECT_GE(RealOf(defeat, "temp_y"), HALL_FLOOR - 52);

    SetPlayer("player_dir", 1);
    ASSERT_TRUE(harness.RunUntil([&] { return BoxMessage() == "#s78"; }, 130, "the dialogue"));
    EXPECT_EQ(RealOf(defeat, "landing_count"), 120);
    EXPECT_EQ(PlayerReal("player_dir"), -1);

    harness.Set("scroll", "scroll_mode", 1);
    ASSERT_TRUE(ReadUntil([&] { return RealOf(defeat, "break_up") == 1; }, 600, "the break-up"));
    const int64_t breakUp = harness.Frame();
    const std::vector<double> sounds = SoundsIn(breakUp);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 194.0), sounds.end());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 9.0), sounds.end());
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(0));
    const std::vector<GameHarnessCall> mist = MadeIn("koveth_after_mist", breakUp);
    ASSERT_EQ(mist.size(), 1u);
    EXPECT_EQ(mist[0].args[2].real, DESTROY3A_DEPTH + 10);
    EXPECT_EQ(harness.Get("koveth_after_mist", "sprite_index").real, 337);
    EXPECT_EQ(MadeIn("brell_snow_par", breakUp).size(), 5u);
    const std::vector<GameHarnessCall> sparkle = MadeIn("brell_star_effect", breakUp);
    ASSERT_EQ(sparkle.size(), 1u) << "the first sparkle comes with the break-up";
    EXPECT_EQ(sparkle[0].args[2].real, DESTROY3A_DEPTH - 5);
    Step();
    EXPECT_TRUE(DrawsOf(671, harness.Frame()).empty()) << "not drawn after the break-up";
    ASSERT_TRUE(CloseBox());

    // The flight gathers speed up to 4 and stops at 112 above the floor at the arena's centre.
    harness.ClearCalls();
    double topSpeed = 0;
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (!Alive(defeat)) return true;
            EXPECT_LE(RealOf(defeat, "set_speed"), 4);
            topSpeed = std::max(topSpeed, RealOf(defeat, "set_speed"));
            return false;
        },
        600, "the arrival"));
    EXPECT_NEAR(topSpeed, 4, 1e-9);
    const int64_t arrival = harness.Frame();
    const std::vector<GameHarnessCall> reward = MadeIn("QVitem_0_95", arrival);
    ASSERT_EQ(reward.size(), 1u);
    EXPECT_EQ(reward[0].args[0].real, (672 + 1248) / 2);
    EXPECT_EQ(reward[0].args[1].real, HALL_FLOOR - 112);
    EXPECT_EQ(MadeIn("koveth_after_mist", arrival).size(), 1u);
    const std::vector<double> last = SoundsIn(arrival);
    EXPECT_NE(std::find(last.begin(), last.end(), 197.0), last.end());
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm05"));
    EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(0));
    std::vector<int64_t> sparkles = MadeFrames("brell_star_effect");
    ASSERT_GE(sparkles.size(), 2u);
    for (size_t i = 1; i < sparkles.size(); ++i)
        EXPECT_EQ(sparkles[i] - sparkles[i - 1], 6);
}
} // namespace
#endif
