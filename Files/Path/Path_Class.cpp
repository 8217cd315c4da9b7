// Path_Class: a path resource: defined points, the straight or smooth polyline computed from
// them, its length and traversal time, and positions along it by fraction of the length.
#include "Files/Path/Path_Class.h"

#include <cmath>
#include <cstring>

#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Runner/Runner_Reader.h"
#include "Platform/MemoryManager.h"

namespace
{
const char* const PATH_FILE = "Files\\Path\\Path_Class.cpp";

uint32_t DefaultDrawColour()
{
    return 0xFF000000u; // black, alpha 255
}

// The curve's midpoint and the halves of a control leg, all three components alike.
PathPoint Mid(const PathPoint& a, const PathPoint& b)
{
    return PathPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}
// Evaluates the quadratic curve from a to c with control point b at its halfway parameter, where b
// weighs twice as much as either end. With x values 0, 10 and 0 the result is (0 + 20 + 0) / 4 =
// 5, so the curve is pulled towards b without reaching it.
PathPoint CurveMid(const PathPoint& a, const PathPoint& b, const PathPoint& c)
{
    return PathPoint{(a.x + 2 * b.x + c.x) / 4, (a.y + 2 * b.y + c.y) / 4, (a.speed + 2 * b.speed + c.speed) / 4};
}
// Left squared so callers can compare lengths without a square root.
float LegSquared(const PathPoint& a, const PathPoint& b)
{
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}
} // namespace

// Draw asks this function for the colour once per call and falls back to DefaultDrawColour when
// the pointer is null.
uint32_t (*Path_DrawColourSource)() = DefaultDrawColour;

CPath::CPath() = default;

CPath::~CPath()
{
    MemoryManager::Free(m_points);
    MemoryManager::Free(m_computed);
}

// Grows to exactly the requested capacity and never shrinks. On failure the old array and capacity
// stay in place, so callers must leave m_count alone when this returns false.
bool CPath::GrowPoints(int32_t capacity)
{
    if (capacity <= m_pointCapacity) return true;
    void* grown = MemoryManager::Realloc(m_points, sizeof(PathPoint) * static_cast<size_t>(capacity), PATH_FILE, __LINE__);
    if (!grown) return false;
    m_points = static_cast<PathPoint*>(grown);
    m_pointCapacity = capacity;
    return true;
}

bool CPath::AddComputed(float x, float y, float speed)
{
    if (m_computedCount >= m_computedCapacity)
    {
        int32_t capacity = m_computedCapacity + 10;
        void* grown = MemoryManager::Realloc(m_computed, sizeof(PathComputedPoint) * static_cast<size_t>(capacity),
                                             PATH_FILE, __LINE__);
        if (!grown) return false;
        m_computed = static_cast<PathComputedPoint*>(grown);
        m_computedCapacity = capacity;
    }
    // The distance is only a placeholder here; ComputeLengths fills it in once the whole polyline
    // exists.
    m_computed[m_computedCount++] = PathComputedPoint{x, y, speed, 0};
    return true;
}

// Replaces the path with the one stored at record. The old points are dropped first and m_count is
// set only after every point has been read, so a failed load leaves a path with no points.
bool CPath::Load(const GameDataReader& image, uint64_t record)
{
    Clear();
    int32_t kind = 0, closed = 0, precision = 0;
    uint32_t count = 0;
    // The count is refused above the int32 range, since m_count is signed, and must pass the Table
    // check before it is used as an allocation size.
    if (!image.I32(record + 4, &kind) || !image.I32(record + 8, &closed) || !image.I32(record + 12, &precision) ||
        !image.U32(record + 16, &count) || count > 0x7FFFFFFFu || !image.Table(record + 20, count, 12))
        return false;
    if (count > 0 && !GrowPoints(static_cast<int32_t>(count))) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        PathPoint& p = m_points[i];
        // Points are three packed floats, 12 bytes each, after a 20-byte head: point 2 starts at
        // record + 44. The 64-bit factor keeps the product from wrapping for large counts.
        uint64_t at = record + 20 + 12ull * i;
        if (!image.F32(at, &p.x) || !image.F32(at + 4, &p.y) || !image.F32(at + 8, &p.speed)) return false;
    }
    // Taken as they are: the record's values are not clamped.
    m_count = static_cast<int32_t>(count);
    m_kind = kind;
    m_closed = closed != 0;
    m_precision = precision;
    Compute();
    return true;
}

// Copies only the defined points and settings, then rebuilds the polyline instead of copying it.
// If the points cannot be allocated, the path ends up empty but still takes the source's settings.
void CPath::Assign(const CPath* source)
{
    // Assigning a path to itself must stop here, because the next step zeroes m_count and would
    // lose its points.
    if (!source || source == this) return;
    m_count = 0;
    if (source->m_count > 0 && GrowPoints(source->m_count))
    {
        std::memcpy(m_points, source->m_points, sizeof(PathPoint) * static_cast<size_t>(source->m_count));
        m_count = source->m_count;
    }
    m_kind = source->m_kind;
    m_closed = source->m_closed;
    m_precision = source->m_precision;
    Compute();
}

void CPath::Append(const CPath* other)
{
    if (!other || other->m_count == 0) return;
    int32_t added = other->m_count; // taken before growing: other may be this path
    if (!GrowPoints(m_count + added)) return;
    // other->m_points is read after the growth, so appending a path to itself uses the moved
    // array: 3 points become 6, the second half repeating the first.
    std::memmove(m_points + m_count, other->m_points, sizeof(PathPoint) * static_cast<size_t>(added));
    m_count += added;
    Compute();
}

// Returns the new point's index, or -1 when memory runs out. Each call rebuilds the whole
// polyline, so AddPoints is cheaper for many points because it rebuilds once.
int32_t CPath::AddPoint(float x, float y, float speed)
{
    // Six slots are requested at a time so that adding points singly does not reallocate on every
    // call.
    if (m_count >= m_pointCapacity && !GrowPoints(m_count + 6)) return -1;
    m_points[m_count++] = PathPoint{x, y, speed};
    Compute();
    return m_count - 1;
}

bool CPath::AddPoints(const PathPoint* points, int32_t n)
{
    if (n <= 0) return true;
    if (m_count + n > m_pointCapacity && !GrowPoints(m_count + n)) return false;
    std::memcpy(m_points + m_count, points, sizeof(PathPoint) * static_cast<size_t>(n));
    m_count += n;
    Compute();
    return true;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed)
{
    // An index equal to m_count is valid and appends; the move below then covers zero points.
    if (index < 0 || index > m_count) return;
    if (m_count >= m_pointCapacity && !GrowPoints(m_count + 6)) return;
    // The ranges overlap, hence memmove. With 4 points and index 1, points 1 to 3 move to 2 to 4
    // and slot 1 becomes free.
    std::memmove(m_points + index + 1, m_points + index, sizeof(PathPoint) * static_cast<size_t>(m_count - index));
    m_points[index] = PathPoint{x, y, speed};
    ++m_count;
    Compute();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || index >= m_count) return;
    m_points[index] = PathPoint{x, y, speed};
    Compute();
}

void CPath::DeletePoint(int32_t index)
{
    if (index < 0 || index >= m_count) return;
    std::memmove(m_points + index, m_points + index + 1, sizeof(PathPoint) * static_cast<size_t>(m_count - index - 1));
    --m_count;
    Compute();
}

// Frees both arrays and resets the counts, capacities and totals, so the path can be filled again
// at once. Kind, closed flag and precision are kept.
void CPath::Clear()
{
    MemoryManager::Free(m_points);
    MemoryManager::Free(m_computed);
    m_points = nullptr;
    m_computed = nullptr;
    m_pointCapacity = m_computedCapacity = 0;
    m_count = m_computedCount = 0;
    m_length = m_time = 0;
}

void CPath::SetKind(int32_t kind)
{
    // Any unknown kind becomes straight.
    m_kind = (kind == PATH_KIND_STRAIGHT || kind == PATH_KIND_SMOOTH) ? kind : PATH_KIND_STRAIGHT;
    Compute();
}

void CPath::SetClosed(bool closed)
{
    m_closed = closed;
    Compute();
}

void CPath::SetPrecision(int32_t precision)
{
    // Precision is the recursion depth of Subdivide, and each extra level can double the points
    // per curve: depth 8 gives at most 255.
    m_precision = precision < 0 ? 0 : (precision > 8 ? 8 : precision);
    Compute();
}

void CPath::Shift(float dx, float dy)
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        m_points[i].x += dx;
        m_points[i].y += dy;
    }
    // The polyline holds its own copies of the coordinates, so moving the defined points has no
    // effect on positions until it is rebuilt.
    Compute();
}

// Gives the middle of the bounding box of the defined points, not their average: x values 0, 0 and
// 10 give 5. Flip, Mirror, Rotate and Scale all use it as their fixed point.
void CPath::Centre(float* cx, float* cy) const
{
    *cx = *cy = 0; // no points: the origin
    if (m_count <= 0) return;
    // The box starts at the first point, so points however far out are all inside it.
    float minX = m_points[0].x, minY = m_points[0].y, maxX = minX, maxY = minY;
    for (int32_t i = 1; i < m_count; ++i)
    {
        minX = std::fmin(minX, m_points[i].x);
        maxX = std::fmax(maxX, m_points[i].x);
        minY = std::fmin(minY, m_points[i].y);
        maxY = std::fmax(maxY, m_points[i].y);
    }
    *cx = (minX + maxX) / 2;
    *cy = (minY + maxY) / 2;
}

// Reflects top to bottom about the centre: with y values from 0 to 10 the centre is 5, and a point
// at 2 goes to 8.
void CPath::Flip()
{
    float cx, cy;
    Centre(&cx, &cy);
    for (int32_t i = 0; i < m_count; ++i)
        m_points[i].y = cy - (m_points[i].y - cy);
    Compute();
}

void CPath::Mirror()
{
    float cx, cy;
    Centre(&cx, &cy);
    for (int32_t i = 0; i < m_count; ++i)
        m_points[i].x = cx - (m_points[i].x - cx);
    Compute();
}

void CPath::Rotate(float degrees)
{
    float cx, cy;
    Centre(&cx, &cy);
    float a = degrees * 3.1415927f / 180.0f;
    float c = std::cos(a), s = std::sin(a);
    for (int32_t i = 0; i < m_count; ++i)
    {
        // Both offsets are saved before either coordinate is written, since the new y also needs
        // the old x. At 90 degrees an offset of (10, 0) becomes (0, -10), which is
        // counter-clockwise where y grows downwards.
        float x = m_points[i].x - cx, y = m_points[i].y - cy;
        m_points[i].x = c * x + s * y + cx;
        m_points[i].y = c * y - s * x + cy;
    }
    Compute();
}

void CPath::Scale(float xScale, float yScale)
{
    float cx, cy;
    Centre(&cx, &cy);
    for (int32_t i = 0; i < m_count; ++i)
    {
        m_points[i].x = (m_points[i].x - cx) * xScale + cx;
        m_points[i].y = (m_points[i].y - cy) * yScale + cy;
    }
    Compute();
}

void CPath::Reverse()
{
    if (m_count > 1)
    {
        // Swaps pairs from the ends inwards. With an odd count the last step swaps the middle
        // point with itself, which changes nothing.
        for (int32_t i = 0; i <= (m_count - 1) / 2; ++i)
        {
            PathPoint t = m_points[i];
            m_points[i] = m_points[m_count - 1 - i];
            m_points[m_count - 1 - i] = t;
        }
    }
    Compute();
}

PathPoint CPath::GetPoint(int32_t n) const
{
    // An index out of range gives the origin with speed 1.
    if (n < 0 || n >= m_count) return PathPoint{0, 0, 1};
    return m_points[n];
}

void CPath::ComputeStraight()
{
    m_computedCount = 0;
    for (int32_t i = 0; i < m_count; ++i)
        AddComputed(m_points[i].x, m_points[i].y, m_points[i].speed);
    // A closed path repeats its first point, so the closing side counts towards the length: 3
    // defined points give 4 computed ones.
    if (m_closed && m_count > 0) AddComputed(m_points[0].x, m_points[0].y, m_points[0].speed);
}

// Splits the curve at its midpoint and handles the first half, the midpoint, then the second half,
// so points come out in travel order. The ends a and c are never added here.
void CPath::Subdivide(int32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c)
{
    if (depth <= 0) return;
    PathPoint m = CurveMid(a, b, c);
    // A half is divided further only if its control leg is longer than 4 units (16 squared), so
    // short curves get few points whatever the precision.
    if (LegSquared(a, b) > 16) Subdivide(depth - 1, a, Mid(a, b), m);
    AddComputed(m.x, m.y, m.speed);
    if (LegSquared(b, c) > 16) Subdivide(depth - 1, m, Mid(b, c), c);
}

void CPath::ComputeSmooth()
{
    m_computedCount = 0;
    int32_t n = m_count;
    if (n == 0) return;
    if (!m_closed) AddComputed(m_points[0].x, m_points[0].y, m_points[0].speed);
    // Each curve bends around one defined point. An open path of 4 has curves at points 1 and 2
    // only, while a closed one runs i from 1 to 4 and wraps, the last curve bending around point
    // 0.
    int32_t last = m_closed ? n : n - 2;
    // A precision read from a file is kept as it is, but the curve is never divided deeper
    // than the setter allows: a huge precision with far-apart points would otherwise ask for
    // billions of points.
    int32_t depth = m_precision > 8 ? 8 : m_precision;
    for (int32_t i = 1; i <= last; ++i)
    {
        const PathPoint& prev = m_points[(i - 1) % n];
        const PathPoint& cur = m_points[i % n];
        const PathPoint& next = m_points[(i + 1) % n];
        // Curves run between the midpoints of neighbouring sides, so each one starts where the
        // previous one ended and the line has no gaps. Inner defined points attract the curve but
        // are generally not on it.
        Subdivide(depth, Mid(prev, cur), cur, Mid(cur, next));
    }
    if (m_closed)
    {
        // With precision 0 a closed curve has no points of its own: it starts (and ends) at
        // the first defined point.
        if (m_computedCount == 0) AddComputed(m_points[0].x, m_points[0].y, m_points[0].speed);
        PathComputedPoint first = m_computed[0];
        AddComputed(first.x, first.y, first.speed);
    }
    else
    {
        AddComputed(m_points[n - 1].x, m_points[n - 1].y, m_points[n - 1].speed);
    }
}

void CPath::ComputeLengths()
{
    m_length = 0;
    m_time = 0;
    if (m_computedCount == 0) return;
    m_computed[0].distance = 0;
    for (int32_t i = 1; i < m_computedCount; ++i)
    {
        const PathComputedPoint& a = m_computed[i - 1];
        PathComputedPoint& b = m_computed[i];
        // The differences are taken in double so that squaring large coordinates does not overflow
        // a float.
        double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        float segment = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        m_length += segment;
        b.distance = m_length;
        // A segment of no length takes no time, even between two points of speed 0 (where
        // the quotient would be 0 / 0 and spoil the whole sum).
        if (segment != 0.0f) m_time += segment / ((a.speed + b.speed) * 0.5f / 100.0f);
    }
}

// Rebuilds everything derived from the defined points. Each change to the points, kind, closed
// flag or precision must end here, because GetPosition reads only the computed points and
// m_length. The lengths come last since they measure the finished polyline.
void CPath::Compute()
{
    if (m_kind == PATH_KIND_SMOOTH)
        ComputeSmooth();
    else
        ComputeStraight();
    ComputeLengths();
}

void CPath::GetPosition(float fraction, float* x, float* y, float* speed) const
{
    // These values are returned for a path with no computed points.
    float px = 0, py = 0, ps = 100;
    int32_t n = m_computedCount;
    if (n > 0)
    {
        // Written as a negated test so that a NaN fraction also lands on the start, along with
        // zero and negative ones.
        if (n == 1 || m_length == 0 || !(fraction > 0))
        {
            px = m_computed[0].x;
            py = m_computed[0].y;
            ps = m_computed[0].speed;
        }
        else if (fraction >= 1)
        {
            px = m_computed[n - 1].x;
            py = m_computed[n - 1].y;
            ps = m_computed[n - 1].speed;
        }
        else
        {
            float target = m_length * fraction;
            int32_t j = 0;
            // Finds the segment holding the target distance. With distances 0, 10 and 30 and
            // fraction 0.5 the target is 15, so j stops at 1 and t below is 5 / 20 = 0.25. The n -
            // 2 limit keeps j + 1 inside the array.
            while (j < n - 2 && target >= m_computed[j + 1].distance)
                ++j;
            const PathComputedPoint& a = m_computed[j];
            const PathComputedPoint& b = m_computed[j + 1];
            // Coinciding points would make the division below 0 / 0.
            if (b.distance == a.distance)
            {
                px = a.x;
                py = a.y;
                ps = a.speed;
            }
            else
            {
                float t = (target - a.distance) / (b.distance - a.distance);
                px = a.x + (b.x - a.x) * t;
                py = a.y + (b.y - a.y) * t;
                ps = a.speed + (b.speed - a.speed) * t;
            }
        }
    }
    if (x) *x = px;
    if (y) *y = py;
    if (speed) *speed = ps;
}

float CPath::GetX(float fraction) const
{
    float x;
    // GetPosition writes through every non-null pointer on all its paths, so the uninitialised
    // local always gets a value.
    GetPosition(fraction, &x, nullptr, nullptr);
    return x;
}

float CPath::GetY(float fraction) const
{
    float y;
    GetPosition(fraction, nullptr, &y, nullptr);
    return y;
}

float CPath::GetSpeed(float fraction) const
{
    float speed;
    GetPosition(fraction, nullptr, nullptr, &speed);
    return speed;
}

void CPath::Draw(float x, float y, bool absolute) const
{
    float startX, startY;
    GetPosition(0, &startX, &startY, nullptr);
    // With absolute set, x and y are added to the path's own coordinates; otherwise the path is
    // moved so that its start lies at (x, y).
    float offsetX = absolute ? x : x - startX;
    float offsetY = absolute ? y : y - startY;
    float segments = std::nearbyint(m_length / 4.0f); // the default rounding: ties to even
    // Nothing for a length under 2; a length that is not finite (or absurdly long) is not drawn.
    if (!(segments >= 1) || !(segments <= 1000000.0f)) return;
    // The range check above must come first, because converting a NaN or an oversized float to
    // int32_t is undefined.
    int32_t count = static_cast<int32_t>(segments) + (m_closed ? 1 : 0);
    auto* v = static_cast<GR_VertexColour*>(GR_Batch_Reserve(GR_PRIM_LINESTRIP, nullptr, GR_FORMAT_COLOUR, count));
    if (!v) return;
    uint32_t colour = Path_DrawColourSource ? Path_DrawColourSource() : DefaultDrawColour();
    float depth = GR_GetDrawDepth();
    for (int32_t k = 0; k < count; ++k)
    {
        float px, py;
        GetPosition(static_cast<float>(k) / static_cast<float>(count), &px, &py, nullptr);
        v[k] = GR_VertexColour{px + offsetX, py + offsetY, depth, colour};
    }
}
