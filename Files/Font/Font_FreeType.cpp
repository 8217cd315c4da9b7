// Font_FreeType: fonts made at run time from TrueType and OpenType files. The glyph table is
// built from the face's character map at once; glyph images are rasterised on first lookup
// into the glyph cache, one texture of equal cells refilled oldest first.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Console.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

namespace
{
const char* const FREETYPE_FILE = "Files\\Font\\Font_FreeType";

FT_Library s_library = nullptr;

constexpr uint32_t TRANSPARENT_WHITE = 0x00FFFFFFu;
// Codes past the last Unicode code point are not characters; a damaged character map that
// lists them is not followed there (it could name billions of codes).
constexpr FT_ULong LAST_UNICODE_CODE = 0x10FFFF;
// Cells keep this many pixels from each other and from the texture's edge.
constexpr int32_t CELL_PADDING = 2;

// A 26.6 fixed-point value rounded up to whole pixels.
int64_t Ceil64(FT_Pos v)
{
    return (static_cast<int64_t>(v) + 63) >> 6;
}

int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int32_t ClampInt(int64_t v, int32_t lo, int32_t hi)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

// The alpha of pixel c of a bitmap row; false for a pixel mode that is not read.
bool PixelAlpha(const FT_Bitmap& bitmap, const uint8_t* row, uint32_t c, uint8_t* alpha)
{
    switch (bitmap.pixel_mode)
    {
    case FT_PIXEL_MODE_MONO:
        *alpha = (row[c >> 3] & (0x80u >> (c & 7))) ? 255 : 0;
        return true;
    case FT_PIXEL_MODE_GRAY2:
        *alpha = static_cast<uint8_t>(((row[c >> 2] >> (6 - 2 * (c & 3))) & 3u) * 85u);
        return true;
    case FT_PIXEL_MODE_GRAY4:
        *alpha = static_cast<uint8_t>(((row[c >> 1] >> (4 - 4 * (c & 1))) & 15u) * 17u);
        return true;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
        *alpha = row[c];
        return true;
    default:
        return false;
    }
}
} // namespace

int32_t Font_StartFreeType()
{
    if (s_library) return 0;
    FT_Error error = FT_Init_FreeType(&s_library);
    if (error != 0) s_library = nullptr;
    return error;
}

void Font_StopFreeType()
{
    if (s_library) FT_Done_FreeType(s_library);
    s_library = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The font.

void CFontPN::ConstructFromFile(const char* file, float pointSize, bool isBold, bool isItalic, int32_t firstCode,
                                int32_t lastCode)
{
    Clear();
    pageEntry = nullptr;
    name = Text_Duplicate(file ? file : "");
    bold = isBold;
    italic = isItalic;
    size = pointSize;
    charset = 0;
    first = std::max(firstCode, 0);
    last = std::min(lastCode, 255);
    antialias = FontAddAntiAlias ? 3 : 0;
    LoadFreeTypeFont();
}

void CFontPN::ReleaseFileFont()
{
    glyphCache.Release();
    if (face) FT_Done_Face(face);
    face = nullptr;
    MemoryManager::Free(fontFile);
    fontFile = nullptr;
    fontFileSize = 0;
    MemoryManager::Free(glyphCells);
    glyphCells = nullptr;
}

void CFontPN::LoadFreeTypeFont()
{
    const char* file = name ? name : "";
    int bytes = 0;
    char* data = nullptr;
    if (LoadSave_SaveFileExists(file))
        data = LoadSave_ReadSaveFile(file, &bytes);
    else if (LoadSave_BundleFileExists(file))
        data = LoadSave_ReadBundleFile(file, &bytes);
    if (!data)
    {
        DebugConsole->Printf("FreeType :: unable to find font file %s\n", file);
        return;
    }
    fontFile = data;
    fontFileSize = bytes;

    FT_Face f = nullptr;
    FT_Error e = FT_New_Memory_Face(s_library, reinterpret_cast<const FT_Byte*>(fontFile), fontFileSize, 0, &f);
    if (e != 0)
    {
        DebugConsole->Printf("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", e, e, file);
        ReleaseFileFont();
        return;
    }
    face = f;
    // The point size at 96 dots per inch both ways; FreeType judges every size that fits in 32
    // bits (it takes one below a point as a point); a size that does not fit is refused.
    const double height = static_cast<double>(size) * 64.0;
    e = height > -2147483649.0 && height < 2147483648.0
            ? FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(height), 96, 96)
            : FT_Err_Invalid_Argument;
    if (e != 0)
    {
        DebugConsole->Printf("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", e, e);
        ReleaseFileFont();
        return;
    }
    e = FT_Select_Charmap(f, FT_ENCODING_UNICODE);
    if (e != 0)
    {
        DebugConsole->Printf("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", e, e);
        ReleaseFileFont();
        return;
    }

    // One glyph per code of the character map, after the space of entry 0.
    int32_t codes = 0;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(f, &index); index != 0 && c <= LAST_UNICODE_CODE;
         c = FT_Get_Next_Char(f, c, &index))
        ++codes;
    if (!AllocateGlyphs(codes + 1, 0))
    {
        ReleaseFileFont();
        return;
    }
    const FT_Pos ascender = f->size->metrics.ascender;
    auto fill = [](FontGlyph* g, uint16_t code, int16_t at, int16_t w, int16_t h, int16_t shift, int16_t offset)
    { *g = FontGlyph{code, at, at, w, h, shift, offset, 0, nullptr}; };

    // The space is never rasterised: its position is 0, 0 rather than "no cell".
    FT_Load_Glyph(f, FT_Get_Char_Index(f, 32), FT_LOAD_DEFAULT);
    fill(glyphs[0], 32, 0, 0, 0, Clamp16(Ceil64(f->glyph->metrics.horiAdvance)), 0);
    int32_t at = 1;
    for (FT_ULong c = FT_Get_First_Char(f, &index); index != 0 && c <= LAST_UNICODE_CODE && at <= codes;
         c = FT_Get_Next_Char(f, c, &index), ++at)
    {
        FT_Load_Glyph(f, index, FT_LOAD_DEFAULT); // a glyph that does not load keeps cleared metrics
        const FT_Glyph_Metrics& m = f->glyph->metrics;
        // The box runs from the top of the line (the ascender) down to the image's bottom.
        fill(glyphs[at], static_cast<uint16_t>(c), -1, Clamp16(Ceil64(m.width)),
             Clamp16(Ceil64(ascender + m.height - m.horiBearingY)), Clamp16(Ceil64(m.horiAdvance)),
             Clamp16(Ceil64(m.horiBearingX)));
    }
    std::stable_sort(glyphs, glyphs + glyphCount,
                     [](const FontGlyph* a, const FontGlyph* b) { return a->code < b->code; });
    lineHeight = ClampInt(Ceil64(f->size->metrics.height), 0, INT16_MAX);

    // The cache texture: the dynamic font texture size, halved while it would hold more than
    // about four times the glyphs wanted. Its side stays within what a texture can have.
    int64_t side = std::clamp<int64_t>(BuiltinGlobals.fontTexturePageSize, 1, std::max(GR_D3D_GetMaxTextureSize(), 1));
    const int64_t a = Ceil64(f->size->metrics.max_advance) + 4;
    const int64_t b = Ceil64(f->size->metrics.height) + 4;
    int64_t wanted = (last - first >= 1 ? last - first : glyphCount) + 1;
    wanted = std::min<int64_t>(wanted, glyphCount);
    if (a > 0 && b > 0)
        while (side > 1 && side * side / (a * b) > 4 * wanted)
            side /= 2;
    glyphCache.Init(static_cast<int32_t>(side), static_cast<int32_t>(side), f, static_cast<int32_t>(wanted));
    // An image larger than a cell is cut at the cell's edges when it is rasterised; its quad
    // is cut the same way, so that it never shows the neighbouring cells' glyphs.
    for (int32_t g = 0; g < glyphCount; ++g)
    {
        glyphs[g]->w = static_cast<int16_t>(std::min<int32_t>(glyphs[g]->w, glyphCache.cellWidth));
        glyphs[g]->h = static_cast<int16_t>(std::min<int32_t>(glyphs[g]->h, glyphCache.cellHeight));
    }
    glyphCells = static_cast<FontCacheCell**>(
        MemoryManager::Alloc(sizeof(FontCacheCell*) * static_cast<size_t>(glyphCount), FREETYPE_FILE, __LINE__, true));
    texture = glyphCache.texture;
    texelPad = 0.0f;
}

void CFontPN::CacheGlyph(int32_t index) const
{
    FontGlyph* glyph = glyphs[index];
    const int64_t frame = GR_Batch_Counters().frame;
    if (glyph->x == -1 && glyph->y == -1)
    {
        // Once the font's texture is released (game end) nothing is rasterised any more.
        if (texture < 0 || texture != glyphCache.texture || !glyphCache.cells ||
            GR_Texture_Get(texture) != glyphCache.deviceTexture)
            return;
        glyphCells[index] = glyphCache.Insert(glyph, frame, antialias != 0);
    }
    if (FontCacheCell* cell = glyphCells[index]) cell->lastUsed = frame;
}

// ---------------------------------------------------------------------------------------------
// The glyph cache.

void FontGlyphCache::Init(int32_t width, int32_t height, FT_FaceRec_* withFace, int32_t wanted)
{
    Release();
    face = withFace;
    paddingX = paddingY = CELL_PADDING;
    cellWidth = ClampInt(Ceil64(face->size->metrics.max_advance), 0, INT16_MAX);
    cellHeight = ClampInt(Ceil64(face->size->metrics.height), 0, INT16_MAX);
    textureWidth = width;
    textureHeight = height;
    int64_t count = static_cast<int64_t>((height - 4) / (cellHeight + CELL_PADDING)) *
                    static_cast<int64_t>((width - 4) / (cellWidth + CELL_PADDING));
    cellCount = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(count, wanted), 1));

    texture = GR_Texture_CreateRenderTarget(width, height, false, false, 4);
    deviceTexture = GR_Texture_Get(texture);
    if (deviceTexture && deviceTexture->image)
    {
        auto* pixels = reinterpret_cast<uint32_t*>(deviceTexture->image);
        std::fill(pixels, pixels + static_cast<size_t>(deviceTexture->width) * static_cast<size_t>(deviceTexture->height),
                  TRANSPARENT_WHITE);
    }

    cells = static_cast<FontCacheCell*>(MemoryManager::Alloc(sizeof(FontCacheCell) * static_cast<size_t>(cellCount),
                                                            FREETYPE_FILE, __LINE__, true));
    int32_t x = CELL_PADDING, y = CELL_PADDING;
    for (int32_t i = 0; i < cellCount; ++i)
    {
        cells[i] = FontCacheCell{i + 1 < cellCount ? &cells[i + 1] : nullptr, i > 0 ? &cells[i - 1] : nullptr,
                                 nullptr, x, y, -1};
        x += cellWidth + CELL_PADDING;
        if (x > width - cellWidth)
        {
            x = CELL_PADDING;
            y += cellHeight + CELL_PADDING;
        }
    }
    head = &cells[0];
    tail = &cells[cellCount - 1];
}

void FontGlyphCache::Release()
{
    MemoryManager::Free(cells);
    *this = FontGlyphCache();
}

FontCacheCell* FontGlyphCache::Insert(FontGlyph* glyph, int64_t frame, bool antiAlias)
{
    FontCacheCell* cell = tail;
    if (cell != head)
    {
        tail = cell->previous;
        tail->next = nullptr;
        cell->previous = nullptr;
        cell->next = head;
        head->previous = cell;
        head = cell;
    }
    if (cell->glyph)
    {
        // Quads queued this frame may still sample the old image.
        if (cell->lastUsed == frame) GR_Batch_Flush();
        cell->glyph->x = cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    glyph->x = static_cast<int16_t>(cell->x);
    glyph->y = static_cast<int16_t>(cell->y);

    DeviceTexture* t = deviceTexture;
    if (!t || !t->image) return cell;
    // Every write stays inside the cell and inside the texture's pixels.
    const int32_t right = std::min(cell->x + cellWidth, t->width);
    const int32_t bottom = std::min(cell->y + cellHeight, t->height);
    auto* pixels = reinterpret_cast<uint32_t*>(t->image);
    const size_t pitch = static_cast<size_t>(t->width);
    for (int32_t y = cell->y; y < bottom; ++y)
        for (int32_t x = cell->x; x < right; ++x)
            pixels[static_cast<size_t>(y) * pitch + static_cast<size_t>(x)] = TRANSPARENT_WHITE;

    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->code), FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(face->glyph, antiAlias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0)
    {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int64_t top =
            cell->y + std::max<int64_t>(0, Ceil64(face->size->metrics.ascender - face->glyph->metrics.horiBearingY));
        const uint32_t stride = static_cast<uint32_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
        for (uint32_t r = 0; r < bitmap.rows && bitmap.buffer; ++r)
        {
            const int64_t y = top + r;
            if (y >= bottom) break;
            // A bitmap that flows upwards keeps its bottom row first.
            const uint8_t* row = bitmap.buffer + static_cast<size_t>(bitmap.pitch < 0 ? bitmap.rows - 1 - r : r) * stride;
            for (uint32_t c = 0; c < bitmap.width && cell->x + static_cast<int64_t>(c) < right; ++c)
            {
                uint8_t alpha = 0;
                if (!PixelAlpha(bitmap, row, c, &alpha)) break;
                pixels[static_cast<size_t>(y) * pitch + static_cast<size_t>(cell->x) + c] =
                    (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
            }
        }
    }
    GR_D3D_UploadTextureRect(t, cell->x, cell->y, cellWidth, cellHeight);
    return cell;
}
