// The game-data writer: builds a game-data image from a description.
#include "tools/gamedata/GameData_Writer.h"

#include "tools/gamedata/GameData_Image.h"

#include <cstdio>
#include <cstring>
#include <map>

using gdw::Image;
using gdw::WriteList;

namespace
{
// The last instance id the file uses: the given counter or a room instance's id above it.
uint32_t LastInstanceId(const GameDataDescription& d)
{
    uint32_t last = d.general.instanceIdCounter;
    for (const GDRoom& room : d.rooms)
        for (const GDRoomInstance& instance : room.instances)
            if (instance.id > 0 && static_cast<uint32_t>(instance.id) > last) last = static_cast<uint32_t>(instance.id);
    return last;
}

// The last tile id the file uses: the given counter or a room or layer tile's id above it.
uint32_t LastTileId(const GameDataDescription& d)
{
    uint32_t last = d.general.tileIdCounter;
    auto take = [&last](const std::vector<GDRoomTile>& tiles) {
        for (const GDRoomTile& tile : tiles)
            if (tile.id > 0 && static_cast<uint32_t>(tile.id) > last) last = static_cast<uint32_t>(tile.id);
    };
    for (const GDRoom& room : d.rooms)
    {
        take(room.tiles);
        for (const GDLayer& layer : room.layers)
            take(layer.tiles);
    }
    return last;
}

void WriteGeneral(Image& img, const GDGeneralInfo& g, uint32_t instanceIdCounter, uint32_t tileIdCounter)
{
    size_t chunk = img.BeginChunk(g.tag);
    size_t start = img.Size();
    const uint32_t v = g.version;
    img.U8(g.noDebugger);
    img.U8(g.version);
    img.U16(0);
    img.Text(g.fileName);
    img.Text(g.configName);
    img.U32(instanceIdCounter);
    img.U32(tileIdCounter);
    img.U32(g.gameId);
    for (uint8_t b : g.identifier)
        img.U8(b);
    img.Text(g.projectName);
    img.U32(g.major);
    img.U32(g.minor);
    img.U32(g.release);
    img.U32(g.build);
    // Older versions keep the room order inside the fixed block; later fields fill up to it.
    auto pad = [&](size_t relative) {
        while (img.Size() - start < relative)
            img.U8(0);
    };
    auto order = [&](size_t countAt) {
        pad(countAt);
        img.U32(static_cast<uint32_t>(g.roomOrder.size()));
        for (int32_t r : g.roomOrder)
            img.I32(r);
    };
    if (v < 8)
    {
        // Count at 36 and list at 40 overlap the fields above: rewrite them in place; a
        // room list takes the place of the project name.
        size_t at = start + 36;
        if (!g.roomOrder.empty())
            std::erase_if(img.texts, [&](const auto& t) { return t.first == start + 40; });
        while (img.Size() < at + 4 + 4 * g.roomOrder.size())
            img.U8(0);
        img.Set32(at, static_cast<uint32_t>(g.roomOrder.size()));
        for (size_t i = 0; i < g.roomOrder.size(); ++i)
            img.Set32(at + 4 + 4 * i, static_cast<uint32_t>(g.roomOrder[i]));
        img.EndChunk(chunk);
        return;
    }
    pad(60);
    img.U32(g.width);
    img.U32(g.height);
    img.U32(g.flags);
    pad(100);
    // Each later version adds one field; the room order follows the last field it has.
    auto endsAt = [&](bool last, size_t orderAt) {
        if (!last) return false;
        order(orderAt);
        img.EndChunk(chunk);
        return true;
    };
    if (endsAt(v <= 9, 100)) return;
    img.Text(g.displayName, true);
    if (endsAt(v == 10, 104)) return;
    img.Split64(g.value104);
    if (endsAt(v == 11, 112)) return;
    img.Split64(g.optionMask);
    if (endsAt(v == 12, 120)) return;
    img.U32(g.steamAppId);
    if (endsAt(v == 13, 124)) return;
    img.U32(g.value124);
    order(128);
    for (int i = 0; i < 10; ++i)
        img.U32(0);
    img.F32(g.gameSpeed);
    img.EndChunk(chunk);
}

// Where each code entry's words start in the image (filled by the code chunk).
struct CodeLayout
{
    std::vector<size_t> wordsAt;
};

// The entry whose words code c runs: another entry when c shares its code, else c itself.
const GDCode& SharedOwner(const GameDataDescription& d, const GDCode& c)
{
    if (c.sharesCodeOf < 0 || static_cast<size_t>(c.sharesCodeOf) >= d.codes.size() || c.sharedOffset == 0)
        return c;
    const GDCode& owner = d.codes[static_cast<size_t>(c.sharesCodeOf)];
    return owner.sharesCodeOf >= 0 ? c : owner; // one level of sharing only
}

void WriteCode(Image& img, const GameDataDescription& d, CodeLayout& layout)
{
    const bool newer = d.general.version >= 15;
    size_t chunk = img.BeginChunk("CODE");
    img.U32(static_cast<uint32_t>(d.codes.size()));
    size_t table = img.Size();
    for (size_t i = 0; i < d.codes.size(); ++i)
        img.U32(0);
    layout.wordsAt.assign(d.codes.size(), 0);
    if (newer)
    {
        std::vector<size_t> entries;
        for (size_t i = 0; i < d.codes.size(); ++i)
        {
            const GDCode& c = d.codes[i];
            img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
            entries.push_back(img.Size());
            const GDCode& owner = SharedOwner(d, c);
            img.Text(c.name);
            img.U32(static_cast<uint32_t>(owner.words.size() * 4));
            img.U16(c.locals);
            img.U16(c.arguments);
            img.U32(0); // self-relative offset of the code, patched below
            img.U32(&owner != &c ? c.sharedOffset : 0);
        }
        for (size_t i = 0; i < d.codes.size(); ++i)
        {
            if (&SharedOwner(d, d.codes[i]) != &d.codes[i]) continue;
            layout.wordsAt[i] = img.Size();
            img.Set32(entries[i] + 12, static_cast<uint32_t>(img.Size() - (entries[i] + 12)));
            for (uint32_t w : d.codes[i].words)
                img.U32(w);
        }
        // Entries that share another entry's code point at its words.
        for (size_t i = 0; i < d.codes.size(); ++i)
        {
            const GDCode& owner = SharedOwner(d, d.codes[i]);
            if (&owner == &d.codes[i]) continue;
            size_t at = layout.wordsAt[static_cast<size_t>(&owner - d.codes.data())];
            layout.wordsAt[i] = at;
            img.Set32(entries[i] + 12, static_cast<uint32_t>(at - (entries[i] + 12)));
        }
    }
    else
    {
        for (size_t i = 0; i < d.codes.size(); ++i)
        {
            const GDCode& c = d.codes[i];
            img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
            img.Text(c.name);
            img.U32(static_cast<uint32_t>(c.words.size() * 4));
            layout.wordsAt[i] = img.Size();
            for (uint32_t w : c.words)
                img.U32(w);
        }
    }
    img.EndChunk(chunk);
}

// Absolute offset of a place's instruction word (0 when it names nothing).
size_t PlaceOffset(const GameDataDescription& d, const CodeLayout& layout, const GDPlace& p)
{
    if (p.code < 0 || static_cast<size_t>(p.code) >= d.codes.size()) return 0;
    if (p.word < 0 || static_cast<size_t>(p.word) + 1 >= d.codes[p.code].words.size()) return 0;
    return layout.wordsAt[p.code] + 4 * static_cast<size_t>(p.word);
}

// Writes the chain of places through their operand words; returns the first place's offset.
uint32_t Chain(Image& img, const GameDataDescription& d, const CodeLayout& layout,
               const std::vector<GDPlace>& places, uint32_t keepMask, uint32_t distanceMask)
{
    uint32_t first = 0;
    for (size_t i = 0; i < places.size(); ++i)
    {
        size_t at = PlaceOffset(d, layout, places[i]);
        if (at == 0) continue;
        if (first == 0) first = static_cast<uint32_t>(at);
        size_t next = i + 1 < places.size() ? PlaceOffset(d, layout, places[i + 1]) : at;
        uint32_t distance = static_cast<uint32_t>(static_cast<int64_t>(next) - static_cast<int64_t>(at));
        uint32_t old = img.Get32(at + 4);
        img.Set32(at + 4, (old & keepMask) | (distance & distanceMask));
    }
    return first;
}

void WriteFunctions(Image& img, const GameDataDescription& d, const CodeLayout& layout)
{
    const bool newer = d.general.version >= 15;
    size_t chunk = img.BeginChunk("FUNC");
    if (newer) img.U32(static_cast<uint32_t>(d.functions.size()));
    for (const GDFunction& f : d.functions)
    {
        img.Text(f.name);
        img.U32(static_cast<uint32_t>(f.places.size()));
        img.U32(Chain(img, d, layout, f.places, 0, ~0u));
    }
    if (newer)
    {
        img.U32(static_cast<uint32_t>(d.codeLocals.size()));
        for (const GDLocals& l : d.codeLocals)
        {
            img.U32(static_cast<uint32_t>(l.locals.size()));
            img.Text(l.codeName);
            for (const auto& [index, name] : l.locals)
            {
                img.I32(index);
                img.Text(name);
            }
        }
    }
    img.EndChunk(chunk);
}

void WriteVariables(Image& img, const GameDataDescription& d, const CodeLayout& layout)
{
    const bool newer = d.general.version >= 15;
    size_t chunk = img.BeginChunk("VARI");
    if (newer)
    {
        img.U32(d.globalCount);
        img.U32(d.instanceCount);
        img.U32(d.localCount);
        for (const GDVariable& v : d.variables)
        {
            img.Text(v.name);
            img.I32(v.scope);
            img.I32(v.id);
            img.U32(static_cast<uint32_t>(v.places.size()));
            img.U32(Chain(img, d, layout, v.places, 0xF0000000u, 0x0FFFFFFFu));
        }
    }
    else
    {
        for (const GDVariable& v : d.variables)
        {
            img.Text(v.name);
            img.U32(static_cast<uint32_t>(v.places.size()));
            img.U32(Chain(img, d, layout, v.places, 0xF0000000u, 0x1FFFFFFFu));
        }
    }
    img.EndChunk(chunk);
}

// An event record {subtype, action count, action offsets}; each action {code index}.
// Returns the record's offset.
uint32_t WriteEventRecord(Image& img, int32_t subtype, const std::vector<int32_t>& actions)
{
    uint32_t at = static_cast<uint32_t>(img.Size());
    img.I32(subtype);
    img.U32(static_cast<uint32_t>(actions.size()));
    size_t table = img.Size();
    for (size_t i = 0; i < actions.size(); ++i)
        img.U32(0);
    for (size_t i = 0; i < actions.size(); ++i)
    {
        img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
        img.I32(actions[i]);
    }
    return at;
}

void WriteObject(Image& img, const GDObject& o, uint32_t version)
{
    img.Text(o.name);
    img.I32(o.sprite);
    img.U32(o.visible);
    img.U32(o.solid);
    img.I32(o.depth);
    img.U32(o.persistent);
    img.I32(o.parent);
    img.I32(o.mask);
    if (version >= 6)
    {
        const GDPhysics& p = o.physics;
        img.U32(p.enabled);
        img.U32(p.sensor);
        img.I32(p.shape);
        img.F32(p.density);
        img.F32(p.restitution);
        img.I32(p.group);
        img.F32(p.linearDamping);
        img.F32(p.angularDamping);
        img.U32(static_cast<uint32_t>(p.vertices.size() / 2));
        if (version >= 9)
        {
            img.F32(p.friction);
            img.U32(p.awake);
            img.U32(p.kinematic);
        }
        for (size_t i = 0; i + 1 < p.vertices.size(); i += 2)
        {
            img.F32(p.vertices[i]);
            img.F32(p.vertices[i + 1]);
        }
    }
    // Event table: one list per event type up to the highest type used.
    int32_t types = 0;
    for (const GDEvent& e : o.events)
        if (e.type >= 0 && e.type + 1 > types) types = e.type + 1;
    img.U32(static_cast<uint32_t>(types));
    size_t table = img.Size();
    for (int32_t t = 0; t < types; ++t)
        img.U32(0);
    for (int32_t t = 0; t < types; ++t)
    {
        std::vector<const GDEvent*> ofType;
        for (const GDEvent& e : o.events)
            if (e.type == t) ofType.push_back(&e);
        if (ofType.empty()) continue; // offset 0: no events of this type
        img.Set32(table + 4 * static_cast<size_t>(t), static_cast<uint32_t>(img.Size()));
        img.U32(static_cast<uint32_t>(ofType.size()));
        size_t list = img.Size();
        for (size_t i = 0; i < ofType.size(); ++i)
            img.U32(0);
        for (size_t i = 0; i < ofType.size(); ++i)
            img.Set32(list + 4 * i, WriteEventRecord(img, ofType[i]->subtype, ofType[i]->actions));
    }
}

void WriteTimeline(Image& img, const GDTimeline& t)
{
    img.Text(t.name);
    img.U32(static_cast<uint32_t>(t.moments.size()));
    size_t pairs = img.Size();
    for (size_t i = 0; i < t.moments.size(); ++i)
    {
        img.I32(t.moments[i].time);
        img.U32(0);
    }
    for (size_t i = 0; i < t.moments.size(); ++i)
        img.Set32(pairs + 8 * i + 4, WriteEventRecord(img, t.moments[i].time, t.moments[i].actions));
}

// A given chunk: its bytes, or a count, the record offsets and the records (each from a
// word boundary).
void WriteRawChunk(Image& img, const GDChunk& c)
{
    size_t chunk = img.BeginChunk(c.tag);
    if (c.recordList)
    {
        img.U32(static_cast<uint32_t>(c.records.size()));
        size_t table = img.Size();
        for (size_t i = 0; i < c.records.size(); ++i)
            img.U32(0);
        for (size_t i = 0; i < c.records.size(); ++i)
        {
            img.Pad();
            img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
            for (uint8_t b : c.records[i])
                img.U8(b);
        }
    }
    else
    {
        for (uint8_t b : c.data)
            img.U8(b);
    }
    img.EndChunk(chunk);
}

void WriteIndexList(Image& img, const char* tag, const std::vector<int32_t>& list)
{
    size_t chunk = img.BeginChunk(tag);
    img.U32(static_cast<uint32_t>(list.size()));
    for (int32_t i : list)
        img.I32(i);
    img.EndChunk(chunk);
}

// The string chunk: every text once, {length, bytes, 0}, and the deferred offsets patched.
void WriteStrings(Image& img, const std::vector<std::string>& leading, const std::vector<std::string>& extra)
{
    std::map<std::string, uint32_t> placed;
    std::vector<std::string> order;
    for (const std::string& text : leading)
        if (placed.emplace(text, 0).second) order.push_back(text);
    for (const auto& [at, text] : img.texts)
        if (placed.emplace(text, 0).second) order.push_back(text);
    for (const std::string& text : extra)
        if (placed.emplace(text, 0).second) order.push_back(text);
    size_t chunk = img.BeginChunk("STRG");
    img.U32(static_cast<uint32_t>(order.size()));
    size_t table = img.Size();
    for (size_t i = 0; i < order.size(); ++i)
        img.U32(0);
    for (size_t i = 0; i < order.size(); ++i)
    {
        img.Pad();
        // The table names the record (its length word); texts elsewhere name the text.
        img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
        img.U32(static_cast<uint32_t>(order[i].size()));
        placed[order[i]] = static_cast<uint32_t>(img.Size());
        for (char c : order[i])
            img.U8(static_cast<uint8_t>(c));
        img.U8(0);
    }
    img.Pad();
    img.EndChunk(chunk);
    for (const auto& [at, text] : img.texts)
        img.Set32(at, placed[text]);
}
} // namespace

std::vector<uint8_t> GameData_Write(const GameDataDescription& d)
{
    Image img;
    img.U8('F');
    img.U8('O');
    img.U8('R');
    img.U8('M');
    img.U32(0);
    const uint32_t version = d.general.version;
    WriteGeneral(img, d.general, LastInstanceId(d), LastTileId(d));
    gdw::WriteOptions(img, d);
    gdw::WriteLanguages(img, d);
    gdw::WriteExtensions(img, d);
    gdw::WriteSounds(img, d);
    gdw::WriteAudioGroups(img, d);
    gdw::WriteSprites(img, d);
    gdw::WriteBackgrounds(img, d);
    gdw::WritePaths(img, d);
    // Scripts come before the code's function list: the loader resolves the names in "FUNC"
    // (built-ins, extensions and scripts) in file order.
    if (!d.scripts.empty())
        WriteList(img, "SCPT", d.scripts, [&](const GDScript& s) {
            img.Text(s.name);
            img.I32(s.codeIndex);
        });
    CodeLayout layout;
    if (d.writeCode || !d.codes.empty()) WriteCode(img, d, layout);
    if (d.writeFunctions || !d.functions.empty() || !d.codeLocals.empty()) WriteFunctions(img, d, layout);
    if (d.writeVariables || !d.variables.empty()) WriteVariables(img, d, layout);
    gdw::WriteShaders(img, d);
    gdw::WriteFonts(img, d);
    if (!d.timelines.empty()) WriteList(img, "TMLN", d.timelines, [&](const GDTimeline& t) { WriteTimeline(img, t); });
    if (!d.objects.empty())
        WriteList(img, "OBJT", d.objects, [&](const GDObject& o) { WriteObject(img, o, version); });
    gdw::WriteRooms(img, d);
    if (!d.globalInit.empty()) WriteIndexList(img, "GLOB", d.globalInit);
    if (!d.gameEnd.empty()) WriteIndexList(img, "GMEN", d.gameEnd);
    for (const GDChunk& c : d.chunks)
        WriteRawChunk(img, c);
    gdw::WriteAudio(img, d);
    gdw::WriteTexturePages(img, d);
    WriteStrings(img, d.codeStrings, d.strings);
    img.Set32(4, static_cast<uint32_t>(img.Size() - 8));
    return std::move(img.bytes);
}

std::vector<uint8_t> GameData_Container(const std::vector<GDChunk>& chunks)
{
    Image img;
    for (char c : std::string("FORM"))
        img.U8(static_cast<uint8_t>(c));
    img.U32(0);
    for (const GDChunk& c : chunks)
        WriteRawChunk(img, c);
    img.Set32(4, static_cast<uint32_t>(img.Size() - 8));
    return std::move(img.bytes);
}

std::vector<uint8_t> GameData_WriteDebugInfo(const std::vector<GDDebugCode>& codes)
{
    Image img;
    for (char c : std::string("FORM"))
        img.U8(static_cast<uint8_t>(c));
    img.U32(0);
    size_t chunk = img.BeginChunk("DBGI");
    img.U32(static_cast<uint32_t>(codes.size()));
    size_t table = img.Size();
    for (size_t i = 0; i < codes.size(); ++i)
        img.U32(0);
    std::vector<size_t> textAt(codes.size());
    for (size_t i = 0; i < codes.size(); ++i)
    {
        img.Pad();
        img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
        textAt[i] = img.Size();
        img.U32(0);
        img.U32(static_cast<uint32_t>(codes[i].positions.size() * 2));
        for (const auto& [code, text] : codes[i].positions)
        {
            img.I32(code);
            img.I32(text);
        }
    }
    for (size_t i = 0; i < codes.size(); ++i)
    {
        if (codes[i].sourceText.empty()) continue;
        img.Set32(textAt[i], static_cast<uint32_t>(img.Size()));
        for (char c : codes[i].sourceText)
            img.U8(static_cast<uint8_t>(c));
        img.U8(0);
    }
    img.Pad();
    img.EndChunk(chunk);
    img.Set32(4, static_cast<uint32_t>(img.Size() - 8));
    return std::move(img.bytes);
}

namespace
{
bool WriteBytes(const std::vector<uint8_t>& bytes, const std::string& path, std::string* error)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        if (error) *error = "cannot create " + path;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (std::fclose(file) == 0) && ok;
    if (!ok && error) *error = "cannot write " + path;
    return ok;
}
} // namespace

bool GameData_WriteFile(const GameDataDescription& description, const std::string& path, std::string* error)
{
    if (!WriteBytes(GameData_Write(description), path, error)) return false;
    size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (size_t k = 1; k < description.groupAudio.size(); ++k)
        if (!description.groupAudio[k].empty() &&
            !WriteBytes(GameData_WriteAudioGroup(description.groupAudio[k]),
                        folder + "audiogroup" + std::to_string(k) + ".dat", error))
            return false;
    if (description.debugCodes.empty()) return true;
    // The side file replaces the game file's extension.
    size_t dot = path.find_last_of('.');
    std::string side = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot)
                                                                                                : path) +
                       ".tbdebug";
    return WriteBytes(GameData_WriteDebugInfo(description.debugCodes), side, error);
}
