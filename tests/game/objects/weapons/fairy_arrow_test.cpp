// The fairy arrow on the test stage, made once through the player's arrow volley (skill 3)
// and otherwise as its creators make it (`dir` and `image_angle` set right after creation):
// unseen until its first step, which flies along the given direction; the one aim at the
// enemy nearest the point ahead of the player; the straight flight and its slow motion; the
// hit circle ahead of the origin, the damage to every enemy in it and the burst; the coast in
// stopped time with its platform; the view it leaves, NaN and a missing HUD included.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/game/objects/weapons/FamiliarStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ARROW_TEST_DEGREES = 57.324840764;

class FairyArrowStage : public FamiliarStage
{
  protected:
    void SetUp() override
    {
        BootWeapons();
        if (HasFatalFailure()) return;
        harness.Record("draw_self");
    }

    // An arrow at (x, y) flying in `dir`, as the familiar and the player make it.
    int32_t Arrow(double x, double y, double dir)
    {
        const int32_t arrow = harness.Create("fairy_arrow", x, y, -10);
        SetOf(arrow, "dir", dir);
        SetOf(arrow, "image_angle", dir - 90);
        return arrow;
    }
    // An arrow that has taken its first step (with no enemy about, so it keeps `dir`): at
    // (x, y) when its second step begins.
    int32_t AimedArrow(double x, double y, double dir)
    {
        const int32_t arrow = Arrow(x - Sin360(dir) * 16, y - Cos360(dir) * 16, dir);
        Step();
        EXPECT_EQ(RealOf(arrow, "onetime_bool"), 1);
        return arrow;
    }
    double ViewX() { return HudReal("xx"); }
    double ViewY() { return HudReal("yy"); }
    // The draw_self calls of the frame less those of the HUD's gauge-down markers (the skill's
    // MP drain makes them; each live one draws itself once a frame).
    int ArrowDrawsIn(int64_t frame)
    {
        int n = 0;
        for (const GameHarnessCall& call : harness.Calls("draw_self"))
            n += call.frame == frame ? 1 : 0;
        return n - static_cast<int>(harness.Call("instance_number", {harness.ObjectIndex("gauge_down_ob")}).real);
    }
    // The attack strength 10: the HUD's level 20.
    void ArrowAttackTen()
    {
        SetHud("player_level", 20);
        Step();
        ASSERT_EQ(PlayerReal("atk_power"), 10);
    }
    // An arrow flying when time stops through A: its coast and platform over 20 stopped
    // steps, no hit, and full speed again once the stop is ended through A.
    void ArrowHangs(double exaction)
    {
        harness.SetGlobal("exaction", exaction);
        const double x = ViewX() + 100, y = ViewY() + 100;
        const int32_t arrow = AimedArrow(x, y, 90);
        Step();
        harness.ClearCalls();
        const int32_t enemy = StageEnemy(x + 80, y);
        TapStop();
        ASSERT_EQ(PlayerReal("pause"), 1);
        double speed = 16 * 0.8;
        EXPECT_NEAR(RealOf(arrow, "x"), x + 16 + speed, 1e-3) << "12.8 pixels in the stop's first step";
        EXPECT_EQ(RealOf(arrow, "image_index"), 0);
        for (int step = 2; step <= 20; ++step)
        {
            const double before = RealOf(arrow, "x"), beforeY = RealOf(arrow, "y");
            const double angle = RealOf(arrow, "image_angle");
            Step();
            speed *= 0.8;
            ASSERT_NEAR(RealOf(arrow, "x") - before, speed, 1e-3) << step;
            const std::vector<GameHarnessCall> platforms = Made("knife_collision");
            ASSERT_EQ(platforms.size(), exaction >= 3 && step >= 14 ? 1u : 0u) << step;
            if (step == 14 && exaction >= 3)
            {
                EXPECT_NEAR(platforms[0].args[0].real, before, 1e-3);
                EXPECT_NEAR(platforms[0].args[1].real, beforeY + 6, 1e-3);
                EXPECT_EQ(platforms[0].args[2].real, 0);
                const int32_t platform = IdOf(platforms[0]);
                EXPECT_EQ(RealOf(platform, "fit_ob_id"), arrow);
                EXPECT_EQ(RealOf(platform, "xpos"), 0);
                EXPECT_EQ(RealOf(platform, "ypos"), 6);
                EXPECT_EQ(RealOf(platform, "image_angle"), angle);
                EXPECT_EQ(RealOf(arrow, "col_on"), 1);
            }
        }
        EXPECT_EQ(RealOf(enemy, "enemy_hp"), 1000) << "no hit in stopped time";
        EXPECT_TRUE(Alive(arrow));
        harness.Destroy(enemy);
        Step(STOP_START_UP_STEPS);
        ASSERT_EQ(PlayerReal("pause"), 1);
        const double before = RealOf(arrow, "x");
        TapStop();
        ASSERT_EQ(PlayerReal("pause"), 0);
        EXPECT_NEAR(RealOf(arrow, "x") - before, 16, 1e-3) << "full speed on the first running step";
        EXPECT_EQ(RealOf(arrow, "col_on"), 0);
    }
    // The index a list made and freed at once takes.
    double ArrowFreeList()
    {
        const double list = harness.Call("ds_list_create").real;
        harness.Call("ds_list_destroy", {list});
        return list;
    }
};

TEST_F(FairyArrowStage, TheSkillsArrowIsUnseenUntilItsFirstStepWhichFliesAlongItsGivenDirection)
{
    SetSkills({3});
    const int64_t first = TapSkill();
    Step(10);
    const std::vector<GameHarnessCall> made = MadeIn("fairy_arrow", first + 10);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ArrowDrawsIn(harness.Frame()), 0) << "made in the step pass, drawn before its first step";
    const int32_t arrow = IdOf(made[0]);
    EXPECT_EQ(RealOf(arrow, "dir"), 90);
    EXPECT_EQ(RealOf(arrow, "onetime_bool"), 0);
    EXPECT_EQ(RealOf(arrow, "move_speed"), 16);
    const double x = made[0].args[0].real, y = made[0].args[1].real;
    Step();
    EXPECT_EQ(ArrowDrawsIn(harness.Frame()), 1);
    EXPECT_NEAR(RealOf(arrow, "x"), x + 16, 1e-3);
    EXPECT_NEAR(RealOf(arrow, "y"), y, 1e-3);
    EXPECT_EQ(RealOf(arrow, "onetime_bool"), 1);
    EXPECT_EQ(RealOf(arrow, "anim"), 0.5);
    EXPECT_EQ(RealOf(arrow, "image_index"), 0.5);
}

TEST_F(FairyArrowStage, WithoutATargetItKeepsItsDirectionAtSixteenPixelsAStepTimesTheSlowMotion)
{
    for (const double slow : {1.0, 0.5})
    {
        SCOPED_TRACE(slow);
        harness.SetGlobal("slow_speed", slow);
        const double x0 = ViewX() + 300, y0 = ViewY() + 100;
        const int32_t arrow = Arrow(x0, y0, 100);
        double x = x0, y = y0;
        for (int step = 1; step <= 10; ++step)
        {
            Step();
            x += Sin360(100) * 16 * slow;
            y += Cos360(100) * 16 * slow;
            ASSERT_NEAR(RealOf(arrow, "x"), x, 1e-3) << step;
            ASSERT_NEAR(RealOf(arrow, "y"), y, 1e-3) << step;
            ASSERT_EQ(RealOf(arrow, "dir"), 100);
            ASSERT_EQ(RealOf(arrow, "image_angle"), 10);
        }
        harness.Destroy(arrow);
    }
    harness.SetGlobal("slow_speed", 1);
}

TEST_F(FairyArrowStage, ItsFrameClockRunsAtHalfAFrameAndFallsBack)
{
    const int32_t arrow = Arrow(ViewX() + 100, ViewY() + 100, 90);
    // Frames 0.5 to 5, then 1.5 up to 18 (`anim` 22), then from 2.5 up to 18 every 32 steps.
    std::vector<double> frames;
    for (int step = 1; step <= 80; ++step)
    {
        SetOf(arrow, "x", ViewX() + 100); // kept in the view
        Step();
        frames.push_back(RealOf(arrow, "image_index"));
    }
    EXPECT_EQ(frames[0], 0.5);
    EXPECT_EQ(frames[9], 5);
    EXPECT_EQ(frames[10], 1.5);
    EXPECT_EQ(frames[43], 18);
    EXPECT_EQ(frames[44], 2.5);
    EXPECT_EQ(frames[44 + 32], 2.5);
    EXPECT_EQ(RealOf(arrow, "anim"), 8);
}

TEST_F(FairyArrowStage, ItAimsOnceAtTheEnemyNearestThePointAheadOfThePlayer)
{
    const double px = PlayerX(), py = PlayerY();
    const double ax = px, ay = py - 120; // the arrow after its first flight
    struct
    {
        const char* what;
        double ex, ey, invincible;
        bool aimed;
    } const cases[] = {
        {"straight right of the arrow", px + 200, ay, 0, true},
        {"below and ahead", px + 150, py - 20, 1, true},
        {"closed", px + 200, ay, 2, false},
        {"11 pixels left of the view", -11, ay, 0, false},
        {"9 pixels left of the view", -9, ay, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const double ex = c.ex < 0 ? ViewX() + c.ex : c.ex;
        const int32_t enemy = StageEnemy(ex, c.ey, c.invincible);
        const int32_t arrow = Arrow(ax, ay + 16, 180); // flies up 16 pixels first
        Step();
        const double tx = RealOf(enemy, "x"), ty = RealOf(enemy, "y");
        EXPECT_NEAR(RealOf(arrow, "y"), ay, 1e-3) << "the first step flies along the given direction";
        const double dir = c.aimed ? std::atan2(tx - ax, ty - ay) * ARROW_TEST_DEGREES : 180;
        EXPECT_NEAR(RealOf(arrow, "dir"), dir, 0.05);
        EXPECT_NEAR(RealOf(arrow, "destination_dir"), c.aimed ? dir : 0, 0.05);
        EXPECT_EQ(RealOf(arrow, "image_angle"), 90) << "the image turns from the second step";
        if (c.aimed && c.ey == ay && c.ex > ax)
        {
            EXPECT_NEAR(RealOf(arrow, "dir"), 90.05, 0.02) << "the factor is 180 / 3.14";
        }
        const double seen = RealOf(arrow, "dir");
        SetOf(enemy, "y", ty - 100);
        Step();
        EXPECT_EQ(RealOf(arrow, "dir"), seen) << "it never turns again";
        EXPECT_NEAR(RealOf(arrow, "image_angle"), seen - 90, 1e-3);
        harness.Destroy(arrow);
        harness.Destroy(enemy);
    }
}

TEST_F(FairyArrowStage, OfTwoEnemiesTheOneNearerThePointAheadWinsEvenWhenTheOtherIsNearerTheArrow)
{
    const double px = PlayerX(), py = PlayerY();
    const int32_t nearArrow = StageEnemy(px + 60, py - 200);
    const int32_t nearPoint = StageEnemy(px + 140, py - 20);
    const int32_t arrow = Arrow(px, py - 120 + 16, 180);
    Step();
    const double tx = RealOf(nearPoint, "x"), ty = RealOf(nearPoint, "y");
    EXPECT_NEAR(RealOf(arrow, "dir"), std::atan2(tx - px, ty - (py - 120)) * ARROW_TEST_DEGREES, 0.05);
    EXPECT_GT(RealOf(nearArrow, "enemy_hp"), 999);
}

TEST_F(FairyArrowStage, ItsCircleLiesEightPixelsAheadOfItsOrigin)
{
    // Flying right, the circle of 16 pixels is centred 8 above the origin: it reaches 8 below
    // and 24 above.
    struct
    {
        double gap; // from the origin to the enemy's mask: below when positive
        bool hit;
    } const cases[] = {{12, false}, {6, true}, {-20, true}, {-26, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gap);
        const double x = ViewX() + 300, y = ViewY() + 180;
        const int32_t arrow = AimedArrow(x, y, 90);
        const int32_t enemy = StageEnemy(x + 16, y);
        const double top = RealOf(enemy, "bbox_top") - y, bottom = RealOf(enemy, "bbox_bottom") - y;
        SetOf(enemy, "y", c.gap > 0 ? y + c.gap - top : y + c.gap - bottom);
        Step();
        EXPECT_EQ(RealOf(enemy, "enemy_hp") < 1000, c.hit);
        EXPECT_EQ(Alive(arrow), !c.hit);
        if (Alive(arrow)) harness.Destroy(arrow);
        harness.Destroy(enemy);
    }
}

TEST_F(FairyArrowStage, AHitTakesSixTenthsOfTheAttackFromEveryEnemyInTheCircleAndBurstsOnce)
{
    ArrowAttackTen();
    const double x = ViewX() + 300, y = ViewY() + 180;
    const int32_t arrow = AimedArrow(x, y, 90);
    const int32_t a = StageEnemy(x + 16, y - 8);
    const int32_t b = StageEnemy(x + 20, y - 4);
    harness.Set("audio_task", "audio_03_overlap", 0);
    harness.ClearCalls();
    const double lists = ArrowFreeList();
    Step();
    EXPECT_NEAR(RealOf(a, "enemy_hp"), 994, 1e-9);
    EXPECT_NEAR(RealOf(b, "enemy_hp"), 994, 1e-9);
    for (const int32_t e : {a, b})
    {
        EXPECT_EQ(RealOf(e, "damage_type"), 4);
        EXPECT_EQ(RealOf(e, "damage_flash"), 1);
    }
    const std::vector<GameHarnessCall> numbers = Made("counter_object");
    ASSERT_EQ(numbers.size(), 2u);
    for (const GameHarnessCall& number : numbers)
        EXPECT_NEAR(RealOf(IdOf(number), "counter_val"), 6, 1e-9);
    EXPECT_EQ(Made("impact_effect").size(), 2u);
    EXPECT_EQ(harness.Get("audio_task", "audio_03_overlap"), GameHarnessValue(2));
    const std::vector<GameHarnessCall> bursts = Made("arrow_ring_big");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0].args[0].real, x + 16, 1e-3);
    EXPECT_NEAR(bursts[0].args[1].real, y, 1e-3);
    EXPECT_EQ(bursts[0].args[2].real, 10);
    EXPECT_FALSE(Alive(arrow)) << "gone in the step it hit";
    EXPECT_EQ(ArrowFreeList(), lists) << "the step's list is gone";
}

TEST_F(FairyArrowStage, InStoppedTimeItCoastsHitsNothingAndAtExaction3MakesItsPlatformOnThe14thStep)
{
    ArrowHangs(3);
}

TEST_F(FairyArrowStage, InStoppedTimeAtExaction2ItMakesNoPlatform)
{
    ArrowHangs(2);
}

TEST_F(FairyArrowStage, ItLivesFortySevenPixelsOutsideTheViewAndGoesAtFortyNine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        const char* what;
        double dx, dy, dir; // where it is after its step, from the view's corner
        bool gone;
    } const cases[] = {
        {"right 47", 640 + 47, 100, 90, false},  {"right 49", 640 + 49, 100, 90, true},
        {"left 47", -47, 100, 270, false},       {"left 49", -49, 100, 270, true},
        {"above 47", 100, -47, 180, false},      {"above 49", 100, -49, 180, true},
        {"below 47", 100, 360 + 47, 0, false},   {"below 49", 100, 360 + 49, 0, true},
        {"x not a number", nan, 100, 90, true},  {"y not a number", 100, nan, 90, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t arrow = AimedArrow(ViewX() + 300, ViewY() + 180, c.dir);
        SetOf(arrow, "x", ViewX() + c.dx - Sin360(c.dir) * 16);
        SetOf(arrow, "y", ViewY() + c.dy - Cos360(c.dir) * 16);
        Step();
        EXPECT_EQ(!Alive(arrow), c.gone);
        if (Alive(arrow)) harness.Destroy(arrow);
    }
}

TEST_F(FairyArrowStage, WithoutTheHudTheViewsCornerIsTheRoomsOrigin)
{
    harness.Destroy(harness.FirstInstance("gauge"));
    const int32_t lives = Arrow(300, 100, 90);
    const int32_t goes = Arrow(300, 100, 90);
    Step();
    SetOf(lives, "x", 640 + 47 - 16);
    SetOf(goes, "x", 640 + 49 - 16);
    Step();
    EXPECT_TRUE(Alive(lives));
    EXPECT_FALSE(Alive(goes));
}

TEST_F(FairyArrowStage, WithoutThePlayerAndItsOverlayAnArrowThatFindsAnEnemyReportsTheMissingPlayer)
{
    // The player goes with the instances that read her every step, the HUD among them: the
    // only reader left is the arrow's aim, which reads the player's x before the overlay.
    for (const char* object : {"player", "player_vision", "player_under", "gauge"})
        harness.DestroyAll(object);
    StageEnemy(400, 200);
    Arrow(300, 200, 90);
    EXPECT_NONFATAL_FAILURE(Step(), "name 'player'");
}
} // namespace
#endif
