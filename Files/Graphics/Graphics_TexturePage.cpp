// Graphics_TexturePage: texture-page entries (a frame's rectangle on a texture page) and the
// decoded copies of the entries that game-data records refer to.
#include "Files/Graphics/Graphics_TexturePage.h"

#include <memory>
#include <unordered_map>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Runner/Runner_Reader.h"

namespace
{
std::unordered_map<uint32_t, std::unique_ptr<TexturePageEntry>> s_entries;

bool Decode(const GameDataReader& image, uint32_t offset, TexturePageEntry* out)
{
    if (!image.Has(offset, TEXTURE_PAGE_ENTRY_SIZE)) return false;
    int16_t* fields[] = {&out->x,         &out->y,          &out->w,  &out->h,  &out->xOffset, &out->yOffset,
                         &out->cropWidth, &out->cropHeight, &out->ow, &out->oh, &out->tp};
    for (int i = 0; i < 11; ++i)
        image.I16(offset + 2ull * static_cast<uint64_t>(i), fields[i]);
    return true;
}
} // namespace

TexturePageEntry* TexturePage_GameDataEntry(const GameDataReader& image, uint32_t offset)
{
    if (offset == 0) return nullptr;
    auto found = s_entries.find(offset);
    if (found != s_entries.end()) return found->second.get();
    auto entry = std::make_unique<TexturePageEntry>();
    if (!Decode(image, offset, entry.get())) return nullptr;
    TexturePageEntry* kept = entry.get();
    s_entries.emplace(offset, std::move(entry));
    return kept;
}

void TexturePage_RefreshGameDataEntries(const GameDataReader& image)
{
    for (auto& [offset, entry] : s_entries)
        Decode(image, offset, entry.get());
}

void TexturePage_ResetGameDataEntries()
{
    for (auto& [offset, entry] : s_entries)
        GR_PageEntry_ReleaseHandle(entry.get());
    s_entries.clear();
}
