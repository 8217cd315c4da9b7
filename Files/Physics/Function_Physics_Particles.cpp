// Function_Physics_Particles: the physics_particle_* built-ins over the world's particle
// layer: particles and groups in room units, region deletion, data records in byte buffers
// and drawing as sprite quads.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/PhysicsFixture_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Physics/Physics_BuiltinArgs.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "host/particles/particles.h"

namespace
{
using PhysicsArgs::SetReal;
// Degrees become radians as value * PI_F / 180, so 90 gives about 1.5708; the getters go back with
// value * 180 / PI_F.
constexpr float PI_F = 3.1415927f;
// The largest number of particles one batch request holds (six vertices each).
constexpr int32_t PARTICLES_PER_REQUEST = 2730;

// The current room's world, or null after "<name>() The current room does not have a physics
// world representation".
CPhysicsWorld* World(const char* name)
{
    // The world is looked up at the start of a built-in, before its arguments are converted, so
    // without a world no argument is read and no script code runs.
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world)
    {
        // The name serves the message text alone and need not equal the built-in's own name: both
        // draw built-ins pass physics_particles_draw, and physics_particle_get_data passes
        // physics_particle_data.
        std::string text = std::string(name) + "() The current room does not have a physics world representation";
        Physics_Report(text.c_str());
    }
    return world;
}

// Splits a script colour into four bytes, lowest byte first, with alpha last. DrawParticles packs
// them again in the same order, so the low 24 bits of the drawn colour equal the script colour.
void ColourBytes(int32_t colour, float alpha, uint8_t out[4])
{
    out[0] = static_cast<uint8_t>(colour & 0xff);
    out[1] = static_cast<uint8_t>((colour >> 8) & 0xff);
    out[2] = static_cast<uint8_t>((colour >> 16) & 0xff);
    // Not clamped: only the low 8 bits of the truncated value count.
    const float a = alpha * 255.0f;
    // Converting a float outside the int32 range is undefined in C++, so the range is tested
    // first; NaN fails both comparisons and gives 0. Values inside the range wrap: alpha 1.5 gives
    // 382.5, truncated to 382, and its low byte is 126.
    out[3] = (a > -2147483648.0f && a < 2147483648.0f) ? static_cast<uint8_t>(static_cast<int32_t>(a) & 0xff) : 0;
}

// ---- Particles -----------------------------------------------------------------------------

PHYSICS_BUILTIN(physics_particle_create)
{
    // The result is set before the first possible return, so a script gets -1 when there is no
    // world.
    SetReal(result, -1);
    CPhysicsWorld* w = World("physics_particle_create");
    if (!w) return;
    // Multiplying by scale turns pixels into world units and dividing by it turns them back. With
    // a scale of 0.1, x = 32 is stored as 3.2. Velocities take the same factor.
    const float s = w->scale;
    // Each argument into a variable of its own first: the order of a call's arguments is not
    // the order of their reads, and a conversion may report an error or run a script.
    particles::ParticleDef def;
    def.flags = AU(0);
    const float x = AF(1), y = AF(2), xv = AF(3), yv = AF(4);
    def.position.Set(x * s, y * s);
    def.velocity.Set(xv * s, yv * s);
    const int32_t colour = AI(5);
    const float alpha = AF(6);
    ColourBytes(colour, alpha, def.colour);
    // The user data is the particle's category: physics_particle_set_category_flags and the draw
    // built-ins compare it with their category argument, where 0 stands for any category. A
    // particle created with 0 is therefore matched only by calls that pass 0.
    def.userData = AI(7);
    SetReal(result, w->Particles()->CreateParticle(def));
}

PHYSICS_BUILTIN(physics_particle_delete)
{
    if (CPhysicsWorld* w = World("physics_particle_delete")) w->Particles()->DestroyParticle(AI(0));
}

PHYSICS_BUILTIN(physics_particle_delete_region_box)
{
    CPhysicsWorld* w = World("physics_particle_delete_region_box");
    if (!w) return;
    const float s = w->scale;
    // The third and fourth arguments are half sizes, as SetAsBox expects. At a scale of 0.1,
    // values of 20 and 10 give a box of 4 by 2 world units, which is 40 by 20 pixels centred on
    // the point.
    const float x = AF(0) * s, y = AF(1) * s, hw = AF(2) * s, hh = AF(3) * s;
    // The tests are written as !(value > 0) so that NaN is turned away along with zero and
    // negative sizes; a box without an area deletes nothing.
    if (!(hw > 0.0f) || !(hh > 0.0f) || !Physics_Finite(hw) || !Physics_Finite(hh)) return;
    b2PolygonShape box;
    box.SetAsBox(hw, hh);
    w->Particles()->DestroyParticlesInShape(box, b2Transform(b2Vec2(x, y), b2Rot(0.0f)));
}

PHYSICS_BUILTIN(physics_particle_delete_region_circle)
{
    CPhysicsWorld* w = World("physics_particle_delete_region_circle");
    if (!w) return;
    const float s = w->scale;
    const float x = AF(0) * s, y = AF(1) * s;
    b2CircleShape circle;
    circle.m_radius = AF(2) * s;
    // The circle shape keeps its own centre at the origin, and the transform moves it to the
    // requested point.
    w->Particles()->DestroyParticlesInShape(circle, b2Transform(b2Vec2(x, y), b2Rot(0.0f)));
}

PHYSICS_BUILTIN(physics_particle_delete_region_poly)
{
    CPhysicsWorld* w = World("physics_particle_delete_region_poly");
    if (!w) return;
    const int32_t id = AI(0);
    CDS_List* list = DsList_FromIndex(id);
    if (!list) return;
    // The list holds x and y in turn, so two items make a point and an odd last item is ignored: 7
    // items give 3 points.
    int32_t n = list->Size() / 2;
    if (n <= 0) return;
    // Eight is Box2D's usual limit for the vertices of one polygon; points after the eighth are
    // left out.
    n = std::min(n, 8);
    // The array is freed at the end of the function. From here on a failure must clear finite and
    // fall through, because an early return would leak the memory.
    auto* points = static_cast<b2Vec2*>(MemoryManager::Alloc(sizeof(b2Vec2) * static_cast<size_t>(n), __FILE__, __LINE__, false));
    const float s = w->scale;
    bool finite = true;
    // Each item is converted from a copy, and the list is found again for the next: a script
    // object's valueOf, run by a conversion, may destroy the list or change its items. A list
    // gone or grown too short leaves no region.
    auto item = [id, &finite](int32_t at)
    {
        CDS_List* now = DsList_FromIndex(id);
        if (!now || at >= now->Size())
        {
            // Clearing finite does two jobs: it ends the loop below and keeps the polygon from
            // being built out of points that were not all read.
            finite = false;
            return 0.0f;
        }
        ScriptValue copy;
        // The conversion works on a copy because the item's storage belongs to the list, which may
        // be gone before the conversion ends. The copy must be released afterwards, whatever the
        // value was.
        ScriptValue::CopyConstruct(&copy, now->GetItem(at));
        const float value = Arg_GetFloat(&copy, 0);
        ScriptValue_Release(&copy);
        return value;
    };
    for (int32_t k = 0; k < n && finite; ++k)
    {
        const float x = item(2 * k) * s;
        const float y = item(2 * k + 1) * s;
        points[k].Set(x, y);
        finite = finite && Physics_Finite(points[k].x) && Physics_Finite(points[k].y);
    }
    // The polygon set-up needs three points that span an area.
    if (finite && Physics_PolygonUsable(points, n))
    {
        b2PolygonShape polygon;
        polygon.Set(points, n);
        // The points are already positions in the world, so the transform is the identity, unlike
        // the box and circle forms, which move a shape centred on the origin.
        w->Particles()->DestroyParticlesInShape(polygon, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)));
    }
    MemoryManager::Free(points);
}

PHYSICS_BUILTIN(physics_particle_set_flags)
{
    CPhysicsWorld* w = World("physics_particle_set_flags");
    if (!w) return;
    particles::ParticleSystem* p = w->Particles();
    const int32_t index = AI(0);
    const uint32_t flags = AU(1);
    // The index is checked after both conversions, against the count at the moment of writing,
    // since a conversion can run script code that changes the particles. The new flags replace the
    // old ones and are not merged with them; an index out of range is ignored.
    if (index >= 0 && index < p->GetCount()) p->GetFlagsBuffer()[index] = flags;
}

PHYSICS_BUILTIN(physics_particle_set_category_flags)
{
    CPhysicsWorld* w = World("physics_particle_set_category_flags");
    if (!w) return;
    particles::ParticleSystem* p = w->Particles();
    const int32_t category = AI(0);
    const uint32_t flags = AU(1);
    // Category 0 selects all particles. As in physics_particle_set_flags, the old flags are
    // overwritten, so bits that should stay must be passed again.
    for (int32_t i = 0; i < p->GetCount(); ++i)
        if (category == 0 || static_cast<int32_t>(p->GetUserDataBuffer()[i]) == category) p->GetFlagsBuffer()[i] = flags;
}

// Draws the particles that the type mask and category select with one frame of the sprite.
// ext: one colour for all and the scales and angle.
void DrawParticles(CPhysicsWorld* w, uint32_t typeMask, int32_t category, int32_t spriteIndex, int32_t frame,
                   bool ext, float xscale, float yscale, float angle, int32_t colour, float alpha)
{
    CSprite* sprite = Sprite_Get(spriteIndex);
    if (!sprite || sprite->numb <= 0 || !sprite->pageEntries) return;
    // The frame wraps in both directions. In C++ the remainder keeps the sign of the dividend, so
    // with 4 frames, -1 % 4 is -1 and the next line makes it 3; frame 6 becomes 2.
    int32_t f = frame % sprite->numb;
    if (f < 0) f += sprite->numb;
    TexturePageEntry* entry = sprite->pageEntries[f];
    CTexture* page = entry ? GR_Texture_GetEntry(entry->tp) : nullptr;
    if (!page) return;
    particles::ParticleSystem* p = w->Particles();
    const int32_t count = p->GetCount();
    const uint32_t* flags = p->GetFlagsBuffer();
    const intptr_t* user = p->GetUserDataBuffer();
    // A particle without flags passes whatever the mask is; one with flags needs at least one bit
    // in common with it. Flags of 6 pass a mask of 2 but not a mask of 1. The category must match
    // as well, unless it is 0.
    auto drawn = [&](int32_t i)
    { return (flags[i] == 0 || (flags[i] & typeMask) != 0) && (category == 0 || user[i] == category); };
    // The matching particles are counted first because vertex space is reserved by exact number
    // before any vertex is written.
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        if (drawn(i)) ++total;
    if (total == 0) return;
    // A size of 0 would give a quad without width or height. The 1 is written into the sprite's
    // page entry itself, so it stays there for later draws.
    if (entry->cropWidth == 0) entry->cropWidth = 1;
    if (entry->cropHeight == 0) entry->cropHeight = 1;
    // The corners are offsets from the sprite's origin, which lands on the particle's position.
    // With xOffset 2, xOrigin 16 and cropWidth 28, left is -14 and right is 14.
    float left = static_cast<float>(entry->xOffset - sprite->xOrigin);
    float right = left + static_cast<float>(entry->cropWidth);
    float top = static_cast<float>(entry->yOffset - sprite->yOrigin);
    float bottom = top + static_cast<float>(entry->cropHeight);
    // Because the offsets are measured from the origin, scaling keeps the origin on the particle;
    // a negative scale mirrors the quad around it.
    if (ext)
    {
        left *= xscale;
        right *= xscale;
        top *= yscale;
        bottom *= yscale;
    }
    // Texture coordinates are fractions of the page. With x = 512, w = 64 and a reciprocal width
    // of 1/1024, u0 is 0.5 and u1 is 0.5625.
    const float u0 = entry->x * page->reciprocalWidth, v0 = entry->y * page->reciprocalHeight;
    const float u1 = (entry->x + entry->w) * page->reciprocalWidth;
    const float v1 = (entry->y + entry->h) * page->reciprocalHeight;
    uint32_t one = 0;
    if (ext)
    {
        const float a = alpha * 255.0f;
        // Here alpha is clamped, unlike in ColourBytes: 1.5 gives 255, 0.5 gives 127, and negative
        // values and NaN give 0. The single colour replaces the particles' own colours.
        const int32_t ab = !(a > 0.0f) ? 0 : a >= 255.0f ? 255 : static_cast<int32_t>(a);
        one = (static_cast<uint32_t>(colour) & 0xffffffu) | (static_cast<uint32_t>(ab) << 24);
    }
    // The angle is in radians here. Below 0.001, about 0.06 degrees, the corners are used
    // unrotated.
    const bool rotate = ext && std::fabs(angle) >= 0.001f;
    const float c = std::cos(angle), sn = std::sin(angle);
    const float z = GR_GetDrawDepth();
    const float k = 1.0f / w->scale;
    const b2Vec2* positions = p->GetPositionBuffer();
    const uint8_t* colours = p->GetColourBuffer();
    // The plain form splits its work: 6000 matching particles go out as 2730, 2730 and 540, so no
    // request is above 16380 vertices. The extended form asks for the whole number at once.
    const int32_t perRequest = ext ? total : PARTICLES_PER_REQUEST;
    // i runs over the particle buffer and is not reset between requests, so each request goes on
    // where the one before it stopped.
    int32_t i = 0, left_to_draw = total;
    while (left_to_draw > 0)
    {
        const int32_t n = std::min(left_to_draw, perRequest);
        auto* v = static_cast<GR_VertexTextured*>(
            GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, page->texture, GR_FORMAT_TEXTURED, n * 6));
        // The loop has no bound on i. It ends because n never exceeds the matches still to come,
        // which holds only while drawn gives the same answers as in the counting pass; flags and
        // user data must not change between the two.
        for (int32_t q = 0; q < n; ++i)
        {
            if (!drawn(i)) continue;
            const float px = positions[i].x * k, py = positions[i].y * k;
            const uint32_t col = ext ? one
                                     : static_cast<uint32_t>(colours[4 * i]) |
                                           (static_cast<uint32_t>(colours[4 * i + 1]) << 8) |
                                           (static_cast<uint32_t>(colours[4 * i + 2]) << 16) |
                                           (static_cast<uint32_t>(colours[4 * i + 3]) << 24);
            auto corner = [&](float ox, float oy, float u, float vv)
            {
                // This turns the offset around the particle. At 90 degrees an offset of (10, 0)
                // becomes (0, -10), so with y pointing down a positive angle turns the sprite
                // anticlockwise.
                if (rotate) return GR_VertexTextured{u, vv, col, px + ox * c + oy * sn, py - ox * sn + oy * c, z};
                return GR_VertexTextured{u, vv, col, px + ox, py + oy, z};
            };
            const GR_VertexTextured tl = corner(left, top, u0, v0), tr = corner(right, top, u1, v0),
                                    br = corner(right, bottom, u1, v1), bl = corner(left, bottom, u0, v1);
            // When no vertex space was given, the vertices are dropped but i and q still advance,
            // so the loops end and a later request starts at the right particle.
            if (v)
            {
                // Six vertices form two triangles that share the diagonal from top left to bottom
                // right, since a triangle list has no shared corners.
                GR_VertexTextured* out = v + 6 * q;
                out[0] = tl;
                out[1] = tr;
                out[2] = br;
                out[3] = br;
                out[4] = bl;
                out[5] = tl;
            }
            ++q;
        }
        left_to_draw -= n;
    }
}

PHYSICS_BUILTIN(physics_particle_draw)
{
    CPhysicsWorld* w = World("physics_particles_draw");
    if (!w) return;
    const uint32_t typeMask = AU(0);
    const int32_t category = AI(1), sprite = AI(2), frame = AI(3);
    DrawParticles(w, typeMask, category, sprite, frame, false, 1.0f, 1.0f, 0.0f, 0, 1.0f);
}

PHYSICS_BUILTIN(physics_particle_draw_ext)
{
    CPhysicsWorld* w = World("physics_particles_draw");
    if (!w) return;
    const uint32_t typeMask = AU(0);
    const int32_t category = AI(1), sprite = AI(2), frame = AI(3);
    // DrawParticles expects radians, so the angle is converted here, while the scales are plain
    // factors.
    const float xscale = AF(4), yscale = AF(5), angle = AF(6) * PI_F / 180.0f;
    const int32_t colour = AI(7);
    const float alpha = AF(8);
    DrawParticles(w, typeMask, category, sprite, frame, true, xscale, yscale, angle, colour, alpha);
}

PHYSICS_BUILTIN(physics_particle_count)
{
    SetReal(result, -1);
    if (CPhysicsWorld* w = World("physics_particle_count")) SetReal(result, w->Particles()->GetCount());
}

// Writes the records of particles first .. end - 1 and seeks back to where they began. The
// bounds are 64-bit so that one particle's end (its index + 1) exists for every index.
void WriteParticleData(CPhysicsWorld* w, IBuffer* buffer, uint32_t dataFlags, int64_t first, int64_t end)
{
    particles::ParticleSystem* p = w->Particles();
    const int64_t count = p->GetCount();
    // A range that does not fit is ignored as a whole, without a message, and the buffer is left
    // untouched. This also covers a world without particles, where first = 0 is not below a count
    // of 0.
    if (first < 0 || first >= count || end < first || end > count) return;
    const int32_t start = buffer->position;
    const float k = 1.0f / w->scale;
    // Values travel as doubles, which hold any 32-bit integer exactly, so flags and packed colours
    // arrive unchanged; the type argument decides how the buffer stores them.
    auto put = [buffer](int32_t type, double value)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, value);
        buffer->Write(type, &v);
    };
    // The counter can stay 32-bit because end was checked against the particle count, which itself
    // fits in 32 bits.
    for (int32_t i = static_cast<int32_t>(first); i < end; ++i)
    {
        // The fields follow in a fixed order: flags, position, velocity, colour, user data.
        // Nothing in the record tells which are present, so a reader must use the same mask. A
        // mask of 10 writes x, y and colour, 12 bytes; 31 writes 28 bytes, before any alignment
        // the buffer adds.
        if (dataFlags & 1) put(buffer_u32, p->GetFlagsBuffer()[i]);
        if (dataFlags & 2)
        {
            put(buffer_f32, p->GetPositionBuffer()[i].x * k);
            put(buffer_f32, p->GetPositionBuffer()[i].y * k);
        }
        if (dataFlags & 4)
        {
            put(buffer_f32, p->GetVelocityBuffer()[i].x * k);
            put(buffer_f32, p->GetVelocityBuffer()[i].y * k);
        }
        if (dataFlags & 8)
        {
            const uint8_t* c = p->GetColourBuffer() + 4 * i;
            // The stored order differs from the one used for drawing: alpha is on top, then the
            // first, second and third colour byte. Script colour 0x0000ff with alpha 1 is recorded
            // as 0xffff0000.
            put(buffer_u32, static_cast<double>((static_cast<uint32_t>(c[3]) << 24) | (static_cast<uint32_t>(c[0]) << 16) |
                                                (static_cast<uint32_t>(c[1]) << 8) | c[2]));
        }
        if (dataFlags & 16) put(buffer_s32, static_cast<int32_t>(p->GetUserDataBuffer()[i]));
    }
    // A script can read the records straight away, but another write without moving the position
    // first overwrites them.
    buffer->Seek(buffer_seek_start, start);
}

IBuffer* BufferArg(int32_t index)
{
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) Physics_Report("Illegal Buffer Index");
    return buffer;
}

PHYSICS_BUILTIN(physics_particle_get_data)
{
    SetReal(result, -1);
    CPhysicsWorld* w = World("physics_particle_data");
    if (!w) return;
    // The flags are converted before the buffer is looked up: a script object's valueOf, run by
    // the conversion, may delete the buffer.
    const int32_t buffer = AI(0);
    const uint32_t flags = AU(1);
    if (IBuffer* b = BufferArg(buffer)) WriteParticleData(w, b, flags, 0, w->Particles()->GetCount());
}

PHYSICS_BUILTIN(physics_particle_get_data_particle)
{
    SetReal(result, -1);
    CPhysicsWorld* w = World("physics_particle_get_data_particle");
    if (!w) return;
    // The index is widened to 64 bits before 1 is added, so 2147483647 does not overflow;
    // WriteParticleData then rejects it, as it does a negative index.
    const int64_t index = AI(0);
    const int32_t buffer = AI(1);
    const uint32_t flags = AU(2);
    if (IBuffer* b = BufferArg(buffer)) WriteParticleData(w, b, flags, index, index + 1);
}

// ---- Groups --------------------------------------------------------------------------------

PHYSICS_BUILTIN(physics_particle_group_begin)
{
    // A group is built in steps: this call fills the world's one shared definition, a shape
    // built-in gives it a shape, and physics_particle_group_end creates the group. The shape is
    // not touched here, so one left from an earlier group stays in use until a shape built-in
    // replaces it.
    CPhysicsWorld* w = World("physics_particle_group_begin");
    if (!w) return;
    const float s = w->scale;
    particles::ParticleGroupDef& d = *w->particleGroupDef;
    d.flags = AU(0);
    d.groupFlags = AU(1);
    const float x = AF(2), y = AF(3);
    d.position.Set(x * s, y * s);
    d.angle = -AF(4) * PI_F / 180.0f;
    const float xv = AF(5), yv = AF(6);
    d.linearVelocity.Set(xv * s, yv * s);
    d.angularVelocity = AF(7) * PI_F / 180.0f;
    const int32_t colour = AI(8);
    const float alpha = AF(9);
    ColourBytes(colour, alpha, d.colour);
    d.strength = AF(10);
    d.destroyAutomatically = true;
    d.userData = AI(11);
}

// The definition owns its shape. The old one is deleted here, so the new one must come from new
// and must not be the shape already stored; deleting null is harmless for the first group.
void ReplaceShape(CPhysicsWorld* w, b2Shape* shape)
{
    delete w->particleGroupDef->shape;
    w->particleGroupDef->shape = shape;
}

PHYSICS_BUILTIN(physics_particle_group_circle)
{
    CPhysicsWorld* w = World("physics_particle_group_circle");
    if (!w) return;
    auto* circle = new b2CircleShape();
    // The sign is dropped, so a radius of -16 works like 16.
    circle->m_radius = std::fabs(AF(0) * w->scale);
    ReplaceShape(w, circle);
}

PHYSICS_BUILTIN(physics_particle_group_box)
{
    CPhysicsWorld* w = World("physics_particle_group_box");
    if (!w) return;
    const float x = AF(0), y = AF(1);
    // The arguments are half sizes in pixels, and 0 is replaced by 1, so the box keeps an area:
    // arguments of 0 and 10 give a box 2 pixels wide and 20 high.
    const float hw = x == 0.0f ? 1.0f : x, hh = y == 0.0f ? 1.0f : y;
    auto* box = new b2PolygonShape();
    // The corners in order; the set-up at the group's end turns them into the library box.
    box->m_count = 4;
    box->m_vertices[0].Set(-hw * w->scale, -hh * w->scale);
    box->m_vertices[1].Set(hw * w->scale, -hh * w->scale);
    box->m_vertices[2].Set(hw * w->scale, hh * w->scale);
    box->m_vertices[3].Set(-hw * w->scale, hh * w->scale);
    ReplaceShape(w, box);
}

PHYSICS_BUILTIN(physics_particle_group_polygon)
{
    CPhysicsWorld* w = World("physics_particle_group_polygon");
    if (!w) return;
    auto* polygon = new b2PolygonShape();
    // The polygon starts empty and physics_particle_group_add_point fills it; until it has enough
    // points to span an area, the group's end treats it as no shape.
    polygon->m_count = 0;
    ReplaceShape(w, polygon);
}

PHYSICS_BUILTIN(physics_particle_group_add_point)
{
    CPhysicsWorld* w = World("physics_particle_group_add_point");
    if (!w) return;
    // The point is converted before the shape is looked up: a script object's valueOf, run by
    // a conversion, may give the group another shape.
    const float x = AF(0), y = AF(1);
    b2Shape* shape = w->particleGroupDef->shape;
    // Points sent while the shape is missing or a circle are ignored. A box is a polygon shape
    // too, so a point added after physics_particle_group_box becomes its fifth corner.
    if (!shape || shape->GetType() != b2Shape::e_polygon) return;
    auto* polygon = static_cast<b2PolygonShape*>(shape);
    // The vertices sit in an array of fixed size inside the shape, so this check keeps the write
    // within it; further points are dropped without a message.
    if (polygon->m_count >= b2_maxPolygonVertices) return;
    polygon->m_vertices[polygon->m_count++].Set(x * w->scale, y * w->scale);
}

PHYSICS_BUILTIN(physics_particle_group_end)
{
    SetReal(result, -1);
    CPhysicsWorld* w = World("physics_particle_group_end");
    if (!w) return;
    particles::ParticleGroupDef& d = *w->particleGroupDef;
    // The definition's pointer may be cleared for the creation below. This copy keeps the shape
    // reachable so that it can be put back and later deleted by ReplaceShape.
    b2Shape* kept = d.shape;
    bool usable = true;
    if (kept && kept->GetType() == b2Shape::e_polygon)
    {
        auto* polygon = static_cast<b2PolygonShape*>(kept);
        // Set writes the shape's own vertex array, so the points are handed to it from a separate
        // copy.
        b2Vec2 points[b2_maxPolygonVertices];
        const int32_t n = polygon->m_count;
        bool finite = true;
        for (int32_t i = 0; i < n; ++i)
        {
            points[i] = polygon->m_vertices[i];
            finite = finite && Physics_Finite(points[i].x) && Physics_Finite(points[i].y);
        }
        // Set up again from its own points; a polygon without an area fills nothing.
        usable = finite && Physics_PolygonUsable(points, n);
        if (usable) polygon->Set(points, n);
    }
    else if (kept && kept->GetType() == b2Shape::e_circle)
    {
        usable = Physics_Finite(kept->m_radius);
    }
    // An unusable shape is hidden from the creation instead of ending the call, so the script
    // still receives a slot number, for a group made without a shape.
    if (!usable) d.shape = nullptr;
    particles::ParticleGroup* group = w->Particles()->CreateParticleGroup(d);
    // Putting the shape back keeps ownership with the definition. It also means that a second end
    // without a new begin starts from the same definition and shape.
    d.shape = kept;
    const int32_t slot = w->AllocParticleGroupSlot();
    w->particleGroups[static_cast<size_t>(slot)] = group;
    // The serial is stored at the same index as the pointer, so code that fills a slot must write
    // both.
    w->particleGroupSerials[static_cast<size_t>(slot)] = group->GetSerial();
    SetReal(result, slot);
}

PHYSICS_BUILTIN(physics_particle_group_join)
{
    CPhysicsWorld* w = World("physics_particle_group_join");
    if (!w) return;
    const int32_t a = AI(0), b = AI(1);
    particles::ParticleGroup* ga = w->ParticleGroupAt(a);
    particles::ParticleGroup* gb = w->ParticleGroupAt(b);
    // Joining needs two different live groups; the same id twice would hand one group over as both
    // sides and then clear its slot.
    if (!ga || !gb || a == b) return;
    w->Particles()->JoinParticleGroups(ga, gb);
    // The second group ends with the join, so its slot must not keep the pointer. The first id now
    // stands for the joined group, and the getters return 0 for the second.
    w->particleGroups[static_cast<size_t>(b)] = nullptr;
}

PHYSICS_BUILTIN(physics_particle_group_delete)
{
    CPhysicsWorld* w = World("physics_particle_group_delete");
    if (!w) return;
    const int32_t id = AI(0);
    if (particles::ParticleGroup* g = w->ParticleGroupAt(id))
    {
        w->Particles()->DestroyGroupParticles(g);
        // The slot is emptied so that the id no longer leads to the deleted group.
        w->particleGroups[static_cast<size_t>(id)] = nullptr;
    }
}

PHYSICS_BUILTIN(physics_particle_group_get_data)
{
    SetReal(result, -1);
    CPhysicsWorld* w = World("physics_particle_group_get_data");
    if (!w) return;
    const int32_t id = AI(0), buffer = AI(1);
    const uint32_t flags = AU(2);
    IBuffer* b = BufferArg(buffer);
    if (!b) return;
    // The records cover the group's run of consecutive particles, from its buffer index up to its
    // count. Groups at index 100 with 20 particles write 100 to 119. An empty slot writes nothing.
    if (particles::ParticleGroup* g = w->ParticleGroupAt(id))
        WriteParticleData(w, b, flags, g->GetBufferIndex(), g->GetBufferIndex() + g->GetParticleCount());
}

// The group getters: -1 without a world, 0 for an empty slot, else the value. The id is read
// once the world is there.
template <typename Getter>
void GroupValue(ScriptValue* result, const char* name, int argc, ScriptValue* args, Getter getter)
{
    SetReal(result, -1);
    CPhysicsWorld* w = World(name);
    if (!w) return;
    particles::ParticleGroup* g = w->ParticleGroupAt(AI(0));
    SetReal(result, g ? getter(w, g) : 0.0);
}
// Makes one getter from an expression over w and g. The built-in's name also becomes the message
// text through #name, and the cast to void keeps expressions that don't use w from raising an
// unused parameter warning.
#define GROUP_GETTER(name, expr)                                                                             \
    PHYSICS_BUILTIN(name)                                                                                       \
    {                                                                                                        \
        GroupValue(result, #name, argc, args,                                                                \
                   [](CPhysicsWorld* w, particles::ParticleGroup* g) -> double                               \
                   {                                                                                         \
                       (void)w;                                                                              \
                       return expr;                                                                          \
                   });                                                                                       \
    }

// Positions and linear velocities are divided by scale to return to pixels, and angles are turned
// into degrees; count, mass, inertia and flags are handed out as they are. A centre at 3.2 with a
// scale of 0.1 reads as 32.
GROUP_GETTER(physics_particle_group_count, g->GetParticleCount())
GROUP_GETTER(physics_particle_group_get_mass, g->GetMass())
GROUP_GETTER(physics_particle_group_get_inertia, g->GetInertia())
GROUP_GETTER(physics_particle_group_get_centre_x, g->GetCenter().x / w->scale)
GROUP_GETTER(physics_particle_group_get_centre_y, g->GetCenter().y / w->scale)
GROUP_GETTER(physics_particle_group_get_vel_x, g->GetLinearVelocity().x / w->scale)
GROUP_GETTER(physics_particle_group_get_vel_y, g->GetLinearVelocity().y / w->scale)
GROUP_GETTER(physics_particle_group_get_ang_vel, g->GetAngularVelocity() * 180.0f / PI_F)
GROUP_GETTER(physics_particle_group_get_x, g->GetPosition().x / w->scale)
GROUP_GETTER(physics_particle_group_get_y, g->GetPosition().y / w->scale)
GROUP_GETTER(physics_particle_group_get_angle, g->GetAngle() * 180.0f / PI_F)
GROUP_GETTER(physics_particle_get_group_flags, g->GetGroupFlags())

PHYSICS_BUILTIN(physics_particle_set_group_flags)
{
    CPhysicsWorld* w = World("physics_particle_set_group_flags");
    if (!w) return;
    // The flags are converted before the group is looked up: a script object's valueOf, run by
    // the conversion, may join the group into another, which ends it.
    const int32_t id = AI(0);
    const uint32_t flags = AU(1);
    if (particles::ParticleGroup* g = w->ParticleGroupAt(id)) g->SetGroupFlags(flags);
}

// ---- Parameters ----------------------------------------------------------------------------

#define PARAMETER_GETTER(name, message, expr)                                                                \
    PHYSICS_BUILTIN(name)                                                                                       \
    {                                                                                                        \
        SetReal(result, -1);                                                                                 \
        CPhysicsWorld* w = World(message);                                                                   \
        if (!w) return;                                                                                      \
        particles::ParticleSystem* p = w->Particles();                                                       \
        SetReal(result, expr);                                                                               \
    }
// The message is a separate argument because these texts leave out the get_ of the built-in's
// name. Of these values only the radius is a length, so it alone is divided by scale.
PARAMETER_GETTER(physics_particle_get_max_count, "physics_particle_max_count", p->GetMaxCount())
PARAMETER_GETTER(physics_particle_get_radius, "physics_particle_radius", p->GetRadius() / w->scale)
PARAMETER_GETTER(physics_particle_get_density, "physics_particle_density", p->GetDensity())
PARAMETER_GETTER(physics_particle_get_damping, "physics_particle_damping", p->GetDamping())
PARAMETER_GETTER(physics_particle_get_gravity_scale, "physics_particle_gravity_scale", p->GetGravityScale())

PHYSICS_BUILTIN(physics_particle_set_max_count)
{
    if (CPhysicsWorld* w = World("physics_particle_set_max_count")) w->Particles()->SetMaxCount(AI(0));
}

// The value is converted once (a script object's valueOf runs once) and taken when finite.
#define PARAMETER_SETTER(name, statement)                                                                    \
    PHYSICS_BUILTIN(name)                                                                                    \
    {                                                                                                        \
        CPhysicsWorld* w = World(#name);                                                                     \
        if (!w) return;                                                                                      \
        particles::ParticleSystem* p = w->Particles();                                                       \
        const float value = AF(0);                                                                           \
        if (Physics_Finite(value)) statement;                                                                \
    }
// The radius is stored in world units and its getter reverses the step: at a scale of 0.1, 8 is
// stored as 0.8 and read back as 8. NaN or infinity leaves the old value in place.
PARAMETER_SETTER(physics_particle_set_radius, p->SetRadius(value * w->scale))
PARAMETER_SETTER(physics_particle_set_density, p->SetDensity(value))
PARAMETER_SETTER(physics_particle_set_damping, p->SetDamping(value))
PARAMETER_SETTER(physics_particle_set_gravity_scale, p->SetGravityScale(value))
} // namespace

const BuiltinRow* PhysicsParticles_Rows(size_t* count)
{
#define ROW BUILTIN_ROW
    // The table is static because the caller receives a pointer to it, which has to stay valid
    // after the return.
    static const BuiltinRow rows[] = {
        ROW(physics_particle_create, 8),
        ROW(physics_particle_delete, 1),
        ROW(physics_particle_delete_region_box, 4),
        ROW(physics_particle_delete_region_circle, 3),
        ROW(physics_particle_delete_region_poly, 1),
        ROW(physics_particle_set_flags, 2),
        ROW(physics_particle_set_category_flags, 2),
        ROW(physics_particle_draw, 4),
        ROW(physics_particle_draw_ext, 9),
        ROW(physics_particle_count, 0),
        ROW(physics_particle_get_data, 2),
        ROW(physics_particle_get_data_particle, 2),
        ROW(physics_particle_group_begin, 12),
        ROW(physics_particle_group_circle, 2),
        ROW(physics_particle_group_box, 3),
        ROW(physics_particle_group_polygon, 1),
        ROW(physics_particle_group_add_point, 3),
        ROW(physics_particle_group_end, 0),
        ROW(physics_particle_group_join, 2),
        ROW(physics_particle_group_delete, 1),
        ROW(physics_particle_group_count, 1),
        ROW(physics_particle_group_get_data, 3),
        ROW(physics_particle_group_get_mass, 1),
        ROW(physics_particle_group_get_inertia, 1),
        ROW(physics_particle_group_get_centre_x, 1),
        ROW(physics_particle_group_get_centre_y, 1),
        ROW(physics_particle_group_get_vel_x, 1),
        ROW(physics_particle_group_get_vel_y, 1),
        ROW(physics_particle_group_get_ang_vel, 1),
        ROW(physics_particle_group_get_x, 1),
        ROW(physics_particle_group_get_y, 1),
        ROW(physics_particle_group_get_angle, 1),
        ROW(physics_particle_set_group_flags, 2),
        ROW(physics_particle_get_group_flags, 1),
        ROW(physics_particle_get_max_count, 0),
        ROW(physics_particle_get_radius, 0),
        ROW(physics_particle_get_density, 0),
        ROW(physics_particle_get_damping, 0),
        ROW(physics_particle_get_gravity_scale, 0),
        ROW(physics_particle_set_max_count, 1),
        ROW(physics_particle_set_radius, 1),
        ROW(physics_particle_set_density, 1),
        ROW(physics_particle_set_damping, 1),
        ROW(physics_particle_set_gravity_scale, 1),
    };
#undef ROW
    // Adding or removing a row stops the build until this number is changed too, so the size of
    // the family cannot shift unnoticed.
    static_assert(std::size(rows) == 44, "the particle family has 44 names");
    *count = std::size(rows);
    return rows;
}
