// The skill button and the skill starts on the test stage, through the keys: a tap is used in
// the first released step; the cost rule (magic while time runs, the time gauge in a stop) with
// its refusal signs; the knife conditions (which bite in a stop, where the stock is not
// refilled); skills 2 to 7 and what each makes; the sword knife sent away; the carried items.
#include <vector>

#include "tests/game/objects/player/SkillStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Every test starts from the stage that BootSkills sets up. The tests that loop over cases keep
// one stage for all passes, so each pass has to put back what the last one used up or left lying
// about, such as magic, knives, recorded calls and weapons.
class PlayerSkillsStage : public SkillStage
{
  protected:
    void SetUp() override { BootSkills(); }

    // A stop started and run through its start-up, with the gauge at `time`.
    void StopWithTime(double time)
    {
        StopPastStartUp();
        // A failed ASSERT leaves only this helper, not the test that called it: the test would run
        // on with the gauge unset. The gauge is written last, so whatever the start-up did to it
        // does not matter.
        ASSERT_EQ(PlayerReal("pause"), 1);
        SetHud("time_stop_count", time);
    }
};

TEST_F(PlayerSkillsStage, ATapIsUsedInTheFirstReleasedStepAndPaysItsMagic)
{
    SetSkills({1});
    // Exactly the cost of entry 1, so the tap also proves that magic equal to the cost is enough:
    // 40 - 40 leaves 0.
    harness.SetGlobal("mp", 40);
    Press(KEY_SKILL, SKILL_TAP_FRAMES);
    for (int frame = 1; frame <= SKILL_TAP_FRAMES; ++frame)
    {
        Step();
        EXPECT_EQ(HudReal("skill_press"), frame) << "the HUD counts the hold";
        EXPECT_EQ(PlayerReal("skill00"), 0) << "nothing while held";
    }
    // The first step without the key is the one that starts the skill. Its frame number is kept
    // because the sound is looked up by the frame it was played in.
    Step();
    const int64_t released = harness.Frame();
    EXPECT_EQ(HudReal("skill_press"), 0);
    EXPECT_EQ(PlayerReal("skill00"), 1);
    EXPECT_EQ(PlayerReal("skill_ignore"), 1);
    EXPECT_NEAR(Global("mp"), 0, 0.1);
    EXPECT_EQ(SoundCount(released, 8), 1);
    EXPECT_TRUE(Made("mini_status").empty());
}

TEST_F(PlayerSkillsStage, AHoldFallsBackOneAStepAndAHeldButtonKeepsCountingToFifteen)
{
    SetSkills({1});
    Press(KEY_SKILL, 20);
    // Twenty held steps still give 15, so the count stops there. The next step is the first
    // released one and takes it to 14; a short tap would have been set to 0 by being used.
    Step(20);
    EXPECT_EQ(HudReal("skill_press"), 15);
    Step();
    EXPECT_EQ(HudReal("skill_press"), 14) << "falls back while released";
    EXPECT_EQ(PlayerReal("skill00"), 0) << "a hold that reached 15 uses nothing";
}

TEST_F(PlayerSkillsStage, EveryRefusedTapMakesANewSignAboveThePlayer)
{
    SetSkills({1});
    // One short of the cost of 40, so this is the highest whole amount that is refused.
    harness.SetGlobal("mp", 39);
    for (int tap = 1; tap <= 2; ++tap)
    {
        const int64_t frame = TapSkill();
        // Only the signs of this tap's frame are looked at, so the second pass counts its own sign
        // and not the first one again. The size is asserted before signs[0] is read, as an empty
        // list would make that read invalid.
        const std::vector<GameHarnessCall> signs = MadeIn("mini_status", frame);
        ASSERT_EQ(signs.size(), 1u) << tap;
        EXPECT_EQ(signs[0].args[0].real, PlayerX());
        EXPECT_EQ(signs[0].args[1].real, PlayerY() - 80);
        EXPECT_EQ(signs[0].args[2].real, -500);
        // The picture tells the two refusals apart: 2 is the sign for too little magic, 12 the one
        // for too little time in a stop.
        EXPECT_EQ(RealOf(static_cast<int32_t>(signs[0].result.real), "set_index"), 2);
    }
    EXPECT_NEAR(Global("mp"), 39, 0.1);
    EXPECT_EQ(PlayerReal("skill00"), 0);
}

TEST_F(PlayerSkillsStage, NoSkillStartsDuringAThrowAndTheHudKeepsItsCount)
{
    SetSkills({1});
    // The tap is played by hand because the throw has to begin between the last held step and the
    // released one. A count still at 2 afterwards shows that the player left the tap alone, where
    // a used tap sets it to 0.
    Press(KEY_SKILL, SKILL_TAP_FRAMES);
    Step(SKILL_TAP_FRAMES);
    SetPlayer("attack", 1);
    Step();
    EXPECT_EQ(PlayerReal("skill00"), 0);
    EXPECT_EQ(HudReal("skill_press"), 2) << "left to the HUD";
    EXPECT_NEAR(Global("mp"), 100, 0.1);
}

// The barrage and the volley start with the skill sound; while one runs, a tap starts nothing
// and pays nothing.
TEST_F(PlayerSkillsStage, ARunningBarrageOrVolleyTakesNoSecondTap)
{
    struct
    {
        // The number in the skill list is not the number in the flag: entries 1 to 4 set skill00
        // to skill03, one lower, while entry 7 sets skill07.
        double entry;
        const char* flag;
        double cost;
    } const cases[] = {{1, "skill00", 40}, {3, "skill02", 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flag);
        SetSkills({c.entry});
        harness.SetGlobal("mp", 100);
        const int64_t first = TapSkill();
        ASSERT_EQ(PlayerReal(c.flag), 1);
        EXPECT_EQ(SoundCount(first, 8), 1);
        EXPECT_NEAR(Global("mp"), 100 - c.cost, 0.1);
        const int64_t second = TapSkill();
        ASSERT_EQ(PlayerReal(c.flag), 1) << "still running";
        EXPECT_EQ(SoundCount(second, 8), 0);
        // The tolerance is wider than after the first tap because more steps have run since the
        // magic was set. A second payment would be off by 30 or more and still be caught.
        EXPECT_NEAR(Global("mp"), 100 - c.cost, 0.2);
        // The skill has to be over before the next case, or its tap would meet a skill that is
        // still running and start nothing.
        harness.RunUntil([&] { return PlayerReal(c.flag) == 0; }, 400, "the skill's end");
    }
}

TEST_F(PlayerSkillsStage, InAStopTheTimeGaugePaysAndTheKnifeConditionBites)
{
    SetSkills({4});
    StopWithTime(20);
    // The gauge of 20 covers the cost of 15, so only the knives can stop the skill. The checks
    // below fix the order: the cost is taken first and the knives are looked at afterwards, so the
    // time is gone, no throw starts and no sign appears.
    SetPlayer("knife_total", 6);
    const double before = HudReal("time_stop_count");
    const int64_t frame = TapSkill();
    EXPECT_NEAR(HudReal("time_stop_count"), before - 15, 0.5) << "the cost is paid";
    EXPECT_EQ(PlayerReal("skill03"), 0) << "six knives are too few";
    EXPECT_EQ(PlayerReal("attack"), 0);
    EXPECT_EQ(PlayerReal("knife_total"), 6);
    EXPECT_TRUE(MadeIn("mini_status", frame).empty());
    EXPECT_NEAR(Global("mp"), 100, 0.1);

    // Short of time: the "not enough time" sign, nothing paid.
    SetHud("time_stop_count", 10);
    // Twelve knives satisfy the knife condition, which leaves the gauge of 10 against a cost of 15
    // as the only reason to refuse.
    SetPlayer("knife_total", 12);
    const int64_t refused = TapSkill();
    const std::vector<GameHarnessCall> signs = MadeIn("mini_status", refused);
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_EQ(RealOf(static_cast<int32_t>(signs[0].result.real), "set_index"), 12);
    EXPECT_EQ(PlayerReal("knife_total"), 12);
    EXPECT_EQ(PlayerReal("skill03"), 0);

    // Ten knives are just enough for it, and so is a gauge at its cost.
    SetPlayer("knife_total", 10);
    Press(KEY_SKILL, SKILL_TAP_FRAMES);
    // The held steps run before the gauge is set, so it stands at exactly 15 when the released
    // step checks it. With TapSkill those steps would lie between the setting and the check.
    Step(SKILL_TAP_FRAMES);
    SetHud("time_stop_count", 15);
    Step();
    EXPECT_EQ(PlayerReal("skill03"), 1);
    EXPECT_EQ(PlayerReal("knife_total"), 0);
}

TEST_F(PlayerSkillsStage, TheStunKnifeThrowStartsForwardAndLeavesOneStunKnifeWithoutMagic)
{
    for (const double facing : {1.0, -1.0})
    {
        SCOPED_TRACE(facing);
        harness.SetGlobal("mp", 100);
        SetSkills({2});
        SetPlayer("player_dir", facing);
        TapSkill();
        EXPECT_NEAR(Global("mp"), 90, 0.1);
        // Both passes expect 17, so the stock has to be back at 18 when the second one begins,
        // although the loop does not set it.
        EXPECT_EQ(PlayerReal("knife_total"), 17) << "one knife used";
        EXPECT_EQ(PlayerReal("attack"), 1);
        EXPECT_EQ(PlayerReal("skill01"), 1);
        EXPECT_EQ(PlayerReal("attack_dir"), facing == 1 ? 0 : 180);
        EXPECT_EQ(harness.Get("player_vision", "anim_count").real, 0);
        // The tap only starts the throw. The stun knife comes from the release a few steps later,
        // so magic is checked once after the start and again after the release.
        Step(5);
        const std::vector<GameHarnessCall> stun = Made("player_bullet_stanknife");
        ASSERT_EQ(stun.size(), 1u);
        EXPECT_EQ(stun[0].args[0].real, PlayerX() + 32 * facing);
        EXPECT_TRUE(Made("player_bullet").empty()) << "no knives";
        EXPECT_NEAR(Global("mp"), 90, 0.1) << "the release takes no magic";
        EXPECT_EQ(PlayerReal("time_decrease"), 0);
        // Made looks at all calls recorded since the last clearing. Without this the second facing
        // would find two stun knives.
        harness.ClearCalls();
        Step(25); // the throw ends
        ASSERT_EQ(PlayerReal("attack"), 0);
    }
}

TEST_F(PlayerSkillsStage, TheSkillThrowOnTheGroundWithDownHeldGoesForward)
{
    SetSkills({2});
    ASSERT_EQ(PlayerReal("ground_D"), 0);
    // Down is held one frame longer than the skill button, so it is still held in the released
    // step, where the throw's direction is chosen. Letting go of both together would not test the
    // button at all.
    Press(KEY_DOWN, SKILL_TAP_FRAMES + 1);
    TapSkill();
    EXPECT_EQ(PlayerReal("skill01"), 1);
    EXPECT_EQ(PlayerReal("attack_dir"), 0);
}

// The release places and aims each skill weapon by its direction and the facing.
TEST_F(PlayerSkillsStage, TheSkillWeaponsFollowTheReleasesDirectionAndFacing)
{
    enum Aim
    {
        FORWARD,
        UP,
        DOWN_IN_AIR
    };
    struct
    {
        double entry;
        double facing;
        Aim aim;
    } const cases[] = {{2, 1, DOWN_IN_AIR}, {2, -1, UP}, {4, -1, FORWARD}, {7, 1, UP}, {7, -1, DOWN_IN_AIR},
                       {7, -1, FORWARD}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.entry << " " << c.facing << " " << c.aim);
        harness.SetGlobal("mp", 100);
        // Each case starts with a full stock and enough magic, whatever the case before it has
        // spent.
        SetPlayer("knife_total", 18);
        SetSkills({c.entry});
        SetPlayer("player_dir", c.facing);
        if (c.aim == DOWN_IN_AIR)
        {
            Place(800, 500);
            Step();
            ASSERT_NE(PlayerReal("ground_D"), 0);
        }
        // The direction has to stay held through the tap, the step that uses it and the four steps
        // up to the release, because the release reads the buttons again.
        if (c.aim != FORWARD) Press(c.aim == UP ? KEY_UP : KEY_DOWN, SKILL_TAP_FRAMES + 6);
        TapSkill();
        harness.ClearCalls();
        Step(4); // through the release
        const double x = PlayerX();
        if (c.entry == 2)
        {
            const std::vector<GameHarnessCall> stun = Made("player_bullet_stanknife");
            ASSERT_EQ(stun.size(), 1u);
            // Thrown up or down, the stun knife starts 4 pixels in front of the player, against 32
            // when thrown forward.
            EXPECT_EQ(stun[0].args[0].real, x + 4 * c.facing) << "low down, close in";
            const int32_t knife = static_cast<int32_t>(stun[0].result.real);
            if (c.aim == UP)
            {
                EXPECT_EQ(RealOf(knife, "depth"), Depth() + 10);
            }
        }
        if (c.entry == 4)
        {
            ASSERT_EQ(Made("player_bullet_chainsaw").size(), 1u);
            EXPECT_EQ(RealOf(harness.FirstInstance("player_bullet_chainsaw"), "dir"), c.facing);
        }
        if (c.entry == 7)
        {
            const std::vector<GameHarnessCall> bouncing = Made("bounding_knife");
            ASSERT_EQ(bouncing.size(), 1u);
            // Up gives 180 - 20 = 160 when facing right. The other two aims are mirrored by their
            // sign: facing left, down in the air gives -45 and forward gives -95.
            const double setDir = c.aim == UP ? 180 - 20 * c.facing : (c.aim == DOWN_IN_AIR ? 45 : 95) * c.facing;
            EXPECT_EQ(RealOf(static_cast<int32_t>(bouncing[0].result.real), "set_dir"), setDir);
            ASSERT_EQ(Made("player_bullet_run").size(), 1u);
            EXPECT_EQ(RealOf(static_cast<int32_t>(Made("player_bullet_run")[0].result.real), "image_angle"), 90)
                << "its flash points up";
        }
        Step(40);
        ASSERT_EQ(PlayerReal("attack"), 0);
        // The weapons can outlive the throw. They are removed so that FirstInstance finds the
        // chainsaw of its own case and nothing flies on into the next one.
        for (const char* object : {"player_bullet_stanknife", "player_bullet_chainsaw", "bounding_knife"})
            harness.DestroyAll(object);
    }
}

// A press of the attack button late in a skill throw chains into a plain throw of knives.
TEST_F(PlayerSkillsStage, AnAttackPressLateInASkillThrowChainsIntoPlainKnives)
{
    SetSkills({2});
    TapSkill();
    ASSERT_EQ(PlayerReal("skill01"), 1);
    Step(10);
    // Drops the record of the stun knife that the skill throw has already released, so the empty
    // check at the end speaks of the chained throw alone.
    harness.ClearCalls();
    Press(KEY_ATTACK);
    Step();
    ASSERT_EQ(PlayerReal("attack_count_E"), 0) << "chained";
    EXPECT_EQ(PlayerReal("skill01"), 0);
    Step(4);
    EXPECT_EQ(Made("player_bullet").size(), 3u);
    EXPECT_TRUE(Made("player_bullet_stanknife").empty());
}

// The rapid-fire meter a chain leaves behind is dropped by a skill throw: the effect it raises
// goes in the next step.
TEST_F(PlayerSkillsStage, ASkillThrowDropsTheRapidFireMeterAChainLeft)
{
    Press(KEY_ATTACK);
    Step(10);
    Press(KEY_ATTACK);
    Step();
    ASSERT_EQ(PlayerReal("rensya"), 12);
    Step(30);
    ASSERT_EQ(PlayerReal("attack"), 0);
    ASSERT_EQ(harness.FirstInstance("knife_ransya_ob"), NOONE);
    SetSkills({2});
    TapSkill();
    ASSERT_EQ(PlayerReal("skill01"), 1);
    Step(2);
    EXPECT_EQ(PlayerReal("rensya"), 0);
    EXPECT_EQ(harness.FirstInstance("knife_ransya_ob"), NOONE);
}

TEST_F(PlayerSkillsStage, TheSkillThrowInTheAirWithDownHeldGoesDown)
{
    SetSkills({4});
    Place(800, 600);
    Step();
    ASSERT_NE(PlayerReal("ground_D"), 0);
    Press(KEY_DOWN, SKILL_TAP_FRAMES + 1);
    TapSkill();
    EXPECT_EQ(PlayerReal("skill03"), 1);
    EXPECT_EQ(PlayerReal("attack_dir"), 270);
    EXPECT_EQ(Anim(), 22);
    EXPECT_NEAR(Global("mp"), 85, 0.1);
    // From the full stock of 18.
    EXPECT_EQ(PlayerReal("knife_total"), 8) << "ten knives used";
}

TEST_F(PlayerSkillsStage, TheShieldIsMadeOnceWhileItLasts)
{
    // The shield's own values come with its create event, and the player's draw reads them:
    // the player is not drawn here.
    SetPlayer("visible", 0);
    SetSkills({5});
    const int64_t frame = TapSkill();
    const std::vector<GameHarnessCall> shields = MadeIn("rotgia_weapon", frame);
    ASSERT_EQ(shields.size(), 1u);
    EXPECT_EQ(shields[0].args[0].real, PlayerX());
    EXPECT_EQ(shields[0].args[1].real, PlayerY() - 28);
    EXPECT_EQ(shields[0].args[2].real, 0);
    EXPECT_NEAR(Global("mp"), 75, 0.1);
    EXPECT_EQ(PlayerReal("knife_total"), 13);

    // With no magic left, a cost check would refuse the tap and show a sign. That none appears
    // proves that the running shield is looked for before the cost is.
    harness.SetGlobal("mp", 0);
    const int64_t again = TapSkill();
    EXPECT_EQ(Made("rotgia_weapon").size(), 1u);
    EXPECT_TRUE(MadeIn("mini_status", again).empty()) << "no cost asked, no sign";
}

TEST_F(PlayerSkillsStage, TheSwordKnifeIsCalledForOneMagicLeftAndSentAwayOnceItHasAppeared)
{
    // The second entry is there for the end of the test, where moving the cursor from 0 to 1
    // selects something other than the sword knife.
    SetSkills({6, 1});
    harness.SetGlobal("mp", 0);
    const int64_t refused = TapSkill();
    ASSERT_EQ(MadeIn("mini_status", refused).size(), 1u);
    EXPECT_EQ(RealOf(static_cast<int32_t>(MadeIn("mini_status", refused)[0].result.real), "set_index"), 2);
    EXPECT_TRUE(Made("sord_knife").empty());

    harness.SetGlobal("mp", 1);
    const int64_t frame = TapSkill();
    const std::vector<GameHarnessCall> swords = MadeIn("sord_knife", frame);
    ASSERT_EQ(swords.size(), 1u);
    EXPECT_EQ(swords[0].args[0].real, PlayerX());
    EXPECT_EQ(swords[0].args[1].real, PlayerY() - 28);
    EXPECT_EQ(swords[0].args[2].real, Depth() + 10);
    EXPECT_EQ(SoundCount(frame, 153), 1);
    EXPECT_NEAR(Global("mp"), 1, 0.1) << "only checked";
    const int32_t sword = static_cast<int32_t>(swords[0].result.real);

    // Not yet appeared: a tap does nothing; appeared: it is sent away.
    SetOf(sword, "app", 0);
    TapSkill();
    EXPECT_FALSE(Of(sword, "des") == GameHarnessValue(1));
    EXPECT_EQ(Made("sord_knife").size(), 1u);
    SetOf(sword, "app", 1);
    const int64_t sent = TapSkill();
    // The blade answers in the same step, after the player's: it bursts into its ring.
    EXPECT_EQ(harness.Call("instance_exists", {sword}).real, 0);
    EXPECT_EQ(MadeIn("pemrith_bullet_ring_ob", sent).size(), 1u);

    // Another entry selected sends a new blade away without a tap.
    TapSkill();
    // The list holds both blades, as the calls were not cleared in between, so index 1 is the new
    // one.
    ASSERT_EQ(Made("sord_knife").size(), 2u);
    const int32_t second = static_cast<int32_t>(Made("sord_knife")[1].result.real);
    SetOf(second, "app", 0);
    harness.SetGlobal("skilluse", 1);
    Step();
    EXPECT_EQ(harness.Call("instance_exists", {second}).real, 1) << "not before it has appeared";
    SetOf(second, "app", 1);
    Step();
    EXPECT_EQ(harness.Call("instance_exists", {second}).real, 0);
    EXPECT_EQ(MadeIn("pemrith_bullet_ring_ob", harness.Frame()).size(), 1u);
}

TEST_F(PlayerSkillsStage, TheBouncingKnifeGoesUpAtTheStartAndLeavesForwardWithoutUpHeld)
{
    SetSkills({7});
    TapSkill();
    EXPECT_NEAR(Global("mp"), 85, 0.1);
    EXPECT_EQ(PlayerReal("knife_total"), 11);
    EXPECT_EQ(PlayerReal("skill07"), 1);
    EXPECT_EQ(PlayerReal("attack_dir"), 90);
    EXPECT_EQ(Anim(), 43);
    Step(5);
    const std::vector<GameHarnessCall> bouncing = Made("bounding_knife");
    ASSERT_EQ(bouncing.size(), 1u);
    // The throw starts with direction 90, but without up held the release uses the forward aim, 95
    // when facing right.
    EXPECT_EQ(RealOf(static_cast<int32_t>(bouncing[0].result.real), "set_dir"), 95)
        << "the release aims it again from the buttons";
}

TEST_F(PlayerSkillsStage, TheBouncingKnifeInTheAirShowsItsAirPoseAndSevenKnivesInAStopOnlyPay)
{
    SetSkills({7});
    Place(800, 600);
    Step();
    ASSERT_NE(PlayerReal("ground_D"), 0);
    TapSkill();
    EXPECT_EQ(PlayerReal("skill07"), 1);
    EXPECT_EQ(Anim(), 44);
    Step(30);

    StopWithTime(50);
    // A throw of this skill takes seven knives, as 18 to 11 shows on the ground, yet seven in hand
    // do not start it in a stop. This differs from entry 4, which takes ten and starts with
    // exactly ten.
    SetPlayer("knife_total", 7);
    const double before = HudReal("time_stop_count");
    TapSkill();
    EXPECT_NEAR(HudReal("time_stop_count"), before - 15, 0.5);
    EXPECT_EQ(PlayerReal("skill07"), 0);
    EXPECT_EQ(PlayerReal("knife_total"), 7);
    EXPECT_NEAR(Global("mp"), 85, 1) << "time pays in a stop";
}

TEST_F(PlayerSkillsStage, DrinksRaiseHealthOrMagicAndTheLastLeavesTheList)
{
    struct Drink
    {
        double entry;
        const char* global;
        double style;
    };
    for (const Drink drink : {Drink{10, "hp", 3}, Drink{11, "mp", 2}})
    {
        SCOPED_TRACE(drink.global);
        // The count of a carried item is kept as text in the saved slot 120 plus its entry: 130
        // and 131 for the drinks, 132 for the time refill, 133 for the delivery call. "#" marks a
        // slot that has been used up.
        const int slot = 120 + static_cast<int>(drink.entry);
        SetSkills({1, drink.entry}, 1);
        SetSaved(slot, "2");
        harness.SetGlobal(drink.global, 20);
        const int64_t frame = TapSkill();
        EXPECT_NEAR(Global(drink.global), 70, 0.1);
        EXPECT_EQ(Saved(slot), "1");
        EXPECT_EQ(Skills(), (std::vector<double>{1, drink.entry}));
        const std::vector<GameHarnessCall> counters = MadeIn("counter_object", frame);
        ASSERT_EQ(counters.size(), 1u);
        const int32_t counter = static_cast<int32_t>(counters[0].result.real);
        EXPECT_EQ(RealOf(counter, "counter_val"), 50);
        EXPECT_EQ(RealOf(counter, "counter_img"), drink.style);
        const double dx = counters[0].args[0].real - PlayerX(), dy = counters[0].args[1].real - PlayerY();
        // The number's place is checked as a range up and to the left of the player, not as a
        // fixed point.
        EXPECT_TRUE(dx >= -32 && dx < 0) << dx;
        EXPECT_TRUE(dy >= -64 && dy < -32) << dy;
        EXPECT_EQ(counters[0].args[2].real, 0);

        // The second drink is the last one. Its entry leaves the list, and the cursor, which would
        // now point past the end, goes back to 0. The same tap must not go on to use entry 1,
        // which is then selected.
        harness.SetGlobal(drink.global, 20);
        TapSkill();
        EXPECT_NEAR(Global(drink.global), 70, 0.1);
        EXPECT_EQ(Skills(), std::vector<double>{1});
        EXPECT_EQ(Global("skill_total"), 1);
        EXPECT_EQ(Global("skilluse"), 0);
        EXPECT_EQ(Saved(slot), "#");
        EXPECT_EQ(PlayerReal("skill00"), 0) << "an item starts no skill";
    }
}

TEST_F(PlayerSkillsStage, TheTimeRefillFillsTheGaugeByTheItemsOfSetB)
{
    struct
    {
        double items, filled;
    } const cases[] = {{1, 100}, {2, 115}}; // 85 + 15 for each item of set B
    SetSaved(132, "3");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.items);
        SetSkills({12});
        harness.SetGlobal("exitem_B", c.items);
        SetHud("maxstop", 200);
        // The refill sets the gauge and does not add to it: from 10 it ends at 100, not 110. The
        // limit of 200 keeps the larger result of 115 from being cut off.
        SetHud("time_stop_count", 10);
        TapSkill();
        EXPECT_NEAR(HudReal("time_stop_count"), c.filled, 0.5);
    }
    EXPECT_EQ(Saved(132), "1");
}

TEST_F(PlayerSkillsStage, TheDeliveryCallIsMadeAtTheRoomsCorner)
{
    SetSkills({13});
    SetSaved(133, "1");
    const int64_t frame = TapSkill();
    const std::vector<GameHarnessCall> delivery = MadeIn("tesvi_delivery", frame);
    ASSERT_EQ(delivery.size(), 1u);
    EXPECT_EQ(delivery[0].args[0].real, 0);
    EXPECT_EQ(delivery[0].args[1].real, 0);
    EXPECT_EQ(delivery[0].args[2].real, 50);
    EXPECT_EQ(Saved(133), "#");
    EXPECT_EQ(Global("skill_total"), 0);
}

TEST_F(PlayerSkillsStage, TheDeliveryCallIsRefusedInACellWithoutDeliveries)
{
    constexpr int32_t ROOM_NO_DELIVERY = 9; // its cell (20, 1) lies in the row without deliveries
    // That cell is stage 04's boss arena: its entry scene, which takes the controls, seen already.
    SetSaved(226, "1");
    ASSERT_TRUE(harness.GotoRoom(ROOM_NO_DELIVERY));
    ASSERT_TRUE(harness.RunUntilRoom(ROOM_NO_DELIVERY, 10));
    Place(720, 500);
    Step();
    // Makes sure the position really lies in the refused cell, or the test could pass for another
    // reason. Moving 640 pixels right later reaches the next column.
    ASSERT_EQ(harness.Get("scroll", "map_point_x").real, 20);
    ASSERT_EQ(harness.Get("scroll", "map_point_y").real, 1);
    SetSkills({13});
    SetSaved(133, "2");
    const int64_t frame = TapSkill();
    EXPECT_EQ(SoundCount(frame, 39), 1);
    EXPECT_TRUE(Made("tesvi_delivery").empty());
    EXPECT_EQ(Saved(133), "2") << "the count is kept";
    EXPECT_EQ(Skills(), std::vector<double>{13});
    // The row's last cell without deliveries is column 21.
    Place(720 + 640, 500);
    Step();
    ASSERT_EQ(harness.Get("scroll", "map_point_x").real, 21);
    const int64_t again = TapSkill();
    EXPECT_EQ(SoundCount(again, 39), 1);
    EXPECT_TRUE(Made("tesvi_delivery").empty());
}

TEST_F(PlayerSkillsStage, NoSkillStartsWhileKnockedBack)
{
    SetSkills({1});
    Place(800, 600); // in the air, where the knock-back lasts until the landing
    Step();
    Press(KEY_SKILL, SKILL_TAP_FRAMES);
    Step(SKILL_TAP_FRAMES);
    // Set after the held steps, so that the knock-back is in force in the very step that would use
    // the tap. The assertion after the step makes sure it had not already ended.
    SetPlayer("knock_back", 1);
    Step();
    ASSERT_EQ(PlayerReal("knock_back"), 1);
    EXPECT_EQ(PlayerReal("skill00"), 0);
    EXPECT_GT(HudReal("skill_press"), 0) << "left to the HUD";
    EXPECT_NEAR(Global("mp"), 100, 0.1);
}

TEST_F(PlayerSkillsStage, NoSkillStartsOnceDefeated)
{
    SetSkills({1});
    Press(KEY_SKILL, SKILL_TAP_FRAMES);
    Step(SKILL_TAP_FRAMES);
    SetPlayer("destroy", 1);
    Step();
    ASSERT_EQ(PlayerReal("destroy"), 1);
    EXPECT_EQ(PlayerReal("skill00"), 0);
    EXPECT_GT(HudReal("skill_press"), 0) << "left to the HUD";
}

TEST_F(PlayerSkillsStage, AKindWhoseCountLiesOutsideTheProgressArrayUsesNothingUp)
{
    // By the rule of the other items its count would be in slot 120 + 990 = 1110. The entry and
    // the cursor both stay as they were.
    SetSkills({1, 990}, 1);
    TapSkill();
    EXPECT_EQ(Skills(), (std::vector<double>{1, 990}));
    EXPECT_EQ(Global("skilluse"), 1);
    EXPECT_EQ(PlayerReal("skill00"), 0);
}

TEST_F(PlayerSkillsStage, AnEmptyListOrACursorOutsideItSelectsNothing)
{
    // The value picks the list as well as the cursor: 0 goes with an empty list, while 3 lies past
    // the end and -1 before the start of a list of two.
    for (const double use : {0.0, 3.0, -1.0})
    {
        SCOPED_TRACE(use);
        SetSkills(use == 0 ? std::vector<double>{} : std::vector<double>{1, 2}, static_cast<int>(use));
        TapSkill();
        EXPECT_NEAR(Global("mp"), 100, 0.1);
        EXPECT_EQ(PlayerReal("skill00"), 0);
        EXPECT_EQ(PlayerReal("attack"), 0);
    }
}
} // namespace
#endif
