// The raccoon-dog's firework shot on the test stage: its record, the straight flight with its
// fuse, the triggers (the player, a solid point, the view's edges, with no HUD the left edge at
// 0), the burst's sounds, shake and 81 sparks of its colour in ten rings, and the flash that
// grows, fades and ends 49 steps after the burst.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double FIREWORK_FUSE = 183, FIREWORK_BURST = 130;
constexpr double FIREWORK_FLASH = 646;
constexpr double FIREWORK_COLOUR = 241 + 82 * 256 + 82 * 65536.0;
// Open air over the lower floor. The view's edges (640 and 1280) lie in the stage's side walls,
// so the edge tests move the left edge the HUD recorded in its last Draw, before the shot's step.
constexpr double FIREWORK_AIR_X = 900, FIREWORK_AIR_Y = 880;

class FireworkStage : public LeaperStage
{
  protected:
    void SetUp() override
    {
        BootHud({"instance_create_depth", "audio_play_sound", "audio_stop_sound"});
        RemovePlacedEnemies();
        Step();
    }
    // A shot as the raccoon-dog leaves it: heading and colour set after its Create.
    int32_t Shot(double x, double y, double heading)
    {
        const int32_t shot = harness.Create("QVenemy_0_2i", x, y, 400);
        SetOf(shot, "set_dir", heading);
        SetOf(shot, "image_blend", FIREWORK_COLOUR);
        return shot;
    }
};

TEST_F(FireworkStage, ItsRecordIsASmallEnemysWithItsFuseUnlit)
{
    const int32_t shot = harness.Create("QVenemy_0_2i", FIREWORK_AIR_X, FIREWORK_AIR_Y, 400);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 1},  {"enemy_atk", 38},   {"experience", 0},   {"invincible", 3},         {"set_dir", 0},
        {"hanabi_on", 0}, {"hanabi_count", 0}, {"first_sound", -1}, {"image_blend", 16777215},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
    EXPECT_GE(RealOf(shot, "enemy_mp"), 8);
    EXPECT_LE(RealOf(shot, "enemy_mp"), 9);
}

TEST_F(FireworkStage, ItFliesSevenAStepPointingAlongItsFlightWithOneFuseSound)
{
    struct
    {
        double heading, dx, angle;
    } const cases[] = {{-90, -7, 0}, {90, 7, 180}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.heading);
        harness.ClearCalls();
        const int32_t shot = Shot(FIREWORK_AIR_X, FIREWORK_AIR_Y, c.heading);
        for (int s = 1; s <= 3; ++s)
        {
            Step();
            EXPECT_NEAR(RealOf(shot, "x"), FIREWORK_AIR_X + c.dx * s, 1e-9);
            EXPECT_NEAR(RealOf(shot, "y"), FIREWORK_AIR_Y, 1e-9);
            EXPECT_EQ(RealOf(shot, "image_angle"), c.angle);
        }
        EXPECT_EQ(SoundFrames(FIREWORK_FUSE).size(), 1u);
        EXPECT_EQ(RealOf(shot, "hanabi_on"), 0);
        harness.Destroy(shot);
    }
}

TEST_F(FireworkStage, AtTheViewsEdgeItBurstsStoppingTheFuseIntoEightyOneSparksInTenRings)
{
    constexpr double EDGE = FIREWORK_AIR_X - 63, BURST_X = EDGE;
    const int32_t shot = Shot(FIREWORK_AIR_X, FIREWORK_AIR_Y, -90);
    SetHud("xx", EDGE);
    Step();
    const GameHarnessValue fuse = Of(shot, "first_sound");
    for (int s = 0; s < 7; ++s)
    {
        SetHud("xx", EDGE);
        Step();
    }
    ASSERT_EQ(RealOf(shot, "hanabi_on"), 0);
    harness.ClearCalls();
    harness.Set("scroll", "vertical_shake", 0);
    SetHud("xx", EDGE);
    Step(); // the ninth stride reaches the edge
    const int64_t burst = harness.Frame();
    EXPECT_EQ(RealOf(shot, "hanabi_on"), 1);
    EXPECT_EQ(CallsWith("audio_stop_sound", fuse.real).size(), 1u);
    EXPECT_EQ(SoundFrames(FIREWORK_BURST), std::vector<int64_t>{burst});
    EXPECT_TRUE(SoundFrames(FIREWORK_FUSE).empty()) << "the fuse is not lit again";
    EXPECT_GT(std::fabs(harness.Get("scroll", "vertical_shake").real), 5);

    // The rings: speeds 11 down to 2, their counts, first headings and steps.
    struct Ring
    {
        int count;
        double first, step;
    };
    const Ring rings[] = {{36, 0, 10}, {13, 0, 28},  {8, 4, 46},   {6, 12, 64},  {4, 36, 82},
                          {4, 4, 100}, {3, 44, 118}, {3, 38, 136}, {2, 86, 154}, {2, 34, 172}};
    const std::vector<GameHarnessCall> sparks = Made("hanabi");
    ASSERT_EQ(sparks.size(), 81u);
    std::vector<int32_t> ids = Instances("hanabi");
    ASSERT_EQ(ids.size(), 81u);
    size_t k = 0;
    for (int r = 0; r < 10; ++r)
        for (int i = 0; i < rings[r].count; ++i, ++k)
        {
            SCOPED_TRACE(testing::Message() << "ring " << r << " spark " << i);
            EXPECT_NEAR(sparks[k].args[0].real, BURST_X, 1e-9);
            EXPECT_EQ(sparks[k].args[2].real, 400);
            EXPECT_EQ(RealOf(ids[k], "set_speed"), 11 - r);
            EXPECT_EQ(RealOf(ids[k], "set_dir"), std::fmod(rings[r].first + rings[r].step * i, 360));
            EXPECT_EQ(RealOf(ids[k], "image_blend"), FIREWORK_COLOUR);
        }

    // The flash grows to 19 x 0.15, then fades over 30 steps; the shot is gone at count 50.
    EXPECT_EQ(RealOf(shot, "sprite_index"), FIREWORK_FLASH);
    EXPECT_NEAR(RealOf(shot, "image_xscale"), 0.15, 1e-6);
    EXPECT_NEAR(RealOf(shot, "x"), BURST_X, 1e-9) << "it flies no more";
    Step(18);
    EXPECT_NEAR(RealOf(shot, "image_yscale"), 19 * 0.15, 1e-6);
    EXPECT_EQ(RealOf(shot, "image_alpha"), 1);
    Step();
    EXPECT_NEAR(RealOf(shot, "image_alpha"), 30 * 0.0333333333333333, 1e-6);
    Step(29);
    EXPECT_TRUE(Alive(shot));
    EXPECT_NEAR(RealOf(shot, "image_alpha"), 0.0333333333333333, 1e-6);
    Step();
    EXPECT_FALSE(Alive(shot));
    EXPECT_EQ(harness.Frame() - burst, 49);
    EXPECT_EQ(Instances("hanabi").size(), 81u);
}

TEST_F(FireworkStage, ItBurstsOnThePlayerOnASolidPointAndBeyondTheEdgesAndAtOnceTheFuseComesAfterTheBurst)
{
    const double px = PlayerReal("x"), py = PlayerReal("y");
    struct
    {
        const char* what;
        double x, y, heading;
        double edge; // the left edge the HUD recorded (-1: as it drew it)
        bool noHud;
    } const cases[] = {
        {"the player", px + 7, py - 16, -90, -1, false},
        {"the floor", FIREWORK_AIR_X, 992, 0, -1, false},
        {"at the left edge", FIREWORK_AIR_X, FIREWORK_AIR_Y, -90, FIREWORK_AIR_X - 7, false},
        {"at the right edge", FIREWORK_AIR_X, FIREWORK_AIR_Y, 90, FIREWORK_AIR_X + 7 - 640, false},
        {"no HUD: the left edge at 0", FIREWORK_AIR_X, FIREWORK_AIR_Y, 90, -1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.noHud) harness.Destroy(harness.FirstInstance("gauge"));
        harness.ClearCalls();
        const int32_t shot = Shot(c.x, c.y, c.heading);
        if (c.edge >= 0) SetHud("xx", c.edge);
        Step();
        EXPECT_EQ(RealOf(shot, "hanabi_on"), 1);
        EXPECT_EQ(Made("hanabi").size(), 81u);
        std::vector<GameHarnessCall> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.args[0].real == FIREWORK_BURST || call.args[0].real == FIREWORK_FUSE)
                sounds.push_back(call);
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_EQ(sounds[0].args[0].real, FIREWORK_BURST);
        EXPECT_EQ(sounds[1].args[0].real, FIREWORK_FUSE);
        EXPECT_TRUE(CallsWith("audio_stop_sound", RealOf(shot, "first_sound")).empty());
        harness.Destroy(shot);
        for (int32_t spark : Instances("hanabi"))
            harness.Destroy(spark);
    }
}

TEST_F(FireworkStage, FarBeyondTheViewItIsDestroyedEvenWhileBursting)
{
    const int32_t shot = Shot(FIREWORK_AIR_X, 992, 0);
    Step();
    ASSERT_EQ(RealOf(shot, "hanabi_on"), 1);
    SetOf(shot, "x", 640 - 64 - 40);
    Step();
    EXPECT_FALSE(Alive(shot));
    EXPECT_EQ(Instances("hanabi").size(), 81u);
}
} // namespace
#endif
