// The revolving door on the stage: its blocking and open phases, the pushes that keep the
// player out of the sweeping wing, knives stopped by the wing, slow motion and the time
// stop, the angle's fold, and the picture drawn from the same angle.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/stage/DoorStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class RotDoorStage : public DoorStage
{
  protected:
    void SetUp() override { BootDoors(); }
    // The door placed `dx` right of the player, its body over her (body y + 5 to y + 91).
    int32_t Door(double dx)
    {
        doorX = px + dx;
        return PlaceGimmick("rot_door", doorX, py - 60, 500);
    }
    double doorX = 0;
};

TEST_F(RotDoorStage, ItBlocks35StepsOpens21AndBlocks34OfEvery90AndTakesItsDepthFromTheOverlay)
{
    const int32_t door = Door(200);
    EXPECT_EQ(RealOf(door, "depth"), harness.Get("player_vision", "depth").real + 40);
    std::string phases;
    for (int i = 0; i < 90; ++i)
    {
        Step();
        phases += RealOf(door, "collision_true") == 1 ? 'B' : 'o';
    }
    EXPECT_EQ(phases, std::string(35, 'B') + std::string(21, 'o') + std::string(34, 'B'));
    EXPECT_NEAR(RealOf(door, "rot"), 0, 1e-4) << "-90 folds back to 0";
}

TEST_F(RotDoorStage, TheWingPushesThePlayerOnePixelAtATimeAtMostEightAStepToSixPixelsClear)
{
    // At the angle 0 the wall lies from the door's x - 5.5 to x + 5.5.
    struct
    {
        double playerFromDoor, after;
    } const cases[] = {
        {-8, -12},  // pushed left until below x - 11.5
        {-3, -11},  // eight pixels this step, not yet clear
        {-12, -12}, // already clear: not moved, though her mask meets the strip
        {8, 12},    // pushed right until above x + 11.5
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.playerFromDoor);
        const int32_t door = Door(-c.playerFromDoor);
        Step();
        EXPECT_NEAR(PlayerReal("x") - doorX, c.after, 1e-6);
        EXPECT_NEAR(RealOf(door, "collision_line_l") - doorX, -5.5, 1e-6);
        EXPECT_NEAR(RealOf(door, "collision_line_r") - doorX, 5.5, 1e-6);
        harness.Destroy(door);
        SetPlayer("x", px);
        Step();
    }
}

TEST_F(RotDoorStage, AKnifeInTheBlockingWingFallsWithOneClangAndDuringTheOpeningFliesThrough)
{
    const int32_t audio = harness.FirstInstance("audio_task");
    ASSERT_NE(audio, NOONE);
    struct
    {
        double rot;
        bool stopped;
    } const cases[] = {{0, true}, {-45, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rot);
        const int32_t door = Door(150);
        SetOf(door, "rot", c.rot);
        const int32_t knife = ThrownKnife(doorX, py - 20);
        const size_t drops = harness.Calls("instance_create_depth").size();
        Step();
        EXPECT_EQ(Alive(knife), !c.stopped);
        int made = 0;
        for (size_t i = drops; i < harness.Calls("instance_create_depth").size(); ++i)
            made += harness.Calls("instance_create_depth")[i].args.at(3).real ==
                    harness.ObjectIndex("knife_drop_ob");
        EXPECT_EQ(made, c.stopped ? 1 : 0);
        if (c.stopped)
        {
            EXPECT_EQ(RealOf(audio, "loop_audio_66"), 1);
        }
        if (Alive(knife)) harness.Destroy(knife);
        harness.Destroy(door);
        Step(20);
    }
}

TEST_F(RotDoorStage, SlowMotionTurnsAFifthAsFastAndWidensTheOpeningToMinus25AndMinus65)
{
    SlowMotionOn();
    if (HasFatalFailure()) return;
    const int32_t door = Door(100);
    struct
    {
        double rot;
        bool blocked;
    } const cases[] = {{-24.9, true}, {-25.1, false}, {-64.9, false}, {-65.1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rot);
        SetOf(door, "rot", c.rot);
        Step();
        EXPECT_EQ(RealOf(door, "collision_true"), c.blocked ? 1 : 0);
        EXPECT_NEAR(RealOf(door, "rot"), c.rot - 0.2, 1e-6);
    }
}

TEST_F(RotDoorStage, DuringTheTimeStopTheAngleHoldsWhileTheWingStillPushes)
{
    TimeStopOn();
    if (HasFatalFailure()) return;
    const int32_t door = Door(8);
    SetOf(door, "rot", 0);
    Step(3);
    EXPECT_EQ(RealOf(door, "rot"), 0);
    EXPECT_EQ(RealOf(door, "collision_true"), 1);
    EXPECT_LT(PlayerReal("x") - doorX, -11.5) << "the wing still pushes";
    // The opening is widened by 10 degrees: at -30 the near wing no longer blocks.
    SetOf(door, "rot", -30);
    Step();
    EXPECT_EQ(RealOf(door, "collision_true"), 0);
}

TEST_F(RotDoorStage, AnAngleReachingMinus90FoldsBackToZero)
{
    const int32_t door = Door(200);
    for (double start : {-89.0, -89.000001, -88.5})
    {
        SCOPED_TRACE(start);
        SetOf(door, "rot", start);
        Step();
        const double expected = start - 1 <= -90 + 1e-5 ? start - 1 + 90 : start - 1;
        EXPECT_NEAR(RealOf(door, "rot"), expected, 1e-5);
    }
}

TEST_F(RotDoorStage, AtAngleZeroTheBackWingSpansLeftOfTheHubAndTheFrontWingRight)
{
    const int32_t door = Door(200);
    Step();
    SetOf(door, "rot", 1); // turned to 0 by the step before the draw
    harness.ClearCalls();
    Step();
    std::vector<GameHarnessCall> wings;
    for (const GameHarnessCall& call : CallsNow("draw_sprite_ext"))
        if (call.args.at(0).real == 741) wings.push_back(call);
    ASSERT_EQ(wings.size(), 7u);
    // Layer 1 at x - 5.5 mirrored by 57 pixels: x - 5.5 ... x - 62.5.
    EXPECT_NEAR(wings[0].args.at(2).real - doorX, -5.5, 1e-6);
    EXPECT_NEAR(wings[0].args.at(4).real, -1, 1e-6);
    // Layer 2's grey stays within 255 (white), layer 4 faces the viewer from x + 5.5.
    EXPECT_EQ(wings[1].args.at(7).real, 16777215);
    EXPECT_NEAR(wings[3].args.at(2).real - doorX, 5.5, 1e-6);
    EXPECT_NEAR(wings[3].args.at(4).real, 1, 1e-6);
    for (int zeroWidth : {1, 2, 5})
        EXPECT_NEAR(wings[zeroWidth].args.at(4).real, 0, 1e-6) << zeroWidth;
    // The tall shading rectangle of layer 4 is there at 0, gone below -45.
    const size_t atZero = CallsNow("draw_rectangle").size();
    SetOf(door, "rot", -49);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(CallsNow("draw_rectangle").size(), atZero - 1);
    for (const GameHarnessCall& call : CallsNow("shader_set"))
        ADD_FAILURE() << "no shader without the time stop, frame " << call.frame;
}

TEST_F(RotDoorStage, InTheTimeStopOnlyTheSpritesAreDrawnThroughTheShaderNeverTheShading)
{
    TimeStopOn();
    if (HasFatalFailure()) return;
    Door(200);
    harness.ClearCalls();
    Step();
    // The door's own calls run from its frame sprite to the white after its last end face.
    bool tinted = false, inDoor = false;
    int sprites = 0, shapes = 0;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.name == "draw_sprite" && call.args.at(0).real == 742) inDoor = true;
        if (!inDoor) continue;
        if (call.name == "shader_set") tinted = true;
        if (call.name == "shader_reset") tinted = false;
        if (call.name == "draw_sprite_ext" && call.args.at(0).real == 741)
        {
            ++sprites;
            EXPECT_TRUE(tinted) << "wing " << sprites;
        }
        if (call.name == "draw_rectangle" || call.name == "draw_triangle")
        {
            ++shapes;
            EXPECT_FALSE(tinted) << "shading " << shapes;
        }
        if (sprites == 7 && call.name == "draw_set_colour" && call.args.at(0).real == 16777215) break;
    }
    EXPECT_EQ(sprites, 7);
    EXPECT_GT(shapes, 10);
}
TEST_F(RotDoorStage, MoreThan64PixelsOutOfViewItStandsStillAndMoreThan128ItIsNotDrawn)
{
    const double viewLeft = harness.Call("camera_get_view_x", {harness.Call("view_get_camera", {0})}).real;
    // The door's box spans x - 64 ... x + 63: its left edge 64 + margin beyond the view's right.
    struct
    {
        double beyondView;
        bool steps, drawn;
    } const cases[] = {{0, true, true}, {100, false, true}, {200, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.beyondView);
        const double x = viewLeft + 640 + 64 + c.beyondView;
        const int32_t door = PlaceGimmick("rot_door", x, py - 60, 500);
        SetOf(door, "rot", -10);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(RealOf(door, "rot") != -10, c.steps);
        bool drawn = false;
        for (const GameHarnessCall& call : CallsNow("draw_sprite"))
            drawn = drawn || (call.args.at(0).real == 742 && call.args.at(2).real == x);
        EXPECT_EQ(drawn, c.drawn);
        harness.Destroy(door);
    }
}
} // namespace
#endif
