// The backgrounds chunk writers.
#include "tools/gamedata/GameData_Backgrounds.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
void WriteBackgrounds(Image& img, const GameDataDescription& d)
{
    if (d.backgrounds.empty()) return;
    const bool tileSets = d.general.major >= 2;
    WriteList(img, "BGND", d.backgrounds, [&](const GDBackground& b) {
        img.Text(b.name, true);
        img.U32(b.transparent ? 1 : 0);
        img.U32(b.smooth ? 1 : 0);
        img.U32(b.preload ? 1 : 0);
        img.PageEntry(b.pageEntry);
        img.U32(b.format);
        if (b.format < 2 || !tileSets) return;
        for (int32_t v : {b.tileWidth, b.tileHeight, b.tileBorderX, b.tileBorderY, b.tileColumns, b.framesPerTile,
                          b.tileCount})
            img.I32(v);
        img.U32(b.reserved);
        img.Split64(static_cast<uint64_t>(b.frameTime));
        for (uint32_t id : b.tileIds)
            img.U32(id);
    });
}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
// "backgrounds": [{"name", "transparent", "smooth", "preload", "pageEntry", "format",
// "tileWidth", "tileHeight", "tileBorderX", "tileBorderY", "tileColumns", "framesPerTile",
// "tileCount", "frameTime", "tileIds": [...]}, null]
bool ReadBackgrounds(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    const JsonValue* bs = r.List(root, "backgrounds");
    if (!bs) return r.error.empty();
    for (size_t i = 0; i < bs->items.size(); ++i)
    {
        const std::string at = "backgrounds[" + std::to_string(i) + "]";
        const JsonValue& b = bs->items[i];
        GDBackground bg;
        if (b.kind == JsonValue::NUL)
            bg.present = false;
        else if (b.kind != JsonValue::OBJECT)
            return r.Fail(at, "expected an object or null");
        else
        {
            uint64_t frameTime = 0;
            std::vector<int32_t> ids;
            if (!r.Text(b, "name", at, &bg.name) || !r.Flag(b, "transparent", at, &bg.transparent) ||
                !r.Flag(b, "smooth", at, &bg.smooth) || !r.Flag(b, "preload", at, &bg.preload) ||
                !r.Field(b, "pageEntry", at, &bg.pageEntry) || !r.Field(b, "format", at, &bg.format) ||
                !r.Field(b, "tileWidth", at, &bg.tileWidth) || !r.Field(b, "tileHeight", at, &bg.tileHeight) ||
                !r.Field(b, "tileBorderX", at, &bg.tileBorderX) || !r.Field(b, "tileBorderY", at, &bg.tileBorderY) ||
                !r.Field(b, "tileColumns", at, &bg.tileColumns) ||
                !r.Field(b, "framesPerTile", at, &bg.framesPerTile) || !r.Field(b, "tileCount", at, &bg.tileCount) ||
                !r.Word64(b, "frameTime", at, &frameTime))
                return false;
            bg.frameTime = static_cast<int64_t>(frameTime);
            if (const JsonValue* list = b.Find("tileIds"))
            {
                if (list->kind != JsonValue::ARRAY) return r.Fail(at + ".tileIds", "expected an array");
                for (size_t k = 0; k < list->items.size(); ++k)
                {
                    int64_t n = 0;
                    if (!r.Int(&list->items[k], at + ".tileIds[" + std::to_string(k) + "]", 0, UINT32_MAX, &n))
                        return false;
                    bg.tileIds.push_back(static_cast<uint32_t>(n));
                }
            }
        }
        d->backgrounds.push_back(std::move(bg));
    }
    return true;
}
} // namespace gdj
