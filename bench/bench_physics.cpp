// Physics: 500 boxes and 100 circles bound to instances of a room, stepped 600 frames through
// the room's physics pass (sub-steps, instance synchronisation, contact dispatch), against
// the physics library stepping the same bodies directly.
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
