// Function_D3D_Draw: the immediate 3D primitive, shape and model built-ins.
#include "Files/Graphics_3D/Function_D3D_Family.h"

#include <initializer_list>

#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Console.h"

namespace
{
// Floats carry the coordinates, normals, texture coordinates, repeats and alpha; the model
// built-ins widen them to double afterwards, so single precision is all those values keep there.
float A(const ScriptValue* args, int n) { return Arg_GetFloat(args, n); }
// Integers carry primitive kinds, colours, step counts, and model and buffer ids.
int32_t I(const ScriptValue* args, int n) { return Arg_GetInt32(args, n); }

// A texture argument as the builder takes it: -1, a live texture id or a live page-entry
// handle; anything else is drawn untextured (-1).
int64_t Texture(const ScriptValue* args, int n)
{
    // Resolved once and then switched on, so the argument is converted a single time whatever kind
    // it turns out to be.
    const GR_TextureValue value = GR_Texture_ResolveArg(args, n);
    switch (value.kind)
    {
    case GR_TextureValueKind::Id: return value.id;
    // A page entry travels on as its handle, so both kinds of texture reach the builder in the
    // same int64_t.
    case GR_TextureValueKind::Entry: return GR_PageEntry_GetHandle(value.entry);
    default: return -1;
    }
}

// Releases whatever the result holds before the number is written over it; the built-ins that
// return a number all go through here.
void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// ---- Immediate primitives and shapes --------------------------------------------------------
D3D_FAMILY_BUILTIN(d3d_primitive_begin)
{
    // The count is tested before any argument is read, because the reads index args directly. When
    // the test fails, the built-in returns with the result untouched; the other built-ins follow
    // the same pattern.
    if (!Function_ArgsPassed(argc, 1)) return;
    // No texture argument here, so -1 is passed, the same value Texture gives for anything it
    // can't use.
    GR_Primitive3D_Begin(I(args, 0), -1);
}
D3D_FAMILY_BUILTIN(d3d_primitive_begin_texture)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // Arguments are read into locals first because C++ leaves the evaluation order of a call's
    // arguments open. Conversions can run code, so they are kept in script order, left to right.
    const int32_t kind = I(args, 0);
    const int64_t texture = Texture(args, 1);
    GR_Primitive3D_Begin(kind, texture);
}
// Takes no arguments, so there is no count to test. Nothing is handed from begin to vertex to end:
// the primitive being built is held behind the GR_Primitive3D calls.
D3D_FAMILY_BUILTIN(d3d_primitive_end) { GR_Primitive3D_End(); }
D3D_FAMILY_BUILTIN(d3d_vertex)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    // Declarators in one declaration are initialised in turn, so this reads x, then y, then z.
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2);
    GR_Primitive3D_AddVertex(x, y, z);
}
D3D_FAMILY_BUILTIN(d3d_vertex_colour)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2);
    // Colour sits between the position and alpha and is read as an integer; each coloured variant
    // keeps the pair colour, alpha as its last two arguments.
    const int32_t colour = I(args, 3);
    const float alpha = A(args, 4);
    GR_Primitive3D_AddVertexColour(x, y, z, colour, alpha);
}
D3D_FAMILY_BUILTIN(d3d_vertex_texture)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2), u = A(args, 3), v = A(args, 4);
    GR_Primitive3D_AddVertexTexture(x, y, z, u, v);
}
D3D_FAMILY_BUILTIN(d3d_vertex_texture_colour)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2), u = A(args, 3), v = A(args, 4);
    const int32_t colour = I(args, 5);
    const float alpha = A(args, 6);
    GR_Primitive3D_AddVertexTextureColour(x, y, z, u, v, colour, alpha);
}
D3D_FAMILY_BUILTIN(d3d_vertex_normal)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2), nx = A(args, 3), ny = A(args, 4),
                nz = A(args, 5);
    GR_Primitive3D_AddVertexNormal(x, y, z, nx, ny, nz);
}
D3D_FAMILY_BUILTIN(d3d_vertex_normal_colour)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2), nx = A(args, 3), ny = A(args, 4),
                nz = A(args, 5);
    const int32_t colour = I(args, 6);
    const float alpha = A(args, 7);
    GR_Primitive3D_AddVertexNormalColour(x, y, z, nx, ny, nz, colour, alpha);
}
D3D_FAMILY_BUILTIN(d3d_vertex_normal_texture)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2), nx = A(args, 3), ny = A(args, 4),
                nz = A(args, 5), u = A(args, 6), v = A(args, 7);
    GR_Primitive3D_AddVertexNormalTexture(x, y, z, nx, ny, nz, u, v);
}
D3D_FAMILY_BUILTIN(d3d_vertex_normal_texture_colour)
{
    if (!Function_ArgsPassed(argc, 10)) return;
    // The fullest vertex: position 0 to 2, normal 3 to 5, texture coordinates 6 and 7, then colour
    // 8 and alpha 9. The shorter variants drop groups but keep this order.
    const float x = A(args, 0), y = A(args, 1), z = A(args, 2), nx = A(args, 3), ny = A(args, 4),
                nz = A(args, 5), u = A(args, 6), v = A(args, 7);
    const int32_t colour = I(args, 8);
    const float alpha = A(args, 9);
    GR_Primitive3D_AddVertexNormalTextureColour(x, y, z, nx, ny, nz, u, v, colour, alpha);
}

// The corners, texture and repeats the shapes take first (arguments 0 to 8), read in order.
struct ShapeBox
{
    // Field order is part of the contract: ReadShapeBox fills the struct by position, so swapping
    // two fields would silently swap two script arguments.
    float x1, y1, z1, x2, y2, z2;
    int64_t texture;
    float hrepeat, vrepeat;
};
// Reads nine arguments without looking at the count, so a caller must have tested for at least
// nine first.
ShapeBox ReadShapeBox(const ScriptValue* args)
{
    // A braced list is evaluated first to last.
    return ShapeBox{A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4),
                    A(args, 5), Texture(args, 6), A(args, 7), A(args, 8)};
}

D3D_FAMILY_BUILTIN(d3d_draw_block)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    const ShapeBox b = ReadShapeBox(args);
    GR_Draw3D_Block(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, b.texture, b.hrepeat, b.vrepeat);
}
D3D_FAMILY_BUILTIN(d3d_draw_cylinder)
{
    if (!Function_ArgsPassed(argc, 11)) return;
    const ShapeBox b = ReadShapeBox(args);
    // The flag and the steps follow the nine shared arguments, and are read after them to keep
    // script order.
    const bool closed = Arg_GetBool(args, 9);
    const int32_t steps = I(args, 10);
    GR_Draw3D_Cylinder(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, b.texture, b.hrepeat, b.vrepeat, closed, steps);
}
D3D_FAMILY_BUILTIN(d3d_draw_cone)
{
    if (!Function_ArgsPassed(argc, 11)) return;
    const ShapeBox b = ReadShapeBox(args);
    const bool closed = Arg_GetBool(args, 9);
    const int32_t steps = I(args, 10);
    GR_Draw3D_Cone(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, b.texture, b.hrepeat, b.vrepeat, closed, steps);
}
D3D_FAMILY_BUILTIN(d3d_draw_ellipsoid)
{
    if (!Function_ArgsPassed(argc, 10)) return;
    const ShapeBox b = ReadShapeBox(args);
    // An ellipsoid has no closed flag, so its steps are argument 9 rather than 10 as for the
    // cylinder and cone.
    const int32_t steps = I(args, 9);
    GR_Draw3D_Ellipsoid(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, b.texture, b.hrepeat, b.vrepeat, steps);
}
D3D_FAMILY_BUILTIN(d3d_draw_wall)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    const ShapeBox b = ReadShapeBox(args);
    GR_Draw3D_Wall(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, b.texture, b.hrepeat, b.vrepeat);
}
D3D_FAMILY_BUILTIN(d3d_draw_floor)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    const ShapeBox b = ReadShapeBox(args);
    GR_Draw3D_Floor(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, b.texture, b.hrepeat, b.vrepeat);
}

// ---- Models -----------------------------------------------------------------------------------
// Each model built-in converts its other arguments before it looks the model up: a conversion
// may run code that destroys it.
CModel3D* Model(const ScriptValue* args) { return Model3D_Get(I(args, 0)); }

// Appends a command to the model named by the first argument; `integers` marks which of the
// following arguments are read as integers (colours, the closed flag, steps, the kind).
void Append(const ScriptValue* args, int32_t type, int count, std::initializer_list<int> integers = {})
{
    // The id is kept, not a pointer, because the conversions below may destroy the model and leave
    // a pointer dangling.
    const int32_t model = I(args, 0);
    // An id that names no model stops here, before any of the other arguments is converted.
    if (!Model3D_Get(model)) return;
    // Zeroed so that slots past count reach AddCommand as 0. Ten slots fit the longest command,
    // the vertex with normal, texture and colour.
    double values[10] = {};
    // Slot s comes from argument s + 1, since argument 0 is the model. The second bound keeps
    // writes inside the array.
    for (int s = 0; s < count && s < 10; ++s)
    {
        bool integer = false;
        // The marks are slot numbers, not argument numbers: {3} for d3d_model_vertex_colour means
        // slot 3, which is argument 4, the colour.
        for (int k : integers)
            integer = integer || k == s;
        // A float holds integers exactly only up to 16777216, so 16777217 read as a float would
        // lose its last digit; a double holds any int32_t exactly.
        values[s] = integer ? static_cast<double>(I(args, s + 1)) : static_cast<double>(A(args, s + 1));
    }
    // Looked up again after the conversions; if one of them destroyed the model, the command is
    // dropped.
    if (CModel3D* m = Model3D_Get(model)) m->AddCommand(type, values);
}

// Appends a cylinder or cone: eight coordinates, the closed flag read as a truth value, then
// the steps.
void AppendRound(const ScriptValue* args, int32_t type)
{
    // Same two look-ups as Append, for the same reason. A separate function is needed because
    // Append reads only integers and floats, not truth values.
    const int32_t model = I(args, 0);
    if (!Model3D_Get(model)) return;
    // Needs no zeroing: slots 0 to 7 come from the loop, and 8 and 9 are set below it.
    double values[10];
    for (int s = 0; s < 8; ++s)
        values[s] = A(args, s + 1);
    values[8] = Arg_GetBool(args, 9) ? 1.0 : 0.0;
    values[9] = I(args, 10);
    if (CModel3D* m = Model3D_Get(model)) m->AddCommand(type, values);
}

// The new model's id is returned as a real, and scripts pass it back as the first argument of the
// other model built-ins.
D3D_FAMILY_BUILTIN(d3d_model_create) { SetReal(result, Model3D_Create()); }
D3D_FAMILY_BUILTIN(d3d_model_destroy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Model3D_Destroy(I(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_model_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The id is the only argument, so no conversion can come between the look-up and the use, and
    // one look-up is enough.
    if (CModel3D* m = Model(args)) m->Clear();
}
D3D_FAMILY_BUILTIN(d3d_model_draw)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const int32_t model = I(args, 0);
    // Checked before the position and texture are converted, then looked up again below, as in
    // Append.
    if (!Model3D_Get(model)) return;
    const float x = A(args, 1), y = A(args, 2), z = A(args, 3);
    const int64_t texture = Texture(args, 4);
    if (CModel3D* m = Model3D_Get(model)) m->Draw(x, y, z, texture);
}
D3D_FAMILY_BUILTIN(d3d_model_primitive_begin)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // Slot 0, the primitive kind, is the only value and is read as an integer.
    Append(args, 0, 1, {0});
}
D3D_FAMILY_BUILTIN(d3d_model_primitive_end)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // A count of 0 reads nothing beyond the model id, so the command is stored with ten zeros.
    Append(args, 1, 0);
}
D3D_FAMILY_BUILTIN(d3d_model_vertex)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    // Command types 2 to 9 are the vertex variants, in the same order as the immediate built-ins:
    // plain, colour, texture, both, then the same four with a normal.
    Append(args, 2, 3);
}
D3D_FAMILY_BUILTIN(d3d_model_vertex_colour)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    Append(args, 3, 5, {3});
}
D3D_FAMILY_BUILTIN(d3d_model_vertex_texture)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    Append(args, 4, 5);
}
D3D_FAMILY_BUILTIN(d3d_model_vertex_texture_colour)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    Append(args, 5, 7, {5});
}
D3D_FAMILY_BUILTIN(d3d_model_vertex_normal)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    Append(args, 6, 6);
}
D3D_FAMILY_BUILTIN(d3d_model_vertex_normal_colour)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    Append(args, 7, 8, {6});
}
D3D_FAMILY_BUILTIN(d3d_model_vertex_normal_texture)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    Append(args, 8, 8);
}
D3D_FAMILY_BUILTIN(d3d_model_vertex_normal_texture_colour)
{
    if (!Function_ArgsPassed(argc, 11)) return;
    // Uses all ten slots: colour in slot 8 from argument 9, alpha in slot 9 from argument 10.
    Append(args, 9, 10, {8});
}
D3D_FAMILY_BUILTIN(d3d_model_block)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    // One value fewer than d3d_draw_block reads, as no texture is taken here; a model gets its
    // texture from d3d_model_draw.
    Append(args, 10, 8);
}
D3D_FAMILY_BUILTIN(d3d_model_cylinder)
{
    if (!Function_ArgsPassed(argc, 11)) return;
    // Types 11 and 12, cylinder and cone, share one value layout and differ only in the type
    // number.
    AppendRound(args, 11);
}
D3D_FAMILY_BUILTIN(d3d_model_cone)
{
    if (!Function_ArgsPassed(argc, 11)) return;
    AppendRound(args, 12);
}
D3D_FAMILY_BUILTIN(d3d_model_ellipsoid)
{
    if (!Function_ArgsPassed(argc, 10)) return;
    // Slot 8, from argument 9, is the step count, hence the integer mark.
    Append(args, 13, 9, {8});
}
D3D_FAMILY_BUILTIN(d3d_model_wall)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    Append(args, 14, 8);
}
D3D_FAMILY_BUILTIN(d3d_model_floor)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    Append(args, 15, 8);
}

D3D_FAMILY_BUILTIN(d3d_model_load)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // Both arguments are converted before the look-up, so the model pointer is fetched after any
    // code they run.
    const int32_t model = I(args, 0);
    const char* name = Arg_GetString(args, 1);
    // An id that names no model does nothing: no look-up of the file, no line, no result.
    CModel3D* m = Model3D_Get(model);
    if (!m) return;
    char path[LOADSAVE_PATH_SIZE];
    bool found = false;
    // The save area is tried first, so a saved file hides a bundled one of the same name. A null
    // name fails both tests and counts as not found.
    if (name && LoadSave_SaveFileExists(name))
    {
        LoadSave_MapToSave(path, sizeof path, name);
        found = true;
    }
    else if (name && LoadSave_BundleFileExists(name))
    {
        LoadSave_MapToBundle(path, sizeof path, name);
        found = true;
    }
    // Set before loading: 1 means that the file was found, not that its contents were read
    // successfully.
    SetReal(result, found ? 1.0 : 0.0);
    if (!found)
    {
        // A null name is printed as an empty string, since passing null for %s is undefined.
        DebugConsole->Printf("d3d_model_load - unable to find file %s\n", name ? name : "");
        return;
    }
    m->LoadFromFile(path);
}

D3D_FAMILY_BUILTIN(d3d_model_save)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t model = I(args, 0);
    const char* name = Arg_GetString(args, 1);
    CModel3D* m = Model3D_Get(model);
    // With no such model or a null name nothing is written to disk, and no directory is created.
    if (!m || !name) return;
    char path[LOADSAVE_PATH_SIZE];
    // Saves go only to the save area, which is where d3d_model_load looks first, so loading the
    // same name finds the saved file before a bundled one.
    LoadSave_MapToSave(path, sizeof path, name);
    // Comes before the save because a name may include folders that don't exist yet.
    File_CreateParentDirectory(path);
    m->SaveToFile(path);
}

D3D_FAMILY_BUILTIN(d3d_model_load_buffer)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // Both ids are converted before the model is looked up, so a conversion that destroys the
    // model is noticed.
    const int32_t model = I(args, 0), buffer = I(args, 1);
    // An id that names no model does nothing, the line included.
    CModel3D* m = Model3D_Get(model);
    if (!m) return;
    DebugConsole->Printf("Calling d3d_model_load_buffer");
    m->LoadFromBuffer(buffer);
}

D3D_FAMILY_BUILTIN(d3d_model_save_buffer)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t model = I(args, 0), buffer = I(args, 1);
    if (CModel3D* m = Model3D_Get(model)) m->SaveToBuffer(buffer);
}
} // namespace

// The script name and the function come from one token, so the two can't drift apart.
#define ROW(name) D3DFamilyBody{#name, F_##name}
// Gives a second script name to an existing body, used here for the "color" spellings.
#define AS(name, body) D3DFamilyBody{#name, F_##body}
// The bodies above have internal linkage, so other sources can reach them only through this table;
// a new built-in needs a row here.
const D3DFamilyBody D3D_DRAW_BODIES[] = {
    ROW(d3d_primitive_begin), ROW(d3d_primitive_begin_texture), ROW(d3d_primitive_end), ROW(d3d_vertex),
    ROW(d3d_vertex_colour), AS(d3d_vertex_color, d3d_vertex_colour), ROW(d3d_vertex_texture),
    ROW(d3d_vertex_texture_colour), AS(d3d_vertex_texture_color, d3d_vertex_texture_colour), ROW(d3d_vertex_normal),
    ROW(d3d_vertex_normal_colour), AS(d3d_vertex_normal_color, d3d_vertex_normal_colour),
    ROW(d3d_vertex_normal_texture), ROW(d3d_vertex_normal_texture_colour),
    AS(d3d_vertex_normal_texture_color, d3d_vertex_normal_texture_colour), ROW(d3d_draw_block),
    ROW(d3d_draw_cylinder), ROW(d3d_draw_cone), ROW(d3d_draw_ellipsoid), ROW(d3d_draw_wall), ROW(d3d_draw_floor),
    ROW(d3d_model_create), ROW(d3d_model_destroy), ROW(d3d_model_clear), ROW(d3d_model_draw),
    ROW(d3d_model_primitive_begin), ROW(d3d_model_primitive_end), ROW(d3d_model_vertex),
    ROW(d3d_model_vertex_colour), AS(d3d_model_vertex_color, d3d_model_vertex_colour), ROW(d3d_model_vertex_texture),
    ROW(d3d_model_vertex_texture_colour), AS(d3d_model_vertex_texture_color, d3d_model_vertex_texture_colour),
    ROW(d3d_model_vertex_normal), ROW(d3d_model_vertex_normal_colour),
    AS(d3d_model_vertex_normal_color, d3d_model_vertex_normal_colour), ROW(d3d_model_vertex_normal_texture),
    ROW(d3d_model_vertex_normal_texture_colour),
    AS(d3d_model_vertex_normal_texture_color, d3d_model_vertex_normal_texture_colour), ROW(d3d_model_block),
    ROW(d3d_model_cylinder), ROW(d3d_model_cone), ROW(d3d_model_ellipsoid), ROW(d3d_model_wall),
    ROW(d3d_model_floor), ROW(d3d_model_load), ROW(d3d_model_save), ROW(d3d_model_load_buffer),
    ROW(d3d_model_save_buffer),
};
#undef AS
#undef ROW
// Taken from the array itself, so adding or removing rows needs no change here.
const size_t D3D_DRAW_BODY_COUNT = std::size(D3D_DRAW_BODIES);
