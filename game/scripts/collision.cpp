// Solidity tests: instances of the objects listed in collision_array, then the room's
// collision tile layer, whose tile indices encode 31 shapes on 32 x 32 pixel cells; and the
// lists of instances that touch a point, circle, segment or rectangle.
#include <cmath>

#include "game/runtime/Game_Direct.h"
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr double CELL = 32;
// Beyond this a coordinate lies outside any room: such points (and NaN) are never solid.
constexpr double FAR_AWAY = 1e9;

// The engine's comparisons with their tolerance.
bool AtLeast(double a, double b)
{
    return GameValue(a) >= GameValue(b);
}
bool AtMost(double a, double b)
{
    return GameValue(a) <= GameValue(b);
}
bool Below(double a, double b)
{
    return GameValue(a) < GameValue(b);
}

// The solid region of each shape, by tile index, at the offsets (lx, ly) inside the cell.
using ShapeTest = bool (*)(double lx, double ly);
constexpr ShapeTest SHAPES[] = {
    [](double, double) { return false; },                                           // 0 empty
    [](double, double) { return true; },                                            // 1 full
    [](double lx, double ly) { return AtLeast(ly, lx * 0.5); },                     // 2
    [](double lx, double ly) { return AtLeast(ly, lx * 0.5 + 16); },                // 3
    [](double lx, double ly) { return AtLeast(ly, 32 - lx * 0.5); },                // 4
    [](double lx, double ly) { return AtLeast(ly, 16 - lx * 0.5); },                // 5
    [](double lx, double ly) { return AtLeast(ly, lx); },                           // 6
    [](double lx, double ly) { return AtLeast(ly, 32 - lx); },                      // 7
    [](double lx, double ly) { return AtLeast(ly, lx * 0.25); },                    // 8
    [](double lx, double ly) { return AtLeast(ly, lx * 0.25 + 8); },                // 9
    [](double lx, double ly) { return AtLeast(ly, lx * 0.25 + 16); },               // 10
    [](double lx, double ly) { return AtLeast(ly, lx * 0.25 + 24); },               // 11
    [](double lx, double ly) { return AtLeast(ly, 32 - lx * 0.25); },               // 12
    [](double lx, double ly) { return AtLeast(ly, 24 - lx * 0.25); },               // 13
    [](double lx, double ly) { return AtLeast(ly, 16 - lx * 0.25); },               // 14
    [](double lx, double ly) { return AtLeast(ly, 8 - lx * 0.25); },                // 15
    [](double, double ly) { return AtLeast(ly, 16); },                              // 16 lower half
    [](double, double ly) { return AtLeast(ly, 8); },                               // 17
    [](double, double ly) { return AtMost(ly, 16); },                               // 18 upper half
    [](double lx, double ly) { return AtMost(ly, 32 - lx); },                       // 19
    [](double lx, double ly) { return AtMost(ly, lx); },                            // 20
    [](double lx, double ly) { return AtMost(lx, ly) && Below(ly, lx + 16); },      // 21 band
    [](double lx, double ly) { return AtMost(32 - lx, ly) && Below(ly, 48 - lx); }, // 22 band
    [](double lx, double ly) { return AtMost(ly, lx - 16); },                       // 23
    [](double lx, double ly) { return AtMost(ly, 16 - lx); },                       // 24
    [](double lx, double) { return AtLeast(lx, 16); },                              // 25 right half
    [](double lx, double) { return AtMost(lx, 16); },                               // 26 left half
    [](double lx, double ly) { return AtLeast(ly, 48 - lx); },                      // 27
    [](double lx, double ly) { return AtLeast(ly, lx + 16); },                      // 28
    [](double lx, double ly) { return AtLeast(ly, 16 - lx); },                      // 29
    [](double lx, double ly) { return AtLeast(ly, lx - 16); },                      // 30
};
constexpr int32_t SHAPE_COUNT = static_cast<int32_t>(sizeof SHAPES / sizeof SHAPES[0]);

// The tile pass: the shape of the caller's collision tile map at the point. Indices outside
// the table (-1 off the map, flip and rotation bits) are not solid.
bool TileSolid(CInstance* self, CInstance* other, double x, double y)
{
    const GameValue tile =
        Game_Call(self, other, FN_tilemap_get_at_pixel, Game_Var(self, VAR_collision_Tiles), x, y);
    const double index = tile.Real();
    if (!(index >= 0 && index < SHAPE_COUNT) || index != std::floor(index)) return false;
    const double lx = x - std::floor(x / CELL) * CELL;
    const double ly = y - std::floor(y / CELL) * CELL;
    return SHAPES[static_cast<int32_t>(index)](lx, ly);
}

// The length of the value's first row, as array_length_1d gives it (0 for a value that holds
// no array), read in place: the solid test asks it on every call.
int32_t FirstRowLength(const GameValue& value)
{
    if (value.Kind() != ValueKind::Array || !value.v.arr) return 0;
    const ValueArray* array = value.v.arr;
    return array->rowCount > 0 ? array->rows[0].length : 0;
}

// The instances of obj (a `with` walk, the caller left out when notme is true) for which the
// query answers; the list, or noone when none did.
template <typename Query>
GameValue InstancesTouching(CInstance* self, CInstance* other, const GameValue& obj, const GameValue& notme,
                            Query query)
{
    const GameValue list = Game_Call(self, other, FN_ds_list_create);
    const int32_t caller = self ? self->id : TARGET_NOONE;
    const bool leaveOut = notme.Bool();
    Game_With(self, other, obj.Int(),
              [&]
              {
                  if (leaveOut && self->id == caller) return;
                  const GameValue found = query(self, other, GameValue(self->id));
                  if (found != TARGET_NOONE) Game_Call(self, other, FN_ds_list_add, list, found);
              });
    if (Game_Call(self, other, FN_ds_list_empty, list))
    {
        Game_Call(self, other, FN_ds_list_destroy, list);
        return TARGET_NOONE;
    }
    return list;
}

// The instances of obj touching the shape the engine's `test` spans between (x1, y1) and
// (x2, y2): the arguments of the segment's and the rectangle's scripts.
GameValue InstancesTouchingSpan(CInstance* self, CInstance* other, int argc, ScriptValue** args,
                                GameBuiltin test)
{
    const GameValue& x1 = Game_Arg(argc, args, 0);
    const GameValue& y1 = Game_Arg(argc, args, 1);
    const GameValue& x2 = Game_Arg(argc, args, 2);
    const GameValue& y2 = Game_Arg(argc, args, 3);
    const GameValue& prec = Game_Arg(argc, args, 5);
    return InstancesTouching(self, other, Game_Arg(argc, args, 4), Game_Arg(argc, args, 6),
                             [&](CInstance* s, CInstance* o, const GameValue& id)
                             { return Game_Call(s, o, test, x1, y1, x2, y2, id, prec, 0); });
}
} // namespace

// Whether the point is solid: an instance of a listed object there (unless its collision_on
// is false), else the collision tile under it. Only a listed object with a live instance can
// answer, so the objects without one are passed over before any search, and the search over
// every instance runs only when one of them has one (the answer is the same: a search finds
// nothing in an object that has no live instance).
ScriptValue* psl_Script_TestCollision(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args)
{
    GameFrame frame;
    const GameValue& x = Game_Arg(argc, args, 0);
    const GameValue& y = Game_Arg(argc, args, 1);
    if (!(std::fabs(x.Real()) < FAR_AWAY && std::fabs(y.Real()) < FAR_AWAY)) return Game_Return(result, 0);
    // The list: the scroll's collision_temp (read in place when the engine's read would find
    // its instance in the scroll's list, else copied), or the global collision_array.
    const int32_t scroll = Game_Object(OBJ_scroll);
    GameValue copied;
    const GameValue* listed = nullptr;
    if (Game_Exists(self, other, OBJ_scroll))
    {
        listed = Game_FirstVarIn(scroll, VAR_collision_temp);
        if (!listed)
        {
            copied = Game_VarOf(scroll, VAR_collision_temp);
            listed = &copied;
        }
    }
    else
        listed = &Game_Global(VAR_collision_array);
    const int32_t count = FirstRowLength(*listed);
    const auto present = [&](const GameValue& object) { return Game_ExistsTarget(self, other, object); };
    // The elements before the count are the first row's: read in place (no script runs
    // during the scan, so the row stays where it is).
    const ScriptValue* row = count > 0 ? listed->v.arr->rows[0].values : nullptr;
    const int32_t first = Game_FirstPresent(self, other, row, count);
    if (first < count && Game_Call(self, other, FN_collision_point, x, y, TARGET_ALL, 0, 1) != TARGET_NOONE)
    {
        // Scripts run from here on: the list is held as a copy of its own, which they cannot
        // change or free.
        const GameValue objects = *listed;
        for (int32_t i = first; i < count; ++i)
        {
            const GameValue object = Game_Element(objects, i);
            if (i > first && !present(object)) continue;
            if (Game_Call(self, other, FN_collision_point, x, y, object, 1, 1) == TARGET_NOONE) continue;
            const GameValue list = Game_Script(psl_Script_collision_p, self, other, x, y, object, 1, 1);
            if (list == TARGET_NOONE) continue;
            for (GameValue j = 0; j < Game_Call(self, other, FN_ds_list_size, list); j += 1)
            {
                const GameValue instance = Game_Call(self, other, FN_ds_list_find_value, list, j);
                if (!Game_Call(self, other, FN_variable_instance_exists, instance, "collision_on") ||
                    Game_VarOf(Game_Target(instance), VAR_collision_on))
                {
                    Game_Call(self, other, FN_ds_list_destroy, list);
                    return Game_Return(result, 1);
                }
            }
            Game_Call(self, other, FN_ds_list_destroy, list);
        }
    }
    return Game_Return(result, TileSolid(self, other, x.Real(), y.Real()) ? 1 : 0);
}

// The instances of obj at the point.
ScriptValue* psl_Script_collision_p(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    GameFrame frame;
    const GameValue& x = Game_Arg(argc, args, 0);
    const GameValue& y = Game_Arg(argc, args, 1);
    const GameValue& prec = Game_Arg(argc, args, 3);
    return Game_Return(result,
                       InstancesTouching(self, other, Game_Arg(argc, args, 2), Game_Arg(argc, args, 4),
                                         [&](CInstance* s, CInstance* o, const GameValue& id)
                                         { return Game_Call(s, o, FN_collision_point, x, y, id, prec, 0); }));
}

// The instances of obj touching the circle.
ScriptValue* psl_Script_collision_c(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    GameFrame frame;
    const GameValue& x = Game_Arg(argc, args, 0);
    const GameValue& y = Game_Arg(argc, args, 1);
    const GameValue& r = Game_Arg(argc, args, 2);
    const GameValue& prec = Game_Arg(argc, args, 4);
    return Game_Return(
        result, InstancesTouching(self, other, Game_Arg(argc, args, 3), Game_Arg(argc, args, 5),
                                  [&](CInstance* s, CInstance* o, const GameValue& id)
                                  { return Game_CollisionCircle(s, o, x, y, r, id, prec, 0); }));
}

// The instances of obj touching the segment.
ScriptValue* psl_Script_collision_l(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    GameFrame frame;
    return Game_Return(result, InstancesTouchingSpan(self, other, argc, args, FN_collision_line));
}

// The instances of obj touching the rectangle.
ScriptValue* psl_Script_collision_r(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    GameFrame frame;
    return Game_Return(result, InstancesTouchingSpan(self, other, argc, args, FN_collision_rectangle));
}

// Rebuilds the one-cell collision blocks of the 5 x 5 cells around the point from the
// collision tile layer, each showing its tile index.
ScriptValue* psl_Script_TestCollision2(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args)
{
    GameFrame frame;
    const GameValue& x = Game_Arg(argc, args, 0);
    const GameValue& y = Game_Arg(argc, args, 1);
    const GameValue tilemap = Game_Call(self, other, FN_layer_tilemap_get_id, "collision_map");
    const int32_t block = Game_Object(OBJ_collision_one_ob);
    if (Game_Exists(self, other, OBJ_collision_one_ob)) Game_Call(self, other, FN_instance_destroy, block, 0);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
        {
            const GameValue cellx = Game_Call(self, other, FN_round, (x - 80 + CELL * i) / CELL) * CELL;
            const GameValue celly = Game_Call(self, other, FN_round, (y - 80 + CELL * j) / CELL) * CELL;
            const GameValue tile = Game_Call(self, other, FN_tilemap_get_at_pixel, tilemap, cellx, celly);
            if (tile == 0) continue;
            if (Game_Call(self, other, FN_collision_rectangle, cellx, celly, cellx + CELL, celly + CELL,
                          block, 0, 1) != TARGET_NOONE)
                continue;
            Game_SetBuiltinOn(Game_Make(self, other, cellx, celly, 0, OBJ_collision_one_ob), BV_image_index,
                              tile);
        }
    return result;
}
