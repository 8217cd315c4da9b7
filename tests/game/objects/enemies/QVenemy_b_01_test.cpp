// The gem crate on the time-stop stage: its record, the gems of its kind when it breaks (and
// none past kind 7), the saved record of its break and the "#" entries normalised, the
// achievement once all seven kinds are written, a crate already broken removed unseen in its
// first step (but kept while the game is paused), and a saved-progress array too short for
// its slot, which is left unwritten.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestBreakableStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double CRATE_SPRITE = 1085;
constexpr int CRATE_FIRST_SLOT = 250;

class CrateStage : public TestBreakableStage
{
  protected:
    void SetUp() override
    {
        BootBreakables();
        if (HasFatalFailure()) return;
        harness.SetGlobal("exaction", 4);
        // The store is there: sent achievements queue up, the newest first.
        harness.SetGlobal("steam_api", 1);
        Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
        for (int k = 0; k < 9; ++k)
            SetSaved(CRATE_FIRST_SLOT + k, "#");
    }
    int32_t Crate(double kind, double dx = PROP_DX) { return Prop("QVenemy_b_01", kind, dx); }
    // A crate of the kind broken as the weapons break it: its hit points run out.
    void Break(double kind)
    {
        const int32_t crate = Crate(kind);
        Step();
        ASSERT_TRUE(Alive(crate)) << kind;
        SetOf(crate, "enemy_hp", 0);
        Step();
        ASSERT_FALSE(Alive(crate)) << kind;
    }
    GameValue Saved(int index) { return Game_Element(Game_Global(VAR_save_temp), index); }
    void SetSaved(int index, const GameValue& value)
    {
        Game_SetElement(Game_Global(VAR_save_temp), index, value);
    }
    std::string NewestAchievement()
    {
        const GameValue front = Game_Element(Game_Global(VAR_steam_ach), 0);
        return front.Text() ? front.Text() : "";
    }
};

TEST_F(CrateStage, TheCreateSetsItsSlotFirstAndTheRecord)
{
    const int32_t crate = harness.Create("QVenemy_b_01", PlayerX() + PROP_DX, PlayerY() + PROP_DY, 300);
    struct
    {
        const char* variable;
        double value;
    } const values[] = {
        {"item_number", 250},   {"enemy_hp", 100},         {"enemy_id", 3},           {"enemy_atk", 0},
        {"experience", 2},      {"invincible", 1},         {"not_damage_counter", 1}, {"damage_flash", 0},
        {"dmage_shockwave", 0}, {"image_blend", 16777215}, {"collision_on", 1},       {"image_speed", 0},
        {"not_fighting", 1},
    };
    for (const auto& v : values)
        EXPECT_EQ(RealOf(crate, v.variable), v.value) << v.variable;
    EXPECT_EQ(harness.Call("variable_instance_exists", {crate, "face_vis"}).real, 0);
    SetOf(crate, "image_index", 4);
    Step();
    EXPECT_EQ(RealOf(crate, "item_number"), 254);
    EXPECT_EQ(RealOf(crate, "depth"), 300) << "it keeps the room's depth";
}

TEST_F(CrateStage, BrokenItBurstsIntoGemsOfItsKindAndRecordsItself)
{
    struct
    {
        double kind;
        size_t gems;
    } const cases[] = {{0, 16}, {3, 10}, {6, 4}, {8, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        harness.ClearCalls();
        ClearChannels();
        const int32_t crate = Crate(c.kind);
        Step();
        const double x = RealOf(crate, "x"), y = RealOf(crate, "y");
        SetOf(crate, "enemy_hp", 0);
        Step();
        EXPECT_FALSE(Alive(crate));
        EXPECT_EQ(Made("bomb_maker").size(), 1u);
        EXPECT_EQ(Channel("loop_audio_15"), 1);
        const std::vector<GameHarnessCall> gems = Made("juel");
        ASSERT_EQ(gems.size(), c.gems);
        for (const GameHarnessCall& gem : gems)
        {
            EXPECT_LE(std::abs(gem.args[0].real - x), 16);
            EXPECT_GE(gem.args[1].real, y - 48);
            EXPECT_LE(gem.args[1].real, y + 32);
            EXPECT_EQ(gem.args[2].real, -10);
            EXPECT_EQ(RealOf(static_cast<int32_t>(gem.result.real), "juel_number"), c.kind);
        }
        const int slot = CRATE_FIRST_SLOT + static_cast<int>(c.kind);
        EXPECT_EQ(Saved(slot).Real(), slot);
        const std::vector<GameHarnessCall> lines = harness.Calls("show_debug_message");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().args.at(0).text, std::to_string(slot));
        for (int k = 0; k < 7; ++k)
            if (CRATE_FIRST_SLOT + k != slot && Saved(CRATE_FIRST_SLOT + k).Kind() == ValueKind::String)
            {
                EXPECT_STREQ(Saved(CRATE_FIRST_SLOT + k).Text(), "0") << "the break rewrites # to 0";
            }
        Step(3);
        for (int32_t gem : Instances("juel"))
            harness.Destroy(gem);
    }
    EXPECT_EQ(NewestAchievement(), "");
}

TEST_F(CrateStage, TheBreakAfterWhichAllSevenKindsAreWrittenSendsTheAchievement)
{
    for (int kind : {3, 0, 6, 1, 5, 2})
    {
        Break(kind);
        EXPECT_EQ(NewestAchievement(), "") << kind;
        for (int32_t gem : Instances("juel"))
            harness.Destroy(gem);
    }
    Break(8);
    EXPECT_EQ(NewestAchievement(), "") << "kind 8 does not count";
    Break(4);
    EXPECT_EQ(NewestAchievement(), "morvane_14");
    // And every later crate break while all seven hold, whatever its kind.
    Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
    Break(7);
    EXPECT_EQ(NewestAchievement(), "morvane_14");
}

TEST_F(CrateStage, ACrateBrokenBeforeIsGoneInItsFirstStepUnseenButStaysWhilePaused)
{
    Break(2);
    harness.ClearCalls();
    ClearChannels();
    // The room built anew places it again.
    const int32_t again = Crate(2);
    Step();
    EXPECT_FALSE(Alive(again));
    EXPECT_TRUE(DrawsOf(CRATE_SPRITE, harness.Frame()).empty()) << "never drawn";
    for (const char* none : {"bomb_maker", "juel"})
        EXPECT_TRUE(Made(none).empty()) << none;
    EXPECT_EQ(Channel("loop_audio_15"), 0);

    // One of another kind stays.
    const int32_t other = Crate(1);
    Step();
    EXPECT_TRUE(Alive(other));
    EXPECT_EQ(DrawsOf(CRATE_SPRITE, harness.Frame()).size(), 1u);

    // While the pause menu is open the gate holds it before the record is read.
    Step();
    TapPause();
    const int32_t paused = Crate(2);
    Step(2);
    EXPECT_TRUE(Alive(paused));
    TapPause();
    Step();
    EXPECT_FALSE(Alive(paused));
}

TEST_F(CrateStage, KindFiveIsArmouredBelowFourExtraActions)
{
    harness.SetGlobal("exaction", 3);
    const int32_t crate = Crate(5);
    Step();
    EXPECT_EQ(RealOf(crate, "invincible"), 2);
    const int32_t knife = KnifeAt(crate);
    Step();
    EXPECT_FALSE(Alive(knife));
    EXPECT_EQ(Made("knife_drop_ob").size(), 1u);
    EXPECT_EQ(RealOf(crate, "enemy_hp"), 100);
    harness.SetGlobal("exaction", 4);
    Step();
    EXPECT_EQ(RealOf(crate, "invincible"), 1);
    EXPECT_EQ(ThrowKnives(crate, 1), 1);
    EXPECT_LT(RealOf(crate, "enemy_hp"), 100);
}

TEST_F(CrateStage, ASlotPastTheSavedProgressIsNotWritten)
{
    GameValue shortProgress = Game_Array(nullptr, nullptr, 0);
    Game_SetElement(shortProgress, 251, "#");
    Game_Global(VAR_save_temp) = shortProgress;
    Break(6);
    EXPECT_EQ(Game_Call(nullptr, nullptr, FN_array_length_1d, Game_Global(VAR_save_temp)).Real(), 252);
    EXPECT_EQ(Made("juel").size(), 4u) << "the gems come all the same";
    EXPECT_STREQ(Saved(251).Text(), "0");
}
} // namespace
#endif
