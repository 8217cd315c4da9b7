// The sprite and font chunk writers ("SPRT", "FONT") and their JSON form.
#include "tools/gamedata/GameData_Sprites.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "Files/Animation/Animation_Skeleton.h"
#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
namespace
{
void WriteSprite(Image& img, const GDSprite& s, bool version2)
{
    img.Text(s.name);
    for (int32_t v : {s.width, s.height, s.bboxLeft, s.bboxRight, s.bboxBottom, s.bboxTop})
        img.I32(v);
    img.U32(s.transparent);
    img.U32(s.smooth);
    img.U32(s.preload);
    for (int32_t v : {s.bboxMode, s.collisionKind, s.xOrigin, s.yOrigin})
        img.I32(v);
    int32_t kind = 0;
    bool countFollows = false;
    if (s.extended)
    {
        img.I32(-1);
        img.U32(s.formVersion);
        img.I32(s.kind);
        if (version2)
        {
            img.F32(s.playbackSpeed);
            img.I32(s.playbackSpeedType);
        }
        kind = s.kind;
        countFollows = version2;
    }
    else
    {
        img.I32(static_cast<int32_t>(s.frames.size()));
        countFollows = version2 && s.frames.empty();
    }
    if (kind == 0)
    {
        // The extended form of older data has no frame count: it holds no frames.
        const bool framesFit = !s.extended || version2;
        if (countFollows) img.I32(static_cast<int32_t>(s.frames.size()));
        if (framesFit)
            for (int32_t frame : s.frames)
                img.PageEntry(frame);
        img.U32(static_cast<uint32_t>(s.masks.size()));
        for (const auto& mask : s.masks)
            for (uint8_t b : mask)
                img.U8(b);
        img.Pad();
        return;
    }
    if (kind == 1)
    {
        img.U32(s.vectorVersion);
        if (s.vectorVersion >= 8)
        {
            img.U32(static_cast<uint32_t>(s.vectorEntries.size()));
            for (int32_t entry : s.vectorEntries)
                img.PageEntry(entry);
        }
    }
    for (uint8_t b : s.body)
        img.U8(b);
    img.Pad();
}

uint32_t SizeWord(float size, bool current)
{
    if (!current || (size >= 0 && std::floor(size) == size && size < 2147483648.0f))
        return static_cast<uint32_t>(static_cast<int32_t>(size));
    uint32_t bits;
    float magnitude = std::fabs(size);
    std::memcpy(&bits, &magnitude, sizeof bits);
    return bits | 0x80000000u;
}

void WriteFont(Image& img, const GDFont& f, bool current)
{
    img.Text(f.name);
    img.Text(f.fontName);
    img.U32(SizeWord(f.size, current));
    img.U32(f.bold);
    img.U32(f.italic);
    uint32_t range = static_cast<uint32_t>(f.first) & 0xFFFF;
    range |= (static_cast<uint32_t>(f.charset) & 0xFF) << 16;
    if (f.antialias > 0) range |= (static_cast<uint32_t>(f.antialias + 1) & 0xFF) << 24;
    img.U32(range);
    img.I32(f.last);
    img.PageEntry(f.pageEntry);
    img.F32(f.xScale);
    img.F32(f.yScale);
    if (current) img.I32(f.ascenderOffset);
    img.U32(static_cast<uint32_t>(f.glyphs.size()));
    size_t table = img.Size();
    for (size_t i = 0; i < f.glyphs.size(); ++i)
        img.U32(0);
    for (size_t i = 0; i < f.glyphs.size(); ++i)
    {
        const GDGlyph& g = f.glyphs[i];
        img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
        img.U16(g.code);
        for (int16_t v : {g.x, g.y, g.w, g.h, g.shift, g.offset})
            img.U16(static_cast<uint16_t>(v));
        img.U16(static_cast<uint16_t>(g.kerning.size()));
        for (const auto& [other, amount] : g.kerning)
        {
            img.U16(static_cast<uint16_t>(other));
            img.U16(static_cast<uint16_t>(amount));
        }
        img.Pad();
    }
}
} // namespace

void WriteSprites(Image& img, const GameDataDescription& d)
{
    if (d.sprites.empty()) return;
    const bool version2 = d.general.major >= 2;
    WriteList(img, "SPRT", d.sprites, [&](const GDSprite& s) { WriteSprite(img, s, version2); });
}

void WriteFonts(Image& img, const GameDataDescription& d)
{
    if (d.fonts.empty()) return;
    const bool current = d.general.version >= 17;
    WriteList(img, "FONT", d.fonts, [&](const GDFont& f) { WriteFont(img, f, current); });
}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
namespace
{
bool HexText(Reader& r, const JsonValue& v, const std::string& path, std::vector<uint8_t>* out)
{
    if (v.kind != JsonValue::STRING) return r.Fail(path, "expected a string of hex digit pairs");
    const std::string& hex = v.text;
    if (hex.size() % 2) return r.Fail(path, "expected pairs of hex digits");
    for (size_t k = 0; k < hex.size(); k += 2)
    {
        uint8_t b = 0;
        auto res = std::from_chars(hex.data() + k, hex.data() + k + 2, b, 16);
        if (res.ec != std::errc() || res.ptr != hex.data() + k + 2)
            return r.Fail(path, "expected hex digits");
        out->push_back(b);
    }
    return true;
}

bool ReadSprite(Reader& r, const JsonValue& s, const std::string& at, GDSprite* out)
{
    if (s.kind == JsonValue::NUL)
    {
        out->present = false;
        return true;
    }
    if (s.kind != JsonValue::OBJECT) return r.Fail(at, "expected an object or null");
    if (!r.Text(s, "name", at, &out->name) || !r.Field(s, "width", at, &out->width) ||
        !r.Field(s, "height", at, &out->height) || !r.Field(s, "bboxLeft", at, &out->bboxLeft) ||
        !r.Field(s, "bboxRight", at, &out->bboxRight) || !r.Field(s, "bboxBottom", at, &out->bboxBottom) ||
        !r.Field(s, "bboxTop", at, &out->bboxTop) || !r.Flag(s, "transparent", at, &out->transparent) ||
        !r.Flag(s, "smooth", at, &out->smooth) || !r.Flag(s, "preload", at, &out->preload) ||
        !r.Field(s, "bboxMode", at, &out->bboxMode) ||
        !r.Field(s, "collisionKind", at, &out->collisionKind) || !r.Field(s, "xOrigin", at, &out->xOrigin) ||
        !r.Field(s, "yOrigin", at, &out->yOrigin) || !r.Flag(s, "extended", at, &out->extended) ||
        !r.Field(s, "formVersion", at, &out->formVersion) || !r.Field(s, "kind", at, &out->kind) ||
        !r.Real(s, "playbackSpeed", at, &out->playbackSpeed) ||
        !r.Field(s, "playbackSpeedType", at, &out->playbackSpeedType) ||
        !r.Ints(s, "frames", at, &out->frames) || !r.Field(s, "vectorVersion", at, &out->vectorVersion) ||
        !r.Ints(s, "vectorEntries", at, &out->vectorEntries) ||
        (s.Find("body") && !r.Hex(s, "body", at, &out->body)))
        return false;
    if (const JsonValue* masks = s.Find("masks"))
    {
        if (masks->kind != JsonValue::ARRAY) return r.Fail(at + ".masks", "expected an array");
        for (size_t i = 0; i < masks->items.size(); ++i)
        {
            out->masks.emplace_back();
            if (!HexText(r, masks->items[i], at + ".masks[" + std::to_string(i) + "]", &out->masks.back()))
                return false;
        }
    }
    return true;
}

bool ReadGlyph(Reader& r, const JsonValue& g, const std::string& at, GDGlyph* out)
{
    if (g.kind != JsonValue::OBJECT) return r.Fail(at, "expected an object");
    if (!r.Field(g, "code", at, &out->code) || !r.Field(g, "x", at, &out->x) ||
        !r.Field(g, "y", at, &out->y) || !r.Field(g, "w", at, &out->w) || !r.Field(g, "h", at, &out->h) ||
        !r.Field(g, "shift", at, &out->shift) || !r.Field(g, "offset", at, &out->offset))
        return false;
    if (const JsonValue* pairs = g.Find("kerning"))
    {
        if (pairs->kind != JsonValue::ARRAY) return r.Fail(at + ".kerning", "expected an array");
        for (size_t i = 0; i < pairs->items.size(); ++i)
        {
            const JsonValue& p = pairs->items[i];
            std::string pat = at + ".kerning[" + std::to_string(i) + "]";
            int64_t other = 0, amount = 0;
            if (p.kind != JsonValue::ARRAY || p.items.size() != 2)
                return r.Fail(pat, "expected [other code, amount]");
            if (!r.Int(&p.items[0], pat, INT16_MIN, INT16_MAX, &other) ||
                !r.Int(&p.items[1], pat, INT16_MIN, INT16_MAX, &amount))
                return false;
            out->kerning.emplace_back(static_cast<int16_t>(other), static_cast<int16_t>(amount));
        }
    }
    return true;
}

bool ReadFont(Reader& r, const JsonValue& f, const std::string& at, GDFont* out)
{
    if (f.kind == JsonValue::NUL)
    {
        out->present = false;
        return true;
    }
    if (f.kind != JsonValue::OBJECT) return r.Fail(at, "expected an object or null");
    if (!r.Text(f, "name", at, &out->name) || !r.Text(f, "fontName", at, &out->fontName) ||
        !r.Real(f, "size", at, &out->size) || !r.Flag(f, "bold", at, &out->bold) ||
        !r.Flag(f, "italic", at, &out->italic) || !r.Field(f, "first", at, &out->first) ||
        !r.Field(f, "charset", at, &out->charset) || !r.Field(f, "antialias", at, &out->antialias) ||
        !r.Field(f, "last", at, &out->last) || !r.Field(f, "pageEntry", at, &out->pageEntry) ||
        !r.Real(f, "xScale", at, &out->xScale) || !r.Real(f, "yScale", at, &out->yScale) ||
        !r.Field(f, "ascenderOffset", at, &out->ascenderOffset))
        return false;
    if (const JsonValue* glyphs = f.Find("glyphs"))
    {
        if (glyphs->kind != JsonValue::ARRAY) return r.Fail(at + ".glyphs", "expected an array");
        for (size_t i = 0; i < glyphs->items.size(); ++i)
        {
            out->glyphs.emplace_back();
            if (!ReadGlyph(r, glyphs->items[i], at + ".glyphs[" + std::to_string(i) + "]",
                           &out->glyphs.back()))
                return false;
        }
    }
    return true;
}
} // namespace

bool ReadSprites(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    const JsonValue* list = r.List(root, "sprites");
    if (!r.error.empty()) return false;
    if (!list) return true;
    for (size_t i = 0; i < list->items.size(); ++i)
    {
        GDSprite sprite;
        if (!ReadSprite(r, list->items[i], "sprites[" + std::to_string(i) + "]", &sprite)) return false;
        d->sprites.push_back(sprite);
    }
    return true;
}

bool ReadFonts(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    const JsonValue* list = r.List(root, "fonts");
    if (!r.error.empty()) return false;
    if (!list) return true;
    for (size_t i = 0; i < list->items.size(); ++i)
    {
        GDFont font;
        if (!ReadFont(r, list->items[i], "fonts[" + std::to_string(i) + "]", &font)) return false;
        d->fonts.push_back(font);
    }
    return true;
}
} // namespace gdj

std::vector<uint8_t> GD_SkeletonBlock(uint32_t version, const std::string& json, const std::string& atlas,
                                      const std::vector<GDSkeletonPage>& pages)
{
    std::vector<uint8_t> out;
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto bytes = [&](const std::vector<uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); };
    auto scrambled = [](const std::string& text) {
        std::vector<uint8_t> b(text.begin(), text.end());
        Skeleton_Scramble(b.data(), b.size());
        return b;
    };
    const GDSkeletonPage none;
    const GDSkeletonPage& first = pages.empty() ? none : pages[0];
    word(version);
    word(static_cast<uint32_t>(json.size()));
    word(static_cast<uint32_t>(atlas.size()));
    if (version == 2)
        word(static_cast<uint32_t>(pages.size()));
    else
    {
        word(static_cast<uint32_t>(first.image.size()));
        word(static_cast<uint32_t>(first.width));
        word(static_cast<uint32_t>(first.height));
    }
    bytes(scrambled(json));
    bytes(scrambled(atlas));
    if (version == 2)
        for (const GDSkeletonPage& page : pages)
        {
            word(static_cast<uint32_t>(page.width));
            word(static_cast<uint32_t>(page.height));
            word(static_cast<uint32_t>(page.image.size()));
            bytes(page.image);
        }
    else
        bytes(first.image);
    return out;
}
