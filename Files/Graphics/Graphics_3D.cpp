// Graphics_3D: the 3D primitive builder and the block, floor, wall, cylinder, cone and
// ellipsoid shapes.
#include "Files/Graphics/Graphics_3D.h"

#include <cmath>
#include <cstring>

#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/GraphicsRecorder.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"

namespace
{
struct Builder
{
    RecorderVertex vertices[GR_PRIMITIVE3D_BUFFER];
    int32_t count = 0;
    int32_t kind = 0;
    int32_t capacity = 0;
    int32_t texture = -1;
    // The area of the page entry given to begin, copied: the buffered primitive can go on after
    // an end, when the sprite or background owning the entry may already have freed it.
    bool mapped = false;
    float areaX = 0.0f, areaY = 0.0f, areaWidth = 0.0f, areaHeight = 0.0f;
    float reciprocalWidth = 0.0f, reciprocalHeight = 0.0f;
};
Builder s_b;

// How many vertices a primitive of the kind holds before it is cut; 0 for kinds outside 1..6.
int32_t CapacityOf(int32_t kind)
{
    if (kind == GR_PRIM_TRIANGLELIST) return 999;
    return kind >= 1 && kind <= 6 ? 1000 : 0;
}

uint32_t DrawColour() { return GR_GetDrawColour() & ~1u; }

uint32_t GivenColour(int32_t colour, float alpha)
{
    float a = alpha;
    if (!(a > 0.0f)) a = 0.0f;
    if (a > 1.0f) a = 1.0f;
    const auto byte = static_cast<uint32_t>(a * 255.0f);
    return ((static_cast<uint32_t>(colour) | 1u) & 0xFFFFFFu) | (byte << 24);
}

void Map(float& u, float& v)
{
    if (!s_b.mapped) return;
    u = (u * s_b.areaWidth + s_b.areaX) * s_b.reciprocalWidth;
    v = (v * s_b.areaHeight + s_b.areaY) * s_b.reciprocalHeight;
}

// The buffer is full: what is buffered is drawn and the primitive goes on from the vertices
// that join the pieces.
void Overflow()
{
    const int32_t n = s_b.count;
    RecorderVertex keep[3];
    int32_t kept = 0;
    if (n > 0)
    {
        switch (s_b.kind)
        {
        case GR_PRIM_LINESTRIP:
            keep[kept++] = s_b.vertices[n - 1];
            break;
        case GR_PRIM_TRIANGLESTRIP:
            if (n >= 2 && n % 2 == 0)
            {
                keep[kept++] = s_b.vertices[n - 2];
                keep[kept++] = s_b.vertices[n - 1];
            }
            else if (n >= 2)
            {
                // An odd count: the second-last twice keeps the winding of what follows.
                keep[kept++] = s_b.vertices[n - 2];
                keep[kept++] = s_b.vertices[n - 2];
                keep[kept++] = s_b.vertices[n - 1];
            }
            break;
        case GR_PRIM_TRIANGLEFAN:
            keep[kept++] = s_b.vertices[0];
            if (n >= 2) keep[kept++] = s_b.vertices[n - 1];
            break;
        default:
            break;
        }
    }
    GR_Primitive3D_End();
    s_b.count = 0;
    for (int32_t i = 0; i < kept; ++i)
        s_b.vertices[s_b.count++] = keep[i];
}

void Add(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v)
{
    if (s_b.count >= s_b.capacity) Overflow();
    // Kinds that draw nothing keep cycling through the buffer's first slot.
    if (s_b.count >= GR_PRIMITIVE3D_BUFFER) s_b.count = 0;
    s_b.vertices[s_b.count++] = RecorderVertex{x, y, z, nx, ny, nz, colour, u, v};
}

void AddMapped(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v)
{
    Map(u, v);
    Add(x, y, z, nx, ny, nz, colour, u, v);
}

// The frame every shape is built in.
struct ShapeFrame
{
    bool repeat;
    ShapeFrame()
    {
        GR_Batch_Flush();
        repeat = GR_GetTextureRepeat();
        GR_SetTextureRepeat(true);
    }
    ~ShapeFrame()
    {
        GR_Batch_Flush();
        GR_SetTextureRepeat(repeat);
    }
};

int32_t ClampSteps(int32_t steps) { return steps < 3 ? 3 : (steps > 128 ? 128 : steps); }

struct Longitudes
{
    float c[129], s[129];
    explicit Longitudes(int32_t steps)
    {
        const float pi = 3.1415927f;
        for (int32_t j = 0; j <= steps; ++j)
        {
            const float a = static_cast<float>(j) * 2.0f * pi / static_cast<float>(steps);
            c[j] = std::cos(a);
            s[j] = std::sin(a);
        }
    }
};

void N(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    GR_Primitive3D_AddVertexNormalTexture(x, y, z, nx, ny, nz, u, v);
}

// A fan closing the cylinder or cone at z, rim from steps down to 0, normal (0, 0, -1).
void BaseFan(int64_t texture, const Longitudes& l, int32_t steps, float cx, float cy, float rx, float ry, float z)
{
    GR_Primitive3D_Begin(GR_PRIM_TRIANGLEFAN, texture);
    N(cx, cy, z, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    for (int32_t k = steps; k >= 0; --k)
        N(cx + l.c[k] * rx, cy + l.s[k] * ry, z, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    GR_Primitive3D_End();
}
} // namespace

void GR_Primitive3D_Begin(int32_t kind, int64_t texture)
{
    s_b.count = 0;
    s_b.kind = kind;
    s_b.capacity = CapacityOf(kind);
    s_b.texture = -1;
    s_b.mapped = false;
    const GR_TextureValue value = GR_Texture_ResolveValue(texture);
    if (value.kind == GR_TextureValueKind::Id)
    {
        s_b.texture = value.id;
    }
    else if (value.kind == GR_TextureValueKind::Entry && value.entry)
    {
        s_b.texture = value.id;
        if (const CTexture* page = GR_Texture_GetEntry(value.id))
        {
            s_b.mapped = true;
            s_b.areaX = static_cast<float>(value.entry->x);
            s_b.areaY = static_cast<float>(value.entry->y);
            s_b.areaWidth = static_cast<float>(value.entry->cropWidth);
            s_b.areaHeight = static_cast<float>(value.entry->cropHeight);
            s_b.reciprocalWidth = page->reciprocalWidth;
            s_b.reciprocalHeight = page->reciprocalHeight;
        }
    }
}

void GR_Primitive3D_End()
{
    if (s_b.kind < 1 || s_b.kind > 6 || s_b.count <= 0) return;
    // Lists go out as whole primitives only: a dangling vertex would pair with the first vertices
    // of the next list of the same kind in the batch (or in a model's recorded list). The buffer
    // keeps every vertex, so vertices added after this end still complete the primitive.
    int32_t n = s_b.count;
    if (s_b.kind == GR_PRIM_LINELIST)
        n -= n % 2;
    else if (s_b.kind == GR_PRIM_TRIANGLELIST)
        n -= n % 3;
    if (n <= 0) return;
    if (g_RecordingBatch)
    {
        RecorderBatch_AddPrimitive(s_b.kind, n, s_b.vertices);
        return;
    }
    DeviceTexture* texture = s_b.texture >= 0 ? GR_Texture_Get(s_b.texture) : nullptr;
    void* out = GR_Batch_Reserve(s_b.kind, texture, GR_FORMAT_NORMAL, n);
    if (out) std::memcpy(out, s_b.vertices, static_cast<size_t>(n) * sizeof(RecorderVertex));
}

void GR_Primitive3D_AddVertex(float x, float y, float z)
{
    Add(x, y, z, 0.0f, 0.0f, 0.0f, DrawColour(), 0.0f, 0.0f);
}

void GR_Primitive3D_AddVertexColour(float x, float y, float z, int32_t colour, float alpha)
{
    Add(x, y, z, 0.0f, 0.0f, 0.0f, GivenColour(colour, alpha), 0.0f, 0.0f);
}

void GR_Primitive3D_AddVertexTexture(float x, float y, float z, float u, float v)
{
    AddMapped(x, y, z, 0.0f, 0.0f, 0.0f, DrawColour(), u, v);
}

void GR_Primitive3D_AddVertexTextureColour(float x, float y, float z, float u, float v, int32_t colour, float alpha)
{
    AddMapped(x, y, z, 0.0f, 0.0f, 0.0f, GivenColour(colour, alpha), u, v);
}

void GR_Primitive3D_AddVertexNormal(float x, float y, float z, float nx, float ny, float nz)
{
    Add(x, y, z, nx, ny, nz, DrawColour(), 0.0f, 0.0f);
}

void GR_Primitive3D_AddVertexNormalColour(float x, float y, float z, float nx, float ny, float nz, int32_t colour,
                                          float alpha)
{
    Add(x, y, z, nx, ny, nz, GivenColour(colour, alpha), 0.0f, 0.0f);
}

void GR_Primitive3D_AddVertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    AddMapped(x, y, z, nx, ny, nz, DrawColour(), u, v);
}

void GR_Primitive3D_AddVertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u,
                                                 float v, int32_t colour, float alpha)
{
    AddMapped(x, y, z, nx, ny, nz, GivenColour(colour, alpha), u, v);
}

int32_t GR_Primitive3D_Count() { return s_b.count; }
int32_t GR_Primitive3D_Kind() { return s_b.kind; }

void GR_Primitive3D_Reset() { s_b = Builder{}; }

// ---- Shapes -----------------------------------------------------------------------------------

void GR_Draw3D_Block(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v)
{
    ShapeFrame frame;
    GR_Primitive3D_Begin(GR_PRIM_TRIANGLELIST, texture);
    struct P
    {
        float x, y, z, u, v;
    };
    struct Face
    {
        float nx, ny, nz;
        P p[6];
    };
    const Face faces[6] = {
        {0, 0, -1, {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z1, h, v}, {x2, y2, z1, h, v}, {x2, y1, z1, h, 0}, {x1, y1, z1, 0, 0}}},
        {0, 0, 1, {{x1, y1, z2, 0, 0}, {x2, y1, z2, h, 0}, {x2, y2, z2, h, v}, {x2, y2, z2, h, v}, {x1, y2, z2, 0, v}, {x1, y1, z2, 0, 0}}},
        {0, 1, 0, {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, v}, {x2, y2, z2, h, v}, {x2, y2, z2, h, v}, {x2, y2, z1, h, 0}, {x1, y2, z1, 0, 0}}},
        {1, 0, 0, {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, v}, {x2, y1, z2, h, v}, {x2, y1, z2, h, v}, {x2, y1, z1, h, 0}, {x2, y2, z1, 0, 0}}},
        {0, -1, 0, {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, v}, {x1, y1, z2, h, v}, {x1, y1, z2, h, v}, {x1, y1, z1, h, 0}, {x2, y1, z1, 0, 0}}},
        {-1, 0, 0, {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, v}, {x1, y2, z2, h, v}, {x1, y2, z2, h, v}, {x1, y2, z1, h, 0}, {x1, y1, z1, 0, 0}}},
    };
    // The 36 vertices go straight into the buffer, which holds them without a cut.
    const uint32_t colour = DrawColour();
    for (const Face& f : faces)
        for (const P& p : f.p)
        {
            float u = p.u, vv = p.v;
            Map(u, vv);
            s_b.vertices[s_b.count++] = RecorderVertex{p.x, p.y, p.z, f.nx, f.ny, f.nz, colour, u, vv};
        }
    GR_Primitive3D_End();
}

void GR_Draw3D_Floor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v)
{
    const float len = std::sqrt((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
    if (len == 0.0f) return;
    ShapeFrame frame;
    const float nx = -(z2 - z1) / len, nz = (x2 - x1) / len;
    GR_Primitive3D_Begin(GR_PRIM_TRIANGLEFAN, texture);
    N(x1, y1, z1, nx, 0.0f, nz, 0.0f, 0.0f);
    N(x1, y2, z1, nx, 0.0f, nz, 0.0f, v);
    N(x2, y2, z2, nx, 0.0f, nz, h, v);
    N(x2, y1, z2, nx, 0.0f, nz, h, 0.0f);
    GR_Primitive3D_End();
}

void GR_Draw3D_Wall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v)
{
    const float len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (len == 0.0f) return;
    ShapeFrame frame;
    const float nx = (y2 - y1) / len, ny = -(x2 - x1) / len;
    GR_Primitive3D_Begin(GR_PRIM_TRIANGLEFAN, texture);
    N(x1, y1, z1, nx, ny, 0.0f, 0.0f, 0.0f);
    N(x2, y2, z1, nx, ny, 0.0f, h, 0.0f);
    N(x2, y2, z2, nx, ny, 0.0f, h, v);
    N(x1, y1, z2, nx, ny, 0.0f, 0.0f, v);
    GR_Primitive3D_End();
}

void GR_Draw3D_Cylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h,
                        float v, bool closed, int32_t steps)
{
    ShapeFrame frame;
    steps = ClampSteps(steps);
    const Longitudes l(steps);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    if (closed)
    {
        GR_Primitive3D_Begin(GR_PRIM_TRIANGLEFAN, texture);
        N(cx, cy, z2, 0.0f, 0.0f, 1.0f, 0.0f, v);
        for (int32_t k = 0; k <= steps; ++k)
            N(cx + l.c[k] * rx, cy + l.s[k] * ry, z2, 0.0f, 0.0f, 1.0f, 0.0f, v);
        GR_Primitive3D_End();
    }
    GR_Primitive3D_Begin(GR_PRIM_TRIANGLESTRIP, texture);
    for (int32_t k = 0; k <= steps; ++k)
    {
        const float px = cx + l.c[k] * rx, py = cy + l.s[k] * ry;
        const float u = static_cast<float>(k) * h / static_cast<float>(steps);
        N(px, py, z2, l.c[k], l.s[k], 0.0f, u, v);
        N(px, py, z1, l.c[k], l.s[k], 0.0f, u, 0.0f);
    }
    GR_Primitive3D_End();
    if (closed) BaseFan(texture, l, steps, cx, cy, rx, ry, z1);
}

void GR_Draw3D_Cone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                    bool closed, int32_t steps)
{
    ShapeFrame frame;
    steps = ClampSteps(steps);
    const Longitudes l(steps);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    GR_Primitive3D_Begin(GR_PRIM_TRIANGLESTRIP, texture);
    for (int32_t k = 0; k <= steps; ++k)
    {
        const float u = static_cast<float>(k) * h / static_cast<float>(steps);
        N(cx, cy, z2, 0.0f, 0.0f, 1.0f, u, v);
        N(cx + l.c[k] * rx, cy + l.s[k] * ry, z1, l.c[k], l.s[k], 0.0f, u, 0.0f);
    }
    GR_Primitive3D_End();
    if (closed) BaseFan(texture, l, steps, cx, cy, rx, ry, z1);
}

void GR_Draw3D_Ellipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h,
                         float v, int32_t steps)
{
    ShapeFrame frame;
    steps = ClampSteps(steps);
    const Longitudes l(steps);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, cz = (z1 + z2) / 2;
    const float rx = (x2 - x1) / 2, ry = (y2 - y1) / 2, rz = (z2 - z1) / 2;
    const int32_t rings = steps / 2;
    const float pi = 3.1415927f;
    for (int32_t i = 0; i < rings; ++i)
    {
        const float a0 = static_cast<float>(i) * pi / static_cast<float>(rings);
        const float a1 = static_cast<float>(i + 1) * pi / static_cast<float>(rings);
        const float s0 = std::sin(a0), c0 = std::cos(a0), s1 = std::sin(a1), c1 = std::cos(a1);
        GR_Primitive3D_Begin(GR_PRIM_TRIANGLESTRIP, texture);
        for (int32_t k = 0; k <= steps; ++k)
        {
            const float u = static_cast<float>(k) * h / static_cast<float>(steps);
            N(cx + rx * s0 * l.c[k], cy + ry * s0 * l.s[k], cz + rz * c0, s0 * l.c[k], s0 * l.s[k], c0, u,
              static_cast<float>(i) * v / static_cast<float>(rings));
            N(cx + rx * s1 * l.c[k], cy + ry * s1 * l.s[k], cz + rz * c1, s1 * l.c[k], s1 * l.s[k], c1, u,
              static_cast<float>(i + 1) * v / static_cast<float>(rings));
        }
        GR_Primitive3D_End();
    }
}
