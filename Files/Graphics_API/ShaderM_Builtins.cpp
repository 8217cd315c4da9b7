// ShaderM (built-ins): selecting shaders, their uniforms and samplers, texture stages and texel
// sizes, as game code calls them.
#include <algorithm>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Support/Support_Error.h"

namespace
{
#define SHADER_BUILTIN(name) \
    void F_##name([[maybe_unused]] ScriptValue* result, CInstance*, CInstance*, [[maybe_unused]] int argc, \
                  [[maybe_unused]] ScriptValue* args)

// The uniform built-ins write into the shader that draws next: the batch is drawn first and a
// pending change applied.
void PrepareUniformWrite()
{
    GR_Batch_Flush();
    if (Shader_ChangePending()) Shader_Apply();
}

// The shader of the first argument, or null after reporting "Illegal shader handle". Bad
// handles, arrays and counts go through the runtime-error report of the running code (its
// place and script stack), not fatal.
CShader* ShaderArgument(ScriptValue* args)
{
    CShader* s = Shader_Get(Arg_GetInt32(args, 0));
    if (s == nullptr) Error_ReportAction("Illegal shader handle", false);
    return s;
}

// Row 0 of an array argument; null (after the report) when it is not an array or is empty.
const ArrayRow* ArrayArgument(ScriptValue* args, int n)
{
    const ScriptValue& v = args[n];
    if (v.Kind() != ValueKind::Array)
    {
        Error_ReportAction("Illegal argument type", false);
        return nullptr;
    }
    const ValueArray* array = v.arr;
    if (array == nullptr || array->rowCount < 1 || array->rows == nullptr || array->rows[0].length < 1 ||
        array->rows[0].values == nullptr)
    {
        Error_ReportAction("Illegal array count", false);
        return nullptr;
    }
    return &array->rows[0];
}

// The first COUNT values of an array row, copied before any is converted: an element's
// conversion may run code that writes to the array and so moves or grows the row.
struct RowCopy
{
    std::vector<ScriptValue> values;
    RowCopy(const ArrayRow* row, int32_t count) : values(static_cast<size_t>(count))
    {
        for (int32_t i = 0; i < count; ++i)
            ScriptValue::CopyConstruct(&values[static_cast<size_t>(i)], &row->values[i]);
    }
    ~RowCopy()
    {
        for (ScriptValue& v : values)
            ScriptValue_Release(&v);
    }
    RowCopy(const RowCopy&) = delete;
    RowCopy& operator=(const RowCopy&) = delete;
};

// The row's first length values as floats, with four zeros after them for the device's last
// whole vector.
std::vector<float> RowFloats(const ArrayRow* row, int32_t length)
{
    const RowCopy copy(row, length);
    std::vector<float> values(static_cast<size_t>(length) + 4, 0.0f);
    for (int32_t i = 0; i < length; ++i)
        values[i] = Arg_GetFloat(copy.values.data(), i);
    return values;
}

// Argument n as a texture value, read whole: the device texture it names (null for none).
// False when it is a page entry whose page does not exist.
bool TextureOfValue(const ScriptValue* args, int n, DeviceTexture** out)
{
    *out = nullptr;
    const GR_TextureValue v = GR_Texture_ResolveArg(args, n);
    if (v.kind == GR_TextureValueKind::Id) *out = GR_Texture_Get(v.id);
    if (v.kind == GR_TextureValueKind::Entry)
    {
        *out = GR_Texture_Get(v.id);
        return *out != nullptr;
    }
    return true;
}

SHADER_BUILTIN(shader_set)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Shader_Set(Arg_GetInt32(args, 0));
}

SHADER_BUILTIN(shader_reset) { Shader_Reset(); }

SHADER_BUILTIN(shader_current) { ScriptValue_SetReal(result, Shader_GetRequested()); }

SHADER_BUILTIN(shader_get_name)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t index = Arg_GetInt32(args, 0);
    CShader* s = Shader_Get(index);
    if (s == nullptr)
    {
        VM_RuntimeError("Illegal shader index %d", index);
        return;
    }
    ScriptValue_MakeString(result, s->name ? s->name : "");
}

SHADER_BUILTIN(shader_get_uniform)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    ScriptValue_SetReal(result, -1);
    if (CShader* s = ShaderArgument(args)) ScriptValue_SetReal(result, GR_Shader_FindUniform(s, Arg_GetString(args, 1)));
}

SHADER_BUILTIN(shader_get_sampler_index)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    ScriptValue_SetReal(result, -1);
    if (CShader* s = ShaderArgument(args)) ScriptValue_SetReal(result, GR_Shader_FindSampler(s, Arg_GetString(args, 1)));
}

SHADER_BUILTIN(shader_is_compiled)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ScriptValue_SetReal(result, 0);
    if (CShader* s = ShaderArgument(args)) ScriptValue_SetReal(result, s->hasError ? 0 : 1);
}

SHADER_BUILTIN(shaders_are_supported) { ScriptValue_SetReal(result, 1); }

SHADER_BUILTIN(shader_set_uniform_i)
{
    if (argc < 1) return;
    PrepareUniformWrite();
    const int32_t handle = Arg_GetInt32(args, 0);
    int32_t values[4] = {};
    const int count = std::min(argc - 1, 4);
    for (int i = 0; i < count; ++i) values[i] = Arg_GetInt32(args, i + 1);
    GR_Shader_SetUniformI(handle, count, values);
}

SHADER_BUILTIN(shader_set_uniform_f)
{
    if (argc < 1) return;
    PrepareUniformWrite();
    const int32_t handle = Arg_GetInt32(args, 0);
    float values[4] = {};
    const int count = std::min(argc - 1, 4);
    for (int i = 0; i < count; ++i) values[i] = Arg_GetFloat(args, i + 1);
    GR_Shader_SetUniformF(handle, count, values);
}

SHADER_BUILTIN(shader_set_uniform_i_array)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    PrepareUniformWrite();
    const ArrayRow* row = ArrayArgument(args, 1);
    if (row == nullptr) return;
    const int32_t length = row->length;
    const RowCopy row0(row, length);
    std::vector<int32_t> values(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        values[i] = Arg_GetInt32(row0.values.data(), i);
    GR_Shader_SetUniformIArray(Arg_GetInt32(args, 0), length, values.data());
}

SHADER_BUILTIN(shader_set_uniform_f_array)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    PrepareUniformWrite();
    const ArrayRow* row = ArrayArgument(args, 1);
    if (row == nullptr) return;
    const int32_t length = row->length;
    const std::vector<float> values = RowFloats(row, length);
    GR_Shader_SetUniformFArray(Arg_GetInt32(args, 0), length, values.data());
}

SHADER_BUILTIN(shader_set_uniform_matrix)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    PrepareUniformWrite();
    float world[16];
    GR_GetMatrix(GR_MATRIX_WORLD, world);
    GR_Shader_SetUniformMatrixArray(Arg_GetInt32(args, 0), 1, world);
}

SHADER_BUILTIN(shader_set_uniform_matrix_array)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    PrepareUniformWrite();
    const ArrayRow* row = ArrayArgument(args, 1);
    if (row == nullptr) return;
    const int32_t length = row->length - row->length % 16;
    if (length < 16)
    {
        Error_ReportAction("Illegal array count", false);
        return;
    }
    const std::vector<float> values = RowFloats(row, length);
    GR_Shader_SetUniformMatrixArray(Arg_GetInt32(args, 0), length / 16, values.data());
}

SHADER_BUILTIN(texture_set_stage)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    GR_Batch_Flush();
    // The stage first: its conversion may run code that frees the texture.
    const int32_t stage = Arg_GetInt32(args, 0);
    DeviceTexture* texture = nullptr;
    if (TextureOfValue(args, 1, &texture)) GR_D3D_SetTexture(stage, texture);
}

SHADER_BUILTIN(texture_get_texel_width)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DeviceTexture* texture = nullptr;
    TextureOfValue(args, 0, &texture);
    ScriptValue_SetReal(result, texture != nullptr && texture->width > 0 ? 1.0 / texture->width : 1.0);
}

SHADER_BUILTIN(texture_get_texel_height)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DeviceTexture* texture = nullptr;
    TextureOfValue(args, 0, &texture);
    ScriptValue_SetReal(result, texture != nullptr && texture->height > 0 ? 1.0 / texture->height : 1.0);
}
} // namespace

void Shader_RegisterBuiltins()
{
#define ROW BUILTIN_ROW
    static const BuiltinRow rows[] = {
        ROW(shader_set, 1),
        ROW(shader_reset, 1),
        ROW(shader_current, 0),
        ROW(shader_get_name, 1),
        ROW(shader_get_uniform, 2),
        ROW(shader_get_sampler_index, 2),
        ROW(shader_is_compiled, 1),
        ROW(shaders_are_supported, 0),
        ROW(shader_set_uniform_i, -1),
        ROW(shader_set_uniform_f, -1),
        ROW(shader_set_uniform_i_array, 2),
        ROW(shader_set_uniform_f_array, 2),
        ROW(shader_set_uniform_matrix, 1),
        ROW(shader_set_uniform_matrix_array, 2),
        ROW(texture_set_stage, 2),
        ROW(texture_get_texel_width, 1),
        ROW(texture_get_texel_height, 1),
    };
    Function_AddRows(rows);
#undef ROW
}
