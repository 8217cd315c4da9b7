// Sprite_Vector: reading, textures, drawing and shape tests of vector sprites.
#include "Files/Sprite/Sprite_Vector.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics_API/GIF_Main.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/JPEG_Main.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// ---- Reading --------------------------------------------------------------------------------

// A cursor over the data: every read is bounds checked, and the first failure sticks.
struct Cursor
{
    const GameDataReader& data;
    uint64_t at;
    bool ok = true;

    uint32_t U32()
    {
        uint32_t v = 0;
        ok = ok && data.U32(at, &v);
        at += 4;
        return ok ? v : 0;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        float v = 0;
        ok = ok && data.F32(at, &v);
        at += 4;
        return ok ? v : 0.0f;
    }
    // A count of items of `words` words each that the data still holds.
    uint32_t Count(uint64_t words)
    {
        const uint32_t n = U32();
        if (ok && words > 0 && !data.Has(at, static_cast<uint64_t>(n) * words * 4)) ok = false;
        return ok ? n : 0;
    }
    void Skip(uint64_t bytes)
    {
        if (ok && !data.Has(at, bytes)) ok = false;
        at += bytes;
    }
    void Floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = F32();
    }
};

bool ReadFill(Cursor& c, int32_t version, int32_t shapesBefore, const std::vector<VectorShape>& shapes,
              VectorFill* fill)
{
    fill->type = c.I32();
    if (fill->type == 1)
        fill->colour = c.U32();
    else if (fill->type == 2)
    {
        fill->gradientKind = c.I32();
        if (version >= 8) fill->gradientEntry = c.I32();
        c.Floats(fill->matrix, 6);
        c.Skip(12);
        const uint32_t stops = c.Count(2);
        for (uint32_t i = 0; i < stops && c.ok; ++i)
        {
            const int32_t ratio = c.I32();
            fill->stops.emplace_back(ratio, c.U32());
        }
    }
    else if (fill->type == 3)
    {
        fill->bitmapFillKind = c.I32();
        fill->bitmapId = c.I32();
        c.Floats(fill->matrix, 6);
        c.Skip(12);
        for (int32_t i = 0; i < shapesBefore; ++i)
            if (shapes[static_cast<size_t>(i)].kind == 2 && shapes[static_cast<size_t>(i)].id == fill->bitmapId)
                fill->bitmapShape = i;
    }
    return c.ok;
}

bool ReadIndices(Cursor& c, uint32_t triangles, uint32_t limit, std::vector<uint32_t>* out)
{
    out->resize(static_cast<size_t>(triangles) * 3);
    for (uint32_t& index : *out)
    {
        index = c.U32();
        if (index >= limit) return false; // every index inside its vertex array
    }
    return c.ok;
}

bool ReadMesh(Cursor& c, int32_t version, VectorMesh* mesh)
{
    mesh->fill = c.I32();
    mesh->style[0] = c.I32();
    mesh->style[1] = c.I32();
    uint32_t counts[9] = {};
    for (int i = 0; i < 5; ++i)
        counts[i] = c.U32();
    if (version >= 5) counts[5] = c.U32(), counts[6] = c.U32();
    if (version >= 6) counts[7] = c.U32(), counts[8] = c.U32();
    // Words of the arrays: vertices 2, second list 1, triangles 3, fringe vertices 2, fringe
    // triangles 3, the first two extra lists 1 (two 16-bit values in a word), the last two 2.
    const uint64_t words[9] = {2, 1, 3, 2, 3, 1, 1, 2, 2};
    uint64_t total = 0;
    for (int i = 0; i < 9; ++i)
        total += static_cast<uint64_t>(counts[i]) * words[i];
    if (!c.ok || !c.data.Has(c.at, total * 4)) return false;
    mesh->vertices.resize(static_cast<size_t>(counts[0]) * 2);
    c.Floats(mesh->vertices.data(), static_cast<int>(mesh->vertices.size()));
    mesh->second.resize(counts[1]);
    for (int32_t& v : mesh->second)
        v = c.I32();
    if (!ReadIndices(c, counts[2], counts[0], &mesh->triangles)) return false;
    mesh->fringeVertices.resize(static_cast<size_t>(counts[3]) * 2);
    c.Floats(mesh->fringeVertices.data(), static_cast<int>(mesh->fringeVertices.size()));
    if (!ReadIndices(c, counts[4], counts[3], &mesh->fringeTriangles)) return false;
    for (int i = 0; i < 4; ++i)
    {
        mesh->extra[i].resize(static_cast<size_t>(counts[5 + i]) * words[5 + i]);
        for (uint32_t& v : mesh->extra[i])
            v = c.U32();
    }
    return c.ok;
}

// A bound from the data as a whole number: truncated, NaN 0, held inside the 32-bit range.
int32_t Whole(float v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(static_cast<double>(v), -2147483648.0, 2147483647.0));
}

uint32_t SwapRedBlue(uint32_t c) { return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16); }

// Makes the bitmap's texture from decoded red-first pixels and records its size.
void EnterBitmapTexture(VectorShape* shape, const uint8_t* rgba, int32_t w, int32_t h)
{
    int32_t bytes = 0;
    if (!rgba || w <= 0 || h <= 0 || !Bitmap_PixelBytes(w, h, &bytes)) return;
    shape->texture = GR_Texture_CreateFromData(w, h, rgba, bytes);
    if (shape->texture < 0) return;
    shape->textureWidth = w;
    shape->textureHeight = h;
}

// A JPEG whose tables came in a block of their own: the tables' end-of-image marker and the
// image's start-of-image marker are dropped where the two meet, so that the joined bytes are
// one stream.
std::vector<uint8_t> JoinJpegTables(const uint8_t* tables, uint32_t tableBytes, const uint8_t* image,
                                    uint32_t imageBytes)
{
    if (tableBytes >= 2 && tables[tableBytes - 2] == 0xFF && tables[tableBytes - 1] == 0xD9) tableBytes -= 2;
    if (tableBytes > 0 && imageBytes >= 2 && image[0] == 0xFF && image[1] == 0xD8) image += 2, imageBytes -= 2;
    std::vector<uint8_t> joined(tables, tables + tableBytes);
    joined.insert(joined.end(), image, image + imageBytes);
    return joined;
}

// Replaces each pixel's alpha from the alpha block of encoding 2: a 32-bit length, then that
// many zlib-compressed bytes holding one alpha byte per pixel. False when the block does not
// hold exactly one byte per pixel.
bool ApplyAlphaBlock(uint8_t* rgba, int32_t w, int32_t h, const uint8_t* block, uint32_t blockBytes)
{
    if (blockBytes < 4) return false;
    uint32_t length;
    std::memcpy(&length, block, 4);
    if (length == 0 || length > blockBytes - 4 || length > INT32_MAX) return false;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    int32_t inflatedBytes = 0;
    auto* alpha =
        static_cast<uint8_t*>(Buffer_Inflate(block + 4, static_cast<int32_t>(length), pixels, &inflatedBytes));
    const bool whole = alpha && static_cast<size_t>(inflatedBytes) == pixels;
    if (whole)
        for (size_t i = 0; i < pixels; ++i)
            rgba[4 * i + 3] = alpha[i];
    MemoryManager::Free(alpha);
    return whole;
}

// The texture of a bitmap shape from its three blocks (versions before 8): JPEG (with its
// tables in the third block for encoding 0, with an alpha block for encoding 2), PNG, GIF,
// palette images and raw 32-bit images. A bitmap that does not decode gets no texture.
void MakeBitmapTexture(VectorShape* shape, const uint8_t* colour, uint32_t colourBytes, const uint8_t* alpha,
                       uint32_t alphaBytes, const uint8_t* third, uint32_t thirdBytes)
{
    if (shape->encoding < 0 || shape->encoding > 9) return;
    if (shape->encoding <= 4)
    {
        int32_t w = 0, h = 0;
        std::unique_ptr<uint8_t[]> rgba;
        if (shape->encoding == 0)
        {
            const std::vector<uint8_t> joined = JoinJpegTables(third, thirdBytes, colour, colourBytes);
            rgba.reset(JPEG_Decode(joined.data(), joined.size(), &w, &h));
        }
        else if (shape->encoding <= 2)
            rgba.reset(JPEG_Decode(colour, colourBytes, &w, &h));
        else if (shape->encoding == 3)
            rgba.reset(PNG_Decode(colour, colourBytes, &w, &h, false));
        else
            rgba.reset(GIF_Decode(colour, colourBytes, &w, &h));
        if (!rgba) return;
        if (shape->encoding == 2 && !ApplyAlphaBlock(rgba.get(), w, h, alpha, alphaBytes)) return;
        EnterBitmapTexture(shape, rgba.get(), w, h);
        return;
    }
    const int64_t w = shape->width, h = shape->height;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return;
    // The block must hold every pixel before any memory is taken for them: the size words
    // alone would otherwise ask for up to a gigabyte whatever the block holds.
    const bool palette = shape->encoding == 5 || shape->encoding == 8;
    const int64_t row = (w + 3) & ~int64_t{3};
    if (colourBytes < (palette ? 1024 + row * h : w * h * 4)) return;
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    if (palette)
    {
        // A palette of 256 four-byte entries, then one index per pixel in rows padded to 4.
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x)
            {
                uint32_t entry;
                std::memcpy(&entry, colour + 4 * colour[1024 + y * row + x], 4);
                pixels[static_cast<size_t>(y * w + x)] = SwapRedBlue(entry);
            }
    }
    else
    {
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            uint32_t p;
            std::memcpy(&p, colour + 4 * i, 4);
            pixels[i] = SwapRedBlue(p);
        }
    }
    EnterBitmapTexture(shape, reinterpret_cast<const uint8_t*>(pixels.data()), shape->width, shape->height);
}

bool ReadShape(Cursor& c, int32_t version, int32_t index, std::vector<VectorShape>& shapes)
{
    VectorShape& shape = shapes[static_cast<size_t>(index)];
    shape.kind = c.I32();
    shape.id = c.I32();
    if (shape.kind == 1)
    {
        c.Floats(shape.bounds, 4);
        shape.subshapes.resize(c.Count(3));
        for (VectorSubshape& sub : shape.subshapes)
        {
            const uint32_t fills = c.Count(1), lines = c.Count(0), meshes = c.Count(0);
            if (!c.ok) return false;
            sub.fills.resize(fills);
            for (VectorFill& fill : sub.fills)
                if (!ReadFill(c, version, index, shapes, &fill)) return false;
            if (!c.data.Has(c.at, 4ull * lines)) return false;
            sub.lines.resize(lines);
            for (int32_t& line : sub.lines)
                line = c.I32();
            if (!c.data.Has(c.at, 32ull * meshes)) return false;
            sub.meshes.resize(meshes);
            for (VectorMesh& mesh : sub.meshes)
                if (!ReadMesh(c, version, &mesh)) return false;
        }
    }
    else if (shape.kind == 2)
    {
        shape.encoding = c.I32();
        shape.width = c.I32();
        shape.height = c.I32();
        if (version >= 8)
            shape.pageEntry = c.I32();
        else
        {
            const uint32_t lengths[3] = {c.U32(), c.U32(), c.U32()};
            const uint64_t total = (static_cast<uint64_t>(lengths[0]) + lengths[1] + lengths[2] + 3) & ~uint64_t{3};
            if (!c.ok || !c.data.Has(c.at, total)) return false;
            const uint8_t* blocks = c.data.base + c.at;
            MakeBitmapTexture(&shape, blocks, lengths[0], blocks + lengths[0], lengths[1],
                              blocks + lengths[0] + lengths[1], lengths[2]);
            c.at += total;
        }
    }
    return c.ok;
}

bool ReadFrames(Cursor& c, VectorFrames* table)
{
    table->kept = c.I32();
    const uint32_t frames = c.U32();
    for (float& b : table->bounds)
        b = c.F32() * VectorScale;
    const uint32_t masks = c.U32();
    table->maskWidth = c.I32();
    table->maskHeight = c.I32();
    if (!c.ok || !c.data.Has(c.at, 20ull * frames)) return false;
    table->frames.resize(frames);
    for (VectorFrame& frame : table->frames)
    {
        const uint32_t objects = c.U32();
        for (float& b : frame.bounds)
            b = c.F32() * VectorScale;
        if (!c.ok || !c.data.Has(c.at, 100ull * objects)) return false;
        frame.objects.resize(objects);
        for (VectorObject& o : frame.objects)
        {
            // 25 words: shape index, depth, clip depth, the four multipliers and the four
            // additions (red, green, blue, alpha), the 2 x 3 matrix, then 8 unused words.
            o.shape = c.I32();
            o.depth = c.I32();
            o.clipDepth = c.I32();
            for (int32_t& m : o.multiply)
                m = c.I32();
            for (int32_t& a : o.add)
                a = c.I32();
            c.Floats(o.matrix, 6);
            c.Skip(32);
        }
    }
    if (!c.ok || !c.data.Has(c.at, 4ull * masks)) return false;
    const int64_t pixels = static_cast<int64_t>(table->maskWidth) * table->maskHeight;
    if (masks > 0 && (table->maskWidth <= 0 || table->maskHeight <= 0 || pixels > (1 << 26))) return false;
    // Every mask is a whole width x height however few bytes it has: a damaged count of large
    // masks would take memory without bound, so all of one sprite's masks take at most 1 GB.
    if (pixels * masks > (int64_t{1} << 30)) return false;
    for (uint32_t m = 0; m < masks; ++m)
    {
        const uint32_t bytes = c.U32();
        if (!c.ok || !c.data.Has(c.at, bytes)) return false;
        // Run lengths: each byte gives (b & 0x7F) + 1 pixels of value b >> 7.
        std::vector<uint8_t> mask(static_cast<size_t>(pixels), 0);
        size_t p = 0;
        for (uint32_t i = 0; i < bytes && p < mask.size(); ++i)
        {
            const uint8_t b = c.data.base[c.at + i];
            for (int r = 0; r <= (b & 0x7F) && p < mask.size(); ++r)
                mask[p++] = b >> 7;
        }
        table->masks.push_back(std::move(mask));
        c.at += (bytes + 3ull) & ~3ull;
    }
    return c.ok;
}

void MakeGradientTextures(VectorShapes* shapes)
{
    for (VectorShape& shape : shapes->shapes)
        for (VectorSubshape& sub : shape.subshapes)
            for (VectorFill& fill : sub.fills)
                if (fill.type == 2)
                {
                    int32_t w = 0, h = 0;
                    const std::vector<uint32_t> texels = Vector_GradientTexels(fill, &w, &h);
                    fill.texture =
                        GR_Texture_CreateFromData(w, h, texels.data(), static_cast<int32_t>(texels.size() * 4));
                }
}

void FreeTextures(VectorShapes* shapes)
{
    for (VectorShape& shape : shapes->shapes)
    {
        if (shape.texture >= 0) GR_Texture_Free(shape.texture);
        for (VectorSubshape& sub : shape.subshapes)
            for (VectorFill& fill : sub.fills)
                if (fill.texture >= 0) GR_Texture_Free(fill.texture);
    }
}

// ---- Drawing ---------------------------------------------------------------------------------

// A 2 x 3 matrix for row vectors: (x, y) -> (x a + y c + tx, x b + y d + ty).
struct Affine
{
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Affine From(const float m[6]) { return Affine{m[0], m[1], m[2], m[3], m[4], m[5]}; }
    Affine Then(const Affine& n) const
    {
        return Affine{a * n.a + b * n.c,       a * n.b + b * n.d,       c * n.a + d * n.c,
                      c * n.b + d * n.d,       tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
    }
    void Apply(float x, float y, float* ox, float* oy) const
    {
        *ox = x * a + y * c + tx;
        *oy = x * b + y * d + ty;
    }
};

Affine Translate(float x, float y) { return Affine{1, 0, 0, 1, x, y}; }
Affine Scale(float x, float y) { return Affine{x, 0, 0, y, 0, 0}; }
// Counter-clockwise on the screen (y down) for a positive angle in degrees. The angle becomes
// radians in single precision, as for the bitmap sprites' quads, so that a vector sprite and a
// bitmap sprite drawn at one angle turn by the same amount.
Affine Rotate(float degrees)
{
    const float r = degrees * 3.14159274f / 180.0f;
    const float c = static_cast<float>(std::cos(static_cast<double>(r)));
    const float s = static_cast<float>(std::sin(static_cast<double>(r)));
    return Affine{c, -s, s, c, 0, 0};
}

int32_t Channel(uint32_t colour, int i) { return static_cast<int32_t>((colour >> (8 * i)) & 0xFF); }

// The fill colour through the object's colour transform, then times the draw colour.
uint32_t Transformed(uint32_t colour, const VectorObject& o, uint32_t drawColour)
{
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
    {
        // In 64 bits: the transform's words come from the data and may be any value.
        const int64_t t = (static_cast<int64_t>(Channel(colour, i)) * o.multiply[i] >> 8) + o.add[i];
        int32_t v = static_cast<int32_t>(std::clamp<int64_t>(t, 0, 255));
        v = std::clamp(v * Channel(drawColour, i) >> 8, 0, 255);
        out |= static_cast<uint32_t>(v) << (8 * i);
    }
    return out;
}

std::vector<float> s_scratch; // the transformed vertices of one mesh

// Stage 0's address mode in both directions (0 repeat, 1 clamp); the batch is flushed first
// when it changes.
void SetAddress(int32_t mode)
{
    if (GR_SamplerState_Get(0, GR_SS_ADDRESSU) == mode && GR_SamplerState_Get(0, GR_SS_ADDRESSV) == mode) return;
    GR_Batch_Flush();
    GR_SamplerState_Set(0, GR_SS_ADDRESSU, mode);
    GR_SamplerState_Set(0, GR_SS_ADDRESSV, mode);
}

// The page entry at an index of the sprite's fill entries; null when there is none.
const TexturePageEntry* FillEntry(const CSprite* sprite, int32_t index)
{
    if (!sprite || !sprite->fillEntries || index < 0 || index >= sprite->fillEntryCount) return nullptr;
    return sprite->fillEntries[index];
}

// The page texture of an entry and its size; false when the page's texture is missing.
bool EntryPage(const TexturePageEntry* entry, DeviceTexture** texture, float* width, float* height)
{
    int32_t w = 0, h = 0;
    if (!GR_Texture_GetStoredSize(entry->tp, &w, &h) || w <= 0 || h <= 0) return false;
    *texture = GR_Texture_Get(entry->tp);
    *width = static_cast<float>(w);
    *height = static_cast<float>(h);
    return *texture != nullptr;
}

// The part of the untrimmed image that the entry's source rectangle holds (1 without sizes).
float EntryRatio(int16_t source, int16_t untrimmed)
{
    return source > 0 && untrimmed > 0 ? static_cast<float>(source) / static_cast<float>(untrimmed) : 1.0f;
}

std::vector<float> s_scratchUv;         // the texture coordinates of one mesh
std::vector<uint32_t> s_scratchColours; // the colours of one fringe

// Sends triangles (three indices each) of the scratch vertices to the batch as triangle lists,
// in runs no larger than the batch allows. colours: one per vertex, or null for `colour`.
bool EmitTriangles(DeviceTexture* texture, const std::vector<uint32_t>& triangles, const uint32_t* colours,
                   uint32_t colour, float z)
{
    const size_t count = triangles.size();
    const size_t most = static_cast<size_t>(GR_Batch_GetMaxVertices() / 3 * 3);
    for (size_t start = 0; start < count; start += most)
    {
        const size_t n = std::min(most, count - start);
        auto* v = static_cast<GR_VertexTextured*>(
            GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, texture, GR_FORMAT_TEXTURED, static_cast<int32_t>(n)));
        if (!v) return false;
        for (size_t k = 0; k < n; ++k)
        {
            const uint32_t i = triangles[start + k];
            v[k] = GR_VertexTextured{s_scratchUv[2 * i], s_scratchUv[2 * i + 1], colours ? colours[i] : colour,
                                     s_scratch[2 * i], s_scratch[2 * i + 1], z};
        }
    }
    return true;
}

// Draws the meshes of the object's shape. fringe: the width (in vector units) by which the
// outer fringe vertices move along their directions, 0 to leave the fringes out.
void DrawShape(const CSprite* sprite, const VectorShapes& shapes, const VectorObject& o, const Affine& m,
               uint32_t drawColour, float fringe = 0.0f)
{
    if (o.shape < 0 || o.shape >= static_cast<int32_t>(shapes.shapes.size())) return;
    const VectorShape& shape = shapes.shapes[static_cast<size_t>(o.shape)];
    const float z = GR_GetDrawDepth();
    for (const VectorSubshape& sub : shape.subshapes)
        for (const VectorMesh& mesh : sub.meshes)
        {
            if (mesh.fill < 0 || mesh.triangles.empty() || mesh.fill >= static_cast<int32_t>(sub.fills.size()))
                continue;
            const size_t vertices = mesh.vertices.size() / 2;
            if (vertices > static_cast<size_t>(VECTOR_MAX_MESH_VERTICES))
            {
                DebugConsole->Printf("SWF subshape has too many verts!!");
                continue;
            }
            // A fringe over the limit leaves out the whole mesh, its inside as well, before
            // anything of it reaches the batch or the sampler states.
            const bool fringed = fringe > 0 && !mesh.fringeTriangles.empty();
            const size_t fringeVertices = mesh.fringeVertices.size() / 2;
            if (fringed && fringeVertices > static_cast<size_t>(VECTOR_MAX_MESH_VERTICES))
            {
                DebugConsole->Printf("SWF subshape has too many aa verts!!");
                continue;
            }
            const VectorFill& fill = sub.fills[static_cast<size_t>(mesh.fill)];
            DeviceTexture* texture = GR_Texture_Get(GR_GetWhiteTexture());
            Affine uv{0, 0, 0, 0, 0, 0};
            if (fill.type == 1)
            {
                // Under a game shader solid fills sample the top-left texel of the first
                // page entry, so that the shader's texture reads are of the sprite's page.
                const TexturePageEntry* entry = GR_Shader_UserCurrent() ? FillEntry(sprite, 0) : nullptr;
                float pw = 0, ph = 0;
                DeviceTexture* page = nullptr;
                if (entry && EntryPage(entry, &page, &pw, &ph))
                {
                    texture = page;
                    uv = Affine{0, 0, 0, 0, (entry->x + 0.5f) / pw, (entry->y + 0.5f) / ph};
                }
            }
            else if (fill.type == 2)
            {
                uv = Affine::From(fill.matrix).Then(Affine{1.0f / 32768, 0, 0, 1.0f / 32768, 0.5f, 0.5f});
                if (const TexturePageEntry* entry = FillEntry(sprite, fill.gradientEntry))
                {
                    float pw = 0, ph = 0;
                    if (!EntryPage(entry, &texture, &pw, &ph)) continue;
                    uv = uv.Then(Scale((entry->w - 1) / pw, (entry->h - 1) / ph))
                             .Then(Translate(entry->x / pw, entry->y / ph));
                }
                else
                {
                    if (fill.texture < 0) continue;
                    texture = GR_Texture_Get(fill.texture);
                }
                SetAddress(1);
            }
            else if (fill.type == 3)
            {
                const VectorShape* bitmap =
                    fill.bitmapShape >= 0 ? &shapes.shapes[static_cast<size_t>(fill.bitmapShape)] : nullptr;
                const TexturePageEntry* entry = bitmap ? FillEntry(sprite, bitmap->pageEntry) : nullptr;
                bool textured = false;
                if (entry)
                {
                    float pw = 0, ph = 0;
                    if (!EntryPage(entry, &texture, &pw, &ph)) continue;
                    const float rx = EntryRatio(entry->w, entry->ow), ry = EntryRatio(entry->h, entry->oh);
                    uv = Affine::From(fill.matrix)
                             .Then(Translate(entry->x / rx, entry->y / ry))
                             .Then(Scale(rx / pw, ry / ph));
                    textured = true;
                }
                else if (bitmap && bitmap->texture >= 0 && bitmap->textureWidth > 0 && bitmap->textureHeight > 0)
                {
                    texture = GR_Texture_Get(bitmap->texture);
                    uv = Affine::From(fill.matrix)
                             .Then(Scale(1.0f / bitmap->textureWidth, 1.0f / bitmap->textureHeight));
                    textured = true;
                }
                if (textured) SetAddress((fill.bitmapFillKind == 1 || fill.bitmapFillKind == 3) ? 1 : 0);
            }
            else
                continue;
            const uint32_t colour = Transformed(fill.type == 1 ? fill.colour : 0xFFFFFFFFu, o, drawColour);
            s_scratch.resize(vertices * 2);
            s_scratchUv.resize(vertices * 2);
            for (size_t i = 0; i < vertices; ++i)
            {
                const float x = mesh.vertices[2 * i], y = mesh.vertices[2 * i + 1];
                m.Apply(x, y, &s_scratch[2 * i], &s_scratch[2 * i + 1]);
                uv.Apply(x, y, &s_scratchUv[2 * i], &s_scratchUv[2 * i + 1]);
            }
            if (!EmitTriangles(texture, mesh.triangles, nullptr, colour, z)) return;
            if (!fringed) continue;
            // The last extra list gives each fringe vertex its direction (x, y); vertices with
            // a direction are the outer edge: they move out by the fringe width and fade to
            // alpha 0. Without the list the fringe is drawn as stored, in the fill's colour.
            const std::vector<uint32_t>& directions = mesh.extra[3];
            const bool directed = directions.size() == fringeVertices * 2;
            s_scratch.resize(fringeVertices * 2);
            s_scratchUv.resize(fringeVertices * 2);
            s_scratchColours.resize(fringeVertices);
            for (size_t i = 0; i < fringeVertices; ++i)
            {
                float x = mesh.fringeVertices[2 * i], y = mesh.fringeVertices[2 * i + 1];
                float dx = 0, dy = 0;
                if (directed)
                {
                    std::memcpy(&dx, &directions[2 * i], 4);
                    std::memcpy(&dy, &directions[2 * i + 1], 4);
                    if (!std::isfinite(dx) || !std::isfinite(dy)) dx = dy = 0;
                }
                const bool outer = dx != 0 || dy != 0;
                x += dx * fringe;
                y += dy * fringe;
                m.Apply(x, y, &s_scratch[2 * i], &s_scratch[2 * i + 1]);
                uv.Apply(x, y, &s_scratchUv[2 * i], &s_scratchUv[2 * i + 1]);
                s_scratchColours[i] = outer ? (colour & 0x00FFFFFFu) : colour;
            }
            if (!EmitTriangles(texture, mesh.fringeTriangles, s_scratchColours.data(), colour, z)) return;
        }
}

// The stencil and write states a frame's drawing changes, saved and put back.
struct SavedStates
{
    static constexpr int IDS[] = {GR_RS_STENCILREF,  GR_RS_STENCILENABLE,    GR_RS_STENCILFUNC,
                                  GR_RS_STENCILPASS, GR_RS_COLORWRITEENABLE, GR_RS_ZWRITEENABLE};
    int32_t values[6] = {};
    int32_t address[2] = {};
    void Save()
    {
        for (int i = 0; i < 6; ++i)
            values[i] = GR_RenderState_Get(IDS[i]);
        address[0] = GR_SamplerState_Get(0, GR_SS_ADDRESSU);
        address[1] = GR_SamplerState_Get(0, GR_SS_ADDRESSV);
    }
    void Restore() const
    {
        GR_Batch_Flush();
        for (int i = 0; i < 6; ++i)
            GR_RenderState_Set(IDS[i], values[i]);
        GR_SamplerState_Set(0, GR_SS_ADDRESSU, address[0]);
        GR_SamplerState_Set(0, GR_SS_ADDRESSV, address[1]);
    }
};

constexpr int32_t CMP_EQUAL = 3, CMP_ALWAYS = 8;
constexpr int32_t OP_KEEP = 1, OP_INCR = 7, OP_DECR = 8;

struct ClipLayer
{
    VectorObject object;
    Affine matrix;
};

void StencilMode(int32_t func, int32_t op, bool writes, const SavedStates& saved)
{
    GR_Batch_Flush();
    GR_RenderState_Set(GR_RS_STENCILFUNC, func);
    GR_RenderState_Set(GR_RS_STENCILPASS, op);
    GR_RenderState_Set(GR_RS_COLORWRITEENABLE, writes ? saved.values[4] : 0);
    GR_RenderState_Set(GR_RS_ZWRITEENABLE, writes ? saved.values[5] : 0);
}

void SetLayerCount(size_t count)
{
    GR_Batch_Flush();
    GR_RenderState_Set(GR_RS_STENCILENABLE, count > 0 ? 1 : 0);
    GR_RenderState_Set(GR_RS_STENCILREF, static_cast<int32_t>(count));
}

// Takes every clip layer whose clip depth is below `depth` out of the stencil again, wherever
// it stands in the list: a later layer may reach deeper than an earlier one. Decrementing
// where a layer was drawn leaves the count of the layers that remain, in any order.
void RemoveLayers(const CSprite* sprite, const VectorShapes& shapes, std::vector<ClipLayer>* layers, int32_t depth,
                  const SavedStates& saved)
{
    bool removed = false;
    for (size_t i = layers->size(); i-- > 0;)
    {
        const ClipLayer& layer = (*layers)[i];
        if (layer.object.clipDepth >= depth) continue;
        if (!removed) StencilMode(CMP_ALWAYS, OP_DECR, false, saved);
        removed = true;
        DrawShape(sprite, shapes, layer.object, layer.matrix, 0xFFFFFFFFu);
        layers->erase(layers->begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!removed) return;
    SetLayerCount(layers->size());
    StencilMode(CMP_EQUAL, OP_KEEP, true, saved);
}

// The fringe width of an object, in vector units: about one screen pixel. The object's matrix,
// then the world, view and projection matrices and the viewport size take the unit x and y
// vectors to the screen (NDC lengths times the viewport size); the width is 1 over half the
// longer of the two, times the vector anti-aliasing level. 0 when nothing reaches the screen.
float FringeWidth(const Affine& m)
{
    float wvp[16];
    GR_GetMatrix(GR_MATRIX_WORLDVIEWPROJ, wvp);
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    auto screen = [&](float ux, float uy)
    {
        const double x = ux * m.a + uy * m.c, y = ux * m.b + uy * m.d;
        const double nx = x * wvp[0] + y * wvp[4], ny = x * wvp[1] + y * wvp[5];
        return std::hypot(nx * vw, ny * vh);
    };
    const double longer = std::max(screen(1, 0), screen(0, 1));
    if (!(longer > 0) || !std::isfinite(longer)) return 0.0f;
    return static_cast<float>(SwfAntiAliasLevel / (longer * 0.5));
}

uint32_t DrawMultiplier(int32_t colour, float alpha) { return GR_ColourWithAlpha(colour, alpha); }

// The clip layers of draw_shape and the states its command -1 saved.
std::vector<ClipLayer> s_shapeLayers;
SavedStates s_shapeStates;
bool s_shapeStatesSaved = false;

// ---- Hooks --------------------------------------------------------------------------------

bool HookLoad(CSprite* sprite, const GameDataReader& image, uint64_t at)
{
    return Vector_Load(sprite, image, at, false, sprite->xOrigin, sprite->yOrigin);
}

bool HookBounds(const CSprite* sprite, int32_t frame, int32_t box[4])
{
    const VectorFrames* table = Vector_Frames(sprite);
    if (!table) return false;
    const float* b = table->bounds;
    if (frame >= 0 && frame < static_cast<int32_t>(table->frames.size()))
        b = table->frames[static_cast<size_t>(frame)].bounds;
    box[0] = Whole(b[0]);
    box[1] = Whole(b[2]);
    box[2] = Whole(b[1]);
    box[3] = Whole(b[3]);
    return true;
}

// The embedded masks become the sprite's byte masks (1 solid, 0 empty) of its width x height,
// which the precise collision tests read; frame f uses mask f modulo their count. Left
// without masks when there is no memory for them.
void InstallEmbeddedMasks(CSprite* sprite, const VectorFrames& table)
{
    sprite->FreeMasks();
    const auto count = static_cast<int32_t>(table.masks.size());
    SpriteMask* masks = Sprite_NewMasks(count, sprite->width, sprite->height);
    if (!masks) return;
    for (int32_t m = 0; m < count; ++m)
    {
        const std::vector<uint8_t>& mask = table.masks[static_cast<size_t>(m)];
        std::memcpy(masks[m].data, mask.data(), std::min(mask.size(), static_cast<size_t>(masks[m].size)));
    }
    sprite->masks = masks;
    sprite->maskCount = count;
    sprite->maskPerFrame = count == static_cast<int32_t>(table.frames.size());
    sprite->masksBuilt = true;
}
} // namespace

VectorShapes* Vector_Shapes(const CSprite* sprite) { return static_cast<VectorShapes*>(sprite->vectorShapes); }
VectorFrames* Vector_Frames(const CSprite* sprite) { return static_cast<VectorFrames*>(sprite->vectorFrames); }

bool Vector_Load(CSprite* sprite, const GameDataReader& data, uint64_t at, bool fromFile, int32_t xOrigin,
                 int32_t yOrigin)
{
    Vector_Free(sprite);
    if (!data.base) return false;
    Cursor c{data, at};
    auto* shapes = new VectorShapes();
    auto* table = new VectorFrames();
    sprite->vectorShapes = shapes;
    sprite->vectorFrames = table;
    uint32_t n = c.U32();
    if (n & 0x80000000u)
    {
        n &= 0x7FFFFFFFu;
        shapes->version = c.I32();
    }
    c.Skip((n + 3ull) & ~3ull); // the name of the file the data came from
    const uint32_t count = c.Count(2);
    shapes->shapes.resize(count);
    for (uint32_t i = 0; i < count && c.ok; ++i)
        if (!ReadShape(c, shapes->version, static_cast<int32_t>(i), shapes->shapes)) c.ok = false;
    if (!c.ok || !ReadFrames(c, table))
    {
        Vector_Free(sprite);
        return false;
    }
    sprite->vectorShapeCount = static_cast<int32_t>(count);
    MakeGradientTextures(shapes);
    const bool masks = !table->masks.empty();
    if (masks)
    {
        sprite->width = table->maskWidth;
        sprite->height = table->maskHeight;
        if (fromFile) sprite->precise = true;
        InstallEmbeddedMasks(sprite, *table);
        // The sprite holds its own copy: the decoded masks are not read again.
        std::vector<std::vector<uint8_t>>().swap(table->masks);
    }
    else
    {
        sprite->width = std::max(1, Whole(table->bounds[1]));
        sprite->height = std::max(1, Whole(table->bounds[3]));
        if (fromFile) sprite->precise = false;
    }
    if (fromFile)
    {
        sprite->bboxMode = 0;
        sprite->preload = true;
    }
    if (fromFile || sprite->precise)
    {
        sprite->bboxLeft = Whole(table->bounds[0]);
        sprite->bboxRight = Whole(table->bounds[1]);
        sprite->bboxTop = Whole(table->bounds[2]);
        sprite->bboxBottom = Whole(table->bounds[3]);
        sprite->xOrigin = xOrigin;
        sprite->yOrigin = yOrigin;
    }
    sprite->numb = static_cast<int32_t>(table->frames.size());
    sprite->transparent = true;
    double radius = 0;
    for (int32_t x : {sprite->bboxLeft, sprite->bboxRight})
        for (int32_t y : {sprite->bboxTop, sprite->bboxBottom})
            radius = std::max(radius, std::hypot(static_cast<double>(x) - sprite->xOrigin,
                                                 static_cast<double>(y) - sprite->yOrigin));
    sprite->cullRadius = static_cast<int32_t>(std::min(radius, 2147483647.0));
    sprite->vectorLoaded = true;
    return true;
}

void Vector_Free(CSprite* sprite)
{
    if (VectorShapes* shapes = Vector_Shapes(sprite))
    {
        FreeTextures(shapes);
        delete shapes;
    }
    delete Vector_Frames(sprite);
    sprite->vectorShapes = nullptr;
    sprite->vectorFrames = nullptr;
    sprite->vectorShapeCount = 0;
}

bool Vector_LoadFile(CSprite* sprite, const char* path, int32_t xOrigin, int32_t yOrigin)
{
    int size = 0;
    char* bytes = LoadSave_ReadWholeFile(path, &size);
    if (!bytes) return false;
    const GameDataReader data(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(std::max(size, 0)));
    // The file replaces whatever the sprite held: frame bitmaps, textures, page entries and
    // masks of an earlier image would otherwise outlive it (masks sized for the old frames).
    sprite->ClearKeepingName();
    const bool ok = Vector_Load(sprite, data, 0, true, xOrigin, yOrigin);
    MemoryManager::Free(bytes);
    if (ok) sprite->kind = SPRITE_KIND_VECTOR;
    return ok;
}

uint32_t Vector_GradientColour(const VectorFill& fill, int32_t ratio)
{
    if (fill.stops.empty()) return 0;
    ratio = std::clamp(ratio, 0, 255);
    if (ratio <= fill.stops.front().first) return fill.stops.front().second;
    if (ratio >= fill.stops.back().first) return fill.stops.back().second;
    for (size_t i = 1; i < fill.stops.size(); ++i)
    {
        const auto [r1, c1] = fill.stops[i];
        const auto [r0, c0] = fill.stops[i - 1];
        if (ratio > r1) continue;
        if (r1 <= r0) return c1;
        // In 64 bits: a damaged file's stop ratios may lie anywhere in the int range.
        const uint32_t e = static_cast<uint32_t>(((static_cast<int64_t>(ratio) - r0) * 256) /
                                                 (static_cast<int64_t>(r1) - r0));
        uint32_t out = 0;
        for (int b = 0; b < 4; ++b)
        {
            const uint32_t v0 = (c0 >> (8 * b)) & 0xFF, v1 = (c1 >> (8 * b)) & 0xFF;
            out |= (((e * v1) >> 8) + (((256 - e) * v0) >> 8)) << (8 * b);
        }
        return out;
    }
    return fill.stops.back().second;
}

std::vector<uint32_t> Vector_GradientTexels(const VectorFill& fill, int32_t* width, int32_t* height)
{
    std::vector<uint32_t> texels;
    if (fill.gradientKind == 1)
    {
        *width = *height = 64;
        texels.resize(64 * 64);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x)
            {
                const double d = std::sqrt(static_cast<double>((x - 31) * (x - 31) + (y - 31) * (y - 31)));
                texels[static_cast<size_t>(y * 64 + x)] =
                    Vector_GradientColour(fill, static_cast<int32_t>(d / 31.0 * 255.0));
            }
    }
    else
    {
        *width = 256;
        *height = 1;
        for (int32_t i = 0; i < 256; ++i)
            texels.push_back(Vector_GradientColour(fill, i));
    }
    return texels;
}

void Vector_Draw(CSprite* sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale,
                 float yscale, float angle, int32_t colour, float alpha)
{
    const VectorShapes* shapes = Vector_Shapes(sprite);
    const VectorFrames* table = Vector_Frames(sprite);
    if (!shapes || !table || shapes->shapes.empty() || table->frames.empty()) return;
    const int32_t frames = static_cast<int32_t>(table->frames.size());
    frame = ((frame % frames) + frames) % frames;
    const uint32_t drawColour = DrawMultiplier(colour, alpha);
    const Affine sprite_m = Translate(-xOrigin / VectorScale, -yOrigin / VectorScale)
                                .Then(Scale(VectorScale * xscale, VectorScale * yscale))
                                .Then(Rotate(angle))
                                .Then(Translate(x, y));
    SavedStates saved;
    saved.Save();
    std::vector<ClipLayer> layers;
    GR_Batch_Flush();
    GR_RenderState_Set(GR_RS_STENCILENABLE, 0);
    for (const VectorObject& o : table->frames[static_cast<size_t>(frame)].objects)
    {
        RemoveLayers(sprite, *shapes, &layers, o.depth, saved);
        const Affine m = Affine::From(o.matrix).Then(sprite_m);
        if (o.clipDepth > 0)
        {
            GR_Batch_Flush();
            GR_RenderState_Set(GR_RS_STENCILENABLE, 1);
            StencilMode(CMP_ALWAYS, OP_INCR, false, saved);
            DrawShape(sprite, *shapes, o, m, 0xFFFFFFFFu);
            layers.push_back(ClipLayer{o, m});
            SetLayerCount(layers.size());
            StencilMode(CMP_EQUAL, OP_KEEP, true, saved);
            continue;
        }
        DrawShape(sprite, *shapes, o, m, drawColour, SwfAntiAliasSwitch ? FringeWidth(m) : 0.0f);
    }
    RemoveLayers(sprite, *shapes, &layers, INT32_MAX, saved);
    saved.Restore();
}

void Vector_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool htiled,
                      bool vtiled, float areaLeft, float areaTop, float areaWidth, float areaHeight, int32_t colour,
                      float alpha)
{
    if (xscale == 0 || yscale == 0) return;
    const float tw = std::fabs(xscale) * sprite->width, th = std::fabs(yscale) * sprite->height;
    if (tw <= 0 || th <= 0) return;
    float ox = sprite->xOrigin * xscale, oy = sprite->yOrigin * yscale;
    if (ox < 0) ox += tw;
    if (oy < 0) oy += th;
    const float left = htiled ? areaLeft : 0, top = vtiled ? areaTop : 0;
    float sx = x - ox, sy = y - oy;
    if (htiled) sx = left + std::fmod(sx - left, tw) - (std::fmod(sx - left, tw) > 0 ? tw : 0);
    if (vtiled) sy = top + std::fmod(sy - top, th) - (std::fmod(sy - top, th) > 0 ? th : 0);
    const int32_t across = htiled ? std::max(Whole(std::ceil(areaWidth / tw)), 0) + 1 : 1;
    const int32_t down = vtiled ? std::max(Whole(std::ceil(areaHeight / th)), 0) + 1 : 1;
    for (int32_t j = 0; j < down; ++j)
        for (int32_t i = 0; i < across; ++i)
            Vector_Draw(sprite, frame, static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin),
                        sx + ox + i * tw, sy + oy + j * th, xscale, yscale, 0, colour, alpha);
}

void Vector_DrawShape(CSprite* sprite, int32_t shapeOrCommand, int32_t depth, int32_t clipDepth, float x, float y,
                      float xscale, float yscale, float angle, int32_t colour, int32_t secondColour, float alpha)
{
    const VectorShapes* shapes = Vector_Shapes(sprite);
    if (shapeOrCommand == -1)
    {
        s_shapeStates.Save();
        s_shapeStatesSaved = true;
        return;
    }
    if (!s_shapeStatesSaved)
    {
        s_shapeStates.Save();
        s_shapeStatesSaved = true;
    }
    if (shapeOrCommand == -2)
    {
        if (shapes) RemoveLayers(sprite, *shapes, &s_shapeLayers, INT32_MAX, s_shapeStates);
        s_shapeLayers.clear();
        s_shapeStates.Restore();
        s_shapeStatesSaved = false;
        return;
    }
    if (!shapes) return;
    // The first shape with the id, the one collision_shape tests.
    VectorObject object;
    object.shape = -1;
    for (size_t i = 0; i < shapes->shapes.size() && object.shape < 0; ++i)
        if (shapes->shapes[i].id == shapeOrCommand) object.shape = static_cast<int32_t>(i);
    if (object.shape < 0) return;
    object.depth = depth;
    object.clipDepth = clipDepth;
    // The second colour set is the colour transform's additions.
    const uint32_t second = DrawMultiplier(secondColour, alpha);
    for (int i = 0; i < 4; ++i)
        object.add[i] = secondColour == 0xFFFFFF ? 0 : Channel(second, i);
    const Affine m =
        Scale(VectorScale * xscale, VectorScale * yscale).Then(Rotate(angle)).Then(Translate(x, y));
    RemoveLayers(sprite, *shapes, &s_shapeLayers, depth, s_shapeStates);
    if (clipDepth >= 1)
    {
        GR_Batch_Flush();
        GR_RenderState_Set(GR_RS_STENCILENABLE, 1);
        StencilMode(CMP_ALWAYS, OP_INCR, false, s_shapeStates);
        DrawShape(sprite, *shapes, object, m, 0xFFFFFFFFu);
        s_shapeLayers.push_back(ClipLayer{object, m});
        SetLayerCount(s_shapeLayers.size());
        StencilMode(CMP_EQUAL, OP_KEEP, true, s_shapeStates);
        return;
    }
    DrawShape(sprite, *shapes, object, m, DrawMultiplier(colour, alpha));
}

bool Vector_PointInCollisionShape(const CSprite* sprite, int32_t shapeId, float x, float y, float angle,
                                  float xscale, float yscale, float px, float py)
{
    const VectorShapes* shapes = Vector_Shapes(sprite);
    if (!shapes) return false;
    const VectorShape* shape = nullptr;
    for (const VectorShape& s : shapes->shapes)
        if (s.id == shapeId)
        {
            shape = &s;
            break;
        }
    if (!shape || shape->kind != 1 || shape->subshapes.empty()) return false;
    const Affine m = Scale(VectorScale * xscale, VectorScale * yscale).Then(Rotate(angle)).Then(Translate(x, y));
    for (const VectorSubshape& sub : shape->subshapes)
        for (const VectorMesh& mesh : sub.meshes)
        {
            const size_t vertices = mesh.vertices.size() / 2;
            if (vertices > static_cast<size_t>(VECTOR_MAX_MESH_VERTICES)) continue;
            s_scratch.resize(vertices * 2);
            for (size_t i = 0; i < vertices; ++i)
                m.Apply(mesh.vertices[2 * i], mesh.vertices[2 * i + 1], &s_scratch[2 * i], &s_scratch[2 * i + 1]);
            for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
            {
                const uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
                if (PointInTriangle(px, py, s_scratch[2 * a], s_scratch[2 * a + 1], s_scratch[2 * b],
                                    s_scratch[2 * b + 1], s_scratch[2 * c], s_scratch[2 * c + 1]))
                    return true;
            }
        }
    return false;
}

void SpriteVector_InstallHooks()
{
    SpriteHooks.loadVector = HookLoad;
    SpriteHooks.freeVector = Vector_Free;
    SpriteHooks.vectorBounds = HookBounds;
    SpriteHooks.drawVector = Vector_Draw;
    SpriteHooks.drawVectorTiled = Vector_DrawTiled;
}
