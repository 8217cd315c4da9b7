// The hovering shooter on the time-stop stage: its record, its facing on the first step and
// while awake, its bob, the idle wait and the attack's timeline of three shots with their
// rings and sounds, the attack that runs on asleep and the far-off wait, the death with the
// large explosion (a shot due in that step still leaves), the glints and sweep of its draw,
// and a room without a player.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double SHOOTER_SHOT_SOUND = 149;
constexpr double SHOOTER_GLINT = 527;
// 0xFFFFFF, full red, green and blue. It serves both as the expected image_blend and as the colour
// argument of draw_sprite_ext, where it means an untinted draw.
constexpr double SHOOTER_WHITE = 16777215;
constexpr double SHOOTER_SHOT_SPRITE = 1051;

// Fixture for the shooter's tests. Placements are given relative to the view's corner, which SetUp
// reads once after booting, so a test that makes the view scroll would have to read viewX and
// viewY again before using them.
class HoveringShooterStage : public WingBossStage
{
  protected:
    void SetUp() override
    {
        BootWingBoss();
        // A fatal assertion inside BootWingBoss only leaves that helper, so without this return
        // SetUp would go on to read a stage that did not boot.
        if (HasFatalFailure()) return;
        // The sweep test counts these draws, so the recording is switched on here, before the
        // test's first step.
        harness.Record("draw_sprite_part_ext");
        viewX = HudReal("xx");
        viewY = HudReal("yy");
    }

    // A shooter as the room places it, with its own extra idle wait in place of the random one.
    int32_t Shooter(double x, double y, double idleExtra = 0)
    {
        const int32_t shooter = harness.Create("QVenemy_0_90", x, y, 0);
        // Creation draws this value at random from 0 to 15. Overwriting it before the first step
        // makes the wait exactly 60 + idleExtra steps: 3 starts the attack on step 63, and 500
        // keeps it away for the whole of a draw test.
        SetOf(shooter, "system_random", idleExtra);
        return shooter;
    }
    // Awake in the view, right of the player (she stands 80 pixels into the view).
    int32_t ShooterInView(double idleExtra = 0) { return Shooter(viewX + 500, viewY + 150, idleExtra); }
    // Its height after `steps` of its steps: the bob round the height it was placed at.
    static double BobY(double placedY, double steps) { return placedY + Sin360(steps) * 24; }
    // Takes the player away with the stage objects that read her every step.
    void RemovePlayerAndFollowers()
    {
        for (const char* object : {"player", "player_vision", "player_under", "gauge", "scroll"})
            harness.DestroyAll(object);
    }
    // Narrows the calls recorded so far to one frame, in recorded order. The result is empty if
    // the builtin was not called then, or if ClearCalls has dropped that frame since.
    std::vector<GameHarnessCall> CallsInFrame(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }
    // Left and top edge of the view in room coordinates, filled by SetUp.
    double viewX = 0, viewY = 0;
};

TEST_F(HoveringShooterStage, ItCarriesItsRecord)
{
    const double y = viewY + 150;
    // Created directly instead of through Shooter, which would overwrite the random idle extra
    // checked below. No step runs in this test, so the values are those set at creation.
    const int32_t shooter = harness.Create("QVenemy_0_90", viewX + 500, y, 0);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {
        {"enemy_hp", 500},
        {"enemy_id", 4},
        {"enemy_atk", 30},
        {"experience", 5},
        {"invincible", 0},
        {"damage_flash", 0},
        {"dmage_shockwave", 0},
        {"image_blend", SHOOTER_WHITE},
        {"frame_on", 0},
        {"count", 0},
        {"system_count", 0},
        {"dir", 1},
        {"attack_on", 0},
        {"attack_count", 0},
        {"shot_count", 0},
        {"attack_anim", 0},
        {"temp_y", y},
        {"huwahuwa_round", 0},
        {"anim", 0},
        {"xsize", 16},
        {"ysize", 48},
        {"hotspot", 8},
        {"move_speed", 2},
        {"player_distance", 64},
        {"gravity_MAX", 8},
        {"gravity_P", 0.25},
        {"stand", 263},
        {"attack", 264},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shooter, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(shooter, "enemy_name"), GameHarnessValue("yadokai"));
    const double mp = RealOf(shooter, "enemy_mp");
    // A fraction from 6 up to but not including 7.2, unlike the idle extra below, which is a whole
    // number from 0 to 15 with both ends allowed.
    EXPECT_GE(mp, 6);
    EXPECT_LT(mp, 7.2);
    EXPECT_NE(mp, std::round(mp)) << "not rounded";
    const double extra = RealOf(shooter, "system_random");
    EXPECT_EQ(extra, std::round(extra));
    EXPECT_GE(extra, 0);
    EXPECT_LE(extra, 15);
    EXPECT_EQ(Of(shooter, "collision_Tiles"),
              harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})}));
}

TEST_F(HoveringShooterStage, ItFacesThePlayerOnItsFirstStepAndWhileAwakeAndBobsAwakeOrAsleep)
{
    const double y = viewY + 150;
    // A dir of 1 belongs to a shooter standing right of the player and -1 to one standing left of
    // her. The two level cases differ on purpose: awake a tie gives -1, while asleep the shooter
    // keeps the 1 it was created with.
    const struct
    {
        const char* name;
        double x, y;
        bool awake;
        double dir;
    } cases[] = {
        {"awake right of her", viewX + 500, y, true, 1},
        {"awake left of her", viewX + 40, y, true, -1},
        {"awake level with her", PlayerX(), y, true, -1},
        {"asleep left of the view", viewX - 100, y, false, -1},
        {"asleep right of the view", viewX + 700, y, false, 1},
        {"asleep above the view level with her", PlayerX(), viewY - 60, false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t shooter = Shooter(c.x, c.y);
        Step();
        EXPECT_EQ(RealOf(shooter, "frame_on"), c.awake ? 1 : 0);
        EXPECT_EQ(RealOf(shooter, "dir"), c.dir);
        EXPECT_EQ(RealOf(shooter, "image_xscale"), c.dir);
        EXPECT_EQ(RealOf(shooter, "system_count"), c.awake ? 1 : 0) << "the idle wait counts awake only";
        EXPECT_EQ(RealOf(shooter, "depth"), PlayerReal("depth") + 10);
        // Unlike the idle wait, the draw cycle also advances asleep.
        EXPECT_EQ(RealOf(shooter, "anim"), 1);
        // With the step above this makes 30 steps. The sine of 30 degrees is 0.5, so the bob
        // stands 12 pixels from the placed height, far enough to tell it from a shooter at rest.
        Step(29);
        EXPECT_NEAR(RealOf(shooter, "y"), BobY(c.y, 30), 1e-4);
        EXPECT_EQ(RealOf(shooter, "count"), 30);
        harness.Destroy(shooter);
    }
}

TEST_F(HoveringShooterStage, AfterItsIdleWaitAnAttackFiresThreeShotsWithRingsAndSoundsAndEndsAt120)
{
    const double y = viewY + 150;
    // An extra of 3 instead of 0 shows that the drawn extra really lengthens the wait.
    const int32_t shooter = ShooterInView(3);
    const double x = RealOf(shooter, "x");
    harness.ClearCalls();
    // Taken before the first step, so step n of this test runs in frame start + n.
    const int64_t start = harness.Frame();
    // The wait ends on the 63rd step (60 + 3); the attack counts 1 on that step.
    for (int step = 1; step <= 62; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(shooter, "attack_on"), 0) << step;
    }
    // Steps of the test, not of the attack. Less the 62 steps before the attack they are attack
    // counts 49, 74 and 99, so the shots lie 25 steps apart.
    const int fires[] = {111, 136, 161};
    for (int step = 63; step <= 182; ++step)
    {
        Step();
        const double count = step - 62;
        // On step 182 the count reaches 120 and the attack resets within that same step, so the
        // running values are checked only up to step 181, and the reset ones after the loop.
        if (step < 182)
        {
            ASSERT_EQ(RealOf(shooter, "attack_on"), 1) << step;
            ASSERT_EQ(RealOf(shooter, "attack_count"), count) << step;
            // The attack's frames from its fifth step on, half a frame a step.
            ASSERT_EQ(RealOf(shooter, "image_index"), count >= 5 ? (count - 4) * 0.5 : 0) << step;
        }
        // The bob is counted from creation and must run on through the attack without a pause or a
        // restart.
        ASSERT_NEAR(RealOf(shooter, "y"), BobY(y, step), 1e-4) << step;
    }
    EXPECT_EQ(RealOf(shooter, "attack_on"), 0);
    EXPECT_EQ(RealOf(shooter, "attack_count"), 0);
    EXPECT_EQ(RealOf(shooter, "image_index"), 0);
    EXPECT_EQ(RealOf(shooter, "shot_count"), 0);
    // The wait restarts from a random whole number between -60 and 0 instead of from 0, which puts
    // off the next attack by up to 60 more steps.
    const double rest = RealOf(shooter, "system_count");
    EXPECT_EQ(rest, std::round(rest));
    EXPECT_GE(rest, -60);
    EXPECT_LE(rest, 0);

    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_91");
    const std::vector<GameHarnessCall> rings = Made("white_ring");
    ASSERT_EQ(shots.size(), 3u);
    ASSERT_EQ(rings.size(), 3u);
    std::vector<int64_t> soundFrames;
    for (int64_t frame : FramesWith("audio_play_sound", SHOOTER_SHOT_SOUND))
        soundFrames.push_back(frame - start);
    EXPECT_EQ(soundFrames, (std::vector<int64_t>{111, 136, 161}));
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i].frame, start + fires[i]);
        // From its front: 9 pixels to the faced side and 18 below where it was before this step's bob.
        EXPECT_EQ(shots[i].args[0].real, x - 9);
        // For the first shot this is the bob after 110 steps: 24 times the sine of 110 degrees is
        // about 22.6, so the shot leaves about 40.6 below the placed height.
        EXPECT_NEAR(shots[i].args[1].real, BobY(y, fires[i] - 1) + 18, 1e-4);
        // The shooter lies 10 behind the player, and the shot one less than that. Smaller depths
        // are drawn later, so the shot appears over the shooter but still behind her.
        EXPECT_EQ(shots[i].args[2].real, PlayerReal("depth") + 10 - 1);
        EXPECT_EQ(rings[i].frame, shots[i].frame);
        EXPECT_EQ(rings[i].args[0].real, shots[i].args[0].real);
        EXPECT_EQ(rings[i].args[1].real, shots[i].args[1].real);
        EXPECT_EQ(rings[i].args[2].real, 110);
        // Each shot's first draw, before its first step, is narrow and white.
        bool drawnNarrow = false;
        // Arguments 0, 2, 4, 5 and 7 are the sprite, x, both scales and the colour. Other draws
        // share the frame, so one call has to match all of them.
        for (const GameHarnessCall& call : CallsInFrame("draw_sprite_ext", shots[i].frame))
            if (call.args[0].real == SHOOTER_SHOT_SPRITE && call.args[2].real == shots[i].args[0].real &&
                call.args[4].real == 0.25 && call.args[5].real == 0.5 && call.args[7].real == SHOOTER_WHITE)
                drawnNarrow = true;
        EXPECT_TRUE(drawnNarrow);
    }
}

TEST_F(HoveringShooterStage, InSlowModeItsWaitBobAndCycleTakeHalfStepsAndTheAttackStartsExactlyAtTheMark)
{
    SlowMotionOn();
    const double y = viewY + 150;
    const int32_t shooter = ShooterInView(0);
    // Each slowed step adds 0.5, so the mark of 60 is reached on step 120. Step 119 stands at 59.5
    // and must not start the attack.
    for (int step = 1; step <= 120; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(shooter, "attack_on"), step == 120 ? 1 : 0) << step;
    }
    // Halves add up without rounding error in binary, so exact comparison is fine here. Reaching
    // 60 is enough to start, and the attack takes its first half step at once.
    EXPECT_EQ(RealOf(shooter, "system_count"), 60);
    EXPECT_EQ(RealOf(shooter, "attack_count"), 0.5);
    EXPECT_EQ(RealOf(shooter, "anim"), 60);
    EXPECT_NEAR(RealOf(shooter, "y"), BobY(y, 60), 1e-4);
    // Had the slow mode run out during the loop, the counters above would mix full and half steps.
    ASSERT_EQ(PlayerReal("slow"), 1);
}

TEST_F(HoveringShooterStage, ItsRingAndShotCarryWhatItSetsOnThemInTheStepItFires)
{
    const int32_t shooter = ShooterInView(0);
    // The attack counts 1 on step 60, so it counts 48 after step 107. The next step brings it to
    // 49, the count of the first shot.
    Step(60 + 48 - 1);
    ASSERT_EQ(RealOf(shooter, "attack_count"), 48);
    Step();
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_91");
    const std::vector<GameHarnessCall> rings = Made("white_ring");
    ASSERT_EQ(shots.size(), 1u);
    ASSERT_EQ(rings.size(), 1u);
    // The recorded result of the create call is the new instance's id, which lets the test read
    // the very shot and ring made in this step.
    const int32_t shot = static_cast<int32_t>(shots[0].result.real);
    const int32_t ring = static_cast<int32_t>(rings[0].result.real);
    EXPECT_EQ(RealOf(shot, "image_xscale"), 0.25);
    EXPECT_EQ(RealOf(shot, "image_yscale"), 0.5);
    // Colours keep red in the lowest byte, so 255 is pure red.
    EXPECT_EQ(RealOf(ring, "color"), 255);
    EXPECT_EQ(RealOf(ring, "image_xscale"), 0.5);
    EXPECT_EQ(RealOf(shooter, "shot_count"), -20);
}

TEST_F(HoveringShooterStage, AnAttackOnceBegunRunsToItsEndAsleepAndFarOffEverythingWaits)
{
    const int32_t shooter = ShooterInView(0);
    Step(60);
    ASSERT_EQ(RealOf(shooter, "attack_on"), 1);
    // Its origin past the view widened by 320, its box not yet wholly beyond it.
    SetOf(shooter, "x", viewX - 328);
    harness.ClearCalls();
    // The attack already counts 1 here, so its shots at counts 49, 74 and 99 fall 48, 73 and 98
    // frames later, and its end at 120 falls on the 119th step, the last of the two calls below.
    const int64_t start = harness.Frame();
    Step();
    EXPECT_EQ(RealOf(shooter, "frame_on"), 0);
    Step(118);
    EXPECT_EQ(RealOf(shooter, "attack_on"), 0);
    std::vector<int64_t> frames;
    for (const GameHarnessCall& call : Made("QVenemy_0_91"))
    {
        frames.push_back(call.frame - start);
        // The shooter now stands left of the player, but after its first step it turns only while
        // awake. It keeps the dir of 1 it had in the view, and its shots still leave 9 pixels to
        // the left.
        EXPECT_EQ(call.args[0].real, viewX - 328 - 9) << "it still faces right";
    }
    EXPECT_EQ(frames, (std::vector<int64_t>{48, 73, 98}));
    const double rest = RealOf(shooter, "system_count");
    Step(80);
    EXPECT_EQ(RealOf(shooter, "system_count"), rest) << "asleep the idle wait does not count";
    EXPECT_EQ(Made("QVenemy_0_91").size(), 3u);

    SetOf(shooter, "x", viewX - 400);
    // The first step takes in the new position. The values are read after it, and the five steps
    // that follow must leave all three unchanged.
    Step();
    const double y = RealOf(shooter, "y"), anim = RealOf(shooter, "anim"), count = RealOf(shooter, "count");
    Step(5);
    EXPECT_EQ(RealOf(shooter, "y"), y);
    EXPECT_EQ(RealOf(shooter, "anim"), anim);
    EXPECT_EQ(RealOf(shooter, "count"), count);
    EXPECT_TRUE(Alive(shooter)) << "never removed far off";
}

TEST_F(HoveringShooterStage, ItDiesWithTheLargeExplosionAndItsRewardAndAShotDueThenStillLeaves)
{
    const int32_t shooter = ShooterInView(0);
    // Stops at attack count 48, so the step in which it dies is also the one in which its first
    // shot is due.
    Step(60 + 48 - 1);
    // Clears any earlier shake, so that the value read below comes from the death alone.
    ClearShake();
    const double experience = GlobalReal("experience");
    SetOf(shooter, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shooter));
    const std::vector<GameHarnessCall> blasts = Made("bomb_maker");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(RealOf(static_cast<int32_t>(blasts[0].result.real), "is_big"), 1);
    EXPECT_EQ(blasts[0].args[2].real, 0);
    EXPECT_EQ(Made("juel").size(), 4u);
    ASSERT_EQ(Made("mini_status").size(), 1u);
    EXPECT_EQ(Made("mini_status")[0].args[2].real, -500);
    EXPECT_EQ(GlobalReal("experience"), experience + 5);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_15").real, 1);
    // The camera has already damped the shake once within this step, leaving 3 * 0.85 = 2.55.
    EXPECT_DOUBLE_EQ(Shake(), 3 * 0.85) << "a shake of 3 as the camera's step leaves it";
    EXPECT_EQ(Made("QVenemy_0_91").size(), 1u) << "the rest of its step still runs";
    EXPECT_EQ(FramesWith("audio_play_sound", SHOOTER_SHOT_SOUND).size(), 1u);
}

TEST_F(HoveringShooterStage, ItsDrawGlintsThreeTimesThenSweepsABandUpAcrossIt)
{
    // Placed left of the player so that the mirrored draw is tested, and with a wait of 560 steps
    // so that no attack disturbs the 101 steps below.
    const int32_t shooter = Shooter(viewX + 40, viewY + 150, 500);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    Step(101);
    const double x = RealOf(shooter, "x");
    EXPECT_EQ(RealOf(shooter, "anim"), 0) << "past 100 the cycle starts over";
    std::vector<int64_t> glints;
    for (const GameHarnessCall& call : CallsWith("draw_sprite_ext", SHOOTER_GLINT))
    {
        glints.push_back(call.frame - start);
        EXPECT_EQ(call.args[1].real, 0);
        EXPECT_EQ(call.args[2].real, x) << "no shake offset";
        EXPECT_EQ(call.args[4].real, -1) << "facing the player on its left";
        EXPECT_EQ(call.args[5].real, 1);
        EXPECT_EQ(call.args[7].real, SHOOTER_WHITE);
    }
    EXPECT_EQ(glints, (std::vector<int64_t>{20, 21, 40, 41, 50, 51}));
    // The band is cut from the glint's own 64 by 96 image and lies over the glint itself.
    EXPECT_EQ(harness.Call("sprite_get_width", {SHOOTER_GLINT}).real, 64);
    EXPECT_EQ(harness.Call("sprite_get_height", {SHOOTER_GLINT}).real, 96);
    EXPECT_EQ(harness.Call("sprite_get_xoffset", {SHOOTER_GLINT}).real, 32);
    EXPECT_EQ(harness.Call("sprite_get_yoffset", {SHOOTER_GLINT}).real, 48);
    const std::vector<GameHarnessCall> bands = CallsWith("draw_sprite_part_ext", SHOOTER_GLINT);
    // One band for each cycle value from 70 to 99. The one at 70 is included although both its
    // edges still lie at the bottom and its height is 0.
    ASSERT_EQ(bands.size(), 30u);
    for (const GameHarnessCall& band : bands)
    {
        const double anim = static_cast<double>(band.frame - start);
        SCOPED_TRACE(anim);
        ASSERT_GE(anim, 70);
        ASSERT_LT(anim, 100);
        // Each edge eases from 48 below the origin to 48 above it in 20 steps, the lower one
        // starting 10 steps later. At 80 the upper edge is at 0 and the lower still at 48, so the
        // band covers the bottom half; at 90 they are at -48 and 0, the top half; towards 100 the
        // lower edge catches up and the band closes.
        const double upper = Cos360(std::clamp((anim - 70) * 0.05, 0.0, 1.0) * 180) * 48;
        const double lower = Cos360(std::clamp((anim - 80) * 0.05, 0.0, 1.0) * 180) * 48;
        EXPECT_EQ(band.args[1].real, 0);
        EXPECT_EQ(band.args[2].real, 0);
        // The source rectangle counts from the top of the image while the edges count from the
        // origin 48 pixels below it, hence the added 48.
        EXPECT_NEAR(band.args[3].real, 48 + upper, 1e-4);
        EXPECT_EQ(band.args[4].real, 64);
        EXPECT_NEAR(band.args[5].real, lower - upper, 1e-4);
        EXPECT_GE(band.args[5].real, 0);
        // A part draw ignores the sprite's origin and places the cut piece by its own corner. With
        // a scale of -1 the piece extends to the left, so it must start at x + 32 to cover x - 32
        // to x + 32.
        EXPECT_EQ(band.args[6].real, x + 32) << "mirrored about its origin";
        EXPECT_NEAR(band.args[7].real, BobY(viewY + 150, anim) + upper, 1e-4);
        EXPECT_EQ(band.args[8].real, -1);
        EXPECT_EQ(band.args[9].real, 1);
    }
}

TEST_F(HoveringShooterStage, FlashingItsBodyTurnsWhiteButItsGlintDoesNot)
{
    const int32_t shooter = Shooter(viewX + 500, viewY + 150, 500);
    // Nineteen steps here and one more after the flash is set bring the cycle to 20, the first
    // value with a glint, so body and glint are drawn in the same frame.
    Step(19);
    SetOf(shooter, "damage_flash", 1);
    harness.ClearCalls();
    Step();
    std::vector<std::string> ownOrder;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.frame != harness.Frame()) continue;
        if (call.name == "gpu_set_fog") ownOrder.push_back("fog");
        if (call.name == "draw_sprite_ext" && call.args[0].real == RealOf(shooter, "sprite_index"))
            ownOrder.push_back("body");
        if (call.name == "draw_sprite_ext" && call.args[0].real == SHOOTER_GLINT) ownOrder.push_back("glint");
    }
    // Taking the smaller size keeps resize from padding a short list with empty strings.
    ownOrder.resize(std::min<size_t>(ownOrder.size(), 5)); // the fog of the draws after its own
    // The body is drawn plainly first, then again between two fog calls. The glint has to come
    // after the second of them to stay out of the fog.
    EXPECT_EQ(ownOrder, (std::vector<std::string>{"body", "fog", "body", "fog", "glint"}));
}

TEST_F(HoveringShooterStage, FarOffItsDrawShowsNeitherBodyNorGlint)
{
    const int32_t shooter = Shooter(viewX - 200, viewY + 150, 500);
    Step(19);
    harness.ClearCalls();
    Step();
    // Asleep, but inside the view widened by 320, so the cycle still runs and has reached a glint
    // step. The missing draws therefore come from the draw's own limit, not from a halted cycle.
    EXPECT_EQ(RealOf(shooter, "anim"), 20);
    EXPECT_TRUE(CallsWith("draw_sprite_ext", SHOOTER_GLINT).empty());
    EXPECT_TRUE(CallsWith("draw_sprite_ext", RealOf(shooter, "sprite_index")).empty());
}

TEST_F(HoveringShooterStage, WithoutAPlayerItsFirstStepReportsTheMissingInstance)
{
    const int32_t shooter = ShooterInView(0);
    RemovePlayerAndFollowers();
    // The macro wants exactly one non-fatal failure, containing this text. The objects that follow
    // the player are removed with her because each error of theirs would add a failure and break
    // that count.
    EXPECT_NONFATAL_FAILURE(Step(), "Unable to find any instance for object index");
    EXPECT_TRUE(Alive(shooter));
}
} // namespace
#endif
