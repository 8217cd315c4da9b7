// TestStage05: the stand-in's play-test profile booted in the game harness, taken on from the
// new-game room to stage 05's room (room 10) with what the room places (the player, the pause
// map, the HUD, the room controller and stage 05's controller) and the dialogue text loaded.
// The player is held at a point so that the pause map reports that point's cell; the stand-in
// room is small, so most cells of the stage lie outside it, which the held player does not mind.
#pragma once

#include <string>

#include "tests/support/TestStage01.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
class TestStage05 : public TestStage01
{
  public:
    static constexpr int32_t STAGE05_ROOM = 10;

    // Boots as stage 01's fixture does, then goes to room 10; `onStage05` runs before the
    // room's first step.
    void BootStage05()
    {
        BootStage01();
        harness.OnRoomStart(
            [this](int32_t room)
            {
                if (room == STAGE05_ROOM && onStage05) onStage05();
            });
        ASSERT_TRUE(harness.GotoRoom(STAGE05_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE05_ROOM, 5));
    }

    GameHarnessValue Task05(const char* variable) { return harness.Get("stage05_task", variable); }
    double Task05Real(const char* variable) { return harness.Get("stage05_task", variable).real; }
    std::string Area05() { return Task05("map_string_temp").text; }

    // The middle of the stage room's screen that lies in the world map's cell (column, row).
    static double CellX(int column) { return 640.0 * (column - 8) + 320; }
    static double CellY(int row) { return 360.0 * row + 180; }

    // Holds the player in the cell until the controller has taken its letter (`letter`); the
    // change's frame has run when this returns.
    bool Enter05(int column, int row, const std::string& letter)
    {
        return harness.RunUntil(
            [&]
            {
                if (Area05() == letter && harness.Get("scroll", "map_point_x").real == column &&
                    harness.Get("scroll", "map_point_y").real == row)
                    return true;
                HoldPlayer(CellX(column), CellY(row));
                return false;
            },
            10, "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") " + letter);
    }
    // Keeps the player held where it is for the frames (as a scene holds it).
    void StepHeld05(int64_t frames = 1)
    {
        for (int64_t i = 0; i < frames; ++i)
        {
            TestHoldPlayer(harness);
            Step();
        }
    }

    std::function<void()> onStage05;
};
#endif
