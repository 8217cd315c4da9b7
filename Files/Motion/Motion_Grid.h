// Motion_Grid: motion planning: the linear and potential-field planners that move an instance
// towards a goal one step at a time (or record those steps into a path), and the
// motion-planning grids with their breadth-first path search.
#pragma once

#include <cstdint>

class CInstance;
class CPath;

// ---- Step planners ------------------------------------------------------------------------------

// The potential planner's process-wide settings.
struct MotionPotentialSettings
{
    float maxRotation = 30.0f; // the largest change of direction in one step, in degrees
    float rotateStep = 10.0f;  // the increment between the directions tried
    float aheadSteps = 3.0f;   // how many step lengths ahead a direction must be free
    bool onSpot = true;        // when no direction is free, turn by the maximum rotation
};
extern MotionPotentialSettings MotionSettings;

// mp_potential_settings: the three numbers raised to at least 1 each.
void Motion_SetPotentialSettings(float maxRotation, float rotateStep, float aheadSteps, bool onSpot);

// The direction in degrees (counter-clockwise, y down) from the first point to the second.
float Motion_PointDirection(float x1, float y1, float x2, float y2);
// Whether the instance moved to (x, y) meets nothing: with object -3 no instance at all
// (checkAll) or no solid one; otherwise not that object or instance id.
bool Motion_IsFree(CInstance* instance, float x, float y, int32_t object, bool checkAll);
// One step towards the goal; true when the goal lies within the step (moved or not).
bool Motion_LinearStep(CInstance* instance, float gx, float gy, float stepSize, int32_t object, bool checkAll);
bool Motion_PotentialStep(CInstance* instance, float gx, float gy, float stepSize, int32_t object, bool checkAll);
// Tries to move one step in direction a within the turning limit.
bool Motion_TryDirection(CInstance* instance, float a, float stepSize, int32_t object, bool checkAll);
// The steps the planners would take, recorded into the path; the instance stays where it
// was. True when the goal was reached.
bool Motion_LinearPath(CInstance* instance, CPath* path, float gx, float gy, float stepSize, int32_t object,
                       bool checkAll);
bool Motion_PotentialPath(CInstance* instance, CPath* path, float gx, float gy, float stepSize, float factor,
                          int32_t object, bool checkAll);

// ---- Grids --------------------------------------------------------------------------------------

constexpr int32_t GRID_CELL_FREE = 0;
constexpr int32_t GRID_CELL_FORBIDDEN = -1;

class CGrid
{
  public:
    // Every cell free. Sizes below 0 count as 0 and a cell size below 1 as 1.
    CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    bool Inside(int64_t column, int64_t row) const
    {
        return column >= 0 && row >= 0 && column < columns && row < rows;
    }
    // The value of a cell, -1 outside the grid.
    int32_t GetCell(int64_t column, int64_t row) const;
    void SetCell(int64_t column, int64_t row, int32_t value);
    void SetAll(int32_t value);
    // Every cell touched by the rectangle (corners in either order) gets the value.
    void SetRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t value);
    // Forbids the cells the instance covers: precisely (cell by cell against its mask) when
    // asked or when its own sprite uses precise collision and it has no mask.
    void AddInstance(CInstance* instance, bool precise);
    // The breadth-first path from start to goal written into the path; false, the path
    // untouched, when either end lies outside, on a forbidden cell, or cannot be reached.
    bool FindPath(CPath* path, int64_t xStart, int64_t yStart, int64_t xGoal, int64_t yGoal, bool diagonals);
    // Every cell as a filled rectangle: forbidden red, free green, with the drawing alpha.
    void Draw() const;

    int32_t left, top;
    int32_t cellWidth, cellHeight;
    int32_t columns, rows;
    int32_t* cells = nullptr; // column by column: cell (c, r) at c * rows + r
    int32_t cellCount = 0;

  private:
    // The block of cells a rectangle touches, clamped to the grid (empty when first > last).
    void Block(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t* c1, int64_t* r1, int64_t* c2,
               int64_t* r2) const;
};

// Whether a grid of that many columns and rows (below 0 counting as 0) can hold its cells.
bool MPGrid_SizeAllowed(int32_t columns, int32_t rows);
// The grid table: a destroyed grid leaves a slot that the next creation takes (lowest first).
// A size MPGrid_SizeAllowed refuses is reported as a non-fatal error and makes no grid: -1.
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                      int32_t cellHeight);
void MPGrid_Destroy(int32_t id);
// The grid with that id, null outside the table or for an empty slot.
CGrid* MPGrid_Get(int32_t id);
// The number of live grids ("ResourceCounts").
int32_t MPGrid_Count();
// The search queue's capacity (0 before the first search).
int32_t MPGrid_QueueCapacity();
// Copies the grid's cells into the ds grid; the reports of mp_grid_to_ds_grid when either is
// missing or the sizes differ.
void MPGrid_ToDsGrid(int32_t grid, int32_t dsGrid);

// Shutdown: every grid and the search queue are freed, and the potential settings go back to
// their defaults.
void Motion_Release();
