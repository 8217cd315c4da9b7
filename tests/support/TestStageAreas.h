// TestStageAreas: the player held as a scene holds it (its step does nothing for two steps, so
// it stays where it is put), a stage's areas entered with the player held at a point of them,
// the live instances of an object, and the shape of a table of what an area makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "tests/support/GameHarness.h"

// The player held where it is.
inline void TestHoldPlayer(GameHarness& harness)
{
    harness.Set("player", "stop", 1);
    harness.Set("player", "stop_count", 0);
}

// The player put at (x, y) and held there.
inline void TestHoldPlayerAt(GameHarness& harness, double x, double y)
{
    harness.Set("player", "x", x);
    harness.Set("player", "y", y);
    TestHoldPlayer(harness);
}

// Holds the player at (x, y) before every frame until the stage's controller (`controller`)
// has taken the area `letter`; the change's frame has run when this returns.
inline bool TestEnterArea(GameHarness& harness, const char* controller, const std::string& letter, double x,
                          double y)
{
    return harness.RunUntil(
        [&]
        {
            if (harness.Get(controller, "map_string_temp").text == letter) return true;
            TestHoldPlayerAt(harness, x, y);
            return false;
        },
        10, "area " + letter + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
}

// The ids of the object's live instances, in the room's order.
inline std::vector<int32_t> TestLiveInstances(GameHarness& harness, const char* object)
{
    const int32_t index = harness.ObjectIndex(object);
    std::vector<int32_t> ids;
    for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
        if (i->IsLive() && i->object_index == index) ids.push_back(i->id);
    return ids;
}

// One instance an area makes: its object, position, creation depth and settings ("name=value"
// words; a list of numbers is "name=a,b,c,d").
struct TestAreaMade
{
    const char* object;
    double x;
    double y;
    double depth;
    const char* settings;
};

// An area of a stage and what it makes, entered with the player held at (holdX, holdY).
struct TestAreaCase
{
    const char* letter;
    double holdX;
    double holdY;
    std::vector<TestAreaMade> made;
};
