// Physics: 500 boxes and 100 circles bound to instances of a room, stepped 600 frames through
// the room's physics pass (sub-steps, instance synchronisation, contact dispatch), against
// the physics library stepping the same bodies directly.
//
// The pile records about 630 contacts a frame (377,000 in the 600 frames, up to 1,044 on the
// stack at once), each dispatched as a pair of collision events. Recorded on the 15-core AMD
// EPYC VM (load average 5 to 6.5 from other helpers, pinned to one core, bench/compare with 5
// repetitions, old and new binaries in turn, three rounds each):
//   before: 1.35 / 1.37 / 1.48  (direct medians of 3: 2,483 ms against 1,725 ms)
//   after:  1.18 / 1.22 / 1.24  (direct medians of 3: 2,121 ms against 1,754 ms)
// Before, a contact record held its 8 manifolds and then their 8 world forms (728 bytes), the
// dispatch copied the whole record, and the pair index was a node-based hash map (an
// allocation per record, a miss per lookup): record copies, pushes and the map were a fifth
// of the pass. Now a record's manifold sits beside its world form, the dispatch copies only
// the manifolds in use, and the index is a flat table of 8-byte slots (hash, record).
// Instruction counts (callgrind, one run of 600 frames): ours 4,856 M against the library's
// 4,559 M (1.065; before 5,101 M); the library's own step is the same in both (4,557 M
// without our listener). What is left beyond it: the listener's push (113 M, half of it the
// world form of the manifold; its time goes in misses reading the contact's fixtures, shapes
// and bodies), the dispatch (138 M, of which 88 M is the two collision events of each
// record), and the synchronisation of the instances (about 1% of the time).
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include "bench/BenchMain.h"

#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsFixture_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Code/Code_Variable.h"

namespace
{
constexpr int kBoxes = 500;
constexpr int kCircles = 100;
constexpr int kFrames = 600;
constexpr float kScale = 0.1f;

// Where body i starts, in pixels: a loose grid above a floor, so that they fall and pile up.
void StartOf(int i, float* x, float* y)
{
    *x = 40.0f + static_cast<float>(i % 30) * 21.0f;
    *y = 40.0f + static_cast<float>(i / 30) * 21.0f;
}

// The floor: a static box under the grid.
constexpr float kFloorX = 350.0f, kFloorY = 700.0f, kFloorHalfW = 400.0f, kFloorHalfH = 10.0f;

void Ours(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        Object_Init();
        Room_ResetGlobals();
        Code_Variable_Init(16, 16);
        auto* object = new CObjectPN(0);
        object->SetName("body");
        // Bodies collide with one another: the object has a collision event with itself.
        object->physicsEnabled = true;
        object->AddEvent(EVENT_COLLISION, 0, new CEvent(nullptr, 0));
        Object_Insert(0, object);
        Object_LinkAndExpand();
        ObjectLists_Rebuild();
        auto* room = new CRoom();
        room->speed = 60;
        room->physics = true;
        room->pixelsToMetres = kScale;
        room->gravityY = 10;
        CurrentRoom = room;
        room->CreatePhysicsWorld();
        CurrentRoomPhysicsWorld = room->physicsWorld;
        CPhysicsWorld* world = room->physicsWorld;
        CPhysicsFixture* box = PhysicsFixture_Create();
        box->SetBoxShape(8.0f * kScale, 8.0f * kScale);
        box->definition.density = 1.0f;
        CPhysicsFixture* circle = PhysicsFixture_Create();
        circle->SetCircleShape(8.0f * kScale);
        circle->definition.density = 1.0f;
        CPhysicsFixture* floor = PhysicsFixture_Create();
        floor->SetBoxShape(kFloorHalfW * kScale, kFloorHalfH * kScale);
        for (int i = 0; i < kBoxes + kCircles; ++i)
        {
            float x = 0.0f, y = 0.0f;
            StartOf(i, &x, &y);
            auto* instance = new CInstance(x, y, Instance_NextId(), 0, true);
            InstanceList::InsertByDepth(&RoomInstanceList, instance);
            world->BindFixture(i < kBoxes ? box : circle, instance, 0.0f, 0.0f);
        }
        auto* ground = new CInstance(kFloorX, kFloorY, Instance_NextId(), 0, true);
        InstanceList::InsertByDepth(&RoomInstanceList, ground);
        world->BindFixture(floor, ground, 0.0f, 0.0f);
        state.ResumeTiming();

        for (int f = 0; f < kFrames; ++f)
            HandleInstanceMovement(false);

        state.PauseTiming();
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
        state.ResumeTiming();
    }
}

void PeerBox2D(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* world = new b2World(b2Vec2(0.0f, 10.0f));
        b2PolygonShape box;
        box.SetAsBox(8.0f * kScale, 8.0f * kScale);
        box.m_radius = 0.01f;
        b2CircleShape circle;
        circle.m_radius = 8.0f * kScale;
        for (int i = 0; i < kBoxes + kCircles; ++i)
        {
            float x = 0.0f, y = 0.0f;
            StartOf(i, &x, &y);
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(x * kScale, y * kScale);
            b2Body* body = world->CreateBody(&def);
            b2FixtureDef fixture;
            fixture.shape = i < kBoxes ? static_cast<b2Shape*>(&box) : static_cast<b2Shape*>(&circle);
            fixture.density = 1.0f;
            fixture.friction = 0.2f;
            body->CreateFixture(&fixture);
        }
        b2BodyDef floorDef;
        floorDef.position.Set(kFloorX * kScale, kFloorY * kScale);
        b2PolygonShape floor;
        floor.SetAsBox(kFloorHalfW * kScale, kFloorHalfH * kScale);
        floor.m_radius = 0.01f;
        world->CreateBody(&floorDef)->CreateFixture(&floor, 0.0f);
        state.ResumeTiming();

        for (int f = 0; f < kFrames; ++f)
            world->Step(1.0f / 60.0f, 10, 10);

        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(Ours)->Name("physics/world/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PeerBox2D)->Name("physics/world/peer-box2d")->Unit(benchmark::kMillisecond);

PONDREL_BENCHMARK_MAIN()
