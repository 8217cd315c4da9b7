// The right-facing cannon on the test stage: its record, the turn on its first step, the wait
// gauge filling while it waits in the view, the charge with its gauge and the shot to the right
// with its blast and sounds, a cannon that never comes into the view never charging, and a
// defeat in the step its charge ends that still fires.
#include <cmath>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The standing pose is used while waiting, the charge pose for attack counts 1 to 119, and the
// firing pose from 120 until the attack ends at 140.
constexpr double TURRET_STAND = 354, TURRET_CHARGE = 355, TURRET_FIRE = 356;
// The wait gauge is not limited to waiting: it is drawn again during the firing pose, when the
// charge gauge is gone.
constexpr double TURRET_CHARGE_GAUGE = 358, TURRET_WAIT_GAUGE = 359;
constexpr double TURRET_X = 900, TURRET_Y = 960;

// GaugeDrawn looks only at the last frame, so a test has to call it right after the step it wants
// to check.
class TurretStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    int32_t Turret(double x, double y = TURRET_Y) { return harness.Create("QVenemy_0_23r", x, y, 500); }
    // The gauge drawn in the last frame: the sprite and frame of the single draw of either
    // gauge at (x - 4, y - 15), scaled by the facing, upright, white and opaque; {-1, -1} when
    // none was drawn.
    std::vector<double> GaugeDrawn(int32_t turret)
    {
        // Stays at {-1, -1} when neither gauge is drawn, so a hidden gauge can be compared like
        // any other result.
        std::vector<double> found = {-1, -1};
        int draws = 0;
        for (double sprite : {TURRET_CHARGE_GAUGE, TURRET_WAIT_GAUGE})
            for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", sprite))
            {
                if (call.frame != harness.Frame()) continue;
                // Both sprites add to one count, so a frame showing the two gauges together fails
                // the limit of one below, as does one gauge drawn twice.
                ++draws;
                found = {sprite, call.args[1].real};
                EXPECT_EQ(call.args[2].real, RealOf(turret, "x") - 4);
                EXPECT_EQ(call.args[3].real, RealOf(turret, "y") - 15);
                // The scale is compared with the turret's own, so the check holds both before the
                // turn (1) and after it (-1).
                EXPECT_EQ(call.args[4].real, RealOf(turret, "image_xscale"));
                EXPECT_EQ(call.args[5].real, 1);
                EXPECT_EQ(call.args[6].real, 0);
                EXPECT_EQ(call.args[7].real, 16777215);
                EXPECT_EQ(call.args[8].real, 1);
            }
        EXPECT_LE(draws, 1);
        return found;
    }
};

TEST_F(TurretStage, TheCreateSetsItsRecord)
{
    const int32_t turret = Turret(TURRET_X);
    // These are the values before any step. The dir of 1 is still the left-facing one; the first
    // step changes it to -1.
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 85},
        {"enemy_atk", 15},
        {"experience", 3},
        {"invincible", 0},
        {"damage_flash", 0},
        {"flash_count", 0},
        {"dmage_shockwave", 0},
        {"shockwave_count", 0},
        {"image_blend", 16777215},
        {"xsize", 16},
        {"ysize", 48},
        {"hotspot", 8},
        {"count", 0},
        {"frame_on", 0},
        {"system_count", 0},
        {"dir", 1},
        {"stand", TURRET_STAND},
        {"chage", TURRET_CHARGE},
        {"attack", TURRET_FIRE},
        {"attack_on", 0},
        {"attack_count", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(turret, c.variable), c.value) << c.variable;
    const double mp = RealOf(turret, "enemy_mp");
    EXPECT_GE(mp, 6);
    EXPECT_LT(mp, 7.2);
    const double extra = RealOf(turret, "system_random");
    EXPECT_EQ(extra, std::nearbyint(extra));
    EXPECT_GE(extra, 0);
    EXPECT_LE(extra, 15);
    // The expected id is fetched with the same two lookups, layer first and then its tilemap, so
    // the test does not depend on the number the id happens to have.
    EXPECT_EQ(Of(turret, "collision_Tiles"),
              harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})}));
}

TEST_F(TurretStage, ItTurnsRightFillsItsWaitGaugeChargesAndFiresToTheRight)
{
    const int32_t turret = Turret(TURRET_X);
    const double extra = RealOf(turret, "system_random");
    EXPECT_EQ(RealOf(turret, "image_xscale"), 1);
    int waited = 0;
    // The longest wait is 75 steps, so the limit of 100 only ends the loop when the attack never
    // comes; the exact length is checked after it.
    while (RealOf(turret, "attack_on") == 0 && waited < 100)
    {
        harness.ClearCalls();
        Step();
        ++waited;
        EXPECT_EQ(RealOf(turret, "dir"), -1) << waited;
        EXPECT_EQ(RealOf(turret, "image_xscale"), -1) << waited;
        // In the step that starts the attack the charge gauge has already replaced the wait gauge,
        // so the checks for waiting no longer apply.
        if (RealOf(turret, "attack_on") == 1) break;
        EXPECT_EQ(RealOf(turret, "system_count"), waited);
        // The gauge shows half the wait, cut to a whole number, and stops at its last frame: 7
        // steps give 3, 19 give 9, and from 20 on it stays at 9.
        const double gauge = waited < 20 ? std::trunc(waited * 0.5) : 9;
        EXPECT_EQ(GaugeDrawn(turret), (std::vector<double>{TURRET_WAIT_GAUGE, gauge})) << waited;
    }
    ASSERT_EQ(waited, 60 + extra);
    EXPECT_EQ(RealOf(turret, "attack_count"), 1);
    EXPECT_EQ(RealOf(turret, "sprite_index"), TURRET_CHARGE);
    EXPECT_EQ(GaugeDrawn(turret), (std::vector<double>{TURRET_CHARGE_GAUGE, 0}));
    // 1 + 118 = 119, the last count of the charge. The next step makes it 120 and fires.
    Step(118);
    EXPECT_EQ(GaugeDrawn(turret), (std::vector<double>{TURRET_CHARGE_GAUGE, 39}));
    EXPECT_TRUE(Made("QVenemy_0_24").empty());

    Step();
    const int64_t fired = harness.Frame();
    EXPECT_EQ(RealOf(turret, "sprite_index"), TURRET_FIRE);
    std::vector<double> sounds;
    for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
        if (call.frame == fired && (call.args[0].real == 9 || call.args[0].real == 130))
            sounds.push_back(call.args[0].real);
    EXPECT_EQ(sounds, (std::vector<double>{9, 130}));
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_24");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].frame, fired);
    // The muzzle is 51 pixels ahead of the origin on the side the turret faces, so it is added to
    // x here; the blast appears at the same point as the shot.
    EXPECT_EQ(shots[0].args[0].real, TURRET_X + 51);
    EXPECT_EQ(shots[0].args[1].real, TURRET_Y - 3);
    EXPECT_EQ(shots[0].args[2].real, 400);
    EXPECT_EQ(RealOf(static_cast<int32_t>(shots[0].result.real), "set_dir"), 90);
    const std::vector<GameHarnessCall> blasts = Made("big_bomb");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].args[0].real, TURRET_X + 51);
    EXPECT_EQ(blasts[0].args[1].real, TURRET_Y - 3);
    EXPECT_EQ(blasts[0].args[2].real, 100);
    // The wait count is not cleared when the attack begins. It is still well over 20, so the gauge
    // returns at its full frame 9 and not at 0.
    EXPECT_EQ(GaugeDrawn(turret), (std::vector<double>{TURRET_WAIT_GAUGE, 9})) << "the wait count kept";

    // The count goes from 120 to 139 with the attack still on; the next step reaches 140 and ends
    // it.
    Step(19);
    EXPECT_EQ(RealOf(turret, "attack_on"), 1);
    Step();
    EXPECT_EQ(RealOf(turret, "attack_on"), 0);
    EXPECT_EQ(RealOf(turret, "attack_count"), 0);
    EXPECT_EQ(RealOf(turret, "sprite_index"), TURRET_STAND);
    const double rest = RealOf(turret, "system_count");
    EXPECT_EQ(rest, std::nearbyint(rest));
    EXPECT_GE(rest, -60);
    EXPECT_LE(rest, 0);
    // The new wait count is random, from -60 to 0. The gauge is hidden only below 0, so a draw of
    // exactly 0 leaves nothing to check here.
    if (rest < 0)
    {
        EXPECT_EQ(GaugeDrawn(turret), (std::vector<double>{-1, -1})) << "hidden below 0";
    }
    EXPECT_EQ(RealOf(turret, "x"), TURRET_X) << "it never moves";
    // The log was last cleared in the step that began the charge, so this covers the whole attack:
    // one shot and no second one while the firing pose lasts.
    EXPECT_EQ(Made("QVenemy_0_24").size(), 1u);
}

TEST_F(TurretStage, OutsideTheViewItWaitsUntilItHasBeenInsideAndThenKeepsCountingNearIt)
{
    // Its origin 100 pixels right of the view: out of it, but near enough to step.
    const double outside = STAGE_VIEW_X + 640 + 100;
    const int32_t turret = Turret(outside);
    // 100 steps would be enough for any first wait, at most 75, so a count still at 0 shows that
    // the wait has not begun. The dir of -1 shows that the turret does step out here.
    Step(100);
    EXPECT_EQ(RealOf(turret, "dir"), -1);
    EXPECT_EQ(RealOf(turret, "frame_on"), 0);
    EXPECT_EQ(RealOf(turret, "system_count"), 0);
    EXPECT_EQ(RealOf(turret, "attack_on"), 0);
    SetOf(turret, "x", TURRET_X);
    // A single step inside the view sets frame_on and counts at once.
    Step();
    EXPECT_EQ(RealOf(turret, "frame_on"), 1);
    EXPECT_EQ(RealOf(turret, "system_count"), 1);
    SetOf(turret, "x", outside);
    // Back at the same spot where it counted nothing before, it now goes from 1 to 6, because
    // frame_on is still set from the step inside.
    Step(5);
    EXPECT_EQ(RealOf(turret, "frame_on"), 1) << "kept until well past the view";
    EXPECT_EQ(RealOf(turret, "system_count"), 6);
    EXPECT_TRUE(Made("QVenemy_0_24").empty());
}

TEST_F(TurretStage, DefeatedInTheStepItsChargeEndsItStillFiresAndLeavesItsRewards)
{
    const int32_t turret = Turret(TURRET_X);
    while (RealOf(turret, "attack_on") == 0)
        Step();
    // Brings the count to 119, so the step that finds the health at 0 is also the one that reaches
    // 120 and fires.
    Step(118);
    const double experience = GlobalReal("experience");
    SetOf(turret, "enemy_hp", 0);
    Step();
    // The frame is kept because the shot and all the rewards must be made in this very step, not
    // in one of the two that follow.
    const int64_t defeated = harness.Frame();
    EXPECT_FALSE(Alive(turret));
    EXPECT_EQ(MadeIn("QVenemy_0_24", defeated).size(), 1u);
    EXPECT_EQ(MadeIn("bomb_maker", defeated).size(), 1u);
    EXPECT_EQ(MadeIn("mini_status", defeated).size(), 1u);
    EXPECT_EQ(MadeIn("juel", defeated).size(), 4u);
    // The gain is the 3 points of the turret's record, measured against the total read before the
    // defeat.
    EXPECT_EQ(GlobalReal("experience"), experience + 3);
    // The sound is looked for only after two more steps, and must have been played in one frame
    // only.
    Step(2);
    EXPECT_EQ(SoundFrames(16).size(), 1u) << "the defeat sound";
}
} // namespace
#endif
