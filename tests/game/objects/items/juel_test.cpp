// The gem on the test stage, made as the defeat of an enemy makes it (at depth -10, its kind
// set after the create event): the pick-up into its kind's counter, the landings and the roll,
// the wall bounce's sound only fully in view, the flight to the player through walls, the
// blink and the end, the push-out search and the pause and time stop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int JUEL_SOUND_PICK_UP = 78;
constexpr int JUEL_SOUND_BOUNCE = 96;

class JuelStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects({"audio_play_sound", "draw_sprite_ext", "gpu_set_fog", "draw_self"});
        Step(); // the HUD has drawn once and knows the view's corner
    }

    // A gem as the creators make it.
    int32_t Gem(double x, double y, double kind = 0)
    {
        const int32_t gem = harness.Create("juel", x, y, -10);
        SetOf(gem, "juel_number", kind);
        return gem;
    }
    int SoundsPlayed(int sound)
    {
        int played = 0;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.args[0].real == sound) ++played;
        return played;
    }
    // Steps past the sound manager's cooldown, so that the next request plays again.
    void Settle() { Step(12); }
    void StopTime(bool on) { SetPlayer("pause", on ? 1 : 0); }
    // A point on the player, where a gem is collected in its first step.
    double AtPlayerX() { return PlayerReal("x"); }
    double AtPlayerY() { return PlayerReal("y") - 24; }
};

TEST_F(JuelStage, EachKindRaisesItsCounterAndAsksForThePickUpSound)
{
    struct
    {
        double kind;
        const char* counter; // none for a kind outside 0 to 6
    } const cases[] = {{0, "juel00"}, {1, "juel01"}, {2, "juel02"}, {3, "juel03"}, {4, "juel04"},
                       {5, "juel05"}, {6, "juel06"}, {7, nullptr},  {-1, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        std::vector<double> before;
        for (int k = 0; k < 7; ++k)
            before.push_back(GlobalReal(("juel0" + std::to_string(k)).c_str()));
        const int sounds = SoundsPlayed(JUEL_SOUND_PICK_UP);
        const int32_t gem = Gem(AtPlayerX(), AtPlayerY(), c.kind);
        Step();
        EXPECT_FALSE(Alive(gem));
        for (int k = 0; k < 7; ++k)
        {
            const std::string name = "juel0" + std::to_string(k);
            const bool raised = c.counter && name == c.counter;
            EXPECT_EQ(GlobalReal(name.c_str()), before[k] + (raised ? 1 : 0)) << name;
        }
        Settle();
        EXPECT_EQ(SoundsPlayed(JUEL_SOUND_PICK_UP), sounds + 1);
    }
}

TEST_F(JuelStage, ItIsCollectedDuringATimeStopButNotWhilePaused)
{
    SetPaused(true);
    const double before = GlobalReal("juel03");
    const int32_t held = Gem(AtPlayerX(), AtPlayerY(), 3);
    Step(5);
    EXPECT_TRUE(Alive(held));
    EXPECT_EQ(RealOf(held, "depth"), -10) << "a paused step does nothing at all";
    EXPECT_EQ(GlobalReal("juel03"), before);
    harness.Destroy(held);
    SetPaused(false);

    StopTime(true);
    const int32_t gem = Gem(AtPlayerX(), AtPlayerY(), 3);
    Step();
    EXPECT_FALSE(Alive(gem));
    EXPECT_EQ(GlobalReal("juel03"), before + 1);
    const int32_t far = Gem(1000, 900);
    Step(3);
    EXPECT_EQ(RealOf(far, "count"), 0) << "time stopped: it does not age";
    EXPECT_EQ(RealOf(far, "y"), 900) << "nor move";
    EXPECT_EQ(RealOf(far, "depth"), 400);
    StopTime(false);
}

TEST_F(JuelStage, ALandingThrowsItUpAgainLiftedOutOfTheFloorAndRolling)
{
    // The floor's top is at y 992 around x 960; the block's top at y 928 for x 800 to 895,
    // open to its right.
    struct
    {
        double x, y, fall, roll;
        double landedY, bounce, newRoll;
    } const cases[] = {
        {960, 986, 5.925, 0, 986, -3, 0.3},     // at the cap of 6: up at 3
        {960, 986, 0.925, 0, 986, -1.2, 0.3},   // at 1: up at 1.2 (a roll of 0 becomes +0.3)
        {960, 986, 2.925, -1, 986, -2.4, -0.8}, // 0.8 of the roll is kept
        {893, 921, 1.925, 0, 922, -1.6, 0.8},   // on a ledge open to the right: 10 rows against 6
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fall + c.x);
        const int32_t gem = Gem(c.x, c.y);
        SetOf(gem, "gravity_C", c.fall);
        SetOf(gem, "velocity_X", c.roll);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(RealOf(gem, "y"), c.landedY);
        EXPECT_NEAR(RealOf(gem, "gravity_C"), c.bounce, 1e-9);
        EXPECT_NEAR(RealOf(gem, "velocity_X"), c.newRoll, 1e-9);
        EXPECT_EQ(RealOf(gem, "bound"), 1);
        EXPECT_EQ(RealOf(gem, "depth"), 400);
        EXPECT_FALSE(harness.Calls("draw_self").empty()) << "the landing's white silhouette";
        Settle();
        EXPECT_GE(SoundsPlayed(JUEL_SOUND_BOUNCE), 1) << "fully in view: the bounce sounds";
        harness.Destroy(gem);
    }
}

TEST_F(JuelStage, AWallBounceSoundsOnlyWithTheGemWhollyInView)
{
    // The right wall starts at x 1248; the view's top edge is at y 720.
    for (const auto& [y, heard] : {std::pair{740.0, true}, std::pair{722.0, false}})
    {
        SCOPED_TRACE(y);
        harness.ClearCalls();
        const int32_t gem = Gem(1242, y);
        SetOf(gem, "velocity_X", 1.75);
        Step();
        EXPECT_NEAR(RealOf(gem, "velocity_X"), -1.75, 1e-9) << "the bounce happens either way";
        Settle();
        EXPECT_EQ(SoundsPlayed(JUEL_SOUND_BOUNCE) > 0, heard);
        harness.Destroy(gem);
    }
}

// Without the HUD the view's corner reads as (0, 0): the gem still bounces off the wall and
// the floor, raises no error (one would fail the test), and, lying outside that view, asks
// for no bounce sound.
TEST_F(JuelStage, WithoutTheHudItBouncesWithoutAnErrorAndReadsTheCornerAsZero)
{
    DestroyAll("gauge");
    harness.ClearCalls();
    const int32_t wall = Gem(1242, 740);
    SetOf(wall, "velocity_X", 1.75);
    const int32_t floor = Gem(960, 986);
    SetOf(floor, "gravity_C", 2.925);
    Step();
    EXPECT_NEAR(RealOf(wall, "velocity_X"), -1.75, 1e-9) << "the wall bounce happens";
    EXPECT_NEAR(RealOf(floor, "gravity_C"), -2.4, 1e-9) << "the landing happens";
    Settle();
    EXPECT_EQ(SoundsPlayed(JUEL_SOUND_BOUNCE), 0);
}

TEST_F(JuelStage, AfterTwentyStepsNearThePlayerItFliesInThroughWalls)
{
    // The player to the right of the block; the gem on top of it, within 96 pixels.
    SetPlayer("x", 930);
    Step();
    const double before = GlobalReal("juel02");
    const int32_t gem = Gem(840, 915, 2);
    SetOf(gem, "velocity_X", 0.3);
    Step(20);
    ASSERT_TRUE(Alive(gem));
    EXPECT_EQ(RealOf(gem, "suction"), 0);
    bool inTheBlock = false;
    double speed = 0;
    for (int step = 0; step < 40 && Alive(gem); ++step)
    {
        const double x = RealOf(gem, "x"), y = RealOf(gem, "y");
        const double aimX = PlayerReal("x"), aimY = PlayerReal("y") - 32;
        const double pushedOut = RealOf(gem, "kabe_out");
        Step();
        if (!Alive(gem)) break;
        speed = std::min(speed + 0.5, 10.0);
        EXPECT_EQ(RealOf(gem, "suction"), 1);
        EXPECT_EQ(RealOf(gem, "move_speed"), speed);
        const double nx = RealOf(gem, "x"), ny = RealOf(gem, "y");
        // The step's path crosses the block (the gem's start comes from its random pop).
        for (int k = 0; k <= 8; ++k)
        {
            const double px = x + (nx - x) * k / 8, py = y + (ny - y) * k / 8;
            if (px >= 800 && px < 896 && py >= 928 && py < 960) inTheBlock = true;
        }
        // The first flying step also ran the free motion; the step that first finds a corner
        // in the block also moves the gem out once.
        if (step == 0 || RealOf(gem, "kabe_out") != pushedOut) continue;
        EXPECT_NEAR(std::hypot(nx - x, ny - y), speed, 1e-3) << step;
        EXPECT_LT(std::hypot(nx - aimX, ny - aimY), std::hypot(x - aimX, y - aimY)) << "toward the aim";
    }
    EXPECT_FALSE(Alive(gem));
    EXPECT_TRUE(inTheBlock) << "it flew through the block";
    EXPECT_EQ(GlobalReal("juel02"), before + 1);

    // However far it has still to go, it flies no faster than 10.
    const int32_t far = Gem(200, 700, 2);
    SetOf(far, "suction", 1);
    SetOf(far, "move_speed", 10);
    Step(2);
    EXPECT_EQ(RealOf(far, "move_speed"), 10);
}

TEST_F(JuelStage, ItBlinksAfterItsExtraPlus200AndGoesAfterPlus300)
{
    const int32_t gem = Gem(960, 987);
    SetOf(gem, "random_end", 0);
    Step(200);
    EXPECT_EQ(RealOf(gem, "flash"), 0);
    std::vector<double> alphas;
    for (int step = 201; step <= 204; ++step)
    {
        harness.ClearCalls();
        Step();
        EXPECT_EQ(RealOf(gem, "flash"), 1);
        EXPECT_EQ(RealOf(gem, "flash_count"), step - 200);
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.args[0].real == 198) alphas.push_back(std::round(call.args[8].real * 1e6) / 1e6);
    }
    EXPECT_EQ(alphas, (std::vector<double>{1, 0, -1, 0})) << "visible one frame in four";
    Step(96);
    EXPECT_TRUE(Alive(gem)) << "at 300";
    Step();
    EXPECT_FALSE(Alive(gem)) << "past 300";
}

TEST_F(JuelStage, AGemInTheFloorMovesToTheFirstFreeProbe)
{
    // With time stopped only the push-out runs, so the search's own result is seen.
    StopTime(true);
    struct
    {
        double x, y;
        double newX, newY, kabeOut;
    } const cases[] = {
        {960, 987, 960, 979, 1}, // lower corners 1 pixel in the floor: 8 up (probe 2)
        {960, 994, 960, 986, 1}, // 8 pixels in: the same
        {960, 980, 960, 980, 0}, // corners free: no search
        {300, 300, 300, 396, 0}, // deep in rock: no free probe, left 96 below
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y + c.x);
        const int32_t gem = Gem(c.x, c.y);
        Step();
        EXPECT_NEAR(RealOf(gem, "x"), c.newX, 1e-3);
        EXPECT_NEAR(RealOf(gem, "y"), c.newY, 1e-3);
        EXPECT_EQ(RealOf(gem, "kabe_out"), c.kabeOut);
        harness.Destroy(gem);
    }
    const int32_t lost = Gem(960, 900);
    SetOf(lost, "x", std::numeric_limits<double>::quiet_NaN());
    Step(2);
    EXPECT_EQ(RealOf(lost, "kabe_out"), 0) << "a position that is not a number is not solid";
    StopTime(false);
}
TEST_F(JuelStage, WaterCapsTheFallSlowsTheRollAndTheTurn)
{
    struct
    {
        bool both;
        double roll;
    } const cases[] = {{false, 0.9}, {true, 0.81}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.both);
        const int32_t water = harness.Create("water_ob", 1000, 900);
        const int32_t dummy = c.both ? harness.Create("water_dummy", 1000, 900) : NOONE;
        const int32_t gem = Gem(1000, 900);
        SetOf(gem, "gravity_C", 2.925);
        SetOf(gem, "velocity_X", 1);
        Step();
        EXPECT_EQ(RealOf(gem, "in_water"), 1);
        EXPECT_EQ(RealOf(gem, "gravity_C"), 1);
        EXPECT_NEAR(RealOf(gem, "velocity_X"), c.roll, 1e-9);
        EXPECT_EQ(RealOf(gem, "angle"), 2) << "the turn is slowed from the next step on";
        Step();
        EXPECT_EQ(RealOf(gem, "angle"), 2.5);
        for (int32_t id : {gem, water, dummy})
            if (id != NOONE) harness.Destroy(id);
    }
}

TEST_F(JuelStage, TheStoryCharacterDrawsGemsToItselfAndThePlayerCannotTakeThemOver)
{
    const int32_t character = harness.Create("tesvi_stage02_ivent", 1100, 900);
    SetOf(character, "move", 0); // its clock held: the craft hovers where it was made
    const int32_t gem = Gem(1050, 900);
    Step(20);
    EXPECT_EQ(RealOf(gem, "suction2"), 0);
    Step();
    EXPECT_EQ(RealOf(gem, "suction2"), 1);
    EXPECT_EQ(RealOf(gem, "suction"), 0);
    const double d0 = std::hypot(RealOf(gem, "x") - 1100, RealOf(gem, "y") - 900);
    Step(3);
    EXPECT_LT(std::hypot(RealOf(gem, "x") - 1100, RealOf(gem, "y") - 900), d0);
    EXPECT_EQ(RealOf(gem, "move_speed"), 2);
    SetPlayer("x", RealOf(gem, "x"));
    harness.Set("audio_task", "loop_audio_804", 0);
    for (int i = 0; i < 40 && Alive(gem); ++i)
    {
        EXPECT_EQ(RealOf(gem, "suction"), 0) << "never drawn to the player once the character draws it";
        Step();
    }
    // The craft takes the gem that reaches it, with the pick-up sound.
    EXPECT_FALSE(Alive(gem));
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_804").real, 1);
    harness.Destroy(character);
}
} // namespace
#endif
