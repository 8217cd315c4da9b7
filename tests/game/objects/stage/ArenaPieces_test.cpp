// Three set pieces of stage 04's boss arena in the stage's room: the throne's flame (its start
// values, parallax, life of 58 end steps, sinking, its colour by the throne's tint and in the
// time stop), the stone block (its start values, the shake's decay, the flicker, the sprite
// above once awake, red, stopped and in the time stop) and the dark veil (kept to the view's
// corner, fading out in four end steps once awake, also in the pause; drawn only in the
// arena's corner of the map).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestStage04.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Each test boots the stage anew, makes or finds a piece, sets its variables directly and compares
// the state or recorded draws after counted steps. A wrong step count therefore shifts every
// expected value after it.
class ArenaPieces : public TestStage04
{
  public:
    void BootInStartArea()
    {
        // The hook has to be assigned before BootStage04, or the progress entries would not be
        // there for the boot to use.
        onStage04 = [this]
        {
            SetProgress(216, "1");
            SetProgress(226, "1");
        };
        BootStage04();
        ASSERT_TRUE(Enter04(START));
        // Draws and the shader check read these two recordings, so both are switched on before a
        // test makes its pieces.
        ASSERT_TRUE(harness.Record("draw_sprite_ext"));
        ASSERT_TRUE(harness.Record("shader_set"));
    }
    double V(int32_t id, GameVariable var) { return Game_VarOf(id, var).Real(); }
    double B(int32_t id, GameBuiltinVariable var) { return Game_BuiltinOf(id, var).Real(); }
    double ViewX() { return harness.Get("gauge", "xx").real; }
    // The draws of a frame of one to three sprites.
    std::vector<GameHarnessCall> Draws(int64_t frame, double sprite, double other = -1, double third = -1)
    {
        // The calls keep their recorded order, so with several sprites asked for, index 0 is the
        // one drawn first, underneath. The default -1 stands for no further sprite.
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        {
            const double drawn = call.args.at(0).real;
            if (call.frame == frame && (drawn == sprite || drawn == other || drawn == third))
                draws.push_back(call);
        }
        return draws;
    }
    // Red sits in the lowest byte: Rgb(140, 0, 0) is 140 and Rgb(0, 140, 0) is 35840.
    static double Rgb(int r, int g, int b) { return r + g * 256.0 + b * 65536.0; }
};

TEST_F(ArenaPieces, AFlameFollowsAQuarterOfTheViewSinksAndGoesOnItsFiftyEighthEndStep)
{
    BootInStartArea();
    const int32_t fire = harness.Create("boss_fire", 1000, 500, 800);
    // The depth passed to the create was 800, so this shows that the flame sets its own.
    EXPECT_EQ(B(fire, BV_depth), 650);
    EXPECT_EQ(V(fire, VAR_start_x), 1000);
    // The mirroring and `rd` may come out either way, so the test accepts both values of each.
    EXPECT_EQ(std::fabs(B(fire, BV_image_xscale)), 1);
    EXPECT_TRUE(V(fire, VAR_rd) == 0 || V(fire, VAR_rd) == 1);
    EXPECT_EQ(V(fire, VAR_anim), 0);
    // The flame is shifted a quarter of the way towards the point 320 right of the view's left
    // edge. With that edge at 600, the point is 920 and the flame stands at 1000 - 80 * 0.25 =
    // 980.
    const double expectedX = 1000 - (1000 - (ViewX() + 320)) * 0.25;
    // This is the last step the flame lives through: its clock gains 0.25 a step, 57 * 0.25 =
    // 14.25, and it sinks 0.1 a step, 5.7 in all.
    StepHeld(57);
    EXPECT_DOUBLE_EQ(B(fire, BV_x), expectedX);
    EXPECT_EQ(V(fire, VAR_anim), 14.25);
    EXPECT_NEAR(B(fire, BV_y), 500 + 5.7, 1e-3) << "positions are held in single precision";
    // The time stop: it keeps its place by the view but neither ages nor sinks.
    harness.Set("player", "pause", 1);
    // The start is moved during the stop so that x has to be worked out again. With the old start
    // an x that had merely frozen would pass too.
    Game_SetVarOn(fire, VAR_start_x, 900);
    StepHeld(5);
    EXPECT_DOUBLE_EQ(B(fire, BV_x), 900 - (900 - (ViewX() + 320)) * 0.25);
    EXPECT_EQ(V(fire, VAR_anim), 14.25);
    EXPECT_NEAR(B(fire, BV_y), 505.7, 1e-3);
    harness.Set("player", "pause", 0);
    // The five stopped steps did not count towards its life, so this single step is the 58th.
    StepHeld();
    EXPECT_EQ(CountOf("boss_fire"), 0);
}

// One row of the colour table. `throne` false destroys the throne for good, so such a row has to
// come last.
struct ArenaFireColourCase
{
    const char* name;
    bool throne;
    double redCount;
    bool timeStop;
    double colour;
};

TEST_F(ArenaPieces, AFlameIsDrawnByItsAgeInTheThronesTint)
{
    // The tint moves 140 from green to red in proportion to `red_count`, so 0.5 gives 70 of each.
    // The time stop overrides it with an even grey, and with no throne the flame falls back to
    // green.
    const ArenaFireColourCase cases[] = {
        {"green", true, 0, false, Rgb(0, 140, 0)},
        {"half red", true, 0.5, false, Rgb(70, 70, 0)},
        {"red", true, 1, false, Rgb(140, 0, 0)},
        {"time stop", true, 0.5, true, Rgb(140, 140, 140)},
        {"without the throne", false, 0, false, Rgb(0, 140, 0)},
    };
    BootInStartArea();
    const int32_t throne = harness.Create("stone_gyokuza_ob", 1280, 672, 800);
    const int32_t fire = harness.Create("boss_fire", 1000, 500, 800);
    // The flame is shared by all rows: ten steps here and one per row stay well inside its life of
    // 58.
    StepHeld(10);
    for (const ArenaFireColourCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!c.throne) harness.Destroy(throne);
        if (c.throne) Game_SetVarOn(throne, VAR_red_count, c.redCount);
        harness.Set("player", "pause", c.timeStop ? 1 : 0);
        harness.ClearCalls();
        StepHeld();
        const auto draws = Draws(harness.Frame(), 799);
        ASSERT_EQ(draws.size(), 1u);
        const double anim = V(fire, VAR_anim);
        // The age as a share of 15 sets the size. At clock 3 it is 0.2, so the height is 0.6 and
        // the width 0.4 when `rd` is 0, shrinking with age, or 0.1 when it is 1, growing with age.
        const double a = anim / 15;
        const double mirror = B(fire, BV_image_xscale);
        const double xscale = V(fire, VAR_rd) == 0 ? mirror * (1 - a) * 0.5 : mirror * a * 0.5;
        EXPECT_EQ(draws[0].args.at(1).real, std::trunc(anim));
        EXPECT_DOUBLE_EQ(draws[0].args.at(2).real, B(fire, BV_x));
        EXPECT_DOUBLE_EQ(draws[0].args.at(3).real, B(fire, BV_y));
        EXPECT_DOUBLE_EQ(draws[0].args.at(4).real, xscale);
        EXPECT_DOUBLE_EQ(draws[0].args.at(5).real, (1 + a) * 0.5);
        EXPECT_EQ(draws[0].args.at(7).real, c.colour);
        EXPECT_EQ(draws[0].args.at(8).real, 1);
    }
    harness.Set("player", "pause", 0);
}

TEST_F(ArenaPieces, AStoneShakeReversesEverySecondEndStepLosingAFifthAndStopsOnTheThirtySeventh)
{
    BootInStartArea();
    const int32_t stone = harness.Create("stone_ob", 1056, 672, 800);
    EXPECT_EQ(B(stone, BV_depth), 450);
    EXPECT_EQ(V(stone, VAR_start_x), 1056);
    StepHeld(3);
    EXPECT_EQ(V(stone, VAR_anim), 1) << "asleep, the clock holds at 1";
    Game_SetVarOn(stone, VAR_dmage_shockwave, 6);
    // From a count of 0 the very next step reverses the shake: 6 * -0.8 = -4.8, held for one more
    // step, then 3.84.
    Game_SetVarOn(stone, VAR_shockwave_count, 0);
    const double expected[] = {-4.8, -4.8, 3.84, 3.84, -3.072, -3.072};
    for (double e : expected)
    {
        StepHeld();
        EXPECT_NEAR(V(stone, VAR_dmage_shockwave), e, 1e-9);
    }
    // The time stop does not hold the shake, only the clock.
    Game_SetVarOn(stone, VAR_move_on, 1);
    // One step awake before the stop sets the clock going. Asleep it would stand still anyway, and
    // the check after the loop would prove nothing.
    StepHeld();
    harness.Set("player", "pause", 1);
    const double anim = V(stone, VAR_anim);
    // Six steps in the loop above and one awake are already spent. Reversals fall on odd steps, so
    // step 37 is the nineteenth, where 6 * 0.8^19 would be about 0.09; the shake is 0 there
    // instead. The limit of 60 ends the loop if it never settles.
    int steps = 7;
    while (V(stone, VAR_dmage_shockwave) != 0 && steps < 60)
    {
        StepHeld();
        ++steps;
    }
    EXPECT_EQ(steps, 37);
    EXPECT_EQ(V(stone, VAR_anim), anim);
    harness.Set("player", "pause", 0);

    // The pause holds everything.
    Game_SetVarOn(stone, VAR_dmage_shockwave, 6);
    Game_SetVarOn(stone, VAR_shockwave_count, 0);
    TapPause();
    StepHeld();
    // The values are read only after the pause has taken hold, so whatever the steps of the tap
    // changed does not matter.
    const double held = V(stone, VAR_dmage_shockwave);
    const double heldAnim = V(stone, VAR_anim);
    StepHeld(30);
    EXPECT_EQ(V(stone, VAR_dmage_shockwave), held);
    EXPECT_EQ(V(stone, VAR_anim), heldAnim);
}

TEST_F(ArenaPieces, AStoneFlickersWithTheSpriteAboveOnceAwakeRedWithTheThroneAndRestsWhenStopped)
{
    BootInStartArea();
    const int32_t stone = harness.Create("stone_ob", 1056, 672, 800);
    const int32_t sprite = static_cast<int32_t>(B(stone, BV_sprite_index));
    StepHeld(2);
    // Asleep: frame 0, nothing above.
    harness.ClearCalls();
    StepHeld();
    // Sprite 800 is asked for as well, so a single draw proves that nothing is drawn above the
    // sleeping stone.
    auto draws = Draws(harness.Frame(), sprite, 800);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args.at(0).real, sprite);
    EXPECT_EQ(draws[0].args.at(1).real, 0);
    EXPECT_EQ(draws[0].args.at(7).real, Rgb(225, 225, 225));

    // Awake: frames 1 and 0 by turns, sprite 800 at half size 206 pixels above, its frame half the clock.
    Game_SetVarOn(stone, VAR_move_on, 1);
    for (int i = 0; i < 2; ++i)
    {
        harness.ClearCalls();
        StepHeld();
        const double anim = V(stone, VAR_anim);
        draws = Draws(harness.Frame(), sprite, 800);
        ASSERT_EQ(draws.size(), 2u);
        // An even clock gives frame 1 and an odd one frame 0. At clock 3 the stone shows frame 0
        // and the sprite above shows frame 1, from 1.5 cut down.
        EXPECT_EQ(draws[0].args.at(1).real, static_cast<int>(anim) % 2 == 0 ? 1 : 0) << "anim " << anim;
        EXPECT_EQ(draws[1].args.at(0).real, 800);
        EXPECT_EQ(draws[1].args.at(1).real, std::trunc(anim * 0.5));
        EXPECT_DOUBLE_EQ(draws[1].args.at(2).real, B(stone, BV_x));
        EXPECT_DOUBLE_EQ(draws[1].args.at(3).real, B(stone, BV_y) - 206);
        EXPECT_EQ(draws[1].args.at(4).real, 0.5);
        EXPECT_EQ(draws[1].args.at(7).real, 16777215);
    }

    // Red: frames 3 and 2, sprite 467 growing with the tint; through the shader in the time stop.
    const int32_t throne = harness.Create("stone_gyokuza_ob", 1280, 672, 800);
    Game_SetVarOn(throne, VAR_red, 1);
    Game_SetVarOn(throne, VAR_red_count, 0.5);
    harness.Set("player", "pause", 1);
    harness.ClearCalls();
    StepHeld();
    std::vector<GameHarnessCall> stoneDraws = Draws(harness.Frame(), sprite, 467);
    ASSERT_EQ(stoneDraws.size(), 2u);
    const double anim = V(stone, VAR_anim);
    EXPECT_EQ(stoneDraws[0].args.at(1).real, static_cast<int>(anim) % 2 == 0 ? 3 : 2);
    EXPECT_EQ(stoneDraws[1].args.at(0).real, 467);
    EXPECT_EQ(stoneDraws[1].args.at(4).real, 0.75);
    EXPECT_EQ(stoneDraws[1].args.at(5).real, 0.75);
    bool shaded = false;
    // Only a shader set in this very frame counts, since the recording may hold other calls.
    for (const GameHarnessCall& call : harness.Calls("shader_set"))
        shaded = shaded || (call.frame == harness.Frame() && call.args.at(0).real == 1);
    EXPECT_TRUE(shaded);
    harness.Set("player", "pause", 0);

    // Stopped: frame 0 only, with the shake.
    Game_SetVarOn(stone, VAR_stop, 1);
    Game_SetVarOn(stone, VAR_dmage_shockwave, 6);
    // At -1 the shake is not reversed in this step, so the draw is offset by the full 6. From 0 it
    // would already be -4.8.
    Game_SetVarOn(stone, VAR_shockwave_count, -1);
    harness.ClearCalls();
    StepHeld();
    stoneDraws = Draws(harness.Frame(), sprite, 467, 800);
    ASSERT_EQ(stoneDraws.size(), 1u);
    EXPECT_EQ(stoneDraws[0].args.at(1).real, 0);
    EXPECT_DOUBLE_EQ(stoneDraws[0].args.at(2).real, B(stone, BV_x) + 6);
}
TEST_F(ArenaPieces, TheVeilKeepsToTheViewAndFadesOutInFourEndStepsOnceAwakeEvenInThePause)
{
    BootInStartArea();
    // Outside the arena's cells it is not drawn, though it follows the view.
    const int32_t elsewhere = harness.Create("boss_dark_ob", 0, 0, 800);
    EXPECT_EQ(B(elsewhere, BV_depth), 410);
    harness.ClearCalls();
    StepHeld();
    EXPECT_EQ(B(elsewhere, BV_x), ViewX());
    EXPECT_EQ(B(elsewhere, BV_y), harness.Get("gauge", "yy").real);
    EXPECT_TRUE(Draws(harness.Frame(), 801).empty());
    // Removed before the arena is entered, so that the lookup and the final count concern only the
    // arena's own veil.
    harness.Destroy(elsewhere);

    // The one the arena makes.
    ASSERT_TRUE(Enter04(ARENA));
    const int32_t veil = harness.FirstInstance("boss_dark_ob");
    ASSERT_NE(veil, NOONE);
    harness.ClearCalls();
    StepHeld();
    auto draws = Draws(harness.Frame(), 801);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args.at(1).real, 0);
    EXPECT_EQ(draws[0].args.at(2).real, B(veil, BV_x) - 10);
    EXPECT_EQ(draws[0].args.at(3).real, B(veil, BV_y) - 10);
    EXPECT_EQ(draws[0].args.at(4).real, 2.1);
    EXPECT_EQ(draws[0].args.at(5).real, 2.1);
    EXPECT_EQ(draws[0].args.at(8).real, 1);

    // The pause comes before the waking, so the whole fade runs while paused.
    TapPause();
    Game_SetVarOn(veil, VAR_move_on, 1);
    for (double alpha : {0.75, 0.5, 0.25, 0.0})
    {
        harness.ClearCalls();
        StepHeld();
        draws = Draws(harness.Frame(), 801);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args.at(8).real, alpha);
    }
    // The fourth step still drew the veil, at alpha 0; it takes this fifth one for the instance to
    // be gone.
    StepHeld();
    EXPECT_EQ(CountOf("boss_dark_ob"), 0);
}
} // namespace
#endif
