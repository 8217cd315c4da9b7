// Graphics_Primitive: the draw colour and alpha, the circle tables, the untextured shapes and
// the recorder of user primitives.
#include "Files/Graphics/Graphics_Primitive.h"

#include <cmath>
#include <cstring>

#include "Files/Graphics/Graphics_Colour.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Path/Path_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Support/Support_Error.h"

namespace
{
// Most shape corners get this offset just before they are written. The filled rectangle leaves it
// off its top-left corner, and vertices of user primitives are stored without it.
constexpr float OX = GR_PRIMITIVE_OFFSET_X;
constexpr float OY = GR_PRIMITIVE_OFFSET_Y;

// ---- State -----------------------------------------------------------------------------------

uint32_t s_drawColour = 0xFF000000u; // black, alpha 255
// Held apart from the colour word so that GR_SetDrawColour can change the colour and keep the
// current alpha.
int32_t s_alphaByte = 255;

int32_t s_precision = 0; // 0 until the tables are first built
// One entry more than the largest precision: index n repeats the angle of index 0, so loops can
// read i + 1 or close a curve without wrapping.
float s_cos[GR_CIRCLE_PRECISION_MAX + 1];
float s_sin[GR_CIRCLE_PRECISION_MAX + 1];

// The page area texture coordinates map into while a page entry is the list's texture.
struct PageArea
{
    // Position and size are in page pixels; the reciprocals turn the mapped pixel position into a
    // 0..1 page coordinate.
    float sourceX, sourceY;
    float targetWidth, targetHeight;
    float reciprocalWidth, reciprocalHeight; // of the page's stored size
};

// The single list being recorded. GR_Primitive_BeginWith restarts it, AddVertex fills it, and
// GR_Primitive_End copies it into the batch.
struct PrimitiveList
{
    int32_t kind = 0;
    int32_t texture = -1; // texture id, -1 none
    bool hasArea = false;
    PageArea area{};
    int32_t count = 0;
    GR_VertexTextured vertices[GR_PRIMITIVE_MAX_VERTICES];
};
PrimitiveList s_list;

// Shapes may be drawn before any precision is set, so everything that reads the tables calls this
// first; a precision of 0 means they hold nothing yet.
void EnsureTables()
{
    if (s_precision == 0) GR_SetCirclePrecision(GR_CIRCLE_PRECISION_START);
}

// ---- Writing into the batch -----------------------------------------------------------------

DeviceTexture* WhiteTexture()
{
    return GR_Texture_Get(GR_GetWhiteTexture());
}

// Space for count vertices of the colour-only format in the batch. Callers write every vertex they
// reserve, so count must match exactly what follows.
GR_VertexColour* ReserveColour(int32_t kind, int32_t count)
{
    return static_cast<GR_VertexColour*>(GR_Batch_Reserve(kind, WhiteTexture(), GR_FORMAT_COLOUR, count));
}

GR_VertexTextured* ReserveTextured(int32_t kind, int32_t count)
{
    return static_cast<GR_VertexTextured*>(GR_Batch_Reserve(kind, WhiteTexture(), GR_FORMAT_TEXTURED, count));
}

// Untextured vertices of the 24-byte format: u and v sample the white texture anywhere.
GR_VertexTextured Textured(float x, float y, float z, uint32_t colour)
{
    return GR_VertexTextured{0.0f, 0.0f, colour, x, y, z};
}

// True for 3 and -2, false for 3.25 and for not-a-number.
bool IsWhole(float v)
{
    return std::floor(v) == v;
}

void Swap(float& a, float& b)
{
    float t = a;
    a = b;
    b = t;
}

// The rectangle's filled form or its outline with the corner points, all in one colour.
void RectangleCore(float x1, float y1, float x2, float y2, uint32_t colour, bool outline)
{
    // Sorted first, because the filled form adds the offset to the right and bottom edges only:
    // (10, 10)-(5, 5) is handled as (5, 5)-(10, 10).
    if (x1 > x2) Swap(x1, x2);
    if (y1 > y2) Swap(y1, y2);
    const float z = GR_GetDrawDepth();
    if (!outline)
    {
        // The top-left corner without the offset and the bottom-right with it: both edge
        // pixels are covered.
        const float r = x2 + OX, b = y2 + OY;
        // Two triangles that share the diagonal from top-left to bottom-right; a triangle list has
        // no shared vertices, so both diagonal corners are written twice.
        GR_VertexTextured* v = ReserveTextured(GR_PRIM_TRIANGLELIST, 6);
        v[0] = Textured(x1, y1, z, colour);
        v[1] = Textured(r, y1, z, colour);
        v[2] = Textured(r, b, z, colour);
        v[3] = Textured(r, b, z, colour);
        v[4] = Textured(x1, b, z, colour);
        v[5] = Textured(x1, y1, z, colour);
        return;
    }
    // The outline moves all four corners by the offset, unlike the filled form. Its strip takes
    // five vertices because the last must return to the first corner.
    const float l = x1 + OX, t = y1 + OY, r = x2 + OX, b = y2 + OY;
    GR_VertexTextured* v = ReserveTextured(GR_PRIM_LINESTRIP, 5);
    v[0] = Textured(l, t, z, colour);
    v[1] = Textured(r, t, z, colour);
    v[2] = Textured(r, b, z, colour);
    v[3] = Textured(l, b, z, colour);
    v[4] = Textured(l, t, z, colour);
    // Line strips can leave the far corner pixels unlit; the corners are drawn as points too.
    GR_VertexTextured* p = ReserveTextured(GR_PRIM_POINTLIST, 4);
    p[0] = Textured(l, t, z, colour);
    p[1] = Textured(r, t, z, colour);
    p[2] = Textured(r, b, z, colour);
    p[3] = Textured(l, b, z, colour);
}

// Colours are whole vertex words (alpha on top).
void RectangleColourCore(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         bool outline)
{
    // The offset goes onto the second corner before sorting. The colours are not swapped with the
    // coordinates: c1 lands on the smaller x and y, then c2, c3 and c4 follow clockwise on screen,
    // whichever way round the corners were given.
    float right = x2 + OX, bottom = y2 + OY;
    if (x1 > right) Swap(x1, right);
    if (y1 > bottom) Swap(y1, bottom);
    // An edge exactly on a whole coordinate is moved out a little: 20 becomes 20.01, while 20.5
    // stays.
    if (IsWhole(right)) right += 0.01f;
    if (IsWhole(bottom)) bottom += 0.01f;
    const float z = GR_GetDrawDepth();
    // The same five vertices serve both forms. In the strip the fifth closes the outline; in the
    // fan it repeats the first, so the third triangle has no area.
    GR_VertexTextured* v = ReserveTextured(outline ? GR_PRIM_LINESTRIP : GR_PRIM_TRIANGLEFAN, 5);
    v[0] = Textured(x1, y1, z, c1);
    v[1] = Textured(right, y1, z, c2);
    v[2] = Textured(right, bottom, z, c3);
    v[3] = Textured(x1, bottom, z, c4);
    v[4] = Textured(x1, y1, z, c1);
}

// Corners are used in the order given, with no sorting. The outline adds a fourth vertex equal to
// the first to draw the closing side.
void TriangleCore(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
                  bool outline)
{
    const float z = GR_GetDrawDepth();
    GR_VertexTextured* v = ReserveTextured(outline ? GR_PRIM_LINESTRIP : GR_PRIM_TRIANGLELIST, outline ? 4 : 3);
    v[0] = Textured(x1 + OX, y1 + OY, z, c1);
    v[1] = Textured(x2 + OX, y2 + OY, z, c2);
    v[2] = Textured(x3 + OX, y3 + OY, z, c3);
    if (outline) v[3] = v[0];
}

// Fits the ellipse into the box of the two corners. Midpoint and absolute half-sizes make the
// corner order irrelevant: offset aside, (0, 0)-(10, 6) and (10, 6)-(0, 0) both give centre (5, 3)
// and radii 5 and 3. The outline uses only the edge colour.
void EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline)
{
    EnsureTables();
    x1 += OX;
    x2 += OX;
    y1 += OY;
    y2 += OY;
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const float rx = std::fabs(x1 - x2) / 2.0f, ry = std::fabs(y1 - y2) / 2.0f;
    const float z = GR_GetDrawDepth();
    const int32_t n = s_precision;
    if (outline)
    {
        // n segments need n + 1 points; the last table entry brings the strip back to its start.
        GR_VertexColour* v = ReserveColour(GR_PRIM_LINESTRIP, n + 1);
        for (int32_t i = 0; i <= n; ++i)
            v[i] = GR_VertexColour{s_cos[i] * rx + cx, s_sin[i] * ry + cy, z, edge};
        return;
    }
    // One triangle per table step, from the centre to two neighbouring rim points: a precision of
    // 24 takes 72 vertices.
    GR_VertexColour* v = ReserveColour(GR_PRIM_TRIANGLELIST, 3 * n);
    for (int32_t i = 0; i < n; ++i)
    {
        v[3 * i] = GR_VertexColour{cx, cy, z, centre};
        v[3 * i + 1] = GR_VertexColour{s_cos[i] * rx + cx, s_sin[i] * ry + cy, z, edge};
        v[3 * i + 2] = GR_VertexColour{s_cos[i + 1] * rx + cx, s_sin[i + 1] * ry + cy, z, edge};
    }
}

// A rectangle whose corners are quarter ellipses; rx and ry are the full width and height of that
// ellipse, not its radii. The rim is built from the circle tables, one quarter of them per corner.
void RoundRectCore(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
                   bool outline)
{
    EnsureTables();
    // Corners sorted; a whole right or bottom edge moves out by 0.01.
    if (x1 > x2) Swap(x1, x2);
    if (y1 > y2) Swap(y1, y2);
    if (IsWhole(x2)) x2 += 0.01f;
    if (IsWhole(y2)) y2 += 0.01f;
    x1 += OX;
    x2 += OX;
    y1 += OY;
    y2 += OY;
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const float w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    // Limiting the corner ellipse to the rectangle keeps ax and ay from going negative. With a
    // width of 20 and rx of 30, rx becomes 20, hx 10 and ax 0, so the left and right arcs meet in
    // the middle.
    if (rx > w) rx = w;
    if (ry > h) ry = h;
    const float hx = rx / 2.0f, hy = ry / 2.0f;
    // Distance from the middle to the arc centres. For a width of 100 and rx of 20, hx is 10 and
    // ax 40, so an arc reaches 40 + 10 = 50, exactly the edge.
    const float ax = w / 2.0f - hx, ay = h / 2.0f - hy;
    // The quarter is exact because GR_SetCirclePrecision keeps n a multiple of 4.
    const int32_t n = s_precision, q = n / 4;
    // Arc centres in table order: bottom-right, bottom-left, top-left, top-right.
    const float arcX[4] = {cx + ax, cx - ax, cx - ax, cx + ax};
    const float arcY[4] = {cy + ay, cy + ay, cy - ay, cy - ay};
    const float z = GR_GetDrawDepth();
    // Four arcs of q + 1 points make n + 4, plus vertex 0 and the closing vertex. For n = 24 that
    // is 4 x 7 + 2 = 30.
    GR_VertexTextured* v = ReserveTextured(outline ? GR_PRIM_LINESTRIP : GR_PRIM_TRIANGLEFAN, n + 6);
    // Vertex 0 is skipped until the rim exists, since the outline form copies it from the first
    // rim point.
    int32_t k = 1;
    for (int32_t arc = 0; arc < 4; ++arc)
        for (int32_t i = arc * q; i <= (arc + 1) * q; ++i)
            v[k++] = Textured(arcX[arc] + s_cos[i] * hx, arcY[arc] + s_sin[i] * hy, z, edge);
    v[k] = v[1]; // closes the rim
    // A fan needs the centre here. An outline must not run through the centre, so its strip begins
    // with a segment of no length instead.
    v[0] = outline ? v[1] : Textured(cx, cy, z, centre);
}

// Draws the line as a four-cornered fan, each end moved half the width to both sides at right
// angles. From (0, 0) to (10, 0) with width 4, dx is 0 and dy is 2, giving corners at y = 2 and y
// = -2, offset aside.
void LineWidthCore(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2)
{
    x1 += OX;
    y1 += OY;
    x2 += OX;
    y2 += OY;
    const float l = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A line without length has no direction; leaving here avoids dividing by zero and reserves
    // nothing.
    if (l == 0.0f) return;
    const float half = width * 0.5f;
    const float dx = half * (y2 - y1) / l, dy = half * (x2 - x1) / l;
    const float z = GR_GetDrawDepth();
    GR_VertexColour* v = ReserveColour(GR_PRIM_TRIANGLEFAN, 4);
    v[0] = GR_VertexColour{x1 - dx, y1 + dy, z, c1};
    v[1] = GR_VertexColour{x2 - dx, y2 + dy, z, c2};
    v[2] = GR_VertexColour{x2 + dx, y2 - dy, z, c2};
    v[3] = GR_VertexColour{x1 + dx, y1 - dy, z, c1};
}

// The primitives of a list of n vertices of the kind (0 for an unknown kind).
int32_t PrimitiveCount(int32_t kind, int32_t n)
{
    // The result can be negative, such as -1 for an empty line strip or a fan of one vertex, so
    // callers must test for <= 0 and not for 0.
    switch (kind)
    {
    case GR_PRIM_POINTLIST: return n;
    case GR_PRIM_LINELIST: return n / 2;
    case GR_PRIM_LINESTRIP: return n - 1;
    case GR_PRIM_TRIANGLELIST: return n / 3;
    case GR_PRIM_TRIANGLESTRIP:
    case GR_PRIM_TRIANGLEFAN: return n - 2;
    default: return 0;
    }
}

void AddVertex(float x, float y, float u, float v, uint32_t colour, bool mapUV)
{
    // Vertices beyond the capacity are dropped silently; those already recorded stay.
    if (s_list.count >= GR_PRIMITIVE_MAX_VERTICES) return;
    if (mapUV && s_list.hasArea)
    {
        const PageArea& a = s_list.area;
        // From the entry's own 0..1 range to the page's. With u = 0.5, an area 64 wide starting at
        // 128 and a page 256 wide: (32 + 128) / 256 = 0.625.
        u = (u * a.targetWidth + a.sourceX) * a.reciprocalWidth;
        v = (v * a.targetHeight + a.sourceY) * a.reciprocalHeight;
    }
    // The depth is fixed when the vertex is added, so a depth change before GR_Primitive_End does
    // not move vertices already recorded.
    s_list.vertices[s_list.count++] = GR_VertexTextured{u, v, colour, x, y, GR_GetDrawDepth()};
}

// Recorded vertices with their own colour also bring their own alpha; the current draw alpha plays
// no part.
uint32_t VertexColour(int32_t colour, float alpha)
{
    return Colour_WithAlpha(colour, Colour_AlphaToByte(alpha));
}

uint32_t PathColour()
{
    return GR_GetDrawColour();
}

float DrawAlpha()
{
    return static_cast<float>(GR_GetDrawAlpha());
}
} // namespace

// ---- Draw colour and alpha -------------------------------------------------------------------

void GR_SetDrawColour(int32_t colour)
{
    s_drawColour = Colour_WithAlpha(colour, s_alphaByte);
}

// Takes a finished vertex word as it is and reads the alpha back from its top byte, so that a
// later GR_SetDrawColour keeps this alpha.
void GR_SetDrawColourWord(uint32_t word)
{
    s_drawColour = word;
    s_alphaByte = static_cast<int32_t>(word >> 24);
}

void GR_SetDrawAlpha(float alpha)
{
    s_alphaByte = Colour_AlphaToByte(alpha);
    s_drawColour = Colour_WithAlpha(static_cast<int32_t>(s_drawColour), s_alphaByte);
}

uint32_t GR_GetDrawColour() { return s_drawColour; }
// The alpha is stored as a byte, so the value read back is a multiple of 1/255 and can differ
// slightly from the one set.
double GR_GetDrawAlpha() { return static_cast<double>(s_alphaByte) / 255.0; }
int32_t GR_GetDrawAlphaByte() { return s_alphaByte; }

uint32_t GR_ColourWithAlpha(int32_t colour, double alpha)
{
    // Truncated, not rounded: 0.5 gives 127.5 and so 127. Results of 256 or more become 255 and
    // negative ones 0.
    const double scaled = std::trunc(alpha * 255.0);
    int32_t a = 0;
    if (scaled >= 256.0)
        a = 0xFF;
    else if (scaled >= 0.0)
        a = static_cast<int32_t>(scaled); // not-a-number fails both tests and gives 0
    return Colour_WithAlpha(colour, a);
}

// The shapes with per-corner colours go through here: their colours carry no alpha, so the current
// draw alpha applies to every corner.
uint32_t GR_ColourWithDrawAlpha(int32_t colour)
{
    return Colour_WithAlpha(colour, s_alphaByte);
}

int32_t Colour_MakeRGB(int32_t r, int32_t g, int32_t b)
{
    // Each part wraps to its low 8 bits instead of being limited: 256 counts as 0 and -1 as 255.
    return (r & 0xFF) + (g & 0xFF) * 256 + (b & 0xFF) * 65536;
}

// ---- Circle tables ---------------------------------------------------------------------------

void GR_SetCirclePrecision(int32_t n)
{
    if (n < GR_CIRCLE_PRECISION_MIN) n = GR_CIRCLE_PRECISION_MIN;
    if (n > GR_CIRCLE_PRECISION_MAX) n = GR_CIRCLE_PRECISION_MAX;
    // Rounded down to a multiple of 4, as 30 to 28, because RoundRectCore gives each corner
    // exactly a quarter of the steps.
    n -= n % 4;
    s_precision = n;
    const double step = 2.0 * M_PI / n;
    for (int32_t i = 0; i <= n; ++i)
    {
        s_cos[i] = static_cast<float>(std::cos(step * i));
        s_sin[i] = static_cast<float>(std::sin(step * i));
    }
}

// Builds the tables first, so the caller gets the precision in use and not the 0 that marks them
// unbuilt.
int32_t GR_GetCirclePrecision()
{
    EnsureTables();
    return s_precision;
}

void GR_InitPrimitives()
{
    GR_SetCirclePrecision(GR_CIRCLE_PRECISION_START);
}

float GR_CircleCos(int32_t i)
{
    EnsureTables();
    // Index s_precision itself is valid and repeats the starting angle; anything outside gives 0
    // instead of reading beyond the built entries.
    return i >= 0 && i <= s_precision ? s_cos[i] : 0.0f;
}

float GR_CircleSin(int32_t i)
{
    EnsureTables();
    return i >= 0 && i <= s_precision ? s_sin[i] : 0.0f;
}

// ---- Clearing --------------------------------------------------------------------------------

void GR_Clear(uint32_t colour)
{
    // Shapes still waiting in the batch were drawn before the clear; sent later, they would appear
    // on top of it.
    GR_Batch_Flush();
    GR_D3D_Clear(colour, 1.0f, 0, 7);
}

void GR_ClearAlpha(int32_t colour, float alpha)
{
    GR_Clear(Colour_WithAlpha(colour, Colour_AlphaToByte(alpha)));
}

// ---- Shapes ----------------------------------------------------------------------------------

void GR_Draw_Point(float x, float y)
{
    GR_VertexColour* v = ReserveColour(GR_PRIM_POINTLIST, 1);
    v[0] = GR_VertexColour{x + OX, y + OY, GR_GetDrawDepth(), s_drawColour};
}

void GR_Draw_PointColour(float x, float y, int32_t colour)
{
    GR_VertexColour* v = ReserveColour(GR_PRIM_POINTLIST, 1);
    v[0] = GR_VertexColour{x + OX, y + OY, GR_GetDrawDepth(), GR_ColourWithDrawAlpha(colour)};
}

void GR_Draw_Line(float x1, float y1, float x2, float y2)
{
    const float z = GR_GetDrawDepth();
    GR_VertexColour* v = ReserveColour(GR_PRIM_LINELIST, 2);
    v[0] = GR_VertexColour{x1 + OX, y1 + OY, z, s_drawColour};
    v[1] = GR_VertexColour{x2 + OX, y2 + OY, z, s_drawColour};
}

void GR_Draw_LineColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2)
{
    const float z = GR_GetDrawDepth();
    GR_VertexColour* v = ReserveColour(GR_PRIM_LINELIST, 2);
    v[0] = GR_VertexColour{x1 + OX, y1 + OY, z, GR_ColourWithDrawAlpha(c1)};
    v[1] = GR_VertexColour{x2 + OX, y2 + OY, z, GR_ColourWithDrawAlpha(c2)};
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width)
{
    LineWidthCore(x1, y1, x2, y2, width, s_drawColour, s_drawColour);
}

void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, int32_t c1, int32_t c2)
{
    LineWidthCore(x1, y1, x2, y2, width, GR_ColourWithDrawAlpha(c1), GR_ColourWithDrawAlpha(c2));
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline)
{
    RectangleCore(x1, y1, x2, y2, s_drawColour, outline);
}

void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                             bool outline)
{
    RectangleColourCore(x1, y1, x2, y2, GR_ColourWithDrawAlpha(c1), GR_ColourWithDrawAlpha(c2),
                        GR_ColourWithDrawAlpha(c3), GR_ColourWithDrawAlpha(c4), outline);
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline)
{
    TriangleCore(x1, y1, x2, y2, x3, y3, s_drawColour, s_drawColour, s_drawColour, outline);
}

void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t c1, int32_t c2,
                            int32_t c3, bool outline)
{
    TriangleCore(x1, y1, x2, y2, x3, y3, GR_ColourWithDrawAlpha(c1), GR_ColourWithDrawAlpha(c2),
                 GR_ColourWithDrawAlpha(c3), outline);
}

// Passed on as the circle's bounding box; a negative radius draws the same circle, since
// EllipseCore takes absolute sizes.
void GR_Draw_Circle(float x, float y, float r, bool outline)
{
    EllipseCore(x - r, y - r, x + r, y + r, s_drawColour, s_drawColour, outline);
}

void GR_Draw_CircleColour(float x, float y, float r, int32_t centre, int32_t edge, bool outline)
{
    EllipseCore(x - r, y - r, x + r, y + r, GR_ColourWithDrawAlpha(centre), GR_ColourWithDrawAlpha(edge), outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline)
{
    EllipseCore(x1, y1, x2, y2, s_drawColour, s_drawColour, outline);
}

void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t centre, int32_t edge, bool outline)
{
    EllipseCore(x1, y1, x2, y2, GR_ColourWithDrawAlpha(centre), GR_ColourWithDrawAlpha(edge), outline);
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline)
{
    RoundRectCore(x1, y1, x2, y2, rx, ry, s_drawColour, s_drawColour, outline);
}

void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float rx, float ry, int32_t centre, int32_t edge,
                             bool outline)
{
    RoundRectCore(x1, y1, x2, y2, rx, ry, GR_ColourWithDrawAlpha(centre), GR_ColourWithDrawAlpha(edge), outline);
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    const float l = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (l == 0.0f) return;
    GR_Draw_Line(x1, y1, x2, y2);
    // The head is never longer than the line. For (0, 0) to (10, 0) and size 3, a is 3 and b is 0:
    // the tip is at (10, 0) and the base at (7, 1) and (7, -1), offset aside.
    const float s = size < l ? size : l;
    const float a = (x2 - x1) * s / l, b = (y2 - y1) * s / l;
    const float z = GR_GetDrawDepth();
    GR_VertexTextured* v = ReserveTextured(GR_PRIM_TRIANGLELIST, 3);
    v[0] = Textured(x2 - a - b / 3.0f + OX, y2 - b + a / 3.0f + OY, z, s_drawColour);
    v[1] = Textured(x2 + OX, y2 + OY, z, s_drawColour);
    v[2] = Textured(x2 - a + b / 3.0f + OX, y2 - b - a / 3.0f + OY, z, s_drawColour);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up)
{
    const int32_t light = 0xFFFFFF, dark = 0x808080;
    const int32_t topLeft = up ? light : dark, bottomRight = up ? dark : light;
    // Two triangles split along the diagonal give the light and dark bevel; the face, inset by 2,
    // then covers all but the rim in the current draw colour.
    GR_Draw_TriangleColour(x1, y1, x2, y1, x1, y2, topLeft, topLeft, topLeft, false);
    GR_Draw_TriangleColour(x1, y2, x2, y1, x2, y2, bottomRight, bottomRight, bottomRight, false);
    GR_Draw_Rectangle(x1 + 2.0f, y1 + 2.0f, x2 - 2.0f, y2 - 2.0f, false);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t back, int32_t minColour,
                       int32_t midColour, int32_t maxColour, int32_t direction, bool showBack, bool showBorder)
{
    if (showBack)
    {
        GR_Draw_RectangleColour(x1, y1, x2, y2, back, back, back, back, false);
        if (showBorder) GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    // Not-a-number compares false everywhere: it is treated as 0 and draws no bar.
    if (!(amount > 0.0f)) return;
    if (amount > 100.0f) amount = 100.0f;
    const float w = amount / 100.0f * (x2 - x1), h = amount / 100.0f * (y2 - y1);
    // Picks the edge the bar grows from: 1 right, 2 top, 3 bottom, otherwise left. For x from 0 to
    // 200 and an amount of 25, w is 50: direction 1 fills 150 to 200, the default 0 to 50.
    switch (direction)
    {
    case 1: x1 = x2 - w; break;
    case 2: y2 = y1 + h; break;
    case 3: y1 = y2 - h; break;
    default: x2 = x1 + w; break;
    }
    // Two blends meet at the middle colour: 25 is halfway from minimum to middle, 50 is the middle
    // colour itself, and 75 is halfway from middle to maximum.
    const int32_t colour = amount > 50.0f ? Colour_Merge(midColour, maxColour, (amount - 50.0f) / 50.0f)
                                          : Colour_Merge(minColour, midColour, amount / 50.0f);
    GR_Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, false);
    // x1 to y2 now describe the filled part, so this border surrounds the bar and not the whole
    // box.
    if (showBorder) GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

// ---- User primitives -------------------------------------------------------------------------

void GR_Primitive_Begin(int32_t kind, int64_t texture)
{
    GR_Primitive_BeginWith(kind, GR_Texture_ResolveValue(texture));
}

void GR_Primitive_BeginWith(int32_t kind, const GR_TextureValue& value)
{
    // Everything is reset before the value is examined, so an illegal texture still leaves an
    // empty, untextured list rather than the previous one.
    s_list.count = 0;
    s_list.kind = kind;
    s_list.texture = -1;
    s_list.hasArea = false;
    switch (value.kind)
    {
    case GR_TextureValueKind::None: return;
    case GR_TextureValueKind::Id: s_list.texture = value.id; return;
    case GR_TextureValueKind::Entry:
    {
        // The entry's page becomes the texture and later texture coordinates map into the
        // entry's area of it (by the page's stored size).
        s_list.texture = value.id;
        const CTexture* page = GR_Texture_GetEntry(value.id);
        // Without a page, hasArea stays false and texture coordinates pass through unmapped.
        if (!page) return;
        const TexturePageEntry& e = *value.entry;
        s_list.area = PageArea{static_cast<float>(e.x), static_cast<float>(e.y), static_cast<float>(e.cropWidth),
                               static_cast<float>(e.cropHeight), page->reciprocalWidth, page->reciprocalHeight};
        s_list.hasArea = true;
        return;
    }
    case GR_TextureValueKind::Illegal: break;
    }
    Error_ReportAction("Illegal texture supplied.", true);
}

void GR_Primitive_AddVertex(float x, float y)
{
    // Passes false for mapping, so u and v stay 0 even when the list's texture is a page entry.
    AddVertex(x, y, 0.0f, 0.0f, s_drawColour, false);
}

void GR_Primitive_AddVertexColour(float x, float y, int32_t colour, float alpha)
{
    AddVertex(x, y, 0.0f, 0.0f, VertexColour(colour, alpha), false);
}

void GR_Primitive_AddVertexTexture(float x, float y, float u, float v)
{
    AddVertex(x, y, u, v, s_drawColour, true);
}

void GR_Primitive_AddVertexTextureColour(float x, float y, float u, float v, int32_t colour, float alpha)
{
    AddVertex(x, y, u, v, VertexColour(colour, alpha), true);
}

void GR_Primitive_End()
{
    // Lists go out as whole primitives only: a dangling vertex would draw nothing here, but in
    // the batch it would pair with the first vertices of the next list of the same kind.
    int32_t n = s_list.count;
    // Seven vertices of a line list go out as six, and of a triangle list also as six.
    if (s_list.kind == GR_PRIM_LINELIST)
        n -= n % 2;
    else if (s_list.kind == GR_PRIM_TRIANGLELIST)
        n -= n % 3;
    // Also keeps an empty or unknown list from reserving batch space.
    if (PrimitiveCount(s_list.kind, n) <= 0) return;
    // Looked up now and not at the start: a texture that has gone since then, or the -1 of an
    // untextured list, gives a null texture.
    DeviceTexture* texture = GR_Texture_Exists(s_list.texture) ? GR_Texture_Get(s_list.texture) : nullptr;
    void* v = GR_Batch_Reserve(s_list.kind, texture, GR_FORMAT_TEXTURED, n);
    // The recorded list is left as it is, so the count, kind and texture can still be queried
    // until the next begin or reset.
    std::memcpy(v, s_list.vertices, sizeof(GR_VertexTextured) * static_cast<size_t>(n));
}

int32_t GR_Primitive_Count() { return s_list.count; }
int32_t GR_Primitive_Kind() { return s_list.kind; }
int32_t GR_Primitive_Texture() { return s_list.texture; }

// ---- Pixels ----------------------------------------------------------------------------------

uint32_t GR_ReadPixel(int32_t x, int32_t y)
{
    // Pending shapes must reach the screen first, or the pixel read would not include them.
    GR_Batch_Flush();
    return GR_GetScreenPixel(x, y);
}

// ---- Services and resets ---------------------------------------------------------------------

void GR_ResetDrawState()
{
    s_drawColour = 0xFF000000u;
    s_alphaByte = 255;
    s_list.count = 0;
    s_list.kind = 0;
    s_list.texture = -1;
    s_list.hasArea = false;
}

void GR_Primitives_InstallHooks()
{
    // The reset comes first because it marks the circle tables as unbuilt; the next call then
    // builds them at the starting precision.
    GR_Primitives_Reset();
    GR_InitPrimitives();
    GameHooks.setDrawColour = GR_SetDrawColourWord;
    GameHooks.resetDrawState = GR_ResetDrawState;
    Path_DrawColourSource = PathColour;
    GR_Quad_SetDrawAlphaSource(DrawAlpha);
}

void GR_Primitives_Reset()
{
    GR_ResetDrawState();
    // Drops any precision set earlier: the next use of the tables rebuilds them at
    // GR_CIRCLE_PRECISION_START.
    s_precision = 0;
}
