// Graphics_Texture: the textured-quad writers (a texture id of the texture table or a frame's
// page entry, placed, scaled, rotated and coloured, written as two triangles into the vertex
// batch), the handle numbers scripts hold for page entries, and the game data's texture pages.
#pragma once

#include <cstdint>

#include "Files/Graphics/Graphics_TexturePage.h"

struct ScriptValue;

struct DeviceTexture;

// ---------------------------------------------------------------------------------------------
// Quad writers. Each returns true when a quad was written or nothing needed writing, false
// when the texture or entry is not usable (then the batch is left unchanged). Angles are in
// radians; colours are engine colours (red in the low byte); alpha runs from 0 to 1. Every
// vertex's z is the current draw depth.

bool GR_Texture_DrawExt(int32_t texture, float xorig, float yorig, float x, float y, float xscale, float yscale,
                        float angle, int32_t colour, float alpha);
bool GR_PageEntry_DrawExt(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale,
                          float yscale, float angle, int32_t colour, float alpha);
bool GR_Texture_DrawPart(int32_t texture, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, int32_t colour, float alpha);
bool GR_PageEntry_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                           float y, float xscale, float yscale, float angle, int32_t colour, float alpha);
bool GR_Texture_DrawGeneral(int32_t texture, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                            float alpha);
bool GR_PageEntry_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                              float y, float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3,
                              int32_t c4, float alpha);
// The entry's whole source rectangle onto four free corners: top-left, top-right,
// bottom-right, bottom-left.
bool GR_PageEntry_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                          float x4, float y4, int32_t colour, float alpha);
// Unscaled and unrotated, white with the draw alpha.
bool GR_Texture_Draw(int32_t texture, float x, float y);
bool GR_PageEntry_Draw(TexturePageEntry* entry, float x, float y);
// Tiles across the region (texture) or the view area (page entry) in the tiled directions.
bool GR_Texture_DrawTiled(int32_t texture, float xorig, float yorig, float x, float y, float xscale, float yscale,
                          bool htiled, bool vtiled, float regionX, float regionY, float regionWidth, float regionHeight,
                          int32_t colour, float alpha);
bool GR_PageEntry_DrawTiled(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale,
                            float yscale, bool htiled, bool vtiled, float unused1, float unused2, float unused3,
                            float unused4, int32_t colour, float alpha);
// Six vertices TL, TR, BR, BR, BL, TL with the given corners, texture coordinates and colour
// words (alpha in the top byte).
void GR_Quad_WriteCorners(DeviceTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, float leftU, float topV, float rightU, float bottomV, uint32_t col1, uint32_t col2,
                          uint32_t col3, uint32_t col4);

// The four corner colour words of a colour and alpha (top-left, top-right, bottom-right,
// bottom-left): all the same, or with corner ids on numbered in bit 0 of red and of blue.
void GR_CornerColours(int32_t colour, float alpha, uint32_t out[4]);

// Corner ids (bit 0 of red and of blue number a quad's corners for shaders): off at start.
void GR_Quad_SetCornerIds(bool on);
bool GR_Quad_GetCornerIds();

// The draw alpha the plain writers use (0..1). Null (the start value) = 1.
using GR_DrawAlphaSource = float (*)();
void GR_Quad_SetDrawAlphaSource(GR_DrawAlphaSource source);

// Back to the start state: corner ids off, the white corner cache opaque, no page-entry
// handles (the end of a turn, and tests).
void GR_Quad_Reset();

// ---------------------------------------------------------------------------------------------
// Texture values that scripts hold: a texture id of the texture table, -1 for none, or a handle
// number of at least GR_PAGE_ENTRY_HANDLE_BASE naming a page entry in the table below. A number
// from a script is never taken as an address.

constexpr int64_t GR_PAGE_ENTRY_HANDLE_BASE = 16385;

// The handle number of an entry, registering it on first use (the same entry keeps its
// number); -1 for null.
int64_t GR_PageEntry_GetHandle(TexturePageEntry* entry);
// The live entry a handle number names; null for any other number.
TexturePageEntry* GR_PageEntry_FromHandle(int64_t handle);
// The owner of an entry calls this before freeing it: its number then names nothing.
void GR_PageEntry_ReleaseHandle(const TexturePageEntry* entry);
// Every handle forgotten (numbers already given out stay unused).
void GR_PageEntry_ResetHandles();

// The script value of what a sprite frame, font or background draws with: the entry's
// handle number when there is an entry, else the texture id (-1 for none).
int64_t GR_Texture_ValueOf(const TextureHandle& handle);

enum class GR_TextureValueKind
{
    None,    // -1
    Id,      // a valid texture id
    Entry,   // a live page-entry handle
    Illegal, // anything else
};
struct GR_TextureValue
{
    GR_TextureValueKind kind;
    int32_t id;              // the texture id (for an entry: its page's id)
    TexturePageEntry* entry; // null unless kind is Entry
};
// What a script's texture value names. Numbers below the handle base that are no valid id,
// and numbers of the base or above that are no live handle, are Illegal ("Illegal texture
// supplied." where the caller raises it).
GR_TextureValue GR_Texture_ResolveValue(int64_t value);
// What a script's texture argument names, read from the whole value: a real (truncated toward
// zero), an integer or a pointer value gives its full number, never cut to 32 bits; a real
// that is not a number or lies beyond every id and handle is Illegal. Any other kind reports
// the argument's wrong kind and names no texture (None).
GR_TextureValue GR_Texture_ResolveArg(const ScriptValue* args, int n);

// ---------------------------------------------------------------------------------------------
// Texture pages of the game data.

// A texture page's id from its image block ("RAW " or PNG); size bounds the block (the game
// data left after its start). -1 when no texture could be made.
int32_t GR_Texture_CreatePage(const uint8_t* block, uint32_t size, bool scaled);
// Records a page's extra word (the version-2 texture record's middle word) on its texture.
void GR_Texture_SetExtra(int32_t id, uint32_t extra);
uint32_t GR_Texture_GetExtra(int32_t id);

// A texture made from an image block ("RAW " or PNG) that the texture then owns: the block
// (allocated with new uint8_t[]) is freed when the texture is destroyed, or at once when no
// texture was made. -1 in that case.
int32_t GR_Texture_CreateFromOwnedImage(uint8_t* block, int32_t size);
// The source release of the device textures: frees a block given to the above; any other
// block (game data, embedded images) is left alone.
void GR_Texture_ReleaseSource(const void* block);

// Installs the texture-page creation into the game-data loader, and the PNG decoder and the
// source release into the device textures.
void GR_Texture_InstallHooks();

// The PNG decoder installed above: 8-bit RGBA pixels of a PNG block no larger than size (free
// with delete[]; with reuse, in the block's memory, which keeps them), null for a damaged or
// truncated image.
struct PNG_Block;
uint8_t* GR_Texture_DecodePng(const void* block, int32_t size, bool fullSize, int32_t* width, int32_t* height,
                              PNG_Block* reuse = nullptr);
