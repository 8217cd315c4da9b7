// PhysicsWorld_Class: the room's physics world and the physics objects of instances.
#pragma once

#include <cstdint>

class CInstance;
struct PhysicsFixture;

// An instance's physics object: its body and its previous position.
class CPhysicsObject
{
  public:
    explicit CPhysicsObject(CInstance* owner) : instance(owner) {}
    virtual ~CPhysicsObject() = default;

    CInstance* instance;
    float previousX = 0.0f, previousY = 0.0f;
};

class CPhysicsWorld
{
  public:
    CPhysicsWorld() = default;
    virtual ~CPhysicsWorld() = default;

    // A physics object attached to the instance, or null when no body can be made. Bodies
    // come with the physics layer; until then none is made.
    CPhysicsObject* CreateBody(PhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY);
    void DestroyBody(CPhysicsObject* object);

    float pixelToMetre = 0.1f;
};
