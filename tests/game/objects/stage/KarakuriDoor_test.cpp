// The trick door on the stage: a floor switch pressed fully and released opens it; it turns
// a quarter, waits while its arms flip, turns on and closes, with its turning sound; only the
// closed door stops knives; the band above it puts the player back onto it.
#include <gtest/gtest.h>

#include "tests/game/objects/stage/DoorStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class KarakuriDoorStage : public DoorStage
{
  protected:
    void SetUp() override
    {
        BootDoors();
        if (HasFatalFailure()) return;
        // Made as the stage controller makes the set: the door first, then its arms and a switch.
        doorX = px + 200;
        doorY = py - 64;
        door = PlaceGimmick("karakuri_door", doorX, doorY, 700, {{"category", 0}});
        for (int arm : {1, 2})
            arms[arm - 1] = PlaceGimmick("karakuri_door", doorX + (arm == 1 ? -24 : 24), doorY, 700,
                                         {{"category", arm}, {"center_x", doorX}, {"center_y", doorY}});
        // The switch takes its plate's frame in its first step: the player comes onto it after.
        SetPlayer("x", px + 100);
        plate = PlaceGimmick("karakuri_door", px, py + 1, 700,
                             {{"category", 3}, {"center_x", doorX}, {"center_y", doorY}});
        Step();
        SetPlayer("x", px);
    }
    double doorX = 0, doorY = 0;
    int32_t door = NOONE, plate = NOONE;
    int32_t arms[2] = {NOONE, NOONE};
};

TEST_F(KarakuriDoorStage, AFullPressClicksAndTheReleaseOpensTheDoorWhichTurnsWaitsAndCloses)
{
    // 16 steps of half a pixel press the plate fully: the click, but the door stays closed.
    std::vector<double> sunk;
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            sunk.push_back(RealOf(plate, "switch_y"));
            return sunk.back() >= 8;
        },
        60, "a full press"));
    ASSERT_GE(sunk.size(), 16u);
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(sunk[sunk.size() - 17 + k], 0.5 * k) << "the last 16 steps sink half a pixel each";
    EXPECT_EQ(RealOf(plate, "switch_y"), 8);
    EXPECT_EQ(RealOf(plate, "switch_on"), 1);
    ASSERT_EQ(FramesWith("audio_play_sound", 122).size(), 1u);
    EXPECT_EQ(FramesWith("audio_play_sound", 122)[0], harness.Frame());
    EXPECT_EQ(RealOf(door, "open_door"), 0);
    EXPECT_EQ(RealOf(door, "image_yscale"), 2);

    // Stepping off: the plate rises below 8 and the door opens (her feet follow her at the end
    // of the step, so the plate rises in the second step).
    SetPlayer("x", px + 100);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(door, "open_door") == 1; }, 3, "the door's opening"));
    EXPECT_EQ(RealOf(plate, "switch_y"), 7.5);
    EXPECT_EQ(RealOf(plate, "switch_on"), 0);
    // The door was made first, so it steps before its switches: it opens in the next step.
    const int64_t opened = harness.Frame() + 1;
    // 90 degrees in 15 steps, then waiting; both arms solid while it is open.
    int turning = 0;
    while (RealOf(door, "center_rot") < 90 && turning < 40)
    {
        Step();
        ++turning;
    }
    EXPECT_EQ(turning, 15) << "the quarter turn takes 15 open steps";
    EXPECT_EQ(RealOf(door, "image_yscale"), 1);
    for (int32_t arm : arms)
        EXPECT_EQ(RealOf(arm, "collision_on"), 1);
    // The open door lets knives through.
    const int32_t knife = ThrownKnife(doorX, doorY + 20);
    Step();
    EXPECT_TRUE(Alive(knife));
    harness.Destroy(knife);
    // Closed again in the 74th open step.
    // While it waits the high arm (2) flips 12 degrees a step from open_count 20, the low one
    // (1) from 40; each is carried 32 pixels off the door's centre.
    struct
    {
        int step;
        double low, high;
    } const flips[] = {{30, 0, 132}, {39, 0, 180}, {50, 132, 180}, {59, 180, 180}};
    int open = turning + 1;
    while (RealOf(door, "open_door") == 1 && open < 200)
    {
        Step();
        ++open;
        for (const auto& f : flips)
        {
            if (f.step != open) continue;
            SCOPED_TRACE(open);
            EXPECT_EQ(RealOf(arms[0], "arm_rot"), f.low);
            EXPECT_EQ(RealOf(arms[1], "arm_rot"), f.high);
            EXPECT_NEAR(RealOf(arms[0], "x"), doorX + 32, 1e-6);
            EXPECT_NEAR(RealOf(arms[1], "x"), doorX - 32, 1e-6);
        }
    }
    EXPECT_EQ(open, 74);
    EXPECT_EQ(RealOf(door, "center_rot"), 0);
    EXPECT_EQ(RealOf(door, "image_yscale"), 2);
    // The turning sound: every 7 turning steps (the first after 2), the arms' sound at 20 and 40.
    std::vector<int64_t> turns;
    for (int64_t f : FramesWith("audio_play_sound", 117))
        turns.push_back(f - opened + 1);
    EXPECT_EQ(turns, (std::vector<int64_t>{2, 9, 60, 67, 74}));
    std::vector<int64_t> armSounds;
    for (int64_t f : FramesWith("audio_play_sound", 52))
        armSounds.push_back(f - opened + 1);
    EXPECT_EQ(armSounds, (std::vector<int64_t>{20, 40}));
    for (int32_t arm : arms)
    {
        EXPECT_EQ(RealOf(arm, "collision_on"), 0);
        EXPECT_EQ(RealOf(arm, "arm_rot"), 0);
    }
}

TEST_F(KarakuriDoorStage, OnlyTheClosedDoorStopsKnivesAndTheBandAboveItPutsThePlayerOnIt)
{
    const int32_t knife = ThrownKnife(doorX, doorY + 20);
    Step();
    EXPECT_FALSE(Alive(knife)) << "the closed door stops it";
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_66").real, 1);
    // A knife at the arm or the switch flies on.
    const int32_t past = ThrownKnife(px, py - 2);
    Step();
    EXPECT_TRUE(Alive(past));
    harness.Destroy(past);
    // The player in the band 128 to 64 above the door's y is put to y - 16.
    SetPlayer("x", doorX);
    SetPlayer("y", doorY - 100);
    Step();
    EXPECT_EQ(PlayerReal("y"), doorY - 16);
}
TEST_F(KarakuriDoorStage, InSlowMotionTheDoorTurnsAtAQuarterPaceAQuarterTurnIn60Steps)
{
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(plate, "switch_on") == 1; }, 60, "a full press"));
    SlowMotionOn();
    if (HasFatalFailure()) return;
    EXPECT_EQ(RealOf(door, "open_door"), 0) << "held down, the plate has not opened it";
    SetPlayer("x", px + 100);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(door, "open_door") == 1; }, 10, "the door's opening"));
    int turning = 0;
    while (RealOf(door, "center_rot") < 90 && turning < 100)
    {
        Step();
        ++turning;
    }
    EXPECT_EQ(RealOf(door, "move_speed"), 0.25);
    EXPECT_EQ(turning, 60);
    EXPECT_EQ(RealOf(door, "open_count"), 15);
    EXPECT_EQ(PlayerReal("slow"), 1);
}
} // namespace
#endif
