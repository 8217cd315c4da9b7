// Function_Data_Structures_Grid: the ds_grid built-ins, the checked and unchecked cell
// accessors and the grid creator.
#include <cstdio>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Grid.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

#define DS_BUILTIN(name)                                                                                     \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
#define DS_UNUSED (void)self, (void)other, (void)argc, (void)args

namespace
{
// Every grid built-in converts all of its arguments before it looks its grids up, so that a
// conversion error is raised even when the id names no grid.
CDS_Grid* LookupId(int32_t id)
{
    CDS_Grid* grid = DsGrid_Get(id);
    if (!grid) Ds_ReportMissing();
    return grid;
}

CDS_Grid* Lookup(const ScriptValue* args, int n)
{
    return LookupId(Arg_GetInt32(args, n));
}

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

void SetCopy(ScriptValue* result, const ScriptValue* value)
{
    ScriptValue_Release(result);
    ScriptValue::CopyConstruct(result, value);
}

// The refusal of a size that no grid can have: a non-fatal runtime error.
bool SizeRefused(const char* name, int32_t width, int32_t height)
{
    if (DsGrid_SizeAllowed(width, height)) return false;
    char message[160];
    std::snprintf(message, sizeof message, "%s: size [%d,%d] is negative or too large", name, width, height);
    Error_ReportAction(message, false);
    return true;
}

// The cell check of the checked accessors: the out-of-bounds line when outside.
bool CellInside(const CDS_Grid* grid, int32_t id, int32_t x, int32_t y)
{
    if (grid->Inside(x, y)) return true;
    DebugConsole->Printf("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, grid->Width(),
                         grid->Height());
    return false;
}

void CellOp(ScriptValue* args, int mode)
{
    const int32_t id = Arg_GetInt32(args, 0), x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    if (CDS_Grid* grid = LookupId(id)) grid->CellOp(id, mode, x, y, &args[3]);
}

// The corners (x1, y1, x2, y2) from argument `from` on.
struct Corners
{
    int32_t x1, y1, x2, y2;
};
Corners CornersAt(const ScriptValue* args, int from)
{
    Corners c;
    c.x1 = Arg_GetInt32(args, from);
    c.y1 = Arg_GetInt32(args, from + 1);
    c.x2 = Arg_GetInt32(args, from + 2);
    c.y2 = Arg_GetInt32(args, from + 3);
    return c;
}

// A disk's centre and radius (xm, ym, r) from argument 1 on.
struct Disk
{
    double xm, ym, r;
};
Disk DiskAt(const ScriptValue* args)
{
    Disk d;
    d.xm = Arg_GetReal(args, 1);
    d.ym = Arg_GetReal(args, 2);
    d.r = Arg_GetReal(args, 3);
    return d;
}

void RegionOp(ScriptValue* args, int mode)
{
    const int32_t id = Arg_GetInt32(args, 0);
    const Corners c = CornersAt(args, 1);
    if (CDS_Grid* grid = LookupId(id)) grid->RegionOp(mode, c.x1, c.y1, c.x2, c.y2, &args[5]);
}

void DiskOp(ScriptValue* args, int mode)
{
    const int32_t id = Arg_GetInt32(args, 0);
    const Disk d = DiskAt(args);
    if (CDS_Grid* grid = LookupId(id)) grid->DiskOp(mode, d.xm, d.ym, d.r, &args[4]);
}

void GridRegionOp(ScriptValue* args, int mode)
{
    const int32_t id = Arg_GetInt32(args, 0), sourceId = Arg_GetInt32(args, 1);
    const Corners c = CornersAt(args, 2);
    const int32_t xpos = Arg_GetInt32(args, 6), ypos = Arg_GetInt32(args, 7);
    CDS_Grid* grid = LookupId(id);
    if (!grid) return;
    CDS_Grid* source = LookupId(sourceId);
    if (!source) return;
    grid->GridRegionOp(mode, source, c.x1, c.y1, c.x2, c.y2, xpos, ypos);
}

using RegionQuery = void (CDS_Grid::*)(ScriptValue*, int32_t, int32_t, int32_t, int32_t) const;
using DiskQuery = void (CDS_Grid::*)(ScriptValue*, double, double, double) const;
using RegionSearch = void (CDS_Grid::*)(ScriptValue*, int32_t, int32_t, int32_t, int32_t, const ScriptValue*) const;
using DiskSearch = void (CDS_Grid::*)(ScriptValue*, double, double, double, const ScriptValue*) const;

void Query(ScriptValue* result, ScriptValue* args, RegionQuery query)
{
    const int32_t id = Arg_GetInt32(args, 0);
    const Corners c = CornersAt(args, 1);
    if (CDS_Grid* grid = LookupId(id)) (grid->*query)(result, c.x1, c.y1, c.x2, c.y2);
}

void Query(ScriptValue* result, ScriptValue* args, DiskQuery query)
{
    const int32_t id = Arg_GetInt32(args, 0);
    const Disk d = DiskAt(args);
    if (CDS_Grid* grid = LookupId(id)) (grid->*query)(result, d.xm, d.ym, d.r);
}

void Query(ScriptValue* result, ScriptValue* args, RegionSearch search)
{
    const int32_t id = Arg_GetInt32(args, 0);
    const Corners c = CornersAt(args, 1);
    if (CDS_Grid* grid = LookupId(id)) (grid->*search)(result, c.x1, c.y1, c.x2, c.y2, &args[5]);
}

void Query(ScriptValue* result, ScriptValue* args, DiskSearch search)
{
    const int32_t id = Arg_GetInt32(args, 0);
    const Disk d = DiskAt(args);
    if (CDS_Grid* grid = LookupId(id)) (grid->*search)(result, d.xm, d.ym, d.r, &args[4]);
}
} // namespace

int32_t DsGrid_Create(int32_t width, int32_t height)
{
    if (!DsGrid_SizeAllowed(width, height)) return -1;
    DsTable* table = DsTable_ForKind(DS_TYPE_GRID);
    const int32_t id = DsTable_NewIndex(table);
    if (id < 0) return -1;
    table->slots[id] = new CDS_Grid(width, height);
    return id;
}

DS_BUILTIN(ds_grid_create)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    const int32_t width = Arg_GetInt32(args, 0), height = Arg_GetInt32(args, 1);
    if (SizeRefused("ds_grid_create", width, height))
    {
        SetReal(result, -1.0);
        return;
    }
    SetReal(result, DsGrid_Create(width, height));
}

DS_BUILTIN(ds_grid_destroy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0);
    CDS_Grid* grid = LookupId(id);
    if (!grid) return;
    DsTable_ClearSlot(DsTable_ForKind(DS_TYPE_GRID), id);
    delete grid;
}

DS_BUILTIN(ds_grid_copy)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0), sourceId = Arg_GetInt32(args, 1);
    CDS_Grid* grid = LookupId(id);
    if (!grid) return;
    if (CDS_Grid* source = LookupId(sourceId)) grid->Assign(source);
}

DS_BUILTIN(ds_grid_resize)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0), width = Arg_GetInt32(args, 1), height = Arg_GetInt32(args, 2);
    CDS_Grid* grid = LookupId(id);
    if (!grid) return;
    if (SizeRefused("ds_grid_resize", width, height)) return;
    grid->Resize(width, height);
}

DS_BUILTIN(ds_grid_width)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    SetReal(result, 0.0);
    if (CDS_Grid* grid = Lookup(args, 0)) result->real = grid->Width();
}

DS_BUILTIN(ds_grid_height)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    SetReal(result, 0.0);
    if (CDS_Grid* grid = Lookup(args, 0)) result->real = grid->Height();
}

DS_BUILTIN(ds_grid_clear)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_Grid* grid = Lookup(args, 0)) grid->Clear(&args[1]);
}

namespace
{
// The checked ds_grid_set and ds_grid_get on arguments already converted.
void SetChecked(int32_t id, int32_t x, int32_t y, const ScriptValue* value)
{
    CDS_Grid* grid = LookupId(id);
    if (grid && CellInside(grid, id, x, y)) grid->SetCell(x, y, value);
}

void GetChecked(ScriptValue* result, int32_t id, int32_t x, int32_t y)
{
    CDS_Grid* grid = LookupId(id);
    if (!grid) return;
    if (!CellInside(grid, id, x, y))
    {
        ScriptValue_Release(result);
        ScriptValue_SetUndefined(result);
        return;
    }
    SetCopy(result, grid->Cell(x, y));
}
} // namespace

DS_BUILTIN(ds_grid_set)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0), x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    SetChecked(id, x, y, &args[3]);
}

DS_BUILTIN(ds_grid_set_pre)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    DS_UNUSED;
    const int32_t id = Arg_GetInt32(args, 0), x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    CDS_Grid* grid = LookupId(id);
    if (!grid || !CellInside(grid, id, x, y)) return;
    grid->SetCell(x, y, &args[3]);
    SetCopy(result, &args[3]);
}

DS_BUILTIN(ds_grid_set_post)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    DS_UNUSED;
    const int32_t id = Arg_GetInt32(args, 0), x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    CDS_Grid* grid = LookupId(id);
    if (!grid || !CellInside(grid, id, x, y)) return;
    SetCopy(result, grid->Cell(x, y));
    grid->SetCell(x, y, &args[3]);
}

DS_BUILTIN(ds_grid_get)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    const int32_t id = Arg_GetInt32(args, 0), x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    GetChecked(result, id, x, y);
}

// The unchecked forms print nothing for a live grid and an inside cell; anything else takes
// the checked form's answer, so they never reach outside a grid or through a freed one. The
// grid is looked up after the coordinates are converted: a script object's valueOf run by
// that conversion may destroy or resize it.
DS_BUILTIN(ds_grid_get_unchecked)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    const int32_t id = Arg_GetInt32(args, 0), x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    CDS_Grid* grid = DsGrid_Get(id);
    if (grid && grid->Inside(x, y))
        SetCopy(result, grid->Cell(x, y));
    else
        GetChecked(result, id, x, y);
}

DS_BUILTIN(ds_grid_set_unchecked)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0), x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    CDS_Grid* grid = DsGrid_Get(id);
    if (grid && grid->Inside(x, y))
        grid->SetCell(x, y, &args[3]);
    else
        SetChecked(id, x, y, &args[3]);
}

void DsGrid_SelectAccessors(bool checked)
{
    Function_Replace("ds_grid_set", checked ? F_ds_grid_set : F_ds_grid_set_unchecked);
    Function_Replace("ds_grid_get", checked ? F_ds_grid_get : F_ds_grid_get_unchecked);
}

DS_BUILTIN(ds_grid_add)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    DS_UNUSED;
    (void)result;
    CellOp(args, DS_GRID_ADD);
}

DS_BUILTIN(ds_grid_multiply)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    DS_UNUSED;
    (void)result;
    CellOp(args, DS_GRID_MULTIPLY);
}

DS_BUILTIN(ds_grid_set_region)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    DS_UNUSED;
    (void)result;
    RegionOp(args, DS_GRID_SET);
}
DS_BUILTIN(ds_grid_add_region)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    DS_UNUSED;
    (void)result;
    RegionOp(args, DS_GRID_ADD);
}
DS_BUILTIN(ds_grid_multiply_region)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    DS_UNUSED;
    (void)result;
    RegionOp(args, DS_GRID_MULTIPLY);
}
DS_BUILTIN(ds_grid_set_disk)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    DS_UNUSED;
    (void)result;
    DiskOp(args, DS_GRID_SET);
}
DS_BUILTIN(ds_grid_add_disk)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    DS_UNUSED;
    (void)result;
    DiskOp(args, DS_GRID_ADD);
}
DS_BUILTIN(ds_grid_multiply_disk)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    DS_UNUSED;
    (void)result;
    DiskOp(args, DS_GRID_MULTIPLY);
}
DS_BUILTIN(ds_grid_set_grid_region)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    DS_UNUSED;
    (void)result;
    GridRegionOp(args, DS_GRID_SET);
}
DS_BUILTIN(ds_grid_add_grid_region)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    DS_UNUSED;
    (void)result;
    GridRegionOp(args, DS_GRID_ADD);
}
DS_BUILTIN(ds_grid_multiply_grid_region)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    DS_UNUSED;
    (void)result;
    GridRegionOp(args, DS_GRID_MULTIPLY);
}

DS_BUILTIN(ds_grid_get_sum)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::GetSum);
}
DS_BUILTIN(ds_grid_get_max)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::GetMax);
}
DS_BUILTIN(ds_grid_get_min)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::GetMin);
}
DS_BUILTIN(ds_grid_get_mean)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::GetMean);
}
DS_BUILTIN(ds_grid_get_disk_sum)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::GetDiskSum);
}
DS_BUILTIN(ds_grid_get_disk_max)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::GetDiskMax);
}
DS_BUILTIN(ds_grid_get_disk_min)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::GetDiskMin);
}
DS_BUILTIN(ds_grid_get_disk_mean)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::GetDiskMean);
}
DS_BUILTIN(ds_grid_value_exists)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::ValueExists);
}
DS_BUILTIN(ds_grid_value_x)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::ValueX);
}
DS_BUILTIN(ds_grid_value_y)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::ValueY);
}
DS_BUILTIN(ds_grid_value_disk_exists)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::ValueDiskExists);
}
DS_BUILTIN(ds_grid_value_disk_x)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::ValueDiskX);
}
DS_BUILTIN(ds_grid_value_disk_y)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    DS_UNUSED;
    Query(result, args, &CDS_Grid::ValueDiskY);
}

DS_BUILTIN(ds_grid_shuffle)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_Grid* grid = Lookup(args, 0)) grid->Shuffle();
}

DS_BUILTIN(ds_grid_sort)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0), column = Arg_GetInt32(args, 1);
    const bool ascending = Arg_GetBool(args, 2);
    if (CDS_Grid* grid = LookupId(id)) grid->Sort(column, ascending ? 1 : -1);
}

DS_BUILTIN(ds_grid_write)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    CDS_Grid* grid = Lookup(args, 0);
    if (!grid) return;
    char* text = nullptr;
    grid->WriteToString(&text);
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text ? text : "");
    MemoryManager::Free(text);
}

DS_BUILTIN(ds_grid_read)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0);
    const char* text = Arg_GetString(args, 1);
    const bool legacy = argc == 3 && Arg_GetInt32(args, 2) != 0;
    CDS_Grid* grid = LookupId(id);
    if (grid && text) grid->ReadFromString(text, legacy);
}
