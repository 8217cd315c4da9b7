// PhysicsFixture_Class: fixture definitions that scripts build and bind to instances, and the
// table that names them by id.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CInstance;

class CPhysicsFixture
{
  public:
    static constexpr int32_t MAX_POLYGON_POINTS = 8;
    // The library's shape kinds.
    enum ShapeKind : int32_t
    {
        SHAPE_NONE = -1,
        SHAPE_CIRCLE = 0,
        SHAPE_EDGE = 1,
        SHAPE_POLYGON = 2,
        SHAPE_CHAIN = 3,
    };

    explicit CPhysicsFixture(int32_t fixtureId);
    ~CPhysicsFixture();
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool loop);
    bool AddPoint(float x, float y);
    bool CheckConvex();
    // Puts the point list into the shape before a bind; false when the shape cannot be handed
    // to the library (too few, repeated or collinear points, numbers that are not finite).
    bool ApplyShape(CInstance* instance);

    ShapeKind Kind() const { return kind; }
    const b2Shape* Shape() const { return shape; }

    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool awake = true;
    int32_t pointCount = 0;
    int32_t pointCapacity = 0;
    b2Vec2* points = nullptr; // owned, metres
    bool kinematic = false;
    bool chainLoop = false;
    int32_t id;
    b2FixtureDef definition; // shape pointer: the owned shape below
    // The 32-bit category and mask a bind gives its library fixtures.
    uint32_t categoryBits = 1;
    uint32_t maskBits = 0xffff;

  private:
    void ClearShape();
    ShapeKind kind = SHAPE_NONE;
    b2Shape* shape = nullptr; // owned
};

// Whether the library's polygon set-up can take the points: finite, at most 8, and spanning an
// area once points closer than the library's weld distance are merged and the hull is wrapped
// as the library wraps it.
bool Physics_PolygonUsable(const b2Vec2* points, int32_t count);

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
// Deletes every fixture (the end of the run); ids keep counting.
void PhysicsFixture_DeleteAll();
