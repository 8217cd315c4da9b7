// The rooms chunk writer and the JSON form of rooms.
#include "tools/gamedata/GameData_Rooms.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
namespace
{
// {count, count x offsets} of records written by fn(item); patches `at` with the list's
// offset.
template <typename T, typename Fn> void RecordList(Image& img, size_t at, const std::vector<T>& items, Fn fn)
{
    // The list starts at the current end of the image, so its offset is known before anything is
    // written. An empty list still gets an offset, which leads to a count of 0, so the patched
    // word does not stay 0.
    img.Set32(at, static_cast<uint32_t>(img.Size()));
    img.U32(static_cast<uint32_t>(items.size()));
    // With the count at byte 100 and two 48-byte records, the table fills 104 to 111, the records
    // start at 112 and 160, and those two numbers go into the table.
    size_t table = img.Size();
    // The whole table is reserved before the first record, because records are appended and would
    // otherwise land between the table entries.
    for (size_t i = 0; i < items.size(); ++i)
        img.U32(0);
    for (size_t i = 0; i < items.size(); ++i)
    {
        // The entry is patched before fn runs, while the end of the image is still the record's
        // first byte. The table is kept as a byte position and not a pointer, so it stays valid as
        // the image grows and fn may itself call RecordList, as Layer does.
        img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
        fn(items[i]);
    }
}

// Twelve four-byte words in a fixed order. Room uses it for legacy tiles and Layer for asset
// tiles, so a change here alters both records.
void Tile(Image& img, const GDRoomTile& t)
{
    img.I32(t.x);
    img.I32(t.y);
    img.I32(t.source);
    img.I32(t.left);
    img.I32(t.top);
    img.I32(t.width);
    img.I32(t.height);
    img.I32(t.depth);
    img.I32(t.id);
    img.F32(t.xscale);
    img.F32(t.yscale);
    img.U32(t.colour);
}

// The header has the same nine words for every kind, and the kind written in it tells a reader how
// to take the words that follow. The switch below must therefore agree with the kind word.
void Layer(Image& img, const GDLayer& l)
{
    img.Text(l.name);
    img.I32(l.id);
    img.I32(l.kind);
    img.I32(l.depth);
    img.F32(l.xOffset);
    img.F32(l.yOffset);
    img.F32(l.hSpeed);
    img.F32(l.vSpeed);
    img.U32(l.visible ? 1 : 0);
    // Only the data of the layer's own kind is written. A layer of kind 2 that also has tiles or
    // cells filled in leaves them out of the record.
    switch (l.kind)
    {
    case 1:
    {
        const GDLayerBackground& b = l.background;
        img.U32(b.visible);
        img.U32(b.flag2);
        img.I32(b.sprite);
        img.U32(b.htiled);
        img.U32(b.vtiled);
        img.U32(b.stretch);
        img.U32(b.colour);
        img.F32(b.imageIndex);
        img.F32(b.imageSpeed);
        img.I32(b.speedType);
        break;
    }
    case 2:
        // The ids follow their count directly, without the offset table that RecordList makes,
        // because each one is a single word.
        img.U32(static_cast<uint32_t>(l.instances.size()));
        for (int32_t id : l.instances)
            img.I32(id);
        break;
    case 3:
    {
        // Both list offsets are reserved before either list is written. RecordList appends at the
        // end, so writing the tiles first would push the second offset word behind them.
        size_t lists = img.Size();
        img.U32(0);
        img.U32(0);
        RecordList(img, lists, l.tiles, [&](const GDRoomTile& t) { Tile(img, t); });
        // The second reserved word lies four bytes after the first, and the sprites land behind
        // all the tile records.
        RecordList(img, lists + 4, l.sprites,
                   [&](const GDLayerSprite& s)
                   {
                       // Eleven words make up the record, with the name taking one of them.
                       img.Text(s.name, true);
                       img.I32(s.sprite);
                       img.I32(s.x);
                       img.I32(s.y);
                       img.F32(s.xscale);
                       img.F32(s.yscale);
                       img.U32(s.colour);
                       img.F32(s.imageSpeed);
                       img.I32(s.speedType);
                       img.F32(s.imageIndex);
                       img.F32(s.angle);
                   });
        break;
    }
    case 4:
        // No cell count is written, so width times height is all that tells a reader how many
        // words follow: a 3 by 2 map needs exactly 6 cells in the list.
        img.I32(l.tileSet);
        img.I32(l.tilemapWidth);
        img.I32(l.tilemapHeight);
        for (uint32_t cell : l.cells)
            img.U32(cell);
        break;
    default:
        break;
    }
}

// Writes the fixed part of the record first, with zero words where list offsets belong, then
// appends the lists and patches those words. With ten words before them, the four list offsets sit
// at bytes 40 to 55 of the record, the physics block at 56 to 87 and the layer list offset at 88.
void Room(Image& img, const GDRoom& r, uint32_t version)
{
    img.Text(r.name);
    img.Text(r.caption, true);
    img.I32(r.width);
    img.I32(r.height);
    img.I32(r.speed);
    img.U32(r.persistent);
    img.I32(r.colour);
    img.U32(r.showColour);
    img.I32(r.creationCode);
    // Bit 2 is inverted: it is set when clearWindow is false. A default room has all three low
    // bits clear, and turning clearWindow off gives 4.
    uint32_t flags = (r.viewsEnabled ? 1u : 0u) | (r.clearDisplay ? 2u : 0u) | (r.clearWindow ? 0u : 4u);
    // The format takes the top half of the word, so only its low 16 bits survive the shift. Format
    // 2 with clearWindow off gives 0x00020004.
    flags |= static_cast<uint32_t>(r.recordFormat) << 16;
    img.U32(flags);
    // The position is kept so that each list can patch its own word later, at +0, +4, +8 and +12
    // in the order named here.
    size_t lists = img.Size(); // backgrounds, views, instances, tiles
    for (int i = 0; i < 4; ++i)
        img.U32(0);
    // Decides three things that must agree: whether the physics block is present, whether the
    // layer offset word is reserved, and whether the layer list is written.
    const bool layers = r.recordFormat >= 2;
    // A layered room gets this block even below version 6, because the layer list offset comes
    // after it. Without the block that word would move from byte 88 of the record to byte 56.
    if (version >= 6 || layers)
    {
        // Below version 6 the block only keeps the place, so physics is written as 0 whatever the
        // description says.
        img.U32(version >= 6 && r.physics ? 1 : 0);
        for (int i = 0; i < 4; ++i) // words the loader does not read
            img.U32(0);
        // The defaults for gravityY and pixelsToMetres are not zero, so without these conditions
        // an older layered room would carry 10 and 0.1 here.
        img.F32(version >= 6 ? r.gravityX : 0.0f);
        img.F32(version >= 6 ? r.gravityY : 0.0f);
        img.F32(version >= 6 ? r.pixelsToMetres : 0.0f);
    }
    // For a room without layers this position is not a reserved word but the place where the
    // background list's count goes next. It may be patched only under the same condition that
    // reserves the word below.
    size_t layerList = img.Size();
    if (layers) img.U32(0);

    // The fixed part ends here. From now on everything is appended, and earlier words change only
    // through the offsets patched by RecordList.
    RecordList(img, lists, r.backgrounds,
               [&](const GDRoomBackground& b)
               {
                   img.U32(b.visible);
                   img.U32(b.foreground);
                   img.I32(b.index);
                   img.I32(b.x);
                   img.I32(b.y);
                   img.U32(b.htiled);
                   img.U32(b.vtiled);
                   img.I32(b.hspeed);
                   img.I32(b.vspeed);
                   img.U32(b.stretch);
               });
    RecordList(img, lists + 4, r.views,
               [&](const GDRoomView& v)
               {
                   img.U32(v.visible);
                   // The order inside the braces is the order in the record: thirteen words after
                   // the visible word make the 56 bytes of a view.
                   for (int32_t w : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport,
                                     v.hborder, v.vborder, v.hspeed, v.vspeed, v.object})
                       img.I32(w);
               });
    RecordList(img, lists + 8, r.instances,
               [&](const GDRoomInstance& n)
               {
                   img.I32(n.x);
                   img.I32(n.y);
                   img.I32(n.object);
                   img.I32(n.id);
                   img.I32(n.creationCode);
                   img.F32(n.xscale);
                   img.F32(n.yscale);
                   img.F32(n.imageSpeed);
                   img.I32(n.imageIndex);
                   img.U32(n.colour);
                   img.F32(n.angle);
                   img.I32(n.preCreationCode);
               });
    RecordList(img, lists + 12, r.tiles, [&](const GDRoomTile& t) { Tile(img, t); });
    // Uses the same test as the reservation of the word. Patching it for a room without layers
    // would overwrite the count of the background list.
    if (layers) RecordList(img, layerList, r.layers, [&](const GDLayer& l) { Layer(img, l); });
}
} // namespace

void WriteRooms(Image& img, const GameDataDescription& d)
{
    // A description without rooms gets no chunk at all, as opposed to a chunk with a count of 0.
    if (d.rooms.empty()) return;
    // The lambda brings in the file version, which Room needs for the physics block and which is
    // not part of the room itself.
    WriteList(img, "ROOM", d.rooms, [&](const GDRoom& r) { Room(img, r, d.general.version); });
}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
namespace
{
// Reads an array of objects under a key, calling read(object, path, &value) for each element. A
// missing key succeeds and leaves the target as it was. On a failure the elements already read
// stay in the target, so callers must drop the whole result when this returns false.
template <typename T, typename Fn>
bool Items(Reader& r, const JsonValue& o, const char* key, const std::string& path, std::vector<T>* out,
           Fn read)
{
    const JsonValue* list = o.Find(key);
    if (!list) return true;
    const std::string at = path + "." + key;
    // Only a missing key counts as absent. A key that is there with null as its value fails here.
    if (list->kind != JsonValue::ARRAY) return r.Fail(at, "expected an array");
    // A list that is given replaces what the target held and is not added to it.
    out->clear();
    for (size_t i = 0; i < list->items.size(); ++i)
    {
        // The path grows with the nesting, so a problem in a tile is reported at a place such as
        // rooms[2].tiles[5].
        const std::string item = at + "[" + std::to_string(i) + "]";
        if (list->items[i].kind != JsonValue::OBJECT) return r.Fail(item, "expected an object");
        // A new value for each element starts from the defaults of its struct, so nothing read for
        // one element carries over to the next.
        T value;
        if (!read(list->items[i], item, &value)) return false;
        out->push_back(value);
    }
    return true;
}

// Takes a colour as a signed or an unsigned 32-bit number: -1 and 4294967295 both become
// 0xFFFFFFFF. The target changes only on success.
bool Colour(Reader& r, const JsonValue& o, const char* key, const std::string& path, uint32_t* out)
{
    // Starts from the present colour, so that writing v back keeps it if no new number was stored.
    // 64 bits are needed to hold both ends of the accepted range.
    int64_t v = *out;
    if (!r.Int(o.Find(key), path + "." + key, INT32_MIN, UINT32_MAX, &v)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// The chain stops at the first value that fails, leaving the fields before it already stored. It
// serves room tiles and layer tiles alike, as Tile does when writing.
bool ReadTile(Reader& r, const JsonValue& o, const std::string& p, GDRoomTile* t)
{
    return r.Field(o, "x", p, &t->x) && r.Field(o, "y", p, &t->y) && r.Field(o, "source", p, &t->source) &&
           r.Field(o, "left", p, &t->left) && r.Field(o, "top", p, &t->top) &&
           r.Field(o, "width", p, &t->width) && r.Field(o, "height", p, &t->height) &&
           r.Field(o, "depth", p, &t->depth) && r.Field(o, "id", p, &t->id) &&
           r.Real(o, "xscale", p, &t->xscale) && r.Real(o, "yscale", p, &t->yscale) &&
           Colour(r, o, "colour", p, &t->colour);
}

bool ReadLayer(Reader& r, const JsonValue& o, const std::string& p, GDLayer* l)
{
    // The keys of all kinds are read whatever the layer's kind is, and Layer later picks the ones
    // to write. The plain keys width and height hold the tilemap's size.
    if (!r.Text(o, "name", p, &l->name) || !r.Field(o, "id", p, &l->id) || !r.Field(o, "kind", p, &l->kind) ||
        !r.Field(o, "depth", p, &l->depth) || !r.Real(o, "xOffset", p, &l->xOffset) ||
        !r.Real(o, "yOffset", p, &l->yOffset) || !r.Real(o, "hSpeed", p, &l->hSpeed) ||
        !r.Real(o, "vSpeed", p, &l->vSpeed) || !r.Flag(o, "visible", p, &l->visible) ||
        !r.Ints(o, "instances", p, &l->instances) ||
        !Items(r, o, "tiles", p, &l->tiles,
               [&](const JsonValue& t, const std::string& at, GDRoomTile* out)
               { return ReadTile(r, t, at, out); }) ||
        !Items(r, o, "sprites", p, &l->sprites,
               [&](const JsonValue& s, const std::string& at, GDLayerSprite* out)
               {
                   return r.Text(s, "name", at, &out->name) && r.Field(s, "sprite", at, &out->sprite) &&
                          r.Field(s, "x", at, &out->x) && r.Field(s, "y", at, &out->y) &&
                          r.Real(s, "xscale", at, &out->xscale) && r.Real(s, "yscale", at, &out->yscale) &&
                          Colour(r, s, "colour", at, &out->colour) &&
                          r.Real(s, "imageSpeed", at, &out->imageSpeed) &&
                          r.Field(s, "speedType", at, &out->speedType) &&
                          r.Real(s, "imageIndex", at, &out->imageIndex) &&
                          r.Real(s, "angle", at, &out->angle);
               }) ||
        !r.Field(o, "tileSet", p, &l->tileSet) || !r.Field(o, "width", p, &l->tilemapWidth) ||
        !r.Field(o, "height", p, &l->tilemapHeight))
        return false;
    // A missing background keeps the defaults, while one that is not an object, null included, is
    // an error. It is read apart from the chain above because its values need their own path
    // prefix.
    if (const JsonValue* b = o.Find("background"))
    {
        const std::string at = p + ".background";
        GDLayerBackground& g = l->background;
        if (b->kind != JsonValue::OBJECT) return r.Fail(at, "expected an object");
        if (!r.Flag(*b, "visible", at, &g.visible) || !r.Flag(*b, "flag2", at, &g.flag2) ||
            !r.Field(*b, "sprite", at, &g.sprite) || !r.Flag(*b, "htiled", at, &g.htiled) ||
            !r.Flag(*b, "vtiled", at, &g.vtiled) || !r.Flag(*b, "stretch", at, &g.stretch) ||
            !Colour(r, *b, "colour", at, &g.colour) || !r.Real(*b, "imageIndex", at, &g.imageIndex) ||
            !r.Real(*b, "imageSpeed", at, &g.imageSpeed) || !r.Field(*b, "speedType", at, &g.speedType))
            return false;
    }
    // Cells are unsigned words, so they are read one by one with the same wide range as Colour.
    // Both 2147483649 and -2147483647 give 0x80000001.
    if (const JsonValue* cells = o.Find("cells"))
    {
        if (cells->kind != JsonValue::ARRAY) return r.Fail(p + ".cells", "expected an array");
        for (size_t i = 0; i < cells->items.size(); ++i)
        {
            int64_t v = 0;
            if (!r.Int(&cells->items[i], p + ".cells[" + std::to_string(i) + "]", INT32_MIN, UINT32_MAX, &v))
                return false;
            // Appends without clearing first, which works because Items hands over a new layer for
            // each element.
            l->cells.push_back(static_cast<uint32_t>(v));
        }
    }
    return true;
}

// One chain of conditions, so reading ends at the first failure, and with several bad values the
// order here decides which is met first. Layers are read whatever recordFormat says, but Room
// writes them only from format 2 up.
bool ReadRoom(Reader& r, const JsonValue& o, const std::string& p, GDRoom* room)
{
    return r.Text(o, "name", p, &room->name) && r.Text(o, "caption", p, &room->caption) &&
           r.Field(o, "width", p, &room->width) && r.Field(o, "height", p, &room->height) &&
           r.Field(o, "speed", p, &room->speed) && r.Flag(o, "persistent", p, &room->persistent) &&
           r.Field(o, "colour", p, &room->colour) && r.Flag(o, "showColour", p, &room->showColour) &&
           r.Field(o, "creationCode", p, &room->creationCode) &&
           r.Flag(o, "viewsEnabled", p, &room->viewsEnabled) &&
           r.Flag(o, "clearDisplay", p, &room->clearDisplay) &&
           r.Flag(o, "clearWindow", p, &room->clearWindow) &&
           r.Field(o, "recordFormat", p, &room->recordFormat) && r.Flag(o, "physics", p, &room->physics) &&
           r.Real(o, "gravityX", p, &room->gravityX) && r.Real(o, "gravityY", p, &room->gravityY) &&
           r.Real(o, "pixelsToMetres", p, &room->pixelsToMetres) &&
           Items(r, o, "backgrounds", p, &room->backgrounds,
                 [&](const JsonValue& b, const std::string& at, GDRoomBackground* out)
                 {
                     return r.Flag(b, "visible", at, &out->visible) &&
                            r.Flag(b, "foreground", at, &out->foreground) &&
                            r.Field(b, "index", at, &out->index) && r.Field(b, "x", at, &out->x) &&
                            r.Field(b, "y", at, &out->y) && r.Flag(b, "htiled", at, &out->htiled) &&
                            r.Flag(b, "vtiled", at, &out->vtiled) && r.Field(b, "hspeed", at, &out->hspeed) &&
                            r.Field(b, "vspeed", at, &out->vspeed) && r.Flag(b, "stretch", at, &out->stretch);
                 }) &&
           Items(r, o, "views", p, &room->views,
                 [&](const JsonValue& v, const std::string& at, GDRoomView* out)
                 {
                     return r.Flag(v, "visible", at, &out->visible) && r.Field(v, "xview", at, &out->xview) &&
                            r.Field(v, "yview", at, &out->yview) && r.Field(v, "wview", at, &out->wview) &&
                            r.Field(v, "hview", at, &out->hview) && r.Field(v, "xport", at, &out->xport) &&
                            r.Field(v, "yport", at, &out->yport) && r.Field(v, "wport", at, &out->wport) &&
                            r.Field(v, "hport", at, &out->hport) &&
                            r.Field(v, "hborder", at, &out->hborder) &&
                            r.Field(v, "vborder", at, &out->vborder) &&
                            r.Field(v, "hspeed", at, &out->hspeed) &&
                            r.Field(v, "vspeed", at, &out->vspeed) && r.Field(v, "object", at, &out->object);
                 }) &&
           Items(r, o, "instances", p, &room->instances,
                 [&](const JsonValue& n, const std::string& at, GDRoomInstance* out)
                 {
                     return r.Field(n, "x", at, &out->x) && r.Field(n, "y", at, &out->y) &&
                            r.Field(n, "object", at, &out->object) && r.Field(n, "id", at, &out->id) &&
                            r.Field(n, "creationCode", at, &out->creationCode) &&
                            r.Real(n, "xscale", at, &out->xscale) && r.Real(n, "yscale", at, &out->yscale) &&
                            r.Real(n, "imageSpeed", at, &out->imageSpeed) &&
                            r.Field(n, "imageIndex", at, &out->imageIndex) &&
                            Colour(r, n, "colour", at, &out->colour) && r.Real(n, "angle", at, &out->angle) &&
                            r.Field(n, "preCreationCode", at, &out->preCreationCode);
                 }) &&
           Items(r, o, "tiles", p, &room->tiles,
                 [&](const JsonValue& t, const std::string& at, GDRoomTile* out)
                 { return ReadTile(r, t, at, out); }) &&
           Items(r, o, "layers", p, &room->layers,
                 [&](const JsonValue& l, const std::string& at, GDLayer* out)
                 { return ReadLayer(r, l, at, out); });
}
} // namespace

bool ReadRooms(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    // A null result can mean a missing key or a failure, so the error text is tested first.
    // Swapping the two checks below would turn a failed read into success.
    const JsonValue* rooms = r.List(root, "rooms");
    if (!r.error.empty()) return false;
    if (!rooms) return true;
    for (size_t i = 0; i < rooms->items.size(); ++i)
    {
        const std::string at = "rooms[" + std::to_string(i) + "]";
        const JsonValue& o = rooms->items[i];
        GDRoom room;
        // A null entry still takes a place in the list, so later rooms keep their index: in [A,
        // null, B], B is room 2.
        if (o.kind == JsonValue::NUL)
            room.present = false;
        else if (o.kind != JsonValue::OBJECT)
            return r.Fail(at, "expected an object or null");
        else if (!ReadRoom(r, o, at, &room))
            return false;
        // Reached only by rooms read in full or marked absent. When a later room fails, the
        // earlier ones remain in the description.
        d->rooms.push_back(room);
    }
    return true;
}
} // namespace gdj
