// The orbiting-knives weapon on the test stage, made once through its skill (skill 5) and
// otherwise at the player's x and y - 28 as the skill makes it: its whole life by count (the
// unfolding, the knives with their sounds, the spin, the bob above the player, the retreat,
// the fold and the end), its draw, the sweep around its centre with its cool-down and recoil,
// in stopped time too, the pause, and a missing player.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/weapons/FamiliarStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The helpers work on ids handed to them, so a test may make several weapons in turn, each with a
// life and cool-down of its own.
class RotgiaWeaponStage : public FamiliarStage
{
  protected:
    void SetUp() override
    {
        BootWeapons();
        if (HasFatalFailure()) return;
        harness.Record("draw_sprite_ext");
        harness.Record("draw_sprite");
    }

    // The weapon as the skill makes it.
    int32_t RotgiaMake() { return harness.Create("rotgia_weapon", PlayerX(), PlayerY() - 28); }
    // The attack strength 10: the HUD's level 20.
    void RotgiaAttackTen()
    {
        SetHud("player_level", 20);
        // The level reaches the player's atk_power by way of a step, so reading it straight after
        // SetHud would be too early.
        Step();
        ASSERT_EQ(PlayerReal("atk_power"), 10);
    }
    // Runs `steps` steps with the enemy put back at (x, y) before each; the steps (counted from
    // 1) in which it lost hit points.
    std::vector<int> RotgiaHitSteps(int32_t enemy, double x, double y, int steps)
    {
        std::vector<int> hits;
        double hp = RealOf(enemy, "enemy_hp");
        for (int s = 1; s <= steps; ++s)
        {
            // The enemy is put back ahead of the step, so that nothing its own step or a hit did
            // to its place can take it out of the sweep.
            SetOf(enemy, "x", x);
            SetOf(enemy, "y", y);
            Step();
            if (RealOf(enemy, "enemy_hp") < hp) hits.push_back(s);
            // Compared with the step before, not with the start, so one loss is listed once and
            // not again in the steps after it.
            hp = RealOf(enemy, "enemy_hp");
        }
        return hits;
    }
    // Keeps the calls for sprites 69 and 71. The player draws 69 too, so a caller that wants the
    // weapon's centre still has to pick frame 0.
    std::vector<GameHarnessCall> RotgiaDrawsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame && (call.args[0].real == 69 || call.args[0].real == 71)) calls.push_back(call);
        return calls;
    }
};

TEST_F(RotgiaWeaponStage, ItsLifeFromTheSkillUnfoldsSpinsFollowsAndFoldsAway)
{
    SetSkills({5});
    const double px = PlayerX(), py = PlayerY();
    // The weapon takes its first own step in the frame after this one, so its count n falls in
    // frame made + n.
    const int64_t made = TapSkill();
    const std::vector<GameHarnessCall> weapons = MadeIn("rotgia_weapon", made);
    ASSERT_EQ(weapons.size(), 1u);
    const int32_t weapon = IdOf(weapons[0]);
    EXPECT_EQ(RealOf(weapon, "rot_dir"), 90);
    EXPECT_EQ(RealOf(weapon, "size"), 0);

    // A model of the spin kept beside the object: 90 degrees and at rest until count 20.
    double speed = 0, rot = 90;
    std::vector<int32_t> knives;
    for (int count = 1; count <= 321; ++count)
    {
        SCOPED_TRACE(count);
        // The knives are placed around where the weapon stood before its step. On count 11 that is
        // py - 28, while the weapon itself ends the step at py - 29.
        const double wx = RealOf(weapon, "x"), wy = RealOf(weapon, "y");
        Step();
        ASSERT_EQ(PlayerX(), px) << "the player stands still";
        if (count == 321)
        {
            EXPECT_FALSE(Alive(weapon)) << "gone on its 321st step";
            break;
        }
        ASSERT_TRUE(Alive(weapon));
        ASSERT_EQ(RealOf(weapon, "count"), count);
        // Ten steps up, full size through count 310, then ten steps down: 0.9 on count 311 and 0
        // on count 320, one step before it is gone.
        const double size = count <= 10 ? 0.1 * count : count <= 310 ? 1 : 1 - 0.1 * (count - 310);
        ASSERT_NEAR(RealOf(weapon, "size"), size, 1e-9);
        ASSERT_EQ(RealOf(weapon, "depth"), 50);
        if (count >= 20)
        {
            // The speed grows before it is added: 90.05 on count 20, 90.15 on count 21. A hundred
            // steps lead to 5, and the small margin keeps a sum that rounding left just under 5
            // from growing once more.
            if (speed < 5 - 1e-5) speed += 0.05;
            rot += speed;
        }
        ASSERT_NEAR(RealOf(weapon, "rot_speed"), speed, 1e-9);
        ASSERT_NEAR(RealOf(weapon, "rot_dir"), rot, 1e-6);
        // The height repeats every four steps: 28 on counts 1 and 2, 29 on counts 3 and 4, 28
        // again on count 5.
        const int bob[] = {28, 28, 29, 29};
        ASSERT_EQ(RealOf(weapon, "x"), px);
        ASSERT_EQ(RealOf(weapon, "y"), py - bob[(count - 1) % 4]);
        // The weapon marks itself ten steps after its knives, which by then have one step left.
        ASSERT_EQ(RealOf(weapon, "des"), count >= 310 ? 1 : 0);

        const std::vector<GameHarnessCall> newKnives = MadeIn("rotgia_knife", harness.Frame());
        if (count == 11)
        {
            ASSERT_EQ(newKnives.size(), 2u);
            // Number 0 is made on the right and number 1 on the left; these are starting places,
            // and the knives take their sides on the orbit in their own steps.
            const double numbers[] = {0, 1}, across[] = {45, -45};
            for (size_t k = 0; k < 2; ++k)
            {
                EXPECT_EQ(newKnives[k].args[0].real, wx + across[k]);
                EXPECT_EQ(newKnives[k].args[1].real, wy);
                EXPECT_EQ(newKnives[k].args[2].real, 45);
                knives.push_back(IdOf(newKnives[k]));
                EXPECT_EQ(RealOf(knives[k], "number"), numbers[k]);
                // They are made at no size and do not grow in this frame, because their step pass
                // came before the weapon's.
                EXPECT_EQ(RealOf(knives[k], "image_xscale"), 0);
                EXPECT_EQ(RealOf(knives[k], "image_yscale"), 0);
            }
        }
        else
        {
            // Holds on every count but 11, so a second pair at any later time would fail here.
            ASSERT_TRUE(newKnives.empty());
        }
        for (const int32_t knife : knives)
        {
            // The knives step before the weapon: they see the retreat it asks for on count 300
            // from the next step on, and go on its eleventh.
            ASSERT_EQ(Alive(knife), count < 311);
            if (Alive(knife))
            {
                ASSERT_EQ(RealOf(knife, "des"), count >= 300 ? 1 : 0);
            }
        }
    }
    EXPECT_EQ(SoundFrames(57), (std::vector<int64_t>{made + 11}));
    EXPECT_EQ(SoundFrames(82), (std::vector<int64_t>{made + 11, made + 310}));
    // SoundFrames looks up one sound at a time and cannot tell which came first within a frame, so
    // the order is read from the call log itself.
    std::vector<double> sounds;
    for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
        if (call.frame == made + 11) sounds.push_back(call.args[0].real);
    EXPECT_EQ(sounds, (std::vector<double>{57, 82}));
}

TEST_F(RotgiaWeaponStage, ItDrawsItsCentreAndTheSixDecorationsAroundIt)
{
    const int32_t weapon = RotgiaMake();
    // By count 30 the weapon is at full size, has its knives and is turning, so the angles below
    // are not multiples of 90.
    Step(30);
    harness.ClearCalls();
    Step();
    const double x = RealOf(weapon, "x"), y = RealOf(weapon, "y"), rot = RealOf(weapon, "rot_dir");
    const std::vector<GameHarnessCall> ext = RotgiaDrawsIn("draw_sprite_ext", harness.Frame());
    const std::vector<GameHarnessCall> plain = RotgiaDrawsIn("draw_sprite", harness.Frame());
    // Angle 0 points down the screen, where y grows, and 90 to the right; the cosine therefore
    // goes to y.
    auto at = [&](double angle, double r)
    { return std::vector<double>{x + Sin360(angle) * r, y + std::cos(angle * M_PI / 180) * r}; };
    struct
    {
        // At count 31 the spin has added 0.05 * (1 + ... + 12) = 3.9, so rot is 93.9 and the image
        // angle of the two inner decorations is 22.5 + 4 * 93.9 = 398.1.
        double sprite, frame, angle, distance, scale, image;
    } const expected[] = {
        {69, 0, 0, 0, 1, 0},
        {71, 0, rot, 45, 1, 22.5 + 4 * rot},
        {71, 0, rot + 180, 45, 1, 22.5 + 4 * rot},
        {71, 3, rot, 56, 1, rot},
        {71, 3, rot + 180, 56, 1, rot - 180},
    };
    // The player's own draw shows the centre's other frame: only frame 0 of 69 is the weapon's.
    std::vector<GameHarnessCall> own;
    for (const GameHarnessCall& call : ext)
        if (!(call.args[0].real == 69 && call.args[1].real != 0)) own.push_back(call);
    // The centre and four decorations; the two plain draws checked further down bring the
    // decorations to six. The order counts as well, as the calls are compared one by one.
    ASSERT_EQ(own.size(), 5u);
    for (size_t i = 0; i < own.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<GameHarnessValue>& a = own[i].args;
        EXPECT_EQ(a[0].real, expected[i].sprite);
        EXPECT_EQ(a[1].real, expected[i].frame);
        const std::vector<double> p = at(expected[i].angle, expected[i].distance);
        EXPECT_NEAR(a[2].real, p[0], 1e-3);
        EXPECT_NEAR(a[3].real, p[1], 1e-3);
        EXPECT_NEAR(a[4].real, expected[i].scale, 1e-9);
        EXPECT_NEAR(a[5].real, expected[i].scale, 1e-9);
        EXPECT_NEAR(a[6].real, expected[i].image, 1e-6);
        EXPECT_EQ(a[7].real, 16777215);
        EXPECT_EQ(a[8].real, 1);
    }
    ASSERT_EQ(plain.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        // The same two spots as the inner pair above, on the weapon's angle and opposite it at 45
        // pixels.
        const std::vector<double> p = at(rot + 180 * static_cast<double>(i), 45);
        EXPECT_EQ(plain[i].args[0].real, 71);
        EXPECT_EQ(plain[i].args[1].real, 1);
        EXPECT_NEAR(plain[i].args[2].real, p[0], 1e-3);
        EXPECT_NEAR(plain[i].args[3].real, p[1], 1e-3);
    }
}

TEST_F(RotgiaWeaponStage, TheCentreHalfGrownIsTurnedAndScaled)
{
    const int32_t weapon = RotgiaMake();
    Step(5);
    ASSERT_NEAR(RealOf(weapon, "size"), 0.5, 1e-9);
    std::vector<GameHarnessCall> centre;
    for (const GameHarnessCall& call : RotgiaDrawsIn("draw_sprite_ext", harness.Frame()))
        if (call.args[0].real == 69 && call.args[1].real == 0) centre.push_back(call);
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_NEAR(centre[0].args[4].real, 0.5, 1e-9);
    EXPECT_NEAR(centre[0].args[5].real, 0.5, 1e-9);
    // Halfway through the growth half of the 90 degrees is left: 90 * (1 - 0.5) = 45.
    EXPECT_NEAR(centre[0].args[6].real, 45, 1e-9) << "a quarter turn at no size, upright at full";
}

TEST_F(RotgiaWeaponStage, TheSweepTakesATenthOfTwoAndComesAgainOnTheSixthStepEvenInStoppedTime)
{
    RotgiaAttackTen();
    // Running time comes first, since the second pass stops it and the stop has to hold to the
    // end.
    for (const bool stopped : {false, true})
    {
        SCOPED_TRACE(stopped);
        if (stopped) StopPastStartUp();
        ASSERT_EQ(PlayerReal("pause"), stopped ? 1 : 0);
        harness.ClearCalls();
        const int32_t weapon = RotgiaMake();
        const double cx = PlayerX(), cy = PlayerY() - 28;
        // The first hit comes on step 1, when the size is still 0.1, so the sweep reaches this
        // enemy without waiting for the weapon to unfold.
        const int32_t enemy = StageEnemy(cx + 30, cy);
        // Only the centre sweeps: the knives come on the 11th step.
        EXPECT_EQ(RotgiaHitSteps(enemy, cx + 30, cy, 10), (std::vector<int>{1, 7}));
        EXPECT_EQ(RealOf(weapon, "count"), 10) << "it counts every step, stopped or not";
        EXPECT_NEAR(RealOf(weapon, "size"), 1, 1e-9);
        // Two hits of 2 at strength 10 leave 996 of the enemy's 1000 points.
        EXPECT_NEAR(RealOf(enemy, "enemy_hp"), 1000 - 2 * 2, 1e-9);
        // The knives mark their hits with 7, so this value also tells whose sweep it was.
        EXPECT_EQ(RealOf(enemy, "damage_type"), 6);
        const std::vector<GameHarnessCall> numbers = Made("counter_object");
        ASSERT_EQ(numbers.size(), 2u);
        EXPECT_NEAR(RealOf(IdOf(numbers[0]), "counter_val"), 2, 1e-9);
        // A new weapon starts with no cool-down, which the second pass needs to hit on its step 1
        // again.
        harness.Destroy(weapon);
        harness.Destroy(enemy);
        Step();
    }
}

TEST_F(RotgiaWeaponStage, AHitPullsTheCentreTenPixelsTowardTheEnemyForThatStepAndShakesTheView)
{
    const int32_t weapon = RotgiaMake();
    const double cx = PlayerX(), cy = PlayerY() - 28;
    const int32_t enemy = StageEnemy(cx + 30, cy);
    // Cleared beforehand, so that the shake found after the step can come from nothing earlier.
    harness.Set("scroll", "vertical_shake", 0);
    // The weapon steps before the enemy it was made before: it sees the enemy where it was put.
    const double ex = RealOf(enemy, "x"), ey = RealOf(enemy, "y");
    Step();
    ASSERT_LT(RealOf(enemy, "enemy_hp"), 1000);
    // atan2 counts from the right with y upward, so y is negated and 90 added to get the game's
    // angle. An enemy level with the centre on its right gives 0 + 90 = 90, and x moves by the
    // full 10 pixels.
    const double a = std::atan2(-(ey - cy), ex - cx) * 180 / M_PI + 90;
    const double x = cx + Sin360(a) * 10;
    // The direction is taken again from the x already moved, so y follows a slightly different
    // angle whenever the enemy is not level with the centre.
    const double b = std::atan2(-(ey - cy), ex - x) * 180 / M_PI + 90;
    // Directions are taken in single precision.
    EXPECT_NEAR(RealOf(weapon, "x"), x, 1e-2);
    EXPECT_NEAR(RealOf(weapon, "y"), cy + std::cos(b * M_PI / 180) * 10, 1e-2);
    // The shake may swing either way, so its size is checked without the sign.
    EXPECT_GE(std::fabs(harness.Get("scroll", "vertical_shake").real), 1);
    // The cool-down allows no hit in this step, so nothing pulls the centre away from its place.
    Step();
    EXPECT_EQ(RealOf(weapon, "x"), cx) << "back above the player";
}

TEST_F(RotgiaWeaponStage, TheSweepPassesOverClosedAndOffViewEnemiesAndEverythingElse)
{
    const double cx = PlayerX(), cy = PlayerY() - 28;
    struct
    {
        const char* what;
        double invincible;
        bool hit;
    } const cases[] = {{"invincible 1", 1, true}, {"invincible 2", 2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t weapon = RotgiaMake();
        const int32_t enemy = StageEnemy(cx + 30, cy, c.invincible);
        Step();
        EXPECT_EQ(RealOf(enemy, "enemy_hp") < 1000, c.hit);
        // After a miss the weapon stays ready and can cut in the very next step.
        EXPECT_EQ(RealOf(weapon, "collision_interval"), c.hit ? 1 : 0) << "only a hit cools it down";
        harness.Destroy(weapon);
        harness.Destroy(enemy);
    }
    // The player stands in the circle every step and is never an enemy: the list each step.
    const int32_t weapon = RotgiaMake();
    // A list made and freed at once shows the next free index. If a step kept its list, that index
    // would be taken and the second probe would give another number.
    const double lists = harness.Call("ds_list_create").real;
    harness.Call("ds_list_destroy", {lists});
    Step(3);
    EXPECT_EQ(RealOf(weapon, "collision_interval"), 0);
    const double after = harness.Call("ds_list_create").real;
    harness.Call("ds_list_destroy", {after});
    EXPECT_EQ(after, lists) << "each step's list is gone in its step";
}

TEST_F(RotgiaWeaponStage, WhilePausedNothingMovesButItIsStillDrawn)
{
    const int32_t weapon = RotgiaMake();
    Step(15);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    const double count = RealOf(weapon, "count"), size = RealOf(weapon, "size");
    // Leaves just the calls of the paused steps, so the draw found below was made while the menu
    // was open.
    harness.ClearCalls();
    Step(10);
    EXPECT_EQ(RealOf(weapon, "count"), count);
    EXPECT_EQ(RealOf(weapon, "size"), size);
    EXPECT_FALSE(RotgiaDrawsIn("draw_sprite_ext", harness.Frame()).empty());
}

TEST_F(RotgiaWeaponStage, WithoutThePlayerTheWeaponAndThenItsKnivesGo)
{
    const int32_t weapon = RotgiaMake();
    // The knives exist from the 11th step on, so both are out before the player is taken away.
    Step(12);
    const std::vector<int32_t> knives = Instances("rotgia_knife");
    ASSERT_EQ(knives.size(), 2u);
    // The player's companions and the HUD go with it (none of them runs without the player).
    for (const char* object : {"player", "player_vision", "player_under", "gauge"})
        harness.DestroyAll(object);
    Step();
    EXPECT_FALSE(Alive(weapon));
    // The knives step ahead of the weapon and still found it in the last step; they notice that it
    // is gone one step later.
    Step();
    for (const int32_t knife : knives)
        EXPECT_FALSE(Alive(knife));
}
} // namespace
#endif
