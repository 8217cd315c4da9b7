// PhysicsDebugRender: turns the physics library's debug drawing into engine primitives in
// room pixels.
#include "Files/Physics/PhysicsDebugRender.h"

#include <cmath>

#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Physics/PhysicsWorld_Class.h"

namespace
{
// Takes shapes from the physics library's debug drawing in metres and draws them as engine lines,
// triangles, ellipses and circles in room pixels. Positions are divided by the owning world's
// scale, read afresh in each call, so a changed scale shows at the next draw. Library colours are
// packed into one engine colour number, and a small table maps script flag bits to library draw
// bits.
int32_t ColourByte(float component)
{
    const float v = component * 256.0f;
    // The negated test also catches NaN, for which both comparisons are false. Casting a float
    // outside the int32 range is undefined, so such input gives 0; a component of 0.5 gives 128.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return static_cast<int32_t>(v) & 0xff;
}

struct ScriptToLibraryFlag
{
    uint32_t script;
    uint32_t library;
};
// The script's debug flags and the library draw flags they select (16 and 32 select none).
constexpr ScriptToLibraryFlag FLAG_TABLE[] = {
    {1, b2Draw::e_shapeBit},
    {2, b2Draw::e_jointBit},
    {4, b2Draw::e_centerOfMassBit},
    {8, b2Draw::e_aabbBit},
    {64, b2Draw::e_pairBit},
};
} // namespace

int32_t PhysicsDebug_Colour(const b2Color& colour)
{
    return Colour_MakeRGB(ColourByte(colour.r), ColourByte(colour.g), ColourByte(colour.b));
}

uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags)
{
    uint32_t library = 0;
    // Flags combine: 5 gives the shape and centre-of-mass bits, while a flag without a row adds
    // nothing.
    for (const ScriptToLibraryFlag& f : FLAG_TABLE)
        if (scriptFlags & f.script) library |= f.library;
    return library;
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    // The scale is metres per pixel: at 0.1, a point at 2 metres lands on pixel 20.
    const float k = 1.0f / world->scale;
    GR_SetDrawColour(PhysicsDebug_Colour(colour));
    for (int32 i = 0; i < count; ++i)
    {
        const b2Vec2& a = vertices[i];
        // The modulo closes the outline: with 4 vertices, vertex 3 is joined back to vertex 0.
        const b2Vec2& b = vertices[(i + 1) % count];
        GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    const float k = 1.0f / world->scale;
    GR_SetDrawColour(PhysicsDebug_Colour(colour));
    // A fan around vertex 0, which fills a convex outline: 5 vertices give 3 triangles, fewer than
    // 3 give none.
    for (int32 j = 1; j + 1 < count; ++j)
        GR_Draw_Triangle(vertices[0].x * k, vertices[0].y * k, vertices[j].x * k, vertices[j].y * k,
                         vertices[j + 1].x * k, vertices[j + 1].y * k, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour)
{
    const float k = 1.0f / world->scale;
    GR_SetDrawColour(PhysicsDebug_Colour(colour));
    GR_Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k,
                    (centre.y + radius) * k, true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour)
{
    const float k = 1.0f / world->scale;
    GR_SetDrawColour(PhysicsDebug_Colour(colour));
    GR_Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k,
                    (centre.y + radius) * k, false);
}

void CPhysicsDebugRender::DrawParticles(const b2Vec2* centres, float radius, const uint8_t* colours, int32_t count)
{
    const float k = 1.0f / world->scale;
    for (int32_t i = 0; i < count; ++i)
    {
        // Without a colour list the circles keep the draw colour already set.
        if (colours)
        {
            const uint8_t* c = colours + 4 * i;
            // Red is the low byte, so bytes 10, 20, 30 pack to 1971210; the fourth byte is not
            // read.
            GR_SetDrawColour(c[0] + c[1] * 256 + c[2] * 65536);
        }
        GR_Draw_Circle(centres[i].x * k, centres[i].y * k, radius * k, true);
    }
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour)
{
    const float k = 1.0f / world->scale;
    GR_SetDrawColour(PhysicsDebug_Colour(colour));
    GR_Draw_Line(p1.x * k, p1.y * k, p2.x * k, p2.y * k);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& transform)
{
    const float k = 1.0f / world->scale;
    const b2Vec2 p = transform.p;
    // q holds the cosine and sine of the angle, so (c, s) and (-s, c) are the body's own axes,
    // drawn 0.4 metres long.
    const b2Vec2 xAxis = p + 0.4f * b2Vec2(transform.q.c, transform.q.s);
    const b2Vec2 yAxis = p + 0.4f * b2Vec2(-transform.q.s, transform.q.c);
    GR_SetDrawColour(255);
    GR_Draw_Line(p.x * k, p.y * k, xAxis.x * k, xAxis.y * k);
    GR_SetDrawColour(255 * 65536);
    GR_Draw_Line(p.x * k, p.y * k, yAxis.x * k, yAxis.y * k);
}

void CPhysicsDebugRender::DrawPoint(const b2Vec2&, float, const b2Color&)
{
    // The world's debug drawing never draws single points.
}
