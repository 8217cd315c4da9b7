// The texture-page entries ("TPAG") and texture pages ("TXTR") of the writer.
#include "tools/gamedata/GameData_Textures.h"

#include "tools/gamedata/GameData_Image.h"

namespace gdw
{
void WriteTexturePages(Image& img, const GameDataDescription& d)
{
    std::vector<uint32_t> entryAt(d.pageEntries.size(), 0);
    if (!d.pageEntries.empty())
    {
        size_t chunk = img.BeginChunk("TPAG");
        img.U32(static_cast<uint32_t>(d.pageEntries.size()));
        size_t table = img.Size();
        for (size_t i = 0; i < d.pageEntries.size(); ++i)
            img.U32(0);
        for (size_t i = 0; i < d.pageEntries.size(); ++i)
        {
            const GDPageEntry& e = d.pageEntries[i];
            entryAt[i] = static_cast<uint32_t>(img.Size());
            img.Set32(table + 4 * i, entryAt[i]);
            for (int16_t v : {e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY, e.targetWidth,
                              e.targetHeight, e.untrimmedWidth, e.untrimmedHeight, e.page})
                img.U16(static_cast<uint16_t>(v));
            img.Pad();
        }
        img.EndChunk(chunk);
    }
    // References to entries the description does not have stay 0.
    for (const auto& [at, index] : img.pageEntryRefs)
        if (static_cast<size_t>(index) < entryAt.size()) img.Set32(at, entryAt[index]);

    if (d.textures.empty()) return;
    const bool threeWords = d.general.major >= 2;
    size_t chunk = img.BeginChunk("TXTR");
    img.U32(static_cast<uint32_t>(d.textures.size()));
    size_t table = img.Size();
    for (size_t i = 0; i < d.textures.size(); ++i)
        img.U32(0);
    std::vector<size_t> dataWord(d.textures.size());
    for (size_t i = 0; i < d.textures.size(); ++i)
    {
        img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
        img.U32(d.textures[i].flags);
        if (threeWords) img.U32(d.textures[i].extra);
        dataWord[i] = img.Size();
        img.U32(0);
    }
    for (size_t i = 0; i < d.textures.size(); ++i)
    {
        img.Pad();
        img.Set32(dataWord[i], static_cast<uint32_t>(img.Size()));
        for (uint8_t b : d.textures[i].data)
            img.U8(b);
    }
    img.Pad();
    img.EndChunk(chunk);
}
} // namespace gdw
