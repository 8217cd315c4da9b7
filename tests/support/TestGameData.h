// TestGameData: loads a game-data image written by the writer the way the runner does.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/gamedata/GameData_Writer.h"

struct BuiltinCallSlot;
struct VariableNameEntry;

// While alive, the descriptor of compiled code is filled from the bound compiled-code table
// (a TestCode made before it). The destructor releases everything the load made.
class TestGameData
{
  public:
    // The descriptor also gives these null-terminated lists and counts when set.
    explicit TestGameData(VariableNameEntry* const* variableNames = nullptr, BuiltinCallSlot* const* slots = nullptr,
                          int32_t globalCount = 0, int32_t instanceCount = 0);
    ~TestGameData();
    TestGameData(const TestGameData&) = delete;
    TestGameData& operator=(const TestGameData&) = delete;

    // The first pass (Code_Load), then, when it succeeded, the chunk walk. Returns the walk's
    // result; codeLoaded tells whether the first pass accepted the file.
    bool Load(const std::vector<uint8_t>& image);
    bool codeLoaded = false;

    // A description whose code chunk names every entry of the bound compiled table in order.
    static GameDataDescription Describe();
    // Describe() with a width x height window and one room of that name at 60 steps a second
    // whose creation code is the given entry.
    static GameDataDescription DescribeOneRoom(int32_t width, int32_t height, const char* roomName,
                                               int32_t creationCode);
    // Sets one named resource of every kind but sprites: objects "obj_a" and "both", sound
    // "snd_a" (no audio), background "bg_a", path "pth_a", font "fnt_a", timeline "tl_a",
    // script "scr_a" (script function 0), room "rm_a" and shader "shd_a".
    static void AddNamedResources(GameDataDescription& d);
    // A texture page block in the raw form: "RAW ", the width, the height and a zero word, then
    // width x height opaque white 32-bit pixels.
    static std::vector<uint8_t> WhiteRawPage(uint32_t width, uint32_t height);
    // Takes a debug side file's bytes (source lines and texts of the code bodies) as the loader
    // takes one found beside the game, in place of any taken before, and reads it. Returns the
    // read's result; the game data's release frees the bytes.
    static bool LoadDebugSideFile(const std::vector<uint8_t>& side);
};

// While alive: the loader's first pass (Code_Load) has read a writer-made file with the given
// major version and game speed and nothing else, so the version switches and camera mode are
// what a file of that version sets. The destructor frees the image (the switches stay).
// An object of a written game with its name, events and parent; the rest keep their start
// values.
inline GDObject TestGameData_Object(const char* name, std::vector<GDEvent> events = {}, int32_t parent = -1)
{
    GDObject o;
    o.name = name;
    o.events = std::move(events);
    o.parent = parent;
    return o;
}

// An instance placed in a room of a written game: its object, id and position; the rest keep
// their start values.
inline GDRoomInstance TestGameData_Placed(int32_t object, int32_t id, int32_t x = 0, int32_t y = 0)
{
    GDRoomInstance i;
    i.object = object;
    i.id = id;
    i.x = x;
    i.y = y;
    return i;
}

// Room 0 of the description, the only one in the room order: named `name`, at 60 steps a second
// in record format 0, with one instance of each of the objects in that order, their ids counting
// up from firstId.
inline void TestGameData_PlaceRoom(GameDataDescription& d, const char* name,
                                   const std::vector<int32_t>& objects, int32_t firstId = 100001)
{
    GDRoom room;
    room.name = name;
    room.speed = 60;
    room.recordFormat = 0;
    int32_t id = firstId;
    for (int32_t object : objects)
        room.instances.push_back(TestGameData_Placed(object, id++));
    d.general.roomOrder = {0};
    d.rooms = {room};
}

class TestGameHeader
{
  public:
    explicit TestGameHeader(uint32_t major, float gameSpeed = 30.0f);
    ~TestGameHeader();
    TestGameHeader(const TestGameHeader&) = delete;
    TestGameHeader& operator=(const TestGameHeader&) = delete;
    bool loaded = false;
};
