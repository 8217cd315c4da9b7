// Function_Texture: the texture built-ins over the texture table and the page-entry handles,
// the vector-shape built-ins, and the shared value and pixel helpers of the drawing family.
#include "Files/Function/Function_Texture.h"
#include "Files/Sprite/Sprite_Vector.h"

#include <cstring>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

const char* const TEXTURE_GLOBAL_SCALE_ERROR =
    "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)";

// ---- Shared value helpers --------------------------------------------------------------------

namespace
{
// Makes result a new empty one-row array; false when no array could be made.
bool NewArray(ScriptValue* result)
{
    ScriptValue_Release(result);
    ScriptValue_SetKind(result, ValueKind::Array);
    result->arr = ValueArray_Create(result);
    return result->arr != nullptr;
}
} // namespace

void Value_MakeRealArray(ScriptValue* result, int32_t count, const double* values)
{
    if (!NewArray(result)) return;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, values[i]);
        ValueArray_SetElement(result, &v, i);
    }
}

void Value_MakeMixedArray(ScriptValue* result, int32_t count, const MixedArrayItem* items)
{
    if (!NewArray(result)) return;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptValue v;
        if (items[i].text)
            ScriptValue_MakeString(&v, items[i].text);
        else
            ScriptValue_SetReal(&v, items[i].real);
        ValueArray_SetElement(result, &v, i); // copies the element
        ScriptValue_Release(&v);
    }
}

void Value_ToNewStringSized(const ScriptValue* value, size_t startSize, char** out)
{
    size_t capacity = startSize > 0 ? startSize : 1;
    char* start = static_cast<char*>(MemoryManager::Alloc(capacity, MM_HERE, true));
    *out = start;
    if (!start) return;
    char* cursor = start;
    ScriptValue_AppendText(&cursor, &start, &capacity, value);
    const size_t used = static_cast<size_t>(cursor - start);
    if (used + 1 < capacity)
    {
        if (void* shrunk = MemoryManager::Realloc(start, used + 1, MM_HERE))
            start = static_cast<char*>(shrunk);
    }
    *out = start;
}

// ---- Shared pixel helpers --------------------------------------------------------------------

namespace
{
size_t PixelCount(int32_t width, int32_t height)
{
    return width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
}
} // namespace

void Bitmap_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height)
{
    if (!pixels) return;
    const size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* p = pixels + i * 4;
        const uint8_t red = p[0];
        p[0] = p[2];
        p[2] = red;
    }
}

void Bitmap_MakeOpaque(uint8_t* pixels, int32_t width, int32_t height)
{
    if (!pixels) return;
    const size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i)
        pixels[i * 4 + 3] = 255;
}

// ---- Textures --------------------------------------------------------------------------------

#define TEXTURE_BUILTIN(name)                                                                                \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Every texture built-in reads its arguments by position: a call with another count reports
// and does nothing.
#define TEXTURE_ARGS(name, count)                                                                            \
    (void)self, (void)other;                                                                                 \
    if (!Function_ArgCountIs(#name, count, argc)) return

namespace
{
void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// What argument n names as a texture: texture ids and page-entry handle numbers, read from the
// whole value (no number is an address).
GR_TextureValue TextureArg(const ScriptValue* args, int n)
{
    return GR_Texture_ResolveArg(args, n);
}

bool PositivePowerOfTwo(int32_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

void Texture_PageEntryUvs(const TexturePageEntry* e, double uvs[8], bool singleScales)
{
    const double defaults[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    std::memcpy(uvs, defaults, sizeof defaults);
    if (!e) return;
    // Texture coordinates: divided by the size the page's pixels are stored in.
    int32_t pageWidth = 0, pageHeight = 0;
    if (GR_Texture_GetStoredSize(e->tp, &pageWidth, &pageHeight) && pageWidth > 0 && pageHeight > 0)
    {
        // The first four in single precision.
        const auto w = static_cast<float>(pageWidth), h = static_cast<float>(pageHeight);
        uvs[0] = static_cast<float>(e->x) / w;
        uvs[1] = static_cast<float>(e->y) / h;
        uvs[2] = static_cast<float>(e->x + e->cropWidth) / w;
        uvs[3] = static_cast<float>(e->y + e->cropHeight) / h;
    }
    uvs[4] = e->xOffset;
    uvs[5] = e->yOffset;
    if (singleScales)
    {
        if (e->ow != 0) uvs[6] = static_cast<float>(e->w) / static_cast<float>(e->ow);
        if (e->oh != 0) uvs[7] = static_cast<float>(e->h) / static_cast<float>(e->oh);
        return;
    }
    if (e->ow != 0) uvs[6] = static_cast<double>(e->w) / e->ow;
    if (e->oh != 0) uvs[7] = static_cast<double>(e->h) / e->oh;
}

TEXTURE_BUILTIN(texture_exists)
{
    TEXTURE_ARGS(texture_exists, 1);
    SetReal(result, TextureArg(args, 0).kind == GR_TextureValueKind::Id ? 1.0 : 0.0);
}

TEXTURE_BUILTIN(texture_get_width)
{
    TEXTURE_ARGS(texture_get_width, 1);
    const GR_TextureValue t = TextureArg(args, 0);
    SetReal(result, t.kind == GR_TextureValueKind::Id ? GR_Texture_GetWidthFraction(t.id) : 1.0f);
}

TEXTURE_BUILTIN(texture_get_height)
{
    TEXTURE_ARGS(texture_get_height, 1);
    const GR_TextureValue t = TextureArg(args, 0);
    SetReal(result, t.kind == GR_TextureValueKind::Id ? GR_Texture_GetHeightFraction(t.id) : 1.0f);
}

TEXTURE_BUILTIN(texture_get_uvs)
{
    TEXTURE_ARGS(texture_get_uvs, 1);
    const GR_TextureValue t = TextureArg(args, 0);
    double uvs[8];
    Texture_PageEntryUvs(t.kind == GR_TextureValueKind::Entry ? t.entry : nullptr, uvs);
    Value_MakeRealArray(result, 8, uvs);
}

TEXTURE_BUILTIN(texture_preload)
{
    (void)result;
    TEXTURE_ARGS(texture_preload, 1);
    const GR_TextureValue t = TextureArg(args, 0);
    if (t.kind == GR_TextureValueKind::Id) GR_Texture_Preload(t.id);
}

TEXTURE_BUILTIN(texture_set_priority)
{
    (void)result;
    TEXTURE_ARGS(texture_set_priority, 2);
    const GR_TextureValue t = TextureArg(args, 0);
    const int32_t priority = Arg_GetInt32(args, 1); // read whatever the texture is
    if (t.kind == GR_TextureValueKind::Id) GR_Texture_SetPriority(t.id, priority);
}

TEXTURE_BUILTIN(texture_set_blending)
{
    (void)result;
    TEXTURE_ARGS(texture_set_blending, 1);
    GR_SetTextureBlending(Arg_GetBool(args, 0));
}

TEXTURE_BUILTIN(texture_set_interpolation)
{
    (void)result;
    TEXTURE_ARGS(texture_set_interpolation, 1);
    GR_SetTextureInterpolation(Arg_GetBool(args, 0));
}

TEXTURE_BUILTIN(texture_set_interpolation_ext)
{
    (void)result;
    TEXTURE_ARGS(texture_set_interpolation_ext, 2);
    const int32_t stage = Arg_GetInt32(args, 0);
    const bool linear = Arg_GetBool(args, 1);
    GR_SetTextureInterpolationExt(stage, linear); // stages 0..7 only
}

TEXTURE_BUILTIN(texture_set_repeat)
{
    (void)result;
    TEXTURE_ARGS(texture_set_repeat, 1);
    GR_SetTextureRepeat(Arg_GetBool(args, 0));
}

TEXTURE_BUILTIN(texture_set_repeat_ext)
{
    (void)result;
    TEXTURE_ARGS(texture_set_repeat_ext, 2);
    const int32_t stage = Arg_GetInt32(args, 0);
    const bool repeat = Arg_GetBool(args, 1);
    GR_SetTextureRepeatExt(stage, repeat); // stages 0..7 only
}

// A scale that is not a positive power of two raises the error and is not stored: pages
// decoded afterwards keep the scale they had.
TEXTURE_BUILTIN(texture_global_scale)
{
    (void)result;
    TEXTURE_ARGS(texture_global_scale, 1);
    const int32_t scale = Arg_GetInt32(args, 0);
    if (!PositivePowerOfTwo(scale))
    {
        VM_RuntimeError("%s", TEXTURE_GLOBAL_SCALE_ERROR);
        return;
    }
    g_TextureGlobalScale = scale;
}

// ---- Vector shapes ---------------------------------------------------------------------------
// Each checks its sprite first, then hands its arguments to the vector sprite. The arguments are
// converted after the check and the sprite is found again by its index: a script object's
// valueOf run by a conversion may have deleted it, and then nothing more happens.

namespace
{
bool ShapeSprite(int32_t index)
{
    if (Sprite_Exists(index)) return true;
    Error_ReportAction("Trying to draw non-existing sprite.", false);
    return false;
}

float ArgOr(const ScriptValue* args, int argc, int n, float fallback)
{
    return n < argc ? Arg_GetFloat(args, n) : fallback;
}

int32_t IntArgOr(const ScriptValue* args, int argc, int n, int32_t fallback)
{
    return n < argc ? Arg_GetInt32(args, n) : fallback;
}
} // namespace

TEXTURE_BUILTIN(collision_shape)
{
    TEXTURE_ARGS(collision_shape, 9);
    const int32_t index = Arg_GetInt32(args, 0);
    if (!ShapeSprite(index)) return;
    const int32_t shape = Arg_GetInt32(args, 1);
    float f[9];
    for (int n = 2; n <= 8; ++n)
        f[n] = Arg_GetFloat(args, n);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) return; // deleted by a conversion
    const bool hit = sprite->kind == SPRITE_KIND_VECTOR &&
                     Vector_PointInCollisionShape(sprite, shape, f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, hit);
}

// Arguments 1 to 11 (the missing ones at their neutral values): shape id or command, depth,
// clip depth, x, y, xscale, yscale, angle, colour, second colour, alpha.
TEXTURE_BUILTIN(draw_shape)
{
    (void)result, (void)self, (void)other;
    if (argc < 1)
    {
        Function_ReportArgCount("draw_shape");
        return;
    }
    const int32_t index = Arg_GetInt32(args, 0);
    if (!ShapeSprite(index)) return;
    if (Sprite_Get(index)->kind != SPRITE_KIND_VECTOR) return;
    const int32_t shape = IntArgOr(args, argc, 1, 0), depth = IntArgOr(args, argc, 2, 0),
                  clipDepth = IntArgOr(args, argc, 3, 0);
    const float x = ArgOr(args, argc, 4, 0), y = ArgOr(args, argc, 5, 0), xscale = ArgOr(args, argc, 6, 1),
                yscale = ArgOr(args, argc, 7, 1), angle = ArgOr(args, argc, 8, 0);
    const int32_t colour = IntArgOr(args, argc, 9, 0xFFFFFF), second = IntArgOr(args, argc, 10, 0xFFFFFF);
    const float alpha = ArgOr(args, argc, 11, 1);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite || sprite->kind != SPRITE_KIND_VECTOR) return; // deleted or replaced by a conversion
    Vector_DrawShape(sprite, shape, depth, clipDepth, x, y, xscale, yscale, angle, colour, second, alpha);
}

// The text-shape operation does nothing on this platform.
TEXTURE_BUILTIN(draw_shape_string)
{
    (void)result, (void)self, (void)other;
    if (argc < 1)
    {
        Function_ReportArgCount("draw_shape_string");
        return;
    }
    ShapeSprite(Arg_GetInt32(args, 0));
}

// ---- Registration ----------------------------------------------------------------------------

void Function_Texture_AddRows()
{
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(texture_exists, 1),
        BUILTIN_ROW(texture_set_interpolation, 1),
        BUILTIN_ROW(texture_set_interpolation_ext, 2),
        BUILTIN_ROW(texture_set_blending, 1),
        BUILTIN_ROW(texture_set_repeat, 1),
        BUILTIN_ROW(texture_set_repeat_ext, 2),
        BUILTIN_ROW(texture_get_width, 1),
        BUILTIN_ROW(texture_get_height, 1),
        BUILTIN_ROW(texture_preload, 1),
        BUILTIN_ROW(texture_set_priority, 2),
        BUILTIN_ROW(texture_global_scale, 1),
        BUILTIN_ROW(texture_get_uvs, 1),
    };
    Function_AddRows(rows);
}

void Function_Texture_AddShapeTestRow()
{
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(collision_shape, 9),
    };
    Function_AddRows(rows);
}

void Function_Texture_AddShapeRows()
{
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(draw_shape, 11),
        BUILTIN_ROW(draw_shape_string, 10),
    };
    Function_AddRows(rows);
}
