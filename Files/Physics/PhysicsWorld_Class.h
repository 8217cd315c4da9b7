// PhysicsWorld_Class: the room's physics world and the physics objects of instances.
#pragma once

#include <cstdint>

class CInstance;

// A fixture being made for a body: its shape and the physics properties it carries. The
// physics layer turns it into a body; until then it is only recorded.
struct PhysicsFixture
{
    static constexpr int32_t MAX_POINTS = 8;
    enum Shape : int32_t
    {
        NONE = -1,
        CIRCLE = 0,
        POLYGON = 1,
    };
    int32_t shape = NONE;
    float radius = 0.0f;
    int32_t pointCount = 0; // points past MAX_POINTS are dropped
    float points[2 * MAX_POINTS] = {};
    float density = 0.0f, restitution = 0.0f, friction = 0.0f;
    float linearDamping = 0.0f, angularDamping = 0.0f;
    int32_t group = 0;
    bool sensor = false, awake = true, kinematic = false;

    void AddPoint(float px, float py)
    {
        if (pointCount >= MAX_POINTS) return;
        points[2 * pointCount] = px;
        points[2 * pointCount + 1] = py;
        ++pointCount;
    }
};

// An instance's physics object: its body and its previous position.
class CPhysicsObject
{
  public:
    explicit CPhysicsObject(CInstance* owner) : instance(owner) {}
    virtual ~CPhysicsObject() = default;

    CInstance* instance;
    float previousX = 0.0f, previousY = 0.0f;

    // The body as the physics layer keeps it (metres, radians); start values of a new body.
    struct Body
    {
        float x = 0.0f, y = 0.0f;
        float angle = 0.0f; // radians
        float velocityX = 0.0f, velocityY = 0.0f;
        float angularVelocity = 0.0f; // radians per second
        float linearDamping = 0.0f, angularDamping = 0.0f;
        float mass = 0.0f, inertia = 0.0f; // rotational inertia about the centre of mass
        float localCentreX = 0.0f, localCentreY = 0.0f;
        float worldCentreX = 0.0f, worldCentreY = 0.0f;
        int32_t type = 2; // 0 static, 1 kinematic, 2 dynamic
        bool awake = true, bullet = false, fixedRotation = false, active = true;
    } body;

    // A non-zero velocity wakes the body.
    void SetLinearVelocity(float vx, float vy)
    {
        body.velocityX = vx;
        body.velocityY = vy;
        if (vx != 0.0f || vy != 0.0f) body.awake = true;
    }
    void SetPosition(float px, float py) // keeps the angle
    {
        body.x = px;
        body.y = py;
    }
    void SetRotation(float degrees) { body.angle = degrees * 3.1415927f / 180.0f; }
    void SetAngularVelocity(float degrees) { body.angularVelocity = degrees * 3.1415927f / 180.0f; }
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

    // The current contact's points and normals for the instance (the point divided by the
    // scale); false when the current contact does not involve it. Contacts are tracked by
    // the physics layer; until it exists there is no current contact.
    int32_t GetContactPointCount(const CInstance*) const { return 0; }
    bool GetCollisionPoint(const CInstance*, int32_t, float*, float*) const { return false; }
    bool GetCollisionNormal(const CInstance*, int32_t, float*, float*) const { return false; }

    float pixelToMetre = 0.1f;
};
