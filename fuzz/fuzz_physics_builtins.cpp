// Feeds arbitrary calls to the physics built-ins: each call picks one of the 98 names and
// takes small whole numbers or raw floats (NaN and infinities among them) as arguments, on a
// room whose world holds three bound instances, with a frame of the world every few calls
// (the drawing built-ins are left out: they need a display; so are the frames past the input's
// budget of work, and the calls after one that leaves more than INPUT_PARTICLES_MAX particles).
// Whatever the numbers, nothing reaches the physics library that makes it fail.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/PhysicsFixture_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "host/os/os_process.h"

namespace
{
void Quiet(const char*, size_t) {}
void NoExit(int) {}

constexpr int32_t NAMES = 98; // in their order of registration: physics_world_create first
constexpr int32_t MAX_ARGUMENTS = 13;

// An input ends once its world holds more than INPUT_PARTICLES_MAX particles, and makes its
// frames only while their work stays within FRAME_WORK_BUDGET. A frame's work is counted as
// its sub-steps (the update speed over the room's frames a second), each the library's own
// step (STEP_WORK: its timers, allocations and islands even for three bodies) plus the solver's
// iterations and every pair of particles (when all of them overlap, each pair meets at each
// sub-step). A script asking for millions of particles, sub-steps or iterations, or for a
// radius that makes every particle touch every other, gets what it asks for from the engine:
// here that is a slow input, not a stalled one.
constexpr int32_t INPUT_PARTICLES_MAX = 50000;
constexpr double FRAME_WORK_BUDGET = 2.0e8;
constexpr double STEP_WORK = 2000.0;
double FrameWork(const CPhysicsWorld* world, int32_t framesPerSecond)
{
    if (world->updateSpeed <= 0) return 1.0;
    const double subSteps =
        std::ceil(static_cast<double>(world->updateSpeed) / static_cast<double>(std::max(framesPerSecond, 1)));
    const double particles = world->ParticleCount();
    return subSteps * (STEP_WORK + std::max(world->iterations, 1) + particles * particles);
}

// One argument from the input: a byte below 0x80 is a whole number from -64 to 63; any other
// byte is followed by the four bytes of a float.
double Argument(const uint8_t* data, size_t size, size_t* at)
{
    if (*at >= size) return 0.0;
    const uint8_t b = data[(*at)++];
    if (b < 0x80) return static_cast<double>(static_cast<int32_t>(b) - 64);
    float f = 0.0f;
    if (*at + 4 <= size) std::memcpy(&f, data + *at, 4);
    *at += 4;
    return static_cast<double>(f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int32_t first = -1;
    static bool ready = [] {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        OS_SetExitHook(NoExit);
        ErrorCaptureFlag = true;
        ErrorDialogEnabled = false;
        Physics_RegisterBuiltins();
        Function_Find("physics_world_create", &first);
        return true;
    }();
    (void)ready;
    if (size > (16u << 10) || first < 0) return 0;

    Object_Init();
    Code_Variable_Init(8, 8);
    auto* object = new CObjectPN(0);
    object->SetName("fuzz");
    object->physicsEnabled = true;
    object->AddEvent(EVENT_COLLISION, 0, new CEvent(nullptr, 0));
    Object_Insert(0, object);
    Object_LinkAndExpand();
    ObjectLists_Rebuild();
    auto* room = new CRoom();
    room->speed = 60;
    room->physics = true;
    room->pixelsToMetres = 0.1f;
    room->gravityY = 10;
    CurrentRoom = room;
    room->CreatePhysicsWorld();
    CurrentRoomPhysicsWorld = room->physicsWorld;
    CInstance* instances[3];
    for (int i = 0; i < 3; ++i)
    {
        instances[i] = new CInstance(20.0f * static_cast<float>(i), 0.0f, Instance_NextId(), 0, true);
        InstanceList::InsertByDepth(&RoomInstanceList, instances[i]);
        Instance_AddToIdTable(instances[i]);
        CPhysicsFixture* f = PhysicsFixture_Create();
        f->SetBoxShape(0.8f, 0.8f);
        f->definition.density = i == 0 ? 0.0f : 1.0f;
        room->physicsWorld->BindFixture(f, instances[i], 0.0f, 0.0f);
        PhysicsFixture_Delete(f->id);
    }

    size_t at = 0;
    double budget = FRAME_WORK_BUDGET;
    for (int call = 0; at < size; ++call)
    {
        const int32_t id = first + data[at++] % NAMES;
        // The drawing built-ins need a display: they are left out.
        if (id == first + 4 || id == first + 32 || id == first + 61 || id == first + 62) continue;
        const int32_t argc = at < size ? data[at++] % (MAX_ARGUMENTS + 1) : 0;
        std::vector<ScriptValue> args(static_cast<size_t>(argc));
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& a : args)
        {
            ScriptValue_SetReal(&a, Argument(data, size, &at));
            pointers.push_back(&a);
        }
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        CInstance* self = instances[call % 3];
        VM_CallBuiltin(self, instances[(call + 1) % 3], &result, argc, id, pointers.data());
        ScriptValue_Release(&result);
        RuntimeErrorPending = false;
        ErrorAborting = false;
        if (CurrentRoomPhysicsWorld && CurrentRoomPhysicsWorld->ParticleCount() > INPUT_PARTICLES_MAX) break;
        if (call % 8 == 7 && CurrentRoomPhysicsWorld)
        {
            const double work = FrameWork(CurrentRoomPhysicsWorld, room->speed);
            if (work <= budget)
            {
                budget -= work;
                HandleInstanceMovement(false);
            }
        }
    }

    while (CInstance* instance = RoomInstanceList.first)
        delete instance;
    CurrentRoom = nullptr;
    CurrentRoomPhysicsWorld = nullptr;
    delete room;
    PhysicsFixture_DeleteAll();
    ObjectLists_Free();
    Object_Release();
    Code_Variable_Reset();
    Room_ResetGlobals();
    return 0;
}
