// The trash box on the test stage's floor: a can dropped in is seen at the opening, inside
// and at the bottom (sound 108), pays 10 gold with sound 109 ten steps later while a coin
// rises; a second can pays nothing; the first landing records the box once in the saved
// progress and the fifteenth recorded box of the pause map's lists sends the achievement;
// the box rests outside the view, in the pause and in stopped time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/stage/DebrisStage.h"
#include "tests/support/TestAchievements.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BOX_X = 960, BOX_Y = 960; // on the floor: the box spans y 960 to 991
constexpr double SOUND_LANDED = 108, SOUND_PAID = 109;
constexpr double COIN = 151, BOX_LOOK = 152;

class TrashBoxStage : public DebrisStage
{
  protected:
    void SetUp() override { BootDebris(); }

    int32_t Box(double x = BOX_X, double y = BOX_Y) { return harness.Create("dust_box", x, y, 0); }
    // A can let fall into the box's mouth.
    int32_t DropCan() { return Can(BOX_X + 10, BOX_Y - 20, 0, 0.3); }
    bool RunUntilLanded(int64_t budget = 60)
    {
        return harness.RunUntil([&] { return !FramesWith("audio_play_sound", SOUND_LANDED).empty(); }, budget,
                                "the landing in the box");
    }
    // The saved progress as texts.
    std::vector<std::string> Progress()
    {
        std::vector<std::string> texts;
        const GameValue progress = Game_Global(VAR_extra_array_A);
        const int n = Game_Call(nullptr, nullptr, FN_array_length_1d, progress).Int();
        for (int i = 0; i < n; ++i)
        {
            const GameValue element = Game_Element(progress, i);
            texts.push_back(element.Text() ? element.Text() : "?");
        }
        return texts;
    }
    // The draws of a sprite in the frame: (frame, x, y) each.
    std::vector<std::vector<double>> DrawsOf(double sprite, int64_t frame)
    {
        std::vector<std::vector<double>> draws;
        for (const GameHarnessCall& call : CallsWith("draw_sprite", sprite))
            if (call.frame == frame)
                draws.push_back({call.args[1].real, call.args[2].real, call.args[3].real});
        return draws;
    }
    // The id the next instance made will take.
    int32_t NextId()
    {
        const int32_t probe = harness.Create("dust_box", BOX_X, BOX_Y, 0);
        harness.Destroy(probe);
        return probe + 1;
    }
};

TEST_F(TrashBoxStage, ACanSeenAtTheOpeningInsideAndAtTheBottomPaysTenGoldTenStepsLater)
{
    const int32_t box = Box();
    EXPECT_EQ(RealOf(box, "depth"), PlayerReal("depth") + 40);
    EXPECT_EQ(RealOf(box, "kan_temp"), -1);
    EXPECT_EQ(RealOf(box, "kan_true"), 0);
    harness.SetGlobal("gold", 100);
    const int32_t can = DropCan();
    harness.ClearCalls();
    harness.RunUntil([&] { return RealOf(box, "mode") == 1; }, 30, "the can at the opening");
    EXPECT_EQ(RealOf(box, "kan_temp"), can);
    harness.RunUntil([&] { return RealOf(box, "mode") == 2; }, 10, "the can inside");
    Step();
    EXPECT_EQ(RealOf(can, "depth"), PlayerReal("depth") + 45) << "drawn deeper inside the box";
    ASSERT_TRUE(RunUntilLanded());
    const int64_t landed = harness.Frame();
    EXPECT_EQ(RealOf(box, "dust_fit"), 1);
    EXPECT_EQ(RealOf(box, "fit_count"), 1);
    EXPECT_EQ(Progress(), std::vector<std::string>{std::to_string(box)});
    EXPECT_EQ(RealOf(box, "kan_true"), 1);
    Step(8);
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(100));
    EXPECT_TRUE(DrawsOf(COIN, harness.Frame()).empty());
    Step();
    EXPECT_EQ(RealOf(box, "fit_count"), 10);
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(110));
    EXPECT_EQ(FramesWith("audio_play_sound", SOUND_PAID), std::vector<int64_t>{landed + 9});
    // The coin: rising a pixel a step from the box's top, then held 20 above it until 59.
    for (int fit = 10; fit <= 61; ++fit)
    {
        SCOPED_TRACE(fit);
        if (fit > 10) Step();
        ASSERT_EQ(RealOf(box, "fit_count"), fit) << "the can stays in the box";
        const std::vector<std::vector<double>> coins = DrawsOf(COIN, harness.Frame());
        if (fit >= 60)
        {
            EXPECT_TRUE(coins.empty());
            continue;
        }
        ASSERT_EQ(coins.size(), 1u);
        const double anim = RealOf(box, "anim");
        EXPECT_EQ(coins[0][0], std::floor(anim * 0.5));
        EXPECT_EQ(coins[0][1], BOX_X + 16);
        EXPECT_EQ(coins[0][2], fit < 30 ? BOX_Y + 10 - fit : BOX_Y - 20);
        // The box over the coin, in its recorded look.
        EXPECT_EQ(DrawsOf(BOX_LOOK, harness.Frame()), (std::vector<std::vector<double>>{{3, BOX_X, BOX_Y}}));
    }
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(110)) << "paid once";
    EXPECT_EQ(SoundCount(SOUND_LANDED), 1);

    // A second can dropped in while the first lies there pays nothing.
    DropCan();
    Step(60);
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(110));
    EXPECT_EQ(SoundCount(SOUND_LANDED), 1);

    // Both gone: the box waits again; the next can pays again but records nothing more.
    for (int32_t id : Instances("akikan_ob"))
        harness.Destroy(id);
    Step(2);
    EXPECT_EQ(RealOf(box, "mode"), 0);
    EXPECT_EQ(RealOf(box, "dust_fit"), 0);
    EXPECT_EQ(RealOf(box, "fit_count"), 0);
    harness.ClearCalls();
    DropCan();
    ASSERT_TRUE(RunUntilLanded(120));
    Step(10);
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(120));
    EXPECT_EQ(Progress(), std::vector<std::string>{std::to_string(box)}) << "recorded once";
}

TEST_F(TrashBoxStage, ACanThatLeavesBeforeTenStepsAndDebrisPayNothing)
{
    const int32_t box = Box();
    harness.SetGlobal("gold", 0);
    const int32_t can = DropCan();
    ASSERT_TRUE(RunUntilLanded());
    Step(5);
    harness.Destroy(can);
    Step(20);
    EXPECT_EQ(RealOf(box, "mode"), 0);
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(0));
    // The chandelier's debris is no can to the box.
    Piece("drop_chandelier", BOX_X + 16, BOX_Y - 30, 0, 0.3);
    Step(40);
    EXPECT_EQ(RealOf(box, "kan_temp"), can) << "never tracked";
    EXPECT_EQ(SoundCount(SOUND_LANDED), 1);
}

TEST_F(TrashBoxStage, ASavedBoxStartsRecordedAndTheFifteenthRecordedBoxSendsTheAchievement)
{
    // The pause map's fifteen boxes, fourteen of them saved already.
    const std::vector<int> listed = {100221, 100220, 100219, 100273, 100272, 100275, 100468, 100594,
                                     100472, 100619, 100782, 100684, 100818, 100816, 100814};
    struct
    {
        const char* what;
        bool boxListed;      // the new box takes the last list's last place
        bool savedBefore;    // the new box's own id is saved already
        const char* spoiled; // a list that holds no array ("" none)
        bool sent;
    } const cases[] = {
        {"the fifteenth", true, false, "", true},
        {"a box not listed", false, false, "", false},
        {"a saved box records nothing", true, true, "", false},
        {"a list that is no array counts as empty", true, false, "gomibako_list2", false},
    };
    harness.SetGlobal("steam_api", 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t id = NextId();
        GameValue progress = Game_Array(nullptr, nullptr);
        for (int i = 0; i < 14; ++i)
            Game_SetElement(progress, i, std::to_string(listed[i]).c_str());
        if (c.savedBefore) Game_SetElement(progress, 14, std::to_string(id).c_str());
        Game_Global(VAR_extra_array_A) = progress;
        Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
        const int32_t scroll = harness.FirstInstance("scroll");
        GameValue last = Game_Array(nullptr, nullptr, 100818, 100816, c.boxListed ? id : 100814);
        Game_SetVarOn(scroll, VAR_gomibako_list4, last);
        if (*c.spoiled) SetOf(scroll, c.spoiled, "none");
        const int32_t box = Box();
        ASSERT_EQ(box, id);
        EXPECT_EQ(RealOf(box, "kan_true"), c.savedBefore ? 1 : 0);
        Step();
        EXPECT_EQ(DrawsOf(BOX_LOOK, harness.Frame()).at(0)[0], c.savedBefore ? 3 : 2);
        const int32_t can = DropCan();
        ASSERT_TRUE(RunUntilLanded());
        EXPECT_EQ(Progress().size(), 15u);
        EXPECT_EQ(TestNewestAchievement(), c.sent ? "morvane_15" : "");
        harness.Destroy(can);
        harness.Destroy(box);
        harness.ClearCalls();
        if (*c.spoiled)
        {
            GameValue list = Game_Array(nullptr, nullptr, 100468, 100594, 100472);
            Game_SetVarOn(scroll, VAR_gomibako_list2, list);
        }
    }
}

TEST_F(TrashBoxStage, AProgressThatIsNoArrayCountsAsEmpty)
{
    harness.SetGlobal("extra_array_A", 0);
    const int32_t box = Box();
    EXPECT_EQ(RealOf(box, "kan_true"), 0);
    DropCan();
    ASSERT_TRUE(RunUntilLanded());
    EXPECT_EQ(Progress(), std::vector<std::string>{std::to_string(box)});
}

TEST_F(TrashBoxStage, TheBoxRestsFarOutsideTheViewInThePauseAndInStoppedTime)
{
    ASSERT_EQ(ViewX(), 640);
    // 128 pixels of margin: a box whose right edge is 129 left of the view rests.
    const int32_t out = Box(ViewX() - 128 - 32, BOX_Y);
    const int32_t in = Box(ViewX() - 128 - 31, BOX_Y);
    Step(3);
    EXPECT_EQ(RealOf(out, "anim"), 0);
    EXPECT_EQ(RealOf(in, "anim"), 3);
    EXPECT_TRUE(DrawsOf(BOX_LOOK, harness.Frame()).size() == 1u);

    const int32_t box = Box();
    SetOf(box, "kan_true", 1);
    Step();
    const double anim = RealOf(box, "anim");
    TapPause();
    Step(3);
    EXPECT_EQ(RealOf(box, "anim"), anim);
    TapPause();
    Step();
    StopTime();
    const double stopped = RealOf(box, "anim");
    harness.ClearCalls();
    Step(3);
    EXPECT_EQ(RealOf(box, "anim"), stopped);
    // Tinted, and in its plain look although recorded.
    bool seen = false;
    const std::vector<GameHarnessCall> calls = harness.Calls();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == "draw_sprite" && calls[i].args[0].real == BOX_LOOK &&
            calls[i].args[2].real == BOX_X && calls[i].frame == harness.Frame())
        {
            seen = true;
            EXPECT_EQ(calls[i].args[1].real, 2);
            ASSERT_GT(i, 0u);
            ASSERT_LT(i + 1, calls.size());
            EXPECT_EQ(calls[i - 1].name, "shader_set");
            EXPECT_EQ(calls[i - 1].args[0].real, 1);
            EXPECT_EQ(calls[i + 1].name, "shader_reset");
        }
    EXPECT_TRUE(seen);
}
TEST_F(TrashBoxStage, AWallAndTheBoxHitInOneStepLeaveTheCansSpeedUnchanged)
{
    // A box on the raised floor by the right wall (its top at y 960 there), its own right wall
    // in the room's: a can inside that reaches it hits both in one step. Without the box the
    // room's wall alone turns it.
    for (bool box : {true, false})
    {
        SCOPED_TRACE(box);
        const double top = 960 - 32;
        const int32_t dust = box ? Box(RIGHT_WALL - 23, top) : NOONE;
        // At full speed its side probe jumps from 1246.4 to 1248.15: into both at once.
        const int32_t can = Can(RIGHT_WALL - 8.85, top - 2, 0.5, 1.75);
        bool hit = false;
        for (int i = 0; i < 60 && !hit; ++i)
        {
            const bool held = RealOf(can, "dust_mode") == 1 || !box;
            Step();
            if (RealOf(can, "x") + 2 < RIGHT_WALL) continue;
            hit = true;
            ASSERT_TRUE(held) << "the box holds the can as it reaches the wall";
            EXPECT_NEAR(RealOf(can, "velocity_X"), box ? 1.75 : -1.75, 1e-6);
        }
        EXPECT_TRUE(hit);
        harness.Destroy(can);
        if (box) harness.Destroy(dust);
    }
}
} // namespace
#endif
