// Support_Data_Structures_Grid: the two-dimensional grid of values, its cell arithmetic,
// regions and disks, statistics, searches, copies between grids, shuffle, sort and text form.
#include "Files/Support/Support_Data_Structures_Grid.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "Files/Base/Common.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Listing.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

#define GRID_FILE "Files\\Support\\Support_Data_Structures_Grid"

namespace
{
constexpr uint32_t STRING_KIND = static_cast<uint32_t>(ValueKind::String);
// How many rows ahead the column walk of the sum fetches its cells.
constexpr int SUM_PREFETCH_ROWS = 32;
// The sum's strips: columns copied out together (four cache lines of cells per row, so a
// 1000-row strip's copy takes 128 KB and two of them stay in the level-2 cache), and the
// tallest region they serve (the two strips' copies then take at most 2 MB).
constexpr int32_t SUM_STRIP_COLUMNS = 16;
constexpr int32_t SUM_STRIP_MAX_ROWS = 8192;
// How many rows ahead the strip copy fetches the cells it will read.
constexpr int32_t SUM_STRIP_PREFETCH_ROWS = 8;
// How many bytes ahead the region arithmetic fetches the cells it will write.
constexpr uintptr_t REGION_PREFETCH_BYTES = 1024;
// Grids of at least this many bytes ask the system for large pages for their cells.
constexpr size_t GRID_LARGE_PAGE_BYTES = size_t{4} << 20;

// A sum converting a cell runs a script that may destroy the grid or give it new cells. While
// it runs, the grid is watched: a watch is told when the grid's cell block is freed or replaced
// (a new size, a text read, the destruction), so that the sum knows without touching the grid.
// Watches nest as sums run inside a conversion's script, the innermost first.
struct CellsWatch
{
    const CDS_Grid* grid;
    bool gone;
    CellsWatch* outer;
};
CellsWatch* s_cellsWatches = nullptr;

// Tells every watch of the grid that its cell block is going.
void NoteCellsGone(const CDS_Grid* grid)
{
    for (CellsWatch* watch = s_cellsWatches; watch; watch = watch->outer)
        if (watch->grid == grid) watch->gone = true;
}

// Releases what a cell holds; grids never follow marks.
inline void ReleaseCell(ScriptValue* cell)
{
    cell->kind &= ~DS_MARKS_MASK;
    ScriptValue_Release(cell);
}

// Numbers, bools and undefined hold no reference: their copy is the 16 bytes.
inline bool HoldsNothing(uint32_t kind)
{
    return kind == 0 || kind == 5 || kind == 7 || kind == 10 || kind == 13;
}

inline void StoreCopy(ScriptValue* cell, const ScriptValue* value)
{
    if (cell == value) return; // a cell copied onto itself keeps what it holds
    ReleaseCell(cell);
    if (HoldsNothing(value->kind))
        *cell = *value;
    else
        ScriptValue::CopyConstruct(cell, value);
}

inline double AsReal(const ScriptValue* v)
{
    return v->kind == 0 ? v->real : ScriptValue::ToReal(v);
}

// A selection: a clipped box and, for a disk, the circle that the cells' centres must lie in.
struct Selection
{
    int32_t x1, y1, x2, y2;
    bool disk;
    double xm, ym, r;
    bool Holds(int32_t x, int32_t y) const
    {
        if (!disk) return true;
        const double dx = x - xm, dy = y - ym;
        return dx * dx + dy * dy <= r * r;
    }
};

// Whether a cell of that kind word takes the arithmetic with a real without raising an error:
// numbers, bools and pointers convert quietly, and a text is replaced or left as it is. Any
// other cell (undefined, an array, a marked value, ...) raises a runtime error when converted.
inline bool ArithmeticIsQuiet(uint32_t kind)
{
    constexpr uint32_t QUIET = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 7) | (1u << 10) | (1u << 13);
    return kind < 32 && ((1u << kind) & QUIET) != 0;
}

// One cell of a region taking a plain real: a plain-real cell is the arithmetic alone (its
// flags kept), another quiet cell takes the general rule. A cell whose conversion raises an
// error is left for the walk in column order (*raising set), so that the errors come in the
// order of the region's cells.
template <int Mode> inline void RealCellOp(ScriptValue* cell, const ScriptValue* value, bool* raising)
{
    if (cell->kind == 0) [[likely]]
        cell->real = Mode == DS_GRID_ADD ? cell->real + value->real : cell->real * value->real;
    else if (ArithmeticIsQuiet(cell->kind))
        CDS_Grid::ApplyOp(Mode, cell, value);
    else
        *raising = true;
}

// A run of cells next to each other in storage taking a plain real, in storage order.
template <int Mode> void RealRunOp(ScriptValue* run, int64_t count, const ScriptValue* value, bool* raising)
{
    const double v = value->real;
    int64_t i = 0;
    // Four cells (a cache line's worth) at a time: one test of their kinds together, and
    // the lines further on fetched for writing ahead of their turn (a hint only: an
    // address past the grid is never read). A group holding anything but plain reals
    // goes cell by cell, in order, as ever.
    for (; i + 4 <= count; i += 4)
    {
        ScriptValue* cell = run + i;
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(cell) + REGION_PREFETCH_BYTES), 1);
        if ((cell[0].kind | cell[1].kind | cell[2].kind | cell[3].kind) == 0) [[likely]]
        {
            for (int k = 0; k < 4; ++k)
                cell[k].real = Mode == DS_GRID_ADD ? cell[k].real + v : cell[k].real * v;
        }
        else
        {
            for (int k = 0; k < 4; ++k)
                RealCellOp<Mode>(cell + k, value, raising);
        }
    }
    for (; i < count; ++i)
        RealCellOp<Mode>(run + i, value, raising);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with 32-byte registers where the processor has them: eight cells (two cache
// lines) loaded as four pairs, their kinds tested together, the four pairs' reals gathered
// into two registers for the arithmetic and put back beside their cells' untouched upper
// halves. Each real takes the same single operation as above, so the results are the same
// bits; a group holding anything but plain reals goes cell by cell, in order.
template <int Mode>
[[gnu::target("avx2")]] void RealRunOpWide(ScriptValue* run, int64_t count, const ScriptValue* value, bool* raising)
{
    const __m256d v = _mm256_set1_pd(value->real);
    // The kind is the upper 32 bits of each cell's second half.
    const __m256i kinds = _mm256_set_epi32(-1, 0, 0, 0, -1, 0, 0, 0);
    int64_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        double* const at = &run[i].real;
        const __m256d a = _mm256_loadu_pd(at), b = _mm256_loadu_pd(at + 4);
        const __m256d c = _mm256_loadu_pd(at + 8), d = _mm256_loadu_pd(at + 12);
        const __m256i all = _mm256_castpd_si256(_mm256_or_pd(_mm256_or_pd(a, b), _mm256_or_pd(c, d)));
        if (_mm256_testz_si256(all, kinds)) [[likely]]
        {
            // {cell0, cell2, cell1, cell3} reals of a and b; likewise for c and d.
            __m256d ab = _mm256_unpacklo_pd(a, b), cd = _mm256_unpacklo_pd(c, d);
            if constexpr (Mode == DS_GRID_ADD)
            {
                ab = _mm256_add_pd(ab, v);
                cd = _mm256_add_pd(cd, v);
            }
            else
            {
                ab = _mm256_mul_pd(ab, v);
                cd = _mm256_mul_pd(cd, v);
            }
            _mm256_storeu_pd(at, _mm256_blend_pd(a, ab, 5));
            _mm256_storeu_pd(at + 4, _mm256_unpackhi_pd(ab, b));
            _mm256_storeu_pd(at + 8, _mm256_blend_pd(c, cd, 5));
            _mm256_storeu_pd(at + 12, _mm256_unpackhi_pd(cd, d));
        }
        else
        {
            for (int k = 0; k < 8; ++k)
                RealCellOp<Mode>(run + i + k, value, raising);
        }
    }
    for (; i < count; ++i)
        RealCellOp<Mode>(run + i, value, raising);
}
#endif

// Adds a plain real to, or multiplies by it, the cells of a clipped box; a cell that is not a
// plain real takes the general rule. Each quiet cell on its own, so they are walked in storage
// order, a row through one pointer (rows that fill the grid's width as one run); the cells whose
// conversion raises an error follow, column by column as every region is walked.
template <int Mode>
void RealRegionOp(CDS_Grid& grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value)
{
    if (x1 > x2 || y1 > y2) return;
    int64_t columns = x2 - x1 + 1;
    int32_t rows = y2 - y1 + 1;
    if (columns == grid.Width())
    {
        columns *= rows;
        rows = 1;
    }
    bool raising = false;
#if defined(__x86_64__) && defined(__GNUC__)
    const bool wide = Cpu_HasWideVectors();
#endif
    for (int32_t r = 0; r < rows; ++r)
    {
        ScriptValue* const run = grid.Cell(x1, y1 + r);
#if defined(__x86_64__) && defined(__GNUC__)
        if (wide)
        {
            RealRunOpWide<Mode>(run, columns, value, &raising);
            continue;
        }
#endif
        RealRunOp<Mode>(run, columns, value, &raising);
    }
    if (!raising) return;
    // The cells done above are now reals or texts, so the cells still to do are the others.
    for (int32_t x = x1; x <= x2 && x >= x1; ++x)
        for (int32_t y = y1; y <= y2 && y >= y1; ++y)
            if (ScriptValue* cell = grid.Cell(x, y); !ArithmeticIsQuiet(cell->kind))
                CDS_Grid::ApplyOp(Mode, cell, value);
}

template <typename Fn> void Walk(const Selection& s, Fn fn)
{
    for (int32_t x = s.x1; x <= s.x2 && x >= s.x1; ++x)
        for (int32_t y = s.y1; y <= s.y2 && y >= s.y1; ++y)
            if (s.Holds(x, y) && !fn(x, y)) return;
}
} // namespace

namespace
{
// A large grid's cells are walked whole, row after row or a strip of columns down every row;
// with the system's small pages every few rows is a fresh page and a miss of the address
// translation cache. So the whole large pages inside the block are asked to be backed by
// large pages (a hint only, made before the cells are first written; it changes no byte).
void AdviseLargePages(void* block, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes < GRID_LARGE_PAGE_BYTES) return;
    constexpr uintptr_t page = uintptr_t{2} << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
    if (start < end) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
} // namespace

bool DsGrid_SizeAllowed(int64_t width, int64_t height)
{
    if (width < 0 || height < 0) return false;
    if (width == 0 || height == 0) return true;
    return width <= DS_GRID_MAX_CELLS / height;
}

// ---- Size -------------------------------------------------------------------------------------

CDS_Grid::CDS_Grid(int32_t width, int32_t height)
{
    SetSize(width, height);
}

CDS_Grid::~CDS_Grid()
{
    SetSize(0, 0);
}

void CDS_Grid::ReleaseCells()
{
    const int64_t n = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < n; ++i)
        ReleaseCell(&m_cells[i]);
}

bool CDS_Grid::SetSize(int32_t width, int32_t height)
{
    if (!DsGrid_SizeAllowed(width, height)) return false;
    if (m_cells) NoteCellsGone(this);
    ReleaseCells();
    if (width == 0 || height == 0)
    {
        MemoryManager::Free(m_cells);
        m_cells = nullptr;
        m_width = width;
        m_height = height;
        return true;
    }
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* cells = static_cast<ScriptValue*>(MemoryManager::Realloc(m_cells, n * sizeof(ScriptValue), GRID_FILE, 120));
    if (!cells)
    {
        MemoryManager::Free(m_cells);
        m_cells = nullptr;
        m_width = m_height = 0;
        return false;
    }
    AdviseLargePages(cells, n * sizeof(ScriptValue));
    std::memset(static_cast<void*>(cells), 0, n * sizeof(ScriptValue));
    m_cells = cells;
    m_width = width;
    m_height = height;
    return true;
}

bool CDS_Grid::Resize(int32_t width, int32_t height)
{
    if (!DsGrid_SizeAllowed(width, height)) return false;
    ScriptValue* old = m_cells;
    const int32_t oldWidth = m_width, oldHeight = m_height;
    if (old) NoteCellsGone(this);
    m_cells = nullptr;
    m_width = m_height = 0;
    SetSize(width, height);
    for (int32_t y = 0; y < m_height && y < oldHeight; ++y)
        for (int32_t x = 0; x < m_width && x < oldWidth; ++x)
            SetCell(x, y, &old[x + static_cast<int64_t>(y) * oldWidth]);
    const int64_t n = static_cast<int64_t>(oldWidth) * oldHeight;
    for (int64_t i = 0; i < n; ++i)
        ReleaseCell(&old[i]);
    MemoryManager::Free(old);
    return true;
}

void CDS_Grid::Assign(const CDS_Grid* source)
{
    if (!source || source == this) return;
    SetSize(source->m_width, source->m_height);
    const int64_t n = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < n; ++i)
        StoreCopy(&m_cells[i], &source->m_cells[i]);
}

void CDS_Grid::Clear(const ScriptValue* value)
{
    if (m_width == 0 || m_height == 0) return; // no cells, whatever the other size
    for (int32_t x = 0; x < m_width; ++x)
        for (int32_t y = 0; y < m_height; ++y)
            SetCell(x, y, value);
}

void CDS_Grid::SetCell(int32_t x, int32_t y, const ScriptValue* value)
{
    StoreCopy(Cell(x, y), value);
}

// ---- Cell arithmetic --------------------------------------------------------------------------

void CDS_Grid::ApplyOp(int mode, ScriptValue* cell, const ScriptValue* value)
{
    const bool cellText = cell->kind == STRING_KIND, valueText = value->kind == STRING_KIND;
    switch (mode)
    {
    case DS_GRID_SET: StoreCopy(cell, value); return;
    case DS_GRID_ADD:
    {
        if (cellText && valueText)
        {
            // The joined text is kept whole, however long.
            const char* a = ScriptValue_TextOrEmpty(cell);
            const char* b = ScriptValue_TextOrEmpty(value);
            const size_t la = std::strlen(a), lb = std::strlen(b);
            std::vector<char> joined(la + lb + 1);
            std::memcpy(joined.data(), a, la);
            std::memcpy(joined.data() + la, b, lb + 1);
            ReleaseCell(cell);
            ScriptValue_MakeStringLen(cell, joined.data(), la + lb);
            return;
        }
        if (cellText || valueText)
        {
            StoreCopy(cell, value);
            return;
        }
        const double sum = AsReal(cell) + AsReal(value);
        ReleaseCell(cell);
        ScriptValue_SetReal(cell, sum);
        return;
    }
    case DS_GRID_MULTIPLY:
    {
        if (cellText || valueText) return;
        const double product = AsReal(cell) * AsReal(value);
        ReleaseCell(cell);
        ScriptValue_SetReal(cell, product);
        return;
    }
    default: return;
    }
}

void CDS_Grid::CellOp(int32_t id, int mode, int32_t x, int32_t y, const ScriptValue* value)
{
    if (!Inside(x, y))
    {
        DebugConsole->Printf("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, m_width,
                             m_height);
        return;
    }
    ApplyOp(mode, Cell(x, y), value);
}

CDS_Grid::Box CDS_Grid::RegionBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Box b;
    b.x1 = std::max(0, std::min(x1, x2));
    b.x2 = std::min(m_width - 1, std::max(x1, x2));
    b.y1 = std::max(0, std::min(y1, y2));
    b.y2 = std::min(m_height - 1, std::max(y1, y2));
    // A box empty in one direction selects nothing in the other either, so that no walk goes
    // over the columns of a grid with no rows (whose width may be anything).
    if (b.x1 > b.x2 || b.y1 > b.y2) return Box{0, 0, -1, -1};
    return b;
}

CDS_Grid::Box CDS_Grid::DiskBox(double xm, double ym, double r) const
{
    // Worked out in doubles and clipped before they become integers; NaN selects nothing.
    const double lx = std::max(0.0, std::floor(xm - r)), hx = std::min(m_width - 1.0, std::ceil(xm + r));
    const double ly = std::max(0.0, std::floor(ym - r)), hy = std::min(m_height - 1.0, std::ceil(ym + r));
    Box b{0, 0, -1, -1};
    if (!(lx <= hx) || !(ly <= hy)) return b;
    b.x1 = static_cast<int32_t>(lx);
    b.x2 = static_cast<int32_t>(hx);
    b.y1 = static_cast<int32_t>(ly);
    b.y2 = static_cast<int32_t>(hy);
    return b;
}

void CDS_Grid::RegionOp(int mode, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value)
{
    const Box b = RegionBox(x1, y1, x2, y2);
    if (value->kind == 0 && (mode == DS_GRID_ADD || mode == DS_GRID_MULTIPLY))
    {
        // A plain real onto plain-real cells is the arithmetic alone, each cell on its own, so
        // the cells are visited in storage order; other cells take the general rule, those
        // whose conversion raises an error afterwards in column order.
        if (mode == DS_GRID_ADD)
            RealRegionOp<DS_GRID_ADD>(*this, b.x1, b.y1, b.x2, b.y2, value);
        else
            RealRegionOp<DS_GRID_MULTIPLY>(*this, b.x1, b.y1, b.x2, b.y2, value);
        return;
    }
    Walk(Selection{b.x1, b.y1, b.x2, b.y2, false, 0, 0, 0},
         [&](int32_t x, int32_t y)
         {
             ApplyOp(mode, Cell(x, y), value);
             return true;
         });
}

void CDS_Grid::DiskOp(int mode, double xm, double ym, double r, const ScriptValue* value)
{
    const Box b = DiskBox(xm, ym, r);
    Walk(Selection{b.x1, b.y1, b.x2, b.y2, true, xm, ym, r},
         [&](int32_t x, int32_t y)
         {
             ApplyOp(mode, Cell(x, y), value);
             return true;
         });
}

bool CDS_Grid::RealGridRegionOp(int mode, const CDS_Grid* source, int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2,
                                int64_t px, int64_t py, bool downX, bool downY)
{
    if (mode != DS_GRID_SET && mode != DS_GRID_ADD && mode != DS_GRID_MULTIPLY) return false;
    const int64_t columns = sx2 - sx1 + 1, rows = sy2 - sy1 + 1;
    // Only when every source and destination cell is a plain real: then each cell's result is
    // its arithmetic alone, nothing is converted or released and no order is seen but the one
    // that reads each source cell before it is overwritten.
    uint32_t kinds = 0;
    for (int64_t j = 0; j < rows && kinds == 0; ++j)
    {
        const ScriptValue* from = source->Cell(static_cast<int32_t>(sx1), static_cast<int32_t>(sy1 + j));
        const ScriptValue* to = Cell(static_cast<int32_t>(px), static_cast<int32_t>(py + j));
        for (int64_t i = 0; i < columns; ++i)
            kinds |= from[i].kind | to[i].kind;
    }
    if (kinds != 0) return false;
    // Row by row, each row through two pointers. Rows and cells are taken away from the
    // destination as the column walk takes them, so on a grid copied onto itself every source
    // cell is still read before it is overwritten: a cell's destination lies a row further on
    // in the walk's direction, or in the same row further on in its direction.
    for (int64_t j = 0; j < rows; ++j)
    {
        const int64_t r = downY ? rows - 1 - j : j;
        const ScriptValue* from = source->Cell(static_cast<int32_t>(sx1), static_cast<int32_t>(sy1 + r));
        ScriptValue* to = Cell(static_cast<int32_t>(px), static_cast<int32_t>(py + r));
        for (int64_t k = 0; k < columns; ++k)
        {
            const int64_t i = downX ? columns - 1 - k : k;
            const double a = to[i].real, b = from[i].real;
            switch (mode)
            {
            case DS_GRID_SET: to[i] = from[i]; break; // a copy of a real is its 16 bytes
            case DS_GRID_ADD: ScriptValue_SetReal(&to[i], a + b); break;
            default: ScriptValue_SetReal(&to[i], a * b); break;
            }
        }
    }
    return true;
}

void CDS_Grid::GridRegionOp(int mode, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t xpos, int32_t ypos)
{
    if (!source) return;
    // 64-bit throughout: no corner or position can overflow the arithmetic.
    int64_t sx1 = std::max<int64_t>(0, std::min(x1, x2)), sx2 = std::min<int64_t>(source->m_width - 1, std::max(x1, x2));
    int64_t sy1 = std::max<int64_t>(0, std::min(y1, y2)), sy2 = std::min<int64_t>(source->m_height - 1, std::max(y1, y2));
    int64_t px = xpos, py = ypos;
    if (px < 0)
    {
        sx1 -= px;
        px = 0;
    }
    if (py < 0)
    {
        sy1 -= py;
        py = 0;
    }
    if (px + (sx2 - sx1) > m_width - 1) sx2 = sx1 + m_width - 1 - px;
    if (py + (sy2 - sy1) > m_height - 1) sy2 = sy1 + m_height - 1 - py;
    if (sx1 > sx2 || sy1 > sy2) return;
    // Walking away from the destination reads every source cell before it is overwritten.
    const bool downX = sx1 < px, downY = sy1 < py;
    if (RealGridRegionOp(mode, source, sx1, sy1, sx2, sy2, px, py, downX, downY)) return;
    for (int64_t i = 0; i <= sx2 - sx1; ++i)
    {
        const int64_t sx = downX ? sx2 - i : sx1 + i;
        for (int64_t j = 0; j <= sy2 - sy1; ++j)
        {
            const int64_t sy = downY ? sy2 - j : sy1 + j;
            const int64_t dx = px + sx - sx1, dy = py + sy - sy1;
            if (!Inside(dx, dy) || !source->Inside(sx, sy)) continue;
            ApplyOp(mode, Cell(static_cast<int32_t>(dx), static_cast<int32_t>(dy)),
                    source->Cell(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
        }
    }
}

// ---- Statistics and searches ------------------------------------------------------------------

void CDS_Grid::Extreme(ScriptValue* result, const Box* box, const double* disk, bool maximum, const char* name) const
{
    const Selection s{box->x1, box->y1, box->x2, box->y2, disk != nullptr, disk ? disk[0] : 0, disk ? disk[1] : 0,
                      disk ? disk[2] : 0};
    const ScriptValue* best = nullptr;
    bool sawText = false, sawOther = false;
    const bool watch = !ReleaseMode_Get();
    Walk(s,
         [&](int32_t x, int32_t y)
         {
             const ScriptValue* cell = Cell(x, y);
             if (watch) (cell->kind == STRING_KIND ? sawText : sawOther) = true;
             if (!best)
                 best = cell;
             else
             {
                 const int c = Ds_Compare(best, cell);
                 if (maximum ? c < 0 : c > 0) best = cell;
             }
             return true;
         });
    if (!best) return;
    if (sawText && sawOther)
        DebugConsole->Printf("Warning:: %s called on grid with mix of strings and numerical values\n", name);
    ScriptValue_Release(result);
    ScriptValue::CopyConstruct(result, best);
}

void CDS_Grid::GetMax(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    const Box b = RegionBox(x1, y1, x2, y2);
    Extreme(result, &b, nullptr, true, "ds_grid_get_max");
}

void CDS_Grid::GetMin(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    const Box b = RegionBox(x1, y1, x2, y2);
    Extreme(result, &b, nullptr, false, "ds_grid_get_min");
}

void CDS_Grid::GetDiskMax(ScriptValue* result, double xm, double ym, double r) const
{
    const Box b = DiskBox(xm, ym, r);
    const double d[3] = {xm, ym, r};
    Extreme(result, &b, d, true, "ds_grid_get_disk_max");
}

void CDS_Grid::GetDiskMin(ScriptValue* result, double xm, double ym, double r) const
{
    const Box b = DiskBox(xm, ym, r);
    const double d[3] = {xm, ym, r};
    Extreme(result, &b, d, false, "ds_grid_get_disk_min");
}

namespace
{
void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The sum of the real cells that a selection holds, and how many there are.
struct RealTally
{
    double sum = 0;
    int64_t count = 0;
};

RealTally TallyReals(const CDS_Grid& grid, const Selection& s)
{
    RealTally t;
    Walk(s,
         [&](int32_t x, int32_t y)
         {
             const ScriptValue* cell = grid.Cell(x, y);
             if (cell->kind == 0)
             {
                 t.sum += cell->real;
                 ++t.count;
             }
             return true;
         });
    return t;
}
} // namespace

void CDS_Grid::GetMean(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    SetReal(result, 0.0);
    const Box b = RegionBox(x1, y1, x2, y2);
    const RealTally t = TallyReals(*this, Selection{b.x1, b.y1, b.x2, b.y2, false, 0, 0, 0});
    if (t.count > 0) result->real = t.sum / static_cast<double>(t.count);
}

void CDS_Grid::GetDiskMean(ScriptValue* result, double xm, double ym, double r) const
{
    SetReal(result, 0.0);
    const Box b = DiskBox(xm, ym, r);
    const RealTally t = TallyReals(*this, Selection{b.x1, b.y1, b.x2, b.y2, true, xm, ym, r});
    if (t.count > 0) result->real = t.sum / static_cast<double>(t.count);
}

void CDS_Grid::GetDiskSum(ScriptValue* result, double xm, double ym, double r) const
{
    SetReal(result, 0.0);
    const Box b = DiskBox(xm, ym, r);
    result->real = TallyReals(*this, Selection{b.x1, b.y1, b.x2, b.y2, true, xm, ym, r}).sum;
}

namespace
{
// A non-real cell's value in the sum, through the numeric-argument conversion. For a script
// object that conversion runs its valueOf, which may destroy or resize the grid: it converts a
// copy of the cell with the grid watched, and *changed is set when the grid's cells went.
double CellAddend(const CDS_Grid& grid, const ScriptValue* cell, bool* changed)
{
    if (!cell->Is(ValueKind::Object)) return Arg_GetReal(cell, 0);
    ScriptValue copy;
    ScriptValue::CopyConstruct(&copy, cell);
    CellsWatch watch{&grid, false, s_cellsWatches};
    s_cellsWatches = &watch;
    const double value = Arg_GetReal(&copy, 0);
    s_cellsWatches = watch.outer;
    ScriptValue_Release(&copy);
    if (watch.gone) *changed = true;
    return value;
}

// Columns [xa, xb] of rows [y1, y2] added to the sum one column after the other, each from its
// top, a non-real cell taking its value through the argument conversion. When a conversion's
// script freed or replaced the grid's cells (*changed), the sum ends with that cell's value
// and the grid, perhaps gone, is not read again.
double SumColumnByColumn(const CDS_Grid& grid, int32_t xa, int32_t xb, int32_t y1, int32_t y2, double sum,
                         bool* changed)
{
    const uintptr_t ahead = SUM_PREFETCH_ROWS * static_cast<uintptr_t>(grid.Width()) * sizeof(ScriptValue);
    for (int32_t x = xa; x <= xb; ++x)
    {
        // A column's cells lie a whole row apart, too far for the processor to see the
        // pattern, so rows further down are fetched ahead (a hint only: an address past the
        // grid is never read).
        for (int32_t y = y1; y <= y2; ++y)
        {
            const ScriptValue* cell = grid.Cell(x, y);
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(cell) + ahead));
            if (cell->kind == 0)
                sum += cell->real;
            else
            {
                sum += CellAddend(grid, cell, changed);
                if (*changed) return sum;
            }
        }
    }
    return sum;
}

// Fetches the cells of a strip's row some rows below `row` (a hint only: an address past the
// grid is never read). The rows lie a whole grid row apart, each in a page of its own, which
// the processor's own fetching does not follow.
inline void PrefetchStripRow(const ScriptValue* row, uintptr_t ahead)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(row) + ahead;
    constexpr uintptr_t bytes = SUM_STRIP_COLUMNS * sizeof(ScriptValue);
    for (uintptr_t b = 0; b < bytes; b += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(at + b));
    __builtin_prefetch(reinterpret_cast<const void*>(at + bytes - 1)); // the row need not start a line
}

// The payloads of columns [x, x + columns) of `rows` rows from y1, read row by row and laid
// out column by column (out[c * rows + y]); nonzero when a cell is not a plain real (its
// payload is then not used).
uint32_t CopyStrip(const CDS_Grid& grid, int32_t x, int32_t columns, int32_t y1, int32_t rows, double* out)
{
    uint32_t notReal = 0;
    const uintptr_t ahead = SUM_STRIP_PREFETCH_ROWS * static_cast<uintptr_t>(grid.Width()) * sizeof(ScriptValue);
    for (int32_t y = 0; y < rows; ++y)
    {
        const ScriptValue* row = grid.Cell(x, y1 + y);
        PrefetchStripRow(row, ahead);
        for (int32_t c = 0; c < columns; ++c)
        {
            notReal |= row[c].kind;
            out[static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(y)] = row[c].real;
        }
    }
    return notReal;
}
} // namespace

void CDS_Grid::GetSum(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    SetReal(result, 0.0);
    const Box b = RegionBox(x1, y1, x2, y2);
    const int32_t rows = b.y2 - b.y1 + 1;
    // The order of the sum is fixed: column by column, each from its top. Walked so, a
    // column's cells lie a row apart and every cell is a fresh cache line, 16 bytes of which
    // are used. So the reals of a strip of columns are copied out row by row (a few cache
    // lines side by side per row) into a block laid out column by column, and added from
    // there in the same order; the copy of the next strip is interleaved with the sum of the
    // current one, whose chain of dependent additions leaves the processor room for it. A
    // strip holding anything but plain reals is added by the column walk instead, so its
    // conversions happen as before. Narrow or very tall regions take the column walk.
    if (rows < 1 || rows > SUM_STRIP_MAX_ROWS || b.x2 - b.x1 + 1 < 2 * SUM_STRIP_COLUMNS)
    {
        bool changed = false;
        result->real = SumColumnByColumn(*this, b.x1, b.x2, b.y1, b.y2, 0.0, &changed);
        return;
    }
    const size_t stripValues = static_cast<size_t>(SUM_STRIP_COLUMNS) * static_cast<size_t>(rows);
    std::unique_ptr<double[]> block(new double[2 * stripValues]);
    double* current = block.get();
    double* next = current + stripValues;
    double sum = 0;
    int32_t x = b.x1;
    int32_t columns = SUM_STRIP_COLUMNS;
    uint32_t currentNotReal = CopyStrip(*this, x, columns, b.y1, rows, current);
    while (columns > 0)
    {
        const int32_t nx = x + columns;
        const int32_t nextColumns = nx <= b.x2 ? std::min(SUM_STRIP_COLUMNS, b.x2 - nx + 1) : 0;
        uint32_t nextNotReal = 0;
        if (currentNotReal != 0)
        {
            bool changed = false;
            sum = SumColumnByColumn(*this, x, nx - 1, b.y1, b.y2, sum, &changed);
            if (changed)
            {
                result->real = sum;
                return;
            }
            if (nextColumns > 0) nextNotReal = CopyStrip(*this, nx, nextColumns, b.y1, rows, next);
        }
        else if (nextColumns == SUM_STRIP_COLUMNS)
        {
            // Both strips are whole: the current one's values in order, the next one's copy
            // row by row beside them.
            const double* in = current;
            const uintptr_t ahead = SUM_STRIP_PREFETCH_ROWS * static_cast<uintptr_t>(m_width) * sizeof(ScriptValue);
            for (int32_t y = 0; y < rows; ++y)
            {
                const ScriptValue* row = Cell(nx, b.y1 + y);
                PrefetchStripRow(row, ahead);
                for (int32_t c = 0; c < SUM_STRIP_COLUMNS; ++c)
                {
                    sum += *in++;
                    nextNotReal |= row[c].kind;
                    next[static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(y)] =
                        row[c].real;
                }
            }
        }
        else
        {
            const size_t values = static_cast<size_t>(columns) * static_cast<size_t>(rows);
            for (size_t i = 0; i < values; ++i)
                sum += current[i];
            if (nextColumns > 0) nextNotReal = CopyStrip(*this, nx, nextColumns, b.y1, rows, next);
        }
        std::swap(current, next);
        x = nx;
        columns = nextColumns;
        currentNotReal = nextNotReal;
    }
    result->real = sum;
}

void CDS_Grid::Search(ScriptValue* result, const Box* b, const double* disk, const ScriptValue* value, int what) const
{
    SetReal(result, what == 0 ? 0.0 : -1.0);
    const Selection s{b->x1, b->y1, b->x2, b->y2, disk != nullptr, disk ? disk[0] : 0, disk ? disk[1] : 0,
                      disk ? disk[2] : 0};
    Walk(s,
         [&](int32_t x, int32_t y)
         {
             if (Ds_Compare(Cell(x, y), value) != 0) return true;
             result->real = what == 0 ? 1.0 : what == 1 ? x : y;
             return false;
         });
}

void CDS_Grid::ValueExists(ScriptValue* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* v) const
{
    const Box b = RegionBox(x1, y1, x2, y2);
    Search(r, &b, nullptr, v, 0);
}
void CDS_Grid::ValueX(ScriptValue* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* v) const
{
    const Box b = RegionBox(x1, y1, x2, y2);
    Search(r, &b, nullptr, v, 1);
}
void CDS_Grid::ValueY(ScriptValue* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* v) const
{
    const Box b = RegionBox(x1, y1, x2, y2);
    Search(r, &b, nullptr, v, 2);
}
void CDS_Grid::ValueDiskExists(ScriptValue* r, double xm, double ym, double rad, const ScriptValue* v) const
{
    const Box b = DiskBox(xm, ym, rad);
    const double d[3] = {xm, ym, rad};
    Search(r, &b, d, v, 0);
}
void CDS_Grid::ValueDiskX(ScriptValue* r, double xm, double ym, double rad, const ScriptValue* v) const
{
    const Box b = DiskBox(xm, ym, rad);
    const double d[3] = {xm, ym, rad};
    Search(r, &b, d, v, 1);
}
void CDS_Grid::ValueDiskY(ScriptValue* r, double xm, double ym, double rad, const ScriptValue* v) const
{
    const Box b = DiskBox(xm, ym, rad);
    const double d[3] = {xm, ym, rad};
    Search(r, &b, d, v, 2);
}

// ---- Shuffle and sort -------------------------------------------------------------------------

void CDS_Grid::Shuffle()
{
    if (m_width <= 0 || m_height <= 0) return;
    const int64_t rounds = 8 * static_cast<int64_t>(m_width) * m_height;
    for (int64_t n = 0; n < rounds; ++n)
    {
        const int32_t xa = Random_Int(m_width), xb = Random_Int(m_width);
        const int32_t ya = Random_Int(m_height), yb = Random_Int(m_height);
        if (xa == xb && ya == yb) continue;
        ScriptValue keep;
        ScriptValue::CopyConstruct(&keep, Cell(xa, ya));
        SetCell(xa, ya, Cell(xb, yb));
        SetCell(xb, yb, &keep);
        ScriptValue_Release(&keep);
    }
}

void CDS_Grid::Sort(int32_t column, int direction)
{
    if (column < 0 || column >= m_width || m_height <= 1) return;
    const size_t rows = static_cast<size_t>(m_height);
    std::vector<int32_t> order(rows), scratch(rows);
    for (size_t i = 0; i < rows; ++i)
        order[i] = static_cast<int32_t>(i);
    // A bottom-up merge sort: it only ever compares within the two runs it merges, so a
    // comparison that the ds precision makes intransitive cannot lead it outside the rows.
    auto before = [&](int32_t a, int32_t b) { return Ds_Compare(Cell(column, a), Cell(column, b)) * direction < 0; };
    for (size_t width = 1; width < rows; width *= 2)
    {
        for (size_t lo = 0; lo < rows; lo += 2 * width)
        {
            const size_t mid = std::min(lo + width, rows), hi = std::min(lo + 2 * width, rows);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                scratch[k++] = before(order[j], order[i]) ? order[j++] : order[i++];
            while (i < mid)
                scratch[k++] = order[i++];
            while (j < hi)
                scratch[k++] = order[j++];
        }
        order.swap(scratch);
    }
    // Whole rows move as raw bytes: cells keep their values and references.
    const size_t rowBytes = sizeof(ScriptValue) * static_cast<size_t>(m_width);
    std::vector<ScriptValue> saved(m_cells, m_cells + static_cast<size_t>(m_width) * rows);
    for (size_t i = 0; i < rows; ++i)
        if (order[i] != static_cast<int32_t>(i))
            std::memcpy(static_cast<void*>(m_cells + i * m_width), saved.data() + static_cast<size_t>(order[i]) * m_width,
                        rowBytes);
}

// ---- Text form and the collector --------------------------------------------------------------

void CDS_Grid::WriteToString(char** out) const
{
    CStream stream(0);
    stream.WriteInt32(602);
    stream.WriteInt32(m_width);
    stream.WriteInt32(m_height);
    for (int32_t x = 0; x < m_width && m_height > 0; ++x)
        for (int32_t y = 0; y < m_height; ++y)
            Ds_WriteValue(&stream, Cell(x, y));
    stream.ToHexText(out);
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy)
{
    if (!text) return false;
    CStream stream(0);
    stream.FromHexText(text);
    const int32_t header = stream.ReadInt32();
    if (header != 602 && header != 601) return false;
    const int32_t width = stream.ReadInt32(), height = stream.ReadInt32();
    // Every value takes at least 4 bytes of the text: sizes beyond cannot be real.
    if (!DsGrid_SizeAllowed(width, height)) return false;
    if (static_cast<int64_t>(width) * height > stream.Remaining() / 4) return false;
    const DsReadMode mode = legacy ? DsReadMode::Legacy : (header == 601 ? DsReadMode::Old : DsReadMode::Current);
    // Read into a grid of its own, so that a text that fails part way changes nothing.
    CDS_Grid read(width, height);
    if (read.m_width != width || read.m_height != height) return false;
    for (int32_t x = 0; x < width && height > 0; ++x)
        for (int32_t y = 0; y < height; ++y)
            if (!Ds_ReadValue(read.Cell(x, y), &stream, mode)) return false;
    ReleaseCells();
    if (m_cells) NoteCellsGone(this);
    MemoryManager::Free(m_cells);
    m_cells = read.m_cells;
    m_width = read.m_width;
    m_height = read.m_height;
    read.m_cells = nullptr;
    read.m_width = read.m_height = 0;
    return true;
}

void CDS_Grid::CollectGCRefs(GCObjectList* list) const
{
    const int64_t n = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < n; ++i)
        if (m_cells[i].Is(ValueKind::Object) || m_cells[i].Is(ValueKind::Accessor)) GC_PushValueObject(&m_cells[i], list);
}

void CDS_Grid::MarkGCRefs(uint32_t* bits, int32_t bitCount) const
{
    const int64_t n = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < n; ++i)
        if (m_cells[i].Is(ValueKind::Object) || m_cells[i].Is(ValueKind::Accessor))
            GC_MarkValue(&m_cells[i], bits, bitCount);
}

CDS_Grid* DsGrid_Get(int32_t id)
{
    return static_cast<CDS_Grid*>(DsTable_Get(DsTable_ForKind(DS_TYPE_GRID), id));
}
