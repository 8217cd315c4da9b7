// Function_Tile: the tile_* built-ins. Every one works on the running room; ids that name no
// tile report "Tile does not exist." and change nothing (getters answer 0). Ids and depths
// come from scripts, so a tile is only ever reached through the room's checked look-ups.
#include "Files/Function/Function_Tile.h"

#include <cstddef>
#include <cstdint>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Support/Support_Error.h"

// Runs the tile_* script calls against the tile table of CurrentRoom. A call that takes arguments
// first checks their count, then converts them, reaches its tile or depth layer through the room's
// own methods, and writes its answer to result. Single-tile setters mostly go through SetTile,
// getters are stamped out by TILE_GETTER, and the layer calls pass a depth straight to the room.
// Indexes into the table are looked up afresh in every call, because adding or deleting tiles can
// move them; scripts hold ids instead. Function_Tile_AddRows ties the script names to these
// functions.
#define TILE_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Expands to a comma expression with no closing semicolon, so a body can extend it, as in
// "TILE_UNUSED, (void)result;". It leaves out result and args, because most bodies use at least
// one of them.
#define TILE_UNUSED (void)self, (void)other, (void)argc

namespace
{
// Releases what result held before overwriting it, so a string or array left there is let go
// first. Numeric answers in this file go through here.
void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The running room's tile with that id; null (after the report) when none.
RoomTile* TileWithId(int32_t id)
{
    CRoom* room = CurrentRoom;
    // The index stays -1 when there is no room, and the null test on room below keeps Tile from
    // being called then. A missing room and an unknown id therefore end in the same report and the
    // same null.
    int32_t index = room ? room->FindTileIndex(id) : -1;
    RoomTile* tile = room ? room->Tile(index) : nullptr;
    if (!tile) Error_ReportAction("Tile does not exist.", false);
    return tile;
}

// The running room's tile with the id from argument 0; null (after the report) when none.
RoomTile* TileArg(const ScriptValue* args)
{
    return TileWithId(Arg_GetInt32(args, 0));
}

// The setters check the tile, convert their values, then find the tile again by its id: a
// script object's valueOf run by a conversion may delete tiles or add them (moving the table),
// and a tile gone by then counts as missing.
template <size_t N, class Read, class Write> void SetTile(const ScriptValue* args, Read read, Write write)
{
    // The id is converted once and kept as a number. Reading argument 0 again for the second
    // look-up could run a script's valueOf twice and name a different tile.
    const int32_t id = Arg_GetInt32(args, 0);
    // An unknown id stops here, before the other arguments are converted, so their conversions
    // have no side effects in that case.
    if (!TileWithId(id)) return;
    // The element type follows what read returns: int32_t for the Arg_GetInt32 readers, float for
    // the Arg_GetFloat ones. The write callback must take a pointer to that same type.
    decltype(read(1)) values[N];
    for (size_t i = 0; i < N; ++i)
        values[i] = read(static_cast<int>(i + 1));
    // All values are ready before this second look-up, and nothing converts between it and write,
    // so the pointer cannot go stale in between. Keep conversions out of the write callbacks.
    if (RoomTile* t = TileWithId(id)) write(t, values);
}

// The ids of the tiles for which keep(tile) holds, in table order, as a new array.
template <class Keep> void SetIdArray(ScriptValue* result, CRoom* room, Keep keep)
{
    // Result becomes an array before any tile is examined. If the array cannot be created, the
    // function leaves with no elements written.
    ScriptValue_Release(result);
    ScriptValue_SetKind(result, ValueKind::Array);
    result->arr = ValueArray_Create(result);
    if (!result->arr) return;
    // Counts kept tiles apart from the table position i, so the array has no gaps. With ids 5, 6,
    // 7 at depths 10, 20, 10, asking for depth 10 stores 5 at element 0 and 7 at element 1.
    int32_t n = 0;
    for (int32_t i = 0; i < room->TileCount(); ++i)
    {
        const RoomTile* t = room->Tile(i);
        if (!keep(*t)) continue;
        ScriptValue v;
        ScriptValue_SetReal(&v, t->id);
        ValueArray_SetElement(result, &v, n++);
    }
    // When nothing matches, the array holds a single 0 rather than being empty. A script that
    // takes the array's length as the number of matches sees 1 here.
    if (n == 0)
    {
        ScriptValue zero;
        ScriptValue_SetReal(&zero, 0.0);
        ValueArray_SetElement(result, &zero, 0);
    }
}
} // namespace

// ---- Getters -------------------------------------------------------------------------------
#define TILE_GETTER(name, expr)                                                                              \
    TILE_BUILTIN(name)                                                                                       \
    {                                                                                                        \
        if (!Function_ArgsPassed(argc, 1)) return;                                                           \
        TILE_UNUSED;                                                                                         \
        const RoomTile* t = TileArg(args);                                                                   \
        SetReal(result, t ? static_cast<double>(expr) : 0.0);                                                \
    }
// Each expression is written in terms of t, the local pointer inside the macro, and is evaluated
// only when the tile was found. A missing tile answers 0, which is also a valid x, depth or hidden
// state; tile_exists tells the two apart.
TILE_GETTER(tile_get_x, t->x)
TILE_GETTER(tile_get_y, t->y)
TILE_GETTER(tile_get_left, t->left)
TILE_GETTER(tile_get_top, t->top)
TILE_GETTER(tile_get_width, t->width)
TILE_GETTER(tile_get_height, t->height)
TILE_GETTER(tile_get_depth, t->depth)
TILE_GETTER(tile_get_visible, t->visible ? 1 : 0)
TILE_GETTER(tile_get_xscale, t->xscale)
TILE_GETTER(tile_get_yscale, t->yscale)
TILE_GETTER(tile_get_blend, t->blend)
TILE_GETTER(tile_get_alpha, t->alpha)
TILE_GETTER(tile_get_background, t->background)
#undef TILE_GETTER

// ---- Setters -------------------------------------------------------------------------------
TILE_BUILTIN(tile_set_visible)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    TILE_UNUSED, (void)result;
    if (RoomTile* t = TileArg(args)) t->visible = Arg_GetBool(args, 1);
}

// The new background index is stored as given. Unlike tile_add, this call does not ask
// Background_Exists first.
TILE_BUILTIN(tile_set_background)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    TILE_UNUSED, (void)result;
    SetTile<1>(
        args, [&](int n) { return Arg_GetInt32(args, n); },
        [](RoomTile* t, const int32_t* v) { t->background = v[0]; });
}

// Arguments 1 to 4 land in values 0 to 3. For (id, 8, 16, 32, 48) the tile gets left 8, top 16,
// width 32 and height 48, all as whole numbers and without a range check.
TILE_BUILTIN(tile_set_region)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    TILE_UNUSED, (void)result;
    SetTile<4>(
        args, [&](int n) { return Arg_GetInt32(args, n); },
        [](RoomTile* t, const int32_t* v)
        {
            t->left = v[0];
            t->top = v[1];
            t->width = v[2];
            t->height = v[3];
        });
}

// Position is read as floats, so fractions survive, while the source region in tile_set_region is
// read as integers.
TILE_BUILTIN(tile_set_position)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    TILE_UNUSED, (void)result;
    SetTile<2>(
        args, [&](int n) { return Arg_GetFloat(args, n); },
        [](RoomTile* t, const float* v)
        {
            t->x = v[0];
            t->y = v[1];
        });
}

// Moves one tile to another depth, and with it into the group the tile_layer_* calls select by
// that depth. tile_layer_depth does the same for a whole group.
TILE_BUILTIN(tile_set_depth)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    TILE_UNUSED, (void)result;
    SetTile<1>(
        args, [&](int n) { return Arg_GetFloat(args, n); },
        [](RoomTile* t, const float* v) { t->depth = v[0]; });
}

TILE_BUILTIN(tile_set_scale)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    TILE_UNUSED, (void)result;
    SetTile<2>(
        args, [&](int n) { return Arg_GetFloat(args, n); },
        [](RoomTile* t, const float* v)
        {
            t->xscale = v[0];
            t->yscale = v[1];
        });
}

TILE_BUILTIN(tile_set_blend)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    TILE_UNUSED, (void)result;
    SetTile<1>(
        args, [&](int n) { return Arg_GetInt32(args, n); },
        [](RoomTile* t, const int32_t* v) { t->blend = v[0]; });
}

TILE_BUILTIN(tile_set_alpha)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    TILE_UNUSED, (void)result;
    SetTile<1>(
        args, [&](int n) { return Arg_GetFloat(args, n); },
        [](RoomTile* t, const float* v) { t->alpha = v[0]; });
}

// ---- The table -----------------------------------------------------------------------------
TILE_BUILTIN(tile_get_count)
{
    TILE_UNUSED, (void)args;
    SetReal(result, CurrentRoom ? CurrentRoom->TileCount() : 0);
}

// The argument is a position in the table, not an id. A position that yields no tile answers -1
// without a report, so a script can walk from 0 to tile_get_count() - 1.
TILE_BUILTIN(tile_get_id)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TILE_UNUSED;
    const RoomTile* t = CurrentRoom ? CurrentRoom->Tile(Arg_GetInt32(args, 0)) : nullptr;
    SetReal(result, t ? t->id : -1);
}

// Does its own count check, accepting no arguments at all, and reports a mismatch itself.
TILE_BUILTIN(tile_get_ids)
{
    TILE_UNUSED, (void)args;
    if (argc != 0)
    {
        Error_ReportAction("Incorrect argument count", false);
        return;
    }
    if (!CurrentRoom || CurrentRoom->TileCount() == 0) return; // the result is left as passed
    SetIdArray(result, CurrentRoom, [](const RoomTile&) { return true; });
}

// Depth is compared for exact equality in float. Depths are also set through Arg_GetFloat, so a
// script's 0.1 is rounded alike on both sides and matches; comparing against a double 0.1 would
// not.
TILE_BUILTIN(tile_get_ids_at_depth)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TILE_UNUSED;
    if (!CurrentRoom || CurrentRoom->TileCount() == 0) return;
    float depth = Arg_GetFloat(args, 0);
    SetIdArray(result, CurrentRoom, [depth](const RoomTile& t) { return t.depth == depth; });
}

// Answers the new tile's id, or -1 when the background or the room is missing. The arguments run
// background, left, top, width, height, x, y, depth.
TILE_BUILTIN(tile_add)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    TILE_UNUSED;
    int32_t background = Arg_GetInt32(args, 0);
    if (!Background_Exists(background))
    {
        Error_ReportAction("Background does not exist.", false);
        SetReal(result, -1);
        return;
    }
    if (!CurrentRoom)
    {
        SetReal(result, -1);
        return;
    }
    // Fields with no argument here, such as scale, blend and alpha, keep whatever a newly
    // constructed RoomTile holds.
    RoomTile t;
    t.background = background;
    t.left = Arg_GetInt32(args, 1);
    t.top = Arg_GetInt32(args, 2);
    t.width = Arg_GetInt32(args, 3);
    t.height = Arg_GetInt32(args, 4);
    t.x = Arg_GetFloat(args, 5);
    t.y = Arg_GetFloat(args, 6);
    t.depth = Arg_GetFloat(args, 7);
    // InsertTile gives a table index, not an id, so the tile is fetched back from the table to
    // read the id the script will use later.
    int32_t index = CurrentRoom->InsertTile(&t);
    const RoomTile* added = CurrentRoom->Tile(index);
    SetReal(result, added ? added->id : -1);
}

// Asks by id and stays silent when there is none, so scripts can test an id without raising the
// missing-tile report.
TILE_BUILTIN(tile_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TILE_UNUSED;
    SetReal(result, CurrentRoom && CurrentRoom->FindTileIndex(Arg_GetInt32(args, 0)) >= 0 ? 1 : 0);
}

// Needs the index, because DeleteTile works by position; the index is used at once, with nothing
// between look-up and deletion.
TILE_BUILTIN(tile_delete)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TILE_UNUSED, (void)result;
    int32_t index = CurrentRoom ? CurrentRoom->FindTileIndex(Arg_GetInt32(args, 0)) : -1;
    if (index < 0)
    {
        Error_ReportAction("Tile does not exist.", false);
        return;
    }
    CurrentRoom->DeleteTile(index);
}

// ---- Layers (every tile of exactly one depth) ----------------------------------------------
TILE_BUILTIN(tile_layer_hide)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TILE_UNUSED, (void)result;
    if (CurrentRoom) CurrentRoom->HideTiles(Arg_GetFloat(args, 0));
}

TILE_BUILTIN(tile_layer_show)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TILE_UNUSED, (void)result;
    if (CurrentRoom) CurrentRoom->ShowTiles(Arg_GetFloat(args, 0));
}

TILE_BUILTIN(tile_layer_delete)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TILE_UNUSED, (void)result;
    if (CurrentRoom) CurrentRoom->DeleteTilesAtDepth(Arg_GetFloat(args, 0));
}

// All three arguments are converted before CurrentRoom is tested, so script code run by a
// conversion has finished by the time the room is used.
TILE_BUILTIN(tile_layer_shift)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    TILE_UNUSED, (void)result;
    const float depth = Arg_GetFloat(args, 0), dx = Arg_GetFloat(args, 1), dy = Arg_GetFloat(args, 2);
    if (CurrentRoom) CurrentRoom->ShiftTiles(depth, dx, dy);
}

// Answers an id, or -1 without a report when no tile of that depth is found at the point. The
// index from FindTileAt is only a step towards the id.
TILE_BUILTIN(tile_layer_find)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    TILE_UNUSED;
    const float depth = Arg_GetFloat(args, 0), x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    int32_t index = CurrentRoom ? CurrentRoom->FindTileAt(depth, x, y) : -1;
    const RoomTile* t = CurrentRoom ? CurrentRoom->Tile(index) : nullptr;
    SetReal(result, t ? t->id : -1);
}

// Takes the same depth and point as tile_layer_find but hands the deletion to the room, with no
// report or answer about whether anything was there.
TILE_BUILTIN(tile_layer_delete_at)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    TILE_UNUSED, (void)result;
    const float depth = Arg_GetFloat(args, 0), x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    if (CurrentRoom) CurrentRoom->DeleteTilesAt(depth, x, y);
}

TILE_BUILTIN(tile_layer_depth)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    TILE_UNUSED, (void)result;
    const float depth = Arg_GetFloat(args, 0), newDepth = Arg_GetFloat(args, 1);
    if (CurrentRoom) CurrentRoom->SetTilesDepth(depth, newDepth);
}

// The number in each row is the argument count the script call takes and should agree with the
// check in the matching body: tile_set_region has 5 here and tests for 5.
void Function_Tile_AddRows()
{
#define ROW BUILTIN_ROW
    static const BuiltinRow rows[] = {
        ROW(tile_get_x, 1),        ROW(tile_get_y, 1),           ROW(tile_get_left, 1),
        ROW(tile_get_top, 1),      ROW(tile_get_width, 1),       ROW(tile_get_height, 1),
        ROW(tile_get_depth, 1),    ROW(tile_get_visible, 1),     ROW(tile_get_xscale, 1),
        ROW(tile_get_yscale, 1),   ROW(tile_get_blend, 1),       ROW(tile_get_alpha, 1),
        ROW(tile_get_background, 1), ROW(tile_set_visible, 2),   ROW(tile_set_background, 2),
        ROW(tile_set_region, 5),   ROW(tile_set_position, 3),    ROW(tile_set_depth, 2),
        ROW(tile_set_scale, 3),    ROW(tile_set_blend, 2),       ROW(tile_set_alpha, 2),
        ROW(tile_get_count, 0),    ROW(tile_get_id, 1),          ROW(tile_get_ids, 0),
        ROW(tile_get_ids_at_depth, 1), ROW(tile_add, 8),         ROW(tile_exists, 1),
        ROW(tile_delete, 1),       ROW(tile_layer_hide, 1),      ROW(tile_layer_show, 1),
        ROW(tile_layer_delete, 1), ROW(tile_layer_shift, 3),     ROW(tile_layer_find, 3),
        ROW(tile_layer_delete_at, 3), ROW(tile_layer_depth, 2),
    };
    Function_AddRows(rows);
#undef ROW
}
