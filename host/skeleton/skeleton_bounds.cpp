// skeleton_bounds: the bounding polygons of a posed skeleton, and clipping of triangles
// against a clipping attachment's polygon.
#include "host/skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

namespace skel
{

// ---- Bounding polygons ---------------------------------------------------------------------

void SkeletonBounds::Update(const Skeleton& skeleton, bool updateBox)
{
    // The old results are dropped first. From here on boundingBoxes and polygons grow in step:
    // entry i of one belongs to entry i of the other, and ContainsPoint and IntersectsSegment rely
    // on that to turn a polygon index into its attachment.
    boundingBoxes.clear();
    polygons.clear();
    // The box starts inverted, so the first vertex replaces all four limits through min and max.
    minX = minY = 1e30f;
    maxX = maxY = -1e30f;
    for (const auto& slot : skeleton.slots)
    {
        const Attachment* attachment = slot->attachment;
        if (!attachment || attachment->kind != AttachmentKind::BoundingBox) continue;
        const auto* box = static_cast<const BoundingBoxAttachment*>(attachment);
        std::vector<float> polygon(static_cast<size_t>(box->worldVerticesLength));
        box->ComputeWorldVertices(*slot, polygon.data());
        for (size_t i = 0; i + 1 < polygon.size(); i += 2)
        {
            minX = std::min(minX, polygon[i]);
            minY = std::min(minY, polygon[i + 1]);
            maxX = std::max(maxX, polygon[i]);
            maxY = std::max(maxY, polygon[i + 1]);
        }
        boundingBoxes.push_back(box);
        polygons.push_back(std::move(polygon));
    }
    // Without polygons the inverted limits would remain, so the box collapses to the origin. The
    // same happens when updateBox is false, while the polygons stay filled; AabbContainsPoint then
    // holds for (0, 0) alone.
    if (polygons.empty() || !updateBox) minX = minY = maxX = maxY = 0.0f;
}

bool SkeletonBounds::AabbContainsPoint(float x, float y) const
{
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
}

bool SkeletonBounds::PolygonContainsPoint(const std::vector<float>& p, float x, float y)
{
    const size_t n = p.size();
    // Fewer than three corners enclose nothing, and n - 2 below would wrap around for an empty
    // polygon.
    if (n < 6) return false;
    bool inside = false;
    size_t prev = n - 2;
    for (size_t i = 0; i + 1 < n; prev = i, i += 2)
    {
        const float yi = p[i + 1], yp = p[prev + 1];
        // An edge counts when one end is strictly below y and the other at or above it. A corner
        // exactly at height y is thus not counted twice where the outline passes through it, and a
        // horizontal edge is never taken, so yp - yi is not zero in the division.
        if ((yi < y && yp >= y) || (yp < y && yi >= y))
        {
            const float xi = p[i];
            // Each crossing left of the point flips the result. For the edge (0, 0) to (4, 4) and
            // the point (3, 2) the crossing is at x = 2, which is below 3, so it flips.
            if (xi + (y - yi) / (yp - yi) * (p[prev] - xi) < x) inside = !inside;
        }
    }
    return inside;
}

bool SkeletonBounds::PolygonIntersectsSegment(const std::vector<float>& p, float x1, float y1, float x2, float y2)
{
    const size_t n = p.size();
    if (n < 4) return false;
    const float width12 = x1 - x2, height12 = y1 - y2;
    const float det1 = x1 * y2 - y1 * x2;
    // Starting from the last vertex makes the first pass test the closing edge.
    float x3 = p[n - 2], y3 = p[n - 1];
    for (size_t i = 0; i + 1 < n; i += 2)
    {
        const float x4 = p[i], y4 = p[i + 1];
        const float det2 = x3 * y4 - y3 * x4;
        const float width34 = x3 - x4, height34 = y3 - y4;
        const float det3 = width12 * height34 - height12 * width34;
        // Zero means parallel lines, so a segment lying along an edge is not a hit on that edge.
        if (det3 != 0.0f)
        {
            const float x = (det1 * width34 - width12 * det2) / det3;
            const float y = (det1 * height34 - height12 * det2) / det3;
            // The crossing of the two infinite lines must lie within both segments, ends included.
            // A segment wholly inside the polygon crosses no edge and gives false.
            if (((x >= x3 && x <= x4) || (x >= x4 && x <= x3)) && ((x >= x1 && x <= x2) || (x >= x2 && x <= x1)) &&
                ((y >= y3 && y <= y4) || (y >= y4 && y <= y3)) && ((y >= y1 && y <= y2) || (y >= y2 && y <= y1)))
                return true;
        }
        x3 = x4;
        y3 = y4;
    }
    return false;
}

const BoundingBoxAttachment* SkeletonBounds::ContainsPoint(float x, float y) const
{
    // When polygons overlap, the one whose slot comes first wins.
    for (size_t i = 0; i < polygons.size(); ++i)
        if (PolygonContainsPoint(polygons[i], x, y)) return boundingBoxes[i];
    return nullptr;
}

const BoundingBoxAttachment* SkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const
{
    for (size_t i = 0; i < polygons.size(); ++i)
        if (PolygonIntersectsSegment(polygons[i], x1, y1, x2, y2)) return boundingBoxes[i];
    return nullptr;
}

// ---- Clipping ------------------------------------------------------------------------------

namespace
{

float Cross(float ax, float ay, float bx, float by, float px, float py)
{
    // Positive when p lies left of the line from a to b in a y-up frame: a (0, 0), b (1, 0), p (0,
    // 1) gives 1. The ear test and the clipping both take this side as the inside.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Twice the signed area; positive when counter-clockwise in a y-up frame.
float Area(const std::vector<float>& p)
{
    float area = 0.0f;
    const size_t n = p.size();
    for (size_t i = 0, j = n - 2; i + 1 < n; j = i, i += 2) area += p[j] * p[i + 1] - p[i] * p[j + 1];
    return area;
}

// Ear clipping of a simple polygon (counter-clockwise) into triangles.
std::vector<std::vector<float>> Triangulate(std::vector<float> p)
{
    std::vector<std::vector<float>> out;
    std::vector<size_t> index;
    // `index` lists the vertices still in the outline. Cutting an ear erases an entry here and
    // leaves p alone, so X and Y take a place in `index`, not a vertex number.
    for (size_t i = 0; i < p.size() / 2; ++i) index.push_back(i);
    auto X = [&](size_t k) { return p[2 * index[k]]; };
    auto Y = [&](size_t k) { return p[2 * index[k] + 1]; };
    size_t guard = index.size() * index.size() + 8;
    while (index.size() > 3 && guard-- > 0)
    {
        bool clipped = false;
        const size_t n = index.size();
        for (size_t i = 0; i < n; ++i)
        {
            const size_t a = (i + n - 1) % n, b = i, c = (i + 1) % n;
            if (Cross(X(a), Y(a), X(b), Y(b), X(c), Y(c)) <= 0.0f) continue; // reflex or flat
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k)
            {
                if (k == a || k == b || k == c) continue;
                // A vertex on the border of the candidate ear blocks it just as one inside does.
                if (Cross(X(a), Y(a), X(b), Y(b), X(k), Y(k)) >= 0.0f &&
                    Cross(X(b), Y(b), X(c), Y(c), X(k), Y(k)) >= 0.0f &&
                    Cross(X(c), Y(c), X(a), Y(a), X(k), Y(k)) >= 0.0f)
                    empty = false;
            }
            if (!empty) continue;
            out.push_back({X(a), Y(a), X(b), Y(b), X(c), Y(c)});
            // The erase makes n, a, b and c stale, so the scan has to stop and begin again on the
            // shorter outline.
            index.erase(index.begin() + static_cast<std::ptrdiff_t>(b));
            clipped = true;
            break;
        }
        if (!clipped) break; // not simple: what is left is dropped
    }
    if (index.size() == 3) out.push_back({X(0), Y(0), X(1), Y(1), X(2), Y(2)});
    return out;
}

// Clips the polygon `in` (x, y pairs) by the convex counter-clockwise polygon `clip`.
std::vector<float> ClipPolygon(const std::vector<float>& in, const std::vector<float>& clip)
{
    // Each clip edge cuts what the edge before it left over; the swap hands the last output on as
    // the next input. A polygon that falls wholly outside one edge becomes empty and ends the
    // loop.
    std::vector<float> output = in, input;
    const size_t n = clip.size();
    for (size_t i = 0; i + 1 < n && !output.empty(); i += 2)
    {
        const float ex1 = clip[i], ey1 = clip[i + 1];
        const float ex2 = clip[(i + 2) % n], ey2 = clip[(i + 3) % n];
        input.swap(output);
        output.clear();
        const size_t m = input.size();
        for (size_t j = 0; j + 1 < m; j += 2)
        {
            const float px = input[j], py = input[j + 1];
            const float qx = input[(j + 2) % m], qy = input[(j + 3) % m];
            const float sp = Cross(ex1, ey1, ex2, ey2, px, py), sq = Cross(ex1, ey1, ex2, ey2, qx, qy);
            if (sp >= 0.0f) output.insert(output.end(), {px, py});
            if ((sp >= 0.0f) != (sq >= 0.0f))
            {
                // One of sp and sq is negative and the other is not, so the divisor is not zero.
                // With sp = 3 and sq = -1 the cut lies at t = 0.75 on the way from p to q.
                const float t = sp / (sp - sq);
                output.insert(output.end(), {px + (qx - px) * t, py + (qy - py) * t});
            }
        }
    }
    return output;
}

} // namespace

void SkeletonClipping::ClipStart(const Slot& slot, const ClippingAttachment& clip)
{
    // Clips do not nest: while one is running, another start is ignored.
    if (clipAttachment) return;
    const int32_t n = clip.worldVerticesLength;
    if (n < 6) return;
    std::vector<float> polygon(static_cast<size_t>(n));
    clip.ComputeWorldVertices(slot, polygon.data());
    // Triangulate and ClipPolygon need counter-clockwise order. The reversal swaps whole x, y
    // pairs from both ends.
    if (Area(polygon) < 0.0f)
        for (size_t i = 0, j = polygon.size() - 2; i < j; i += 2, j -= 2)
        {
            std::swap(polygon[i], polygon[j]);
            std::swap(polygon[i + 1], polygon[j + 1]);
        }
    convexParts = Triangulate(std::move(polygon));
    // clipAttachment is set only after this test, so a polygon that yields no triangles leaves
    // clipping off and a later start can still succeed.
    if (convexParts.empty()) return;
    clipAttachment = &clip;
}

void SkeletonClipping::ClipEnd(const Slot& slot)
{
    // Only the slot named as the clip's end slot ends it; other slots pass through without effect.
    if (clipAttachment && clipAttachment->endSlot == slot.data->index) ClipEnd();
}

void SkeletonClipping::ClipEnd()
{
    clipAttachment = nullptr;
    convexParts.clear();
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
}

void SkeletonClipping::ClipTriangles(const float* vertices, int32_t vertexFloats, const uint16_t* triangles,
                                     int32_t indexCount, const float* uvs)
{
    // Each call replaces the previous output, and ClipEnd empties it too, so the caller must use
    // the result before either.
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
    const int32_t vertexCount = vertexFloats / 2;
    for (int32_t t = 0; t + 2 < indexCount; t += 3)
    {
        const int32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        const float x0 = vertices[2 * i0], y0 = vertices[2 * i0 + 1];
        const float x1 = vertices[2 * i1], y1 = vertices[2 * i1 + 1];
        const float x2 = vertices[2 * i2], y2 = vertices[2 * i2 + 1];
        const float det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
        std::vector<float> triangle = {x0, y0, x1, y1, x2, y2};
        // Only this copy is reordered. The corners and i0 to i2 keep their order, so the weights
        // below still match the right texture coordinates.
        if (Area(triangle) < 0.0f) triangle = {x0, y0, x2, y2, x1, y1};
        for (const std::vector<float>& part : convexParts)
        {
            const std::vector<float> piece = ClipPolygon(triangle, part);
            const size_t count = piece.size() / 2;
            // Indices are 16 bits wide, so a piece that would take the total past 65535 vertices
            // is skipped: at 65530 a piece of 5 still fits, one of 6 does not.
            if (count < 3 || clippedVertices.size() / 2 + count > 65535) continue;
            const auto base = static_cast<uint16_t>(clippedVertices.size() / 2);
            for (size_t k = 0; k < count; ++k)
            {
                const float px = piece[2 * k], py = piece[2 * k + 1];
                // Texture coordinates by the barycentric weights of the original triangle.
                float a = 1.0f, b = 0.0f;
                // A triangle without area has no such weights; its pieces then take the first
                // corner's texture coordinates.
                if (det != 0.0f)
                {
                    a = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / det;
                    b = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / det;
                }
                const float c = 1.0f - a - b;
                clippedVertices.insert(clippedVertices.end(), {px, py});
                clippedUVs.insert(clippedUVs.end(), {uvs[2 * i0] * a + uvs[2 * i1] * b + uvs[2 * i2] * c,
                                                     uvs[2 * i0 + 1] * a + uvs[2 * i1 + 1] * b + uvs[2 * i2 + 1] * c});
            }
            // A triangle cut by a convex part stays convex, so a fan from its first corner fills
            // it: 5 corners give 3 triangles.
            for (size_t k = 1; k + 1 < count; ++k)
                clippedTriangles.insert(clippedTriangles.end(), {base, static_cast<uint16_t>(base + k),
                                                                 static_cast<uint16_t>(base + k + 1)});
        }
    }
}

} // namespace skel
