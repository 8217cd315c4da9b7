// TexturesM: the texture table of ids, sizes and texture-coordinate reciprocals.
#include "Files/Graphics_API/TexturesM.h"

#include "Platform/MemoryManager.h"

namespace
{
CTexture** s_table = nullptr;
int32_t s_count = 0;
GR_TextureDeviceHooks s_hooks = {};
bool s_surfaceDepth = false;

bool Valid(int32_t id) { return id >= 0 && id < s_count && s_table[id]->inUse; }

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
    int32_t id = GR_Texture_FindFreeSlot();
    if (id >= 0) return id;
    s_table = static_cast<CTexture**>(
        MemoryManager::Realloc(s_table, sizeof(CTexture*) * static_cast<size_t>(s_count + 1), MM_HERE));
    s_table[s_count] = static_cast<CTexture*>(MemoryManager::Alloc(sizeof(CTexture), MM_HERE, true));
    return s_count++;
}

int32_t Enter(DeviceTexture* t, int32_t width, int32_t height, int32_t storedW, int32_t storedH)
{
    if (t == nullptr) return -1;
    int32_t id = TakeSlot();
    CTexture* e = s_table[id];
    e->texture = t;
    e->width = static_cast<int16_t>(width);
    e->height = static_cast<int16_t>(height);
    e->reciprocalWidth = Reciprocal(storedW);
    e->reciprocalHeight = Reciprocal(storedH);
    e->inUse = 1;
    if (s_hooks.setTextureId != nullptr) s_hooks.setTextureId(t, id);
    return id;
}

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

int32_t GR_Texture_CreateFromData(int32_t width, int32_t height, const void* data, int32_t size)
{
    DeviceTexture* t = nullptr;
    if (static_cast<int64_t>(size) == static_cast<int64_t>(width) * height * 4)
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

int32_t GR_Texture_CreateFromImageBlock(const void* block, int32_t size, bool fullSize)
{
    if (!s_hooks.createFromImage) return -1;
    int32_t w = 0, h = 0;
    DeviceTexture* t = s_hooks.createFromImage(block, size, fullSize, &w, &h);
    if (t == nullptr || w <= 0 || h <= 0) return t ? Enter(t, w, h, 1, 1) : -1;
    return Enter(t, w, h, w, h);
}

int32_t GR_Texture_CreateFromImage(const void* data, int32_t size)
{
    return GR_Texture_CreateFromImageBlock(data, size, false);
}

int32_t GR_Texture_CreateAlpha(int32_t width, int32_t height, const uint8_t* coverage)
{
    if (!s_hooks.createTexture || width <= 0 || height <= 0 || coverage == nullptr) return -1;
    DeviceTexture* t = s_hooks.createTexture(width, height, 1, 0, 6);
    int32_t id = EnterWithStoredSize(t, width, height);
    if (id < 0) return -1;
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* pixels = static_cast<uint32_t*>(MemoryManager::Alloc(n * 4, MM_HERE, false));
    for (size_t i = 0; i < n; ++i) pixels[i] = (static_cast<uint32_t>(coverage[i]) << 24) | 0xFFFFFFu;
    bool ok = s_hooks.updatePixels != nullptr && s_hooks.updatePixels(t, width, height, pixels);
    MemoryManager::Free(pixels);
    if (!ok)
    {
        GR_Texture_Free(id);
        return -1;
    }
    return id;
}

int32_t GR_Texture_CreateRenderTarget(int32_t width, int32_t height, bool target, bool extra, int32_t kind)
{
    if (!s_hooks.createTexture) return -1;
    int32_t flags = 0;
    if (target) flags = 2 | (s_surfaceDepth ? 4 : 0) | (extra ? 8 : 0);
    int32_t format = kind == 1 ? 12 : kind == 2 ? 13 : 6;
    return EnterWithStoredSize(s_hooks.createTexture(width, height, 1, flags, format), width, height);
}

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

float GR_Texture_GetWidthFraction(int32_t id)
{
    return Valid(id) ? static_cast<float>(s_table[id]->width) * s_table[id]->reciprocalWidth : 1.0f;
}

float GR_Texture_GetHeightFraction(int32_t id)
{
    return Valid(id) ? static_cast<float>(s_table[id]->height) * s_table[id]->reciprocalHeight : 1.0f;
}

void GR_Texture_Free(int32_t id)
{
    if (!Valid(id)) return;
    CTexture* e = s_table[id];
    if (s_hooks.destroy != nullptr && e->texture != nullptr) s_hooks.destroy(e->texture);
    e->texture = nullptr;
    e->inUse = 0;
}

CTexture* GR_Texture_Preload(int32_t id) { return (id >= 0 && id < s_count) ? s_table[id] : nullptr; }
CTexture* GR_Texture_SetPriority(int32_t id, int32_t) { return (id >= 0 && id < s_count) ? s_table[id] : nullptr; }

void GR_Texture_FreeAll()
{
    for (int32_t i = 0; i < s_count; ++i)
        if (s_table[i]->inUse && s_table[i]->texture != nullptr && s_hooks.destroy != nullptr)
            s_hooks.destroy(s_table[i]->texture);
    GR_Texture_ClearTable();
}

void GR_Texture_ClearTable()
{
    for (int32_t i = 0; i < s_count; ++i) MemoryManager::Free(s_table[i]);
    if (s_table != nullptr) MemoryManager::Free(s_table);
    s_table = nullptr;
    s_count = 0;
}

int32_t GR_Texture_Count() { return s_count; }
