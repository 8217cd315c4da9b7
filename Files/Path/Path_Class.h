// Path_Class: a path resource: defined points, the straight or smooth polyline computed from
// them, its length and traversal time, and positions along it by fraction of the length.
#pragma once

#include <cstdint>

struct GameDataReader;

// A defined point; speed is a percentage of the follower's own speed (100 = unchanged).
struct PathPoint
{
    float x, y, speed;
};

// A computed point; distance is the polyline's length from the first computed point.
struct PathComputedPoint
{
    float x, y, speed, distance;
};

enum : int32_t
{
    PATH_KIND_STRAIGHT = 0,
    PATH_KIND_SMOOTH = 1,
};

class CPath
{
  public:
    CPath();
    ~CPath();
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    // Reads the path record at `record` of the image (kind, closed, precision and the
    // points; the name word at +0 is the table's business). False, with the path left
    // empty, when the record or its points lie outside the image.
    bool Load(const GameDataReader& image, uint64_t record);
    // Copies kind, closed, precision and the defined points of source (null: nothing).
    void Assign(const CPath* source);
    // Adds other's defined points after this path's; nothing for null or an empty other.
    void Append(const CPath* other);

    int32_t AddPoint(float x, float y, float speed); // the new point's index (-1 without memory)
    // Adds the points after the path's own, computing the path once; false without memory.
    bool AddPoints(const PathPoint* points, int32_t n);
    void InsertPoint(int32_t index, float x, float y, float speed);
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    void Clear();

    void SetKind(int32_t kind);           // anything but 0 and 1 becomes 0
    void SetClosed(bool closed);
    void SetPrecision(int32_t precision); // clamped to 0..8

    // Geometry edits; Flip, Mirror, Rotate and Scale work about the centre of the defined
    // points' bounding box.
    void Shift(float dx, float dy);
    void Flip();
    void Mirror();
    void Rotate(float degrees);
    void Scale(float xScale, float yScale);
    void Rescale(float xScale, float yScale) { Scale(xScale, yScale); }
    void Reverse();

    int32_t GetCount() const { return m_count; }
    int32_t GetNumber() const { return m_count; }
    int32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    float GetLength() const { return m_length; }
    float GetTime() const { return m_time; }

    // The n-th defined point; outside 0..count-1 the fixed point {0, 0, 1}.
    PathPoint GetPoint(int32_t n) const;
    // The computed polyline (what drawing, following and tests read).
    int32_t GetComputedCount() const { return m_computedCount; }
    const PathComputedPoint* GetComputedPoints() const { return m_computed; }

    // Position and speed at a fraction (0..1) of the length.
    void GetPosition(float fraction, float* x, float* y, float* speed) const;
    float GetX(float fraction) const;
    float GetY(float fraction) const;
    float GetSpeed(float fraction) const;

    // Draws the computed polyline as a line strip in the vertex batch: starting at (x, y)
    // when absolute is false, offset by (x, y) when true.
    void Draw(float x, float y, bool absolute) const;

  private:
    bool GrowPoints(int32_t capacity);
    bool AddComputed(float x, float y, float speed);
    void Subdivide(int32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c);
    void ComputeStraight();
    void ComputeSmooth();
    void ComputeLengths();
    void Compute();
    void Centre(float* cx, float* cy) const;

    int32_t m_pointCapacity = 0;
    PathPoint* m_points = nullptr;
    int32_t m_computedCapacity = 0;
    PathComputedPoint* m_computed = nullptr;
    int32_t m_count = 0;
    int32_t m_kind = PATH_KIND_STRAIGHT;
    bool m_closed = true;
    int32_t m_precision = 4;
    int32_t m_computedCount = 0;
    float m_length = 0;
    float m_time = 0;
};

// The drawing colour and alpha word of the primitive drawing (colour with alpha in the top
// byte) that path drawing gives its vertices. The drawing-state module installs its own
// source; until then black with alpha 255.
extern uint32_t (*Path_DrawColourSource)();
