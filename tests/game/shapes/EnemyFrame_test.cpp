// The standard enemy's frame on the test stage: the death chain and when it comes, the hit's
// flash and shake, the waiting and hiding far off and the activation by the view, the record
// its Create sets, and hits by the player's knives end to end.
#include <cmath>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// A spot of the stage inside the view, clear of the player.
constexpr double ENEMY_FRAME_X = 900, ENEMY_FRAME_Y = 850;

class EnemyFrameStage : public TestEnemyStage
{
  protected:
    // A new spirit at the spot; it steps from the next frame.
    int32_t Spirit(double x = ENEMY_FRAME_X, double y = ENEMY_FRAME_Y)
    {
        return harness.Create("QVenemy_0_00", x, y, 500);
    }
    // Whether the spirit's body was drawn (by the plain sprite call) in the frames recorded.
    bool SpiritDrawn()
    {
        for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
            if (call.args.size() == 4 && call.args[0].real == 943) return true;
        return false;
    }
};

TEST_F(EnemyFrameStage, AtMostZeroHitPointsBringTheWholeDeathInOneStep)
{
    struct
    {
        double hp;
        bool dies;
    } const cases[] = {{0, true}, {0.000005, true}, {-1, true}, {0.00002, false}};
    BootEnemies();
    for (const auto& c : cases)
    {
        const int32_t enemy = Spirit();
        SetOf(enemy, "enemy_hp", c.hp);
        harness.Set("scroll", "vertical_shake", 0);
        const double experience = GlobalReal("experience");
        harness.ClearCalls();
        Step();
        EXPECT_EQ(Alive(enemy), !c.dies) << c.hp;
        if (!c.dies)
        {
            EXPECT_TRUE(Made("bomb_maker").empty());
            EXPECT_EQ(GlobalReal("experience"), experience);
            harness.Destroy(enemy);
            continue;
        }
        const std::vector<GameHarnessCall> bombs = Made("bomb_maker");
        ASSERT_EQ(bombs.size(), 1u) << c.hp;
        EXPECT_EQ(bombs[0].args[0].real, ENEMY_FRAME_X);
        EXPECT_EQ(bombs[0].args[1].real, ENEMY_FRAME_Y);
        EXPECT_EQ(bombs[0].args[2].real, 0);
        const std::vector<GameHarnessCall> popups = Made("mini_status");
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].args[0].real, ENEMY_FRAME_X);
        EXPECT_EQ(popups[0].args[1].real, ENEMY_FRAME_Y);
        EXPECT_EQ(popups[0].args[2].real, -500);
        const std::vector<GameHarnessCall> gems = Made("juel");
        ASSERT_EQ(gems.size(), 4u);
        for (const GameHarnessCall& gem : gems)
        {
            EXPECT_LE(std::abs(gem.args[0].real - ENEMY_FRAME_X), 16);
            EXPECT_LE(std::abs(gem.args[1].real - ENEMY_FRAME_Y), 16);
        }
        EXPECT_EQ(GlobalReal("experience"), experience + 1);
        EXPECT_EQ(harness.Get("audio_task", "loop_audio_15"), GameHarnessValue(1));
        // The shake is 3, or swung once already when the pause map stepped after the enemy.
        const double shake = harness.Get("scroll", "vertical_shake").real;
        EXPECT_TRUE(shake == 3 || std::abs(shake + 2.55) < 1e-9) << shake;
    }
}

TEST_F(EnemyFrameStage, TheExplosionSoundPlaysOnceForADeath)
{
    BootEnemies();
    SetOf(Spirit(), "enemy_hp", 0);
    harness.ClearCalls();
    Step(12);
    EXPECT_EQ(SoundFrames(16).size(), 1u);
}

TEST_F(EnemyFrameStage, DeathComesWhileTimeIsStoppedButNeverWhilePaused)
{
    BootEnemies();
    const int32_t stopped = Spirit();
    SetPlayer("pause", 1);
    SetOf(stopped, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(stopped)) << "time stopped";
    SetPlayer("pause", 0);
    Step();

    const int32_t paused = Spirit();
    TapPause();
    SetOf(paused, "enemy_hp", 0);
    Step(3);
    EXPECT_TRUE(Alive(paused)) << "paused";
    TapPause();
    EXPECT_FALSE(Alive(paused)) << "resumed";
}

TEST_F(EnemyFrameStage, TheShakeSwingsEverySecondStepAndDiesOutAtItsNineteenthChange)
{
    BootEnemies();
    const int32_t enemy = Spirit();
    SetOf(enemy, "damage_flash", 1);
    SetOf(enemy, "dmage_shockwave", 6);
    double expected = 6;
    int changes = 0;
    for (int step = 1; step <= 40; ++step)
    {
        Step();
        if (step % 2 == 1 && expected != 0)
        {
            ++changes;
            expected = changes == 19 ? 0 : -expected * 0.8;
        }
        EXPECT_NEAR(RealOf(enemy, "dmage_shockwave"), expected, 1e-9) << "step " << step;
        EXPECT_EQ(RealOf(enemy, "damage_flash"), step < 6 ? 1 : 0) << "step " << step;
    }
    EXPECT_EQ(changes, 19);
}

TEST_F(EnemyFrameStage, ASecondHitDuringTheFlashRestartsOnlyTheShake)
{
    BootEnemies();
    const int32_t enemy = Spirit();
    SetOf(enemy, "damage_flash", 1);
    SetOf(enemy, "dmage_shockwave", 6);
    Step(3);
    SetOf(enemy, "damage_flash", 1);
    SetOf(enemy, "dmage_shockwave", 6);
    Step(); // the swing's phase was just reset by the change in step 3
    EXPECT_EQ(RealOf(enemy, "dmage_shockwave"), 6);
    Step(1);
    EXPECT_NEAR(RealOf(enemy, "dmage_shockwave"), -4.8, 1e-9);
    EXPECT_EQ(RealOf(enemy, "damage_flash"), 1) << "fifth counted step";
    Step(1);
    EXPECT_EQ(RealOf(enemy, "damage_flash"), 0) << "the flash ends on its sixth step all the same";
}

TEST_F(EnemyFrameStage, APauseOrARoomTransitionHoldsTheFlashAndTheShake)
{
    BootEnemies();
    const int32_t enemy = Spirit();
    SetOf(enemy, "damage_flash", 1);
    SetOf(enemy, "dmage_shockwave", 6);
    harness.Set("input_task", "ignore_A", 1);
    Step(4);
    EXPECT_EQ(RealOf(enemy, "dmage_shockwave"), 6) << "transition";
    EXPECT_EQ(RealOf(enemy, "flash_count"), 0) << "transition";
    harness.Set("input_task", "ignore_A", 0);
    Step();
    EXPECT_NEAR(RealOf(enemy, "dmage_shockwave"), -4.8, 1e-9);
    TapPause();
    const double shake = RealOf(enemy, "dmage_shockwave"), count = RealOf(enemy, "flash_count");
    Step(4);
    EXPECT_EQ(RealOf(enemy, "dmage_shockwave"), shake) << "paused";
    EXPECT_EQ(RealOf(enemy, "flash_count"), count) << "paused";
}

TEST_F(EnemyFrameStage, TheFlashDrawsTheBodyAgainInWhiteFogForFiveOrSixFrames)
{
    BootEnemies();
    const int32_t enemy = Spirit();
    SetOf(enemy, "damage_flash", 1);
    harness.ClearCalls();
    Step(10);
    std::vector<int64_t> fogged;
    for (const GameHarnessCall& call : harness.Calls("gpu_set_fog"))
    {
        ASSERT_EQ(call.args.size(), 4u);
        if (call.args[0].real == 1)
        {
            EXPECT_EQ(call.args[1].real, 16777215);
            EXPECT_EQ(call.args[3].real, 1);
            fogged.push_back(call.frame);
        }
    }
    EXPECT_TRUE(fogged.size() == 5 || fogged.size() == 6) << fogged.size();
    // Each flash turns the fog off again before anything else turns it on (the player's own
    // draw also switches it off on every frame).
    const std::vector<GameHarnessCall> fog = harness.Calls("gpu_set_fog");
    for (size_t i = 0; i < fog.size(); ++i)
        if (fog[i].args[0].real == 1)
        {
            ASSERT_LT(i + 1, fog.size()) << "the last flash leaves the fog on";
            EXPECT_EQ(fog[i + 1].args[0].real, 0) << "each flash turns the fog off again";
            EXPECT_EQ(fog[i + 1].frame, fog[i].frame);
        }
}

TEST_F(EnemyFrameStage, FarOffItWaitsAndHidesAndItWakesOnlyWithItsOriginInTheView)
{
    struct
    {
        double x, y;
        double frameOnBefore, frameOnAfter;
        bool moves, drawn;
    } const cases[] = {
        {900, 850, 0, 1, true, true},                         // origin in the view
        {STAGE_VIEW_X - 10, 850, 0, 0, false, true},          // box in the view, origin not
        {STAGE_VIEW_X - 200, 850, 1, 1, true, false},         // active, 200 px off: runs, not drawn
        {STAGE_VIEW_X - 310, 850, 1, 1, true, false},         // origin inside the wide view: it runs on
        {STAGE_VIEW_X - 330, 850, 1, 0, false, false},        // origin past the wide view: it stops
        {STAGE_VIEW_X - 340, 850, 1, 1, false, false},        // box more than 320 px off: it waits
        {900, STAGE_VIEW_Y - 200, 1, 1, false, false},        // box more than 180 px above
        {900, STAGE_VIEW_Y - 150, 1, 1, true, false},         // 134 px above: runs, not drawn
    };
    BootEnemiesAlone();
    for (const auto& c : cases)
    {
        const int32_t enemy = Spirit(c.x, c.y);
        SetOf(enemy, "frame_on", c.frameOnBefore);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(RealOf(enemy, "frame_on"), c.frameOnAfter) << c.x << " " << c.y;
        const bool moved = RealOf(enemy, "x") != c.x || RealOf(enemy, "y") != c.y;
        EXPECT_EQ(moved, c.moves) << c.x << " " << c.y;
        EXPECT_EQ(SpiritDrawn(), c.drawn) << c.x << " " << c.y;
        harness.Destroy(enemy);
    }
}

TEST_F(EnemyFrameStage, TheCreateSetsTheRecordOfEachEnemy)
{
    struct
    {
        const char* enemy;
        double hp, id, attack, experience;
        const char* name;
        double mpLow, mpHigh;
    } const cases[] = {
        {"QVenemy_0_00", 10, 0, 13, 1, "hitodama", 3, 5.2},
        {"QVenemy_0_01", 20, 1, 19, 2, "baketanuki", 5.5, 6.2},
    };
    BootEnemies();
    for (const auto& c : cases)
    {
        const int32_t enemy = harness.FirstInstance(c.enemy);
        ASSERT_NE(enemy, NOONE) << c.enemy;
        EXPECT_EQ(Of(enemy, "enemy_hp"), GameHarnessValue(c.hp)) << c.enemy;
        EXPECT_EQ(Of(enemy, "enemy_id"), GameHarnessValue(c.id)) << c.enemy;
        EXPECT_EQ(Of(enemy, "enemy_atk"), GameHarnessValue(c.attack)) << c.enemy;
        EXPECT_EQ(Of(enemy, "experience"), GameHarnessValue(c.experience)) << c.enemy;
        EXPECT_EQ(TestInstanceArray(enemy, VAR_damage_category), std::vector<double>(6, 0.0)) << c.enemy;
        EXPECT_EQ(Of(enemy, "enemy_name"), GameHarnessValue(c.name));
        const double mp = RealOf(enemy, "enemy_mp");
        EXPECT_GE(mp, c.mpLow) << c.enemy;
        EXPECT_LT(mp, c.mpHigh) << c.enemy;
        for (const char* zero : {"invincible", "damage_flash", "flash_count", "dmage_shockwave", "shockwave_count",
                                 "frame_on", "system_count"})
            EXPECT_EQ(Of(enemy, zero), GameHarnessValue(0)) << c.enemy << " " << zero;
        EXPECT_EQ(RealOf(enemy, "image_blend"), 16777215) << c.enemy;
    }
}

TEST_F(EnemyFrameStage, KnivesKillTheSpiritInTwoHitsAndThePacerInFourEachWithANumberAndASpark)
{
    struct
    {
        const char* enemy;
        int hits;
        double experience;
    } const cases[] = {{"QVenemy_0_00", 2, 1}, {"QVenemy_0_01", 4, 2}};
    BootEnemies();
    Step(20); // the pacer lands on its floor
    for (const auto& c : cases)
    {
        const int32_t enemy = harness.FirstInstance(c.enemy);
        ASSERT_NE(enemy, NOONE) << c.enemy;
        const double experience = GlobalReal("experience");
        const double power = PlayerReal("atk_power");
        EXPECT_EQ(power, 5.25);
        harness.ClearCalls();
        int hits = 0;
        while (Alive(enemy) && hits < 10)
        {
            const int32_t knife = harness.Create("player_bullet", RealOf(enemy, "x") - 10, RealOf(enemy, "y"));
            SetOf(knife, "dir", 0);
            Step();
            ++hits;
            Step(); // the dead enemy goes in its next step
        }
        EXPECT_EQ(hits, c.hits) << c.enemy;
        const std::vector<GameHarnessCall> numbers = Made("counter_object");
        ASSERT_EQ(numbers.size(), static_cast<size_t>(c.hits)) << c.enemy;
        EXPECT_EQ(Made("impact_effect").size(), static_cast<size_t>(c.hits)) << c.enemy;
        for (const GameHarnessCall& number : numbers)
        {
            const int32_t id = static_cast<int32_t>(number.result.real);
            if (Alive(id))
            {
                EXPECT_EQ(RealOf(id, "counter_val"), power) << c.enemy;
            }
        }
        EXPECT_EQ(GlobalReal("experience"), experience + c.experience) << c.enemy;
    }
}
// The enemies that draw their own body: a knife's hit makes each draw its body a second time,
// the same draws in the same frame, between the fog turned white and the fog turned off again.
TEST_F(EnemyFrameStage, AKnifeHitMakesTheEnemiesThatDrawTheirOwnBodyDrawItAgainInWhiteFog)
{
    struct
    {
        const char* enemy;
        bool besidePlayer; // the dasher opens to hits only once the player is near
        int settle;        // steps before the hit, for the enemies that emerge, fade or grow in
    } const cases[] = {{"QVenemy_0_41", true, 13}, {"QVenemy_0_84", false, 2}, {"QVenemy_0_49", false, 2},
                       {"QVenemy_0_81", false, 2}, {"QVenemy_0_51", false, 2}, {"QVenemy_0_73", false, 2}};
    BootEnemiesAlone();
    for (const auto& c : cases)
    {
        const double x = c.besidePlayer ? PlayerReal("x") + 40 : ENEMY_FRAME_X;
        const double y = c.besidePlayer ? 960 : ENEMY_FRAME_Y;
        const int32_t enemy = harness.Create(c.enemy, x, y, 500);
        Step(c.settle);
        ASSERT_TRUE(Alive(enemy)) << c.enemy;
        SetOf(enemy, "enemy_hp", 1000);
        harness.ClearCalls();
        const int32_t knife = harness.Create("player_bullet", RealOf(enemy, "x") - 10, RealOf(enemy, "y"));
        SetOf(knife, "dir", 0);
        Step(2);
        ASSERT_LT(RealOf(enemy, "enemy_hp"), 1000) << c.enemy << " was not hit";
        // Other draws of the frame (a disc, the player) may use the fog too: the flash is a
        // white fog around draws that repeat the draws just before it.
        const std::vector<GameHarnessCall> calls = harness.Calls();
        bool flashed = false;
        for (size_t on = 0; on < calls.size() && !flashed; ++on)
        {
            const GameHarnessCall& fog = calls[on];
            if (fog.name != "gpu_set_fog" || fog.args != std::vector<GameHarnessValue>{1, 16777215, 0, 1}) continue;
            size_t off = on + 1;
            while (off < calls.size() && calls[off].name != "gpu_set_fog") ++off;
            if (off == calls.size()) continue;
            const size_t drawn = off - on - 1;
            if (drawn == 0 || on < drawn ||
                calls[off].args != std::vector<GameHarnessValue>{0, 16777215, 0, 0})
                continue;
            bool same = true;
            for (size_t k = 0; k < drawn; ++k)
            {
                const GameHarnessCall& before = calls[on - drawn + k];
                const GameHarnessCall& again = calls[on + 1 + k];
                same = same && again.name == before.name && again.args == before.args &&
                       again.frame == fog.frame && before.frame == fog.frame;
            }
            flashed = same;
        }
        EXPECT_TRUE(flashed) << c.enemy << " draws no white flash of its body";
        harness.Destroy(enemy);
        Step();
    }
}

} // namespace
#endif
