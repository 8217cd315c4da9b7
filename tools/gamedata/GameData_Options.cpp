// The options and language chunk writers, and their JSON form.
#include "tools/gamedata/GameData_Options.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
namespace
{
// Writes the count, then a name and value text per constant. Both layouts end with this table, so
// its variable length shifts no other option word.
void Constants(Image& img, const std::vector<GDOptionConstant>& constants)
{
    img.U32(static_cast<uint32_t>(constants.size()));
    for (const GDOptionConstant& c : constants)
    {
        img.Text(c.name);
        img.Text(c.value);
    }
}

// The order of these calls is the layout itself, so moving or inserting one shifts what follows.
// All option bits travel together in flags here, where OlderLayout spreads them over separate
// words.
void CurrentLayout(Image& img, const GDOptions& o)
{
    img.I32(o.marker);
    img.U32(o.layoutVersion);
    img.Split64(o.flags);
    img.I32(o.storedValue);
    img.U32(o.windowColour);
    img.I32(o.colourDepthCode);
    img.I32(o.resolutionCode);
    img.I32(o.frequencyCode);
    img.I32(o.storedWord1);
    img.I32(o.storedWord2);
    // Starts at byte 44: marker and version take 8 bytes, flags 8, and the seven words after them
    // 28.
    img.Split64(o.unread);
    img.U32(o.storedOffset);
    img.U32(o.storedFlag);
    Constants(img, o.constants);
}

// Words 0 to 34 of the older layout; each option word is 1 when its bit is set.
void OlderLayout(Image& img, const GDOptions& o)
{
    // The shift is done on the 64-bit flags. With the default bits 4 and 9 set, bit(4) and bit(9)
    // write 1 and the other calls write 0.
    auto bit = [&](int n) { img.U32((o.flags >> n) & 1 ? 1u : 0u); };
    bit(0);
    bit(1);
    bit(2);
    bit(3);
    bit(4);
    // Word 5: plain values sit between the option words, so a bit number and its word index drift
    // apart. Bit 5 lands in word 6, for example.
    img.I32(o.storedValue);
    bit(5);
    bit(6);
    img.U32(o.windowColour);
    bit(7);
    img.I32(o.colourDepthCode);
    img.I32(o.resolutionCode);
    img.I32(o.frequencyCode);
    bit(8);
    img.I32(o.storedWord1);
    bit(9);
    // Bits 10 to 14 fill words 16 to 20, which puts storedWord2 in word 21.
    for (int n = 10; n <= 14; ++n)
        bit(n);
    img.I32(o.storedWord2);
    bit(15);
    bit(16);
    // Words 24 and 25 are fixed zeros that keep storedOffset at word 26.
    img.U32(0);
    img.U32(0);
    img.U32(o.storedOffset);
    bit(17);
    img.U32(o.storedFlag);
    bit(18);
    // Word 30 is a fixed zero. Bits 20 to 23 then fill words 31 to 34, and the constant count
    // follows as word 35.
    img.U32(0);
    for (int n = 20; n <= 23; ++n)
        bit(n);
    Constants(img, o.constants);
}
} // namespace

void WriteOptions(Image& img, const GameDataDescription& d)
{
    // ReadOptions sets this flag once an "options" object has been read; without it no chunk is
    // written, not even one of defaults.
    if (!d.writeOptions) return;
    size_t chunk = img.BeginChunk("OPTN");
    if (d.options.olderLayout)
        OlderLayout(img, d.options);
    else
        CurrentLayout(img, d.options);
    img.EndChunk(chunk);
}

void WriteLanguages(Image& img, const GameDataDescription& d)
{
    if (!d.writeLanguages) return;
    const GDLanguage& l = d.languages;
    size_t chunk = img.BeginChunk("LANG");
    img.U32(l.header);
    // Both counts come before any text, languages first, although the entry texts are written
    // ahead of the language records.
    img.U32(static_cast<uint32_t>(l.languages.size()));
    img.U32(static_cast<uint32_t>(l.entries.size()));
    for (const std::string& e : l.entries)
        img.Text(e);
    for (const GDLanguageRecord& lang : l.languages)
    {
        img.Text(lang.name);
        img.Text(lang.region);
        // The loop runs over the entries, not the language's own strings, so each language record
        // has the same number of texts. With three entries and one string, two empty texts follow;
        // strings beyond the entry count are dropped.
        for (size_t i = 0; i < l.entries.size(); ++i)
            img.Text(i < lang.strings.size() ? lang.strings[i] : std::string());
    }
    img.EndChunk(chunk);
}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
namespace
{
// Reads an array of strings. An absent member keeps *out, while a present one replaces it, and the
// first element that isn't a string ends the reading with its index in the path.
bool Texts(Reader& r, const JsonValue& obj, const char* key, const std::string& path,
           std::vector<std::string>* out)
{
    const JsonValue* v = obj.Find(key);
    if (!v) return true;
    const std::string at = path + "." + key;
    if (v->kind != JsonValue::ARRAY) return r.Fail(at, "expected an array");
    out->clear();
    for (size_t i = 0; i < v->items.size(); ++i)
    {
        if (v->items[i].kind != JsonValue::STRING)
            return r.Fail(at + "[" + std::to_string(i) + "]", "expected a string");
        out->push_back(v->items[i].text);
    }
    return true;
}

bool ReadOptionsObject(Reader& r, const JsonValue& o, GDOptions* out)
{
    const std::string at = "options";
    if (o.kind != JsonValue::OBJECT) return r.Fail(at, "expected an object");
    // The chain stops at the first failure, leaving members already read in *out. Absent members
    // keep the defaults of GDOptions. A given "flags" replaces the whole word, so the default bits
    // 4 and 9 must be repeated to stay set.
    if (!r.Flag(o, "olderLayout", at, &out->olderLayout) || !r.Field(o, "marker", at, &out->marker) ||
        !r.Field(o, "layoutVersion", at, &out->layoutVersion) || !r.Word64(o, "flags", at, &out->flags) ||
        !r.Field(o, "storedValue", at, &out->storedValue) ||
        !r.Field(o, "windowColour", at, &out->windowColour) ||
        !r.Field(o, "colourDepth", at, &out->colourDepthCode) ||
        !r.Field(o, "resolution", at, &out->resolutionCode) ||
        !r.Field(o, "frequency", at, &out->frequencyCode) ||
        !r.Field(o, "storedWord1", at, &out->storedWord1) ||
        !r.Field(o, "storedWord2", at, &out->storedWord2) || !r.Word64(o, "unread", at, &out->unread) ||
        !r.Field(o, "storedOffset", at, &out->storedOffset) ||
        !r.Field(o, "storedFlag", at, &out->storedFlag))
        return false;
    if (const JsonValue* cs = o.Find("constants"))
    {
        if (cs->kind != JsonValue::ARRAY) return r.Fail(at + ".constants", "expected an array");
        out->constants.clear();
        for (size_t i = 0; i < cs->items.size(); ++i)
        {
            const std::string cat = at + ".constants[" + std::to_string(i) + "]";
            const JsonValue& c = cs->items[i];
            GDOptionConstant constant;
            // The name must be present, but an absent value is accepted and stays an empty text.
            if (c.kind != JsonValue::OBJECT || !c.Find("name"))
                return r.Fail(cat, "expected {\"name\", \"value\"}");
            if (!r.Text(c, "name", cat, &constant.name) || !r.Text(c, "value", cat, &constant.value))
                return false;
            out->constants.push_back(constant);
        }
    }
    return true;
}

bool ReadLanguagesObject(Reader& r, const JsonValue& l, GDLanguage* out)
{
    const std::string at = "languages";
    if (l.kind != JsonValue::OBJECT) return r.Fail(at, "expected an object");
    if (!r.Field(l, "header", at, &out->header) || !Texts(r, l, "entries", at, &out->entries)) return false;
    if (const JsonValue* ls = l.Find("languages"))
    {
        if (ls->kind != JsonValue::ARRAY) return r.Fail(at + ".languages", "expected an array");
        out->languages.clear();
        for (size_t i = 0; i < ls->items.size(); ++i)
        {
            const std::string lat = at + ".languages[" + std::to_string(i) + "]";
            const JsonValue& item = ls->items[i];
            GDLanguageRecord lang;
            if (item.kind != JsonValue::OBJECT) return r.Fail(lat, "expected an object");
            // The number of strings isn't compared with the entries here; WriteLanguages evens it
            // out.
            if (!r.Text(item, "name", lat, &lang.name) || !r.Text(item, "region", lat, &lang.region) ||
                !Texts(r, item, "strings", lat, &lang.strings))
                return false;
            out->languages.push_back(lang);
        }
    }
    return true;
}
} // namespace

bool ReadOptions(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    if (const JsonValue* o = root.Find("options"))
    {
        if (!ReadOptionsObject(r, *o, &d->options)) return false;
        // Set only after the whole object was read. An empty object is enough to request the chunk
        // with defaults, whereas null is refused as not being an object.
        d->writeOptions = true;
    }
    if (const JsonValue* l = root.Find("languages"))
    {
        if (!ReadLanguagesObject(r, *l, &d->languages)) return false;
        d->writeLanguages = true;
    }
    return true;
}
} // namespace gdj
