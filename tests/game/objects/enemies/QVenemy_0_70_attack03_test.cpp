// The winged boss's four figures: the drift above the player and the folded wings, the split
// into the boss and three decoys, the spread into a row, the turns with their aimed fireballs
// and the skip past a figure shot down, a pass ended by shooting down the last decoy and one
// ended by a hit on the real boss, and the attack's end after its second pass.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/WingBossLateAttackStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class WingFiguresFight : public WingBossLateAttackStage
{
  protected:
    double B(const char* variable) { return RealOf(boss, variable); }
    // The figures of the pass: the list's entries as ids.
    std::vector<int32_t> Figures()
    {
        std::vector<int32_t> ids;
        for (double id : TestInstanceArray(boss, VAR_ostel_list))
            ids.push_back(static_cast<int32_t>(id));
        return ids;
    }
    // Knives thrown at the decoy one a step until it is shot down (a few at most).
    void ShootDown(int32_t decoy)
    {
        for (int i = 0; i < 5 && Alive(decoy); ++i)
        {
            KnifeAt(decoy);
            Step();
        }
        EXPECT_FALSE(Alive(decoy));
    }
    // Steps run until the counter stands at `count` (at most 300).
    void StepTo(const char* counter, double count)
    {
        for (int i = 0; i < 300 && B(counter) != count; ++i)
            Step();
        ASSERT_EQ(B(counter), count);
    }
};

// The game's heading from one point to another, worked out in single precision.
double WingFiguresHeading(double x, double y, double tx, double ty)
{
    const double toward = std::atan2(-(ty - y), tx - x) * 180 / 3.14159265358979323846;
    return static_cast<double>(static_cast<float>(toward < 0 ? toward + 360 : toward) + 90.0f);
}

TEST_F(WingFiguresFight, TwoPassesSplitSpreadAndFireInTurnOneEndsOnTheLastDecoyDownTheOtherOnAHitOnTheBoss)
{
    // Left of the arena's middle (the player's x), so the figures spread toward larger x.
    FightingBoss(-200, -150);
    StartAttack(5);
    Step(29);
    EXPECT_EQ(B("move_dis_x"), PlayerX());
    EXPECT_EQ(B("move_dis_y"), FLOOR_TOP - 160);
    EXPECT_EQ(B("wing_on"), 1);
    Step();
    EXPECT_EQ(B("wing_on"), 0);
    Step(10);
    const double place = B("attack_03b");
    EXPECT_TRUE(place == 0 || place == 1 || place == 2 || place == 3) << place;
    Step(29);
    EXPECT_TRUE(Instances("QVenemy_0_75").empty());

    // The split: three decoys on the boss, floating in step with it, the boss at its place.
    Step();
    const int64_t split = harness.Frame();
    const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_75", split);
    ASSERT_EQ(made.size(), 3u);
    std::vector<int32_t> figures = Figures();
    ASSERT_EQ(figures.size(), 4u);
    const double splitX = B("temp_x");
    size_t decoy = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (i == place)
        {
            EXPECT_EQ(figures[i], boss);
            continue;
        }
        EXPECT_EQ(figures[i], static_cast<int32_t>(made[decoy].result.real)) << i;
        EXPECT_EQ(made[decoy].args.at(0).real, B("x")) << i;
        EXPECT_EQ(made[decoy].args.at(1).real, B("y")) << i;
        EXPECT_EQ(made[decoy].args.at(2).real, WING_ATTACK_DEPTH + 1 - i) << i;
        EXPECT_EQ(RealOf(figures[i], "temp_x"), splitX) << i;
        EXPECT_EQ(RealOf(figures[i], "temp_y"), B("temp_y")) << i;
        EXPECT_EQ(RealOf(figures[i], "huwahuwa_round"), B("huwahuwa_round")) << i;
        ++decoy;
    }
    EXPECT_EQ(B("invincible"), 2);
    EXPECT_EQ(B("camera_vs"), 0);
    EXPECT_EQ(B("move_x"), 0);
    EXPECT_EQ(B("attack_03c"), 1);

    // The spread: entry 2 for 19 steps, entry 0 for 39, entry 1 for 59, entry 3 stays. The boss
    // itself creeps by at most 0.1 a step after its glide target besides.
    Step(59);
    const double spread[] = {273, 413, 133, 0};
    for (int i = 0; i < 4; ++i)
    {
        const double moved = RealOf(figures[i], "temp_x") - splitX;
        if (i == place)
            EXPECT_NEAR(moved, spread[i], 6 + 1e-9) << i;
        else
            EXPECT_NEAR(moved, spread[i], 1e-9) << i;
    }
    EXPECT_EQ(B("invincible"), 2);

    // The spread's end: all four open to hits, the first turn to entry 0.
    Step();
    EXPECT_EQ(B("attack_03a"), 130);
    for (int32_t figure : figures)
        EXPECT_EQ(RealOf(figure, "invincible"), 1);
    EXPECT_EQ(B("attack_03g"), figures[0]);
    EXPECT_EQ(B("attack_03e"), 1);
    EXPECT_EQ(B("attack_03d"), 100);
    EXPECT_EQ(RealOf(figures[0], "sprite_anim"), 554);
    Step(10);
    EXPECT_NEAR(RealOf(figures[0], "shake_scale"), 0.5, 1e-9);

    // The shot at 120: from where the figure is drawn, just in front of it, at the player. A
    // decoy is drawn where its last step put it, the boss where its glide of this step does.
    Step(9);
    const bool bossFires = place == 0;
    double fx = RealOf(figures[0], "x"), fy = RealOf(figures[0], "y");
    Step();
    if (bossFires) fx = B("x"), fy = B("y");
    const std::vector<GameHarnessCall> shots = MadeIn("QVenemy_0_72", harness.Frame());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(B("attack_03a"), 150);
    const int32_t shot = static_cast<int32_t>(shots[0].result.real);
    const double sx = shots[0].args.at(0).real, sy = shots[0].args.at(1).real;
    EXPECT_EQ(sx, fx);
    EXPECT_EQ(sy, fy);
    EXPECT_EQ(shots[0].args.at(2).real, RealOf(figures[0], "depth") - 1);
    EXPECT_NEAR(RealOf(shot, "set_dir"), WingFiguresHeading(sx, sy, PlayerX(), PlayerY() - 24), 1e-4);
    EXPECT_EQ(RealOf(shot, "image_xscale"), 0);
    EXPECT_EQ(RealOf(shot, "y_set_bottom"), FLOOR_TOP);
    EXPECT_EQ(RealOf(shot, "master_ob"), -1);
    EXPECT_EQ(RealOf(figures[0], "shake_scale"), 0);
    Step(20);
    EXPECT_EQ(RealOf(figures[0], "sprite_anim"), 538);

    // Entries 1 and 2 lose their decoys (one at least of them is a decoy): the turn passes
    // over each, one step each, to the next figure still there.
    for (int i : {1, 2})
        if (i != place) ShootDown(figures[i]);
    StepTo("attack_03a", 179);
    int next = 1;
    while (next != place && !Alive(figures[next]))
        ++next;
    Step(next);
    EXPECT_EQ(B("attack_03g"), figures[next]);
    EXPECT_EQ(B("attack_03d"), 100);
    EXPECT_EQ(RealOf(figures[next], "sprite_anim"), 554);
    // Fifty steps on the turn goes to the following entry still there, entry 3 at the latest
    // (after entry 1, over the lost entry 2 in one more step).
    if (next < 3)
    {
        Step(next == 1 ? 51 : 50);
        EXPECT_EQ(B("attack_03g"), figures[3]);
        EXPECT_EQ(B("attack_03d"), 100);
    }

    // The last decoys shot down: the pass ends in the boss's next step, with no hit on it, and
    // the second begins at once, the wings still folded and the view still free.
    const double hp = B("enemy_hp");
    for (int i = 0; i < 4; ++i)
        if (i != place && Alive(figures[i])) ShootDown(figures[i]);
    EXPECT_EQ(B("attack_03f"), 0);
    Step();
    EXPECT_EQ(B("attack_03f"), 1);
    EXPECT_EQ(B("enemy_hp"), hp);
    EXPECT_EQ(B("attack_03a"), 0);
    EXPECT_EQ(B("attack_03d"), 0);
    EXPECT_EQ(B("attack_03g"), -1);
    EXPECT_EQ(B("wing_on"), 0);
    EXPECT_EQ(B("camera_vs"), 0);
    EXPECT_EQ(B("move_dis_y"), FLOOR_TOP - 160);
    EXPECT_EQ(B("attack_number"), 5);
    Step();
    EXPECT_EQ(B("attack_03a"), 1);

    // The second pass, in an arena whose middle lies left of both the boss and the player: the
    // figures spread toward smaller x.
    const double middle = std::min(B("x"), PlayerX()) - 100;
    SetOf(boss, "x_set_right", 2 * middle - arenaLeft);
    StepTo("attack_03a", 70);
    const double secondSplitX = B("temp_x");
    const double secondPlace = B("attack_03b");
    EXPECT_EQ(B("attack_03c"), -1);
    StepTo("attack_03a", 130);
    figures = Figures();
    for (int i = 0; i < 4; ++i)
    {
        if (i != secondPlace)
        {
            EXPECT_NEAR(RealOf(figures[i], "temp_x") - secondSplitX, -spread[i], 1e-9) << i;
        }
    }

    // A hit on the real boss in the first step the figures can be hit ends the pass in the
    // boss's next step (the knife strikes before the boss steps), before any shot, and every
    // decoy bursts in its own step after the boss's, untouched by the knife.
    const size_t shotsBefore = Made("QVenemy_0_72").size();
    const double bossHp = B("enemy_hp");
    KnifeAt(boss);
    Step();
    const int64_t ended = harness.Frame();
    EXPECT_LT(B("enemy_hp"), bossHp);
    EXPECT_EQ(B("damage_flash"), 1);
    EXPECT_TRUE(Instances("QVenemy_0_75").empty());
    EXPECT_EQ(Made("QVenemy_0_72").size(), shotsBefore);
    // The attack's end: the wings, the view, the pose and the usual height back, and its sound.
    EXPECT_EQ(B("attack_number"), 1);
    for (const char* counter :
         {"attack_03a", "attack_03b", "attack_03c", "attack_03d", "attack_03e", "attack_03f", "shake_scale"})
        EXPECT_EQ(B(counter), 0) << counter;
    EXPECT_EQ(B("attack_03g"), -1);
    EXPECT_EQ(B("wing_on"), 1);
    EXPECT_EQ(B("camera_vs"), 1);
    EXPECT_EQ(B("sprite_anim"), 538);
    EXPECT_EQ(B("move_dis_y"), FLOOR_TOP - 200);
    EXPECT_EQ(B("invincible"), 1);
    EXPECT_EQ(FramesWith("audio_play_sound", 50), std::vector<int64_t>{ended});
}
} // namespace
#endif
