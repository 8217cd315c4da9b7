// TestWorld: object records, instances in the running room and variable names for tests.
#pragma once

#include <cstdint>

#include "Files/Object/Instance_Class.h"

class CObjectPN;

// While alive: an empty object table, room and id table, and the given numbers of global
// and instance variables. The destructor deletes every instance, object and script object
// it knows of and resets the variable registry, the rooms and the collector's state.
class TestWorld
{
  public:
    explicit TestWorld(int32_t globalCount = 16, int32_t instanceCount = 16);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // A new object record at the index (name copied; parent linked by Link()).
    CObjectPN* AddObject(int32_t index, const char* name, int32_t parent = -1);
    // Links every parent after the objects exist.
    void Link();
    // A new instance with the next id, in its object's lists, the id table and the room's
    // active list (by depth).
    CInstance* Spawn(int32_t objectIndex, float x = 0.0f, float y = 0.0f);
    // The same, but left out of the room's list (a pending instance).
    CInstance* SpawnDetached(int32_t objectIndex);
};

// A ScriptValue that releases itself.
struct ScopedValue
{
    ScriptValue v;
    ScopedValue() { ScriptValue_SetKind(&v, ValueKind::Unset); }
    explicit ScopedValue(double d) { ScriptValue_SetReal(&v, d); }
    explicit ScopedValue(const char* text) { ScriptValue_MakeString(&v, text); }
    ~ScopedValue() { ScriptValue_Release(&v); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
};
