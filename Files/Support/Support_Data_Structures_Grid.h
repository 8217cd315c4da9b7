// Support_Data_Structures_Grid: the two-dimensional grid of values, its cell arithmetic,
// regions and disks, statistics, searches, copies between grids, shuffle, sort and text form.
#pragma once

#include <cstdint>

#include "Files/Code/Code_Main.h"

struct GCObjectList;

// The most cells a grid may hold (16 bytes each): sizes beyond are refused.
constexpr int64_t DS_GRID_MAX_CELLS = int64_t{1} << 26;
// Whether width x height is a size a grid accepts: both at least 0, the product within the bound.
bool DsGrid_SizeAllowed(int64_t width, int64_t height);

// Cell arithmetic modes.
enum DsGridMode : int
{
    DS_GRID_SET = 1,
    DS_GRID_ADD = 2,
    DS_GRID_MULTIPLY = 3,
};

class CDS_Grid
{
  public:
    // Sizes that the grid does not accept (DsGrid_SizeAllowed) give an empty 0 x 0 grid.
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // Cell (x, y) with no bounds check; the caller checks Inside.
    ScriptValue* Cell(int32_t x, int32_t y) { return &m_cells[x + static_cast<int64_t>(y) * m_width]; }
    const ScriptValue* Cell(int32_t x, int32_t y) const { return &m_cells[x + static_cast<int64_t>(y) * m_width]; }

    // Every cell released; the new size (refused when not allowed: false, nothing changes),
    // every cell real 0.
    bool SetSize(int32_t width, int32_t height);
    // The cells inside both sizes keep their place; false (nothing changes) when refused.
    bool Resize(int32_t width, int32_t height);
    void Assign(const CDS_Grid* source);
    void Clear(const ScriptValue* value);
    void SetCell(int32_t x, int32_t y, const ScriptValue* value);
    // Bounds-checked ApplyOp; outside prints the out-of-bounds line naming the id.
    void CellOp(int32_t id, int mode, int32_t x, int32_t y, const ScriptValue* value);
    static void ApplyOp(int mode, ScriptValue* cell, const ScriptValue* value);
    void RegionOp(int mode, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value);
    void DiskOp(int mode, double xm, double ym, double r, const ScriptValue* value);
    void GridRegionOp(int mode, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t xpos, int32_t ypos);

    void GetMax(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMean(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetSum(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(ScriptValue* result, double xm, double ym, double r) const;
    void GetDiskMin(ScriptValue* result, double xm, double ym, double r) const;
    void GetDiskMean(ScriptValue* result, double xm, double ym, double r) const;
    void GetDiskSum(ScriptValue* result, double xm, double ym, double r) const;

    void ValueExists(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value) const;
    void ValueX(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value) const;
    void ValueY(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value) const;
    void ValueDiskExists(ScriptValue* result, double xm, double ym, double r, const ScriptValue* value) const;
    void ValueDiskX(ScriptValue* result, double xm, double ym, double r, const ScriptValue* value) const;
    void ValueDiskY(ScriptValue* result, double xm, double ym, double r, const ScriptValue* value) const;

    void Shuffle();
    // Rows reordered by the cells of the column; direction +1 ascending, -1 descending.
    void Sort(int32_t column, int direction);

    bool ReadFromString(const char* text, bool legacy);
    void WriteToString(char** out) const;
    void CollectGCRefs(GCObjectList* list) const;
    void MarkGCRefs(uint32_t* bits, int32_t bitCount) const;

  private:
    struct Box
    {
        int32_t x1, y1, x2, y2; // inclusive; empty when x1 > x2 or y1 > y2
    };
    Box RegionBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    Box DiskBox(double xm, double ym, double r) const;
    // Calls fn(x, y, cell) over a region or disk in scan order; fn returns false to stop.
    template <typename Fn> void ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Fn fn) const;
    template <typename Fn> void ForDisk(double xm, double ym, double r, Fn fn) const;
    void Extreme(ScriptValue* result, const Box* box, const double* disk, bool maximum, const char* name) const;
    void Search(ScriptValue* result, const Box* box, const double* disk, const ScriptValue* value, int what) const;
    void ReleaseCells();
    // GridRegionOp over a clipped source box [sx1, sx2] x [sy1, sy2] placed at (px, py) when
    // every cell of both is a plain real; false (nothing done) otherwise.
    bool RealGridRegionOp(int mode, const CDS_Grid* source, int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2,
                          int64_t px, int64_t py, bool downX, bool downY);

    ScriptValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// The live grid at id, or null (no report).
CDS_Grid* DsGrid_Get(int32_t id);
