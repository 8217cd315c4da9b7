// PhysicsFixture_Class: fixture definitions that scripts build and bind to instances, and the
// table that names them by id.
#include "Files/Physics/PhysicsFixture_Class.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "Files/Code/VM_Exec.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Support/Support_Error.h"

namespace
{
// Builds collision shapes step by step and hands them over in a form the physics library accepts.
// Choosing a shape drops the previous one, points are then appended to polygons and chains, and
// ApplyShape checks the numbers and fills the library shape just before a bind. Bad sizes and
// positions are therefore stored without complaint at first and refused at that last step. The id
// table owns the fixtures, and each fixture owns its shape and its point list.
std::map<int32_t, CPhysicsFixture*>& Table()
{
    static std::map<int32_t, CPhysicsFixture*> table;
    return table;
}
// Raised before use, so the first id is 1, and never turned back, so the id of a deleted fixture
// is not handed out again.
int32_t s_lastId = 0;

// Radius given to polygons, edges and chains. A circle does not take it, because there m_radius is
// the real size.
constexpr float POLYGON_SKIN = 0.01f;

const char* ObjectName(const CInstance* instance)
{
    // A missing instance, object record or name gives an empty string, so the %s in the reports
    // never receives a null pointer.
    CObjectPN* object = instance ? instance->ObjectRecord() : nullptr;
    return object && object->name ? object->name : "";
}

bool FinitePoint(const b2Vec2& p)
{
    return Physics_Finite(p.x) && Physics_Finite(p.y);
}

// Twice the area of the polygon the library's set-up makes of the points, found by its own
// steps in float: points closer than its weld distance to a point kept before are merged, the
// hull is wrapped from the rightmost point (the lowest of equals), each next point being the
// one with no other to its right (of collinear ones the farthest), and the area is summed in
// triangles from the hull's first point. 0 wherever the set-up would refuse the points (fewer
// than 3 after merging, a hull of fewer than 3 points or that does not close within the
// library's 8, an edge too short for its normal, an area or centre outside the float range):
// points far apart whose products overflow wrap into no hull at all.
float HullArea(const b2Vec2* points, int32_t count)
{
    // Keeps the two fixed arrays below from overflowing.
    if (count > b2_maxPolygonVertices) return 0.0f;
    b2Vec2 ps[b2_maxPolygonVertices];
    int32_t n = 0;
    const float weld = 0.5f * b2_linearSlop;
    for (int32_t i = 0; i < count; ++i)
    {
        bool unique = true;
        // Compared with the points already kept, not with all points, so the result depends on
        // their order. Squared distances avoid a square root.
        for (int32_t j = 0; j < n && unique; ++j)
            unique = b2DistanceSquared(points[i], ps[j]) >= weld * weld;
        if (unique) ps[n++] = points[i];
    }
    if (n < 3) return 0.0f;
    int32_t first = 0;
    // An extreme point is certain to be a corner of the hull, which gives the wrap a valid start
    // and a point to stop at.
    for (int32_t i = 1; i < n; ++i)
        if (ps[i].x > ps[first].x || (ps[i].x == ps[first].x && ps[i].y < ps[first].y)) first = i;
    b2Vec2 vs[b2_maxPolygonVertices];
    int32_t m = 0;
    for (int32_t at = first;;)
    {
        // Rounding can keep the wrap from returning to its first point; this stops the loop before
        // it writes past the end of vs.
        if (m >= b2_maxPolygonVertices) return 0.0f;
        vs[m] = ps[at];
        int32_t next = 0;
        for (int32_t j = 1; j < n; ++j)
        {
            // The candidate is still the current point, so it gives no direction to compare with;
            // any other point replaces it.
            if (next == at)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = ps[next] - ps[at];
            const b2Vec2 v = ps[j] - ps[at];
            const float c = b2Cross(r, v);
            // A negative cross product puts j to the right of the candidate. From (1, 0) with
            // candidate (0, 0), the point (1, 1) gives -1 and takes over.
            if (c < 0.0f) next = j;
            // Taking the farthest of points on one line leaves those in between out of the hull.
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) next = j;
        }
        ++m;
        at = next;
        if (at == first) break;
    }
    if (m < 3) return 0.0f;
    for (int32_t i = 0; i < m; ++i)
    {
        const float edge = (vs[i + 1 < m ? i + 1 : 0] - vs[i]).LengthSquared();
        // Written as a negated comparison so that NaN is refused as well.
        if (!(edge > b2_epsilon * b2_epsilon) || !Physics_Finite(edge)) return 0.0f;
    }
    const b2Vec2 origin = vs[0];
    float area = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    for (int32_t i = 0; i < m; ++i)
    {
        // Measuring from the first corner keeps the products small for a shape that lies far from
        // the origin.
        const b2Vec2 e1 = vs[i] - origin;
        const b2Vec2 e2 = (i + 1 < m ? vs[i + 1] : vs[0]) - origin;
        // The first and last triangles have a zero side and add nothing. For a unit square the
        // other two add 0.5 each, so the function returns 2.
        const float triangle = 0.5f * b2Cross(e1, e2);
        area += triangle;
        centre += (triangle / 3.0f) * (e1 + e2);
    }
    // Must come before the division by area below; it also turns away NaN.
    if (!Physics_Finite(area) || !(area > b2_epsilon)) return 0.0f;
    centre = (1.0f / area) * centre + origin;
    if (!Physics_Finite(centre.x) || !Physics_Finite(centre.y)) return 0.0f;
    return 2.0f * area;
}

// The smallest hull the library's mass computation accepts, with room for its rounding.
constexpr float MIN_DOUBLE_AREA = 1.0e-5f;

void ReportUnusableShape(const CPhysicsFixture* fixture, const CInstance* instance)
{
    char text[1024];
    std::snprintf(text, sizeof text, "The shape of physics fixture %d cannot be used for %s", fixture->id,
                  ObjectName(instance));
    Error_ReportAction(text, false);
}
} // namespace

CPhysicsFixture::CPhysicsFixture(int32_t fixtureId) : id(fixtureId)
{
    // With no shape set, ApplyShape returns false until one of the Set...Shape methods has run.
    definition.shape = nullptr;
    definition.friction = 0.2f;
    definition.restitution = 0.0f;
    definition.density = 0.0f;
    definition.isSensor = false;
    definition.filter.categoryBits = 1;
    definition.filter.maskBits = 0xffff;
    definition.filter.groupIndex = 0;
}

CPhysicsFixture::~CPhysicsFixture()
{
    ClearShape();
}

void CPhysicsFixture::ClearShape()
{
    // Each Set...Shape method starts here, so changing the shape leaks nothing. The pointers must
    // be nulled too: ApplyShape knows a box by its null point list, and definition.shape would
    // otherwise point at freed memory.
    delete shape;
    shape = nullptr;
    definition.shape = nullptr;
    kind = SHAPE_NONE;
    delete[] points;
    points = nullptr;
    pointCount = 0;
    pointCapacity = 0;
}

void CPhysicsFixture::SetCircleShape(float radius)
{
    ClearShape();
    auto* circle = new b2CircleShape();
    // Stored unchecked; ApplyShape refuses a negative or non-finite radius.
    circle->m_radius = radius;
    circle->m_p.SetZero();
    shape = circle;
    kind = SHAPE_CIRCLE;
    definition.shape = shape;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    ClearShape();
    auto* polygon = new b2PolygonShape();
    polygon->m_radius = POLYGON_SKIN;
    // The box's corners go in at use (ApplyShape), once the sizes are known to be usable.
    polygon->m_count = 4;
    // These corners only carry the two half sizes until ApplyShape reads them back. The point list
    // stays null, which marks the polygon as a box and makes AddPoint return false for it.
    polygon->m_vertices[0].Set(-halfWidth, -halfHeight);
    polygon->m_vertices[1].Set(halfWidth, -halfHeight);
    polygon->m_vertices[2].Set(halfWidth, halfHeight);
    polygon->m_vertices[3].Set(-halfWidth, halfHeight);
    polygon->m_centroid.SetZero();
    shape = polygon;
    kind = SHAPE_POLYGON;
    definition.shape = shape;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2)
{
    ClearShape();
    auto* edge = new b2EdgeShape();
    edge->m_radius = POLYGON_SKIN;
    edge->SetTwoSided(b2Vec2(x1, y1), b2Vec2(x2, y2));
    edge->m_radius = POLYGON_SKIN;
    shape = edge;
    kind = SHAPE_EDGE;
    definition.shape = shape;
    // The library shape is already complete; this copy lets ApplyShape test the ends for finite
    // values and a length above zero.
    points = new b2Vec2[2];
    points[0].Set(x1, y1);
    points[1].Set(x2, y2);
    pointCount = 2;
    pointCapacity = 2;
}

void CPhysicsFixture::SetPolygonShape()
{
    ClearShape();
    auto* polygon = new b2PolygonShape();
    polygon->m_radius = POLYGON_SKIN;
    polygon->m_count = 0;
    shape = polygon;
    kind = SHAPE_POLYGON;
    definition.shape = shape;
    // Room for the most points a polygon may have; this list never grows, and the library shape
    // stays empty until ApplyShape.
    points = new b2Vec2[MAX_POLYGON_POINTS];
    pointCapacity = MAX_POLYGON_POINTS;
}

void CPhysicsFixture::SetChainShape(bool loop)
{
    ClearShape();
    auto* chain = new b2ChainShape();
    chain->m_radius = POLYGON_SKIN;
    shape = chain;
    kind = SHAPE_CHAIN;
    definition.shape = shape;
    chainLoop = loop;
    // Only a starting size here, since AddPoint enlarges a chain's list.
    points = new b2Vec2[MAX_POLYGON_POINTS];
    pointCapacity = MAX_POLYGON_POINTS;
}

bool CPhysicsFixture::AddPoint(float x, float y)
{
    if (!shape)
    {
        VM_RuntimeError("physics_fixture_add_point called without shape having been set");
        return false;
    }
    if (kind == SHAPE_POLYGON && points)
    {
        // A ninth point is refused without a runtime error.
        if (pointCount >= MAX_POLYGON_POINTS) return false;
        points[pointCount++].Set(x, y);
        // The new point is already stored, so the check covers the whole list including it.
        return CheckConvex();
    }
    if (kind == SHAPE_CHAIN)
    {
        if (pointCount >= pointCapacity)
        {
            // Grows by half: 8, 12, 18, 27. This relies on a starting capacity of at least 2, as 1
            // * 3 / 2 would stay 1.
            const int32_t grown = pointCount * 3 / 2;
            auto* list = new b2Vec2[grown];
            std::copy(points, points + pointCount, list);
            delete[] points;
            points = list;
            pointCapacity = grown;
        }
        points[pointCount++].Set(x, y);
        return true;
    }
    // Circles, boxes and edges take no extra points.
    return false;
}

bool CPhysicsFixture::CheckConvex()
{
    const int32_t n = pointCount;
    // Fewer than three points have no turning direction yet, so a polygon under construction
    // passes.
    if (n <= 2) return true;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t i1 = (i + 1) % n;
        const b2Vec2 e = points[i1] - points[i];
        for (int32_t j = 0; j < n; ++j)
        {
            if (j == i || j == i1) continue;
            // Side of the edge on which point j lies. For (0, 0), (1, 0), (1, 1) the first edge
            // gives 1 and passes; in the order (0, 0), (1, 1), (1, 0) it gives -1 and fails. The
            // small tolerance lets points on one line through.
            const float c = (points[j].y - points[i].y) * e.x - (points[j].x - points[i].x) * e.y;
            if (c <= -0.00001f)
            {
                VM_RuntimeError("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
                return false;
            }
        }
    }
    return true;
}

bool CPhysicsFixture::ApplyShape(CInstance* instance)
{
    // The one refusal without a report; the later ones tell the user which fixture or object is
    // concerned.
    if (!shape) return false;
    if (kind == SHAPE_CIRCLE)
    {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        // A radius of 0 is accepted.
        if (Physics_Finite(circle->m_radius) && circle->m_radius >= 0.0f) return true;
        ReportUnusableShape(this, instance);
        return false;
    }
    if (kind == SHAPE_POLYGON && !points)
    {
        // A box: its four corners must span an area.
        auto* polygon = static_cast<b2PolygonShape*>(shape);
        // Corner 1 holds the half width and corner 2 the half height, as SetBoxShape placed them.
        const float hx = polygon->m_vertices[1].x, hy = polygon->m_vertices[2].y;
        // Twice the box's area against the same limit as other polygons: half sizes of 0.001 give
        // 0.000008 and are refused, 0.002 gives 0.000032 and passes.
        if (Physics_Finite(hx) && Physics_Finite(hy) && hx > 0.0f && hy > 0.0f &&
            4.0f * hx * hy * 2.0f > MIN_DOUBLE_AREA)
        {
            // Fills in the normals as well, and writes the same corners back, so a later bind can
            // read the sizes again.
            polygon->SetAsBox(hx, hy);
            polygon->m_radius = POLYGON_SKIN;
            return true;
        }
        ReportUnusableShape(this, instance);
        return false;
    }
    if (!points) return true;
    // Has to precede the geometry tests, whose comparisons mean nothing with NaN.
    for (int32_t i = 0; i < pointCount; ++i)
        if (!FinitePoint(points[i]))
        {
            ReportUnusableShape(this, instance);
            return false;
        }
    if (kind == SHAPE_POLYGON)
    {
        if (pointCount <= 2)
        {
            char text[1024];
            std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s", ObjectName(instance));
            Error_ReportAction(text, true);
            return false;
        }
        // The library asserts on points that form no proper hull, so they are tried out here
        // first.
        if (HullArea(points, pointCount) <= MIN_DOUBLE_AREA)
        {
            ReportUnusableShape(this, instance);
            return false;
        }
        auto* polygon = static_cast<b2PolygonShape*>(shape);
        polygon->Set(points, pointCount);
        polygon->m_radius = POLYGON_SKIN;
        return true;
    }
    if (kind == SHAPE_CHAIN)
    {
        // An open chain needs one edge, a closed loop three.
        const int32_t need = chainLoop ? 3 : 2;
        bool usable = pointCount >= need;
        // The library asserts that neighbouring points lie more than its slop apart.
        for (int32_t i = 1; usable && i < pointCount; ++i)
            usable = b2DistanceSquared(points[i - 1], points[i]) > b2_linearSlop * b2_linearSlop;
        // The closing edge from the last point to the first exists only in a loop. Testing usable
        // first also keeps an empty list from being indexed.
        if (usable && chainLoop)
            usable = b2DistanceSquared(points[pointCount - 1], points[0]) > b2_linearSlop * b2_linearSlop;
        if (!usable)
        {
            ReportUnusableShape(this, instance);
            return false;
        }
        // A fresh chain each time: the library builds a chain only once.
        auto* chain = new b2ChainShape();
        if (chainLoop)
        {
            chain->CreateLoop(points, pointCount);
        }
        else
        {
            // The ghost ends continue the first and last edges straight on.
            const b2Vec2 before = 2.0f * points[0] - points[1];
            // The last point mirrored past the end: after (1, 0) and (2, 1) the ghost point is (3,
            // 2).
            const b2Vec2 after = 2.0f * points[pointCount - 1] - points[pointCount - 2];
            chain->CreateChain(points, pointCount, before, after);
        }
        chain->m_radius = POLYGON_SKIN;
        // The definition must follow the new chain, and a pointer taken from Shape() earlier is no
        // longer valid. Library fixtures already made are unaffected, since the library clones the
        // shape it is given.
        delete shape;
        shape = chain;
        definition.shape = shape;
        return true;
    }
    if (kind == SHAPE_EDGE)
    {
        if (b2DistanceSquared(points[0], points[1]) > 0.0f) return true;
        ReportUnusableShape(this, instance);
        return false;
    }
    return true;
}

bool Physics_PolygonUsable(const b2Vec2* points, int32_t count)
{
    // The same test as for a fixture's own polygon, for a list from elsewhere and with no report.
    if (count < 3 || count > b2_maxPolygonVertices) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!FinitePoint(points[i])) return false;
    return HullArea(points, count) > MIN_DOUBLE_AREA;
}

// ---- Table ---------------------------------------------------------------------------------

CPhysicsFixture* PhysicsFixture_Create()
{
    auto* fixture = new CPhysicsFixture(++s_lastId);
    // From here the table owns the fixture; callers must not delete it themselves.
    Table()[fixture->id] = fixture;
    return fixture;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id)
{
    auto it = Table().find(id);
    return it == Table().end() ? nullptr : it->second;
}

bool PhysicsFixture_Delete(int32_t id)
{
    auto it = Table().find(id);
    if (it == Table().end()) return false;
    // Frees the shape and points with it, so pointers from PhysicsFixture_Find become invalid.
    delete it->second;
    Table().erase(it);
    return true;
}

void PhysicsFixture_DeleteAll()
{
    // The fixture's destructor does not touch the table, so deleting inside the loop is sound; the
    // clear then removes the stale pointers.
    for (auto& entry : Table())
        delete entry.second;
    Table().clear();
}
