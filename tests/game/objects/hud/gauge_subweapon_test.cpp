// The HUD's sub-weapon window in the stand-in's test stage, with the skill list written as a
// slot load writes it and the buttons pressed through the window's intake: the hold count with
// one entry, the fan's opening, folding and closing with two, the moves and their repeat, the
// direct switching, the drawing of the fan and its names, and lists that do not match their
// count.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestSkillButton.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t SUBWEAPON_KEY_UP = 38;
constexpr int32_t SUBWEAPON_KEY_DOWN = 40;
constexpr int32_t SUBWEAPON_KEY_NEXT = 87;     // W, button 07
constexpr int32_t SUBWEAPON_KEY_PREVIOUS = 81; // Q, button 08

class GaugeSubWeaponStage : public TestSkillButton<TestHudStage>
{
  protected:
    void SetUp() override
    {
        BootHud({"audio_play_sound", "draw_sprite_ext", "draw_text"});
        RemovePlacedEnemies();
        // The input object's counters settle before the first press.
        Step(2);
    }

    // The frames, since the calls were cleared, in which the sound played (once each time).
    std::vector<int64_t> SubWeaponSounds(double sound) { return FramesWith("audio_play_sound", sound); }
    double Input(const char* variable) { return harness.Get("input_task", variable).real; }

    // The skill button held from the next frame on, and the frames run until the fan is open.
    void SubWeaponOpenFan()
    {
        Press(KEY_SKILL, 1000);
        Step(24);
        ASSERT_EQ(HudReal("skill_open"), 10);
    }

    // The fan's icons and names drawn in the one frame run.
    struct SubWeaponIcon
    {
        double sprite, frame, dx, dy, angle;
    };
    struct SubWeaponName
    {
        std::string text;
        double dx, dy;
    };
    std::vector<SubWeaponIcon> icons;
    std::vector<SubWeaponName> names;
    void SubWeaponDrawn()
    {
        harness.ClearCalls();
        Step();
        icons.clear();
        names.clear();
        const double x = HudReal("x"), y = HudReal("y");
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.args[0].real == 192 || call.args[0].real == 193)
                icons.push_back({call.args[0].real, call.args[1].real, call.args[2].real - x,
                                 call.args[3].real - y, call.args[6].real});
        for (const GameHarnessCall& call : harness.Calls("draw_text"))
        {
            const double dx = call.args[0].real - x;
            // The names stand right of the fan's centre, below the status panel's numbers.
            if (call.args.size() == 3 && dx > 16 && dx <= 80 && call.args[1].real - y > 30)
                names.push_back({call.args[2].text, dx, call.args[1].real - y});
        }
    }
};

TEST_F(GaugeSubWeaponStage, OneEntryCountsTheHoldToFifteenAndBackAndNeverOpens)
{
    SetSkills({8});
    Press(KEY_SKILL, 20);
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        EXPECT_EQ(HudReal("skill_press"), std::min(step, 15)) << step;
    }
    EXPECT_EQ(HudReal("skill_open"), 0);
    EXPECT_EQ(HudReal("skill_change_mode"), 0);
    EXPECT_EQ(Input("outpause"), 0);
    // Let go, it counts back; the player, which would take a short count as a use, is held
    // off by its defeat.
    SetPlayer("destroy", 1);
    for (int step = 1; step <= 15; ++step)
    {
        Step();
        EXPECT_EQ(HudReal("skill_press"), 15 - step) << step;
    }

    // With nothing in the list no input is handled.
    SetSkills({});
    Press(KEY_SKILL, 5);
    Step(5);
    EXPECT_EQ(HudReal("skill_press"), 0);
}

TEST_F(GaugeSubWeaponStage, OneEntryCountsTheHoldUnlessInputIsLocked)
{
    SetSkills({8});
    harness.Set("input_task", "ignore_A", 1);
    Press(KEY_SKILL, 5);
    Step(5);
    EXPECT_EQ(HudReal("skill_press"), 0);
    harness.Set("input_task", "ignore_A", 0);
}

TEST_F(GaugeSubWeaponStage, WithTwoAHoldOfFifteenStepsOpensTheFanAndHoldsTheGame)
{
    SetSkills({1, 2});
    harness.ClearCalls();
    Press(KEY_SKILL, 1000);
    Step(14);
    EXPECT_EQ(HudReal("skill_press"), 14);
    EXPECT_EQ(HudReal("skill_open"), 0);
    EXPECT_TRUE(SubWeaponSounds(25).empty());
    Step();
    EXPECT_EQ(HudReal("skill_open"), 1);
    EXPECT_EQ(HudReal("skill_change_mode"), 1);
    EXPECT_EQ(Input("outpause"), 1);
    EXPECT_EQ(SubWeaponSounds(25), std::vector<int64_t>{harness.Frame()});
    Step(9);
    EXPECT_EQ(HudReal("skill_open"), 10) << "by the 24th step";
    Step(20);
    EXPECT_EQ(HudReal("skill_open"), 10);
    EXPECT_EQ(SubWeaponSounds(25).size(), 1u);
    EXPECT_EQ(Input("pause"), 1);
}

TEST_F(GaugeSubWeaponStage, LetGoTheFanFoldsOnceThePauseIsInForceAndThenCloses)
{
    SetSkills({1, 2});
    struct
    {
        int held;        // steps the button is held
        int foldedAfter; // released steps until it has closed
    } const cases[] = {{30, 10}, {15, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.held);
        harness.ClearCalls();
        Press(KEY_SKILL, c.held);
        Step(c.held);
        const double open = HudReal("skill_open");
        for (int step = 1; step < c.foldedAfter; ++step)
        {
            Step();
            EXPECT_EQ(HudReal("skill_change_mode"), 1) << step;
            EXPECT_EQ(Input("outpause"), 1) << step;
        }
        if (c.held == 15)
        {
            EXPECT_EQ(HudReal("skill_open"), open) << "the pause was not in force yet";
        }
        EXPECT_TRUE(SubWeaponSounds(27).empty());
        Step();
        EXPECT_EQ(HudReal("skill_open"), 0);
        EXPECT_EQ(HudReal("skill_change_mode"), 0);
        EXPECT_EQ(HudReal("skill_press"), 0);
        EXPECT_EQ(Input("outpause"), 0);
        EXPECT_EQ(SubWeaponSounds(27), std::vector<int64_t>{harness.Frame()});
        Step(3);
        EXPECT_EQ(Input("pause"), 0) << "the game runs again";
    }
}

TEST_F(GaugeSubWeaponStage, HeldAgainWhileFoldingTheFanOpensAgainWithoutTheOpeningSound)
{
    SetSkills({1, 2});
    Press(KEY_SKILL, 30);
    Step(30);
    Step(4); // let go: folding
    const double folded = HudReal("skill_open");
    ASSERT_LT(folded, 10);
    ASSERT_GT(folded, 0);
    harness.ClearCalls();
    Press(KEY_SKILL, 3);
    Step(3);
    EXPECT_EQ(HudReal("skill_open"), folded + 3);
    EXPECT_EQ(HudReal("skill_change_mode"), 1);
    EXPECT_TRUE(SubWeaponSounds(25).empty()) << "the pause request is still set";
}

TEST_F(GaugeSubWeaponStage, OneEntryCountsTheHoldWhateverThePauseRequest)
{
    SetSkills({3});
    harness.Set("input_task", "outpause", 1);
    Press(KEY_SKILL, 5);
    Step(5);
    EXPECT_EQ(HudReal("skill_press"), 5);
    EXPECT_EQ(HudReal("skill_open"), 0);
    harness.Set("input_task", "outpause", 0);
}

TEST_F(GaugeSubWeaponStage, AMoveTakesTenStepsAndAHeldDirectionRepeatsAfter54StepsThenEvery11)
{
    SetSkills({1, 2, 3});
    SubWeaponOpenFan();
    harness.ClearCalls();
    Press(SUBWEAPON_KEY_UP, 90);
    Step();
    const int64_t pressed = harness.Frame();
    EXPECT_EQ(HudReal("skill_change_up"), 1);
    EXPECT_NEAR(HudReal("skill_change_y"), -1.6, 1e-9);
    Step(8);
    EXPECT_EQ(HudReal("skill_change_up"), 1);
    EXPECT_EQ(GlobalReal("skilluse"), 0);
    Step();
    EXPECT_EQ(HudReal("skill_change_up"), 0) << "done in its tenth step";
    EXPECT_EQ(HudReal("skill_change_y"), 0);
    EXPECT_EQ(GlobalReal("skilluse"), 1);
    Step(76); // the fourth move's tenth step
    EXPECT_EQ(SubWeaponSounds(26), (std::vector<int64_t>{pressed, pressed + 54, pressed + 65, pressed + 76}));
    EXPECT_EQ(GlobalReal("skilluse"), 1) << "four moves up around three entries";

    // Down: the other way, from the first entry to the last.
    Step(20);
    Game_Global(VAR_skilluse) = 0;
    harness.ClearCalls();
    Press(SUBWEAPON_KEY_DOWN, 1);
    Step();
    EXPECT_NEAR(HudReal("skill_change_y"), 1.6, 1e-9);
    Step(9);
    EXPECT_EQ(GlobalReal("skilluse"), 2);
    EXPECT_EQ(HudReal("skill_change_down"), 0);
    EXPECT_EQ(SubWeaponSounds(26).size(), 1u);
}

TEST_F(GaugeSubWeaponStage, BothDirectionsInOneStepMoveUp)
{
    SetSkills({1, 2, 3});
    SubWeaponOpenFan();
    harness.ClearCalls();
    Press(SUBWEAPON_KEY_UP, 1);
    Press(SUBWEAPON_KEY_DOWN, 1);
    Step();
    EXPECT_EQ(HudReal("skill_change_up"), 1);
    EXPECT_EQ(HudReal("skill_change_down"), 0);
    EXPECT_EQ(SubWeaponSounds(26).size(), 1u);
    Step(9);
    EXPECT_EQ(GlobalReal("skilluse"), 1);
}

TEST_F(GaugeSubWeaponStage, AMoveUnderWayFinishesBeforeTheFanFolds)
{
    SetSkills({1, 2, 3});
    Press(KEY_SKILL, 30);
    Step(29);
    Press(SUBWEAPON_KEY_UP, 1);
    Step(2); // the move's first step, then the first released one
    EXPECT_EQ(HudReal("skill_open"), 10);
    Step(8);
    EXPECT_EQ(GlobalReal("skilluse"), 1);
    EXPECT_EQ(HudReal("skill_open"), 10) << "the move ends in this step";
    Step();
    EXPECT_EQ(HudReal("skill_open"), 9);
}

TEST_F(GaugeSubWeaponStage, TheNextAndPreviousButtonsStepTheSelectionAroundTheList)
{
    SetSkills({1, 2, 3}, 2);
    struct
    {
        std::vector<int32_t> keys;
        double skilluse;
        size_t sounds;
    } const cases[] = {
        {{SUBWEAPON_KEY_NEXT}, 0, 1},
        {{SUBWEAPON_KEY_PREVIOUS}, 2, 1},
        {{SUBWEAPON_KEY_PREVIOUS}, 1, 1},
        {{SUBWEAPON_KEY_NEXT, SUBWEAPON_KEY_PREVIOUS}, 1, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.skilluse);
        harness.ClearCalls();
        for (const int32_t key : c.keys)
            Press(key, 3);
        Step(3);
        EXPECT_EQ(GlobalReal("skilluse"), c.skilluse);
        EXPECT_EQ(SubWeaponSounds(26).size(), c.sounds);
        EXPECT_EQ(HudReal("skill_change_y"), 0) << "no turn";
        Step();
    }
    // Also while the game is paused.
    TapPause();
    Press(SUBWEAPON_KEY_NEXT, 1);
    Step();
    EXPECT_EQ(GlobalReal("skilluse"), 2);
}

TEST_F(GaugeSubWeaponStage, TheFoldedFanShowsTheSelectedEntryWithItsNameAndAStockItsCount)
{
    SetSkills({1, 10}, 1);
    Game_SetElement(Game_Global(VAR_save_temp), 130, "3");
    SubWeaponDrawn();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].frame, 0) << "the slot after the selected one first";
    EXPECT_EQ(icons[1].frame, 9) << "the selected one on top";
    for (const SubWeaponIcon& icon : icons)
    {
        EXPECT_EQ(icon.sprite, 192);
        EXPECT_EQ(icon.dx, 29);
        EXPECT_EQ(icon.dy, 29);
        EXPECT_EQ(icon.angle, 0);
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text, "HEALTH RECOVERY STOCK 3");
    EXPECT_EQ(names[0].dx, 80);
    EXPECT_EQ(names[0].dy, 38);

    // A sub-weapon shows its name alone.
    Game_Global(VAR_skilluse) = 0;
    SubWeaponDrawn();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text, "THOUSAND DAGGER COST 40");
}

TEST_F(GaugeSubWeaponStage, TheOpenFanSpreadsTheEntriesSixteenDegreesApartEachWithItsName)
{
    SetSkills({2, 4, 11}, 2);
    Game_SetElement(Game_Global(VAR_save_temp), 131, "#");
    SubWeaponOpenFan();
    SubWeaponDrawn();
    ASSERT_EQ(icons.size(), 3u);
    ASSERT_EQ(names.size(), 3u);
    const double frames[] = {3, 1, 10}; // slots 2, 1, 0: the entries after the selected one
    const char* texts[] = {"CHAINSAW COST 15", "STUN KNIFE COST 10", "MAGIC RECOVERY STOCK #"};
    for (size_t i = 0; i < 3; ++i)
    {
        const double slot = 2 - static_cast<double>(i);
        const double a = 16 * slot;
        const double radians = a * 0.0174532925;
        EXPECT_EQ(icons[i].frame, frames[i]);
        EXPECT_NEAR(icons[i].dx, -35 + 64 * std::cos(radians), 1e-5);
        EXPECT_NEAR(icons[i].dy, 29 + 64 * std::sin(radians), 1e-5);
        EXPECT_EQ(icons[i].angle, -a);
        EXPECT_EQ(names[i].text, texts[i]);
        EXPECT_NEAR(names[i].dx, 16 + 64 * std::cos(radians), 1e-5);
        EXPECT_EQ(names[i].dy, 38 + a);
    }
}

TEST_F(GaugeSubWeaponStage, TheOtherEditionHasItsOwnIconsNamesAndPlace)
{
    harness.SetGlobal("steam_china", 1);
    // Its names are those of the HUD made in that edition: a room's own HUD.
    ASSERT_TRUE(harness.GotoRoom(LOOK_ROOM));
    ASSERT_TRUE(harness.RunUntilRoom(LOOK_ROOM, 5));
    SetSkills({3});
    SubWeaponDrawn();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].sprite, 193);
    EXPECT_EQ(icons[0].frame, 2);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text, "自动瞄准 费用 30");
    EXPECT_EQ(names[0].dy, 35);
    harness.SetGlobal("steam_china", 0);
}

TEST_F(GaugeSubWeaponStage, AListThatDoesNotMatchItsCountDrawsTheEntriesItHolds)
{
    struct
    {
        std::vector<double> list;
        double total, use;
        std::vector<double> frames; // drawn, slot by slot from the highest
        size_t named;
    } const cases[] = {
        {{1, 2}, 4, 0, {1, 0}, 1}, // slots 3 and 2 missing
        {{1, 2}, 4, 5, {0, 1}, 1}, // selection 5 reads as 1: slot 3 shows entry 0
        {{0, 14, -5, 99}, 4, 0, {98, -6, 13, -1}, 0},
        {{1, std::nan(""), 2}, 3, 0, {1, 0}, 1},
        {{3}, 1, 2, {2}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.list.size() * 100 + static_cast<size_t>(c.total) * 10 + static_cast<size_t>(c.use));
        SetSkills(c.list);
        Game_Global(VAR_skill_total) = c.total;
        Game_Global(VAR_skilluse) = c.use;
        SubWeaponDrawn();
        std::vector<double> frames;
        for (const SubWeaponIcon& icon : icons)
            frames.push_back(icon.frame);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(names.size(), c.named);
        // The buttons still step around the count.
        Press(SUBWEAPON_KEY_NEXT, 1);
        Step(2);
        EXPECT_TRUE(harness.Running());
    }
    // A non-number entry.
    CInstance* player = PlayerInstance();
    GameValue list = Game_Array(player, player, "x", 2);
    Game_Global(VAR_skill) = list;
    Game_Global(VAR_skill_total) = 2;
    Game_Global(VAR_skilluse) = 0;
    SubWeaponDrawn();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].frame, 1);
}
} // namespace
#endif
