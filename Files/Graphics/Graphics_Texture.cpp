// Graphics_Texture: the textured-quad writers, the page-entry handle numbers and the game
// data's texture pages.
#include "Files/Graphics/Graphics_Texture.h"

#include "Files/Graphics_API/PNG_Main.h"


#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"

namespace
{
// Switched by GR_Quad_SetCornerIds. When on, GR_CornerColours and GR_PageEntry_DrawGeneral
// overwrite the lowest bit of red and of blue. Of the writers that take a texture id, only
// GR_Texture_Draw goes through GR_CornerColours; the others build their words directly and ignore
// this switch.
bool s_cornerIds = false;
// Asked for the alpha of the two plain Draw calls, which take none themselves; while null they
// draw with alpha 1.
GR_DrawAlphaSource s_drawAlpha = nullptr;

// The corner words of white, kept for the alpha they were made with: white is by far the most
// common colour, so they are rebuilt only when the alpha moves by more than 0.0001.
struct WhiteCache
{
    // The alpha of the last rebuild, not of the last call, so many small steps add up until the
    // distance from it passes the limit.
    float alpha;
    uint32_t plain;
    uint32_t ids[4];
};
// The ids follow CornerIds on 0xFFFFFFFF: clearing bits 0 and 16 gives 0xFFFEFFFE, then bit 0, bit
// 16 or both are set again.
constexpr WhiteCache kOpaqueWhite = {1.0f, 0xFFFFFFFFu, {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}};
WhiteCache s_white = kOpaqueWhite;

// Page-entry handles: numbers count up from the base and are never given out twice in a
// process, so a number a script still holds never names a different entry.
std::unordered_map<int64_t, TexturePageEntry*> s_handles;
// The reverse of s_handles. Both maps must hold the same pairs. The key is an address, so an entry
// has to be released before its memory is reused, or a new entry there would inherit the old
// number.
std::unordered_map<const TexturePageEntry*, int64_t> s_handleOf;
// Not set back by GR_PageEntry_ResetHandles; that is what keeps numbers from before a reset from
// naming entries made after it.
int64_t s_nextHandle = GR_PAGE_ENTRY_HANDLE_BASE;

// The extra word of each texture page, by texture id.
std::unordered_map<int32_t, uint32_t> s_extra;

// Tiles of both tilers are capped per direction and per call (columns times rows): a tiny
// scale over a large view or region would otherwise write without end. At the cap a call
// writes at most 1,572,864 vertices (about 38 MB); rows past it are not drawn.
constexpr int64_t kMaxTilesPerDirection = 4096;
// 262,144 tiles of six vertices each in the page-entry tiler. With the full 4096 columns, 64 rows
// remain.
constexpr int64_t kMaxTilesPerCall = int64_t{1} << 18;

// The rows drawn of a call with that many columns: within the per-call cap.
int64_t RowsWithinCap(int64_t columns, int64_t rows)
{
    // Dividing the cap instead of multiplying the counts cannot overflow, and testing columns
    // first avoids a division by zero. For 100 columns the limit is 262144 / 100 = 2621 rows.
    if (columns <= 0 || rows <= kMaxTilesPerCall / columns) return rows;
    return std::max<int64_t>(1, kMaxTilesPerCall / columns);
}

// The largest page side the PNG decoder decodes (the device's largest texture side).

constexpr float kRotateThreshold = 0.001f;
// The finer limit of the two DrawGeneral writers. Angles here are radians, since they go to cos
// and sin unconverted; below the limit the quad is written axis-aligned.
constexpr float kGeneralRotateThreshold = 0.0001f;

// alpha x 255 toward zero; 256 or more gives 255, below 0 (and not-a-number) gives 0.
uint32_t AlphaTruncated(float alpha)
{
    // Half alpha is 127.5 and gives 127 here, while AlphaRounded gives 128. Which of the two a
    // writer uses therefore shows in the output, so they are not interchangeable.
    float a = alpha * 255.0f;
    // Written as a negated comparison so that not-a-number also ends here; converting it or a
    // negative float to an unsigned integer would be undefined.
    if (!(a >= 0.0f)) return 0;
    if (a >= 256.0f) return 255;
    return std::min<uint32_t>(static_cast<uint32_t>(a), 255u);
}

// alpha x 255 clamped to 0..255, to the nearest integer with ties to even.
uint32_t AlphaRounded(float alpha)
{
    // Clamped before rounding, so the result always fits a byte: 0.5 gives 127.5, a tie, which
    // goes to the even 128.
    float a = alpha * 255.0f;
    if (!(a >= 0.0f)) return 0;
    if (a > 255.0f) a = 255.0f;
    return static_cast<uint32_t>(std::nearbyint(a));
}

// Packs a 0xBBGGRR colour under an alpha byte: colour 0x0000FF with alpha 0x80 gives 0x800000FF.
// The mask drops whatever the top byte of the colour held, so it cannot leak into the alpha.
uint32_t Word(int32_t colour, uint32_t alphaByte)
{
    return (static_cast<uint32_t>(colour) & 0xFFFFFFu) | (alphaByte << 24);
}

// The corner-id variants of one word: bit 0 of red and bit 0 of blue number the corner.
void CornerIds(uint32_t c, uint32_t out[4])
{
    // Both id bits are cleared first, so the corner number does not depend on the colour. Each
    // channel changes by at most 1, and green and alpha stay as they were.
    uint32_t base = c & ~0x10001u;
    out[0] = base;
    out[1] = base | 1u;
    out[2] = base | 0x10000u;
    out[3] = c | 0x10001u;
}

float DrawAlpha() { return s_drawAlpha ? s_drawAlpha() : 1.0f; }

// Truncation toward zero that stays defined for any float.
float Trunc(float v) { return std::trunc(v); }

struct Corner
{
    float x, y;
};

// The quad's corners TL, TR, BR, BL for offsets (left, top) .. (right, bottom) from (px, py),
// rotated about (px, py) when rotate is set.
void Corners(float px, float py, float left, float top, float right, float bottom, bool rotate, float angle,
             Corner out[4])
{
    // Offsets must already be scaled, because the rotation below works on final lengths.
    const float dx[4] = {left, right, right, left}, dy[4] = {top, top, bottom, bottom};
    if (!rotate)
    {
        for (int i = 0; i < 4; ++i) out[i] = {px + dx[i], py + dy[i]};
        return;
    }
    // A positive angle turns counter-clockwise on a screen whose y grows downward: offset (10, 0)
    // at a quarter turn has c = 0 and s = 1 and lands at (px, py - 10).
    float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) out[i] = {px + dx[i] * c + dy[i] * s, py - dx[i] * s + dy[i] * c};
}

// Room for two separate triangles in the vertex batch. The caller has to fill all six vertices.
GR_VertexTextured* ReserveQuad(DeviceTexture* texture)
{
    return static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, texture, GR_FORMAT_TEXTURED, 6));
}

// Six vertices TL, TR, BR, BR, BL, TL.
void WriteQuad(DeviceTexture* texture, const Corner k[4], float u0, float v0, float u1, float v1, const uint32_t c[4])
{
    // The two triangles share the TL-BR diagonal, so those corners are written twice. All vertices
    // get the one current draw depth.
    GR_VertexTextured* v = ReserveQuad(texture);
    float z = GR_GetDrawDepth();
    const GR_VertexTextured tl = {u0, v0, c[0], k[0].x, k[0].y, z}, tr = {u1, v0, c[1], k[1].x, k[1].y, z},
                            br = {u1, v1, c[2], k[2].x, k[2].y, z}, bl = {u0, v1, c[3], k[3].x, k[3].y, z};
    v[0] = tl;
    v[1] = tr;
    v[2] = br;
    v[3] = br;
    v[4] = bl;
    v[5] = tl;
}

void SameColour(uint32_t word, uint32_t out[4]) { out[0] = out[1] = out[2] = out[3] = word; }

// The page's texture entry of a page entry; null when the entry or its page is not usable.
CTexture* PageOf(const TexturePageEntry* entry) { return entry ? GR_Texture_GetEntry(entry->tp) : nullptr; }

// Stores a target size of 0 back as 1 (our own copy of the entry, never the file's bytes).
void FixTargetSize(TexturePageEntry* entry)
{
    // The change stays in the entry, so later draws see the 1 as well. This is why the callers
    // take a non-const entry.
    if (entry->cropWidth == 0) entry->cropWidth = 1;
    if (entry->cropHeight == 0) entry->cropHeight = 1;
}

// The entry's whole source rectangle in texture coordinates.
void SourceUVs(const TexturePageEntry* e, const CTexture* page, float* u0, float* v0, float* u1, float* v1)
{
    *u0 = static_cast<float>(e->x) * page->reciprocalWidth;
    *v0 = static_cast<float>(e->y) * page->reciprocalHeight;
    *u1 = static_cast<float>(e->x + e->w) * page->reciprocalWidth;
    *v1 = static_cast<float>(e->y + e->h) * page->reciprocalHeight;
}

// Clips a part's left and top edges to the trimmed image of an entry, moving the pivot along
// the rotated axes by the whole pixels cut off.
void ClipLeftTop(const TexturePageEntry* e, float angle, float xscale, float yscale, float* left, float* top,
                 float* width, float* height, float* x, float* y)
{
    // Turns a part given in untrimmed image coordinates into one relative to the trimmed image.
    // The two edges are handled independently, and both may move x and y when the part is rotated.
    float c = std::cos(angle), s = std::sin(angle);
    float xOffset = e->xOffset, yOffset = e->yOffset;
    // With offset 8, left 3 and width 20, five columns are cut: width becomes 15, left 0, and at
    // angle 0 x moves by 5 * xscale. With left 12 nothing is cut and left becomes 4. Afterwards
    // left is never negative for ordinary numbers.
    if (*left < xOffset)
    {
        float cut = xOffset - *left;
        *width -= cut;
        *x += Trunc(cut * c * xscale);
        *y -= Trunc(cut * s * yscale);
        *left = 0.0f;
    }
    else
        *left -= xOffset;
    if (*top < yOffset)
    {
        float cut = yOffset - *top;
        *height -= cut;
        *x += Trunc(cut * s * xscale);
        *y += Trunc(cut * c * yscale);
        *top = 0.0f;
    }
    else
        *top -= yOffset;
}

// A float to the nearest integer (ties to even), held inside the 32-bit range.
int64_t NearestInt(float v)
{
    // Not-a-number is the one value unequal to itself; it has to leave before the conversion, and
    // counts as 0.
    if (!(v == v)) return 0;
    // Done in double because 2147483647 has no exact float; clamping in float would let the upper
    // end round past the range.
    double r = std::nearbyint(static_cast<double>(v));
    return static_cast<int64_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Colours

void GR_CornerColours(int32_t colour, float alpha, uint32_t out[4])
{
    // Only the low 24 bits decide, so white with anything in its top byte also uses the cache.
    if ((static_cast<uint32_t>(colour) & 0xFFFFFFu) == 0xFFFFFFu)
    {
        // Alpha 0.99995 still draws with the words made for 1.0, though truncating it afresh would
        // give 254 instead of 255.
        if (std::fabs(alpha - s_white.alpha) > 0.0001f)
        {
            // The alpha and both sets of words must be replaced together. Keeping both sets lets
            // the corner-id switch change at any time without a rebuild.
            s_white.alpha = alpha;
            s_white.plain = Word(colour, AlphaTruncated(alpha));
            CornerIds(s_white.plain, s_white.ids);
        }
        if (s_cornerIds)
            for (int i = 0; i < 4; ++i) out[i] = s_white.ids[i];
        else
            SameColour(s_white.plain, out);
        return;
    }
    // Other colours are packed anew on each call and leave the white cache alone.
    uint32_t c = Word(colour, AlphaTruncated(alpha));
    if (s_cornerIds)
        CornerIds(c, out);
    else
        SameColour(c, out);
}

// ---------------------------------------------------------------------------------------------
// Quad writers

bool GR_Texture_DrawExt(int32_t texture, float xorig, float yorig, float x, float y, float xscale, float yscale,
                        float angle, int32_t colour, float alpha)
{
    CTexture* t = GR_Texture_GetEntry(texture);
    if (t == nullptr) return false;
    // A texture without a size is given 8 by 8, and the reciprocals are set to match so the
    // coordinates still run from 0 to 1. The values are written into the texture's entry and so
    // persist after this call.
    if (t->width == 0 || t->height == 0)
    {
        t->width = t->height = 8;
        t->reciprocalWidth = t->reciprocalHeight = 0.125f;
    }
    float w = t->width, h = t->height;
    // Puts the origin at (x, y), which is also the pivot: origin 16 in a 32 wide texture at scale
    // 2 gives left -32 and right 64 - 32 = 32.
    float left = -xorig * xscale, top = -yorig * yscale;
    Corner k[4];
    Corners(x, y, left, top, w * xscale + left, h * yscale + top, std::fabs(angle) >= kRotateThreshold, angle, k);
    uint32_t c[4];
    SameColour(Word(colour, AlphaTruncated(alpha)), c);
    WriteQuad(t->texture, k, 0.0f, 0.0f, w * t->reciprocalWidth, h * t->reciprocalHeight, c);
    return true;
}

bool GR_PageEntry_DrawExt(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale,
                          float yscale, float angle, int32_t colour, float alpha)
{
    CTexture* page = PageOf(entry);
    // False means the entry or its page could not be used and nothing was put into the batch.
    if (page == nullptr) return false;
    FixTargetSize(entry);
    // The origin counts from the untrimmed image, so the trimmed-off margin is taken out of it:
    // origin 16, offset 4 and scale 2 give -(16 - 4) * 2 = -24.
    float left = -(xorig - static_cast<float>(entry->xOffset)) * xscale;
    float top = -(yorig - static_cast<float>(entry->yOffset)) * yscale;
    float right = static_cast<float>(entry->cropWidth) * xscale + left;
    float bottom = static_cast<float>(entry->cropHeight) * yscale + top;
    Corner k[4];
    Corners(x, y, left, top, right, bottom, std::fabs(angle) >= kRotateThreshold, angle, k);
    float u0, v0, u1, v1;
    // The whole source rectangle is stretched over the target size, so w and cropWidth may differ.
    SourceUVs(entry, page, &u0, &v0, &u1, &v1);
    uint32_t c[4];
    GR_CornerColours(colour, alpha, c);
    WriteQuad(page->texture, k, u0, v0, u1, v1, c);
    return true;
}

bool GR_Texture_DrawPart(int32_t texture, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, int32_t colour, float alpha)
{
    CTexture* t = GR_Texture_GetEntry(texture);
    if (t == nullptr) return false;
    Corner k[4];
    // The part's own top-left corner sits at (x, y) and is the pivot. The part is not clipped to
    // the texture, unlike in the page-entry version.
    Corners(x, y, 0.0f, 0.0f, width * xscale, height * yscale, std::fabs(angle) >= kRotateThreshold, angle, k);
    uint32_t c[4];
    SameColour(Word(colour, AlphaTruncated(alpha)), c);
    WriteQuad(t->texture, k, left * t->reciprocalWidth, top * t->reciprocalHeight, (left + width) * t->reciprocalWidth,
              (top + height) * t->reciprocalHeight, c);
    return true;
}

bool GR_PageEntry_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                           float y, float xscale, float yscale, float angle, int32_t colour, float alpha)
{
    CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    // Must come before the right and bottom limits below, which compare against the trimmed image
    // and need left and top relative to it.
    ClipLeftTop(entry, angle, xscale, yscale, &left, &top, &width, &height, &x, &y);
    float cropW = entry->cropWidth, cropH = entry->cropHeight;
    // Cuts the far edges without moving the pivot: left 50, width 30 and a crop width of 64 leave
    // a width of 14.
    if (left + width > cropW) width = cropW - left;
    if (top + height > cropH) height = cropH - top;
    // A part lying wholly in the trimmed margin is a success with nothing to draw, hence true.
    // This also stops a crop size of 0 before the divisions below, since the limits above have
    // then brought that side to 0 or less.
    if (!(width > 0.0f) || !(height > 0.0f)) return true;

    Corner k[4];
    Corners(x, y, 0.0f, 0.0f, width * xscale, height * yscale, std::fabs(angle) >= kRotateThreshold, angle, k);
    // Source pixels per target pixel: a 32 pixel source shown as 64 gives 0.5, so a part starting
    // at target pixel 10 starts at source pixel 5.
    float sx = static_cast<float>(entry->w) / cropW, sy = static_cast<float>(entry->h) / cropH;
    float u0 = (static_cast<float>(entry->x) + sx * left) * page->reciprocalWidth;
    float u1 = (static_cast<float>(entry->x) + sx * left + sx * width) * page->reciprocalWidth;
    float v0 = (static_cast<float>(entry->y) + sy * top) * page->reciprocalHeight;
    float v1 = (static_cast<float>(entry->y) + sy * top + sy * height) * page->reciprocalHeight;
    uint32_t c[4];
    GR_CornerColours(colour, alpha, c);

    // Vertex order TL, TR, BL, TR, BR, BL.
    GR_VertexTextured* v = ReserveQuad(page->texture);
    float z = GR_GetDrawDepth();
    const GR_VertexTextured tl = {u0, v0, c[0], k[0].x, k[0].y, z}, tr = {u1, v0, c[1], k[1].x, k[1].y, z},
                            br = {u1, v1, c[2], k[2].x, k[2].y, z}, bl = {u0, v1, c[3], k[3].x, k[3].y, z};
    // This quad is split along TR-BL, while WriteQuad splits along TL-BR, so it cannot simply be
    // handed to WriteQuad without changing the triangles.
    v[0] = tl;
    v[1] = tr;
    v[2] = bl;
    v[3] = tr;
    v[4] = br;
    v[5] = bl;
    return true;
}

bool GR_Texture_DrawGeneral(int32_t texture, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                            float alpha)
{
    CTexture* t = GR_Texture_GetEntry(texture);
    if (t == nullptr) return false;
    Corner k[4];
    Corners(x, y, 0.0f, 0.0f, width * xscale, height * yscale, std::fabs(angle) >= kGeneralRotateThreshold, angle, k);
    // One alpha for all four corners, truncated here but rounded in GR_PageEntry_DrawGeneral: 0.5
    // gives 127 here and 128 there.
    uint32_t a = AlphaTruncated(alpha);
    const uint32_t c[4] = {Word(c1, a), Word(c2, a), Word(c3, a), Word(c4, a)};
    WriteQuad(t->texture, k, left * t->reciprocalWidth, top * t->reciprocalHeight, (left + width) * t->reciprocalWidth,
              (top + height) * t->reciprocalHeight, c);
    return true;
}

bool GR_PageEntry_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                              float y, float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3,
                              int32_t c4, float alpha)
{
    CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    ClipLeftTop(entry, angle, xscale, yscale, &left, &top, &width, &height, &x, &y);
    float dw = std::min(static_cast<float>(entry->cropWidth), width);
    float dh = std::min(static_cast<float>(entry->cropHeight), height);
    uint32_t a = AlphaRounded(alpha);
    uint32_t c[4] = {Word(c1, a), Word(c2, a), Word(c3, a), Word(c4, a)};
    // The same numbering as CornerIds, applied by hand because each corner has its own colour: TL
    // clears both bits, TR keeps only red's, BR only blue's, BL has both.
    if (s_cornerIds)
    {
        c[0] &= ~0x10001u;
        c[1] = (c[1] | 1u) & ~0x10000u;
        c[2] = (c[2] & ~1u) | 0x10000u;
        c[3] |= 0x10001u;
    }
    Corner k[4];
    Corners(x, y, 0.0f, 0.0f, dw * xscale, dh * yscale, std::fabs(angle) >= kGeneralRotateThreshold, angle, k);
    float sxl = static_cast<float>(entry->x) + left, syt = static_cast<float>(entry->y) + top;
    GR_Quad_WriteCorners(page->texture, k[0].x, k[0].y, k[1].x, k[1].y, k[2].x, k[2].y, k[3].x, k[3].y,
                         sxl * page->reciprocalWidth, syt * page->reciprocalHeight, (sxl + dw) * page->reciprocalWidth,
                         (syt + dh) * page->reciprocalHeight, c[0], c[1], c[2], c[3]);
    return true;
}

// The four points are used as given, in the order TL, TR, BR, BL, and the entry's offsets and crop
// size play no part. Texture coordinates are interpolated per triangle, so a shape that is not a
// parallelogram shows a bend along the TL-BR diagonal.
bool GR_PageEntry_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                          float x4, float y4, int32_t colour, float alpha)
{
    CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    const Corner k[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    float u0, v0, u1, v1;
    SourceUVs(entry, page, &u0, &v0, &u1, &v1);
    uint32_t c[4];
    GR_CornerColours(colour, alpha, c);
    WriteQuad(page->texture, k, u0, v0, u1, v1, c);
    return true;
}

bool GR_Texture_Draw(int32_t texture, float x, float y)
{
    CTexture* t = GR_Texture_GetEntry(texture);
    if (t == nullptr) return false;
    float w = t->width, h = t->height;
    Corner k[4];
    Corners(x, y, 0.0f, 0.0f, w, h, false, 0.0f, k);
    uint32_t c[4];
    // White leaves the texture's colours unchanged and nearly always hits the cache, as long as
    // the draw alpha holds still.
    GR_CornerColours(0xFFFFFF, DrawAlpha(), c);
    WriteQuad(t->texture, k, 0.0f, 0.0f, w * t->reciprocalWidth, h * t->reciprocalHeight, c);
    return true;
}

bool GR_PageEntry_Draw(TexturePageEntry* entry, float x, float y)
{
    CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    FixTargetSize(entry);
    Corner k[4];
    // Without scale or rotation the trimmed margin is simply added to the position.
    Corners(x + static_cast<float>(entry->xOffset), y + static_cast<float>(entry->yOffset), 0.0f, 0.0f,
            static_cast<float>(entry->cropWidth), static_cast<float>(entry->cropHeight), false, 0.0f, k);
    float u0, v0, u1, v1;
    SourceUVs(entry, page, &u0, &v0, &u1, &v1);
    uint32_t c[4];
    GR_CornerColours(0xFFFFFF, DrawAlpha(), c);
    WriteQuad(page->texture, k, u0, v0, u1, v1, c);
    return true;
}

bool GR_Texture_DrawTiled(int32_t texture, float xorig, float yorig, float x, float y, float xscale, float yscale,
                          bool htiled, bool vtiled, float regionX, float regionY, float regionWidth, float regionHeight,
                          int32_t colour, float alpha)
{
    CTexture* t = GR_Texture_GetEntry(texture);
    if (t == nullptr) return false;
    float w = t->width, h = t->height;
    // The step between tiles is a whole number of pixels, while the drawn size below keeps its
    // fraction: width 10 at scale 1.25 steps by 12 and draws 12.5.
    int64_t tw = NearestInt(Trunc(w * xscale)), th = NearestInt(Trunc(h * yscale));
    // Rejects zero and negative scales and tiles under one pixel, and keeps the remainder and
    // divisions below from dividing by zero.
    if (tw <= 0 || th <= 0) return false;

    // The first column and row: the tiling phase of x (y), advanced by whole tiles while the
    // region starts beyond the tile's end.
    auto start = [](float at, int64_t step, bool tiled, float regionStart) {
        int64_t s = NearestInt(at);
        if (!tiled) return s;
        // The remainder takes the sign of s, so after the next line s lies above -step and at most
        // at 0. For x = 70 and step 32: 70 % 32 = 6, then 6 - 32 = -26.
        s %= step;
        if (s >= 1) s -= step;
        double behind = static_cast<double>(regionStart) - static_cast<double>(s + step);
        // Skips tiles that end before the region. From -26 with step 32 and a region start of 100,
        // behind is 94, so three steps lead to 70, whose tile covers 100. The cap on the number of
        // steps keeps the product with a 32-bit step inside 64 bits.
        if (behind > 0.0)
            s += static_cast<int64_t>(std::min(std::ceil(behind / static_cast<double>(step)), 4294967296.0)) * step;
        return s;
    };
    int64_t sx0 = start(x, tw, htiled, regionX), sy0 = start(y, th, vtiled, regionY);
    const float ox = xorig * xscale, oy = yorig * yscale, dw = w * xscale, dh = h * yscale;
    const float u1 = w * t->reciprocalWidth, v1 = h * t->reciprocalHeight;
    const uint32_t c = Word(colour, AlphaRounded(alpha));
    const float z = GR_GetDrawDepth();
    const double right = static_cast<double>(regionX) + regionWidth, bottom = static_cast<double>(regionY) + regionHeight;
    // Tiles from the first one while it starts before the region's end (one without tiling),
    // capped like the page-entry tiler's.
    auto count = [](int64_t first, int64_t step, double end, bool tiled) -> int64_t
    {
        // The negated test also gives 0 for a region end that is not a number.
        if (!(static_cast<double>(first) < end)) return 0;
        if (!tiled) return 1;
        // Counts starting places before the end: from -26 to 100 with step 32, 126 / 32 rounds up
        // to 4, for tiles at -26, 6, 38 and 70. The cap is tested before the conversion, so a huge
        // quotient is never converted.
        const double n = std::ceil((end - static_cast<double>(first)) / static_cast<double>(step));
        return n >= static_cast<double>(kMaxTilesPerDirection) ? kMaxTilesPerDirection
                                                               : static_cast<int64_t>(n);
    };
    const int64_t columns = count(sx0, tw, right, htiled);
    const int64_t rows = RowsWithinCap(columns, count(sy0, th, bottom, vtiled));
    for (int64_t col = 0; col < columns; ++col)
    {
        // In doubles: exact for every place a tile can start, and no step can overflow.
        const double sx = static_cast<double>(sx0) + static_cast<double>(col) * static_cast<double>(tw);
        for (int64_t row = 0; row < rows; ++row)
        {
            const double sy = static_cast<double>(sy0) + static_cast<double>(row) * static_cast<double>(th);
            // Each tile is a reservation of its own, a fan of four vertices in the order TL, TR,
            // BR, BL.
            auto* v = static_cast<GR_VertexTextured*>(
                GR_Batch_Reserve(GR_PRIM_TRIANGLEFAN, t->texture, GR_FORMAT_TEXTURED, 4));
            float x0 = static_cast<float>(sx) - ox, y0 = static_cast<float>(sy) - oy;
            v[0] = {0.0f, 0.0f, c, x0, y0, z};
            v[1] = {u1, 0.0f, c, x0 + dw, y0, z};
            v[2] = {u1, v1, c, x0 + dw, y0 + dh, z};
            v[3] = {0.0f, v1, c, x0, y0 + dh, z};
        }
    }
    return true;
}

bool GR_PageEntry_DrawTiled(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale,
                            float yscale, bool htiled, bool vtiled, float, float, float, float, int32_t colour,
                            float alpha)
{
    // Negative scales are refused here too, so tiles are never mirrored.
    if (entry == nullptr || xscale < 0.0001f || yscale < 0.0001f) return false;
    CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    // Only version-2 data with an active camera that is not 2D counts as not flat. The view
    // rectangle does not bound what such a camera sees, so a single copy is drawn instead of a
    // filled view.
    bool flatCamera = !(Runner.version2Data && camera != nullptr && !camera->Is2D());
    if ((!htiled && !vtiled) || !flatCamera)
        return GR_PageEntry_DrawExt(entry, xorig, yorig, x, y, xscale, yscale, 0.0f, colour, alpha);

    // Steps and counts per direction over the view area's bounding rectangle. A direction whose
    // step is not positive is drawn once.
    const GR_ViewArea& area = GR_GetViewArea();
    auto span = [](bool tiled, float at, float step, int32_t lo, int32_t hi, float* first) -> int64_t {
        // An entry whose untrimmed size is 0 gives a step of 0, which would otherwise reach fmod
        // and the division.
        if (!tiled || !(step > 0.0f))
        {
            *first = at;
            return 1;
        }
        *first = std::fmod(at - static_cast<float>(lo), step) + static_cast<float>(lo) - step;
        // The first tile can start almost two steps before lo, hence the 2 extra tiles. For an
        // area of 0 to 640, step 32 and x = 70, the first is at 6 - 32 = -26 and n is 671 / 32 +
        // 2, cut to 22, reaching 678.
        float n = (static_cast<float>(hi - lo) + (step - 1.0f)) / step + 2.0f;
        if (!(n >= 1.0f)) return 1;
        return n >= static_cast<float>(kMaxTilesPerDirection) ? kMaxTilesPerDirection : static_cast<int64_t>(n);
    };
    // Tiles are spaced by the untrimmed size but drawn at the trimmed one, so the trimmed margins
    // remain as gaps between them.
    const float stepX = static_cast<float>(entry->ow) * xscale, stepY = static_cast<float>(entry->oh) * yscale;
    float startX, startY;
    const int64_t columns = span(htiled, x, stepX, area.left, area.right, &startX);
    const int64_t rows = RowsWithinCap(columns, span(vtiled, y, stepY, area.top, area.bottom, &startY));

    float u0, v0, u1, v1;
    SourceUVs(entry, page, &u0, &v0, &u1, &v1);
    uint32_t c[4];
    // The order differs below: c[0] goes to BL, c[1] to TL, c[2] to TR and c[3] to BR. It only
    // matters with corner ids on, as the four words are otherwise equal.
    GR_CornerColours(colour, alpha, c);
    const float z = GR_GetDrawDepth();
    const float tileW = static_cast<float>(entry->cropWidth) * xscale, tileH = static_cast<float>(entry->cropHeight) * yscale;
    const float baseX = startX + static_cast<float>(entry->xOffset) * xscale;
    const float baseY = startY + static_cast<float>(entry->yOffset) * yscale;

    // Cannot overflow, since both counts are already capped. tile runs on across reservations, so
    // each one continues where the last stopped.
    int64_t remaining = columns * rows * 6, tile = 0;
    while (remaining > 0)
    {
        int64_t n = std::min<int64_t>(remaining, GR_Batch_GetMaxVertices());
        // Rounds down to whole tiles so that none is divided between two reservations: room for
        // 1000 vertices is used as 996.
        if (n > 6) n -= n % 6;
        auto* v = static_cast<GR_VertexTextured*>(
            GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, page->texture, GR_FORMAT_TEXTURED, static_cast<int32_t>(n)));
        for (int64_t i = 0; i < n; i += 6, ++tile)
        {
            // Tiles run row by row. columns is at least 1, because span never returns less.
            int64_t r = tile / columns, col = tile % columns;
            float l = baseX + static_cast<float>(col) * stepX, t = baseY + static_cast<float>(r) * stepY;
            // Per tile: BL, TL, TR, TR, BR, BL.
            const GR_VertexTextured bl = {u0, v1, c[0], l, t + tileH, z}, tl = {u0, v0, c[1], l, t, z},
                                    tr = {u1, v0, c[2], l + tileW, t, z}, br = {u1, v1, c[3], l + tileW, t + tileH, z};
            GR_VertexTextured* q = v + i;
            q[0] = bl;
            q[1] = tl;
            q[2] = tr;
            q[3] = tr;
            q[4] = br;
            q[5] = bl;
        }
        remaining -= n;
    }
    return true;
}

// Takes finished colour words: no alpha is applied and no corner ids are added, so the caller must
// have done both. Corners and colours go TL, TR, BR, BL.
void GR_Quad_WriteCorners(DeviceTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, float leftU, float topV, float rightU, float bottomV, uint32_t col1, uint32_t col2,
                          uint32_t col3, uint32_t col4)
{
    const Corner k[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    const uint32_t c[4] = {col1, col2, col3, col4};
    WriteQuad(texture, k, leftU, topV, rightU, bottomV, c);
}

void GR_Quad_SetCornerIds(bool on) { s_cornerIds = on; }
bool GR_Quad_GetCornerIds() { return s_cornerIds; }
void GR_Quad_SetDrawAlphaSource(GR_DrawAlphaSource source) { s_drawAlpha = source; }

// Also forgets all page-entry handles. The draw-alpha source and the extra words of the texture
// pages are kept.
void GR_Quad_Reset()
{
    s_cornerIds = false;
    s_white = kOpaqueWhite;
    GR_PageEntry_ResetHandles();
}

// ---------------------------------------------------------------------------------------------
// Page-entry handles

int64_t GR_PageEntry_GetHandle(TexturePageEntry* entry)
{
    // The same -1 that GR_Texture_ResolveValue reads as no texture, so a null entry survives the
    // round trip.
    if (entry == nullptr) return -1;
    auto found = s_handleOf.find(entry);
    // An entry keeps one number for as long as it is not released, so repeated calls can be
    // compared.
    if (found != s_handleOf.end()) return found->second;
    int64_t handle = s_nextHandle++;
    s_handles.emplace(handle, entry);
    s_handleOf.emplace(entry, handle);
    return handle;
}

TexturePageEntry* GR_PageEntry_FromHandle(int64_t handle)
{
    auto found = s_handles.find(handle);
    return found != s_handles.end() ? found->second : nullptr;
}

void GR_PageEntry_ReleaseHandle(const TexturePageEntry* entry)
{
    auto found = s_handleOf.find(entry);
    if (found == s_handleOf.end()) return;
    // The number is read through the iterator, so this erase has to come before the one that
    // invalidates it.
    s_handles.erase(found->second);
    s_handleOf.erase(found);
}

void GR_PageEntry_ResetHandles()
{
    s_handles.clear();
    s_handleOf.clear();
}

int64_t GR_Texture_ValueOf(const TextureHandle& handle)
{
    // An entry takes precedence over the id. The cast is needed because the handle table stores
    // non-const entries.
    return handle.entry ? GR_PageEntry_GetHandle(const_cast<TexturePageEntry*>(handle.entry)) : handle.id;
}

GR_TextureValue GR_Texture_ResolveValue(int64_t value)
{
    // Tested first, as the range check below would call -1 illegal.
    if (value == -1) return {GR_TextureValueKind::None, -1, nullptr};
    // The base divides the numbers: those below it are texture ids, the rest page-entry handles. A
    // released handle is reported as illegal, not as none.
    if (value < GR_PAGE_ENTRY_HANDLE_BASE)
    {
        if (value >= 0 && GR_Texture_Exists(static_cast<int32_t>(value)))
            return {GR_TextureValueKind::Id, static_cast<int32_t>(value), nullptr};
        return {GR_TextureValueKind::Illegal, -1, nullptr};
    }
    TexturePageEntry* entry = GR_PageEntry_FromHandle(value);
    if (entry == nullptr) return {GR_TextureValueKind::Illegal, -1, nullptr};
    return {GR_TextureValueKind::Entry, entry->tp, entry};
}

GR_TextureValue GR_Texture_ResolveArg(const ScriptValue* args, int n)
{
    const ScriptValue& a = args[n];
    switch (a.Kind())
    {
    // Fractions are dropped toward zero, so 1.9 names id 1.
    case ValueKind::Real:
    {
        // Ids and handles are far below 2^53: a real beyond that (or not a number) names nothing.
        const double whole = std::trunc(a.real);
        // Negated so that not-a-number fails as well, before the conversion to an integer.
        if (!(whole >= -9007199254740992.0 && whole <= 9007199254740992.0))
            return {GR_TextureValueKind::Illegal, -1, nullptr};
        return GR_Texture_ResolveValue(static_cast<int64_t>(whole));
    }
    case ValueKind::Int32:
        return GR_Texture_ResolveValue(a.i32);
    case ValueKind::Int64:
    case ValueKind::Pointer:
        return GR_Texture_ResolveValue(a.i64);
    default:
        (void)Arg_GetPointer(args, n); // the report of the wrong kind
        return {GR_TextureValueKind::None, -1, nullptr};
    }
}

// ---------------------------------------------------------------------------------------------
// Texture pages

int32_t GR_Texture_CreatePage(const uint8_t* block, uint32_t size, bool scaled)
{
    // Limits the size first, since a value above the signed range would turn negative in the cast.
    int32_t bounded = size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(size);
    return GR_Texture_CreateFromImageBlock(block, bounded, scaled);
}

void GR_Texture_SetExtra(int32_t id, uint32_t extra)
{
    // Words for ids that name no texture are dropped, so the page must be created before its word
    // is set.
    if (GR_Texture_Exists(id)) s_extra[id] = extra;
}

uint32_t GR_Texture_GetExtra(int32_t id)
{
    auto found = s_extra.find(id);
    // The stored word outlives its texture, so existence is tested again on reading.
    return found != s_extra.end() && GR_Texture_Exists(id) ? found->second : 0;
}

uint8_t* GR_Texture_DecodePng(const void* block, int32_t size, bool fullSize, int32_t* width, int32_t* height,
                              PNG_Block* reuse)
{
    // Leaves through here without writing width and height, so the caller's values stay in them.
    if (block == nullptr || size <= 0) return nullptr;
    uint8_t* pixels = PNG_DecodeInto(block, static_cast<size_t>(size), width, height, !fullSize, reuse);
    // An image larger than any texture is not decoded; its size still reaches the caller,
    // which reports it.
    if (!pixels && !PNG_ReadSize(block, static_cast<size_t>(size), width, height)) *width = *height = 0;
    // Null together with 0 by 0 means that not even the size could be read.
    return pixels;
}

namespace
{
// Image blocks that textures own (made at run time), freed when their texture goes.
std::unordered_set<const void*>& OwnedSources()
{
    // Made on the first call, so it is ready whatever the order of start-up.
    static std::unordered_set<const void*> blocks;
    return blocks;
}
} // namespace

// Takes over a block that must come from new[]. It is freed on failure too, so the caller must not
// touch it after the call, whatever the result.
int32_t GR_Texture_CreateFromOwnedImage(uint8_t* block, int32_t size)
{
    if (!block) return -1;
    // Registered before the texture is made, so that the release hook already recognises the block
    // as owned.
    OwnedSources().insert(block);
    const int32_t id = GR_Texture_CreateFromImageBlock(block, size, false);
    // The erase tells whether the block is still held here; if it was released during creation, it
    // is not deleted a second time.
    if (id < 0 && OwnedSources().erase(block) != 0) delete[] block;
    return id;
}

void GR_Texture_ReleaseSource(const void* block)
{
    // Blocks that are not in the set belong to someone else and are left alone. Erasing before
    // deleting makes a second release of the same block do nothing.
    if (block && OwnedSources().erase(block) != 0) delete[] static_cast<const uint8_t*>(block);
}

void GR_Texture_InstallHooks()
{
    // Needed for owned image blocks to be freed with their textures.
    GR_D3D_SetSourceRelease(GR_Texture_ReleaseSource);
    GameDataServices.createTexturePage = GR_Texture_CreatePage;
    GameDataServices.setTextureExtra = GR_Texture_SetExtra;
    GR_D3D_SetPngDecoder(GR_Texture_DecodePng);
}
