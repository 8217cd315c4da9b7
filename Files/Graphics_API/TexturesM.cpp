// TexturesM: the texture table of ids, sizes and texture-coordinate reciprocals.
#include "Files/Graphics_API/TexturesM.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Runner/Runner_Reader.h"
#include "Platform/MemoryManager.h"

namespace
{
// Maps integer ids to device textures, and keeps the texture groups and embedded images read from
// the game data. A device texture comes from an installed hook, or from the caller in
// GR_Texture_Register, and goes through Enter, which takes a slot, stores the sizes and
// reciprocals and reports the id back through a hook. A freed entry stays in its slot, so other
// ids remain stable and the freed one can be handed out again. Groups are loaded with page indices
// first; TextureGroup_RemapTextures then turns those into ids.
CTexture** s_table = nullptr;
int32_t s_count = 0;
GR_TextureDeviceHooks s_hooks = {};
bool s_surfaceDepth = false;

// The range test has to come first, since it guards the table access. A slot that was freed is in
// range but not in use, so it fails here too.
bool Valid(int32_t id) { return id >= 0 && id < s_count && s_table[id]->inUse; }

// Writes the fallback before asking the hook, so a missing hook leaves the image's own size as the
// stored size.
void StoredSize(const DeviceTexture* t, int32_t fallbackW, int32_t fallbackH, int32_t* w, int32_t* h)
{
    *w = fallbackW;
    *h = fallbackH;
    if (s_hooks.storedSize != nullptr) s_hooks.storedSize(t, w, h);
}

float Reciprocal(int32_t n) { return 1.0f / static_cast<float>(n); }

// Takes the first free slot, or grows the table by one entry.
int32_t TakeSlot()
{
    // Reusing the lowest free slot keeps the table from growing while textures come and go.
    int32_t id = GR_Texture_FindFreeSlot();
    if (id >= 0) return id;
    // Only the array of pointers moves when it grows. The entries are separate allocations, so a
    // CTexture pointer handed out earlier stays good until the table is cleared.
    s_table = static_cast<CTexture**>(
        MemoryManager::Realloc(s_table, sizeof(CTexture*) * static_cast<size_t>(s_count + 1), MM_HERE));
    s_table[s_count] = static_cast<CTexture*>(MemoryManager::Alloc(sizeof(CTexture), MM_HERE, true));
    return s_count++;
}

// Does the bookkeeping shared by every creation path. The image size and the stored size are
// passed separately because texture coordinates divide by the stored one: an image 100 wide stored
// in 128 keeps width 100 and reciprocal 1/128.
int32_t Enter(DeviceTexture* t, int32_t width, int32_t height, int32_t storedW, int32_t storedH)
{
    // Tested before a slot is taken, so a failed creation leaves the table as it was.
    if (t == nullptr) return -1;
    int32_t id = TakeSlot();
    CTexture* e = s_table[id];
    e->texture = t;
    // Sizes are held in 16 bits, so a side has to stay within 32767 to be kept unchanged.
    e->width = static_cast<int16_t>(width);
    e->height = static_cast<int16_t>(height);
    e->reciprocalWidth = Reciprocal(storedW);
    e->reciprocalHeight = Reciprocal(storedH);
    e->inUse = 1;
    if (s_hooks.setTextureId != nullptr) s_hooks.setTextureId(t, id);
    return id;
}

// Used where the device texture may be larger than the image. The null test is repeated ahead of
// Enter because the stored-size hook is called with the texture first.
int32_t EnterWithStoredSize(DeviceTexture* t, int32_t width, int32_t height)
{
    if (t == nullptr) return -1;
    int32_t sw, sh;
    StoredSize(t, width, height, &sw, &sh);
    return Enter(t, width, height, sw, sh);
}
} // namespace

void GR_Texture_SetDeviceHooks(const GR_TextureDeviceHooks& hooks) { s_hooks = hooks; }
void GR_Texture_SetSurfaceDepth(bool on) { s_surfaceDepth = on; }

// Decides by length what the data is: when size is exactly the byte count Bitmap_PixelBytes gives
// for width and height, the data goes to the raw pixel hook, otherwise to the image hook as an
// encoded image. Either way the entry records the caller's width and height.
int32_t GR_Texture_CreateFromData(int32_t width, int32_t height, const void* data, int32_t size)
{
    DeviceTexture* t = nullptr;
    int32_t bytes = 0;
    if (width > 0 && height > 0 && Bitmap_PixelBytes(width, height, &bytes) && size == bytes)
    {
        if (s_hooks.createFromRGBA) t = s_hooks.createFromRGBA(data, width, height);
    }
    else if (s_hooks.createFromImage)
    {
        int32_t w = 0, h = 0;
        t = s_hooks.createFromImage(data, size, false, &w, &h);
    }
    return EnterWithStoredSize(t, width, height);
}

int32_t GR_Texture_CreateFromBitmap(const CBitmap32* bitmap)
{
    if (!bitmap || !bitmap->IsValid()) return -1;
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    const CBitmap32Data data = bitmap->GetData();
    // Red-first words are already the bytes the texture takes: no copy on the way.
    if (!bitmap->IsBlueFirst()) return GR_Texture_CreateFromData(w, h, data.pixels, data.size);
    // Holds the red-first copy for the length of the call below; it is released on return, after
    // the hook has run.
    std::unique_ptr<uint8_t[]> rgba(new uint8_t[static_cast<size_t>(data.size)]);
    bitmap->CopyRGBA(rgba.get());
    return GR_Texture_CreateFromData(w, h, rgba.get(), data.size);
}

int32_t GR_Texture_CreateFromImageBlock(const void* block, int32_t size, bool fullSize)
{
    if (!s_hooks.createFromImage) return -1;
    int32_t w = 0, h = 0;
    DeviceTexture* t = s_hooks.createFromImage(block, size, fullSize, &w, &h);
    // A texture whose reported size is not positive is still entered, with a stored size of 1 by
    // 1, so that the reciprocals are 1 and not a division by zero.
    if (t == nullptr || w <= 0 || h <= 0) return t ? Enter(t, w, h, 1, 1) : -1;
    return Enter(t, w, h, w, h);
}

int32_t GR_Texture_CreateFromImage(const void* data, int32_t size)
{
    return GR_Texture_CreateFromImageBlock(data, size, false);
}

// Builds a white texture whose alpha is the coverage, one byte per pixel, row after row without
// padding. The texture is entered first and filled afterwards, so a failed fill has to give the id
// back.
int32_t GR_Texture_CreateAlpha(int32_t width, int32_t height, const uint8_t* coverage)
{
    if (!s_hooks.createTexture || width <= 0 || height <= 0 || coverage == nullptr) return -1;
    DeviceTexture* t = s_hooks.createTexture(width, height, 1, 0, 6);
    int32_t id = EnterWithStoredSize(t, width, height);
    if (id < 0) return -1;
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* pixels = static_cast<uint32_t*>(MemoryManager::Alloc(n * 4, MM_HERE, false));
    // The coverage goes into the top byte over white: 0x80 becomes 0x80FFFFFF. The cast to 32 bits
    // comes before the shift so that values from 128 up do not reach a sign bit.
    for (size_t i = 0; i < n; ++i) pixels[i] = (static_cast<uint32_t>(coverage[i]) << 24) | 0xFFFFFFu;
    bool ok = s_hooks.updatePixels != nullptr && s_hooks.updatePixels(t, width, height, pixels);
    MemoryManager::Free(pixels);
    if (!ok)
    {
        // Freeing by id destroys the device texture and opens the slot in one step.
        GR_Texture_Free(id);
        return -1;
    }
    return id;
}

int32_t GR_Texture_CreateRenderTarget(int32_t width, int32_t height, bool target, bool extra, int32_t kind)
{
    if (!s_hooks.createTexture) return -1;
    // The device makes no texture larger than its largest side; an entry of that size would
    // take everything drawn into it and keep none of it.
    const int32_t largest = GR_D3D_GetMaxTextureSize();
    if (width <= 0 || height <= 0 || width > largest || height > largest) return -1;
    int32_t flags = 0;
    // The depth and extra bits count only for a target. A target with surface depth on and extra
    // set gets 2 + 4 + 8 = 14, while a texture that is no target keeps 0 whatever the other
    // settings say.
    if (target) flags = 2 | (s_surfaceDepth ? 4 : 0) | (extra ? 8 : 0);
    int32_t format = kind == 1 ? 12 : kind == 2 ? 13 : 6;
    return EnterWithStoredSize(s_hooks.createTexture(width, height, 1, flags, format), width, height);
}

// Takes a device texture made elsewhere. From here on GR_Texture_Free and GR_Texture_FreeAll pass
// it to the destroy hook like the others.
int32_t GR_Texture_Register(DeviceTexture* texture, int32_t width, int32_t height)
{
    return Enter(texture, width, height, width, height);
}

int32_t GR_Texture_FindFreeSlot()
{
    for (int32_t i = 0; i < s_count; ++i)
        if (!s_table[i]->inUse) return i;
    return -1;
}

bool GR_Texture_Exists(int32_t id) { return Valid(id); }
DeviceTexture* GR_Texture_Get(int32_t id) { return Valid(id) ? s_table[id]->texture : nullptr; }
CTexture* GR_Texture_GetEntry(int32_t id) { return Valid(id) ? s_table[id] : nullptr; }

bool GR_Texture_GetStoredSize(int32_t id, int32_t* width, int32_t* height)
{
    *width = *height = 0;
    if (!Valid(id)) return false;
    // The reciprocal of a size below 2^23 turns back into that size exactly once rounded.
    auto size = [](float reciprocal)
    { return reciprocal > 0.0f ? static_cast<int32_t>(std::lround(1.0 / static_cast<double>(reciprocal))) : 0; };
    *width = size(s_table[id]->reciprocalWidth);
    *height = size(s_table[id]->reciprocalHeight);
    // Also returned when a stored reciprocal is not positive, in which case that side is reported
    // as 0.
    return true;
}

// The part of the stored width that the image fills: 100 pixels stored in 128 give 0.78125. An
// unused id gives 1, as if the image filled its texture.
float GR_Texture_GetWidthFraction(int32_t id)
{
    return Valid(id) ? static_cast<float>(s_table[id]->width) * s_table[id]->reciprocalWidth : 1.0f;
}

float GR_Texture_GetHeightFraction(int32_t id)
{
    return Valid(id) ? static_cast<float>(s_table[id]->height) * s_table[id]->reciprocalHeight : 1.0f;
}

// Destroys the device texture but keeps the entry allocated, so the slot can be taken again.
// Freeing the same id twice does nothing the second time, because the first call clears inUse.
void GR_Texture_Free(int32_t id)
{
    if (!Valid(id)) return;
    CTexture* e = s_table[id];
    if (s_hooks.destroy != nullptr && e->texture != nullptr) s_hooks.destroy(e->texture);
    e->texture = nullptr;
    e->inUse = 0;
}

// Checks the range only, unlike GR_Texture_GetEntry, so the entry of a freed slot is returned as
// well, with a null texture.
CTexture* GR_Texture_Preload(int32_t id) { return (id >= 0 && id < s_count) ? s_table[id] : nullptr; }
CTexture* GR_Texture_SetPriority(int32_t id, int32_t) { return (id >= 0 && id < s_count) ? s_table[id] : nullptr; }

void GR_Texture_FreeAll()
{
    for (int32_t i = 0; i < s_count; ++i)
        if (s_table[i]->inUse && s_table[i]->texture != nullptr && s_hooks.destroy != nullptr)
            s_hooks.destroy(s_table[i]->texture);
    GR_Texture_ClearTable();
}

// Drops the entries without calling the destroy hook. Use GR_Texture_FreeAll when the device
// textures have to go too. Every id and every CTexture pointer is void afterwards, and the next
// texture gets id 0.
void GR_Texture_ClearTable()
{
    for (int32_t i = 0; i < s_count; ++i) MemoryManager::Free(s_table[i]);
    if (s_table != nullptr) MemoryManager::Free(s_table);
    s_table = nullptr;
    s_count = 0;
}

int32_t GR_Texture_Count() { return s_count; }

void GR_Texture_FlushAll(bool all)
{
    // Walks the device's own list and not the table, so textures without an id are reached too.
    // The next pointer is read after the flush, which relies on the flush leaving the texture in
    // the list.
    for (DeviceTexture* t = GR_D3D_FirstTexture(); t != nullptr; t = t->next)
        if (all || !(t->flags & DT_KEEP_ON_FLUSH)) GR_D3D_FlushTexture(t);
}

// ---------------------------------------------------------------------------------------------
// Texture groups and embedded images

namespace
{
std::vector<TextureGroup> s_groups;
std::vector<EmbeddedImage> s_embedded;
GR_TextureGroupSkeletonHooks s_skeleton = {};

// An id list at offset: its count and a pointer to the first id (null for offset 0).
bool ReadList(const GameDataReader& image, uint32_t offset, int32_t* count, const uint8_t** ids)
{
    *count = 0;
    *ids = nullptr;
    if (offset == 0) return true;
    // The offset is widened to 64 bits before 4 is added, so an offset near the top of the 32-bit
    // range cannot wrap round to a small one. The count limit keeps the later cast to int32_t
    // positive.
    uint32_t n;
    if (!image.U32(offset, &n) || n > 0x7FFFFFFF || !image.Table(uint64_t{offset} + 4, n)) return false;
    *count = static_cast<int32_t>(n);
    *ids = image.base + offset + 4;
    return true;
}

// Puts the number together byte by byte, low byte first, so the list needs no alignment and the
// result does not depend on the machine: the bytes 2C 01 00 00 give 300. The index is not checked;
// callers stay below the count from ReadList.
int32_t ListEntry(const uint8_t* ids, int32_t i)
{
    const uint8_t* p = ids + static_cast<size_t>(i) * 4;
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// A reader over the chunk's own bytes (false without a chunk).
bool ChunkReader(const uint8_t* chunk, uint32_t size, GameDataReader* out)
{
    if (chunk == nullptr) return false;
    *out = GameDataReader(chunk, size);
    return true;
}
} // namespace

void TextureGroup_SetSkeletonHooks(const GR_TextureGroupSkeletonHooks& hooks) { s_skeleton = hooks; }

// The chunk holds a version, a count and one record offset per group. Each record lies in the game
// data as six words: the name, then the lists of textures, sprites, skeletons, fonts and tilesets.
bool TextureGroup_LoadChunk(const uint8_t* chunk, uint32_t size)
{
    GameDataReader r;
    if (!ChunkReader(chunk, size, &r)) return false;
    const GameDataReader& image = GameDataView;
    int32_t version;
    uint32_t count;
    if (!r.I32(0, &version) || version > 1) return false;
    if (!r.U32(4, &count) || !r.Table(8, count)) return false;
    // Runs after the header checks, so a refused header keeps the groups loaded before. A bad
    // record found later leaves no groups at all.
    TextureGroup_Free();
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record, field[6];
        bool ok = r.U32(8 + uint64_t{i} * 4, &record) && image.Table(record, 6);
        // The flag stops the reading at the first failure, and the steps that use field are
        // skipped with it, so unread words are never used.
        for (int f = 0; ok && f < 6; ++f) ok = image.U32(uint64_t{record} + 4u * f, &field[f]);
        TextureGroup g{};
        const uint8_t* pages = nullptr;
        ok = ok && image.String(field[0], &g.name) && ReadList(image, field[1], &g.textureCount, &pages) &&
             ReadList(image, field[2], &g.spriteCount, &g.sprites) &&
             ReadList(image, field[3], &g.skeletonCount, &g.skeletons) &&
             ReadList(image, field[4], &g.fontCount, &g.fonts) && ReadList(image, field[5], &g.tilesetCount, &g.tilesets);
        if (!ok)
        {
            TextureGroup_Free();
            return false;
        }
        std::vector<int32_t> textures;
        for (int32_t k = 0; k < g.textureCount; ++k) textures.push_back(ListEntry(pages, k));
        for (int32_t k = 0; k < g.skeletonCount; ++k)
        {
            int32_t sprite = ListEntry(g.skeletons, k);
            // The hooks are asked during loading, so they must be installed beforehand for the
            // atlas pages to be listed. A page without a texture hook is entered as -1 and keeps
            // its place.
            int32_t n = s_skeleton.atlasPageCount ? s_skeleton.atlasPageCount(sprite) : 0;
            for (int32_t page = 0; page < n; ++page)
                textures.push_back(s_skeleton.atlasPageTexture ? s_skeleton.atlasPageTexture(sprite, page) : -1);
        }
        g.textureArrayCount = static_cast<int32_t>(textures.size());
        // The extra element keeps the request above zero bytes for a group without textures.
        g.textures = static_cast<int32_t*>(
            MemoryManager::Alloc(sizeof(int32_t) * (textures.size() + 1), MM_HERE, false));
        if (!textures.empty()) std::memcpy(g.textures, textures.data(), sizeof(int32_t) * textures.size());
        // Copies the struct with its pointer. The array then belongs to the stored group, and
        // TextureGroup_Free is what releases it.
        s_groups.push_back(g);
    }
    return true;
}

// Touches the first textureCount elements only, because the atlas pages behind them hold ids
// already. With pageIds[2] equal to 17, page 2 becomes 17. Run it once per load: a second run
// would take the new ids for page indices.
void TextureGroup_RemapTextures(const int32_t* pageIds, int32_t pageCount)
{
    for (TextureGroup& g : s_groups)
        for (int32_t k = 0; k < g.textureCount; ++k)
            if (g.textures[k] >= 0 && g.textures[k] < pageCount && pageIds != nullptr)
                g.textures[k] = pageIds[g.textures[k]];
}

const TextureGroup* TextureGroup_FindByName(const char* name)
{
    if (name == nullptr) return nullptr;
    for (const TextureGroup& g : s_groups)
        if (g.name != nullptr && std::strcmp(g.name, name) == 0) return &g;
    return nullptr;
}

// Compares with both texture pages and atlas pages, and the first group that holds the texture
// wins. Until the remapping is done, the page elements are indices and not ids.
const TextureGroup* TextureGroup_FindByItem(int32_t textureId)
{
    for (const TextureGroup& g : s_groups)
        for (int32_t k = 0; k < g.textureArrayCount; ++k)
            if (g.textures[k] == textureId) return &g;
    return nullptr;
}

int32_t TextureGroup_Count() { return static_cast<int32_t>(s_groups.size()); }

// The pointer leads into the vector, so it is good only until the groups are loaded again or
// freed; the same goes for the two find functions.
const TextureGroup* TextureGroup_Get(int32_t index)
{
    return (index >= 0 && index < TextureGroup_Count()) ? &s_groups[static_cast<size_t>(index)] : nullptr;
}

void TextureGroup_Free()
{
    for (TextureGroup& g : s_groups) MemoryManager::Free(g.textures);
    s_groups.clear();
}

bool EmbeddedImage_LoadChunk(const uint8_t* chunk, uint32_t size)
{
    GameDataReader r;
    if (!ChunkReader(chunk, size, &r)) return false;
    const GameDataReader& image = GameDataView;
    int32_t version;
    uint32_t count;
    if (!r.I32(0, &version) || version != 1) return false;
    if (!r.U32(4, &count) || !r.Table(8, count, 8)) return false;
    // Entries are gathered aside and moved in at the end, so a failure halfway keeps the earlier
    // set untouched.
    std::vector<EmbeddedImage> entries;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t nameAt, dataAt;
        EmbeddedImage e{};
        // Each entry is two words, the name offset and the data offset, behind an 8-byte header:
        // entry 1 is read at 16 and 20. A data offset of 0 is allowed and gives null data.
        if (!r.U32(8 + uint64_t{i} * 8, &nameAt) || !r.U32(12 + uint64_t{i} * 8, &dataAt) ||
            !image.String(nameAt, &e.name) || (dataAt != 0 && !image.Has(dataAt, 1)))
            return false;
        e.data = dataAt != 0 ? image.base + dataAt : nullptr;
        entries.push_back(e);
    }
    s_embedded = std::move(entries);
    return true;
}

// With substring set, an empty name matches the first entry that has a name at all. The result
// points into the vector and lasts until the next successful load or EmbeddedImage_Free.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring)
{
    if (name == nullptr) return nullptr;
    for (const EmbeddedImage& e : s_embedded)
        if (e.name != nullptr && (substring ? std::strstr(e.name, name) != nullptr : std::strcmp(e.name, name) == 0))
            return &e;
    return nullptr;
}

// Names and data lie in the game data, so only the list itself is dropped.
void EmbeddedImage_Free() { s_embedded.clear(); }
