// The second stage's flash cameras on the test stage: their records, facing their own sides,
// the wait counted only once in the view, the glow from the cycle's first count, the flash fired
// 119 steps later just ahead with the camera's facing and its sound, the cycle's end with the
// next wait set back, and the glow drawn mirrored ahead of the body, pulsing.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Drives a pair of mirrored cameras through the harness one step at a time, comparing their
// variables and the engine calls they make with exact frame numbers. The fixture clears the
// stage's placed enemies first, then each test creates its own cameras at a fixed spot and
// destroys them before the next side is tried. Tests overwrite the wait variables to bring a cycle
// near or keep it out of reach. Draw, blend and sound checks rely on calls being cleared
// beforehand or filtered to the current frame.
constexpr double CAMERA_LOOK = 622, CAMERA_GLOW = 644;
constexpr double CAMERA_FLASH_SOUND = 181;
constexpr double CAMERA_X = 900, CAMERA_Y = 950;

class CameraStage : public LeaperStage
{
  protected:
    void SetUp() override
    {
        BootHud({"instance_create_depth", "audio_play_sound", "draw_sprite_ext", "gpu_set_blendmode",
                 "gpu_set_fog"});
        RemovePlacedEnemies();
        Step();
    }
};

struct CameraSide
{
    const char* object;
    // Expected value of both dir and image_xscale. 1 points towards smaller x, since offsets ahead
    // are subtracted: the flash appears at 900 - 11 = 889 for 1 and at 911 for -1.
    double facing;
};
const CameraSide CAMERA_SIDES[] = {{"QVenemy_0_2cl", 1}, {"QVenemy_0_2cr", -1}};

TEST_F(CameraStage, EachTwinsRecordFacesItsOwnSide)
{
    for (const CameraSide& side : CAMERA_SIDES)
    {
        SCOPED_TRACE(side.object);
        const int32_t camera = harness.Create(side.object, CAMERA_X, CAMERA_Y, 500);
        struct
        {
            const char* variable;
            double value;
        } const cases[] = {
            {"enemy_hp", 85},     {"enemy_atk", 15},      {"experience", 7},       {"invincible", 0},
            {"dir", side.facing}, {"stand", CAMERA_LOOK}, {"attack", CAMERA_LOOK}, {"chage", 0},
            {"chage_count", 0},   {"attack_on", 0},       {"attack_count", 0},     {"left_dash", 0},
            {"gravity_P", 0.25},
        };
        for (const auto& c : cases)
            EXPECT_EQ(RealOf(camera, c.variable), c.value) << c.variable;
        // The magic value is checked as a range, unlike the exact values in the table.
        EXPECT_GE(RealOf(camera, "enemy_mp"), 6);
        EXPECT_LE(RealOf(camera, "enemy_mp"), 7.2);
        Step();
        EXPECT_EQ(RealOf(camera, "image_xscale"), side.facing);
        // Height must hold even though gravity_P is 0.25 in the record.
        EXPECT_EQ(RealOf(camera, "y"), CAMERA_Y) << "no gravity";
        harness.Destroy(camera);
    }
}

TEST_F(CameraStage, ItGlowsFromTheCyclesStartAndFiresItsFlashAheadOf119StepsLater)
{
    for (const CameraSide& side : CAMERA_SIDES)
    {
        SCOPED_TRACE(side.object);
        harness.ClearCalls();
        const int32_t camera = harness.Create(side.object, CAMERA_X, CAMERA_Y, 500);
        // Fixes the random part of the wait. The cycle starts when system_count reaches 60 +
        // system_random, here 67, so 66 steps must leave it idle.
        SetOf(camera, "system_random", 7);
        Step(66);
        EXPECT_EQ(RealOf(camera, "system_count"), 66);
        EXPECT_EQ(RealOf(camera, "attack_on"), 0);
        Step();
        EXPECT_EQ(RealOf(camera, "attack_on"), 1);
        EXPECT_EQ(RealOf(camera, "attack_count"), 1);
        EXPECT_EQ(RealOf(camera, "chage"), 1);
        EXPECT_EQ(RealOf(camera, "chage_count"), 1);
        // This frame already has chage_count at 1, so the flash 119 steps later coincides with a
        // count of 120.
        const int64_t glowFrom = harness.Frame();
        Step(118);
        EXPECT_TRUE(Made("camera_bullet").empty());
        EXPECT_EQ(RealOf(camera, "system_count"), 67) << "the wait stands while the cycle runs";
        Step();
        const std::vector<GameHarnessCall> flashes = Made("camera_bullet");
        // Stops the test here if the count differs, because the checks below index the first
        // element.
        ASSERT_EQ(flashes.size(), 1u);
        EXPECT_EQ(flashes[0].frame, glowFrom + 119);
        EXPECT_EQ(flashes[0].args[0].real, CAMERA_X - 11 * side.facing);
        EXPECT_EQ(flashes[0].args[1].real, CAMERA_Y - 2);
        EXPECT_EQ(flashes[0].args[2].real, 400);
        // The creation call's result is the new instance's id, which lets the flash itself be
        // inspected.
        EXPECT_EQ(RealOf(static_cast<int32_t>(flashes[0].result.real), "image_xscale"), side.facing);
        EXPECT_EQ(SoundFrames(CAMERA_FLASH_SOUND), std::vector<int64_t>{glowFrom + 119});
        EXPECT_EQ(RealOf(camera, "chage"), 0);
        EXPECT_EQ(RealOf(camera, "chage_count"), 120);
        EXPECT_EQ(RealOf(camera, "sprite_index"), CAMERA_LOOK);
        Step(20);
        EXPECT_EQ(RealOf(camera, "attack_on"), 0);
        EXPECT_EQ(RealOf(camera, "attack_count"), 0);
        // The wait restarts from a whole number between -60 and 0, so the next cycle is delayed by
        // up to 60 further steps.
        const double setBack = RealOf(camera, "system_count");
        EXPECT_EQ(setBack, std::nearbyint(setBack));
        EXPECT_LE(setBack, 0);
        EXPECT_GE(setBack, -60);
        harness.Destroy(camera);
        // Flashes outlive their camera, so they are removed before the other side runs.
        for (int32_t flash : Instances("camera_bullet"))
            harness.Destroy(flash);
    }
}

TEST_F(CameraStage, TheGlowIsDrawnAdditiveMirroredAheadOfTheBodyAndPulses)
{
    for (const CameraSide& side : CAMERA_SIDES)
    {
        SCOPED_TRACE(side.object);
        const int32_t camera = harness.Create(side.object, CAMERA_X, CAMERA_Y, 500);
        SetOf(camera, "system_random", 0);
        // One short of the threshold of 60 with no random part: the first of the three steps below
        // starts the cycle, and the third brings chage_count to 3.
        SetOf(camera, "system_count", 59);
        harness.ClearCalls();
        Step(3);
        ASSERT_EQ(RealOf(camera, "chage_count"), 3);
        std::vector<GameHarnessCall> glows, blends;
        // Calls from all three steps are recorded, so only the latest frame's glow is kept.
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && call.args[0].real == CAMERA_GLOW) glows.push_back(call);
        ASSERT_EQ(glows.size(), 1u);
        // 873 for a facing of 1 and 927 for -1.
        EXPECT_EQ(glows[0].args[2].real, CAMERA_X - 27 * side.facing);
        EXPECT_EQ(glows[0].args[3].real, CAMERA_Y - 2);
        EXPECT_EQ(glows[0].args[4].real, -side.facing);
        // Argument 8 is the alpha. The pulse advances 45 degrees a count, so count 3 gives 0.5 *
        // sin(135 degrees), about 0.354.
        EXPECT_NEAR(glows[0].args[8].real, 0.5 * std::sin(45 * 3 * 0.0174532925199433), 1e-6);
        // Additive for the glow alone, after the body.
        std::vector<double> modes;
        for (const GameHarnessCall& call : harness.Calls("gpu_set_blendmode"))
            if (call.frame == harness.Frame()) modes.push_back(call.args[0].real);
        // 1 is additive and 0 is normal blending. The exact match also requires that nothing else
        // changes the mode in this frame.
        EXPECT_EQ(modes, (std::vector<double>{1, 0}));
        harness.Destroy(camera);
    }
}

TEST_F(CameraStage, OneNotYetSeenDoesNotCountAndOneSeenKeepsCountingBesideTheView)
{
    // Left of the view (inside the stage's wall), within the half-view margin.
    const int32_t unseen = harness.Create("QVenemy_0_2cl", 600, CAMERA_Y, 500);
    const int32_t seen = harness.Create("QVenemy_0_2cl", CAMERA_X, CAMERA_Y, 500);
    // Puts the threshold at 1060, so no cycle can start and freeze system_count during these ten
    // steps.
    SetOf(unseen, "system_random", 1000);
    SetOf(seen, "system_random", 1000);
    Step(5);
    // Moved out of the view after five counted steps. frame_on stays 1, so the count still reaches
    // 10.
    SetOf(seen, "x", 600);
    Step(5);
    EXPECT_EQ(RealOf(unseen, "frame_on"), 0);
    EXPECT_EQ(RealOf(unseen, "system_count"), 0);
    EXPECT_EQ(RealOf(seen, "frame_on"), 1);
    EXPECT_EQ(RealOf(seen, "system_count"), 10);
}
} // namespace
#endif
