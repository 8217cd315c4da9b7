// PhysicsDebugRender: turns the physics library's debug drawing into engine primitives in
// room pixels.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

class CPhysicsDebugRender : public b2Draw
{
  public:
    explicit CPhysicsDebugRender(CPhysicsWorld* owner) : world(owner) {}
    ~CPhysicsDebugRender() override = default;

    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    // Particles: one outlined circle each, in the particle's own colour bytes (r, g, b, a).
    void DrawParticles(const b2Vec2* centres, float radius, const uint8_t* colours, int32_t count);
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& transform) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

    CPhysicsWorld* world;
};

// A library colour as an engine colour: each component x 256, truncated, low 8 bits.
int32_t PhysicsDebug_Colour(const b2Color& colour);
// The library draw flags that the script's debug flags select.
uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags);
