// PhysicsObject_Class: an instance's physics object, the link between the instance and its
// library body, with its binding offset, previous position, category and fixture map.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>

class CInstance;
class CPhysicsWorld;

class CPhysicsObject
{
  public:
    // world: the world that holds the body (the release acts on it).
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t slot, float offsetX, float offsetY);
    // Deletes the body's joints and destroys the body in its own world while that world lives;
    // empties the fixture map in every case.
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    int32_t AddFixture(b2Fixture* fixture);
    bool RemoveFixture(int32_t index);
    b2Fixture* FindFixture(int32_t index) const;

    // Points in metres (world or body-local), vectors unconverted; dynamic bodies only.
    void ApplyForce(float px, float py, float fx, float fy);
    void ApplyImpulse(float px, float py, float ix, float iy);
    void ApplyLocalForce(float lx, float ly, float fx, float fy);
    void ApplyLocalImpulse(float lx, float ly, float ix, float iy);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);

    void SetLinearVelocity(float vx, float vy);     // metres per second
    void SetAngularVelocity(float degreesPerSecond); // clockwise positive
    void SetPosition(float x, float y);             // metres, keeps the angle
    void SetRotation(float degrees);                 // keeps the position
    void SetMassProperties(float mass, float centreX, float centreY, float inertia);

    float GetDensity(int32_t index) const;
    float GetFriction(int32_t index) const;
    float GetRestitution(int32_t index) const;
    void SetDensity(int32_t index, float value);
    void SetFriction(int32_t index, float value);
    void SetRestitution(int32_t index, float value);

    // Draws the fixtures and joints in the current draw colour; k converts metres to pixels.
    void DrawDebug(float k);

    CPhysicsWorld* world;
    b2Body* body;
    float offsetX, offsetY;     // pixels
    float previousX, previousY; // metres
    int32_t categorySlot;
    int32_t nextFixtureIndex = 0;
    std::map<int32_t, b2Fixture*> fixtures;
};

// Wakes a body as the library's wake does: the awake flag set and the sleep time reset.
void Physics_WakeBody(b2Body* body);
