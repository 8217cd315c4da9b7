// TestPhysics: a running room with a physics world over a TestWorld, the physics built-ins
// registered, and everything put back afterwards.
#pragma once

#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/PhysicsFixture_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "tests/support/TestWorld.h"

class TestPhysicsRoom
{
  public:
    // A current room of the given speed; with scale above 0 it has a world of that scale.
    explicit TestPhysicsRoom(float scale = 0.1f, int32_t roomSpeed = 60)
    {
        int32_t id = -1;
        if (!Function_Find("physics_world_create", &id)) Physics_RegisterBuiltins();
        room = new CRoom();
        room->speed = roomSpeed;
        CurrentRoom = room;
        if (scale > 0.0f)
        {
            room->physics = true;
            room->pixelsToMetres = scale;
            room->CreatePhysicsWorld();
        }
        CurrentRoomPhysicsWorld = room->physicsWorld;
    }
    ~TestPhysicsRoom()
    {
        // Instances go first, while their world still holds their bodies.
        while (CInstance* instance = RoomInstanceList.first)
            delete instance;
        while (CInstance* instance = RoomDeactivatedList.first)
            delete instance;
        CurrentRoom = nullptr;
        CurrentRoomPhysicsWorld = nullptr;
        delete room;
        PhysicsFixture_DeleteAll();
        ObjectLists_Free();
    }
    TestPhysicsRoom(const TestPhysicsRoom&) = delete;
    TestPhysicsRoom& operator=(const TestPhysicsRoom&) = delete;

    CPhysicsWorld* World() const { return room->physicsWorld; }
    // One motion pass of the frame loop (the world's pass in a room that has one).
    void Frame(bool anyPath = false) { HandleInstanceMovement(anyPath); }

    // A box fixture of the half sizes (pixels) and density, bound to the instance.
    int32_t BindBox(CInstance* instance, float halfWidth, float halfHeight, float density, float ox = 0.0f,
                    float oy = 0.0f)
    {
        CPhysicsFixture* f = PhysicsFixture_Create();
        f->SetBoxShape(halfWidth * World()->scale, halfHeight * World()->scale);
        f->definition.density = density;
        const int32_t index = World()->BindFixture(f, instance, ox, oy);
        PhysicsFixture_Delete(f->id);
        return index;
    }

    TestWorld world;
    CRoom* room = nullptr;
};
