// The staff-roll letters of the ending's shooting stretch on the test stage, made as the ending
// controller makes them and shot by its shots: each break is worth 100 points and a popup, the
// last of a line 1000 more and a second popup; a fading letter lets shots through.
#include <gtest/gtest.h>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class EndingLetterStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects({"instance_create_depth", "draw_text", "draw_set_colour"});
        if (HasFatalFailure()) return;
        Step();
        ending = harness.Create("ending_system", PlayerReal("x"), PlayerReal("y") - 200, 0);
        // What the controller's set-up holds.
        SetOf(ending, "e_score", 0);
        SetOf(ending, "enroute_end", 0);
        SetOf(ending, "enroute_count", 0);
    }
    int32_t Letter(double x, double y, double line, const char* text = "a")
    {
        const int32_t letter = harness.Create("ending_moji_enemy", x, y, 0);
        SetOf(letter, "str", text);
        SetOf(letter, "friend", line);
        return letter;
    }
    int32_t Shot(double x, double y) { return harness.Create("ending_tesvi_bullet", x, y, -1); }
    int32_t ending = -4;
};

TEST_F(EndingLetterStage, ShotLettersBreakForPointsAndTheLastOfALineForTheBonus)
{
    const double x = PlayerReal("x"), y = PlayerReal("y") - 100;
    const int32_t first = Letter(x + 40, y, 3, "S");
    const int32_t second = Letter(x + 200, y, 3, "T");
    const int32_t shot = Shot(x, y);
    ASSERT_TRUE(harness.RunUntil([&] { return !Alive(shot); }, 20, "the hit"));
    EXPECT_EQ(RealOf(first, "hp"), 0);
    EXPECT_FALSE(Made("white_ring").empty());
    Step();
    EXPECT_FALSE(Alive(first));
    EXPECT_EQ(RealOf(ending, "e_score"), 100);
    ASSERT_EQ(Made("ending_point").size(), 1u);
    EXPECT_TRUE(Alive(second));

    const int32_t again = Shot(x + 100, y);
    ASSERT_TRUE(harness.RunUntil([&] { return !Alive(again); }, 20, "the second hit"));
    Step();
    EXPECT_EQ(RealOf(ending, "e_score"), 1200) << "the line is complete";
    const std::vector<GameHarnessCall> popups = Made("ending_point");
    ASSERT_EQ(popups.size(), 3u);
    // Each popup lands within 6 pixels of 4 below its letter; the line's stands 16 higher.
    EXPECT_GE(popups[1].args[1].real, y - 2);
    EXPECT_LE(popups[2].args[1].real, y - 6);
    const std::vector<int32_t> alive = Instances("ending_point");
    ASSERT_FALSE(alive.empty());
    EXPECT_EQ(RealOf(alive.back(), "cate"), 1);
    Step();
    EXPECT_EQ(RealOf(alive.back(), "sprite_index"), 893);
    // It rises 2 pixels a step for its first 10 steps and then stands.
    const double made = popups[2].args[1].real;
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(alive.back(), "count") >= 12; }, 20, "the popup's rise"));
    EXPECT_NEAR(RealOf(alive.back(), "y"), made - 20, 1e-3) << "positions are kept in single precision";
    // A letter popup is gone after 40 steps of its own, a line popup after 60.
    const int32_t letterPopup = alive.front(), linePopup = alive.back();
    const double letterAge = RealOf(letterPopup, "count"), lineAge = RealOf(linePopup, "count");
    EXPECT_EQ(StepsUntilGone(letterPopup, 80), 41 - letterAge);
    EXPECT_EQ(StepsUntilGone(linePopup, 80), 61 - lineAge - (41 - letterAge));
}

TEST_F(EndingLetterStage, AFadingLetterLetsShotsThroughAndIsGoneAfterItsFade)
{
    const double x = PlayerReal("x"), y = PlayerReal("y") - 100;
    const int32_t letter = Letter(x + 40, y, 1);
    SetOf(letter, "end_on", 1);
    Step();
    const int32_t shot = Shot(x, y);
    Step(10);
    EXPECT_TRUE(Alive(shot)) << "it flies through";
    EXPECT_EQ(RealOf(letter, "hp"), 1);
    EXPECT_EQ(StepsUntilGone(letter, 200), 100 - 10);
    EXPECT_EQ(RealOf(ending, "e_score"), 0);
}

// Once the controller's route has ended, the letters darken as its count runs from 0 to 1.
TEST_F(EndingLetterStage, AfterTheRoutesEndTheLettersDarkenWithTheControllersCount)
{
    const double x = PlayerReal("x"), y = PlayerReal("y") - 100;
    Letter(x + 40, y, 1, "Q");
    SetOf(ending, "enroute_end", 1);
    SetOf(ending, "enroute_count", 0.5);
    harness.ClearCalls();
    Step();
    // The colour set last before the letter's text is the grey of c = 255 - count x 255, with
    // the count the controller has raised it to in this step.
    const double c = 255 - RealOf(ending, "enroute_count") * 255;
    double colour = -1;
    bool drawn = false;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.name == "draw_set_colour") colour = call.args[0].real;
        if (call.name == "draw_text" && call.args[2] == GameHarnessValue("Q"))
        {
            drawn = true;
            break;
        }
    }
    ASSERT_TRUE(drawn);
    EXPECT_EQ(colour, harness.Call("make_colour_rgb", {c, c, c}).real);
}
} // namespace
#endif
