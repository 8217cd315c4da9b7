// The breakable figure on the test stage: its record and its facing by placement column, a
// knife breaking it into six shards and a spirit with everything that comes with that (and
// nothing of the death chain), once only, in a time stop but not while paused, far off
// undrawn but still breaking, and a frame that never animates.
#include <cmath>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double FIGURE_X = 1000, FIGURE_Y = 944;
constexpr double FIGURE_OWN_SPRITE = 950;

class FigureStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    int32_t Figure(double x = FIGURE_X, double y = FIGURE_Y) { return harness.Create("QVenemy_0_07", x, y, 500); }
    // Whether the figure's body was drawn in the frames recorded.
    bool FigureDrawn()
    {
        return !CallsWith("draw_sprite_ext", FIGURE_OWN_SPRITE).empty();
    }
};

TEST_F(FigureStage, TheCreateSetsItsRecordAndItsFacingByItsPlacementColumn)
{
    struct
    {
        double x, facing;
    } const cases[] = {{64, 1}, {32, -1}, {96, -1}, {0, 1}, {FIGURE_X, -1}, {1056, -1}, {1024, 1}};
    for (const auto& c : cases)
    {
        const int32_t figure = Figure(c.x);
        EXPECT_EQ(RealOf(figure, "first_dir"), c.facing) << c.x;
        EXPECT_EQ(RealOf(figure, "image_xscale"), c.facing) << c.x;
        harness.Destroy(figure);
    }
    const int32_t figure = Figure();
    struct
    {
        const char* variable;
        double value;
    } const values[] = {
        {"enemy_hp", 2},     {"enemy_id", 7},      {"enemy_atk", 10},       {"experience", 2},
        {"invincible", 1},   {"damage_flash", 0},  {"dmage_shockwave", 0},  {"image_index", 0},
        {"crash", 0},        {"image_blend", 16777215},
    };
    for (const auto& v : values)
        EXPECT_EQ(RealOf(figure, v.variable), v.value) << v.variable;
    const double mp = RealOf(figure, "enemy_mp");
    EXPECT_GE(mp, 5);
    EXPECT_LT(mp, 6.2);
}

TEST_F(FigureStage, AKnifeBreaksItIntoSixShardsAndASpiritOnceAndItStaysAsABrokenShell)
{
    const int32_t figure = Figure();
    Step();
    const double depth = RealOf(figure, "depth");
    EXPECT_EQ(depth, PlayerReal("depth") + 10);
    harness.Set("scroll", "vertical_shake", 0);
    const double experience = GlobalReal("experience");
    harness.ClearCalls();
    const int32_t knife = harness.Create("player_bullet", FIGURE_X - 10, FIGURE_Y);
    SetOf(knife, "dir", 0);
    int steps = 0;
    while (RealOf(figure, "crash") == 0 && steps < 5)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(figure, "crash"), 1);
    EXPECT_LE(RealOf(figure, "enemy_hp"), 0);
    EXPECT_TRUE(Alive(figure)) << "it does not vanish";
    EXPECT_EQ(RealOf(figure, "image_index"), 1);
    EXPECT_EQ(RealOf(figure, "invincible"), 2);

    const std::vector<GameHarnessCall> shards = Made("sigaraki_hahen_ob");
    ASSERT_EQ(shards.size(), 6u);
    for (const GameHarnessCall& shard : shards)
    {
        EXPECT_EQ(shard.args[0].real, FIGURE_X);
        EXPECT_EQ(shard.args[1].real, FIGURE_Y);
        EXPECT_EQ(shard.args[2].real, 0);
    }
    const std::vector<GameHarnessCall> spirits = Made("QVenemy_0_00");
    ASSERT_EQ(spirits.size(), 1u);
    EXPECT_EQ(spirits[0].args[0].real, FIGURE_X);
    EXPECT_EQ(spirits[0].args[1].real, FIGURE_Y);
    EXPECT_EQ(spirits[0].args[2].real, depth - 1) << "one depth in front of it";
    const int32_t spirit = static_cast<int32_t>(spirits[0].result.real);
    EXPECT_EQ(RealOf(spirit, "invincible"), 2);

    EXPECT_EQ(SoundFrames(102).size(), 1u);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_15"), GameHarnessValue(1));
    const double shake = harness.Get("scroll", "vertical_shake").real;
    EXPECT_TRUE(shake == 3 || std::abs(shake + 2.55) < 1e-9) << shake;
    EXPECT_EQ(GlobalReal("experience"), experience + 2);
    for (const char* none : {"bomb_maker", "juel", "mini_status"})
        EXPECT_TRUE(Made(none).empty()) << none;

    // Later knives pass the shell; nothing breaks again.
    for (int i = 0; i < 3; ++i)
    {
        const int32_t more = harness.Create("player_bullet", FIGURE_X - 10, FIGURE_Y);
        SetOf(more, "dir", 0);
        Step(2);
    }
    Step(10);
    EXPECT_EQ(Made("sigaraki_hahen_ob").size(), 6u);
    EXPECT_EQ(Made("QVenemy_0_00").size(), 1u);
    EXPECT_EQ(SoundFrames(102).size(), 1u);
    EXPECT_EQ(GlobalReal("experience"), experience + 2);
    EXPECT_EQ(RealOf(figure, "image_index"), 1);
    EXPECT_TRUE(Alive(figure));
    EXPECT_EQ(RealOf(spirit, "invincible"), 0) << "the spirit's own count freed it";
}

TEST_F(FigureStage, ItBreaksInATimeStopButNotWhilePaused)
{
    const int32_t stopped = Figure();
    Step();
    SetPlayer("pause", 1);
    SetOf(stopped, "enemy_hp", 0);
    Step();
    EXPECT_EQ(RealOf(stopped, "crash"), 1) << "time stopped";
    SetPlayer("pause", 0);

    const int32_t paused = Figure(FIGURE_X + 64);
    Step();
    TapPause();
    SetOf(paused, "enemy_hp", 0);
    Step(3);
    EXPECT_EQ(RealOf(paused, "crash"), 0) << "paused";
    TapPause();
    Step();
    EXPECT_EQ(RealOf(paused, "crash"), 1) << "resumed";
}

TEST_F(FigureStage, FarOffItIsNotDrawnButStillBreaks)
{
    struct
    {
        double x;
        bool drawn;
    } const cases[] = {{FIGURE_X, true}, {STAGE_VIEW_X - 200, false}, {STAGE_VIEW_X - 400, false}};
    for (const auto& c : cases)
    {
        const int32_t figure = Figure(c.x);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(FigureDrawn(), c.drawn) << c.x;
        SetOf(figure, "enemy_hp", 0);
        Step();
        EXPECT_EQ(RealOf(figure, "crash"), 1) << c.x;
        harness.Destroy(figure);
    }
}

TEST_F(FigureStage, ItsFrameNeverAnimatesEvenInSlowMotion)
{
    // Past the stage's first steps, whose resumed gates give a new instance's animation
    // speed back.
    Step(3);
    const int32_t figure = Figure();
    harness.SetGlobal("slow_speed", 0.5);
    // The animation advances once before its first Step stops it; the whole frame shows.
    Step();
    const double index = RealOf(figure, "image_index");
    EXPECT_LT(index, 1);
    for (int step = 0; step < 10; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(figure, "image_index"), index) << step;
        ASSERT_EQ(RealOf(figure, "image_speed"), 0) << step;
    }
    harness.SetGlobal("slow_speed", 1);
}
} // namespace
#endif
