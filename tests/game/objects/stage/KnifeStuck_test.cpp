// Knives in the scenery on the test stage: a thrown knife stuck in the right wall settles,
// wobbles and rests, comes back to the player when called and refunds its magic; a knife
// buried too deep and the falling knife.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/player/KnifeStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class KnifeStuckStage : public KnifeStage
{
  protected:
    void SetUp() override
    {
        BootKnives();
        if (HasFatalFailure()) return;
        audio = harness.FirstInstance("audio_task");
        if (audio == NOONE) audio = harness.Create("audio_task", 0, 0);
    }

    // A knife thrown into the right wall at height y; the stuck knife it became.
    int32_t StickKnife(double y)
    {
        const int32_t knife = Knife(1230, y, 0);
        harness.Run(2);
        EXPECT_FALSE(Alive(knife));
        return harness.FirstInstance("knife_stop_ob");
    }
    // Runs until the stuck knife's wobble countdown reads `count`.
    void RunUntilCount(int32_t stuck, double count)
    {
        harness.RunUntil([&] { return RealOf(stuck, "collision_count") == count; }, 20, "wobble count");
    }

    CInstance* PlayerInstance() { return Instance_FindByID(harness.FirstInstance("player")); }

    int32_t audio = NOONE;
};

TEST_F(KnifeStuckStage, AStuckKnifeBacksOutUntilItsTipIsFreeThenWobblesAndRests)
{
    const int32_t stuck = StickKnife(900);
    ASSERT_NE(stuck, NOONE);
    EXPECT_EQ(RealOf(audio, "loop_audio_1006"), 1);
    RunUntilCount(stuck, 9);
    // From x 1250 it backs off by 0 and 3, then 6 more: the point 5 ahead of 1241 is free.
    EXPECT_EQ(RealOf(stuck, "stop"), 1);
    EXPECT_NEAR(RealOf(stuck, "temp_x"), 1241, 1e-4);
    EXPECT_NEAR(RealOf(stuck, "y") - 900, 0.636, 0.001); // the first wobble
    EXPECT_NEAR(RealOf(stuck, "x"), 1241, 1e-4);
    RunUntilCount(stuck, 0);
    EXPECT_NEAR(RealOf(stuck, "y"), 900, 1e-4);
    harness.Run(3);
    EXPECT_NEAR(RealOf(stuck, "y"), 900, 1e-4);
    EXPECT_NEAR(RealOf(stuck, "x"), 1241, 1e-4);
}

TEST_F(KnifeStuckStage, ACallBackDuringTheWobbleIsCancelledAndAfterItTheKnifeReturnsForOneMagic)
{
    struct
    {
        bool listed;
    } const cases[] = {{true}, {false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.listed);
        const int32_t stuck = StickKnife(900);
        ASSERT_NE(stuck, NOONE);
        CInstance* player = PlayerInstance();
        ASSERT_NE(player, nullptr);
        if (!c.listed) // entries that are empty, gone or not knives; the knife's own id missing
            Game_Var(player, VAR_knife_array) =
                Game_Array(player, player, "", 99999, harness.FirstInstance("gauge"));
        RunUntilCount(stuck, 7);
        SetOf(stuck, "back_mode", 1);
        harness.Run(1);
        EXPECT_EQ(RealOf(stuck, "back_mode"), 0) << "cancelled while wobbling";
        RunUntilCount(stuck, 0);
        SetOf(stuck, "back_mode", 1);
        harness.Run(1);
        EXPECT_EQ(RealOf(audio, "loop_audio_1007"), 1);
        EXPECT_EQ(RealOf(stuck, "unplug"), 2);
        const double mp = harness.GetGlobal("mp").real;
        harness.RunUntil([&] { return RealOf(stuck, "hom_rot") >= 31; }, 60, "the return");
        double x = RealOf(stuck, "x"), y = RealOf(stuck, "y");
        int steps = 0;
        while (Alive(stuck) && steps < 80)
        {
            harness.Run(1);
            ++steps;
            if (!Alive(stuck)) break;
            EXPECT_NEAR(std::hypot(RealOf(stuck, "x") - x, RealOf(stuck, "y") - y), 12, 1e-3);
            x = RealOf(stuck, "x");
            y = RealOf(stuck, "y");
        }
        EXPECT_FALSE(Alive(stuck)) << "picked up";
        EXPECT_EQ(harness.GetGlobal("mp"), GameHarnessValue(mp + 1));
        EXPECT_EQ(RealOf(audio, "loop_audio_78"), 1);
        const GameValue first = Game_Element(Game_Var(player, VAR_knife_array), 0);
        if (c.listed)
        {
            EXPECT_STREQ(first.Text(), "") << "its entry is cleared";
        }
        else
        {
            EXPECT_STREQ(first.Text(), "") << "the list is left as it was";
            EXPECT_EQ(Game_Element(Game_Var(player, VAR_knife_array), 1).Real(), 99999);
        }
        for (const char* request : {"loop_audio_1007", "loop_audio_78"})
            SetOf(audio, request, 0);
    }
}

TEST_F(KnifeStuckStage, AKnifeBuriedDeeperThan315PixelsFallsAway)
{
    const int32_t stuck = harness.Create("knife_stop_ob", 900, 200);
    SetOf(stuck, "dir", 0);
    harness.ClearCalls();
    harness.Run(1);
    EXPECT_FALSE(Alive(stuck));
    const std::vector<GameHarnessCall> drops = Made("knife_drop_ob");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_NEAR(drops[0].args[0].real, 900 - 315, 1e-3);
    EXPECT_NEAR(drops[0].args[1].real, 200, 1e-3);
}

TEST_F(KnifeStuckStage, AFallingKnifeHangsInStoppedTimeAndIsGoneBelowTheView)
{
    const int32_t drop = harness.Create("knife_drop_ob", 1000, 900);
    SetOf(drop, "gravity_C", -3);
    SetPlayer("pause", 1);
    harness.Run(3);
    EXPECT_EQ(RealOf(drop, "y"), 900);
    EXPECT_EQ(RealOf(drop, "image_angle"), 0);
    SetPlayer("pause", 0);
    harness.Run(1);
    EXPECT_NEAR(RealOf(drop, "y"), 900 - 2.9, 1e-4);
    EXPECT_NE(RealOf(drop, "image_angle"), 0);
    harness.RunUntil([&] { return !Alive(drop); }, 200, "the fall below the view");
    EXPECT_FALSE(Alive(drop));
}
} // namespace
#endif
