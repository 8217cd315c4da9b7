// The late upkeep of the player's step (afterimage spacing, the per-step flags, stopped knives
// called back, the full-magic notice) and the fighting pose, on the test stage with the HUD.
#include <string>
#include <vector>

#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t PLAYER_UPKEEP_KEY_DOWN = 40; // the down arrow

class PlayerUpkeepStage : public TestEnemyStage
{
  protected:
    void SetUp() override
    {
        onStage = [this] { SetPlayer("p_button_down", 0); };
        BootEnemies();
        if (HasFatalFailure()) return;
        RemovePlacedEnemies();
        Step();
        x = PlayerReal("x");
        y = PlayerReal("y");
    }
    // One step in which the overlay's animation is about to change (the player's step asks
    // for the standing pose over the falling one it showed), so the enemy scan runs.
    void ScanStep()
    {
        harness.Set("player_vision", "sprite_anim", 2);
        Step();
    }
    double Anim() { return harness.Get("player_vision", "sprite_anim").real; }

    double x = 0, y = 0;
};

TEST_F(PlayerUpkeepStage, TheAfterimageSpacingWidensInALongTimeStopAndNarrowsAfter)
{
    SetHud("time_stop_count", 1000);
    SetPlayer("after_span", 0);
    SetPlayer("pause", 1);
    double span = 0;
    for (int count = 38; count < 70; ++count)
    {
        SetPlayer("pause_ivent_count", count);
        SetHud("time_stop_count", 1000);
        Step();
        // The phase sees the count as the step left it.
        if (PlayerReal("pause_ivent_count") > 40 && span < 5) span += 0.25;
        ASSERT_EQ(PlayerReal("after_span"), span) << count;
    }
    EXPECT_EQ(span, 5);
    SetPlayer("pause", 0);
    for (int i = 0; i < 22; ++i)
    {
        Step();
        span = span > 0 ? span - 0.25 : span;
        ASSERT_EQ(PlayerReal("after_span"), span) << i;
    }
    EXPECT_EQ(span, 0);
}

TEST_F(PlayerUpkeepStage, TheWaterAndPlatformFlagsClearEveryStep)
{
    SetPlayer("in_water", 1);
    SetPlayer("platform_move", 1);
    Step();
    EXPECT_EQ(PlayerReal("in_water"), 0);
    EXPECT_EQ(PlayerReal("platform_move"), 0);
}

TEST_F(PlayerUpkeepStage, StoppedKnivesNearTheBodyAreCalledBack)
{
    struct
    {
        double dx, dy;
        bool called;
    } const cases[] = {
        {30, -32, true},   // within 64 of (x, y - 32)
        {-40, -50, true},  // a second one in the same step
        {200, -32, false}, // too far
    };
    std::vector<int32_t> knives;
    for (const auto& c : cases)
    {
        const int32_t knife = harness.Create("knife_stop_ob", x + c.dx, y + c.dy);
        ASSERT_NE(knife, NOONE);
        // Held by the time stop and done wobbling from its strike, a called knife keeps its
        // return mode through its own step.
        SetOf(knife, "stop", 1);
        SetOf(knife, "collision_count", 0);
        knives.push_back(knife);
    }
    Step();
    for (size_t i = 0; i < knives.size(); ++i)
        EXPECT_EQ(RealOf(knives[i], "back_mode"), cases[i].called ? 1 : 0) << cases[i].dx;
}

TEST_F(PlayerUpkeepStage, FullMagicIsAnnouncedOnceUntilItFallsBelowFull)
{
    struct
    {
        double mp, mpup;
        double mpmax; // before the step
        bool announced;
        double mpmaxAfter;
    } const cases[] = {
        {100, 0, 0, true, 1},   // full
        {100, 0, 1, false, 1},  // given already
        {99, 0, 1, false, 0},   // below full: the latch opens
        {130, 0, 0, true, 1},   // above the maximum counts as full
        {105, 1, 0, false, 0},  // the maximum is 110 with one upgrade
        {110, 1, 0, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mp) + " " + std::to_string(c.mpup));
        harness.SetGlobal("mp", c.mp);
        harness.SetGlobal("mpup", c.mpup);
        SetPlayer("mpmax", c.mpmax);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(PlayerReal("mpmax"), c.mpmaxAfter);
        const std::vector<GameHarnessCall> notices = Made("mini_status");
        EXPECT_EQ(SoundFrames(115).size(), c.announced ? 1u : 0u);
        EXPECT_EQ(SoundFrames(161).size(), c.announced ? 1u : 0u);
        ASSERT_EQ(notices.size(), c.announced ? 1u : 0u);
        if (!c.announced) continue;
        EXPECT_EQ(notices[0].args[0].real, PlayerReal("x"));
        EXPECT_EQ(notices[0].args[1].real, PlayerReal("y") - 80);
        EXPECT_EQ(notices[0].args[2].real, -500);
        EXPECT_EQ(harness.Get("mini_status", "set_index").real, 4);
        harness.Destroy(harness.FirstInstance("mini_status"));
    }
}

TEST_F(PlayerUpkeepStage, FullMagicWhileTheStatusScreenShowsIsTakenSilently)
{
    ASSERT_NE(harness.Create("status_vision", x, y), NOONE);
    harness.SetGlobal("mp", 100);
    harness.SetGlobal("mpup", 0);
    SetPlayer("mpmax", 0);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(PlayerReal("mpmax"), 1);
    EXPECT_TRUE(Made("mini_status").empty());
    EXPECT_TRUE(SoundFrames(115).empty());
    // Nor does it come once the screen has gone.
    harness.Destroy(harness.FirstInstance("status_vision"));
    Step();
    EXPECT_TRUE(Made("mini_status").empty());
}

TEST_F(PlayerUpkeepStage, AnEnemyAheadWithinTheZoneRaisesTheFightingPose)
{
    struct
    {
        const char* object;
        double dx, dy; // the instance's centre from the feet (its box reaches 16 either way)
        double facing;
        GameHarnessValue notFighting; // undefined: not set
        bool raises;
    } const cases[] = {
        {"QVenemy_0_00", 150, -40, 1, {}, true},
        {"QVenemy_0_00", -60, -40, 1, {}, false}, // behind
        {"QVenemy_0_00", -60, -40, -1, {}, true},  // ahead when facing left (the view starts 80 to her left)
        {"QVenemy_0_00", 150, -40, -1, {}, false},
        {"QVenemy_0_00", 150, -145, 1, {}, false}, // wholly above y - 128
        {"QVenemy_0_00", 150, -140, 1, {}, true},  // reaching into it
        {"QVenemy_0_00", 150, 81, 1, {}, false},   // wholly below y + 64
        {"QVdestroy_0_0a", 150, -40, 1, {}, true},
        {"QVenemy_a_00", 150, -40, 1, {}, false},  // its ninth character is not "0"
        {"QVenemy_0_00", 150, -40, 1, 1, false},   // exempt
        {"QVenemy_0_00", 150, -40, 1, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.object) + " " + std::to_string(c.dx) + " " + std::to_string(c.dy) + " " +
                     std::to_string(c.facing));
        SetPlayer("fighting_true", 0);
        SetPlayer("fighting_pose", 0);
        SetPlayer("player_dir", c.facing);
        Step();
        const int32_t id = harness.Create(c.object, x + c.dx, y + c.dy, 500);
        ASSERT_NE(id, NOONE);
        if (c.notFighting.kind != GameHarnessValue::Kind::Undefined) SetOf(id, "not_fighting", c.notFighting);
        ScanStep();
        EXPECT_EQ(PlayerReal("fighting_true"), c.raises ? 1 : 0);
        EXPECT_EQ(PlayerReal("fighting_pose"), c.raises ? 1 : 0);
        harness.Destroy(id);
    }
}

TEST_F(PlayerUpkeepStage, AnUnchangedAnimationNeverRescans)
{
    const int32_t id = harness.Create("QVenemy_0_00", x + 150, y - 40, 500);
    ScanStep();
    ASSERT_EQ(PlayerReal("fighting_true"), 1);
    // The pose asks for the stance in the next step: one more scan, still with the enemy.
    Step();
    ASSERT_EQ(Anim(), 67);
    harness.Destroy(id);
    // The stance now shows on every step: no scan, the enemy stays seen.
    Step(3);
    EXPECT_EQ(Anim(), 67);
    EXPECT_EQ(PlayerReal("fighting_true"), 1);
    EXPECT_EQ(PlayerReal("fighting_count"), 0);
}

TEST_F(PlayerUpkeepStage, ThePoseEndsAHundredAndTwentyStepsAfterTheLastSightUnlessTheStanceShows)
{
    // Crouching: the stance does not show.
    harness.PressKey(PLAYER_UPKEEP_KEY_DOWN, harness.Frame() + 1, 123);
    int32_t id = harness.Create("QVenemy_0_00", x + 150, y - 40, 500);
    ScanStep();
    ASSERT_EQ(PlayerReal("fighting_pose"), 1);
    harness.Destroy(id);
    ScanStep();
    EXPECT_EQ(PlayerReal("fighting_true"), 0);
    EXPECT_EQ(PlayerReal("fighting_count"), 1);
    Step(119);
    EXPECT_EQ(Anim(), 7);
    EXPECT_EQ(PlayerReal("fighting_pose"), 1);
    EXPECT_EQ(PlayerReal("fighting_count"), 120);
    Step();
    EXPECT_EQ(PlayerReal("fighting_pose"), 0);
    EXPECT_EQ(PlayerReal("fighting_count"), 0);

    // Standing in the stance keeps the pose past 120 steps; the first other animation ends it.
    Step(3);
    ASSERT_EQ(PlayerReal("crouchdown"), 0);
    id = harness.Create("QVenemy_0_00", x + 150, y - 40, 500);
    ScanStep();
    ASSERT_EQ(PlayerReal("fighting_pose"), 1);
    harness.Destroy(id);
    ScanStep();
    Step(130);
    EXPECT_EQ(Anim(), 67);
    EXPECT_EQ(PlayerReal("fighting_pose"), 1);
    EXPECT_GT(PlayerReal("fighting_count"), 120);
    harness.PressKey(PLAYER_UPKEEP_KEY_DOWN, harness.Frame() + 1, 2);
    Step();
    EXPECT_EQ(Anim(), 7);
    EXPECT_EQ(PlayerReal("fighting_pose"), 0);
}
// The lists the contact test, the knife call-back and the enemy scan ask for are destroyed in
// the step that made them.
TEST_F(PlayerUpkeepStage, TheHitKnifeAndZoneListsAreDestroyedInTheirStep)
{
    harness.Record("ds_list_create");
    harness.Record("ds_list_destroy");
    harness.Record("audio_play_sound");
    const int32_t enemy = harness.Create("QVenemy_0_00", x, y - 16, 500);
    const int32_t knife = harness.Create("knife_stop_ob", x + 30, y - 32);
    ASSERT_NE(enemy, NOONE);
    ASSERT_NE(knife, NOONE);
    harness.ClearCalls();
    ScanStep();
    ASSERT_EQ(PlayerReal("knock_back"), 1);   // the hit list was walked
    ASSERT_EQ(PlayerReal("fighting_true"), 1); // the zone list too
    std::vector<double> made, destroyed;
    for (const GameHarnessCall& call : harness.Calls("ds_list_create"))
        made.push_back(call.result.real);
    for (const GameHarnessCall& call : harness.Calls("ds_list_destroy"))
        destroyed.push_back(call.args.at(0).real);
    EXPECT_GE(made.size(), 3u);
    EXPECT_EQ(made, destroyed);
}
} // namespace
#endif
