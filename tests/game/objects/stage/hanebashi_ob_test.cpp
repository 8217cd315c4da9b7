// The drawbridge of stage 00's last room: its six pieces made as the stage controller makes
// them (over a pool of xscale 5), raised or already down. Down, the first step writes the
// ten solid tiles, tells the controller and sends the landing wave without sound or shake,
// and the player walks across; raised it stays so and she falls into the pool. Started by
// the controller, it lowers over 160 steps with its sounds and shakes from the left lever.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t HANEBASHI_ROOM = 5;
constexpr int32_t HANEBASHI_KEY_RIGHT = 39;
constexpr double HANEBASHI_DEGREES = 57.324840764;

struct HanebashiPiece
{
    double x, y, depth;
    int number;
    bool mirrored;
};
// The six pieces in the controller's order: leaves, levers, chains.
constexpr HanebashiPiece HANEBASHI_PIECES[] = {{11344, 1704, 500, 1, false}, {11696, 1704, 500, 1, true},
                                               {11332, 1504, 150, 0, false}, {11708, 1504, 150, 0, true},
                                               {11344, 1704, 140, 2, false}, {11344, 1704, 140, 2, true}};

class HanebashiStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    void SetUp() override
    {
        stageRoom = Room();
        onStage = [this]
        {
            harness.SetGlobal("exitem_B", 1); // the time stop unlocked
            // The story's opening and flight scene seen: the keys drive the player.
            for (const int seen : {201, 202})
                Game_SetElement(Game_Global(VAR_save_temp), seen, "1");
        };
        BootHud({"audio_play_sound", "tilemap_set_at_pixel", "draw_sprite_ext", "draw_line", "shader_set",
                 "shader_reset"});
        if (HasFatalFailure()) return;
        // The controller sets up the start area in the room's first steps (destroying the
        // kinds it manages, the bridge's among them): the pieces are made after it.
        Step(5);
        // The controller's two bridge flags hold their Create value 0 (given here where its
        // Create does not set them yet).
        if (harness.FirstInstance("stage00_task") == NOONE) return;
        for (const char* flag : {"ivent_bool03b", "ivent_bool03c"})
            if (!harness.Get("stage00_task", flag).IsReal()) harness.Set("stage00_task", flag, 0);
    }
    virtual int32_t Room() const { return HANEBASHI_ROOM; }
    // The pool under the bridge and the six pieces, made as the controller makes them.
    void MakeBridge(bool down)
    {
        // Area w holds only its own pool (the start area's is taken away).
        for (int32_t water : Instances("water_ob"))
            harness.Destroy(water);
        pool = harness.Create("water_ob", 11360, 1760, 0);
        SetOf(pool, "xscale", 5);
        pieces.clear();
        for (const HanebashiPiece& piece : HANEBASHI_PIECES)
        {
            const int32_t id = harness.Create("hanebashi_ob", piece.x, piece.y, piece.depth);
            SetOf(id, "sprite_number", piece.number);
            if (piece.mirrored) SetOf(id, "image_xscale", -1);
            if (down)
            {
                SetOf(id, "angle", 0);
                SetOf(id, "hashi_first_on", 1);
            }
            pieces.push_back(id);
        }
    }
    double Task(const char* variable) { return harness.Get("stage00_task", variable).real; }
    double Power(int entry) { return PowerOf(pool, entry); }
    double PowerOf(int32_t water, int entry)
    {
        const GameValue power = Game_VarOf(water, VAR_suimen_power);
        const GameValue* element = Game_ElementIn(power, entry);
        return element ? element->Real() : NAN;
    }
    double Tile(double x, double y)
    {
        const GameHarnessValue map = harness.Call("layer_tilemap_get_id", {"collision_map"});
        return harness.Call("tilemap_get_at_pixel", {map, x, y}).real;
    }
    // The player put on the left bank and walked right by the keys for `frames` frames: the
    // lowest she went (the largest y).
    double WalkAcross(int frames)
    {
        SetPlayer("x", 11280);
        SetPlayer("y", 1695);
        harness.PressKey(HANEBASHI_KEY_RIGHT, harness.Frame() + 1, frames);
        double lowest = PlayerReal("y");
        for (int i = 0; i < frames; ++i)
        {
            Step();
            lowest = std::max(lowest, PlayerReal("y"));
        }
        return lowest;
    }
    int32_t pool = NOONE;
    std::vector<int32_t> pieces;
};

TEST_F(HanebashiStage, CreateRaisesTheBridgeAndFindsTheCollisionMap)
{
    MakeBridge(false);
    const double map = harness.Call("layer_tilemap_get_id", {"collision_map"}).real;
    for (int32_t id : pieces)
    {
        EXPECT_EQ(RealOf(id, "angle"), 80);
        for (const char* zero :
             {"hashi_on", "hashi_first_on", "friction_count", "sound_count", "hashi_finish"})
            EXPECT_EQ(RealOf(id, zero), 0) << zero;
        EXPECT_EQ(RealOf(id, "collision_Tiles"), map);
    }
}

TEST_F(HanebashiStage, ABridgeMadeDownWritesItsTenTilesInItsFirstStepWithoutSoundOrShakeAndSheCrosses)
{
    ASSERT_EQ(Task("ivent_bool03c"), 0);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Tile(11376 + 32 * i, 1710), 0) << "the pit is open";
    Game_SetElement(Game_Global(VAR_save_temp), 204, "1"); // lowered before: the bridge is made down
    MakeBridge(true);
    Step();
    std::vector<double> written;
    for (const GameHarnessCall& call : harness.Calls("tilemap_set_at_pixel"))
    {
        EXPECT_EQ(call.args.at(1).real, 1);
        EXPECT_EQ(call.args.at(3).real, 1710);
        written.push_back(call.args.at(2).real);
    }
    EXPECT_EQ(written,
              (std::vector<double>{11376, 11408, 11440, 11472, 11504, 11536, 11568, 11600, 11632, 11664}))
        << "once, by the first piece";
    EXPECT_EQ(Tile(11376, 1710), 1);
    EXPECT_EQ(Tile(11695, 1710), 1);
    EXPECT_EQ(Task("ivent_bool03c"), 1);
    EXPECT_EQ(Power(80), 2) << "the landing wave";
    EXPECT_TRUE(FramesWith("audio_play_sound", 16).empty());
    EXPECT_TRUE(FramesWith("audio_play_sound", 117).empty());
    EXPECT_EQ(harness.Get("scroll", "vertical_shake").real, 0);
    for (int32_t id : pieces)
    {
        EXPECT_EQ(RealOf(id, "hashi_finish"), 1);
        EXPECT_EQ(RealOf(id, "angle"), 0);
    }

    EXPECT_LT(WalkAcross(200), 1710) << "she never drops into the pit";
    EXPECT_GT(PlayerReal("x"), 11720) << "across the bridge";
}

TEST_F(HanebashiStage, RaisedAndNotStartedItStaysUpAndSheFallsIntoThePool)
{
    MakeBridge(false);
    Step(5);
    for (int32_t id : pieces)
    {
        EXPECT_EQ(RealOf(id, "angle"), 80);
        EXPECT_EQ(RealOf(id, "hashi_on"), 0);
    }
    EXPECT_TRUE(harness.Calls("tilemap_set_at_pixel").empty());
    EXPECT_EQ(Task("ivent_bool03c"), 0);
    // Into the bridge's area first, where the controller makes its own pieces raised; then the
    // stage's boss arrival is kept quiet (past x 11310 it would take her input away).
    SetPlayer("x", 11280);
    SetPlayer("y", 1695);
    Step(3);
    Game_SetElement(Game_Global(VAR_save_temp), 204, "1");
    EXPECT_GT(WalkAcross(200), 1720) << "down in the pit";
}

TEST_F(HanebashiStage, StartedByTheControllerItLowersOver160StepsWithItsSoundsFromTheLeftLever)
{
    MakeBridge(false);
    harness.Set("stage00_task", "ivent_bool03b", 1);
    Step(); // the pieces see the start
    const int64_t started = harness.Frame();
    int steps = 0;
    while (Task("ivent_bool03c") == 0 && steps < 200)
    {
        Step();
        ++steps;
        if (steps == 80)
        {
            // Halfway: the leaves at 40, the levers at 0.8 of it, mirrored on the right.
            EXPECT_EQ(RealOf(pieces[0], "image_angle"), 40);
            EXPECT_EQ(RealOf(pieces[1], "image_angle"), -40);
            EXPECT_EQ(RealOf(pieces[2], "image_angle"), 32);
            EXPECT_EQ(RealOf(pieces[3], "image_angle"), -32);
            EXPECT_EQ(RealOf(pieces[5], "x"), 11708 - (RealOf(pieces[4], "x") - 11332));
            EXPECT_EQ(RealOf(pieces[5], "y"), RealOf(pieces[4], "y"));
            EXPECT_EQ(RealOf(pieces[5], "image_angle"), -RealOf(pieces[4], "image_angle"));
        }
    }
    EXPECT_EQ(steps, 160);
    std::vector<int64_t> moving;
    for (int64_t frame : FramesWith("audio_play_sound", 117))
        moving.push_back(frame - started);
    std::vector<int64_t> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back(2 + 14 * i);
    EXPECT_EQ(moving, expected) << "from the left lever only, in the 2nd step and every 14 after";
    EXPECT_EQ(FramesWith("audio_play_sound", 16), (std::vector<int64_t>{harness.Frame()})) << "the landing";
    // The landing's shake of 5 is overwritten in the same step by the stirring's 2 (the 160th
    // step is a fourth one).
    EXPECT_NE(harness.Get("scroll", "vertical_shake").real, 0);
    EXPECT_EQ(Power(80), 2);
    EXPECT_EQ(harness.Calls("tilemap_set_at_pixel").size(), 10u);
    for (int32_t id : pieces)
        EXPECT_EQ(RealOf(id, "angle"), 0);
    // The chain hangs from the lever's tip towards the leaf's tip.
    const double leverTipX =
        11332 + std::sin((std::atan2(132.0, 5.0) * HANEBASHI_DEGREES) * M_PI / 180) * std::hypot(132.0, 5.0);
    EXPECT_NEAR(RealOf(pieces[4], "x"), leverTipX, 1e-3);
}

TEST_F(HanebashiStage, TheStirringKicksEachPoolAtItsOwnRightEndAndTheLandingAtTheFirstPoolsMiddle)
{
    MakeBridge(false);
    // A second, narrower pool (last stirred entry 2 * 32 - 1 = 63; the first pool's is 159).
    const int32_t second = harness.Create("water_ob", 11400, 1900, 0);
    SetOf(second, "xscale", 2);
    harness.Set("stage00_task", "ivent_bool03b", 1);
    Step(); // the pieces see the start
    for (int steps = 0; RealOf(pieces[2], "hashi_finish") == 0 && steps < 200; ++steps)
        Step();
    ASSERT_EQ(RealOf(pieces[2], "hashi_finish"), 1);
    // Past the narrow pool's last point no step of its own touches entry 63: it keeps the
    // last kick, 2 +- 0.5.
    EXPECT_NEAR(PowerOf(second, 63), 2, 0.5);
    EXPECT_FALSE(PowerOf(second, 159) >= 1.5) << "the wide pool's end is not the narrow one's";
    // The landing wave goes to every pool at the first pool's middle entry, 5 * 32 / 2.
    EXPECT_EQ(PowerOf(second, 80), 2);
    EXPECT_EQ(Power(80), 2);
}

TEST_F(HanebashiStage, TheChainsDrawTheirRopesToTheAnchorsOfTheirSides)
{
    MakeBridge(true);
    Step();
    std::vector<GameHarnessCall> lines;
    for (const GameHarnessCall& call : harness.Calls("draw_line"))
        if (call.frame == harness.Frame() && call.args.at(3).real == 1680) lines.push_back(call);
    ASSERT_EQ(lines.size(), 2u);
    if (lines[0].args.at(2).real != 11332) std::swap(lines[0], lines[1]);
    EXPECT_EQ(lines[0].args.at(2).real, 11332);
    EXPECT_EQ(lines[1].args.at(2).real, 11706) << "the right anchor is two pixels off the mirror";
    // The rope's end on the lever (down: not turned), its direction reckoned with the bridge's
    // 180 / 3.14 degrees per radian; mirrored on the right.
    const double d0 = std::atan2(-114.0, 5.0) * HANEBASHI_DEGREES * M_PI / 180;
    const double r = std::hypot(114.0, 5.0);
    EXPECT_NEAR(lines[0].args.at(0).real, 11332 + std::sin(d0) * r, 1e-3);
    EXPECT_NEAR(lines[0].args.at(1).real, 1504 + std::cos(d0) * r, 1e-3);
    EXPECT_NEAR(lines[1].args.at(0).real, 11708 - std::sin(d0) * r, 1e-3);
    EXPECT_NEAR(lines[1].args.at(1).real, 1504 + std::cos(d0) * r, 1e-3);
}

TEST_F(HanebashiStage, InATimeStopThePiecesDrawThroughTheStopShaderAndGoOnLowering)
{
    MakeBridge(false);
    harness.Set("stage00_task", "ivent_bool03b", 1);
    harness.SetGlobal("mp", 100);
    Step();
    TapStop();
    Step(45);
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double before = RealOf(pieces[0], "angle");
    Step();
    EXPECT_EQ(RealOf(pieces[0], "angle"), before - 0.5) << "nothing stops the bridge";
    int tinted = 0;
    bool shader = false;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.frame != harness.Frame()) continue;
        if (call.name == "shader_set") shader = call.args.at(0).real == 1;
        if (call.name == "draw_sprite_ext")
        {
            const double sprite = call.args.at(0).real;
            if (sprite == 734 || sprite == 735 || sprite == 736) tinted += shader;
        }
        if (call.name == "shader_reset") shader = false;
    }
    EXPECT_EQ(tinted, 6);
}

// The test stage, which has no stage-00 controller.
class HanebashiElsewhereStage : public HanebashiStage
{
  protected:
    int32_t Room() const override { return STAGE_ROOM; }
};

TEST_F(HanebashiElsewhereStage, WithoutTheControllerItNeverStartsNorWritesItsTiles)
{
    ASSERT_EQ(harness.FirstInstance("stage00_task"), NOONE);
    MakeBridge(false);
    Step(5);
    EXPECT_EQ(RealOf(pieces[0], "angle"), 80);
    EXPECT_EQ(RealOf(pieces[0], "hashi_on"), 0);
    // Made down, it lands and sends its wave, but no tiles are written.
    MakeBridge(true);
    Step(2);
    EXPECT_EQ(RealOf(pieces[2], "hashi_finish"), 1);
    EXPECT_EQ(Power(80), 2);
    EXPECT_TRUE(harness.Calls("tilemap_set_at_pixel").empty());
}

} // namespace
#endif
