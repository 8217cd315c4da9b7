// The defeat of boss 0_46 in the test hall, from a death close to the arena's left edge: held
// 96 pixels inside the arena, the fall drifting away from the side it faces and the landing on
// the floor, the first dialogue with the event track, the scene's particles, sounds and the fade
// of the whole view, the second dialogue with its marker, the dissolve from the top down with
// its eleven bats, and the last dialogue that closes the fight.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Destroy46Stage : public DefeatStage
{
  protected:
    void SetUp() override { BootDefeat(); }
    // Runs frames (boxes read through) until the object's variable holds the value.
    bool RunToValue(int32_t defeat, const char* variable, double value, int64_t budget)
    {
        return ReadUntil([&] { return RealOf(defeat, variable) == value; }, budget, variable);
    }
    // The rectangles of this frame that cover the view from its corner (x, y).
    int Covers(double x, double y)
    {
        int covers = 0;
        for (const GameHarnessCall& call : CallsIn("draw_rectangle", harness.Frame()))
            if (call.args.size() == 5 && call.args[0].real == x && call.args[1].real == y &&
                call.args[2].real == x + 640 && call.args[3].real == y + 360 && call.args[4].real == 0)
                ++covers;
        return covers;
    }
    // Runs frames without reading until the variable holds the value.
    bool WaitForValue(int32_t defeat, const char* variable, double value, int64_t budget)
    {
        return harness.RunUntil([&] { return RealOf(defeat, variable) == value; }, budget, variable);
    }
};

TEST_F(Destroy46Stage, ItLandsTalksFadesTheViewDissolvesIntoBatsAndClosesTheFight)
{
    harness.Set("scroll", "wall_mode", 1);
    harness.Set("scroll", "scroll_mode", 1);
    DefeatHandOver hand;
    hand.x = 700;
    hand.depth = PlayerReal("depth") + 10;
    hand.xscale = -1;
    const int32_t defeat = Defeat("QVdestroy_0_46", hand);
    Step();
    EXPECT_EQ(RealOf(defeat, "x"), 672 + 96) << "held 96 pixels inside the arena";

    ASSERT_TRUE(RunToValue(defeat, "drop", 1, 400));
    EXPECT_EQ(RealOf(defeat, "count"), 295);
    EXPECT_EQ(LastAchievement(), "morvane_06");
    EXPECT_EQ(RealOf(defeat, "sprite_index"), 456);
    EXPECT_EQ(RealOf(defeat, "image_xscale"), 1) << "the player is on its left";
    const double x0 = RealOf(defeat, "x"), y0 = RealOf(defeat, "y");
    Step();
    EXPECT_EQ(RealOf(defeat, "x"), x0 + 3) << "it drifts away from the side it faces";
    EXPECT_NEAR(RealOf(defeat, "y"), y0 - 3.7, 1e-4);

    ASSERT_TRUE(WaitForValue(defeat, "landing", 1, 200));
    const int64_t landed = harness.Frame();
    const std::vector<double> sounds = SoundsIn(landed);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 14.0), 1);
    EXPECT_EQ(RealOf(defeat, "sprite_index"), 457);
    EXPECT_EQ(RealOf(defeat, "gravity_C"), 0);
    EXPECT_LE(RealOf(defeat, "x"), 1248 - 96);
    const double restY = RealOf(defeat, "y");
    EXPECT_LT(restY + 32, HALL_FLOOR) << "lifted clear of the floor";
    EXPECT_GE(restY + 33, HALL_FLOOR);
    // The landing plays once (its frames are not restarted), then the resting sprite.
    double frameShown = 0;
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (RealOf(defeat, "sprite_index") == 458) return true;
            EXPECT_GE(RealOf(defeat, "image_index"), frameShown);
            frameShown = RealOf(defeat, "image_index");
            return false;
        },
        20, "the resting sprite"));
    EXPECT_EQ(FramesWith("audio_play_sound", 14), (std::vector<int64_t>{landed}));

    SetPlayer("player_dir", -1);
    ASSERT_TRUE(WaitForValue(defeat, "landing_count", 120, 130));
    EXPECT_EQ(BoxMessage(), "#s37");
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent05"));
    EXPECT_EQ(PlayerReal("player_dir"), 1);

    // The scene's timer starts when the first dialogue ends.
    ASSERT_TRUE(RunToValue(defeat, "ivent00", 1, 600));
    EXPECT_EQ(RealOf(defeat, "ivent01"), 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    ASSERT_TRUE(CloseBox());
    ASSERT_TRUE(WaitForValue(defeat, "ivent01", 100, 120));
    const int64_t burst = harness.Frame();
    const std::vector<GameHarnessCall> particles = MadeIn("particle_straight", burst);
    ASSERT_EQ(particles.size(), 7u);
    const double x = RealOf(defeat, "x"), y = RealOf(defeat, "y");
    EXPECT_EQ(particles[0].args[0].real, x - 16);
    EXPECT_EQ(particles[0].args[1].real, y - 5);
    EXPECT_EQ(particles[0].args[2].real, RealOf(defeat, "depth") - 5);
    for (int32_t particle : Instances("particle_straight"))
    {
        EXPECT_GE(RealOf(particle, "x_velo"), -6);
        EXPECT_LE(RealOf(particle, "x_velo"), -1);
    }
    EXPECT_EQ(RealOf(defeat, "sprite_index"), 460);
    const std::vector<double> burstSounds = SoundsIn(burst);
    EXPECT_EQ(std::count(burstSounds.begin(), burstSounds.end(), 140.0), 1);

    // The fade of the view: in from scene step 150, full from 350, out from 550 to 650.
    const double viewX = HudReal("xx"), viewY = HudReal("yy");
    const struct
    {
        double scene, alpha;
    } fades[] = {{150, 0}, {250, 0.5}, {350, 1}, {549, 1}, {550, 1}, {600, 0.5}, {649, 0.01}};
    for (const auto& fade : fades)
    {
        SCOPED_TRACE(fade.scene);
        ASSERT_TRUE(WaitForValue(defeat, "ivent01", fade.scene, 600));
        EXPECT_EQ(Covers(viewX, viewY), 1);
        const std::vector<GameHarnessCall> alphas = CallsIn("draw_set_alpha", harness.Frame());
        ASSERT_GE(alphas.size(), 2u);
        EXPECT_NEAR(alphas[alphas.size() - 2].args[0].real, fade.alpha, 1e-9);
        EXPECT_EQ(alphas.back().args[0].real, 1);
        if (fade.scene == 150)
        {
            const std::vector<double> fadeSounds = SoundsIn(harness.Frame());
            EXPECT_EQ(std::count(fadeSounds.begin(), fadeSounds.end(), 127.0), 1);
        }
    }
    Step();
    EXPECT_EQ(Covers(viewX, viewY), 0);

    // Scene step 750: the second dialogue, the marker between the player and the body.
    ASSERT_TRUE(WaitForValue(defeat, "ivent01", 750, 120));
    EXPECT_EQ(BoxMessage(), "#s38");
    const std::vector<GameHarnessCall> marker = MadeIn("mark00", harness.Frame());
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_EQ(marker[0].args[1].real, y - 96);
    EXPECT_EQ(RealOf(defeat, "sprite_index"), 458);

    // Its end starts the dissolve: half a row a step, a bat as the rows reach its place.
    ASSERT_TRUE(RunToValue(defeat, "break_up", 1, 600));
    const int64_t dissolve = harness.Frame();
    const std::vector<double> dissolveSounds = SoundsIn(dissolve);
    EXPECT_EQ(std::count(dissolveSounds.begin(), dissolveSounds.end(), 136.0), 1);
    ASSERT_TRUE(CloseBox());
    ASSERT_TRUE(WaitForValue(defeat, "out_true", 1, 200));
    const std::vector<GameHarnessCall> bats = Made("drusk_bat_end");
    ASSERT_EQ(bats.size(), 11u);
    EXPECT_EQ(bats[0].frame, dissolve);
    EXPECT_EQ(bats[10].frame, dissolve + 95);
    const double offsets[][2] = {{0, -20}, {-9, -14}, {4, -9},   {15, -2}, {-3, 2}, {-3, 9},
                                 {18, 10}, {24, 17},  {-11, 18}, {9, 22},  {-4, 28}};
    for (size_t i = 0; i < bats.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(bats[i].args[0].real, x + offsets[i][0]);
        EXPECT_EQ(bats[i].args[1].real, y + offsets[i][1]);
    }
    std::vector<double> colours;
    for (int32_t bat : Instances("drusk_bat_end"))
        colours.push_back(RealOf(bat, "color"));
    EXPECT_EQ(colours, (std::vector<double>{0, 0, 2, 1, 0, 0, 1, 1, 0, 0, 0}));
    EXPECT_EQ(RealOf(defeat, "ivent02"), 64);
    const std::vector<GameHarnessCall> parts = CallsIn("draw_sprite_part_ext", harness.Frame());
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].args[3].real, 64);
    EXPECT_EQ(parts[0].args[6].real, x - 64);
    EXPECT_EQ(parts[0].args[7].real, y - 32 + 64 + 1);

    // The 61st step after the one that completed the dissolve opens the last dialogue; its end
    // closes the fight.
    Step(59);
    EXPECT_EQ(BoxMessage(), "");
    Step();
    EXPECT_EQ(BoxMessage(), "#s39");
    ASSERT_TRUE(ReadUntil([&] { return !Alive(defeat); }, 600, "the closing"));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm03"));
    EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(0));
    EXPECT_EQ(harness.FirstInstance("mark00"), NOONE);
}
} // namespace
#endif
