// TestWorld: object records, instances in the running room and variable names for tests.
#include "tests/support/TestWorld.h"

#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "tests/support/TestRunner.h"

TestWorld::TestWorld(int32_t globalCount, int32_t instanceCount)
{
    Object_Init();
    Room_ResetGlobals();
    Runner.version2Data = false; // a test that loads version-2 data must not leak it to the next
    Code_Variable_Init(globalCount, instanceCount);
}

TestWorld::~TestWorld()
{
    Instance_DeleteAll();
    while (CInstance* instance = RoomInstanceList.first)
        delete instance;
    while (CInstance* instance = RoomDeactivatedList.first)
        delete instance;
    Object_Release();
    Code_Variable_Reset();
    Variable_FreeBuiltInTable();
    Room_ResetGlobals();
    Runner.version2Data = false;
    CollisionTree_Reset();
    Sprite_Release();
    // The script objects the test made (accessor pairs of instances, the objects of a loaded
    // game) go before the collector's table does.
    TestRunner_ResetScriptObjects();
}

CObjectPN* TestWorld::AddObject(int32_t index, const char* name, int32_t parent)
{
    auto* object = new CObjectPN(index);
    object->SetName(name);
    object->parentIndex = parent;
    Object_Insert(index, object);
    return object;
}

void TestWorld::Link()
{
    Object_LinkAndExpand();
}

CInstance* TestWorld::Spawn(int32_t objectIndex, float x, float y)
{
    CInstance* instance = SpawnDetached(objectIndex);
    instance->x = x;
    instance->y = y;
    InstanceList::InsertByDepth(&RoomInstanceList, instance);
    return instance;
}

CInstance* TestWorld::SpawnDetached(int32_t objectIndex)
{
    auto* instance = new CInstance(0.0f, 0.0f, Instance_NextId(), objectIndex, true);
    Instance_AddToIdTable(instance);
    return instance;
}
