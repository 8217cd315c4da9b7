// The thrown knife on the test stage: its flight and look, the enemy hit, the hit animation,
// the trail, leaving the view, walls (sticking, flying through, no front layer), stopped time
// (coasting, the platform, spreading) and the second-jump drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/Game_Table.h"
#include "game/runtime/Game_Runtime.h"

#include "tests/game/objects/player/KnifeStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Thrown knives are placed on the booted stage, run for a counted number of steps and compared
// with positions worked out by hand. The player's `pause` stops time, while the globals
// `exaction`, `slow_speed` and `graphic_level` select the behaviour under test. What a knife
// leaves behind (trails, rings, platforms, stuck or dropped knives) is read from the creation
// calls through Made, so it can be counted even after the object is gone. Tests that loop over
// cases clear up between them, because a leftover knife or enemy could take part in the next case.
class PlayerBulletStage : public KnifeStage
{
  protected:
    void SetUp() override { BootKnives(); }

    // Steps until the instance is gone (at most `budget`); how many ran.
    int StepsUntilGone(int32_t id, int budget)
    {
        int steps = 0;
        // A result equal to the budget can also mean that the instance is still there, so callers
        // pass a budget well above the count they expect.
        while (Alive(id) && steps < budget)
        {
            harness.Run(1);
            ++steps;
        }
        return steps;
    }
};

TEST_F(PlayerBulletStage, AKnifeFlies10PixelsAStepAndHalfAsFarInSlowMotion)
{
    for (double slow : {1.0, 0.5})
    {
        harness.SetGlobal("slow_speed", slow);
        const int32_t knife = Knife(900, 800, 0);
        harness.Run(1);
        // At slow_speed 0.5 the step covers 5 pixels, so the knife ends at 905. Its y stays, since
        // this knife has no rise or sink.
        EXPECT_NEAR(RealOf(knife, "x"), 900 + 10 * slow, 1e-4) << slow;
        EXPECT_NEAR(RealOf(knife, "y"), 800, 1e-4) << slow;
        harness.Destroy(knife);
    }
}

TEST_F(PlayerBulletStage, TheDirectionSetsTheScaleAndAngle)
{
    struct
    {
        double dir, scale, angle;
    } const cases[] = {{135, -1, -45}, {90, 1, 90}, {270, -1, 90}, {-10, 1, 350}, {0, 1, 0}};
    for (const auto& c : cases)
    {
        const int32_t knife = Knife(1000, 800, c.dir);
        harness.Run(1);
        EXPECT_EQ(RealOf(knife, "image_xscale"), c.scale) << c.dir;
        EXPECT_NEAR(RealOf(knife, "image_angle"), c.angle, 1e-9) << c.dir;
        harness.Destroy(knife);
    }
}

TEST_F(PlayerBulletStage, EveryEnemyInTheCircleIsHitInOneStepAndOnlyThen)
{
    const int32_t a = Enemy(1000, 900);
    const int32_t b = Enemy(1006, 904);
    // One step of 10 brings the knife onto the first enemy, with the second about 7 pixels away,
    // so both lie in the circle of radius 16.
    const int32_t knife = Knife(990, 900, 0);
    harness.Run(1);
    // Read after the step, as the player's own step sets the attack that the knife uses.
    const double power = PlayerReal("atk_power");
    ASSERT_GT(power, 0);
    EXPECT_EQ(RealOf(a, "enemy_hp"), 100 - power);
    EXPECT_EQ(RealOf(b, "enemy_hp"), 100 - power);
    for (const char* mark : {"damage_flash", "damage_type"})
        EXPECT_EQ(RealOf(a, mark), 1) << mark;
    // The hit sets the shake to 6; when the enemy's own step runs after the knife's in the
    // pass, it has swung it once already.
    const double shake = RealOf(a, "dmage_shockwave");
    // The second value is 6 * -0.8 = -4.8, one swing of the shake. Either order of the two steps
    // is accepted.
    EXPECT_TRUE(shake == 6 || std::abs(shake + 4.8) < 1e-9) << shake;
    EXPECT_EQ(RealOf(knife, "des_anim"), 1);
    EXPECT_EQ(RealOf(knife, "sprite_index"), 226);
    // Each enemy struck gets its own number and its own impact.
    EXPECT_EQ(Made("counter_object").size(), 2u);
    EXPECT_EQ(Made("impact_effect").size(), 2u);
    // Placed where the knife has just struck, so that it would be hit if the circle were still
    // looked through during the hit animation.
    const int32_t late = Enemy(1000, 904);
    harness.Run(1);
    EXPECT_EQ(RealOf(late, "enemy_hp"), 100) << "one knife hits in one step only";
    EXPECT_EQ(RealOf(a, "enemy_hp"), 100 - power);
}

TEST_F(PlayerBulletStage, InStoppedTimeAKnifeOverAnEnemyHitsItOnlyOnceTimeRuns)
{
    const int32_t enemy = Enemy(1000, 900);
    SetPlayer("pause", 1);
    const int32_t knife = Knife(995, 900, 0);
    harness.Run(2);
    EXPECT_EQ(RealOf(enemy, "enemy_hp"), 100);
    // The hit has not even begun, so nothing is merely held back for later.
    EXPECT_EQ(RealOf(knife, "des_anim"), 0);
    SetPlayer("pause", 0);
    harness.Run(1);
    EXPECT_EQ(RealOf(knife, "des_anim"), 1);
    EXPECT_LT(RealOf(enemy, "enemy_hp"), 100);
}

TEST_F(PlayerBulletStage, TheHitListDiesInTheStepThatBuiltIt)
{
    // A list made and freed around the hit step takes the same free index both times: the
    // step's own list was freed again.
    const double before = FreeListIndex();
    Enemy(1000, 900);
    Knife(1006, 900, 180); // a non-enemy in the circle too
    const int32_t knife = Knife(990, 900, 0);
    harness.Run(1);
    // Makes sure that the step really went through the hit, and so through the list, before the
    // index is compared.
    ASSERT_EQ(RealOf(knife, "des_anim"), 1);
    EXPECT_EQ(FreeListIndex(), before);
}

TEST_F(PlayerBulletStage, TheHitWindowPassesOverInvincibleAndOffScreenEnemies)
{
    struct
    {
        double x, y, invincible;
        bool hit;
    } const cases[] = {
        {1000, 900, 2, false},         // invincible 2 is passed over
        {1000, 900, 1, true},          // 1 is hit
        {1000, VIEW_Y - 11, 0, false}, // 11 pixels above the view
        {1000, VIEW_Y - 9, 0, true},   // 9 pixels above it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y + c.invincible);
        const int32_t enemy = Enemy(c.x, c.y, c.invincible);
        // Starting 10 to the left, the knife stands on the enemy's x after its one step, so a miss
        // can come only from the enemy's state or its height.
        const int32_t knife = Knife(c.x - 10, c.y, 0);
        harness.Run(1);
        EXPECT_EQ(RealOf(enemy, "enemy_hp") < 100, c.hit);
        EXPECT_EQ(RealOf(knife, "des_anim"), c.hit ? 1 : 0) << "a knife that hits nothing flies on";
        // The first two cases share one spot; an invincible enemy left there would make the next
        // count unclear.
        harness.Destroy(enemy);
        harness.Destroy(knife);
    }
}

TEST_F(PlayerBulletStage, AnEnemyThatSaysNotDamageCounterGetsNoNumber)
{
    for (bool silent : {true, false})
    {
        // Made would otherwise still count the creations of the silent round.
        harness.ClearCalls();
        const int32_t enemy = Enemy(1000, 900);
        if (silent) SetOf(enemy, "not_damage_counter", 1);
        const int32_t knife = Knife(990, 900, 0);
        harness.Run(1);
        EXPECT_LT(RealOf(enemy, "enemy_hp"), 100) << silent;
        EXPECT_EQ(Made("counter_object").size(), silent ? 0u : 1u) << silent;
        // The flag silences the number alone: damage and impact are the same in both rounds.
        EXPECT_EQ(Made("impact_effect").size(), 1u) << silent;
        harness.Destroy(enemy);
        harness.Destroy(knife);
    }
}

TEST_F(PlayerBulletStage, InstancesThatAreNotEnemiesNeverStopAKnife)
{
    const int32_t other = Knife(1000, 900, 180);
    // At rest it stays in the path of the second knife, which passes over it and over the player
    // on its way from 990 to 1010.
    SetOf(other, "move_speed", 0);
    const int32_t knife = Knife(990, 900, 0);
    SetPlayer("x", 1000);
    SetPlayer("y", 910);
    harness.Run(2);
    EXPECT_EQ(RealOf(knife, "des_anim"), 0);
    EXPECT_NEAR(RealOf(knife, "x"), 1010, 1e-4);
}

TEST_F(PlayerBulletStage, AfterTimeResumesTheHitCircleNarrowsFrom36To16)
{
    const int32_t knife = Knife(1000, 800, 0);
    SetPlayer("pause", 1);
    harness.Run(2);
    // In the stop the circle's extra radius is 24, on top of the base of 16.
    EXPECT_EQ(RealOf(knife, "the_world_collision"), 24);
    SetPlayer("pause", 0);
    // The first running step already takes 4 off, so the row starts at 16 + 20 = 36. The extra is
    // used up on the sixth step, and the second 16 shows that it does not go below 0.
    for (double radius : {36, 32, 28, 24, 20, 16, 16})
    {
        harness.Run(1);
        EXPECT_EQ(16 + RealOf(knife, "the_world_collision"), radius);
    }
}

TEST_F(PlayerBulletStage, TheHitAnimationPlaysEightStepsAtFullRateInSlowMotion)
{
    harness.SetGlobal("slow_speed", 0.5);
    Enemy(1000, 900);
    const int32_t knife = Knife(990, 900, 0);
    harness.Run(1);
    ASSERT_EQ(RealOf(knife, "des_anim"), 1);
    // The flight is halved at this slow_speed, but the animation's clock is not: at half rate it
    // would take about twice as many steps.
    EXPECT_EQ(StepsUntilGone(knife, 20), 8);
}

TEST_F(PlayerBulletStage, AHitAnimationOfFiveFramesEndsInItsSixthStepWhenTheClockMeetsItsEnd)
{
    Enemy(1000, 900);
    const int32_t knife = Knife(990, 900, 0);
    harness.Run(1);
    ASSERT_EQ(RealOf(knife, "des_anim"), 1);
    SetOf(knife, "sprite_index", 73); // 5 frames: 300 sixtieths, reached by 6 steps of 50
    // After five steps the clock stands at 250, after six at exactly 300. Meeting the end is
    // enough; if it had to be passed, a seventh step would be needed.
    EXPECT_EQ(StepsUntilGone(knife, 20), 6);
}

TEST_F(PlayerBulletStage, ATrailFollowsEveryFifthFlyingStepAtLowGraphicLevels)
{
    for (double level : {1.0, 2.0})
    {
        harness.SetGlobal("graphic_level", level);
        harness.ClearCalls();
        // Taken before the knife exists, so its first flying step counts as 1.
        const int64_t start = harness.Frame();
        const int32_t knife = Knife(700, 800, 0);
        harness.Run(10);
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : Made("player_bullet_effect"))
            frames.push_back(call.frame - start);
        // Ten steps have room for two trails at level 1, while level 2 must give none at all.
        EXPECT_EQ(frames, level <= 1 ? (std::vector<int64_t>{5, 10}) : std::vector<int64_t>{}) << level;
        harness.Destroy(knife);
    }
}

TEST_F(PlayerBulletStage, AKnifeIsGone48PixelsOutsideTheView)
{
    const int32_t knife = Knife(1000, VIEW_Y - 20, 90);
    harness.Run(2);
    EXPECT_TRUE(Alive(knife)); // at 48 above the view
    // The third step brings it to 20 + 30 = 50 pixels above the view, past the 48.
    harness.Run(1);
    EXPECT_FALSE(Alive(knife));
}

TEST_F(PlayerBulletStage, AKnifeEnteringAPoolPastItsEndKicksTheLastPointAndSplashesOnce)
{
    // A pool 64 pixels square whose surface has 17 points 4 pixels apart (its first step lays
    // them out); the knife flies left into it from past its right end, where the point under
    // it would be 19.
    const int32_t pool = harness.Create("water_ob", 1000, 840, 0);
    SetOf(pool, "wave_scale", 4);
    SetOf(pool, "xscale", 1);
    harness.Run(1);
    ASSERT_EQ(TestInstanceArray(pool, VAR_suimen_power).size(), 17u);
    // The pool may have splashed before the knife comes, so the check further down counts from
    // here.
    const size_t splashes = Made("mizusibuki_maker").size();
    // The first step leads to x 1078, which is (1078 - 1000) / 4 = 19.5, so point 19. The last
    // point is 16, at x 1064.
    const int32_t knife = Knife(1088, 850, 180);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(knife, "watar_in") == 1; }, 3, "the entry"));
    EXPECT_GT(RealOf(knife, "x"), 1064);
    const std::vector<double> surface = TestInstanceArray(pool, VAR_suimen_power);
    // Writing to index 19 would lengthen the array to 20 entries, since a GameMaker array grows
    // when written past its end.
    ASSERT_EQ(surface.size(), 17u) << "the surface does not grow";
    // The kick must land on the last point and nowhere stronger.
    EXPECT_EQ(*std::max_element(surface.begin(), surface.end()), surface[16]);
    EXPECT_GT(surface[16], 1);
    EXPECT_EQ(Made("mizusibuki_maker").size(), splashes + 1);
    harness.Run(1);
    EXPECT_EQ(Made("mizusibuki_maker").size(), splashes + 1) << "staying in does not splash again";
}

TEST_F(PlayerBulletStage, TheRightWallTakesTheKnifeAsAStuckKnifeNewestFirst)
{
    std::vector<int32_t> stuck;
    for (int i = 0; i < 33; ++i)
    {
        const int32_t knife = Knife(1230, 800 + i * 4, 0);
        // The first step ends at 1240, short of the wall at 1248; the second ends at 1250, inside
        // it, where the knife is replaced by a stuck one.
        harness.Run(2);
        EXPECT_FALSE(Alive(knife));
    }
    const std::vector<GameHarnessCall> made = Made("knife_stop_ob");
    ASSERT_EQ(made.size(), 33u);
    EXPECT_EQ(made[0].args[2].real, 400);
    EXPECT_EQ(made[0].args[0].real, 1250);
    CInstance* player = Instance_FindByID(harness.FirstInstance("player"));
    ASSERT_NE(player, nullptr);
    const GameValue& list = Game_Var(player, VAR_knife_array);
    // Of 33 stuck knives the list keeps 31. Index 0 is the last one made and index 30 the third,
    // so the first two have fallen off the end.
    EXPECT_EQ(Game_Call(player, player, FN_array_length_1d, list).Int(), 31);
    EXPECT_EQ(Game_Element(list, 0).Real(), made[32].result.real);
    EXPECT_EQ(Game_Element(list, 30).Real(), made[2].result.real);
}

TEST_F(PlayerBulletStage, ASolidCellWithoutAFrontTileIsFlownThrough)
{
    const double front = harness.Call("layer_tilemap_get_id", {"tile_map1_front"}).real;
    // Clears the front tile at the very spot where a knife at this height would stick, leaving the
    // wall itself solid.
    harness.Call("tilemap_set_at_pixel", {front, 0, 1250, 800});
    const int32_t knife = Knife(1230, 800, 0);
    harness.Run(3);
    EXPECT_TRUE(Alive(knife));
    // Three steps of 10 from 1230: it has passed 1250 without stopping.
    EXPECT_NEAR(RealOf(knife, "x"), 1260, 1e-4);
    EXPECT_TRUE(Made("knife_stop_ob").empty());
}

TEST_F(PlayerBulletStage, WithoutTheFrontLayerKnivesFlyUntilTheyLeaveTheView)
{
    harness.Call("layer_destroy", {"tile_map1_front"});
    const int32_t knife = Knife(1230, 800, 0);
    // Read before any step runs, so the missing layer is already noted when the knife is set up.
    EXPECT_EQ(RealOf(knife, "collision_Tiles2"), -1);
    const int steps = StepsUntilGone(knife, 30);
    // Nine steps end at 1320, still inside the limit; the tenth ends at 1330.
    EXPECT_EQ(steps, 10); // past 1328, the view's right edge and 48
    EXPECT_TRUE(Made("knife_stop_ob").empty());
    EXPECT_TRUE(Made("knife_drop_ob").empty());
}

TEST_F(PlayerBulletStage, NaNOrHugeDirectionsNeverHangAndStickNowhere)
{
    // Taking 360 from 1e300 gives 1e300 again in double precision, so bringing such an angle into
    // range by repeated subtraction would never finish.
    for (double dir : {std::nan(""), 1e300, -1e300})
    {
        const int32_t knife = Knife(1000, 800, dir);
        harness.Run(3);
        EXPECT_TRUE(Made("knife_stop_ob").empty()) << dir;
        // Whether such a knife survives is left open; what matters is that the three steps end and
        // nothing sticks.
        if (Alive(knife)) harness.Destroy(knife);
    }
}

TEST_F(PlayerBulletStage, InStoppedTimeAKnifeCoastsAndAtExaction3MakesItsPlatformOnThe12thStep)
{
    for (double exaction : {3.0, 2.0})
    {
        SCOPED_TRACE(exaction);
        harness.SetGlobal("exaction", exaction);
        harness.ClearCalls();
        const int32_t knife = Knife(900, 800, 0);
        harness.Run(1);
        SetPlayer("pause", 1);
        double x = RealOf(knife, "x");
        double expected = 10;
        for (int step = 1; step <= 12; ++step)
        {
            harness.Run(1);
            // Slowed before it moves: 8 pixels in the first stopped step, 6.4 in the second, and
            // about 0.69 in the twelfth.
            expected *= 0.8;
            EXPECT_NEAR(RealOf(knife, "x") - x, expected, 1e-4) << step;
            x = RealOf(knife, "x");
            // Checked on every step, so a platform that comes early, twice or at exaction 2 is
            // caught.
            EXPECT_EQ(Made("knife_collision").size(), exaction >= 3 && step >= 12 ? 1u : 0u) << step;
        }
        if (exaction >= 3)
        {
            SetOf(knife, "move_speed", 0); // at rest, so the platform's lag of one step does not show
            harness.Run(1);
            const int32_t platform = harness.FirstInstance("knife_collision");
            ASSERT_NE(platform, NOONE);
            EXPECT_NEAR(RealOf(platform, "y"), RealOf(knife, "y") + 10, 1e-4);
            EXPECT_NEAR(RealOf(platform, "x"), RealOf(knife, "x"), 1e-4);
            SetPlayer("pause", 0);
            harness.Run(1);
            EXPECT_FALSE(Alive(platform)) << "gone one step after time runs";
        }
        SetPlayer("pause", 0);
        harness.Destroy(knife);
    }
}

TEST_F(PlayerBulletStage, AKnifeTurnedToNinetyPutsItsPlatformAside)
{
    harness.SetGlobal("exaction", 3);
    for (double turn : {90.0, -90.0})
    {
        SetPlayer("pause", 1);
        const int32_t knife = Knife(900, 800, 0);
        // The look is turned by hand while dir stays 0, so it is the look that moves the platform.
        SetOf(knife, "image_dir", turn);
        SetOf(knife, "move_speed", 0);
        // With the knife at rest from the start the platform is there within two steps, where the
        // coasting knife above needed twelve.
        harness.Run(2);
        const int32_t platform = harness.FirstInstance("knife_collision");
        ASSERT_NE(platform, NOONE);
        // A level knife has its platform 10 below it. A turned one has it 4 below and 3 to the
        // side, and the sign of the turn picks the side.
        EXPECT_NEAR(RealOf(platform, "x"), RealOf(knife, "x") + (turn > 0 ? -3 : 3), 1e-4) << turn;
        EXPECT_NEAR(RealOf(platform, "y"), RealOf(knife, "y") + 4, 1e-4) << turn;
        SetPlayer("pause", 0);
        // Lets the platform go before the next turn, so that FirstInstance finds the new one.
        harness.Run(1);
        harness.Destroy(knife);
    }
}

TEST_F(PlayerBulletStage, APlayerFallingOntoAHangingKnifeLandsOnIt)
{
    harness.SetGlobal("exaction", 3);
    CInstance* player = Instance_FindByID(harness.FirstInstance("player"));
    ASSERT_NE(player, nullptr);
    // The landing is tried with knife_collision as the one entry of collision_array.
    Game_Global(VAR_collision_array) = Game_Array(player, player, Game_Object(OBJ_knife_collision));
    SetPlayer("pause", 1);
    SetPlayer("pause_ivent_count", 40); // past the stop's start-up the player falls
    const int32_t knife = Knife(1000, 700, 0);
    SetOf(knife, "move_speed", 1);
    harness.Run(2);
    const int32_t platform = harness.FirstInstance("knife_collision");
    ASSERT_NE(platform, NOONE);
    const double top = RealOf(platform, "y");
    SetPlayer("x", 1000);
    SetPlayer("y", top - 30);
    // Time enough to fall the 30 pixels and then stand, so the checks see a player at rest and not
    // one passing by.
    harness.Run(30);
    EXPECT_EQ(PlayerReal("ground_D"), 0);
    EXPECT_NEAR(PlayerReal("y"), top - 1, 1);
    SetPlayer("pause", 0);
    harness.Run(2);
    // ground_D at 0 stands for standing on something; any other value means that she has lost her
    // footing.
    EXPECT_NE(PlayerReal("ground_D"), 0) << "the platform is gone once time runs";
}

TEST_F(PlayerBulletStage, OverlappingKnivesDriftApartInStoppedTime)
{
    const int32_t a = Knife(1000, 800, 0);
    const int32_t b = Knife(1000, 800, 0);
    // Without speed the two knives can be moved only by the spreading.
    SetOf(a, "move_speed", 0);
    SetOf(b, "move_speed", 0);
    SetPlayer("pause", 1);
    harness.Run(1);
    const double first = std::hypot(RealOf(a, "x") - RealOf(b, "x"), RealOf(a, "y") - RealOf(b, "y"));
    EXPECT_GT(first, 0);
    harness.Run(10); // apart, they rest
    // The first stopped step has already put them far enough apart: ten more change nothing.
    EXPECT_NEAR(std::hypot(RealOf(a, "x") - RealOf(b, "x"), RealOf(a, "y") - RealOf(b, "y")), first, 1e-3);
}

TEST_F(PlayerBulletStage, APileOfKnivesInStoppedTimeSpreadsWithinItsBoundedSearch)
{
    // Thirty knives on one point: no spiral offset frees the middle ones at first; every
    // step still ends, and the pile opens up.
    std::vector<int32_t> pile;
    for (int i = 0; i < 30; ++i)
    {
        pile.push_back(Knife(1000, 850, 0));
        SetOf(pile.back(), "move_speed", 0);
    }
    SetPlayer("pause", 1);
    // Width plus height of the box around all the knives: 0 while they share one point, and larger
    // as the outermost move away.
    auto extent = [&]
    {
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (int32_t knife : pile)
        {
            left = std::min(left, RealOf(knife, "x"));
            right = std::max(right, RealOf(knife, "x"));
            top = std::min(top, RealOf(knife, "y"));
            bottom = std::max(bottom, RealOf(knife, "y"));
        }
        return (right - left) + (bottom - top);
    };
    // Run returns how many steps it finished, so a search without an end or a step that breaks off
    // would not give 5.
    ASSERT_EQ(harness.Run(5), 5);
    const double early = extent();
    EXPECT_GT(early, 0);
    ASSERT_EQ(harness.Run(30), 30);
    EXPECT_GT(extent(), early);
}

TEST_F(PlayerBulletStage, AtExaction4AKnifeIsADrillThatLeavesARingEvery5To15StepsAndInAStopTheUpgradedLook)
{
    harness.SetGlobal("exaction", 4);
    harness.ClearCalls();
    const int32_t knife = Knife(700, 800, 0);
    harness.Run(40);
    ASSERT_TRUE(Alive(knife));
    EXPECT_EQ(RealOf(knife, "sprite_index"), 13);
    std::vector<int64_t> rings;
    for (const GameHarnessCall& call : Made("player_bullet_effect2"))
        rings.push_back(call.frame);
    // Two rings are the least that give a gap to measure; with fewer the loop below would check
    // nothing.
    ASSERT_GE(rings.size(), 2u);
    for (size_t i = 1; i < rings.size(); ++i)
    {
        EXPECT_GE(rings[i] - rings[i - 1], 5) << i;
        EXPECT_LE(rings[i] - rings[i - 1], 15) << i;
    }
    SetPlayer("pause", 1);
    // Cleared after the flight, so that the rings found later can only come from the stop.
    harness.ClearCalls();
    harness.Run(20);
    EXPECT_EQ(RealOf(knife, "sprite_index"), 12) << "the upgraded look while time is stopped";
    EXPECT_TRUE(Made("player_bullet_effect2").empty()) << "no rings in the stop";
    SetPlayer("pause", 0);
    harness.Destroy(knife);
}

TEST_F(PlayerBulletStage, ASecondJumpKnifeTurnsAndSinksThenFalls)
{
    const int32_t knife = Knife(1000, 760, 90);
    SetOf(knife, "second_jump_mode", 1);
    double y = 760;
    for (int step = 1; step <= 32; ++step)
    {
        harness.Run(1);
        // The turn gains 9 degrees a step and reaches 270 on step 30, which is also the first step
        // to fall by 7. By then the 29 sinking steps have taken y from 760 to 803.5, and step 30
        // ends at 810.5.
        const bool turned = step >= 30;
        y += turned ? 7 : 1.5;
        EXPECT_NEAR(RealOf(knife, "y"), y, 1e-4) << step;
        EXPECT_NEAR(RealOf(knife, "image_dir"), turned ? 270 : 9 * step, 1e-4) << step;
        EXPECT_NEAR(RealOf(knife, "image_angle"), turned ? 270 : 9 * step, 1e-4) << step;
        // The starting direction of 90 plays no part in the movement: the knife goes straight
        // down.
        EXPECT_NEAR(RealOf(knife, "x"), 1000, 1e-9) << step;
    }
}

TEST_F(PlayerBulletStage, InStoppedTimeASecondJumpKnifeCoastsItsTurnAndItsSinkOrFall)
{
    // Stopped after 3 running steps (turning, sinking at 1.5) or 31 (turned, falling at 7):
    // each stopped step keeps 0.8 of the turn's rate and of the speed.
    struct
    {
        int running;
        double speed;
        bool turned;
    } const cases[] = {{3, 1.5, false}, {31, 7, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.running);
        const int32_t knife = Knife(1000, 760, 90);
        SetOf(knife, "second_jump_mode", 1);
        harness.Run(c.running);
        SetPlayer("pause", 1);
        double y = RealOf(knife, "y"), count = c.running, rate = 1, speed = c.speed;
        for (int step = 1; step <= 6; ++step)
        {
            harness.Run(1);
            rate *= 0.8;
            // Rate and speed are lowered before they are used. Stopped after 3 steps, the count
            // goes to 3.8 and 4.44, so the turn shows 34.2 and 39.96 degrees, while the sink
            // covers 1.2 and 0.96 pixels.
            count += rate;
            speed *= 0.8;
            y += speed;
            EXPECT_NEAR(RealOf(knife, "y"), y, 1e-3) << step;
            EXPECT_NEAR(RealOf(knife, "second_jump_count"), count, 1e-6) << step;
            // Once turned the look stays at 270, although the count goes on rising past 31.
            EXPECT_NEAR(RealOf(knife, "image_dir"), c.turned ? 270 : 9 * count, 1e-4) << step;
        }
        SetPlayer("pause", 0);
        harness.Destroy(knife);
    }
}

TEST_F(PlayerBulletStage, ASecondJumpKnifeDropsOffAWallWhileTurningAndSticksOnceTurned)
{
    // The floor's top is y 992 (at x 900, clear of the slope tiles at 992-1055): the first
    // start reaches it on step 20, the second on step 40.
    struct
    {
        double y;
        int step;
        bool sticks;
    } const cases[] = {{963, 20, false}, {875, 40, true}};
    for (const auto& c : cases)
    {
        harness.ClearCalls();
        const int32_t knife = Knife(900, c.y, 90);
        SetOf(knife, "second_jump_mode", 1);
        harness.Run(c.step - 1);
        // Alive one step earlier, so the end falls on exactly the step worked out and not before
        // it.
        ASSERT_TRUE(Alive(knife)) << c.step;
        harness.Run(1);
        EXPECT_FALSE(Alive(knife)) << c.step;
        // The same floor gives two outcomes: a knife still turning becomes a falling one, a turned
        // one becomes a stuck one.
        EXPECT_EQ(Made("knife_drop_ob").size(), c.sticks ? 0u : 1u) << c.step;
        ASSERT_EQ(Made("knife_stop_ob").size(), c.sticks ? 1u : 0u) << c.step;
        if (c.sticks)
        {
            // The stuck knife points straight down, the same way as the 270 it had in flight.
            EXPECT_EQ(RealOf(harness.FirstInstance("knife_stop_ob"), "dir"), -90);
        }
    }
}
} // namespace
#endif
