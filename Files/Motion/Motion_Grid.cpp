// Motion_Grid: motion planning: the linear and potential-field step planners and the
// motion-planning grids with their breadth-first wavefront search.
#include "Files/Motion/Motion_Grid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Path/Path_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures_Grid.h"
#include "Files/Support/Support_Error.h"

// Moves instances towards a goal, by single steps or as a whole planned path, and searches cell
// grids for a route. The path planners walk the real instance with the step planners, record where
// it goes, write the path and then put the instance back. Grids sit in a table indexed by id, and
// FindPath writes its wave numbers into the cells themselves, clearing them before it returns. The
// turning settings and the search queue are shared between callers; Motion_Release resets both and
// frees the grids.
MotionPotentialSettings MotionSettings;

namespace
{
constexpr float MOTION_PI = 3.1415927f;
constexpr float MOTION_POINT_SPEED = 100.0f;
constexpr int32_t MOTION_TARGET_ALL = -3;
// A potential path stops after this many steps in a row that leave its length unchanged.
constexpr int32_t MOTION_UNCHANGED_LIMIT = 100;

// At least 1; not-a-number counts as below.
float AtLeastOne(float value)
{
    return value >= 1.0f ? value : 1.0f;
}

// Works in double so that squaring large differences does not overflow: 1e30 squared is beyond a
// float but not beyond a double.
float Distance(float x1, float y1, float x2, float y2)
{
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Brings an angle into [0, 360) by whole turns. The loops stand for the usual case; a value
// far outside (a restored direction, say) is reduced at once instead of turn by turn.
float NormaliseAngle(float a, bool zeroIsFullTurn)
{
    // The negated test also catches infinity and not-a-number, which go back as they are. For
    // infinity, or a finite value so large that taking off 360 rounds to the same value, the loops
    // below would never end.
    if (!(std::fabs(a) < 3600.0f))
    {
        if (!std::isfinite(a)) return a;
        a = std::fmod(a, 360.0f);
    }
    if (zeroIsFullTurn)
        while (a <= 0.0f)
            a += 360.0f;
    else
        while (a < 0.0f)
            a += 360.0f;
    // Has to follow the additions: a tiny negative angle plus 360 rounds to exactly 360, which
    // must come down to 0.
    while (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// The values the step planners change through SetPosition and SetDirection, copied so that a path
// planner can walk the real instance and undo it.
struct SavedPlace
{
    float x, y, direction;
};

SavedPlace Remember(const CInstance* instance)
{
    return SavedPlace{instance->x, instance->y, instance->direction};
}

void Restore(CInstance* instance, const SavedPlace& place)
{
    instance->SetPosition(place.x, place.y);
    instance->SetDirection(place.direction);
}

// Whether a planner's position or length stayed as it was. A value that is not a number (where
// a step from or towards a place at infinity puts the instance) stays so and counts as
// unchanged: the path planners would otherwise add points without end.
bool Unchanged(float before, float after)
{
    return before == after || (std::isnan(before) && std::isnan(after));
}

void StartPlannedPath(CPath* path)
{
    path->Clear();
    path->SetKind(PATH_KIND_STRAIGHT);
    path->SetClosed(false);
}

// The points a path planner records, with the length of the straight open path through them
// summed as the path sums it. The path gets them all at once when the planner ends: adding
// them one by one would compute the whole path again for each point, so a long search took
// time in the square of its steps.
struct PlannedPoints
{
    std::vector<PathPoint> points;
    float length = 0.0f;

    void Add(float x, float y)
    {
        if (!points.empty()) length += Distance(points.back().x, points.back().y, x, y);
        points.push_back({x, y, MOTION_POINT_SPEED});
    }
    // Also used when a search fails: the path's former points are gone then, and it holds the part
    // that was walked.
    void WriteTo(CPath* path) const
    {
        StartPlannedPath(path);
        path->AddPoints(points.data(), static_cast<int32_t>(points.size()));
    }
};
} // namespace

// ---- Step planners ------------------------------------------------------------------------------

void Motion_SetPotentialSettings(float maxRotation, float rotateStep, float aheadSteps, bool onSpot)
{
    // The floor of 1 on rotateStep is what bounds the fan in Motion_PotentialStep: at most 180
    // rounds, with offsets 0 to 179.
    MotionSettings.maxRotation = AtLeastOne(maxRotation);
    MotionSettings.rotateStep = AtLeastOne(rotateStep);
    MotionSettings.aheadSteps = AtLeastOne(aheadSteps);
    MotionSettings.onSpot = onSpot;
}

// Degrees in [0, 360), counter-clockwise on a screen whose y grows downwards, with 0 to the right.
// Two equal points give 0.
float Motion_PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0.0f)
    {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    // atan2 turns the other way here, so the sign is flipped: a step of (10, -10) gives -45 and
    // returns 45, while (10, 10) gives 45 and returns 315.
    const float h = static_cast<float>(std::atan2(dy, dx)) * 180.0f / MOTION_PI;
    return h <= 0.0f ? -h : 360.0f - h;
}

// checkAll matters only when object is MOTION_TARGET_ALL; for any other object the answer comes
// from Place_Meeting alone.
bool Motion_IsFree(CInstance* instance, float x, float y, int32_t object, bool checkAll)
{
    if (object == MOTION_TARGET_ALL)
        return checkAll ? Place_Empty(instance, x, y, MOTION_TARGET_ALL) : Place_Free(instance, x, y);
    return !Place_Meeting(instance, x, y, object);
}

// The result says whether the goal lay within this step, not whether the instance moved: a blocked
// target leaves position and direction alone, and the result is the same.
bool Motion_LinearStep(CInstance* instance, float gx, float gy, float stepSize, int32_t object, bool checkAll)
{
    const float x = instance->x, y = instance->y;
    if (x == gx && y == gy) return true;
    const float d = Distance(x, y, gx, gy);
    float tx = gx, ty = gy;
    const bool reached = stepSize >= d;
    if (!reached)
    {
        // Scales the way to the goal down to one step: from (0, 0) to (30, 40) the distance is 50,
        // so a step of 5 aims at (3, 4). A goal within reach is used exactly, without overshoot or
        // rounding.
        tx = x + (gx - x) * stepSize / d;
        ty = y + (gy - y) * stepSize / d;
    }
    if (Motion_IsFree(instance, tx, ty, object, checkAll))
    {
        instance->SetDirection(Motion_PointDirection(x, y, tx, ty));
        instance->SetPosition(tx, ty);
    }
    return reached;
}

// Moves one step along angle a if the turn is small enough and both the place ahead and the place
// of the step are free. On failure the instance is left as it was.
bool Motion_TryDirection(CInstance* instance, float a, float stepSize, int32_t object, bool checkAll)
{
    const float wanted = NormaliseAngle(a, true);
    const float current = NormaliseAngle(instance->direction, false);
    float turn = std::fabs(wanted - current);
    // Takes the shorter way round: from 350 to 10 the difference is 340, so the turn is 20.
    if (turn > 180.0f) turn = 360.0f - turn;
    if (turn > MotionSettings.maxRotation) return false;

    const float r = a * MOTION_PI / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    const float x = instance->x, y = instance->y;
    const float ahead = MotionSettings.aheadSteps * stepSize;
    // Tests one place aheadSteps steps away, not those in between: with 3 steps of 4 it looks 12
    // units ahead, then 4 units ahead below. The y part is subtracted because angles run
    // counter-clockwise while y grows downwards.
    if (!Motion_IsFree(instance, x + c * ahead, y - s * ahead, object, checkAll)) return false;
    const float nx = x + c * stepSize, ny = y - s * stepSize;
    if (!Motion_IsFree(instance, nx, ny, object, checkAll)) return false;
    // The angle is stored as it came, and it can be negative or above 360 after the caller's
    // offset. That is why the current direction is normalised before it is compared.
    instance->SetDirection(a);
    instance->SetPosition(nx, ny);
    return true;
}

bool Motion_PotentialStep(CInstance* instance, float gx, float gy, float stepSize, int32_t object, bool checkAll)
{
    const float x = instance->x, y = instance->y;
    if (x == gx && y == gy) return true;
    if (stepSize >= Distance(x, y, gx, gy))
    {
        if (Motion_IsFree(instance, gx, gy, object, checkAll))
        {
            instance->SetDirection(Motion_PointDirection(x, y, gx, gy));
            instance->SetPosition(gx, gy);
        }
        // The search is over once the goal is within one step, even if the goal is not free and
        // the instance stays where it is.
        return true;
    }
    const float dir = Motion_PointDirection(x, y, gx, gy);
    // Fans out from the goal direction and takes the first angle that works, the lower one first:
    // with dir 90 and rotateStep 10 the order is 90, 80, 100, 70, 110 and so on. Round 0 tries the
    // same angle twice.
    for (int32_t k = 0;; ++k)
    {
        const float offset = static_cast<float>(k) * MotionSettings.rotateStep;
        // Written as a negation so that an offset that is not a number, such as 0 times an
        // infinite rotateStep, also ends the loop.
        if (!(offset < 180.0f)) break;
        if (Motion_TryDirection(instance, dir - offset, stepSize, object, checkAll)) return false;
        if (Motion_TryDirection(instance, dir + offset, stepSize, object, checkAll)) return false;
    }
    // No direction worked. Turning in place brings other headings within maxRotation for the next
    // call.
    if (MotionSettings.onSpot) instance->SetDirection(instance->direction + MotionSettings.maxRotation);
    return false;
}

bool Motion_LinearPath(CInstance* instance, CPath* path, float gx, float gy, float stepSize, int32_t object,
                       bool checkAll)
{
    // The negated test refuses a step that is not a number as well as zero and negative ones. The
    // path is left untouched then.
    if (!path || !(stepSize > 0.0f)) return false;
    const SavedPlace start = Remember(instance);
    PlannedPoints planned;
    bool reached = false;
    for (;;)
    {
        const float x = instance->x, y = instance->y;
        planned.Add(x, y);
        if (Motion_LinearStep(instance, gx, gy, stepSize, object, checkAll))
        {
            planned.Add(gx, gy);
            reached = true;
            break;
        }
        // A linear step depends only on where the instance stands, so one step without movement
        // means that the next would fail in the same way.
        if (Unchanged(x, instance->x) && Unchanged(y, instance->y)) break; // blocked
    }
    planned.WriteTo(path);
    Restore(instance, start);
    return reached;
}

// Walks Motion_PotentialStep until it reports the goal, the walked length passes factor times the
// straight distance, or too many steps in a row add no length.
bool Motion_PotentialPath(CInstance* instance, CPath* path, float gx, float gy, float stepSize, float factor,
                          int32_t object, bool checkAll)
{
    if (!path || !(factor >= 1.0f) || !(stepSize > 0.0f)) return false;
    // A goal that is not a finite point is never reached, and a limit of infinity is never
    // passed: the search would walk without end, so it fails at once, the path untouched.
    if (!std::isfinite(gx) || !std::isfinite(gy)) return false;
    // Must be taken before the walk moves the instance. A straight distance of 100 with factor 4
    // lets the route grow to 400 before the search gives up.
    const float limit = Distance(instance->x, instance->y, gx, gy) * factor;
    const SavedPlace start = Remember(instance);
    PlannedPoints planned;
    planned.Add(instance->x, instance->y);
    float previousLength = planned.length;
    int32_t unchanged = 0;
    bool reached = true;
    while (!Motion_PotentialStep(instance, gx, gy, stepSize, object, checkAll))
    {
        planned.Add(instance->x, instance->y);
        const float length = planned.length;
        if (length > limit)
        {
            reached = false;
            break;
        }
        if (Unchanged(previousLength, length))
        {
            // Steps without length can be turns in place, so they are tolerated for a while: with
            // a maxRotation of 30 a full turn takes 12. The 101st in a row ends the search.
            if (++unchanged > MOTION_UNCHANGED_LIMIT)
            {
                reached = false;
                break;
            }
        }
        else
        {
            unchanged = 0;
        }
        previousLength = length;
    }
    // After a failure the goal is left out, so the path ends where the search gave up.
    if (reached) planned.Add(gx, gy);
    planned.WriteTo(path);
    Restore(instance, start);
    return reached;
}

// ---- Grids --------------------------------------------------------------------------------------

namespace
{
// The index is the grid's id. A destroyed grid leaves a null slot, so that the other ids stay
// valid, and MPGrid_Create fills the first such slot.
std::vector<CGrid*> s_grids;

// The search queue: a ring of cell indices with a power-of-two capacity, kept between searches.
struct GridQueue
{
    int32_t* items = nullptr;
    int32_t capacity = 0;
    int32_t head = 0, tail = 0, count = 0;

    // Has to run before the first Push, since it makes the ring. It also drops the cells left
    // waiting by a search that stopped at its goal; a ring that has grown keeps its size.
    void Empty()
    {
        if (!items)
        {
            capacity = 4096;
            items = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * capacity, __FILE__, __LINE__, false));
        }
        head = tail = count = 0;
    }
    // Full means the slot after the tail is the head: the ring holds at most capacity - 1.
    void Push(int32_t cell)
    {
        if (((tail + 1) & (capacity - 1)) == head) Grow();
        items[tail] = cell;
        tail = (tail + 1) & (capacity - 1);
        ++count;
    }
    // Does not test for an empty ring; the caller checks count first.
    int32_t Pop()
    {
        const int32_t cell = items[head];
        head = (head + 1) & (capacity - 1);
        --count;
        return cell;
    }
    // Doubles the ring; the live entries move to the start, oldest first.
    void Grow()
    {
        const int32_t grown = capacity * 2;
        auto* bigger = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * grown, __FILE__, __LINE__, false));
        // The mask undoes the wrap: with capacity 4096 and head at 4000, entry 100 comes from slot
        // 4100 & 4095 = 4. The old capacity must still be in force here.
        for (int32_t i = 0; i < count; ++i)
            bigger[i] = items[(head + i) & (capacity - 1)];
        MemoryManager::Free(items);
        items = bigger;
        capacity = grown;
        head = 0;
        tail = count;
    }
    // Goes back to the initial state, so the next Empty allocates a new ring.
    void Free()
    {
        MemoryManager::Free(items);
        *this = GridQueue{};
    }
};
GridQueue s_queue;

constexpr int32_t GRID_COLOUR_FORBIDDEN = 255;
constexpr int32_t GRID_COLOUR_FREE = 32768;

int32_t NonNegative(int32_t value)
{
    return value > 0 ? value : 0;
}

// The most cells a grid holds: its cells' bytes stay within the int32 range.
constexpr int64_t GRID_MAX_CELLS = INT32_MAX / static_cast<int64_t>(sizeof(int32_t));
} // namespace

// Multiplies in 64 bits, where two int32 counts cannot overflow. Negative counts are taken as 0
// and so are allowed; they give a grid without cells.
bool MPGrid_SizeAllowed(int32_t columns, int32_t rows)
{
    return static_cast<int64_t>(NonNegative(columns)) * NonNegative(rows) <= GRID_MAX_CELLS;
}

// Cell sizes below 1 become 1, because Block and FindPath divide by them.
CGrid::CGrid(int32_t left_, int32_t top_, int32_t columns_, int32_t rows_, int32_t cellWidth_, int32_t cellHeight_)
    : left(left_), top(top_), cellWidth(cellWidth_ >= 1 ? cellWidth_ : 1), cellHeight(cellHeight_ >= 1 ? cellHeight_ : 1),
      columns(NonNegative(columns_)), rows(NonNegative(rows_))
{
    // A grid the cell count cannot describe holds no cells.
    const int64_t n = static_cast<int64_t>(columns) * rows;
    // MPGrid_Create refuses such sizes beforehand, so this serves a grid constructed directly. The
    // counts must drop to 0 along with the cells, as the loops over them index cells with no
    // further test.
    if (n > GRID_MAX_CELLS)
    {
        columns = rows = 0;
        return;
    }
    cellCount = static_cast<int32_t>(n);
    if (cellCount > 0)
        cells = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * cellCount, __FILE__, __LINE__, true));
}

CGrid::~CGrid()
{
    MemoryManager::Free(cells);
}

// Cells are stored column by column: with 4 rows, column 2 row 1 is index 2 * 4 + 1 = 9. A place
// outside the grid reads as forbidden.
int32_t CGrid::GetCell(int64_t column, int64_t row) const
{
    return Inside(column, row) ? cells[column * rows + row] : GRID_CELL_FORBIDDEN;
}

void CGrid::SetCell(int64_t column, int64_t row, int32_t value)
{
    if (Inside(column, row)) cells[column * rows + row] = value;
}

void CGrid::SetAll(int32_t value)
{
    for (int32_t i = 0; i < cellCount; ++i)
        cells[i] = value;
}

// Gives an inclusive range of cells, clamped to the grid. With left 0, cells 32 wide and 10
// columns, x from 40 to 100 gives columns 1 to 3. A rectangle wholly to the right, 400 to 500,
// gives 12 to 9, an empty range over which the callers' loops do nothing.
void CGrid::Block(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t* c1, int64_t* r1, int64_t* c2,
                  int64_t* r2) const
{
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // Divisions truncate towards zero, so a corner less than one cell outside still lands in
    // the edge column or row.
    *c1 = std::max<int64_t>((x1 - left) / cellWidth, 0);
    *c2 = std::min<int64_t>((x2 - left) / cellWidth, columns - 1);
    *r1 = std::max<int64_t>((y1 - top) / cellHeight, 0);
    *r2 = std::min<int64_t>((y2 - top) / cellHeight, rows - 1);
}

void CGrid::SetRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t value)
{
    int64_t c1, r1, c2, r2;
    Block(x1, y1, x2, y2, &c1, &r1, &c2, &r2);
    // Direct indexing is enough here, as Block has already clamped both ranges.
    for (int64_t c = c1; c <= c2; ++c)
        for (int64_t r = r1; r <= r2; ++r)
            cells[c * rows + r] = value;
}

void CGrid::AddInstance(CInstance* instance, bool precise)
{
    // Must come first: Block below reads the bounding box fields of the instance.
    Compute_BoundingBox(instance, true);
    int64_t c1, r1, c2, r2;
    Block(instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom, &c1, &r1, &c2, &r2);
    // The sprite's own precise flag counts only when the caller did not ask for precision and the
    // instance has no mask_index set.
    if (!precise && instance->mask_index < 0)
        if (const CSprite* sprite = Sprite_Get(instance->sprite_index)) precise = sprite->precise;
    for (int64_t c = c1; c <= c2; ++c)
        for (int64_t r = r1; r <= r2; ++r)
        {
            int32_t& cell = cells[c * rows + r];
            // Without precision, every cell the bounding box touches is closed, whatever the shape
            // inside it.
            if (!precise)
            {
                cell = GRID_CELL_FORBIDDEN;
                continue;
            }
            // Nothing can reopen the cell here, so the collision test is saved.
            if (cell == GRID_CELL_FORBIDDEN) continue;
            const float x = static_cast<float>(left + c * cellWidth), y = static_cast<float>(top + r * cellHeight);
            // The far edge is the cell's last pixel: a cell 32 wide at x 64 is tested from 64 to
            // 95 and does not reach into the next one.
            if (instance->CollisionRectangle(x, y, x + static_cast<float>(cellWidth - 1),
                                             y + static_cast<float>(cellHeight - 1), true))
                cell = GRID_CELL_FORBIDDEN;
        }
}

// Spreads numbered waves from the start, 1 there and one more per step, until the goal comes out
// of the queue, then walks the numbers back down. Only cells holding 0 are entered. The path is
// changed only when a route is found.
bool CGrid::FindPath(CPath* path, int64_t xStart, int64_t yStart, int64_t xGoal, int64_t yGoal, bool diagonals)
{
    auto inGrid = [this](int64_t x, int64_t y)
    {
        return x >= left && x < left + static_cast<int64_t>(columns) * cellWidth && y >= top &&
               y < top + static_cast<int64_t>(rows) * cellHeight;
    };
    if (!inGrid(xStart, yStart) || !inGrid(xGoal, yGoal)) return false;
    // Both points are known to be inside, so the divisions give a valid column and row. With left
    // and top 0, cells of 32 by 32 and 10 rows, point (70, 40) is column 2, row 1, index 21.
    const int32_t startCell = static_cast<int32_t>((xStart - left) / cellWidth * rows + (yStart - top) / cellHeight);
    const int32_t goalCell = static_cast<int32_t>((xGoal - left) / cellWidth * rows + (yGoal - top) / cellHeight);
    // Must be tested before the start cell is overwritten with 1 below.
    if (cells[startCell] == GRID_CELL_FORBIDDEN || cells[goalCell] == GRID_CELL_FORBIDDEN) return false;

    s_queue.Empty();
    cells[startCell] = 1;
    s_queue.Push(startCell);
    bool found = false;
    while (s_queue.count > 0)
    {
        const int32_t cell = s_queue.Pop();
        if (cell == goalCell)
        {
            found = true;
            break;
        }
        const int32_t c = cell / rows, r = cell % rows;
        const int32_t w = cells[cell] + 1;
        const bool hasLeft = c > 0, hasRight = c < columns - 1, hasUp = r > 0, hasDown = r < rows - 1;
        const int32_t left_ = cell - rows, right_ = cell + rows, up = cell - 1, down = cell + 1;
        // The edge tests have to come first. Besides guarding the array's ends, they stop a step
        // from slipping into the next column: with 10 rows, cell 20 is the top of column 2, but
        // cell 19 is the bottom of column 1.
        const bool freeLeft = hasLeft && cells[left_] == 0;
        const bool freeRight = hasRight && cells[right_] == 0;
        const bool freeUp = hasUp && cells[up] == 0;
        const bool freeDown = hasDown && cells[down] == 0;
        const bool freeDownLeft = hasDown && hasLeft && cells[down - rows] == 0;
        const bool freeUpLeft = hasUp && hasLeft && cells[up - rows] == 0;
        const bool freeDownRight = hasDown && hasRight && cells[down + rows] == 0;
        const bool freeUpRight = hasUp && hasRight && cells[up + rows] == 0;
        // Numbers the cell when it is queued, not when it is taken out, so it no longer holds 0
        // and cannot be queued twice.
        auto reach = [w](int32_t* value, int32_t index)
        {
            *value = w;
            s_queue.Push(index);
        };
        // All the free flags were read before this point, because these calls number the straight
        // neighbours that the diagonal conditions below still need to see as 0.
        if (freeLeft) reach(&cells[left_], left_);
        if (freeRight) reach(&cells[right_], right_);
        if (freeUp) reach(&cells[up], up);
        if (freeDown) reach(&cells[down], down);
        if (diagonals)
        {
            // A diagonal needs both straight neighbours it passes between to have been 0, so the
            // wave does not cut past a forbidden corner. It counts as one wave, the same as a
            // straight step.
            if (freeDownLeft && freeDown && freeLeft) reach(&cells[down - rows], down - rows);
            if (freeUpLeft && freeUp && freeLeft) reach(&cells[up - rows], up - rows);
            if (freeDownRight && freeDown && freeRight) reach(&cells[down + rows], down + rows);
            if (freeUpRight && freeUp && freeRight) reach(&cells[up + rows], up + rows);
        }
    }

    if (found)
    {
        // Back from the goal along falling wave numbers; the centres are gathered goal first.
        std::vector<int32_t> trail;
        int32_t cell = goalCell;
        // When start and goal share a cell this does not run, and the path is just the two points.
        while (cell != startCell)
        {
            const int32_t c = cell / rows, r = cell % rows;
            const int32_t want = cells[cell] - 1;
            auto is = [&](int32_t dc, int32_t dr)
            {
                // The range check guards the index, as the neighbours tried may lie past an edge.
                if (!Inside(static_cast<int64_t>(c) + dc, static_cast<int64_t>(r) + dr)) return false;
                return cells[(c + dc) * rows + (r + dr)] == want;
            };
            // A diagonal step back never passes a forbidden corner cell (either of the two it touches).
            auto diagonal = [&](int32_t dc, int32_t dr)
            {
                return is(dc, dr) && cells[(c + dc) * rows + r] != GRID_CELL_FORBIDDEN &&
                       cells[c * rows + (r + dr)] != GRID_CELL_FORBIDDEN;
            };
            int32_t dc = 0, dr = 0;
            // Straight steps are tried before diagonal ones, so they win wherever both lead one
            // wave down.
            if (is(-1, 0))
                dc = -1;
            else if (is(1, 0))
                dc = 1;
            else if (is(0, -1))
                dr = -1;
            else if (is(0, 1))
                dr = 1;
            else if (diagonals && diagonal(-1, 1))
                dc = -1, dr = 1;
            else if (diagonals && diagonal(1, 1))
                dc = 1, dr = 1;
            else if (diagonals && diagonal(-1, -1))
                dc = -1, dr = -1;
            else if (diagonals && diagonal(1, -1))
                dc = 1, dr = -1;
            else
                break; // cannot happen on a wave the search built
            cell = (c + dc) * rows + (r + dr);
            // The start cell is left out because the path begins at the exact start point. The
            // goal cell is never added either, since the loop moves on before it records.
            if (cell != startCell) trail.push_back(cell);
        }
        // The path runs from the start point through the centres to the goal point, all
        // added at once so that it is computed once.
        std::vector<PathPoint> points;
        points.reserve(trail.size() + 2);
        points.push_back({static_cast<float>(xStart), static_cast<float>(yStart), MOTION_POINT_SPEED});
        for (size_t i = trail.size(); i-- > 0;)
        {
            const int32_t c = trail[i] / rows, r = trail[i] % rows;
            // The centre of the cell: with left 0 and cells 32 wide, column 2 gives 64 + 16 = 80.
            const int64_t cx = left + static_cast<int64_t>(c) * cellWidth + cellWidth / 2;
            const int64_t cy = top + static_cast<int64_t>(r) * cellHeight + cellHeight / 2;
            points.push_back({static_cast<float>(cx), static_cast<float>(cy), MOTION_POINT_SPEED});
        }
        points.push_back({static_cast<float>(xGoal), static_cast<float>(yGoal), MOTION_POINT_SPEED});
        StartPlannedPath(path);
        path->AddPoints(points.data(), static_cast<int32_t>(points.size()));
    }
    // Runs whether or not a route was found: wave numbers left behind would block the next search.
    // Positive values that a caller had put in cells are set to 0 as well.
    for (int32_t i = 0; i < cellCount; ++i)
        if (cells[i] > 0) cells[i] = 0;
    return found;
}

void CGrid::Draw() const
{
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r)
        {
            // Only the forbidden value gets its own colour; any other cell value is drawn as free.
            const int32_t colour = cells[c * rows + r] == GRID_CELL_FORBIDDEN ? GRID_COLOUR_FORBIDDEN : GRID_COLOUR_FREE;
            const float x1 = static_cast<float>(left + static_cast<int64_t>(c) * cellWidth);
            const float y1 = static_cast<float>(top + static_cast<int64_t>(r) * cellHeight);
            const float x2 = static_cast<float>(left + static_cast<int64_t>(c + 1) * cellWidth);
            const float y2 = static_cast<float>(top + static_cast<int64_t>(r + 1) * cellHeight);
            GR_Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, false);
        }
}

int32_t MPGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                      int32_t cellHeight)
{
    // Checked before the grid is made, because the constructor would quietly turn such a size into
    // an empty grid. The caller gets an error and -1, and no slot is used.
    if (!MPGrid_SizeAllowed(columns, rows))
    {
        char message[128];
        std::snprintf(message, sizeof message, "mp_grid_create: size [%d,%d] is too large", columns, rows);
        Error_ReportAction(message, false);
        return -1;
    }
    auto* grid = new CGrid(left, top, columns, rows, cellWidth, cellHeight);
    for (size_t i = 0; i < s_grids.size(); ++i)
        if (!s_grids[i])
        {
            s_grids[i] = grid;
            return static_cast<int32_t>(i);
        }
    s_grids.push_back(grid);
    return static_cast<int32_t>(s_grids.size() - 1);
}

// Null for an id outside the table and for a destroyed grid. The sign test must precede the cast,
// which would turn a negative id into a huge index.
CGrid* MPGrid_Get(int32_t id)
{
    return id >= 0 && static_cast<size_t>(id) < s_grids.size() ? s_grids[static_cast<size_t>(id)] : nullptr;
}

void MPGrid_Destroy(int32_t id)
{
    if (CGrid* grid = MPGrid_Get(id))
    {
        delete grid;
        // The slot is emptied, not erased, which would shift the ids after it. A second call with
        // the same id then finds null and does nothing.
        s_grids[static_cast<size_t>(id)] = nullptr;
    }
}

// Counts the live grids, which can be fewer than the slots.
int32_t MPGrid_Count()
{
    int32_t n = 0;
    for (const CGrid* grid : s_grids)
        if (grid) ++n;
    return n;
}

// Is 0 until a search first fills the queue, and again after Motion_Release.
int32_t MPGrid_QueueCapacity()
{
    return s_queue.capacity;
}

void MPGrid_ToDsGrid(int32_t grid, int32_t dsGrid)
{
    const CGrid* source = MPGrid_Get(grid);
    CDS_Grid* destination = DsGrid_Get(dsGrid);
    if (!source || !destination)
    {
        Error_ReportAction("Invalid source or destination grid", false);
        return;
    }
    // Both sizes must match exactly, and this is settled before the first cell is written, so a
    // refused copy leaves the destination unchanged.
    if (destination->Width() != source->columns || destination->Height() != source->rows)
    {
        Error_ReportAction("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    ScriptValue value;
    for (int32_t c = 0; c < source->columns; ++c)
        for (int32_t r = 0; r < source->rows; ++r)
        {
            ScriptValue_SetReal(&value, source->cells[c * source->rows + r]);
            destination->SetCell(c, r, &value);
        }
}

// Ids handed out before are void afterwards, and new grids count from 0 again. The potential
// settings go back to their defaults, so values set by Motion_SetPotentialSettings are lost.
void Motion_Release()
{
    for (CGrid*& grid : s_grids)
    {
        delete grid;
        grid = nullptr;
    }
    s_grids.clear();
    s_grids.shrink_to_fit();
    s_queue.Free();
    MotionSettings = MotionPotentialSettings{};
}
