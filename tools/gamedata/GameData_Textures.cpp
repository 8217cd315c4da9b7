// The texture-page entries ("TPAG") and texture pages ("TXTR") of the writer.
#include "tools/gamedata/GameData_Textures.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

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

namespace gdj
{
// "textures": [{"flags", "extra", "hex"}], "pageEntries": [[source x, y, width, height,
// target x, y, width, height, untrimmed width, height, page], ...].
bool ReadTextures(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    if (const JsonValue* ts = r.List(root, "textures"))
        for (size_t i = 0; i < ts->items.size(); ++i)
        {
            const std::string at = "textures[" + std::to_string(i) + "]";
            const JsonValue& t = ts->items[i];
            GDTexture texture;
            if (t.kind != JsonValue::OBJECT) return r.Fail(at, "expected an object");
            if (!r.Field(t, "flags", at, &texture.flags) || !r.Field(t, "extra", at, &texture.extra) ||
                (t.Find("hex") && !r.Hex(t, "hex", at, &texture.data)))
                return false;
            d->textures.push_back(std::move(texture));
        }
    if (const JsonValue* es = r.List(root, "pageEntries"))
        for (size_t i = 0; i < es->items.size(); ++i)
        {
            const std::string at = "pageEntries[" + std::to_string(i) + "]";
            const JsonValue& e = es->items[i];
            if (e.kind != JsonValue::ARRAY || e.items.size() != 11) return r.Fail(at, "expected 11 numbers");
            int16_t v[11];
            for (size_t k = 0; k < 11; ++k)
            {
                int64_t n = 0;
                if (!r.Int(&e.items[k], at, INT16_MIN, INT16_MAX, &n)) return false;
                v[k] = static_cast<int16_t>(n);
            }
            d->pageEntries.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]});
        }
    return r.error.empty();
}
} // namespace gdj
