// Contact damage of the free player on the test stage, the get-up after a knock-back with its
// invincibility, and the defeat with its game-over count, screen capture and room change.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/TestEnemyStage.h"
#include "tests/support/TestPlayer.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t DAMAGE_NOONE = -4;
constexpr int32_t DAMAGE_KEY_DOWN = 40; // the down arrow

// The stage with the HUD at level 1: the defence the player's step works out from it.
class PlayerDamageLevelStage : public TestEnemyStage
{
  protected:
    void SetUp() override
    {
        BootEnemiesAlone();
        SetPlayer("p_button_down", 0);
    }
};

TEST_F(PlayerDamageLevelStage, TouchingASpiritAtLevelOneCostsItsAttackLessTheDefence)
{
    Step();
    const double x = PlayerReal("x"), y = PlayerReal("y");
    const double hp = GlobalReal("hp");
    harness.ClearCalls();
    const int32_t spirit = harness.Create("QVenemy_0_00", x, y - 16, 500);
    ASSERT_NE(spirit, DAMAGE_NOONE);
    ASSERT_EQ(RealOf(spirit, "enemy_atk"), 13);
    Step();
    EXPECT_NEAR(PlayerReal("def_power"), 0.3, 1e-9);
    EXPECT_NEAR(GlobalReal("hp"), hp - 12.7, 1e-9);
    EXPECT_EQ(PlayerReal("knock_back"), 1);
    EXPECT_EQ(PlayerReal("knock_back_count"), 0);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 18);
    EXPECT_EQ(PlayerReal("gravity_C"), -8);
    EXPECT_EQ(PlayerReal("ground_D"), 1);
    const std::vector<GameHarnessCall> effects = Made("damage");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].args[0].real, x);
    EXPECT_EQ(effects[0].args[1].real, y - 24);
    const int32_t counter = harness.FirstInstance("counter_object");
    ASSERT_NE(counter, DAMAGE_NOONE);
    EXPECT_EQ(RealOf(counter, "counter_val"), 13);
    EXPECT_EQ(RealOf(counter, "counter_img"), 1);
    // The hurt sound is asked of the music manager; the desktop's pad does not rumble.
    EXPECT_NE(harness.Get("input_task", "swc_shake"), GameHarnessValue(1));
    EXPECT_TRUE(SoundFrames(17).empty());
    // The time cost went to the gauge, which takes it only in a time stop and clears it.
    EXPECT_EQ(PlayerReal("time_decrease"), 0);
    Step(2);
    EXPECT_EQ(SoundFrames(16).size(), 1u);
    // Knocked back, she is not hit again.
    EXPECT_NEAR(GlobalReal("hp"), hp - 12.7, 1e-9);
}

// The free player on the stage without the HUD (its defence stays as set) and with an input
// object, so the hit test runs.
class PlayerDamageStage : public TestPlayerStage
{
  protected:
    void SetUp() override
    {
        onStage = [this] { SetPlayer("p_button_down", 0); };
        BootStage();
        if (HasFatalFailure()) return;
        input = harness.Create("input_task", 0, 0);
        ASSERT_NE(input, DAMAGE_NOONE);
        harness.Run(1);
        harness.SetGlobal("hp", 20);
        harness.Record("audio_play_sound");
        harness.Record("instance_create_depth");
        x = PlayerReal("x");
        y = PlayerReal("y");
    }
    GameHarnessValue Of(int32_t id, const char* variable)
    {
        return harness.Call("variable_instance_get", {id, variable});
    }
    void SetOf(int32_t id, const char* variable, const GameHarnessValue& value)
    {
        harness.Call("variable_instance_set", {id, variable, value});
    }
    // An enemy whose box covers the body line, open to contact, with the attack given. It has
    // no MP to hand out: her graze of it makes no orbs, whose pick-up would add to her health.
    int32_t Touching(const char* object, const GameHarnessValue& attack, double invincible = 0)
    {
        const int32_t id = harness.Create(object, x, y - 16);
        EXPECT_NE(id, DAMAGE_NOONE);
        SetOf(id, "invincible", invincible);
        SetOf(id, "enemy_mp", 0);
        SetOf(id, "enemy_atk", attack);
        return id;
    }
    // The player standing unharmed at her place again, no longer thrown up by a hit.
    void Recover(double hp)
    {
        for (const char* name : {"knock_back", "invincible", "invincible_count", "destroy", "skill_invincible",
                                 "down_ignore", "time_decrease", "gravity_C", "ground_D"})
            SetPlayer(name, 0);
        SetPlayer("x", x);
        SetPlayer("y", y);
        harness.SetGlobal("hp", hp);
        harness.Set("audio_task", "loop_audio_15", 0);
        harness.DestroyAll("counter_object");
        harness.ClearCalls();
    }
    // How many instances of the object were made since the last ClearCalls.
    int MadeOf(const char* object)
    {
        int made = 0;
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.args.size() == 4 && call.args[3].real == harness.ObjectIndex(object)) ++made;
        return made;
    }
    std::vector<GameHarnessCall> Plays(double sound)
    {
        std::vector<GameHarnessCall> plays;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.args.at(0).real == sound) plays.push_back(call);
        return plays;
    }

    int32_t input = DAMAGE_NOONE;
    double x = 0, y = 0;
};

TEST_F(PlayerDamageStage, TheDamageIsTheAttackLessTheDefenceAndAtLeastOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        const char* object;
        GameHarnessValue attack; // undefined: the enemy never set it
        double defence, hp;
        double hpAfter, shown;
    } const cases[] = {
        {"QVenemy_0_00", 3, 5, 20, 19, 1},           // below the defence: still 1
        {"QVenemy_0_00", 2.5, 0, 20, 17.5, 2},       // unrounded off the health, shown rounded (half to even)
        {"QVenemy_0_00", 7, 0.3, 20, 13.3, 7},
        {"QVenemy_0_00", nan, 0, 20, 19, 1},         // no number: 1
        {"QVenemy_0_00", GameHarnessValue(), 0, 20, 19, 1}, // an attack that reads undefined: 1
        {"QVenemy_0_00", 30, 0, 20, -10, 30},        // the last point: sound 17 instead of the request
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.object) + " " + std::to_string(c.attack.real));
        Recover(c.hp);
        SetPlayer("def_power", c.defence);
        const int32_t enemy = Touching(c.object, c.attack);
        harness.Run(1);
        EXPECT_NEAR(harness.GetGlobal("hp").real, c.hpAfter, 1e-9);
        EXPECT_EQ(PlayerReal("knock_back"), 1);
        EXPECT_EQ(PlayerReal("time_decrease"), 10);
        const int32_t counter = harness.FirstInstance("counter_object");
        ASSERT_NE(counter, DAMAGE_NOONE);
        EXPECT_EQ(Of(counter, "counter_val"), GameHarnessValue(c.shown));
        const bool last = c.hpAfter <= 0;
        EXPECT_EQ(Plays(17).size(), last ? 1u : 0u);
        EXPECT_EQ(harness.Get("audio_task", "loop_audio_15"), GameHarnessValue(last ? 0 : 1));
        harness.Destroy(enemy);
    }
}

TEST_F(PlayerDamageStage, NoHitWhileBlockedOrProtected)
{
    struct
    {
        const char* name;
        const char* variable;  // the player's, or the input object's when `onInput`
        bool onInput;
    } const cases[] = {
        {"input ignored", "ignore_A", true},   {"knocked back", "knock_back", false},
        {"invincible", "invincible", false},   {"defeated", "destroy", false},
        {"skill", "skill_invincible", false},
    };
    const int32_t enemy = Touching("QVenemy_0_00", 5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recover(20);
        if (c.onInput)
            SetOf(input, c.variable, 1);
        else
            SetPlayer(c.variable, 1);
        harness.Run(1);
        EXPECT_EQ(harness.GetGlobal("hp").real, 20);
        EXPECT_EQ(MadeOf("damage"), 0);
        if (c.onInput) SetOf(input, c.variable, 0);
    }
    // Without an input object there is no hit test.
    Recover(20);
    harness.Destroy(input);
    harness.Run(1);
    EXPECT_EQ(harness.GetGlobal("hp").real, 20);
    EXPECT_EQ(PlayerReal("knock_back"), 0);
    harness.Destroy(enemy);
}

TEST_F(PlayerDamageStage, CrouchingAndSlidingLowerTheTopOfTheBodyLine)
{
    // The line runs from y - 32 down to y - 3; its top is at y - 20 while crouching and at
    // y - 12 while sliding. She crouches with the down arrow held; the slide is one under way.
    // The enemy's box (32 pixels high, its origin in the middle) ends `bottom` pixels above her
    // feet, a few pixels clear of the tops it must miss.
    struct
    {
        const char* name;
        bool crouch, slide;
        double bottom;
        bool hit;
    } const cases[] = {
        {"standing, high", false, false, 26, true},
        {"crouching, high", true, false, 26, false},
        {"crouching, low", true, false, 16, true},
        {"sliding, low", false, true, 16, false},
        {"sliding, lower", false, true, 8, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recover(20);
        if (c.crouch) harness.PressKey(DAMAGE_KEY_DOWN, harness.Frame() + 1);
        SetPlayer("sliding", c.slide ? 1 : 0);
        SetPlayer("sliding_count", c.slide ? 1 : 0);
        const int32_t enemy = harness.Create("QVenemy_0_00", x, y - c.bottom - 15);
        ASSERT_NE(enemy, DAMAGE_NOONE);
        SetOf(enemy, "enemy_mp", 0);
        SetOf(enemy, "enemy_atk", 4);
        harness.Run(1);
        EXPECT_EQ(PlayerReal("crouchdown"), c.crouch || c.slide ? 1 : 0);
        EXPECT_EQ(PlayerReal("sliding"), c.slide ? 1 : 0);
        EXPECT_EQ(PlayerReal("knock_back"), c.hit ? 1 : 0);
        EXPECT_EQ(harness.GetGlobal("hp").real, c.hit ? 16 : 20);
        harness.Destroy(enemy);
    }
}

TEST_F(PlayerDamageStage, TheFirstListedEnemyDecidesAndOthersArePassedOver)
{
    struct
    {
        const char* first;
        double firstInvincible, secondInvincible;
        bool hit;
    } const cases[] = {
        {"QVenemy_0_00", 2, 0, false},  // a closed enemy shields the one listed after it
        {"QVenemy_0_00", 1, 0, false},
        {"QVdestroy_0_0a", 0, 0, true}, // not an enemy: passed over
        {"QVenemy_0_00", 3, 2, true},   // 3 is hit like 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.first) + " " + std::to_string(c.firstInvincible));
        Recover(20);
        // The list walks newer instances first: the first entry is made last.
        const int32_t second = Touching("QVenemy_0_00", 4, c.secondInvincible);
        const int32_t first = Touching(c.first, 4, c.firstInvincible);
        harness.Run(1);
        EXPECT_EQ(PlayerReal("knock_back"), c.hit ? 1 : 0);
        EXPECT_EQ(harness.GetGlobal("hp").real, c.hit ? 16 : 20);
        harness.Destroy(first);
        harness.Destroy(second);
    }
}

TEST_F(PlayerDamageStage, LandingAliveGetsUpAndIsInvincibleForSixtySteps)
{
    harness.SetGlobal("hp", 5); // the hit leaves the last point, which is enough to get up
    const int32_t enemy = Touching("QVenemy_0_00", 4);
    harness.Run(1);
    ASSERT_EQ(PlayerReal("knock_back"), 1);
    harness.Destroy(enemy);
    // Thrown up: she cannot get up in the step of the hit; the get-up comes on landing.
    EXPECT_TRUE(Plays(49).empty());
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("knock_back") == 0; }, 120, "the landing"));
    EXPECT_EQ(PlayerReal("ground_D"), 0);
    EXPECT_EQ(Plays(49).size(), 1u);
    EXPECT_EQ(PlayerReal("down_ignore"), 1);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 58);
    EXPECT_EQ(PlayerReal("destroy"), 0);
    // The invincibility timer counted the landing step already.
    EXPECT_EQ(PlayerReal("invincible"), 1);
    EXPECT_EQ(PlayerReal("invincible_count"), 1);
    // Touching an enemy while invincible does nothing.
    const int32_t again = Touching("QVenemy_0_00", 4);
    const double hp = harness.GetGlobal("hp").real;
    harness.Run(58);
    EXPECT_EQ(PlayerReal("invincible"), 1);
    EXPECT_EQ(PlayerReal("invincible_count"), 59);
    EXPECT_EQ(harness.GetGlobal("hp").real, hp);
    harness.Destroy(again);
    harness.Run(1);
    EXPECT_EQ(PlayerReal("invincible"), 0);
    EXPECT_EQ(PlayerReal("invincible_count"), 0);
}

TEST_F(PlayerDamageStage, OnTheConsoleTheHitAndTheGetUpRumbleThePad)
{
    harness.SetGlobal("OS", 6);
    const int32_t enemy = Touching("QVenemy_0_00", 4);
    harness.Run(1);
    harness.Destroy(enemy);
    ASSERT_EQ(PlayerReal("knock_back"), 1);
    const auto rumble = [&] {
        std::vector<GameHarnessValue> values;
        for (const char* name : {"swc_shake", "swc_shake_count", "swc_shake_size", "swc_shake_min", "swc_shake_max"})
            values.push_back(Of(input, name));
        return values;
    };
    // Each request of count 0, seen after its frame: the input object's end step has played
    // its first step already.
    EXPECT_EQ(rumble(), (std::vector<GameHarnessValue>{1, -1, 1, 160, 320}));
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("knock_back") == 0; }, 120, "the landing"));
    EXPECT_EQ(rumble(), (std::vector<GameHarnessValue>{1, -1, 1, 640, 320}));
    harness.SetGlobal("OS", 0);
}

TEST_F(PlayerDamageStage, TheLastPointDefeatsOnLandingAndTheGameOverCountRuns)
{
    // The stage places the capture object.
    const int32_t capture = harness.FirstInstance("capture_screen");
    ASSERT_NE(capture, DAMAGE_NOONE);
    harness.SetGlobal("hp", 3);
    const int32_t enemy = Touching("QVenemy_0_00", 5);
    harness.Run(1);
    harness.Destroy(enemy);
    ASSERT_EQ(PlayerReal("knock_back"), 1);
    EXPECT_EQ(Plays(17).size(), 1u);
    EXPECT_EQ(PlayerReal("destroy"), 0); // still in the air
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("destroy") == 1; }, 120, "the defeat"));
    EXPECT_EQ(PlayerReal("ground_D"), 0);
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(0)); // exactly 0, not -2
    EXPECT_EQ(PlayerReal("knock_back"), 0);
    EXPECT_EQ(PlayerReal("velocity_A"), 0);
    EXPECT_TRUE(Plays(49).empty()); // no get-up
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 19);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));
    EXPECT_EQ(PlayerReal("gameover_on"), 1);
    EXPECT_EQ(PlayerReal("gameover_count"), 1);

    harness.Run(118);
    EXPECT_EQ(PlayerReal("gameover_count"), 119);
    EXPECT_NE(Of(capture, "draw_on"), GameHarnessValue(1));
    harness.Run(1);
    EXPECT_EQ(Of(capture, "draw_on"), GameHarnessValue(1));
    SetOf(capture, "draw_on", 0);
    harness.Run(1);
    EXPECT_EQ(Of(capture, "draw_on"), GameHarnessValue(0)); // once only
    EXPECT_EQ(PlayerReal("gameover_count"), 121);
    EXPECT_EQ(harness.Room(), STAGE_ROOM);
    harness.Run(1); // count 122: the room after a defeat follows at the end of the step
    EXPECT_EQ(harness.Room(), 4);
}

TEST_F(PlayerDamageStage, HealthLostWhileStandingDefeatsAtTheNextStepAndTheRoomChangesWithoutACapture)
{
    harness.DestroyAll("capture_screen");
    harness.SetGlobal("hp", 0.5);
    harness.Run(1);
    EXPECT_EQ(PlayerReal("destroy"), 1);
    EXPECT_EQ(PlayerReal("knock_back"), 0);
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(0));
    EXPECT_EQ(PlayerReal("gameover_count"), 1);
    // No capture_screen on the stage: the count still runs to the room change.
    harness.Run(120);
    EXPECT_EQ(harness.Room(), STAGE_ROOM);
    harness.Run(1);
    EXPECT_EQ(harness.Room(), 4);
}
} // namespace
#endif
