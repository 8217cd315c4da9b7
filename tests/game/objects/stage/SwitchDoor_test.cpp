// The switch door on the stage: the plate pressed by the standing player holds its door
// open, the door rises 2 pixels a step to 64 with its looping sound, drops back when the
// plate is released unless the player stands in the doorway, shakes loose a stuck knife, and
// stops its sound when destroyed or, still moving, when it goes with its room.
#include <gtest/gtest.h>

#include "tests/game/objects/stage/DoorStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Boots the stage and places two switch_door instances, one acting as the door and one as the
// plate, tied by the door's position stored in the plate. The plate lies under the player, so it
// starts sinking with the first step unless a test moves her off beforehand. The tests then step
// the game and compare the instances' variables with the recorded audio calls, where sound 48 is
// the door's loop and 122 the plate's click.
class SwitchDoorStage : public DoorStage
{
  protected:
    void SetUp() override
    {
        BootDoors();
        // A failed ASSERT inside BootDoors returns from that helper alone, so without this check
        // the gimmicks would be placed in a game that had not booted.
        if (HasFatalFailure()) return;
        doorX = px + 200;
        doorY = py;
        door = PlaceGimmick("switch_door", doorX, doorY, 400, {{"switch_mode", 1}});
        plate = PlaceGimmick("switch_door", px, py + 1, 400,
                             {{"switch_mode", 0}, {"door_posx", doorX}, {"door_posy", doorY}});
    }
    // doorY is the closed position: the door's y is doorY minus door_y, so a door_y of 64 puts it
    // at doorY - 64.
    double doorX = 0, doorY = 0;
    int32_t door = NOONE, plate = NOONE;
};

TEST_F(SwitchDoorStage, AHeldPlateRaisesTheDoorTwoPixelsAStepToSixtyFourWithItsLoopingSound)
{
    // The plate sinks 0.5 a step, so 15 steps give 7.5 and the sixteenth completes the press at 8,
    // when the click plays.
    Step(15);
    EXPECT_EQ(RealOf(plate, "switch_y"), 7.5);
    EXPECT_EQ(RealOf(door, "door_y"), 0);
    Step();
    EXPECT_EQ(RealOf(plate, "switch_y"), 8);
    EXPECT_EQ(FramesWith("audio_play_sound", 122), (std::vector<int64_t>{harness.Frame()}));
    // The door rises from the step after the full press (or in it, stepping after the plate).
    std::vector<double> rise;
    // 64 pixels at 2 a step take 32 steps; the 33rd covers a door that starts only in the step
    // after the press.
    for (int i = 0; i < 33; ++i)
    {
        Step();
        rise.push_back(RealOf(door, "door_y"));
    }
    EXPECT_EQ(rise.back(), 64);
    EXPECT_EQ(RealOf(door, "y"), doorY - 64);
    for (size_t i = 1; i < rise.size(); ++i)
        EXPECT_LE(rise[i] - rise[i - 1], 2);
    EXPECT_EQ(FramesWith("audio_play_sound", 48).size(), 1u);
    EXPECT_FALSE(FramesWith("audio_stop_sound", 48).empty()) << "stopped at the top";
    EXPECT_EQ(FramesWith("audio_play_sound", 122).size(), 1u) << "the click sounds once";

    // Released: the door drops 2 pixels a step; the player in the doorway halts it over her.
    SetPlayer("x", px - 100);
    // Five steps lower the door by at most 10, from 64 to 54; the range leaves open in which step
    // the drop begins.
    Step(5);
    const double held = RealOf(door, "door_y");
    EXPECT_GE(held, 54);
    EXPECT_LT(held, 64);
    SetPlayer("x", doorX);
    Step(3);
    EXPECT_EQ(RealOf(door, "door_y"), held);
    EXPECT_EQ(FramesWith("audio_play_sound", 48).size(), 2u) << "the loop again while it moves or halts";
    SetPlayer("x", px - 100);
    // At most 62 pixels remain, which is 31 steps at 2 each, so 40 are enough to close.
    Step(40);
    EXPECT_EQ(RealOf(door, "door_y"), 0);
    EXPECT_EQ(RealOf(door, "y"), doorY);
}

TEST_F(SwitchDoorStage, AStuckKnifeFallsOffTheDoorAndDestroyingTheDoorStopsItsSound)
{
    SetPlayer("x", px - 100);
    const int32_t stuck = harness.Create("knife_stop_ob", doorX, doorY - 30);
    const int32_t elsewhere = harness.Create("knife_stop_ob", doorX + 100, doorY - 30);
    Step(2);
    EXPECT_FALSE(Alive(stuck));
    EXPECT_TRUE(Alive(elsewhere)) << "a knife stuck away from the door stays";
    int drops = 0;
    for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
        drops += call.args.at(3).real == harness.ObjectIndex("knife_drop_ob");
    EXPECT_GE(drops, 1);
    // Cleared so that the stop and pitch calls checked below can only come from the destruction.
    harness.ClearCalls();
    harness.Destroy(door);
    EXPECT_FALSE(harness.Calls("audio_stop_sound").empty());
    ASSERT_FALSE(harness.Calls("audio_sound_pitch").empty());
    EXPECT_EQ(harness.Calls("audio_sound_pitch").back().args.at(1).real, 1);
}

TEST_F(SwitchDoorStage, ADoorThatGoesWithItsRoomWhileMovingLeavesNoLoopingSound)
{
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(door, "door_y") > 0; }, 60, "the door's rise"));
    Step(3);
    ASSERT_LT(RealOf(door, "door_y"), 64);
    // Without this, the check after the room change would also pass for a loop that had never
    // started.
    ASSERT_EQ(harness.Call("audio_is_playing", {48}).real, 1);
    ASSERT_TRUE(harness.GotoRoom(5));
    ASSERT_TRUE(harness.RunUntilRoom(5, 5));
    EXPECT_EQ(harness.Call("audio_is_playing", {48}).real, 0);
}

TEST_F(SwitchDoorStage, InSlowMotionTheDoorMovesATenthAsFastAtHalfPitch)
{
    // She waits off the plate while slow motion sets in; otherwise the door could already be
    // rising at full speed.
    SetPlayer("x", px + 100);
    SlowMotionOn();
    if (HasFatalFailure()) return;
    SetPlayer("x", px);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(door, "door_y") > 0; }, 200, "the door's rise"));
    const double first = RealOf(door, "door_y");
    Step();
    EXPECT_NEAR(RealOf(door, "door_y") - first, 0.2, 1e-9);
    const std::vector<GameHarnessCall> pitches = CallsNow("audio_sound_pitch");
    ASSERT_FALSE(pitches.empty());
    EXPECT_EQ(pitches.back().args.at(1).real, 0.5);
}

TEST_F(SwitchDoorStage, DuringAPauseOrTheTimeStopNothingMovesAndEveryStepSilencesTheMovingSound)
{
    // The pause comes first because a second tap lifts it and lets the door rise on into the time
    // stop pass, which ends the test.
    for (bool timeStop : {false, true})
    {
        SCOPED_TRACE(timeStop ? "time stop" : "pause");
        ASSERT_TRUE(harness.RunUntil([&] { return RealOf(door, "door_y") >= 10; }, 60, "the door's rise"));
        if (timeStop)
            TimeStopOn();
        else
            TapPause();
        if (HasFatalFailure()) return;
        const double held = RealOf(door, "door_y");
        const double pressed = RealOf(plate, "switch_y");
        for (int i = 0; i < 3; ++i)
        {
            Step();
            EXPECT_EQ(RealOf(door, "door_y"), held);
            EXPECT_EQ(RealOf(plate, "switch_y"), pressed);
            EXPECT_EQ(RealOf(door, "door_sound"), 0);
            EXPECT_EQ(CountNow("audio_stop_sound", 48), 2) << "the door and its switch each stop it";
        }
        if (timeStop) break;
        // Play resumes: the door still moving starts its loop again from the beginning.
        const size_t loops = FramesWith("audio_play_sound", 48).size();
        TapPause();
        Step();
        EXPECT_EQ(FramesWith("audio_play_sound", 48).size(), loops + 1);
    }
}
TEST_F(SwitchDoorStage, InStage00sRoomItTakesSprite743AndElsewhereKeepsItsOwn)
{
    EXPECT_EQ(RealOf(door, "sprite_index"), 1149);
    ASSERT_TRUE(harness.GotoRoom(5));
    ASSERT_TRUE(harness.RunUntilRoom(5, 5));
    const int32_t there = harness.Create("switch_door", 320, 320, 500);
    EXPECT_EQ(RealOf(there, "sprite_index"), 743);
    EXPECT_EQ(RealOf(there, "kiteny"), 320);
}
TEST_F(SwitchDoorStage, APlateWhoseDoorIsNotThereClicksButOpensNothing)
{
    // The plate finds its door by position, so shifting the stored x by 300 leaves it naming an
    // empty spot.
    SetOf(plate, "door_posx", doorX + 300);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(plate, "switch_on") == 1; }, 40, "a full press"));
    EXPECT_EQ(FramesWith("audio_play_sound", 122).size(), 1u);
    // Ten steps would raise a linked door by about 20 pixels, so a door_y still at 0 shows that
    // the press did not reach it.
    Step(10);
    EXPECT_EQ(RealOf(door, "door_y"), 0);
    EXPECT_EQ(RealOf(door, "y"), doorY);
    EXPECT_TRUE(FramesWith("audio_play_sound", 48).empty());
}

} // namespace
#endif
