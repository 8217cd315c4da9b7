// The talisman gate: its blocks on the head and end cells and, while the gate state closes it,
// over its middle cells; the 20-step unfolding and folding of its papers with the shakes,
// sounds and spray of a closing or opening in view; what a time stop and a pause hold; and
// the picture of a closed gate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/stage/Stage05GateStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Places gates on the booted stage, writes the global w_or_b directly where an orb would switch
// it, and reads the result from the gate's variables, its blocks, and the recorded sounds and
// draws. A gate is closed while the state equals its color. Its cells lie 32 pixels apart and the
// length counts the head and end cells, so the middle block spans two cells fewer. That block
// comes or goes in the first step after a change, while col_anim runs between 0, folded, and 20,
// unfolded. The tests count steps exactly, so an added Step shifts the values expected after it.
class TalismanGateStage : public Stage05GateStage
{
  protected:
    void SetUp() override
    {
        BootGates();
        if (HasFatalFailure()) return;
        gx = px + 48;
        gy = py - 240; // above the player's head, in view
    }
    // The scale argument is a variable name, "xscale" for a horizontal gate or "yscale" for a
    // column, and cells is its length. Both settings go in front of the caller's extras, such as
    // end_piece, in the list handed to PlaceGimmick.
    int32_t Gate(double x, double y, const char* scale, double cells, double color,
                 std::vector<std::pair<const char*, GameHarnessValue>> more = {})
    {
        more.insert(more.begin(), {{"color", color}, {scale, cells}});
        return PlaceGimmick("w_or_b_ohuda", x, y, 400, more);
    }
    // The blocks made so far: (x, y) of each, and the scales set on them.
    std::vector<std::pair<double, double>> Blocks()
    {
        std::vector<std::pair<double, double>> at;
        for (const GameHarnessCall& call : Made("w_or_b_col"))
            at.emplace_back(call.args.at(0).real, call.args.at(1).real);
        return at;
    }
    bool SolidAt(double x, double y)
    {
        return harness.Call("collision_point", {x, y, harness.ObjectIndex("w_or_b_col"), false, false})
                   .real != NOONE;
    }
    double gx = 0, gy = 0;
};

TEST_F(TalismanGateStage, AGateCreatedClosedIsSolidAndWhollyDrawnFromItsFirstStepWithNoEffects)
{
    const int32_t gate = Gate(gx, gy, "xscale", 6, 0);
    Step();
    // Blocks are listed in the order they were made: head, end, middle. Each is placed 16 pixels
    // up and left of its first cell's centre, so the end cell, centred on gx + 160, gives gx +
    // 144. The middle one starts at gx + 16 and, at scale 4, reaches gx + 144, where the end block
    // begins.
    EXPECT_EQ(Blocks(), (std::vector<std::pair<double, double>>{
                            {gx - 16, gy - 16}, {gx - 16 + 160, gy - 16}, {gx + 16, gy - 16}}));
    EXPECT_EQ(RealOf(Instances("w_or_b_col").back(), "image_xscale"), 4);
    EXPECT_EQ(RealOf(gate, "col_anim"), 20);
    EXPECT_EQ(RealOf(gate, "collision_on"), 1);
    EXPECT_EQ(RealOf(gate, "depth"), 150);
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(SolidAt(gx + 32 * k, gy)) << k;
    EXPECT_TRUE(Made("mizusibuki_maker").empty());
    EXPECT_TRUE(FramesWith("audio_play_sound", 20).empty());
    EXPECT_TRUE(FramesWith("audio_play_sound", 59).empty());
    EXPECT_EQ(harness.Get("scroll", "vertical_shake").real, 0);

    // The papers each in its own cell: frames 1, 2, 2, 2, the end cell, then the head cell.
    std::vector<std::vector<double>> papers;
    // Both draw calls are gathered in one list to keep their order. Plain draw_sprite has no scale
    // argument, so 1 is filled in to give its rows the same shape.
    for (const GameHarnessCall& call : DrawsNow({"draw_sprite_ext", "draw_sprite"}))
        if (call.args.at(0).real == 811)
            papers.push_back({call.args.at(1).real, call.args.at(2).real, call.args.at(3).real,
                              call.name == "draw_sprite" ? 1 : call.args.at(4).real});
    const std::vector<std::vector<double>> expected = {
        {1, gx + 32, gy, 1},  {2, gx + 64, gy, 1},  {2, gx + 96, gy, 1}, {2, gx + 128, gy, 1},
        {0, gx + 160, gy, 1}, {8, gx + 160, gy, 1}, {8, gx, gy, 1}};
    EXPECT_EQ(papers, expected);
    EXPECT_EQ(RealOf(gate, "open"), 0) << "no beam over a gate that started closed";
    EXPECT_EQ(CountNow("draw_sprite_ext", 472), 0);
}

TEST_F(TalismanGateStage, AStateChangeOpensAtOnceAndThePapersFoldAndUnfoldOverTwentyStepsWithEffects)
{
    const int32_t gate = Gate(gx, gy, "xscale", 6, 0);
    Step();
    // The gate has color 0, so state 1 opens it.
    harness.SetGlobal("w_or_b", 1);
    Step();
    EXPECT_FALSE(SolidAt(gx + 64, gy)) << "the middle cells are passable at once";
    EXPECT_TRUE(SolidAt(gx, gy));
    EXPECT_TRUE(SolidAt(gx + 160, gy));
    EXPECT_EQ(RealOf(gate, "collision_ob"), -1);
    EXPECT_EQ(RealOf(gate, "col_anim"), 19);
    EXPECT_NE(harness.Get("scroll", "vertical_shake").real, 0) << "the opening's first shake";
    const int64_t opened = harness.Frame();
    // The first opening step left col_anim at 19; eight more bring it to 11, one short of the
    // value that triggers sound 57.
    Step(8);
    EXPECT_TRUE(FramesWith("audio_play_sound", 57).empty());
    Step(); // col_anim 10: the mid-opening shake and sound
    EXPECT_EQ(RealOf(gate, "col_anim"), 10);
    // Comparing the whole list of frames proves two things at once: the sound was played in this
    // step, and in no other.
    EXPECT_EQ(FramesWith("audio_play_sound", 57), (std::vector<int64_t>{harness.Frame()}));
    EXPECT_GE(std::fabs(harness.Get("scroll", "vertical_shake").real), 3 * 0.85);
    Step(10);
    EXPECT_EQ(RealOf(gate, "col_anim"), 0);
    EXPECT_EQ(RealOf(gate, "close"), 0);
    EXPECT_EQ(RealOf(gate, "close_sound"), 0);
    // The first opening step came before this count began, so the 19 frames here (8 + 1 + 10) make
    // the full opening 20 steps.
    EXPECT_EQ(harness.Frame() - opened, 19);

    // Closing again: the block at once, the start sound, the beam, and at 20 the end effects.
    harness.SetGlobal("w_or_b", 0);
    Step();
    EXPECT_TRUE(SolidAt(gx + 64, gy));
    EXPECT_EQ(FramesWith("audio_play_sound", 20), (std::vector<int64_t>{harness.Frame()}));
    EXPECT_EQ(RealOf(gate, "open"), 1);
    // The list can hold draws from earlier steps, so the frame of the last beam is checked before
    // its arguments are read.
    const std::vector<GameHarnessCall> beams = CallsWith("draw_sprite_ext", 472);
    ASSERT_FALSE(beams.empty());
    EXPECT_EQ(beams.back().frame, harness.Frame());
    EXPECT_EQ(beams.back().args.at(2).real, gx + 16) << "the papers have not begun to unfold";
    // The beam is turned by 90 degrees, so its yscale runs along the horizontal gate; the factor 4
    // is the number of middle cells, 6 - 2.
    EXPECT_NEAR(beams.back().args.at(5).real, 4 * 0.60377358490566, 1e-12);
    EXPECT_EQ(beams.back().args.at(6).real, 90);
    // The first closing step made col_anim 1, so 18 more reach 19 and the spray must still be
    // missing; the next step reaches 20 and sets off the end effects.
    Step(18);
    EXPECT_TRUE(Made("mizusibuki_maker").empty());
    Step();
    EXPECT_EQ(RealOf(gate, "col_anim"), 20);
    EXPECT_EQ(RealOf(gate, "open"), 0);
    EXPECT_EQ(FramesWith("audio_play_sound", 59), (std::vector<int64_t>{harness.Frame()}));
    const std::vector<GameHarnessCall> sprays = Made("mizusibuki_maker");
    ASSERT_EQ(sprays.size(), 1u);
    // The spray stands at the far edge of the middle block, gx + 144, where the closing papers
    // meet the end cell.
    EXPECT_EQ(sprays[0].args.at(0).real, gx + 16 + 32 * 4);
    EXPECT_EQ(sprays[0].args.at(1).real, gy);
    EXPECT_EQ(sprays[0].args.at(2).real, 0);
}

TEST_F(TalismanGateStage, InSlowMotionThePapersTakeFortyStepsWhileTheBlockStillChangesAtOnce)
{
    const int32_t gate = Gate(gx, gy, "xscale", 6, 1);
    SlowMotionOn();
    if (HasFatalFailure()) return;
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    harness.SetGlobal("w_or_b", 1);
    Step();
    EXPECT_TRUE(SolidAt(gx + 64, gy));
    EXPECT_EQ(RealOf(gate, "col_anim"), 0.5);
    // At half speed each step adds 0.5: one step gives 0.5, 38 more give 19.5 and the last gives
    // 20. Halves are exact in binary, so plain equality is enough.
    Step(38);
    EXPECT_EQ(RealOf(gate, "open"), 1);
    Step();
    EXPECT_EQ(RealOf(gate, "col_anim"), 20);
    EXPECT_EQ(RealOf(gate, "open"), 0) << "closed in the 40th step";
}

TEST_F(TalismanGateStage, AGateOutOfViewClosesSilentlyButSpraysAndAColumnWithoutEndPieceHasNoEndBlock)
{
    const int32_t far = Gate(gx + 2000, gy, "xscale", 4, 1);
    const int32_t column = Gate(gx, gy - 200, "yscale", 5, 1, {{"end_piece", 0}}); // above the view
    Step();
    // Three blocks for two gates: head and end of the far one, then the column's head alone.
    // Neither has a middle block yet, because color 1 is open in state 0.
    EXPECT_EQ(Blocks(),
              (std::vector<std::pair<double, double>>{
                  {gx + 2000 - 16, gy - 16}, {gx + 2000 - 16 + 96, gy - 16}, {gx - 16, gy - 200 - 16}}));
    harness.SetGlobal("w_or_b", 1);
    Step(20);
    EXPECT_TRUE(FramesWith("audio_play_sound", 20).empty());
    EXPECT_TRUE(FramesWith("audio_play_sound", 59).empty());
    EXPECT_EQ(harness.Get("scroll", "vertical_shake").real, 0);
    std::vector<std::pair<double, double>> sprays;
    for (const GameHarnessCall& call : Made("mizusibuki_maker"))
        sprays.emplace_back(call.args.at(0).real, call.args.at(1).real);
    // Each spray lies 16 pixels past the gate's origin plus 32 for each middle cell: two cells of
    // four give 64, three of five give 96. The column still leaves out its last cell although it
    // has no end piece.
    EXPECT_EQ(sprays,
              (std::vector<std::pair<double, double>>{{gx + 2000 + 16 + 64, gy}, {gx, gy - 200 + 16 + 96}}));
    // The column's middle block ends at cell 3; its end cell has neither block nor picture.
    EXPECT_TRUE(SolidAt(gx, gy - 200 + 96));
    EXPECT_FALSE(SolidAt(gx, gy - 200 + 128));
    // The far gate was created first, so the last block in the list is the column's middle one,
    // scaled along y.
    EXPECT_EQ(RealOf(Instances("w_or_b_col").back(), "image_yscale"), 3);
    int ends = 0;
    // Draws from earlier steps are in the list too, so one counts only if it belongs to the
    // current frame and stands on the column's x.
    for (const GameHarnessCall& call : CallsWith("draw_sprite", 811))
        ends += call.frame == harness.Frame() && call.args.at(2).real == gx;
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(RealOf(far, "col_anim"), 20);
    EXPECT_EQ(RealOf(column, "col_anim"), 20);
}

TEST_F(TalismanGateStage, ATimeStopHoldsTheGateAndOneSetUpInItTakesThePendingStatesArrangement)
{
    const int32_t gate = Gate(gx, gy, "xscale", 5, 0);
    Step();
    TimeStopOn();
    if (HasFatalFailure()) return;
    harness.SetGlobal("w_or_b", 2); // switched to state 0... pending: colour 0 stays as it was
    Step(3);
    EXPECT_EQ(RealOf(gate, "col_anim"), 20);
    EXPECT_TRUE(SolidAt(gx + 32, gy));
    // Set up during the stop: a colour-1 gate reads the pending 2 as state 1, closed, and a
    // colour-0 gate reads it as open.
    const int32_t late = Gate(gx, gy - 100, "xscale", 5, 1);
    const int32_t lateOpen = Gate(gx, gy - 164, "xscale", 5, 0);
    Step();
    EXPECT_EQ(RealOf(late, "first_on"), 1);
    EXPECT_EQ(RealOf(late, "col_anim"), 20);
    EXPECT_TRUE(SolidAt(gx + 32, gy - 100));
    EXPECT_EQ(RealOf(lateOpen, "col_anim"), 0);
    EXPECT_FALSE(SolidAt(gx + 32, gy - 164));
    Step(3);
    // The set-up step brought anim to 1; three further steps in the stop leave it there.
    EXPECT_EQ(RealOf(late, "anim"), 1) << "held by the stop after its set-up";
    EXPECT_GT(CountNow("shader_set", 1), 0);
}

TEST_F(TalismanGateStage, WhileThePausedGameHoldsItTheGateOnlyKeepsItsDepthAndFrame)
{
    const int32_t gate = Gate(gx, gy, "xscale", 5, 1);
    Step();
    EXPECT_EQ(RealOf(gate, "image_index"), 4);
    TapPause();
    const double anim = RealOf(gate, "anim");
    // The gate had already put itself at depth 150, so a wrong value is written here to show that
    // the depth is set again even during the pause.
    SetOf(gate, "depth", 400);
    harness.SetGlobal("w_or_b", 1);
    Step(3);
    EXPECT_EQ(RealOf(gate, "depth"), 150);
    EXPECT_EQ(RealOf(gate, "anim"), anim);
    EXPECT_EQ(RealOf(gate, "collision_ob"), -1);
    EXPECT_FALSE(CallsNow("draw_self").empty()) << "still drawn";
    TapPause();
    // The state written during the pause is not lost: the first running step finds it equal to the
    // gate's color and makes the middle block, so collision_ob is no longer -1.
    Step();
    EXPECT_NE(RealOf(gate, "collision_ob"), -1);
}

} // namespace
#endif
