// TestStage04: the stand-in's play-test profile booted in the game harness, taken on from the
// new-game room to stage 04's room (room 9) with what the room places (the player, the pause
// map, the HUD, the room controller and stage 04's controller) and the dialogue text loaded.
// The player is held at a point so that the pause map reports that point's area; the stand-in
// room is small, so the points of the stage's far areas lie outside it, which the held player
// does not mind.
#pragma once

#include "tests/support/TestStage01.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
class TestStage04 : public TestStage01
{
  public:
    static constexpr int32_t STAGE04_ROOM = 9;

    // One area of the stage: its letter and a point in one of its cells.
    struct Area
    {
        const char* letter;
        double x;
        double y;
    };

    // Boots as stage 01's fixture does, then goes to room 9; `onStage04` runs before the
    // room's first step.
    void BootStage04()
    {
        BootStage01();
        harness.OnRoomStart(
            [this](int32_t room)
            {
                if (room == STAGE04_ROOM && onStage04) onStage04();
            });
        ASSERT_TRUE(harness.GotoRoom(STAGE04_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE04_ROOM, 5));
    }

    GameHarnessValue Task04(const char* variable) { return harness.Get("stage04_task", variable); }
    double Task04Real(const char* variable) { return harness.Get("stage04_task", variable).real; }
    std::string Area04() { return Task04("map_string_temp").text; }

    // Holds the player in the area until the controller has taken it; the change's frame has
    // run when this returns.
    bool Enter04(const Area& area)
    {
        return harness.RunUntil(
            [&]
            {
                if (Area04() == area.letter) return true;
                HoldPlayer(area.x, area.y);
                return false;
            },
            10, std::string("area ") + area.letter);
    }
    // Keeps the player held where it is for the frames (as a scene holds it).
    void StepHeld(int64_t frames = 1)
    {
        for (int64_t i = 0; i < frames; ++i)
        {
            TestHoldPlayer(harness);
            Step();
        }
    }

    // A cell of each area the tests visit.
    static constexpr Area ARENA{"x", 960, 540};
    static constexpr Area START{"y", 960, 900};
    static constexpr Area AREA_C{"c", 960, 2700};
    static constexpr Area AREA_D{"d", 1600, 3060};

    std::function<void()> onStage04;
};
#endif
