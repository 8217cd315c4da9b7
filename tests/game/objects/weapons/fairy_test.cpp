// The familiar on the test stage, made as the game data places it (nothing in the game makes
// one): the easing toward the hover point behind the player with its bob, the attack a skill
// tap starts for 20 magic points (nine volleys of arrows with their rings, seven steps apart,
// the end on the 81st step and the taps that start nothing), the facing kept through an
// attack, the pause, the time stop, and the missing player.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/weapons/FamiliarStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The volley steps of an attack (its count after the step's increment), and the sway of each.
constexpr int FAIRY_VOLLEY_STEPS[] = {1, 8, 15, 22, 29, 36, 43, 50, 57};
// Runs parallel to the steps above, in degrees, and is mirrored for the left side. The second
// volley (step 8) flies at 90 + 10 = 100 facing right and at 270 - 10 = 260 facing left.
constexpr double FAIRY_VOLLEY_SWAY[] = {0, 10, 0, -10, 0, 10, 0, -10, 0};

// Holds no state of its own beyond the base stage: a test makes its familiar, keeps the id and
// hands it to the helpers.
class FairyStage : public FamiliarStage
{
  protected:
    void SetUp() override
    {
        BootWeapons();
        // A fatal assertion returns only from the function it stands in, so SetUp has to look for
        // one itself before going on with a stage that did not boot.
        if (HasFatalFailure()) return;
        SetSkills({8}); // one entry without a skill of the player's own: a tap only counts as a use
    }

    // The place given here has no part in the easing: the anchor (xpos, ypos) starts at the
    // player's x and 24 pixels above the player, as the first test checks.
    int32_t MakeFairy() { return harness.Create("fairy", PlayerX() - 40, PlayerY() - 70); }

    // The attack's record: per step, the familiar's place before the step and what was made.
    struct FairyShot
    {
        int64_t frame;
        // A volley leaves from where the familiar stood before it moved in that step, so this
        // place has to be read ahead of the step.
        double fromX, fromY;
        // Place and depth are the arguments of the creating call; the direction and the image
        // angle are read from the arrow itself once the step is over.
        double arrowX, arrowY, arrowDepth, dir, arrowAngle;
        double ringX, ringY, ringDepth, ringAngle;
    };
    // Runs `steps` steps one by one, keeping each volley the familiar made.
    std::vector<FairyShot> FairyRunShots(int32_t fairy, int steps)
    {
        std::vector<FairyShot> shots;
        for (int s = 0; s < steps; ++s)
        {
            // After Step() the familiar has already eased and bobbed on, and the offsets of 14 and
            // 8 pixels would no longer come out exact.
            const double fromX = RealOf(fairy, "x"), fromY = RealOf(fairy, "y");
            Step();
            FairyCollect(shots, fromX, fromY);
        }
        return shots;
    }
    // ASSERT_EQ returns without a value and so needs a void function; that is why the shots come
    // back through the reference. It looks at the frame just run, so it has to be called after
    // each step.
    void FairyCollect(std::vector<FairyShot>& shots, double fromX, double fromY)
    {
        const std::vector<GameHarnessCall> arrows = MadeIn("fairy_arrow", harness.Frame());
        const std::vector<GameHarnessCall> rings = MadeIn("arrow_ring", harness.Frame());
        ASSERT_EQ(arrows.size(), rings.size());
        for (size_t i = 0; i < arrows.size(); ++i)
        {
            // Pairs the first arrow with the first ring made in the frame, and so on; the equal
            // counts checked above keep the index valid for both lists.
            const int32_t arrow = IdOf(arrows[i]), ring = IdOf(rings[i]);
            shots.push_back({harness.Frame(), fromX, fromY, arrows[i].args[0].real, arrows[i].args[1].real,
                             arrows[i].args[2].real, RealOf(arrow, "dir"), RealOf(arrow, "image_angle"),
                             rings[i].args[0].real, rings[i].args[1].real, rings[i].args[2].real,
                             RealOf(ring, "image_angle")});
        }
    }
    int FairySoundsIn(int64_t frame, double sound)
    {
        int n = 0;
        // A frame stands in the list once per play, so a sound started twice in one step counts as
        // 2.
        for (int64_t f : SoundFrames(sound))
            n += f == frame ? 1 : 0;
        return n;
    }
    // Checks the nine volleys of an attack that started in frame `first`, on the side given.
    void FairyExpectVolleys(const std::vector<FairyShot>& shots, int64_t first, double side)
    {
        ASSERT_EQ(shots.size(), 9u);
        for (size_t i = 0; i < shots.size(); ++i)
        {
            SCOPED_TRACE(i);
            const FairyShot& s = shots[i];
            // The attack's count is already 1 in the step that starts it, hence the - 1: the first
            // volley falls in frame `first`, the last in first + 56.
            EXPECT_EQ(s.frame, first + FAIRY_VOLLEY_STEPS[i] - 1);
            EXPECT_EQ(s.arrowX, s.fromX + 14 * side);
            EXPECT_EQ(s.arrowY, s.fromY - 8);
            EXPECT_EQ(s.arrowDepth, -10);
            // Adding the sway on the right and taking it off on the left makes the two fans mirror
            // images of each other.
            const double dir = side == 1 ? 90 + FAIRY_VOLLEY_SWAY[i] : 270 - FAIRY_VOLLEY_SWAY[i];
            EXPECT_NEAR(s.dir, dir, 1e-9);
            EXPECT_NEAR(s.arrowAngle, dir - 90, 1e-9);
            EXPECT_EQ(s.ringX, s.arrowX);
            EXPECT_EQ(s.ringY, s.arrowY);
            EXPECT_EQ(s.ringDepth, -10);
            // The ring turns by the sway alone, while the arrow's angle also holds its heading.
            // Facing left in the second volley, the arrow has 260 - 90 = 170 and the ring -10.
            EXPECT_NEAR(s.ringAngle, side * FAIRY_VOLLEY_SWAY[i], 1e-9);
            EXPECT_EQ(FairySoundsIn(s.frame, 3), 1);
        }
    }
};

TEST_F(FairyStage, ItStartsAboveThePlayerAndEasesToTheHoverPointBehindItWithItsBob)
{
    const double px = PlayerX(), py = PlayerY();
    const int32_t fairy = MakeFairy();
    EXPECT_EQ(RealOf(fairy, "xpos"), px);
    EXPECT_EQ(RealOf(fairy, "ypos"), py - 24);
    EXPECT_EQ(RealOf(fairy, "personal_count"), 0);
    for (const char* zero : {"count", "skill01_on", "skill01_count", "skill01_loop", "skill01_angle", "kaze_mp_line"})
        EXPECT_EQ(Of(fairy, zero), GameHarnessValue(0)) << zero;
    ASSERT_EQ(PlayerReal("player_dir"), 1);

    // A second copy of the easing runs beside the object from the same start, so an error in any
    // single step shows at that step's count.
    double xpos = px, ypos = py - 24;
    // After 400 steps the 32-pixel gap has shrunk to 32 * 0.95^400, about 4e-8 pixel, so the check
    // after the loop can treat the anchor as arrived.
    for (int count = 1; count <= 400; ++count)
    {
        Step();
        // The model uses the px and py read at the start and would drift from the object if the
        // player moved.
        ASSERT_EQ(PlayerX(), px) << "the player stands still";
        xpos += (px - 32 - xpos) * 0.05;
        ypos += (py - 64 - ypos) * 0.05;
        // The anchor is compared far more tightly than the shown place, which adds the bob and is
        // rounded.
        ASSERT_NEAR(RealOf(fairy, "xpos"), xpos, 1e-9) << count;
        ASSERT_NEAR(RealOf(fairy, "ypos"), ypos, 1e-9) << count;
        // The shown position is kept in single precision.
        ASSERT_NEAR(RealOf(fairy, "x"), xpos + Sin360(count) * 12, 1e-3) << count;
        ASSERT_NEAR(RealOf(fairy, "y"), ypos + Cos360(count * 2) * 4, 1e-3) << count;
        ASSERT_EQ(RealOf(fairy, "image_xscale"), 1);
    }
    // Settled on the hover point, the swing is 12 pixels across over 360 steps and 4 up and
    // down over 180.
    EXPECT_NEAR(RealOf(fairy, "x"), px - 32 + Sin360(400) * 12, 1e-3);

    // A gap of 100 pixels closes by 5 % a step: 95, then 90.25.
    SetOf(fairy, "xpos", px - 32 + 100);
    Step();
    EXPECT_NEAR(RealOf(fairy, "xpos") - (px - 32), 95, 1e-9);
    Step();
    EXPECT_NEAR(RealOf(fairy, "xpos") - (px - 32), 90.25, 1e-9);
    EXPECT_TRUE(Made("fairy_arrow").empty()) << "no attack without a tap";
}

TEST_F(FairyStage, FacingLeftTheHoverPointLiesRightOfThePlayer)
{
    // The player has to be turned before the familiar is made, and its place is read afterwards,
    // so that px and py belong to the spot where it ends up facing left.
    Press(KEY_LEFT);
    Step(30);
    ASSERT_EQ(PlayerReal("player_dir"), -1);
    const double px = PlayerX(), py = PlayerY();
    const int32_t fairy = MakeFairy();
    Step();
    ASSERT_EQ(PlayerX(), px);
    // The anchor starts on the player, so one step covers 5 % of 32 pixels: px + 1.6. Vertically
    // it goes from py - 24 to py - 26, 5 % of the 40 pixels up to py - 64.
    EXPECT_NEAR(RealOf(fairy, "xpos"), px + (px + 32 - px) * 0.05, 1e-9);
    EXPECT_NEAR(RealOf(fairy, "ypos"), py - 24 + (py - 64 - (py - 24)) * 0.05, 1e-9);
    EXPECT_EQ(RealOf(fairy, "image_xscale"), -1);
}

TEST_F(FairyStage, ATapWithTwentyMagicShootsNineVolleysSevenStepsApartAndEndsOnThe81stStep)
{
    for (const double side : {1.0, -1.0})
    {
        SCOPED_TRACE(side);
        if (side == -1)
        {
            Press(KEY_LEFT);
            Step(30);
            ASSERT_EQ(PlayerReal("player_dir"), -1);
        }
        const int32_t fairy = MakeFairy();
        Step(4);
        // The HUD, stepping after the familiar, gives a little magic back every step: the
        // familiar finds exactly 20 in the tap's step.
        harness.SetGlobal("mp", 50);
        // One step from a known amount measures what the HUD gives back, so the test needs no
        // fixed rate.
        Step();
        const double regeneration = Global("mp") - 50;
        // The steps before the tap is used each add that amount, so the magic has climbed back to
        // 20 when the familiar looks at it.
        harness.SetGlobal("mp", 20 - SKILL_TAP_FRAMES * regeneration);
        harness.ClearCalls();
        // Frame() is the step last run. SKILL_TAP_FRAMES more steps lead up to the use and must
        // shoot nothing; the one after them is attack step 1.
        const int64_t first = harness.Frame() + 1 + SKILL_TAP_FRAMES;
        TapSkillFor(first);
        std::vector<FairyShot> shots = FairyRunShots(fairy, SKILL_TAP_FRAMES);
        EXPECT_TRUE(shots.empty());
        shots = FairyRunShots(fairy, 1);
        ASSERT_EQ(harness.Frame(), first);
        EXPECT_EQ(PlayerReal("skill_on"), 1);
        // The tolerance leaves room for what the HUD gives back in the same step, after the 20
        // points are taken.
        EXPECT_NEAR(Global("mp"), 0, 0.1);
        EXPECT_EQ(FairySoundsIn(first, 89), 1);
        EXPECT_EQ(RealOf(fairy, "skill01_on"), 1);
        EXPECT_EQ(RealOf(fairy, "skill01_count"), 1);
        EXPECT_EQ(RealOf(fairy, "sprite_index"), 34);
        // With the first step this makes 80, well past the last volley on step 57, so a tenth
        // volley would be caught as well.
        const std::vector<FairyShot> rest = FairyRunShots(fairy, 79);
        shots.insert(shots.end(), rest.begin(), rest.end());
        FairyExpectVolleys(shots, first, side);
        EXPECT_EQ(RealOf(fairy, "skill01_count"), 80) << "step 80 still attacks";
        EXPECT_EQ(RealOf(fairy, "skill01_on"), 1);
        Step();
        EXPECT_EQ(RealOf(fairy, "skill01_on"), 0) << "ends on step 81";
        EXPECT_EQ(RealOf(fairy, "skill01_count"), 0);
        EXPECT_EQ(RealOf(fairy, "skill01_angle"), 0);
        EXPECT_EQ(RealOf(fairy, "sprite_index"), 29);
        EXPECT_EQ(SoundFrames(89).size(), 1u);
        // Otherwise two familiars would answer the tap of the second pass.
        harness.Destroy(fairy);
    }
}

TEST_F(FairyStage, ATapOnTheEndingStepStartsNothingAndOneOnTheNextStepStartsANewAttack)
{
    struct
    {
        int step; // the attack step the second tap is used in
        bool starts;
    } const cases[] = {{30, false}, {81, false}, {82, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        const int32_t fairy = MakeFairy();
        harness.ClearCalls();
        const int64_t first = TapSkill();
        ASSERT_EQ(RealOf(fairy, "skill01_count"), 1);
        // Attack step 1 is frame `first`, so attack step n is frame first + n - 1.
        TapSkillFor(first + c.step - 1);
        // Stops one step short of the second tap. For step 30, 28 steps lead to attack step 29,
        // the magic is read, and the next step uses the tap.
        Step(c.step - 2);
        const double mp = Global("mp");
        Step();
        EXPECT_EQ(PlayerReal("skill_on"), 1);
        EXPECT_EQ(SoundFrames(89).size(), c.starts ? 2u : 1u);
        EXPECT_NEAR(Global("mp"), c.starts ? mp - 20 : mp, 0.1);
        // Three outcomes: a new attack at 82 gives 1, the old one still running at 30 gives 1, and
        // the ending step 81 gives 0.
        EXPECT_EQ(RealOf(fairy, "skill01_on"), c.starts ? 1 : 0.0 + (c.step < 81));
        if (c.starts)
        {
            EXPECT_EQ(RealOf(fairy, "skill01_count"), 1);
        }
        if (c.step == 30)
        {
            EXPECT_EQ(RealOf(fairy, "skill01_count"), 30) << "no restart";
        }
        harness.Destroy(fairy);
        Step(90);
    }
}

TEST_F(FairyStage, WithNineteenMagicATapStartsNothing)
{
    const int32_t fairy = MakeFairy();
    Step();
    harness.SetGlobal("mp", 19);
    const int64_t tap = TapSkill();
    // The tap itself was used, so it is the missing point of magic that keeps the familiar from
    // attacking.
    EXPECT_EQ(PlayerReal("skill_on"), 1);
    EXPECT_EQ(RealOf(fairy, "skill01_on"), 0);
    EXPECT_NEAR(Global("mp"), 19, 0.1);
    EXPECT_EQ(FairySoundsIn(tap, 89), 0);
    Step(10);
    EXPECT_TRUE(Made("fairy_arrow").empty());
}

TEST_F(FairyStage, TurningDuringAnAttackKeepsTheVolleysSideButMovesTheHoverPoint)
{
    const int32_t fairy = MakeFairy();
    Step(5);
    harness.ClearCalls();
    const int64_t first = harness.Frame() + 1 + SKILL_TAP_FRAMES;
    TapSkillFor(first);
    // Ends on attack step 10, after the volleys of steps 1 and 8; the turn comes in the 30 steps
    // that follow, up to step 40.
    std::vector<FairyShot> shots = FairyRunShots(fairy, SKILL_TAP_FRAMES + 10);
    Press(KEY_LEFT);
    std::vector<FairyShot> rest = FairyRunShots(fairy, 30);
    shots.insert(shots.end(), rest.begin(), rest.end());
    ASSERT_EQ(PlayerReal("player_dir"), -1);
    EXPECT_EQ(RealOf(fairy, "image_xscale"), 1) << "the facing stays through the attack";
    // The hover point is now right of the player, and the anchor glides toward it.
    const double xpos = RealOf(fairy, "xpos");
    // Attack step 41 is run without collecting shots. No volley is lost by it, as the nearest ones
    // fall on steps 36 and 43.
    Step();
    const double px = PlayerX();
    EXPECT_NEAR(RealOf(fairy, "xpos"), xpos + (px + 32 - xpos) * 0.05, 1e-9);
    // The remaining 39 steps, 42 to 80, complete the record that the volley check expects.
    rest = FairyRunShots(fairy, 80 - 10 - 31);
    shots.insert(shots.end(), rest.begin(), rest.end());
    FairyExpectVolleys(shots, first, 1);
    Step();
    EXPECT_EQ(RealOf(fairy, "skill01_on"), 0);
    EXPECT_EQ(RealOf(fairy, "image_xscale"), 1) << "the ending step still keeps it";
    Step();
    EXPECT_EQ(RealOf(fairy, "image_xscale"), -1) << "turns with the player from the next";
}

TEST_F(FairyStage, WhileThePauseMenuIsOpenTheFamiliarStandsAndShootsNothing)
{
    const int32_t fairy = MakeFairy();
    Step(3);
    const int64_t first = TapSkill();
    ASSERT_EQ(RealOf(fairy, "skill01_count"), 1);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    const double x = RealOf(fairy, "x"), y = RealOf(fairy, "y"), count = RealOf(fairy, "count");
    const double attack = RealOf(fairy, "skill01_count");
    Step(20);
    EXPECT_EQ(RealOf(fairy, "x"), x);
    EXPECT_EQ(RealOf(fairy, "y"), y);
    EXPECT_EQ(RealOf(fairy, "count"), count);
    EXPECT_EQ(RealOf(fairy, "skill01_count"), attack);
    // Frame first + 7 is attack step 8, whose volley may still come before the menu opens. The 20
    // paused steps would otherwise have reached the volley of step 15.
    for (const GameHarnessCall& made : Made("fairy_arrow"))
        EXPECT_LE(made.frame, first + 7) << "no volley while paused";
    TapPause();
    EXPECT_EQ(RealOf(fairy, "count"), count + 1) << "runs again on the step that closes the menu";
}

TEST_F(FairyStage, AnAttackInStoppedTimeRunsOnScheduleAndItsArrowsHang)
{
    const int32_t fairy = MakeFairy();
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double count = RealOf(fairy, "count");
    Step(4);
    EXPECT_EQ(RealOf(fairy, "count"), count + 4) << "no time-stop gate";
    harness.SetGlobal("mp", 50);
    harness.ClearCalls();
    const int64_t first = harness.Frame() + 1 + SKILL_TAP_FRAMES;
    TapSkillFor(first);
    std::vector<FairyShot> shots = FairyRunShots(fairy, SKILL_TAP_FRAMES);
    // Read one step before the use, so the difference holds just the 20 points and a single step
    // of the HUD's giving back.
    const double mp = Global("mp");
    std::vector<FairyShot> rest = FairyRunShots(fairy, 1);
    shots.insert(shots.end(), rest.begin(), rest.end());
    EXPECT_NEAR(Global("mp"), mp - 20, 0.1) << "magic pays, also in a stop";
    rest = FairyRunShots(fairy, 79);
    shots.insert(shots.end(), rest.begin(), rest.end());
    ASSERT_EQ(PlayerReal("pause"), 1) << "the stop outlasts the attack";
    FairyExpectVolleys(shots, first, 1);
    const std::vector<GameHarnessCall> arrows = Made("fairy_arrow");
    ASSERT_FALSE(arrows.empty());
    // The arrow of the first volley has had the longest time to slow down, 79 steps since it was
    // made.
    const int32_t arrow = IdOf(arrows.front());
    ASSERT_TRUE(Alive(arrow));
    EXPECT_LT(RealOf(arrow, "move_speed"), 0.01) << "coasted to a halt";
    EXPECT_LT(std::fabs(RealOf(arrow, "x") - shots.front().arrowX), 80);
}

TEST_F(FairyStage, WithoutAPlayerTheFamiliarsStepIsTheEnginesMissingInstanceError)
{
    const int32_t fairy = MakeFairy();
    Step();
    harness.Destroy(harness.FirstInstance("player"));
    // Step() reports the game's error as a non-fatal test failure; this macro passes when exactly
    // one such failure comes and its message holds the text.
    EXPECT_NONFATAL_FAILURE(Step(), "Unable to find any instance for object index");
    // Unlike the orbiting-knives weapon, which goes when the player is missing, the familiar stays
    // alive after the error.
    ASSERT_TRUE(Alive(fairy));
}
} // namespace
#endif
