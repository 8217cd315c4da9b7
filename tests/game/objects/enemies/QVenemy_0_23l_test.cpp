// The fixed cannon on the test stage: its record, the first attack after its idle time with the
// charge pose and its animated effect, the launch to the left (whichever side the player is on)
// with its sounds, shake, shot and explosion, the firing effect until the end, effects drawn
// after the hit's flash, a pause holding the count but not the drawing, an attack that
// finishes off the view, and the whole cycle at half speed in slow motion.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestEnemyStage.h"
#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The body's sprite follows the attack count: the charge pose from count 1, the firing pose from
// 120, and the standing one again once the attack ends at 140.
constexpr double CANNON_STAND = 354, CANNON_CHARGE = 355, CANNON_FIRE = 356;
// The effect is a second sprite drawn besides the body, so the tests find it in the log by these
// numbers and not through the cannon's sprite_index.
constexpr double CANNON_CHARGE_EFFECT = 358, CANNON_FIRE_EFFECT = 359;
// On the player's right, and on her left.
constexpr double CANNON_RIGHT_X = 900, CANNON_LEFT_X = 680, CANNON_Y = 960;
// The view's left edge, from which the off-view test measures how far out to put the cannon.
constexpr double CANNON_VIEW_X = 640;

class CannonStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    int32_t Cannon(double x, double y = CANNON_Y) { return harness.Create("QVenemy_0_23l", x, y, 500); }
    // The draws of an effect sprite in the frame.
    std::vector<GameHarnessCall> EffectDrawsIn(int64_t frame, double sprite)
    {
        // CallsWith is asked for the sprite only, so draws from other frames are dropped here;
        // otherwise a charge of many steps would yield one draw for each of them.
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", sprite))
            if (call.frame == frame) draws.push_back(call);
        return draws;
    }
    // The effect drawn in the last frame: its sprite's single draw at (x - 4, y - 15), unscaled
    // upright and opaque white; its sub-image.
    double EffectFrame(int32_t cannon, double sprite)
    {
        const std::vector<GameHarnessCall> draws = EffectDrawsIn(harness.Frame(), sprite);
        // No draw, or more than one, gives -1, which no expected sub-image equals, so the caller's
        // comparison fails. An ASSERT cannot stand here because it needs a function returning
        // void.
        if (draws.size() != 1) return -1;
        const GameHarnessCall& draw = draws[0];
        EXPECT_EQ(draw.args[2].real, RealOf(cannon, "x") - 4);
        EXPECT_EQ(draw.args[3].real, RealOf(cannon, "y") - 15);
        EXPECT_EQ(draw.args[4].real, 1) << "it faces left";
        EXPECT_EQ(draw.args[5].real, 1);
        EXPECT_EQ(draw.args[6].real, 0);
        EXPECT_EQ(draw.args[7].real, 16777215);
        EXPECT_EQ(draw.args[8].real, 1);
        return draw.args[1].real;
    }
};

// No step is run before the values are read, so they are what creation alone leaves behind.
TEST_F(CannonStage, TheCreateSetsItsRecord)
{
    const int32_t cannon = Cannon(CANNON_RIGHT_X);
    // The names are looked up as strings, so their spelling has to be the object's own, "chage"
    // included.
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 85},        {"enemy_id", 4},     {"enemy_atk", 15},
        {"experience", 3},       {"invincible", 0},   {"count", 0},
        {"frame_on", 0},         {"system_count", 0}, {"dir", 1},
        {"stand", 354},          {"chage", 355},      {"attack", 356},
        {"attack_on", 0},        {"attack_count", 0}, {"image_blend", 16777215},
        {"move_speed", 2},       {"gravity_P", 0.25}, {"gravity_MAX", 8},
        {"player_distance", 64}, {"xsize", 16},       {"ysize", 48},
        {"hotspot", 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(cannon, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(cannon, "enemy_name"), GameHarnessValue("yadokai"));
    // The magic points vary from one cannon to the next, so only their range is checked: 6 is
    // allowed, 7.2 is not.
    const double mp = RealOf(cannon, "enemy_mp");
    EXPECT_GE(mp, 6);
    EXPECT_LT(mp, 7.2);
    // This whole number from 0 to 15 is added to the 60 steps of idle time, so an attack starts 60
    // to 75 steps after creation when the cannon stays in view.
    const double extra = RealOf(cannon, "system_random");
    EXPECT_EQ(extra, std::nearbyint(extra));
    EXPECT_GE(extra, 0);
    EXPECT_LE(extra, 15);
}

// One attack is followed by its count: 1 when the charge begins, 119 on its last step, 120 at the
// launch, 139 on the last firing step, then back to 0. Each jump in steps below is the difference
// between two of these.
TEST_F(CannonStage, ItChargesWithItsEffectThenFiresLeftAtOneTwentyWhicheverSideThePlayerIsOn)
{
    for (double x : {CANNON_RIGHT_X, CANNON_LEFT_X})
    {
        const int32_t cannon = Cannon(x);
        const double extra = RealOf(cannon, "system_random");
        // Both passes share one log. Clearing it keeps the first pass's shot and explosion out of
        // the counts of exactly one in the second.
        harness.ClearCalls();
        EXPECT_EQ(StepsUntilAttack(cannon, 100), 60 + extra) << x;
        EXPECT_GE(60 + extra, 60);
        EXPECT_LE(60 + extra, 75);
        EXPECT_EQ(RealOf(cannon, "attack_count"), 1) << x;
        EXPECT_EQ(RealOf(cannon, "sprite_index"), CANNON_CHARGE) << x;
        EXPECT_EQ(RealOf(cannon, "image_index"), 0) << x;
        EXPECT_EQ(EffectFrame(cannon, CANNON_CHARGE_EFFECT), 0) << x;
        // The count goes from 1 to 31, and 31 * 0.3333 = 10.33, which is cut to sub-image 10.
        Step(30);
        EXPECT_EQ(EffectFrame(cannon, CANNON_CHARGE_EFFECT), 10) << x << ": count 31";
        // 31 + 88 = 119, the last count before the launch; 119 * 0.3333 = 39.66 gives sub-image
        // 39, and no shot may exist yet.
        Step(88);
        ASSERT_EQ(RealOf(cannon, "attack_count"), 119) << x;
        EXPECT_EQ(EffectFrame(cannon, CANNON_CHARGE_EFFECT), 39) << x;
        EXPECT_TRUE(Made("QVenemy_0_24").empty()) << x;

        // Zeroed just before the launch step, so a value found afterwards can only come from that
        // step.
        harness.Set("scroll", "vertical_shake", 0);
        Step();
        const int64_t launch = harness.Frame();
        EXPECT_EQ(RealOf(cannon, "sprite_index"), CANNON_FIRE) << x;
        // Other sounds of the frame are filtered out. Comparing the whole list then checks that
        // both were played, once each, and 9 before 130.
        std::vector<double> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.frame == launch && (call.args[0].real == 9 || call.args[0].real == 130))
                sounds.push_back(call.args[0].real);
        EXPECT_EQ(sounds, (std::vector<double>{9, 130})) << x;
        const double shake = harness.Get("scroll", "vertical_shake").real;
        // Two results are accepted: the full 7, or -5.95, which is 7 with its sign turned and cut
        // to 85 percent. The second is compared with a tolerance because it has no exact binary
        // form.
        EXPECT_TRUE(shake == 7 || std::abs(shake + 5.95) < 1e-9) << shake;
        const std::vector<GameHarnessCall> shots = Made("QVenemy_0_24");
        ASSERT_EQ(shots.size(), 1u) << x;
        EXPECT_EQ(shots[0].args[0].real, x - 51) << x;
        EXPECT_EQ(shots[0].args[1].real, CANNON_Y - 3) << x;
        EXPECT_EQ(shots[0].args[2].real, 400) << x;
        // The logged result of the creating call is the new instance's id, held as a real, so it
        // is cast before it is used to read the shot's variables.
        const int32_t shot = static_cast<int32_t>(shots[0].result.real);
        EXPECT_EQ(RealOf(shot, "set_dir"), 270) << x << ": to the left";
        const std::vector<GameHarnessCall> blasts = Made("big_bomb");
        ASSERT_EQ(blasts.size(), 1u) << x;
        EXPECT_EQ(blasts[0].args[0].real, x - 51) << x;
        EXPECT_EQ(blasts[0].args[1].real, CANNON_Y - 3) << x;
        EXPECT_EQ(blasts[0].args[2].real, 100) << x;
        EXPECT_EQ(EffectFrame(cannon, CANNON_FIRE_EFFECT), 9) << x;
        EXPECT_TRUE(EffectDrawsIn(launch, CANNON_CHARGE_EFFECT).empty()) << x;

        // 120 + 19 = 139, with the attack still on; the single step after it reaches 140, which
        // resets the count and the pose.
        Step(19);
        EXPECT_EQ(RealOf(cannon, "attack_count"), 139) << x;
        EXPECT_EQ(EffectFrame(cannon, CANNON_FIRE_EFFECT), 9) << x;
        Step();
        EXPECT_EQ(RealOf(cannon, "attack_on"), 0) << x;
        EXPECT_EQ(RealOf(cannon, "attack_count"), 0) << x;
        EXPECT_EQ(RealOf(cannon, "sprite_index"), CANNON_STAND) << x;
        EXPECT_TRUE(EffectDrawsIn(harness.Frame(), CANNON_FIRE_EFFECT).empty()) << x;
        // The idle count restarts at a random whole number from -60 to 0, so the next wait can be
        // up to 60 steps longer than the first.
        const double rest = RealOf(cannon, "system_count");
        EXPECT_EQ(rest, std::nearbyint(rest)) << x;
        EXPECT_GE(rest, -60) << x;
        EXPECT_LE(rest, 0) << x;
        EXPECT_EQ(RealOf(cannon, "image_xscale"), 1) << x << ": never turned";
        EXPECT_EQ(RealOf(cannon, "x"), x) << "it never moves";
        // The cannon and its shot are both removed so that neither is still acting on the stage
        // while the second pass counts its steps.
        harness.Destroy(cannon);
        harness.Destroy(shot);
    }
}

TEST_F(CannonStage, ItsEffectsAreDrawnAfterTheFlashAndDoNotShake)
{
    const int32_t cannon = Cannon(CANNON_RIGHT_X);
    StepsUntilAttack(cannon, 100);
    // Ten steps into the charge (count 11) the charge effect is on screen, and the launch is still
    // far enough away not to interfere with the hit.
    Step(10);
    const int32_t knife = harness.Create("player_bullet", CANNON_RIGHT_X - 10, CANNON_Y);
    SetOf(knife, "dir", 0);
    int steps = 0;
    // The knife may need a few steps to register, so the loop waits for the flash, at most 5
    // steps. Clearing the log on each turn leaves only the step of the hit in it.
    while (RealOf(cannon, "damage_flash") == 0 && steps < 5)
    {
        harness.ClearCalls();
        Step();
        ++steps;
    }
    ASSERT_EQ(RealOf(cannon, "damage_flash"), 1);
    // The drawing is examined in the step after the hit, with the flash already set.
    Step();
    const int64_t frame = harness.Frame();
    // The frame's calls up to the effect (others draw after): the body, the fog on, the white
    // body, the fog off, then the effect.
    std::vector<std::string> order;
    double shaken = 0;
    for (const GameHarnessCall& call : harness.Calls())
    {
        // Recording stops at the first effect draw, since later objects may use the fog too and
        // would add entries to the list.
        if (call.frame != frame || (!order.empty() && order.back() == "effect")) continue;
        if (call.name == "gpu_set_fog") order.push_back(call.args[0].real == 1 ? "fog on" : "fog off");
        if (call.name == "draw_sprite_ext" && call.args[0].real == CANNON_CHARGE) order.push_back("body");
        if (call.name == "draw_sprite_ext" && call.args[0].real == CANNON_CHARGE_EFFECT)
        {
            order.push_back("effect");
            shaken = call.args[2].real;
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"body", "fog on", "body", "fog off", "effect"}));
    EXPECT_EQ(shaken, RealOf(cannon, "x") - 4) << "the effect does not follow the shockwave";
    // Guards the check above it: with no shockwave under way, an effect that did follow it would
    // also be found at x - 4.
    EXPECT_NE(RealOf(cannon, "dmage_shockwave"), 0);
}

TEST_F(CannonStage, PausedItsCountHoldsWhileItsEffectIsStillDrawn)
{
    const int32_t cannon = Cannon(CANNON_RIGHT_X);
    StepsUntilAttack(cannon, 100);
    Step(40);
    TapPause();
    // Read after the pause has been tapped, so any steps the tap takes are already in the count
    // that must now hold.
    const double count = RealOf(cannon, "attack_count");
    // The factor is 0.3333 and not a third, which matters at multiples of three: 39 * 0.3333 =
    // 12.9987 gives 12, where a true third would give 13.
    const double frame = std::trunc(count * 0.3333);
    for (int step = 0; step < 30; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(cannon, "attack_count"), count) << step;
        EXPECT_EQ(EffectFrame(cannon, CANNON_CHARGE_EFFECT), frame) << step;
    }
    EXPECT_TRUE(Made("QVenemy_0_24").empty());
    TapPause();
}

// Being in view matters only to the idle time. Once begun, the attack counts on to its end, but no
// new one starts while the cannon is outside.
TEST_F(CannonStage, AnAttackUnderWayFinishesOffTheViewWhileTheIdleTimeHolds)
{
    const int32_t cannon = Cannon(CANNON_RIGHT_X);
    StepsUntilAttack(cannon, 100);
    Step(9);
    ASSERT_EQ(RealOf(cannon, "attack_count"), 10);
    // Past the view, but within the margins where it still steps.
    const double offX = CANNON_VIEW_X - 330;
    SetOf(cannon, "x", offX);
    Step();
    EXPECT_EQ(RealOf(cannon, "frame_on"), 0);
    EXPECT_EQ(RealOf(cannon, "attack_count"), 11);
    // 11 + 109 = 120, the launch. The shot starts from where the cannon stands now, 310 - 51 =
    // 259, not from where the charge began.
    Step(109);
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_24");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].args[0].real, offX - 51);
    Step(20);
    EXPECT_EQ(RealOf(cannon, "attack_on"), 0);
    const double rest = RealOf(cannon, "system_count");
    // 100 steps are more than the longest first wait of 75, and the idle count must not move in
    // any of them.
    Step(100);
    EXPECT_EQ(RealOf(cannon, "system_count"), rest);
    EXPECT_EQ(RealOf(cannon, "attack_on"), 0);
}

// Slow motion is switched on through the gimmick stage, so these checks have a fixture of their
// own; the cannon is placed relative to the player.
class CannonSlowStage : public TestGimmickStage
{
  protected:
    void SetUp() override
    {
        BootGimmicks();
        // A failed ASSERT inside the boot returns only from the boot itself. Without this check
        // the set-up would go on with a stage that is not ready.
        if (HasFatalFailure()) return;
        SlowMotionOn();
        RemoveKnives();
    }
};

// Each step adds 0.5 to both counts. Halves are exact in binary, so the sums can be compared for
// equality.
TEST_F(CannonSlowStage, InSlowMotionItsIdleTimeAndChargeCountAtHalfSpeed)
{
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    const int32_t cannon = harness.Create("QVenemy_0_23l", PlayerX() + 180, PlayerY() - 31, 500);
    const double threshold = 60 + RealOf(cannon, "system_random");
    Step();
    EXPECT_EQ(RealOf(cannon, "system_count"), 0.5);
    // Its idle time near its end (half steps still meet the mark exactly).
    SetOf(cannon, "system_count", threshold - 1);
    // The count is now half a step short of the threshold, so nothing starts; the next step
    // reaches it exactly and begins the attack at count 0.5.
    Step();
    EXPECT_EQ(RealOf(cannon, "attack_on"), 0);
    Step();
    ASSERT_EQ(RealOf(cannon, "attack_on"), 1);
    EXPECT_EQ(RealOf(cannon, "attack_count"), 0.5);
    EXPECT_NE(RealOf(cannon, "sprite_index"), CANNON_CHARGE);
    Step();
    EXPECT_EQ(RealOf(cannon, "sprite_index"), CANNON_CHARGE) << "the charge at count 1";
    // Drops the draw made at count 1, so that the 60 steps to come must account for exactly 60
    // draws.
    harness.ClearCalls();
    Step(60);
    // Slow motion must still be on after the 60 steps, since the expected count of 1 + 60 * 0.5 =
    // 31 depends on it.
    ASSERT_EQ(PlayerReal("slow"), 1);
    EXPECT_EQ(RealOf(cannon, "attack_count"), 31);
    const std::vector<GameHarnessCall> effects = CallsWith("draw_sprite_ext", CANNON_CHARGE_EFFECT);
    ASSERT_EQ(effects.size(), 60u);
    EXPECT_EQ(effects.back().frame, harness.Frame());
    EXPECT_EQ(effects.back().args[1].real, 10) << "the effect follows the count";
}
} // namespace
#endif
