// The start of the player's step on the stand-in's test stage: the health clamps, the held
// state with its contact damage and afterimages, the slow-motion release, the pause gate, the
// attack and defence power, the time-stop counters and the button copy.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/objects/player/Player.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestPlayer.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t PLAYER_START_NOONE = -4;

class PlayerStartStage : public TestPlayerStage
{
  protected:
    // A variable of one instance by name.
    GameHarnessValue Of(int32_t id, const char* variable)
    {
        return harness.Call("variable_instance_get", {id, variable});
    }
    void SetOf(int32_t id, const char* variable, const GameHarnessValue& value)
    {
        harness.Call("variable_instance_set", {id, variable, value});
    }
    // The input object, as the boot controller would have made it.
    int32_t MakeInput()
    {
        const int32_t input = harness.Create("input_task", 0, 0);
        EXPECT_NE(input, PLAYER_START_NOONE);
        return input;
    }
    // The length of one of the player's array variables.
    int32_t PlayerArrayLength(GameVariable var)
    {
        CInstance* player = Instance_FindByID(harness.FirstInstance("player"));
        if (!player) return -1;
        return Game_Call(player, player, FN_array_length_1d, Game_Var(player, var)).Int();
    }
    GameValue PlayerArrayEntry(GameVariable var, int32_t index)
    {
        CInstance* player = Instance_FindByID(harness.FirstInstance("player"));
        if (!player) return GameValue();
        return Game_Element(Game_Var(player, var), index);
    }
};

TEST_F(PlayerStartStage, HealthClampsApplyEveryStep)
{
    struct
    {
        int muteki, exMode;
        double hp, mp;
        double hpAfter, mpAfter;
    } const cases[] = {
        {1, 0, 5, 3, 200, 200}, // invincible: both held at 200
        {0, 2, 5, 3, 1, 3},     // the extra mode holds health at 1
        {0, 2, 0, 3, 0, 3},     // ...but does not revive
        {1, 2, 5, 3, 1, 200},   // both: health 200 then held at 1
        {0, 0, 5, 3, 5, 3},     // neither
    };
    BootStage();
    for (const auto& c : cases)
    {
        harness.SetGlobal("muteki", c.muteki);
        harness.SetGlobal("ex_mode", c.exMode);
        for (int step = 0; step < 2; ++step) // set again after a step: held again
        {
            harness.SetGlobal("hp", c.hp);
            harness.SetGlobal("mp", c.mp);
            harness.Run(1);
            EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(c.hpAfter)) << c.muteki << " " << c.exMode;
            EXPECT_EQ(harness.GetGlobal("mp"), GameHarnessValue(c.mpAfter)) << c.muteki << " " << c.exMode;
        }
    }
}

// A held player with an input object, and the overlay removed: the overlay ends a hold once its
// counter reaches 2, which would hide the counter a hit leaves.
class PlayerStartHeld : public PlayerStartStage
{
  protected:
    void SetUp() override
    {
        BootStage();
        MakeInput();
        harness.Destroy(harness.FirstInstance("player_vision"));
        player = harness.FirstInstance("player");
        x = PlayerReal("x");
        y = PlayerReal("y");
        SetPlayer("stop", 1);
        harness.SetGlobal("hp", 10);
        harness.Record("audio_play_sound");
    }
    // An instance of the object whose 32 x 32 box covers the player's body line.
    int32_t OnTheLine(const char* object, double invincible, double attack)
    {
        const int32_t id = harness.Create(object, x, y - 16);
        EXPECT_NE(id, PLAYER_START_NOONE);
        SetOf(id, "invincible", invincible);
        SetOf(id, "enemy_atk", attack);
        // An enemy holding no MP releases no orbs while the player grazes it: the HP seen is
        // the contact's alone.
        if (std::string(object).rfind("QVenemy_", 0) == 0) SetOf(id, "enemy_mp", 0);
        return id;
    }
    bool Hit() { return PlayerReal("knock_back") == 1; }

    int32_t player = PLAYER_START_NOONE;
    double x = 0, y = 0;
};

TEST_F(PlayerStartHeld, AHitWhileHeldKnocksBackAndCosts)
{
    OnTheLine("QVenemy_0_00", 0, 3);
    harness.Run(1);
    EXPECT_TRUE(Hit());
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(7));
    EXPECT_EQ(Player("stop_count"), GameHarnessValue(6)); // 5 from the hit, then the held step's 1
    EXPECT_EQ(Player("gravity_C"), GameHarnessValue(-8));
    EXPECT_EQ(Player("ground_D"), GameHarnessValue(1));
    EXPECT_EQ(Player("knock_back_count"), GameHarnessValue(0));
    EXPECT_EQ(Player("time_decrease"), GameHarnessValue(10));
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_15"), GameHarnessValue(1));
    EXPECT_TRUE(harness.Calls("audio_play_sound").empty());
    // The hit effect at the body's middle and the floating damage number.
    const int32_t damage = harness.FirstInstance("damage");
    ASSERT_NE(damage, PLAYER_START_NOONE);
    EXPECT_EQ(Of(damage, "x"), GameHarnessValue(x));
    EXPECT_EQ(Of(damage, "y"), GameHarnessValue(y - 24));
    const int32_t counter = harness.FirstInstance("counter_object");
    ASSERT_NE(counter, PLAYER_START_NOONE);
    EXPECT_EQ(Of(counter, "counter_val"), GameHarnessValue(3));
    EXPECT_EQ(Of(counter, "counter_img"), GameHarnessValue(1));
    EXPECT_GE(Of(counter, "x").real, x - 32);
    EXPECT_LE(Of(counter, "x").real, x);
    EXPECT_GE(Of(counter, "y").real, y - 64);
    EXPECT_LE(Of(counter, "y").real, y - 32);
    // Knocked back, the held player takes no further contact damage.
    harness.Run(1);
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(7));
    EXPECT_EQ(Player("stop_count"), GameHarnessValue(7));
}

TEST_F(PlayerStartHeld, DamageIsAtLeastOneAndADefeatingHitPlaysItsSound)
{
    struct
    {
        double attack, defence, hp;
        double hpAfter, shown;
    } const cases[] = {
        {2, 3, 10, 9, 1}, // below the defence: still 1
        {4, 0, 4, 0, 4},  // to exactly 0: sound 17, no hit sound request
    };
    for (const auto& c : cases)
    {
        const int32_t enemy = OnTheLine("QVenemy_0_00", 0, c.attack);
        SetPlayer("def_power", c.defence);
        SetPlayer("knock_back", 0);
        harness.SetGlobal("hp", c.hp);
        harness.Set("audio_task", "loop_audio_15", 0);
        harness.ClearCalls();
        harness.Run(1);
        EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(c.hpAfter));
        EXPECT_EQ(Of(harness.FirstInstance("counter_object"), "counter_val"), GameHarnessValue(c.shown));
        const std::vector<GameHarnessCall> sounds = harness.Calls("audio_play_sound");
        if (c.hpAfter == 0)
        {
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_EQ(sounds[0].args, (std::vector<GameHarnessValue>{17, 10, 0}));
            EXPECT_EQ(harness.Get("audio_task", "loop_audio_15"), GameHarnessValue(0));
        }
        else
        {
            EXPECT_TRUE(sounds.empty());
            EXPECT_EQ(harness.Get("audio_task", "loop_audio_15"), GameHarnessValue(1));
        }
        harness.Destroy(enemy);
        harness.Destroy(harness.FirstInstance("counter_object"));
    }
}

TEST_F(PlayerStartHeld, TheFirstEnemyOnTheLineDecides)
{
    struct
    {
        const char* first;
        double firstInvincible;
        double secondInvincible;
        bool hit;
    } const cases[] = {
        {"QVdestroy_0_0a", 0, 0, true}, // not an enemy: passed over
        {"QVenemy_0_00", 1, 0, false},  // an invincible enemy blocks the rest
        {"QVenemy_0_00", 2, 0, false},
        {"QVenemy_0_00", 3, 1, true}, // 3 is hit like 0
    };
    for (const auto& c : cases)
    {
        // The list script walks newer instances first: the first entry is made last.
        const int32_t second = OnTheLine("QVenemy_0_00", c.secondInvincible, 2);
        const int32_t first = OnTheLine(c.first, c.firstInvincible, 2);
        SetPlayer("knock_back", 0);
        harness.SetGlobal("hp", 10);
        harness.Run(1);
        EXPECT_EQ(Hit(), c.hit) << c.first << " " << c.firstInvincible;
        EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(c.hit ? 8 : 10)) << c.first;
        harness.Destroy(first);
        harness.Destroy(second);
    }
}

TEST_F(PlayerStartHeld, CrouchingAndSlidingLowerTheTopOfTheLine)
{
    struct
    {
        double above; // the enemy's centre above the feet (its box reaches 16 pixels either way)
        int crouch, slide;
        bool hit;
    } const cases[] = {
        {38, 0, 0, true},  // box down to y - 23: the standing line starts at y - 32
        {38, 1, 0, false}, // crouching, it starts at y - 20
        {30, 1, 0, true},  // box down to y - 15
        {30, 0, 1, false}, // sliding, it starts at y - 12
        {30, 1, 1, false}, // sliding wins over crouching
    };
    for (const auto& c : cases)
    {
        const int32_t enemy = harness.Create("QVenemy_0_00", x, y - c.above);
        SetOf(enemy, "invincible", 0);
        SetOf(enemy, "enemy_atk", 1);
        SetPlayer("crouchdown", c.crouch);
        SetPlayer("sliding", c.slide);
        SetPlayer("knock_back", 0);
        harness.Run(1);
        EXPECT_EQ(Hit(), c.hit) << c.above << " " << c.crouch << " " << c.slide;
        harness.Destroy(enemy);
    }
}

TEST_F(PlayerStartHeld, AnEnemyWhoseSetUpHasNotRunDoesNotHit)
{
    // Its `invincible` is unset: neither 0 nor 3 under the engine's comparison.
    const int32_t enemy = harness.Create("QVenemy_0_00", x, y - 16);
    ASSERT_NE(enemy, PLAYER_START_NOONE);
    SetOf(enemy, "invincible", GameHarnessValue());
    harness.Run(1);
    EXPECT_FALSE(Hit());
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(10));
}

TEST_F(PlayerStartHeld, NoContactDamageWhileAnyGuardHolds)
{
    const char* const guards[] = {"invincible", "skill_invincible", "ignore_A"};
    OnTheLine("QVenemy_0_00", 0, 2);
    for (const char* guard : guards)
    {
        if (std::string(guard) == "ignore_A")
            harness.Set("input_task", guard, 1);
        else
            SetPlayer(guard, 1);
        harness.Run(1);
        EXPECT_FALSE(Hit()) << guard;
        EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(10)) << guard;
        if (std::string(guard) != "ignore_A") SetPlayer(guard, 0);
    }
}

TEST_F(PlayerStartStage, AHeldStepEndsTheStepUnlessThePlayerIsDefeated)
{
    BootStage();
    SetPlayer("stop", 1);
    SetPlayer("stop_count", -40); // the overlay ends the hold only at 2
    const double resume = PlayerReal("resume");
    harness.Run(2);
    EXPECT_EQ(Player("stop_count"), GameHarnessValue(-38));
    EXPECT_EQ(harness.Get("player_vision", "stop"), GameHarnessValue(1));
    EXPECT_EQ(PlayerReal("resume"), resume) << "the later phases did not run";

    SetPlayer("destroy", 1);
    harness.Run(1);
    EXPECT_EQ(Player("stop_count"), GameHarnessValue(-38));
    // The whole step ran: the counters advance at its start and again in the time-stop phase.
    EXPECT_EQ(PlayerReal("resume"), resume + 2);
}

TEST_F(PlayerStartStage, HeldStepsRecordAfterimagesFromTheTwentiethPass)
{
    BootStage();
    SetPlayer("stop", 1);
    SetPlayer("stop_count", -40); // the overlay ends the hold only at 2
    SetPlayer("count", 19);
    harness.Run(1);
    EXPECT_EQ(PlayerArrayLength(VAR_afterarray_x), 1) << "below 20 nothing is recorded";
    EXPECT_EQ(Player("count"), GameHarnessValue(19)) << "the held state does not count";

    SetPlayer("count", 20);
    const int32_t vision = harness.FirstInstance("player_vision");
    for (int step = 1; step <= 17; ++step)
    {
        harness.Set("player_vision", "x", 600 + step);
        harness.Set("player_vision", "image_xscale", -1);
        harness.Run(1);
        EXPECT_EQ(PlayerArrayLength(VAR_afterarray_x), std::min(step + 1, 16)) << "step " << step;
        EXPECT_EQ(PlayerArrayEntry(VAR_afterarray_x, 0).Real(), 600 + step);
    }
    EXPECT_EQ(PlayerArrayEntry(VAR_afterarray_x, 1).Real(), 616); // newest first
    EXPECT_EQ(PlayerArrayEntry(VAR_afterarray_xscale, 0).Real(), -1);
    EXPECT_EQ(PlayerArrayEntry(VAR_afterarray_index, 0).Real(), Of(vision, "sprite_index").real);
    EXPECT_EQ(PlayerArrayEntry(VAR_afterarray_y, 0).Real(), Of(vision, "y").real);
    for (GameVariable array :
         {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_y, VAR_afterarray_xscale})
        EXPECT_EQ(PlayerArrayLength(array), 16);
}

TEST_F(PlayerStartStage, IgnoredInputEndsSlowMotionInItsStartUp)
{
    BootStage();
    const int32_t input = MakeInput();
    SetPlayer("slow", 1);
    harness.SetGlobal("slow_speed", 0.5);
    harness.Run(4);
    EXPECT_EQ(Player("slow_interval"), GameHarnessValue(4));
    EXPECT_EQ(Of(input, "outpause"), GameHarnessValue(1)) << "the start-up blocks the pause menu";
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(56));

    SetOf(input, "ignore_A", 1);
    harness.Run(1);
    EXPECT_EQ(Player("slow"), GameHarnessValue(0));
    EXPECT_EQ(harness.GetGlobal("slow_speed"), GameHarnessValue(1));
    EXPECT_EQ(Player("slow_interval"), GameHarnessValue(4)) << "not advanced in the step that ends it";
    EXPECT_EQ(Of(input, "outpause"), GameHarnessValue(0));
    EXPECT_EQ(Of(input, "outpause_count"), GameHarnessValue(0));
    EXPECT_EQ(Of(input, "pause"), GameHarnessValue(0));
    EXPECT_NE(harness.Output().find("ignore"), std::string::npos);
}

TEST_F(PlayerStartStage, SlowMotionEndsOnTheRaisedBlockOnlyAfterItsStartUp)
{
    BootStage();
    const int32_t input = MakeInput();
    SetPlayer("slow", 1);
    SetPlayer("slow_interval", 19);
    SetPlayer("ground_D", 2);
    SetOf(input, "outpause", 1);
    harness.Run(1); // step 20: the block is lifted, slow motion goes on
    EXPECT_EQ(Player("slow_interval"), GameHarnessValue(20));
    EXPECT_EQ(Of(input, "outpause"), GameHarnessValue(0));
    EXPECT_EQ(Player("slow"), GameHarnessValue(1));

    SetOf(input, "outpause", 1);
    harness.Run(1); // step 21: a raised block ends it, and the block stays
    EXPECT_EQ(Player("slow_interval"), GameHarnessValue(21));
    EXPECT_EQ(Player("slow"), GameHarnessValue(0));
    EXPECT_EQ(harness.GetGlobal("slow_speed"), GameHarnessValue(1));
    EXPECT_EQ(Of(input, "outpause"), GameHarnessValue(1));

    // The airborne start pose.
    SetPlayer("slow", 1);
    SetPlayer("slow_interval", 0);
    harness.Run(1);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(57));
}

TEST_F(PlayerStartStage, SlowMotionEndingDuringATimeStopKeepsTheRoomTiles)
{
    stageRoom = LOOK_ROOM; // the looks belong to the stage rooms
    BootStage();
    const int32_t input = MakeInput();
    auto tiles = [&]
    {
        const GameHarnessValue map = harness.Call("layer_tilemap_get_id", {"tile_map1"});
        return harness.Call("tilemap_get_tileset", {map});
    };
    const GameHarnessValue normal = tiles();
    for (int timeStop : {1, 0})
    {
        CInstance* player = Instance_FindByID(harness.FirstInstance("player"));
        ASSERT_NE(player, nullptr);
        Game_Script(psl_Script_map_sprite_change, player, player, 2); // the slow-motion look
        const GameHarnessValue slowLook = tiles();
        ASSERT_NE(slowLook, normal);
        SetPlayer("pause", timeStop);
        SetPlayer("slow", 1);
        SetPlayer("slow_interval", 20);
        SetOf(input, "outpause", 1);
        harness.Run(1);
        EXPECT_EQ(Player("slow"), GameHarnessValue(0));
        EXPECT_EQ(tiles(), timeStop ? slowLook : normal) << "time stop " << timeStop;
    }
}

TEST_F(PlayerStartStage, WhileThePauseMenuHoldsOnlyTheFirstThreePhasesRun)
{
    BootStage();
    const int32_t input = MakeInput();
    SetOf(input, "pause", 1);
    harness.SetGlobal("muteki", 1);
    harness.SetGlobal("hp", 5);
    SetPlayer("slow", 1);
    const double resume = PlayerReal("resume");
    harness.Run(3);
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(200)); // phase 1
    EXPECT_EQ(Player("slow_interval"), GameHarnessValue(3));   // phase 3
    EXPECT_EQ(PlayerReal("resume"), resume);                   // phase 9 did not run
    EXPECT_EQ(Player("p_button_down"), GameHarnessValue(1));   // phase 10 did not run
}

TEST_F(PlayerStartStage, PowersFollowTheLevelAndGemsWhileTheHudExists)
{
    struct
    {
        double exaction, level, juel03, juel04, juel06;
        double attack, defence;
    } const cases[] = {
        {3, 10, 0, 0, 0, 7.5, 3},
        {4, 10, 0, 0, 0, 10.5, 3},
        {5, 2, 1000, 1000, 0, 9.5, 1.6},
        // Last: the HUD raises a level of 0 to 1 after the player's step, with a level-up
        // freeze that would hold the next step.
        {0, 0, 0, 0, 100, 5.2, 0.1},
    };
    BootStage();
    harness.Run(1);
    EXPECT_EQ(Player("atk_power"), GameHarnessValue(5)) << "without a HUD the start values stay";
    EXPECT_EQ(Player("def_power"), GameHarnessValue(0));

    // The HUD reads the input object's flags.
    harness.Create("input_task", 0, 0);
    const int32_t gauge = harness.Create("gauge", 0, 0);
    ASSERT_NE(gauge, PLAYER_START_NOONE);
    for (const auto& c : cases)
    {
        harness.SetGlobal("exaction", c.exaction);
        harness.SetGlobal("juel03", c.juel03);
        harness.SetGlobal("juel04", c.juel04);
        harness.SetGlobal("juel06", c.juel06);
        SetOf(gauge, "player_level", c.level);
        harness.Run(1);
        EXPECT_NEAR(PlayerReal("atk_power"), c.attack, 1e-9) << c.exaction << " " << c.level;
        EXPECT_NEAR(PlayerReal("def_power"), c.defence, 1e-9) << c.exaction << " " << c.level;
    }
    // The HUD gone (and its level-up freeze let go), the last values stay.
    harness.Destroy(gauge);
    harness.Set("input_task", "outpause", 0);
    harness.SetGlobal("exaction", 4);
    harness.Run(1);
    EXPECT_NEAR(PlayerReal("atk_power"), 5.2, 1e-9);
}

TEST_F(PlayerStartStage, AHudMadeInTheRoomGivesItsLevelToThePowers)
{
    BootStage();
    // The HUD's set-up takes its level from the experience.
    harness.SetGlobal("exaction", 4);
    harness.SetGlobal("juel04", 1000);
    harness.SetGlobal("experience", 0);
    harness.Create("input_task", 0, 0);
    const int32_t gauge = harness.Create("gauge", 0, 0);
    ASSERT_NE(gauge, PLAYER_START_NOONE);
    const double level = harness.Get("gauge", "player_level").real;
    harness.Run(1);
    EXPECT_NEAR(PlayerReal("atk_power"), 8 + level * 0.25 + 1, 1e-9);
    EXPECT_NEAR(PlayerReal("def_power"), level * 0.3, 1e-9);
}

TEST_F(PlayerStartStage, TimeStopCountersCountEachStateAndClearTheSwitch)
{
    BootStage();
    SetPlayer("personal_on", 1);
    SetPlayer("resume", 0);
    harness.Run(2);
    EXPECT_EQ(Player("personal_on"), GameHarnessValue(0));
    // A whole step applies the rule twice: at its start and in the time-stop phase.
    EXPECT_EQ(Player("resume"), GameHarnessValue(4));
    EXPECT_EQ(Player("pauseon"), GameHarnessValue(0));

    // The counters read only `pause`: a stop past its start-up runs the whole step.
    SetPlayer("pause", 1);
    SetPlayer("pause_ivent_count", 100);
    harness.Run(1);
    EXPECT_EQ(Player("pauseon"), GameHarnessValue(2));
    EXPECT_EQ(Player("resume"), GameHarnessValue(0));
    // In the stop's start-up the step ends before the time-stop phase: the start's rule alone.
    SetPlayer("pause_ivent_count", 0);
    harness.Run(1);
    EXPECT_EQ(Player("pauseon"), GameHarnessValue(3));
}

TEST_F(PlayerStartStage, ButtonCopiesFollowTheInputObjectAndRightWinsOverLeft)
{
    constexpr int32_t KEY_LEFT = 37, KEY_RIGHT = 39, KEY_X = 88;
    BootStage();
    const int32_t input = MakeInput();
    const int64_t from = harness.Frame() + 1;
    harness.PressKey(KEY_RIGHT, from, 10);
    harness.PressKey(KEY_LEFT, from, 10);
    harness.PressKey(KEY_X, from, 10);
    harness.Run(5);
    EXPECT_EQ(Player("p_button_right"), GameHarnessValue(1));
    EXPECT_EQ(Player("p_button_left"), GameHarnessValue(0));
    EXPECT_EQ(Player("p_button01"), GameHarnessValue(1));
    EXPECT_EQ(Player("p_button_down"), GameHarnessValue(0));
    // The counters are copies, the left one kept.
    const double leftCount = PlayerReal("p_button_left_count");
    EXPECT_GE(leftCount, 3);
    EXPECT_EQ(PlayerReal("p_button_right_count"), leftCount);
    EXPECT_EQ(PlayerReal("p_button01_count"), leftCount);
    EXPECT_LE(std::abs(Of(input, "button_left_count").real - leftCount), 1) << "at most a step behind";

    // Without an input object the copies keep their values.
    harness.Destroy(input);
    harness.Run(8);
    EXPECT_EQ(Player("p_button_right"), GameHarnessValue(1));
    EXPECT_EQ(PlayerReal("p_button_left_count"), leftCount + 0);
}
// The fix-up run on the stage's player at a chosen place: it is the last phase, so the phases
// before it would move a body placed inside the ground before it is reached.
class PlayerStartFixUp : public PlayerStartStage
{
  protected:
    void SetUp() override
    {
        BootStage();
        player = Instance_FindByID(harness.FirstInstance("player"));
        ASSERT_NE(player, nullptr);
    }
    void Place(double x, double y)
    {
        Game_SetBuiltin(player, BV_x, x);
        Game_SetBuiltin(player, BV_y, y);
    }
    double X() { return Game_Builtin(player, BV_x).Real(); }
    double Y() { return Game_Builtin(player, BV_y).Real(); }
    CInstance* player = nullptr;
};

TEST_F(PlayerStartFixUp, AStuckBodyWalksOutOnTheSpiral)
{
    struct
    {
        const char* where;
        double x, y, slideBox;
        double toX, toY;
    } const cases[] = {
        {"free on the floor", 720, 991, 0, 720, 991},
        {"feet in the floor: probes 0 to 2 stuck, 3 free", 720, 992, 0, 722.1213, 989.8787},
        {"under the ledge while sliding: the top probes lowered", 848, 991, 28, 848, 991},
        {"inside rock: stays at the 100th probe", 100, 100, 0, 170.0036, 29.9964},
    };
    for (const auto& c : cases)
    {
        Place(c.x, c.y);
        Game_Var(player, VAR_sliding_box2) = c.slideBox;
        Game_Var(player, VAR_ground_D) = 2; // airborne: no pixel snap
        Player_FixUp(player, player);
        EXPECT_NEAR(X(), c.toX, 2e-4) << c.where;
        EXPECT_NEAR(Y(), c.toY, 2e-4) << c.where;
        EXPECT_EQ(Game_Var(player, VAR_x_temp).Real(), X()) << c.where;
        EXPECT_EQ(Game_Var(player, VAR_y_temp).Real(), Y()) << c.where;
    }
    // Standing under the ledge is stuck at the upper probes.
    Place(848, 991);
    Game_Var(player, VAR_sliding_box2) = 0;
    Player_FixUp(player, player);
    EXPECT_FALSE(X() == 848 && Y() == 991);
}

TEST_F(PlayerStartFixUp, ANaNPositionEndsWithinTheBoundedSearch)
{
    // Its box lands wherever the engine puts a NaN box; the search stops after 100 probes at
    // most, so y ends within 71 pixels of where it was.
    Place(std::nan(""), 991);
    Game_Var(player, VAR_ground_D) = 2;
    Player_FixUp(player, player);
    EXPECT_TRUE(std::isnan(X()));
    EXPECT_LE(std::abs(Y() - 991), 71);
}

TEST_F(PlayerStartFixUp, OnlyTheIdleAndCrouchPosesSnapAPlayerStandingStill)
{
    struct
    {
        double anim, groundD;
        bool moved;
        bool snaps;
    } const cases[] = {
        {4, 0, false, true},  {7, 0, false, true}, {5, 0, false, false},
        {4, 2, false, false}, {4, 0, true, false},
    };
    for (const auto& c : cases)
    {
        Place(720.25, 990.75);
        Game_SetVarOn(harness.FirstInstance("player_vision"), VAR_sprite_anim, c.anim);
        Game_Var(player, VAR_ground_D) = c.groundD;
        Game_Var(player, VAR_x_temp) = X() - (c.moved ? 1 : 0);
        Game_Var(player, VAR_y_temp) = Y();
        Player_FixUp(player, player);
        EXPECT_EQ(X(), c.snaps ? 720 : 720.25) << c.anim << " " << c.groundD << " " << c.moved;
        EXPECT_EQ(Y(), c.snaps ? 991 : 990.75) << c.anim << " " << c.groundD << " " << c.moved;
    }
}

TEST_F(PlayerStartStage, APlayerStandingStillSnapsToWholePixelsAtTheEndOfTheStep)
{
    BootStage();
    SetPlayer("p_button_down", 0);
    harness.Set("player_vision", "sprite_anim", 4);
    harness.Run(2);
    SetPlayer("x", 720.4);
    SetPlayer("x_temp", PlayerReal("x"));
    harness.Set("player_vision", "sprite_anim", 4);
    harness.Run(1);
    EXPECT_EQ(Player("x"), GameHarnessValue(720));
    EXPECT_EQ(Player("x_temp"), GameHarnessValue(720));

    // One that moved since the last step keeps its fraction, and that place is kept.
    SetPlayer("x", 720.5);
    harness.Set("player_vision", "sprite_anim", 4);
    harness.Run(1);
    EXPECT_EQ(Player("x"), GameHarnessValue(720.5));
    EXPECT_EQ(Player("x_temp"), GameHarnessValue(720.5));
}
} // namespace
#endif
