// Loading objects, scripts and timelines from a written game-data file.
#include "Files/Object/Object_Main.h"

#include <gtest/gtest.h>

#include "Files/Code/Code_Code.h"
#include "Files/Object/Object_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"

namespace
{
// Round trips through the loader: a description is written to a game-data image, loaded, and the
// resulting objects, scripts and timelines are compared with it. Sample() builds the shared
// description, with gaps, an inherited event, physics fields and an odd sprite index, and its
// entry numbers tell which compiled function a loaded event got. The tests then vary it by format
// version or by damaging the image. TestCode is created before the load and outlives the loaded
// game.
GameDataDescription Sample()
{
    GameDataDescription d = TestGameData::Describe();
    d.general.flags = 0x0010;
    // One bit in each 32-bit half, so losing or swapping either half of the 64-bit value would
    // show.
    d.general.optionMask = 0x0200000000000004ull;
    GDObject parent;
    parent.name = "o_parent";
    parent.sprite = 12;
    parent.depth = -100;
    parent.solid = true;
    // Each event is type, subtype and its actions. The step event lists entries 4 and 9 to show
    // which one is used when there are two.
    parent.events = {{0, 0, {3}}, {3, 0, {4, 9}}, {4, 1, {5}}};
    GDObject child;
    child.name = "o_child";
    child.parent = 0;
    child.visible = false;
    child.persistent = true;
    child.mask = 7;
    child.physics.enabled = true;
    child.physics.shape = 2;
    child.physics.density = 2.5f;
    child.physics.friction = 0.75f;
    child.physics.kinematic = true;
    // Flat x, y values: six numbers make three vertices.
    child.physics.vertices = {1, 2, 3, 4, 5, 6};
    child.events = {{8, 0, {6}}, {7, 10, {}}};
    GDObject topBit;
    topBit.name = "o_topbit";
    // The top bit is set on top of index 5. The loader has to strip it, giving sprite 5, and
    // remember that it was seen.
    topBit.sprite = static_cast<int32_t>(0x80000005u);
    d.objects = {parent, child, topBit, {}, {}, {}};
    d.objects[3].name = "o_three";
    // Absent records still take up a slot, so the object count is 6 with indices 4 and 5 empty.
    d.objects[4].present = false;
    d.objects[5].present = false;
    // The missing middle script checks that scr_c keeps index 2 and does not move down.
    d.scripts = {{true, "scr_a", TestCode::Script(0)}, {false, "", 0}, {true, "scr_c", TestCode::Script(2)}};
    d.timelines = {{true, "tl_a", {{0, {10}}, {5, {11}}, {60, {12}}}}, {true, "tl_b", {}}, {true, "tl_c", {{1, {13}}}}};
    return d;
}
} // namespace

TEST(ObjectLoad, EveryRecordReadsBackAsWritten)
{
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    ASSERT_TRUE(game.Load(GameData_Write(Sample())));

    EXPECT_EQ(GameInfo.flags, 0x0010u);
    EXPECT_EQ(GameInfoOptionMask, 0x0200000000000004ull);

    EXPECT_EQ(Object_Count(), 6);
    EXPECT_FALSE(Object_Exists(4));
    EXPECT_FALSE(Object_Exists(5));
    EXPECT_EQ(Object_Find("o_child"), 1);
    EXPECT_STREQ(Object_GetName(3), "o_three");
    // An empty slot still has a printable name, so callers do not get a null string.
    EXPECT_STREQ(Object_GetName(4), "<undefined>");

    CObjectPN* parent = Object_FindByIndex(0);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->sprite, 12);
    EXPECT_EQ(parent->depth, -100);
    // Masked to three bits because the loader may set other flags on the object.
    EXPECT_EQ(parent->flags & (OBJECT_FLAG_SOLID | OBJECT_FLAG_VISIBLE | OBJECT_FLAG_PERSISTENT),
              OBJECT_FLAG_SOLID | OBJECT_FLAG_VISIBLE);
    ASSERT_NE(parent->FindEvent(3, 0), nullptr);
    EXPECT_EQ(parent->FindEvent(3, 0)->code->compiled, &CompiledCodeTable[4]); // the first action
    EXPECT_EQ(parent->FindEvent(4, 1)->owner, 0);

    CObjectPN* child = Object_FindByIndex(1);
    ASSERT_NE(child, nullptr);
    // The file stores a parent index; after the load it has become a pointer.
    EXPECT_EQ(child->parent, parent);
    EXPECT_EQ(child->mask, 7);
    EXPECT_EQ(child->flags & (OBJECT_FLAG_SOLID | OBJECT_FLAG_VISIBLE | OBJECT_FLAG_PERSISTENT),
              OBJECT_FLAG_PERSISTENT);
    EXPECT_TRUE(child->physicsEnabled);
    EXPECT_TRUE(child->physicsKinematic);
    EXPECT_EQ(child->physicsShape, 2);
    EXPECT_FLOAT_EQ(child->physicsDensity, 2.5f);
    EXPECT_FLOAT_EQ(child->physicsFriction, 0.75f);
    ASSERT_EQ(child->physicsVertexCount, 3);
    EXPECT_FLOAT_EQ(child->physicsVertices[5], 6.0f);
    // Own events, and the parent's inherited through the map.
    EXPECT_EQ(child->FindEvent(8, 0)->code->compiled, &CompiledCodeTable[6]);
    ASSERT_NE(child->FindEvent(7, 10), nullptr);
    EXPECT_EQ(child->FindEvent(7, 10)->code, nullptr); // an event without actions runs nothing
    // The same event object, not a copy: parent and child share it.
    EXPECT_EQ(child->FindEvent(0, 0), parent->FindEvent(0, 0));

    CObjectPN* topBit = Object_FindByIndex(2);
    EXPECT_EQ(topBit->sprite, 5);
    EXPECT_TRUE(SpriteTopBitSeen);
    EXPECT_TRUE(console.Contains("Collision Event time(microsecs)="));

    // A new object goes after the last slot and does not reuse the empty 4 or 5; its default name
    // is built from its index.
    EXPECT_EQ(Object_Add(), 6);
    EXPECT_STREQ(Object_GetName(6), "__newobject6");

    EXPECT_EQ(Script_Count(), 3);
    EXPECT_STREQ(Script_GetName(0), "scr_a");
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_EQ(Script_Get(2)->codeIndex, TestCode::Script(2));

    ASSERT_EQ(TimeLine_Count(), 3);
    CTimeLine* tl = TimeLine_Get(0);
    ASSERT_EQ(tl->GetMomentCount(), 3);
    EXPECT_EQ(tl->GetMomentTime(2), 60);
    // Moment 1 is the one at time 5, which was written with entry 11.
    EXPECT_EQ(TimeLineEntry_Event(tl->GetMoment(1))->code->compiled, &CompiledCodeTable[11]);
    EXPECT_STREQ(TimeLine_GetName(2), "tl_c");
}

TEST(ObjectLoad, LoadedEventsRunTheirCompiledFunctions)
{
    TestCode code;
    TestGameData game;
    ASSERT_TRUE(game.Load(GameData_Write(Sample())));
    // The child has no step event of its own, so this runs the parent's, and of its two actions
    // only entry 4.
    Object_FindByIndex(1)->FindEvent(3, 0)->Execute(nullptr, nullptr);
    EXPECT_EQ(code.Functions(), std::vector<int32_t>{4});
}

TEST(ObjectLoad, ScriptFindGivesTheHighestIndexOfAName)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.scripts = {{true, "dup", 0}, {true, "dup", 1}, {true, "other", 2}, {false, "", 0}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    // Both 0 and 1 carry the name; a search that stopped at the first match would give 0.
    EXPECT_EQ(Script_Find("dup"), 1);
    EXPECT_EQ(Script_Find("missing"), -1);
}

TEST(ObjectLoad, TimelineDeleteShiftsLaterEntries)
{
    TestCode code;
    TestGameData game;
    ASSERT_TRUE(game.Load(GameData_Write(Sample())));
    // Taken before the deletion to show that the same timeline object moves from slot 2 to slot 1.
    CTimeLine* third = TimeLine_Get(2);
    EXPECT_TRUE(TimeLine_Delete(1));
    // The count does not shrink: the last slot is left empty, and deleting that empty slot fails.
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_Get(1), third);
    EXPECT_STREQ(TimeLine_GetName(1), "tl_c");
    EXPECT_FALSE(TimeLine_Exists(2));
    EXPECT_EQ(TimeLine_Find("tl_c"), 1);
    EXPECT_FALSE(TimeLine_Delete(2));
}

TEST(ObjectLoad, DamagedRecordsFailWithoutReadingOutside)
{
    // Every word of the object, script and timeline chunks in turn set to a large offset:
    // the load either succeeds or fails, and never reads outside (the sanitizers watch).
    TestCode code;
    std::vector<uint8_t> image = GameData_Write(Sample());
    // Starts after the first 8 bytes and damages one word per pass.
    for (size_t at = 8; at + 4 <= image.size(); at += 4)
    {
        std::vector<uint8_t> damaged = image;
        // Setting the two middle bytes turns a small little-endian value such as 0x00000010 into
        // 0x00FFFF10.
        damaged[at + 1] = 0xFF;
        damaged[at + 2] = 0xFF;
        // Created anew in each pass, so a report or a half-loaded game does not reach the next
        // one. The result of Load is ignored because both outcomes are allowed.
        RuntimeErrorTrap trap;
        TestGameData game;
        game.Load(damaged);
    }
}

// Files before version 9 carry no friction, awake or kinematic fields: such objects take
// friction 0.2, awake and not kinematic; from version 9 on the written values are read, and
// before version 6 there are no physics fields at all.
TEST(ObjectLoad, OlderFormatsGiveTheDefaultPhysicsFields)
{
    const struct
    {
        uint8_t version;
        bool enabled;
        // A negative value means that the friction is not compared.
        float friction;
        bool awake, kinematic;
        int32_t vertices;
    } cases[] = {
        {9, true, 0.75f, false, true, 3},
        {8, true, 0.2f, true, false, 3},
        {6, true, 0.2f, true, false, 3},
        {5, false, -1.0f, false, false, 0}, // friction not read: not checked
    };
    for (const auto& c : cases)
    {
        // Cast to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.version));
        TestCode code;
        CapturedConsole console;
        GameDataDescription d = Sample();
        d.general.version = c.version;
        // The opposite of the default for old files, so false at version 9 proves that the field
        // was read, and true at version 8 that the default was used.
        d.objects[1].physics.awake = false;
        TestGameData game;
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        const CObjectPN* child = Object_FindByIndex(1);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->physicsEnabled != 0, c.enabled);
        if (c.friction >= 0.0f)
        {
            EXPECT_FLOAT_EQ(child->physicsFriction, c.friction);
        }
        EXPECT_EQ(child->physicsAwake != 0, c.awake);
        EXPECT_EQ(child->physicsKinematic != 0, c.kinematic);
        EXPECT_EQ(child->physicsVertexCount, c.vertices);
        // The events after the physics fields are found in every format.
        ASSERT_NE(child->FindEvent(8, 0), nullptr);
        EXPECT_EQ(child->FindEvent(8, 0)->code->compiled, &CompiledCodeTable[6]);
    }
}
