// Graphics_Texture: the textured-quad writers, the page-entry handle numbers and the game
// data's texture pages.
#include "Files/Graphics/Graphics_Texture.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "Files/Graphics_API/TexturesM.h"

namespace
{
bool s_cornerIds = false;
GR_DrawAlphaSource s_drawAlpha = nullptr;

// Page-entry handles: number = base + slot; a released slot stays empty until the reset, so a
// number never names a different entry while a script may still hold it.
std::vector<TexturePageEntry*> s_handles;
std::unordered_map<const TexturePageEntry*, int64_t> s_handleOf;
} // namespace

// ---------------------------------------------------------------------------------------------
// Quad writers (not written yet: every writer reports the texture as unusable).

bool GR_Texture_DrawExt(int32_t, float, float, float, float, float, float, float, int32_t, float) { return false; }
bool GR_PageEntry_DrawExt(TexturePageEntry*, float, float, float, float, float, float, float, int32_t, float)
{
    return false;
}
bool GR_Texture_DrawPart(int32_t, float, float, float, float, float, float, float, float, float, int32_t, float)
{
    return false;
}
bool GR_PageEntry_DrawPart(TexturePageEntry*, float, float, float, float, float, float, float, float, float, int32_t,
                           float)
{
    return false;
}
bool GR_Texture_DrawGeneral(int32_t, float, float, float, float, float, float, float, float, float, int32_t, int32_t,
                            int32_t, int32_t, float)
{
    return false;
}
bool GR_PageEntry_DrawGeneral(TexturePageEntry*, float, float, float, float, float, float, float, float, float,
                              int32_t, int32_t, int32_t, int32_t, float)
{
    return false;
}
bool GR_PageEntry_DrawPos(TexturePageEntry*, float, float, float, float, float, float, float, float, int32_t, float)
{
    return false;
}
bool GR_Texture_Draw(int32_t, float, float) { return false; }
bool GR_PageEntry_Draw(TexturePageEntry*, float, float) { return false; }
bool GR_Texture_DrawTiled(int32_t, float, float, float, float, float, float, bool, bool, float, float, float, float,
                          int32_t, float)
{
    return false;
}
bool GR_PageEntry_DrawTiled(TexturePageEntry*, float, float, float, float, float, float, bool, bool, float, float,
                            float, float, int32_t, float)
{
    return false;
}
void GR_Quad_WriteCorners(DeviceTexture*, float, float, float, float, float, float, float, float, float, float, float,
                          float, uint32_t, uint32_t, uint32_t, uint32_t)
{
}
void GR_CornerColours(int32_t, float, uint32_t out[4]) { out[0] = out[1] = out[2] = out[3] = 0; }

void GR_Quad_SetCornerIds(bool on) { s_cornerIds = on; }
bool GR_Quad_GetCornerIds() { return s_cornerIds; }
void GR_Quad_SetDrawAlphaSource(GR_DrawAlphaSource source) { s_drawAlpha = source; }

void GR_Quad_Reset()
{
    s_cornerIds = false;
    GR_PageEntry_ResetHandles();
}

// ---------------------------------------------------------------------------------------------
// Page-entry handles

int64_t GR_PageEntry_GetHandle(TexturePageEntry* entry)
{
    if (entry == nullptr) return -1;
    auto found = s_handleOf.find(entry);
    if (found != s_handleOf.end()) return found->second;
    int64_t handle = GR_PAGE_ENTRY_HANDLE_BASE + static_cast<int64_t>(s_handles.size());
    s_handles.push_back(entry);
    s_handleOf.emplace(entry, handle);
    return handle;
}

TexturePageEntry* GR_PageEntry_FromHandle(int64_t handle)
{
    if (handle < GR_PAGE_ENTRY_HANDLE_BASE) return nullptr;
    uint64_t slot = static_cast<uint64_t>(handle - GR_PAGE_ENTRY_HANDLE_BASE);
    return slot < s_handles.size() ? s_handles[slot] : nullptr;
}

void GR_PageEntry_ReleaseHandle(const TexturePageEntry* entry)
{
    auto found = s_handleOf.find(entry);
    if (found == s_handleOf.end()) return;
    s_handles[static_cast<size_t>(found->second - GR_PAGE_ENTRY_HANDLE_BASE)] = nullptr;
    s_handleOf.erase(found);
}

void GR_PageEntry_ResetHandles()
{
    s_handles.clear();
    s_handleOf.clear();
}

int64_t GR_Texture_ValueOf(const TextureHandle& handle)
{
    return handle.entry ? GR_PageEntry_GetHandle(const_cast<TexturePageEntry*>(handle.entry)) : handle.id;
}

GR_TextureValue GR_Texture_ResolveValue(int64_t value)
{
    if (value == -1) return {GR_TextureValueKind::None, -1, nullptr};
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

// ---------------------------------------------------------------------------------------------
// Texture pages (not installed yet)

int32_t GR_Texture_CreatePage(const uint8_t*, uint32_t, bool) { return -1; }
void GR_Texture_SetExtra(int32_t, uint32_t) {}
uint32_t GR_Texture_GetExtra(int32_t) { return 0; }
void GR_Texture_InstallHooks() {}
uint8_t* GR_Texture_DecodePng(const void*, int32_t, bool, int32_t*, int32_t*) { return nullptr; }
