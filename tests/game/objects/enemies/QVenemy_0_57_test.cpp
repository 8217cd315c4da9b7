// The flame boss's flame emitter on the boss-shot stage, made as the boss makes it (created on
// depth 110, then its launch values written; the boss's signals `fire_on` and `fire_des` written
// as the boss writes them; the boss itself an inert instance holding its two sound flags): its
// record, its braking flight with its trail, the flame's phases (charge, aiming line, beam) with
// their harm, hit bar, sounds, sweep, scroll and drawing, the dissolve, the wall puff, the
// charge at half speed, the sound pause in a time stop, and auto mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double EMITTER_RAD = 0.0174532925199433;

// The tests drive an emitter through its variables alone: they write launch values and signals,
// step the game, then read back state or recorded calls. One helper makes the emitter, two count
// its sounds and two step until a condition holds.
class FlameEmitterStage : public GunBossStage
{
  protected:
    // The game compares its reals with this much play: 0.1 added ten times is 1.
    static constexpr double ROUGH = 1e-5;
    int32_t Emitter(double x, double y, double setDir, double fireDir, double speed, double rot)
    {
        // The create event runs first and fills in its defaults, such as a move_speed of 10, so
        // the four values must be written after it or they would be overwritten. Angles are in
        // degrees. For fireDir, 0 points the beam down, 180 up and 270 to the left; a setDir of 90
        // flies to the right.
        const int32_t emitter = harness.Create("QVenemy_0_57", x, y, 110);
        SetOf(emitter, "set_dir", setDir);
        SetOf(emitter, "fire_dir", fireDir);
        SetOf(emitter, "move_speed", speed);
        SetOf(emitter, "rot", rot);
        return emitter;
    }
    size_t SoundsIn(double sound, int64_t frame)
    {
        // Counts calls within one frame, so a test can tell that a sound began in exactly the step
        // just run. Sound ids are whole numbers, which makes the exact comparison of reals sound.
        size_t n = 0;
        for (const GameHarnessCall& call : CallsIn("audio_play_sound", frame))
            if (call.args[0].real == sound) ++n;
        return n;
    }
    // Takes no frame, unlike SoundsIn: it covers the record as a whole, so the result depends on
    // where the test last cleared the calls.
    size_t Sounds(double sound) { return FramesWith("audio_play_sound", sound).size(); }
    // Steps until the instance is gone (at most `budget`): how many ran.
    int EmitterStepsUntilGone(int32_t id, int budget)
    {
        // An emitter that outlives the budget yields the budget itself. Expecting 26 with a budget
        // of 40 therefore also proves that it left.
        return StepsWhile([&] { return Alive(id); }, budget);
    }
    void RunTo(int32_t emitter, const char* variable, double value, int budget)
    {
        // The condition is "at least", less ROUGH, so it suits variables that grow. Ten additions
        // of 0.1 end a hair below 1 in binary; without the play the wait for 1 would last a step
        // longer.
        harness.RunUntil([&] { return RealOf(emitter, variable) >= value - ROUGH; }, budget, variable);
    }
};

TEST_F(FlameEmitterStage, TheCreateSetsTheRecord)
{
    // Created directly and not through Emitter, whose writes would hide the defaults of move_speed
    // and the other launch values. No step is run either, so the values are those of the create
    // event alone.
    const int32_t emitter = harness.Create("QVenemy_0_57", 1000, 850, 110);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},   {"enemy_id", 3},    {"enemy_atk", 35}, {"experience", 0},
                 {"invincible", 3}, {"move_speed", 10}, {"fire_on", 0},    {"fire_des", 0},
                 {"fire_scale", 0}, {"line_scale", 0},  {"fire_anim", 0},  {"count", 0},
                 {"master", 0},     {"auto", 0},        {"pause", 0},      {"start_x", 1000},
                 {"start_y", 850},  {"dis_x", 0},       {"dis_y", 0},      {"des_anim", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(emitter, c.variable), c.value) << c.variable;
    // These two are drawn at random, so only their half-open ranges can be checked. bomb_count is
    // set back to -8 at a search for a wall and the searches lie nine steps apart, so a start
    // anywhere from -8 to below 1 scatters the first search over that cycle.
    EXPECT_GE(RealOf(emitter, "enemy_mp"), 5);
    EXPECT_LT(RealOf(emitter, "enemy_mp"), 8);
    EXPECT_GE(RealOf(emitter, "bomb_count"), -8);
    EXPECT_LT(RealOf(emitter, "bomb_count"), 1);
}

TEST_F(FlameEmitterStage, ItBrakesFrom10ToAStopLeavingAThreeQuarterPuffEveryFiveSteps)
{
    // With a speed of 10 and a brake of 0.5 a step, the flight covers 10 + 9.5 + ... + 0.5 = 105
    // in 20 steps, from 900 to 1005. The last four of the 24 steps prove that it then stands
    // still.
    const int32_t emitter = Emitter(900, 850, 90, 0, 10, 0);
    harness.ClearCalls();
    double x = 900, speed = 10;
    for (int step = 1; step <= 24; ++step)
    {
        Step();
        // The order mirrors the emitter's step: it moves by the old speed and brakes afterwards.
        // Braking first would make the first move 9.5 and end the flight at 995.
        x += speed;
        speed = std::max(0.0, speed - 0.5);
        ASSERT_NEAR(RealOf(emitter, "x"), x, 1e-6) << step;
        // The depth of 110 given at creation does not last: from its first step on the emitter
        // lies at 200.
        ASSERT_EQ(RealOf(emitter, "depth"), 200) << step;
        const std::vector<GameHarnessCall> puffs = MadeIn("koveth_after_mist", harness.Frame());
        // Puffs come in steps 5, 10, 15 and 20. Step 20 still counts because it makes the last
        // move of 0.5; step 24 is reached without another.
        ASSERT_EQ(puffs.size(), step % 5 == 0 && step <= 20 ? 1u : 0u) << step;
        if (puffs.empty()) continue;
        EXPECT_NEAR(puffs[0].args[0].real, x, 1e-6);
        // A higher depth is drawn earlier, so 210 puts the puff beneath the emitter's 200.
        EXPECT_EQ(puffs[0].args[2].real, 210) << "behind the emitter";
        const int32_t puff = IdOf(puffs[0]);
        // The recorded call outlasts the instance, so the puff's own variables may be read only
        // while it still exists.
        if (!Alive(puff)) continue;
        EXPECT_EQ(RealOf(puff, "sprite_index"), 449);
        EXPECT_NEAR(RealOf(puff, "image_xscale"), 0.75, 1e-9);
    }
    EXPECT_NEAR(x, 1005, 1e-6);
    EXPECT_EQ(RealOf(emitter, "move_speed"), 0);
}

TEST_F(FlameEmitterStage, TheMasterChargesAimsAndBreathesASweepingBeamThenDissolves)
{
    // With no speed the emitter stays at (1000, 850), so the drawing positions below can be worked
    // out from fixed numbers. Only the rot of 0.5 will move anything, by turning the beam.
    const int32_t emitter = Emitter(1000, 850, 0, 270, 0, 0.5); // the beam to the left
    SetOf(emitter, "master", 1);
    Step(3);
    EXPECT_EQ(RealOf(emitter, "invincible"), 3) << "harmful while it waits";
    // The charge: harmless, its sprite stretching along the beam.
    SetOf(emitter, "fire_on", 1);
    Step();
    EXPECT_EQ(RealOf(emitter, "invincible"), 2);
    EXPECT_NEAR(RealOf(emitter, "fire_scale"), 0.1, 1e-9);
    const double sprite = RealOf(emitter, "sprite_index");
    // The loop checks only calls that match the emitter's sprite and position. Without this flag
    // it would pass unnoticed when nothing matched.
    bool drawn = false;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
        if (call.args[0].real == sprite && call.args[2].real == 1000)
        {
            drawn = true;
            // Arguments 4 to 6 of draw_sprite_ext are the horizontal scale, the vertical scale and
            // the rotation. At a fire_scale of 0.1 the sprite is already narrowed to 0.9 and
            // lengthened to 1.4.
            EXPECT_NEAR(call.args[4].real, 0.9, 1e-9);
            EXPECT_NEAR(call.args[5].real, 1.4, 1e-9);
            EXPECT_EQ(call.args[6].real, 270);
        }
    EXPECT_TRUE(drawn);
    // The aiming line, 72 + 280 x its growth to each side.
    harness.Record("draw_line");
    RunTo(emitter, "fire_scale", 1, 20);
    // The line grows by 0.1 a step once the charge is full, so three steps leave it partly grown,
    // where a wrong factor shows.
    Step(3);
    ASSERT_EQ(RealOf(emitter, "count"), 0);
    // With line_scale near 0.3 the reach is 72 + 84 = 156, a line from 844 to 1156. It runs to
    // both sides of the emitter, although the beam will go only to the left.
    const double reach = 72 + RealOf(emitter, "line_scale") * 280;
    const std::vector<GameHarnessCall> lines = CallsIn("draw_line", harness.Frame());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].args[0].real, 1000 - reach, 1e-6);
    EXPECT_NEAR(lines[0].args[1].real, 850, 1e-6);
    EXPECT_NEAR(lines[0].args[2].real, 1000 + reach, 1e-6);
    // The flame: its sounds once each, harm and the hit bar from frame 17.
    harness.ClearCalls();
    RunTo(emitter, "fire_anim", 4, 60);
    EXPECT_EQ(SoundsIn(138, harness.Frame()), 1u);
    RunTo(emitter, "fire_anim", 17, 40);
    EXPECT_EQ(Sounds(138), 1u);
    EXPECT_EQ(Sounds(139), 1u);
    EXPECT_EQ(RealOf(emitter, "invincible"), 3);
    EXPECT_EQ(RealOf(emitter, "image_yscale"), 15);
    // The hit bar widens with the flame from frame 17. The width is computed from the frame
    // actually reached, since the animation need not land on 17 exactly: 17 gives 0 and 18 would
    // give 0.025.
    EXPECT_NEAR(RealOf(emitter, "image_xscale"), (RealOf(emitter, "fire_anim") - 17) * 0.025, 1e-9);
    EXPECT_EQ(RealOf(emitter, "fire_dir"), 270) << "no sweep before 45";
    // The beam's eight segments, 128 apart along the beam, the first 360 behind.
    Step();
    // Both are read after the step whose drawing is checked, because the segments depend on the
    // flame's frame and on the scroll of that same step.
    const double anim = RealOf(emitter, "fire_anim"), span = RealOf(emitter, "fire_span");
    std::vector<double> along;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
        if (call.args[0].real == 446)
        {
            EXPECT_EQ(call.args[1].real, std::trunc(anim));
            EXPECT_NEAR(call.args[3].real, 850, 1e-6);
            EXPECT_EQ(call.args[6].real, 360);
            // The beam points to the left, so subtracting from 1000 gives a distance that grows
            // along it. Segments still behind the emitter come out negative.
            along.push_back(1000 - call.args[2].real);
        }
    ASSERT_EQ(along.size(), 8u);
    // With a scroll of 10, for example, the first segment lies at -350 and the eighth at 7 x 128 +
    // 10 - 360 = 546.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(along[i], 128.0 * i + span - 360, 1e-6) << i;
    // The sweep starts in the step the flame reaches frame 45.
    RunTo(emitter, "fire_anim", 44, 80);
    EXPECT_EQ(RealOf(emitter, "fire_dir"), 270);
    RunTo(emitter, "fire_anim", 45, 40);
    EXPECT_EQ(RealOf(emitter, "fire_dir"), 270.5) << "the sweep from 45";
    // The mature flame loops 50 to 54, sweeps by rot and scrolls 1 a step.
    RunTo(emitter, "fire_anim", 50, 80);
    Step(30);
    const double dir = RealOf(emitter, "fire_dir"), scroll = RealOf(emitter, "fire_span");
    Step();
    EXPECT_GE(RealOf(emitter, "fire_anim"), 50);
    EXPECT_LT(RealOf(emitter, "fire_anim"), 54);
    EXPECT_EQ(RealOf(emitter, "fire_speed"), 1);
    EXPECT_NEAR(RealOf(emitter, "fire_dir"), dir + 0.5, 1e-9);
    // The scroll wraps at 128. Going from 127.5 to 0.5 gives a difference of -127; adding 128
    // before the remainder turns it into the expected 1.
    EXPECT_NEAR(std::fmod(RealOf(emitter, "fire_span") - scroll + 128, 128), 1, 1e-9);
    // The hit bar has to turn with the drawn beam, or the harm would stay behind while the flame
    // sweeps on.
    EXPECT_EQ(RealOf(emitter, "image_angle"), RealOf(emitter, "fire_dir"));
    EXPECT_EQ(Sounds(138), 1u) << "still once";
    // The dissolve: harmless at once, gone in its 27th step.
    SetOf(emitter, "fire_des", 1);
    Step();
    EXPECT_EQ(RealOf(emitter, "invincible"), 2);
    EXPECT_EQ(CallsWith("draw_sprite_ext", 447).empty(), false);
    // The step above was the first of the dissolve, so 26 more make 27.
    EXPECT_EQ(EmitterStepsUntilGone(emitter, 40), 26);
}

TEST_F(FlameEmitterStage, TheMastersFlameShakesTheScreenAndACopyWithoutItIsSilent)
{
    const int32_t master = Emitter(1000, 850, 0, 180, 0, 0);
    // Both emitters get the same signal and burn side by side. A total of one for each sound below
    // can thus come only from one of them staying silent.
    const int32_t plain = Emitter(900, 850, 0, 180, 0, 0);
    SetOf(master, "master", 1);
    SetOf(master, "fire_on", 1);
    SetOf(plain, "fire_on", 1);
    harness.ClearCalls();
    RunTo(master, "fire_anim", 10, 80);
    // Shake left over from earlier steps is wiped first, so that the value found within the next
    // six steps was set by the flame at this stage. The same is done before the soft shake.
    ClearShake();
    harness.RunUntil([&] { return Shake() > 0; }, 6, "the shake");
    EXPECT_TRUE(ShakenBy(4)) << Shake();
    RunTo(master, "fire_anim", 44, 80);
    Step(5);
    ClearShake();
    harness.RunUntil([&] { return Shake() > 0; }, 6, "the soft shake");
    EXPECT_TRUE(ShakenBy(1)) << Shake();
    EXPECT_EQ(Sounds(138), 1u) << "the master's only";
    EXPECT_EQ(Sounds(139), 1u);
    EXPECT_EQ(RealOf(plain, "sound"), 0);
}

TEST_F(FlameEmitterStage, TheChargeTakesTwiceAsLongAtHalfSpeedButTheAimingLineDoesNot)
{
    int charge[2] = {}, line[2] = {};
    // Full speed has to come first: slow motion is switched on in the second pass and is not
    // switched off again inside the loop.
    for (const int slow : {0, 1})
    {
        if (slow) SlowOn();
        const int32_t emitter = Emitter(1000, 850, 0, 180, 0, 0);
        SetOf(emitter, "fire_on", 1);
        // The charge gains 0.1 a step at full speed and half of that in slow motion, hence 10 and
        // 20 steps. The limit of 50 ends the loop if the value never gets there.
        while (RealOf(emitter, "fire_scale") < 1 - ROUGH && charge[slow] < 50)
        {
            Step();
            ++charge[slow];
        }
        // Counting starts only when the charge is full, as the line does not grow before that. Its
        // 10 steps are the same in both passes.
        while (RealOf(emitter, "line_scale") < 1 - ROUGH && line[slow] < 50)
        {
            Step();
            ++line[slow];
        }
        harness.Destroy(emitter);
    }
    EXPECT_EQ(charge[0], 10);
    EXPECT_EQ(charge[1], 20);
    EXPECT_EQ(line[0], 10);
    EXPECT_EQ(line[1], 10);
}

TEST_F(FlameEmitterStage, WhereTheBeamMeetsAWallARisingPuffAppearsAndEveryNinthStepItSearchesAgain)
{
    const struct
    {
        double fireDir;
        double low, high;                                                        // where the puff's y may lie
    } cases[] = {{0, HALL_FLOOR - 43, HALL_FLOOR + 8}, {180, 0, HALL_VIEW_TOP}}; // the floor, the ceiling
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fireDir);
        // Down, the second point of the search, 128 below, lies in the floor.
        const int32_t emitter = Emitter(1000, HALL_FLOOR - 131, 0, c.fireDir, 0, 0);
        SetOf(emitter, "fire_on", 1);
        RunTo(emitter, "fire_anim", 16, 120);
        harness.ClearCalls();
        // bomb_count stands at -8 in the step of a search, which makes it the marker for one.
        // Twelve steps are enough to meet it in a cycle of nine.
        harness.RunUntil([&] { return RealOf(emitter, "bomb_count") == -8; }, 12, "a search");
        const std::vector<GameHarnessCall> puffs = MadeIn("koveth_after_mist", harness.Frame());
        ASSERT_EQ(puffs.size(), 1u);
        // The beam is vertical in both cases, so the puff may stray only 16 to either side of the
        // emitter's x.
        EXPECT_NEAR(puffs[0].args[0].real, 1000, 16);
        EXPECT_GE(puffs[0].args[1].real, c.low);
        EXPECT_LE(puffs[0].args[1].real, c.high);
        EXPECT_EQ(puffs[0].args[2].real, 101);
        const int32_t puff = IdOf(puffs[0]);
        if (Alive(puff))
        {
            EXPECT_EQ(RealOf(puff, "sprite_index"), 466);
            EXPECT_EQ(RealOf(puff, "depth_mode"), 1);
            // A negative vertical speed moves the puff up the screen, from the floor and from the
            // ceiling alike.
            EXPECT_EQ(RealOf(puff, "y_ran"), -1.5);
        }
        const int64_t first = harness.Frame();
        // This step leaves the frame in which bomb_count still reads -8; otherwise the wait below
        // could end on the search already seen.
        Step();
        harness.RunUntil([&] { return RealOf(emitter, "bomb_count") == -8; }, 12, "the next search");
        EXPECT_EQ(harness.Frame() - first, 9);
        EXPECT_EQ(MadeIn("koveth_after_mist", harness.Frame()).size(), 1u);
        harness.Destroy(emitter);
    }
}

TEST_F(FlameEmitterStage, InATimeStopTheMasterPausesItsSoundsOnceAndResumesThemAfter)
{
    harness.Record("audio_pause_sound");
    harness.Record("audio_resume_sound");
    const int32_t emitter = Emitter(1000, 850, 0, 180, 0, 0);
    SetOf(emitter, "master", 1);
    SetOf(emitter, "fire_on", 1);
    // Five steps bring the charge to about 0.5, before either flame sound has begun. The pause and
    // the resume are nevertheless expected for both.
    Step(5);
    const double charge = RealOf(emitter, "fire_scale");
    SwitchTime(true);
    Step(10);
    EXPECT_EQ(RealOf(emitter, "fire_scale"), charge) << "held";
    // One call for each of the two sounds over ten held steps: the pause flag keeps the emitter
    // from pausing them again in every step.
    EXPECT_EQ(harness.Calls("audio_pause_sound").size(), 2u);
    EXPECT_TRUE(harness.Calls("audio_resume_sound").empty());
    SwitchTime(false);
    Step();
    EXPECT_EQ(RealOf(emitter, "pause"), 0);
    std::vector<double> resumed;
    for (const GameHarnessCall& call : harness.Calls("audio_resume_sound"))
        resumed.push_back(call.args[0].real);
    EXPECT_EQ(resumed, (std::vector<double>{138, 139}));
    EXPECT_EQ(harness.Calls("audio_pause_sound").size(), 2u);
}

TEST_F(FlameEmitterStage, StoppedBeforeItsFlameItStillDissolvesAndAKillLeavesItsCaption)
{
    // The stop signal in flight, without the start signal: it halts, stays harmful to touch
    // and leaves in its 27th step.
    const int32_t early = Emitter(900, 850, 90, 0, 10, 0);
    Step(2);
    SetOf(early, "fire_des", 1);
    Step();
    // Read after the step that takes the signal, so the check does not depend on whether that step
    // still moved the emitter.
    const double x = RealOf(early, "x");
    Step();
    EXPECT_EQ(RealOf(early, "x"), x) << "no longer moving";
    EXPECT_EQ(RealOf(early, "invincible"), 3);
    // Two steps of the dissolve have already run, and 2 + 25 = 27.
    EXPECT_EQ(EmitterStepsUntilGone(early, 40), 25);
    // A kill by something that ignores `invincible`: the small death with its caption.
    const int32_t killed = Emitter(1000, 850, 0, 0, 0, 0);
    Step();
    ClearShake();
    harness.ClearCalls();
    SetOf(killed, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(killed));
    EXPECT_EQ(OneMadeIn("bomb", harness.Frame()).args[0].real, 1000);
    // The strongly negative depth draws the caption in front of the play field.
    EXPECT_EQ(OneMadeIn("mini_status", harness.Frame()).args[2].real, -500);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
}

TEST_F(FlameEmitterStage, InAutoModeItGlidesIn20StepsAndRunsItsFlameOnItsOwnClock)
{
    // In auto mode the copies share two sound flags kept on the boss, so a boss has to exist
    // before they flame up.
    const int32_t boss = harness.Create("QVenemy_0_46", 960, 500, 100);
    SetOf(boss, "invincible", 2);
    const double left = harness.Get("gauge", "xx").real;
    const struct
    {
        // The first three copies end inside the view; the last ends at left - 160, outside it. Two
        // turn one way and two the other.
        double x, rot;
    } copies[] = {{left + 100, -0.5}, {left + 200, -0.5}, {left + 300, 0.5}, {left - 200, 0.5}};
    std::vector<int32_t> emitters;
    for (const auto& c : copies)
    {
        const int32_t emitter = Emitter(c.x, 850, 0, 0, 0, c.rot);
        SetOf(emitter, "auto", 1);
        SetOf(emitter, "dis_x", c.x + 40);
        SetOf(emitter, "dis_y", 800);
        emitters.push_back(emitter);
    }
    harness.ClearCalls();
    Step(10);
    // Forty across and fifty up in 20 steps make 2 and 2.5 a step, so halfway the copy has covered
    // 20 and 25.
    EXPECT_NEAR(RealOf(emitters[0], "x"), copies[0].x + 20, 1e-6);
    EXPECT_NEAR(RealOf(emitters[0], "y"), 825, 1e-6);
    Step(10);
    for (size_t i = 0; i < emitters.size(); ++i)
    {
        EXPECT_EQ(RealOf(emitters[i], "x"), copies[i].x + 40) << i;
        EXPECT_EQ(RealOf(emitters[i], "y"), 800) << i;
    }
    // These bring the count to 29 steps; the flame signal comes in the 30th, ten steps after the
    // arrival.
    Step(9);
    EXPECT_EQ(RealOf(emitters[0], "fire_on"), 0);
    Step();
    EXPECT_EQ(RealOf(emitters[0], "fire_on"), 1);
    EXPECT_EQ(RealOf(emitters[3], "fire_on"), 1);
    EXPECT_EQ(SoundsIn(12, harness.Frame()), 3u) << "the copies within the view";
    EXPECT_EQ(SoundsIn(138, harness.Frame()), 2u) << "once for each flag";
    EXPECT_EQ(SoundsIn(139, harness.Frame()), 2u);
    EXPECT_EQ(RealOf(boss, "attack_06_sound1"), 1);
    EXPECT_EQ(RealOf(boss, "attack_06_sound2"), 1);
    // The stop signal comes 220 steps after the start signal, in step 250 of the copy's life.
    Step(219);
    EXPECT_EQ(RealOf(emitters[0], "fire_des"), 0);
    Step();
    EXPECT_EQ(RealOf(emitters[0], "fire_des"), 1);
    // Here the copy raised the signal itself during the step just run, so all 27 steps of the
    // dissolve are still to come.
    EXPECT_EQ(EmitterStepsUntilGone(emitters[0], 40), 27);
}
} // namespace
#endif
