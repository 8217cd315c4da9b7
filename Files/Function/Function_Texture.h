// Function_Texture: the texture built-ins, the vector-shape built-ins of the drawing family, and
// the value and pixel helpers the drawing built-ins (and a few others) share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

struct ScriptValue;
class CInstance;

// ---- Shared value helpers --------------------------------------------------------------------

// Makes result (released first) a new one-row array of count reals holding values in order.
void Value_MakeRealArray(ScriptValue* result, int32_t count, const double* values);
inline void Value_MakeRealArray(ScriptValue* result, std::initializer_list<double> values)
{
    Value_MakeRealArray(result, static_cast<int32_t>(values.size()), values.begin());
}

// One element of a mixed array: a copy of text when text is not null, else the real.
struct MixedArrayItem
{
    double real;
    const char* text;
};
// As Value_MakeRealArray, each element a string or a real as its item says.
void Value_MakeMixedArray(ScriptValue* result, int32_t count, const MixedArrayItem* items);

// Writes the value's text into a new MemoryManager block of startSize bytes, grown as needed,
// then shrunk to the text's length + 1; *out receives it (the caller frees it; null when no
// memory could be had).
void Value_ToNewStringSized(const ScriptValue* value, size_t startSize, char** out);

// ---- Shared pixel helpers (4-byte pixels, rows packed) ---------------------------------------

// Swaps bytes 0 and 2 of every pixel in place (red, green, blue, alpha to blue, green, red,
// alpha and back).
void Bitmap_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height);
// Sets byte 3 (alpha) of every pixel to 255.
void Bitmap_MakeOpaque(uint8_t* pixels, int32_t width, int32_t height);

// ---- Textures --------------------------------------------------------------------------------

// The runtime error of texture_global_scale for a scale that is not a positive power of two.
extern const char* const TEXTURE_GLOBAL_SCALE_ERROR;

// ---- Textures --------------------------------------------------------------------------------

struct TexturePageEntry;
// The texture coordinates of a page entry as texture values and backgrounds report them:
// [x / W, y / H, (x + target width) / W, (y + target height) / H (these four in single
// precision), target x, target y, source width / untrimmed width, source height / untrimmed
// height] on its page of W x H; [0, 0, 1, 1, 0, 0, 1, 1] for null. A page whose texture is
// missing or empty, or an entry without an untrimmed size, keeps the default of those parts.
// With singleScales the last two are divided in single precision as well (as sprite frames
// report them).
void Texture_PageEntryUvs(const TexturePageEntry* entry, double uvs[8], bool singleScales = false);

// ---- Registration (each in its place of the drawing family's order) ------------------------

void Function_Texture_AddRows();         // texture_exists/1 ... texture_get_uvs/1
void Function_Texture_AddShapeTestRow(); // collision_shape/9
void Function_Texture_AddShapeRows();    // draw_shape/11, draw_shape_string/10

#define TEXTURE_BUILTIN(name)                                                                                \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
TEXTURE_BUILTIN(texture_exists);
TEXTURE_BUILTIN(texture_set_interpolation);
TEXTURE_BUILTIN(texture_set_interpolation_ext);
TEXTURE_BUILTIN(texture_set_blending);
TEXTURE_BUILTIN(texture_set_repeat);
TEXTURE_BUILTIN(texture_set_repeat_ext);
TEXTURE_BUILTIN(texture_get_width);
TEXTURE_BUILTIN(texture_get_height);
TEXTURE_BUILTIN(texture_preload);
TEXTURE_BUILTIN(texture_set_priority);
TEXTURE_BUILTIN(texture_global_scale);
TEXTURE_BUILTIN(texture_get_uvs);
TEXTURE_BUILTIN(collision_shape);
TEXTURE_BUILTIN(draw_shape);
TEXTURE_BUILTIN(draw_shape_string);
#undef TEXTURE_BUILTIN
