// The game-data fuzz target's seed corpus: well-formed descriptions written by the writer, and
// damaged copies of them with one field changed through the chunk and record tables.
#include "tools/gamedata/GameData_FuzzCorpus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "tools/gamedata/GameData_Writer.h"

namespace
{
using Bytes = std::vector<uint8_t>;

uint32_t Get32(const Bytes& b, size_t at)
{
    if (at + 4 > b.size()) throw std::out_of_range("corpus: read past the image");
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    if (at + 4 > b.size()) throw std::out_of_range("corpus: write past the image");
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put16(Bytes& b, size_t at, uint16_t v)
{
    if (at + 2 > b.size()) throw std::out_of_range("corpus: write past the image");
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The offset of the nth chunk tagged `tag` (its tag word; the data starts 8 bytes later).
size_t Chunk(const Bytes& b, const char* tag, int nth = 0)
{
    for (size_t at = 8; at + 8 <= b.size(); at += 8 + Get32(b, at + 4))
        if (std::memcmp(&b[at], tag, 4) == 0 && nth-- == 0) return at;
    throw std::runtime_error(std::string("corpus: no chunk ") + tag);
}

// The file offset of record `index` of a chunk that is a list of records.
size_t Record(const Bytes& b, const char* tag, uint32_t index)
{
    const size_t data = Chunk(b, tag) + 8;
    if (index >= Get32(b, data)) throw std::out_of_range("corpus: no such record");
    return Get32(b, data + 4 + 4 * index);
}

// Cuts the image to `size` bytes and makes the container's size word agree, so the loader
// meets the cut inside a chunk rather than at the container check.
Bytes Cut(Bytes b, size_t size)
{
    b.resize(size);
    Put32(b, 4, static_cast<uint32_t>(size - 8));
    return b;
}

GDCode Named(const std::string& name)
{
    GDCode c;
    c.name = name;
    return c;
}

// The names the fuzz target's compiled table holds.
std::vector<GDCode> CompiledCodes(int count = 8)
{
    std::vector<GDCode> codes;
    for (int i = 0; i < count; ++i)
        codes.push_back(Named("fz_" + std::to_string(i)));
    return codes;
}

GDEvent Event(int32_t type, int32_t subtype, std::vector<int32_t> actions)
{
    GDEvent e;
    e.type = type;
    e.subtype = subtype;
    e.actions = std::move(actions);
    return e;
}

// Compiled code of one format version: eight named code bodies, scripts, a timeline, a
// parent and a child object with physics and events, global initialisation and game end.
GameDataDescription Compiled(uint8_t version)
{
    GameDataDescription d;
    d.general.version = version;
    d.general.roomOrder = {0, 1};
    d.codes = CompiledCodes();
    GDScript absentScript;
    absentScript.present = false;
    d.scripts = {{true, "s_a", 5}, absentScript, {true, "s_a", 6}};
    GDTimeline timeline;
    timeline.name = "t_a";
    timeline.moments = {{0, {1}}, {5, {2}}};
    GDTimeline absentTimeline;
    absentTimeline.present = false;
    d.timelines = {timeline, absentTimeline};
    GDObject parent;
    parent.name = "o_p";
    parent.events = {Event(0, 0, {1}), Event(3, 0, {2}), Event(4, 1, {3})};
    GDObject absentObject;
    absentObject.present = false;
    GDObject child;
    child.name = "o_c";
    child.parent = 0;
    child.physics.enabled = true;
    child.physics.vertices = {1, 2, 3, 4};
    child.events = {Event(7, 10, {}), Event(8, 0, {4})};
    d.objects = {parent, absentObject, child};
    d.globalInit = {7};
    d.gameEnd = {0};
    return d;
}

// Bytecode of format version 15 (or 14): two code bodies whose instructions call a function
// and read an instance and a global variable, a script and an object running code 0.
GameDataDescription Bytecode(uint8_t version)
{
    GameDataDescription d;
    d.general.version = version;
    GDCode first = Named("b_0");
    first.words = {1, 0, 2, 0, 3, 0};
    first.locals = 1;
    GDCode second = Named("b_1");
    second.words = {4, 0};
    second.arguments = 2;
    d.codes = {first, second};
    d.functions = {{"script_execute", {{0, 0}, {0, 2}}}};
    d.writeVariables = true;
    GDVariable instanceVar;
    instanceVar.name = "v_x";
    instanceVar.places = {{0, 4}, {1, 0}};
    GDVariable globalVar;
    globalVar.name = "v_g";
    globalVar.scope = -5;
    d.variables = {instanceVar, globalVar};
    if (version >= 15)
    {
        d.codeLocals = {{"b_0", {{0, "i"}}}};
        d.globalCount = 2;
        d.instanceCount = 2;
        d.localCount = 1;
    }
    d.scripts = {{true, "bs", 1}};
    GDObject o;
    o.name = "o";
    o.events = {Event(0, 0, {0})};
    d.objects = {o};
    return d;
}

GDPageEntry Entry(int16_t x, int16_t y, int16_t w, int16_t h, int16_t tx, int16_t ty, int16_t tw, int16_t th,
                  int16_t uw, int16_t uh)
{
    GDPageEntry e;
    e.sourceX = x;
    e.sourceY = y;
    e.sourceWidth = w;
    e.sourceHeight = h;
    e.targetX = tx;
    e.targetY = ty;
    e.targetWidth = tw;
    e.targetHeight = th;
    e.untrimmedWidth = uw;
    e.untrimmedHeight = uh;
    return e;
}

// Backgrounds (a tile set, none, a nameless older record, a plain one) and paths (a closed
// square and an open smooth curve) on one texture page.
GameDataDescription PathsBackgrounds(uint32_t major, uint8_t version)
{
    GameDataDescription d;
    d.general.version = version;
    d.general.major = major;
    GDBackground tiles;
    tiles.name = "b_tiles";
    tiles.transparent = true;
    tiles.pageEntry = 0;
    tiles.tileWidth = tiles.tileHeight = 8;
    tiles.tileColumns = 2;
    tiles.framesPerTile = 2;
    tiles.tileCount = 2;
    tiles.frameTime = 100000;
    tiles.tileIds = {0, 1, 2, 3};
    GDBackground absent;
    absent.present = false;
    GDBackground older;
    older.pageEntry = 1;
    older.format = 1;
    GDBackground still;
    still.name = "b_still";
    still.tileWidth = still.tileHeight = 4;
    d.backgrounds = {tiles, absent, older, still};
    GDPath square;
    square.name = "p_square";
    square.points = {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}};
    GDPath absentPath;
    absentPath.present = false;
    GDPath curve;
    curve.name = "p_curve";
    curve.kind = 1;
    curve.closed = false;
    curve.precision = 8;
    curve.points = {{0, 0, 100}, {100, 0, 50}, {100, 100, 0}};
    d.paths = {square, absentPath, curve};
    d.pageEntries = {Entry(0, 0, 16, 16, 0, 0, 16, 16, 16, 16), Entry(2, 2, 8, 8, 1, 1, 8, 8, 10, 10)};
    if (major >= 2) d.textures = {GDTexture{0, 0, {0, 0, 0, 0}}};
    return d;
}

// One package with one library file of two functions, one of them with 20 arguments.
GameDataDescription Extensions()
{
    GameDataDescription d;
    GDExtensionFunction buy;
    buy.name = "shop_buy";
    buy.id = 1;
    buy.externalName = "buy";
    buy.argumentTypes = {1, 2};
    GDExtensionFunction wide;
    wide.name = "shop_wide";
    wide.id = 2;
    wide.callConvention = 11;
    wide.resultType = 1;
    wide.externalName = "wide";
    wide.argumentTypes.assign(20, 2);
    GDExtensionFile file;
    file.fileName = "libshop.so";
    file.finaliseName = "shop_final";
    file.initialiseName = "shop_init";
    file.functions = {buy, wide};
    GDExtension package;
    package.name = "Shop";
    package.secondText = "a";
    package.thirdText = "b";
    package.files = {file};
    GDExtension absent;
    absent.present = false;
    d.extensions = {package, absent};
    return d;
}

GDGlyph Glyph(uint16_t code, int16_t x, int16_t w, int16_t h, int16_t shift, int16_t offset,
              std::vector<std::pair<int16_t, int16_t>> kerning = {})
{
    GDGlyph g;
    g.code = code;
    g.x = x;
    g.w = w;
    g.h = h;
    g.shift = shift;
    g.offset = offset;
    g.kerning = std::move(kerning);
    return g;
}

// Format 17: a fractional size, charset and antialiasing, an ascender offset, kerning pairs
// and a code above the Latin range, over a sprite's page entry.
GameDataDescription FontsCurrent()
{
    GameDataDescription d;
    d.general.version = 17;
    GDSprite sprite;
    sprite.name = "spr_font";
    sprite.width = 4;
    sprite.height = 8;
    sprite.frames = {0, 0, 0};
    d.sprites = {sprite};
    GDFont font;
    font.name = "fnt_a";
    font.fontName = "Sans";
    font.size = 10.5f;
    font.charset = 1;
    font.antialias = 2;
    font.pageEntry = 0;
    font.ascenderOffset = 2;
    font.glyphs = {Glyph(32, 0, 3, 8, 4, 0), Glyph(65, 4, 5, 9, 6, -1, {{86, -1}, {89, -2}}),
                   Glyph(0x25AF, 10, 5, 9, 6, 0)};
    GDFont absent;
    absent.present = false;
    d.fonts = {font, absent};
    d.pageEntries = {Entry(0, 0, 32, 16, 0, 0, 32, 16, 32, 16)};
    d.textures = {GDTexture{0, 0, {0, 0, 0, 0}}};
    return d;
}

// Format 15 of data of major version 1: a whole size, bold, no page entry.
GameDataDescription FontsOlder()
{
    GameDataDescription d;
    d.general.major = 1;
    GDFont font;
    font.name = "fnt_old";
    font.fontName = "Mono";
    font.size = 8;
    font.bold = true;
    font.first = 48;
    font.last = 57;
    font.glyphs = {Glyph(48, 0, 4, 6, 5, 0), Glyph(49, 4, 2, 6, 5, 0)};
    d.fonts = {font};
    return d;
}

// The current options layout with five constants, and a language table of two languages.
GameDataDescription OptionsCurrent()
{
    GameDataDescription d;
    d.writeOptions = true;
    d.options.flags = (1ull << 0) | (1ull << 2) | (1ull << 4) | (1ull << 9) | (1ull << 15) | (1ull << 21) |
                      (1ull << 26) | (1ull << 27) | (1ull << 28);
    d.options.windowColour = 0x123456;
    d.options.colourDepthCode = 2;
    d.options.resolutionCode = 3;
    d.options.frequencyCode = 1;
    d.options.constants = {{"@@SleepMargin", "4"}, {"@@DrawColour", "0xFF"}, {"VersionMajor", "2"},
                           {"VersionMinor", "5"}, {"title", "Game"}};
    d.writeLanguages = true;
    d.languages.entries = {"greeting", "farewell"};
    d.languages.languages = {{"English", "en", {"Hello", "Bye"}}, {"Deutsch", "de", {"Hallo", "Tschuess"}}};
    return d;
}

// The older options layout (one word per option) of data of major version 1.
GameDataDescription OptionsOlder()
{
    GameDataDescription d;
    d.general.version = 8;
    d.general.major = 1;
    d.writeOptions = true;
    d.options.olderLayout = true;
    d.options.flags = (1ull << 0) | (1ull << 2) | (1ull << 4) | (1ull << 9) | (1ull << 15) | (1ull << 21) |
                      (1ull << 23);
    d.options.constants = {{"@@DrawColour", "16711680"}, {"k", "1"}};
    d.writeLanguages = true;
    d.languages.entries = {"a"};
    return d;
}

// A layout version the runner does not read (3), whose language table is then not read.
GameDataDescription OptionsUnreadLayout()
{
    GameDataDescription d;
    d.general.major = 1;
    d.writeOptions = true;
    d.options.layoutVersion = 3;
    d.options.flags = (1ull << 4) | (1ull << 9);
    d.options.constants = {{"ignored", "1"}};
    d.writeLanguages = true;
    d.languages.header = 7;
    d.languages.languages = {{"English", "en", {}}};
    return d;
}

GDRoomInstance Instance(int32_t x, int32_t y, int32_t object, int32_t id, int32_t creation, int32_t preCreation)
{
    GDRoomInstance n;
    n.x = x;
    n.y = y;
    n.object = object;
    n.id = id;
    n.creationCode = creation;
    n.preCreationCode = preCreation;
    return n;
}

GDRoomTile Tile(int32_t x, int32_t y, int32_t source, int32_t w, int32_t h, int32_t id)
{
    GDRoomTile t;
    t.x = x;
    t.y = y;
    t.source = source;
    t.width = w;
    t.height = h;
    t.id = id;
    return t;
}

GDLayer Layer(const std::string& name, int32_t id, int32_t kind, int32_t depth = 0)
{
    GDLayer l;
    l.name = name;
    l.id = id;
    l.kind = kind;
    l.depth = depth;
    return l;
}

// A room of every list and every layer kind (background, instances, assets with a tile and a
// sprite, tile map, effect), with physics and views; a room of the record format without
// layers; and a missing one between them.
GameDataDescription RoomsLayers()
{
    GameDataDescription d;
    d.general.roomOrder = {0, 1};
    d.codes = CompiledCodes();
    GDRoom a;
    a.name = "rm_a";
    a.caption = "A";
    a.width = 320;
    a.height = 240;
    a.creationCode = 1;
    a.viewsEnabled = true;
    a.physics = true;
    GDRoomBackground background;
    background.visible = true;
    background.index = 0;
    background.stretch = true;
    a.backgrounds = {background};
    GDRoomView view;
    view.visible = true;
    view.wview = 160;
    view.hview = 120;
    a.views = {view};
    a.instances = {Instance(8, 8, 0, 100001, 2, 3), Instance(0, 0, -1, 100002, -1, -1)};
    a.tiles = {Tile(1, 2, 0, 16, 16, 10000001)};
    GDLayer bg = Layer("bg", 1, 1, 100);
    bg.background.sprite = 0;
    bg.background.htiled = true;
    GDLayer instances = Layer("inst", 2, 2);
    instances.instances = {100001, 100002};
    GDLayer assets = Layer("assets", 3, 3);
    assets.tiles = {Tile(1, 0, 0, 8, 8, 0)};
    GDLayerSprite sprite;
    sprite.name = "g0";
    sprite.sprite = 0;
    sprite.x = sprite.y = 4;
    assets.sprites = {sprite};
    GDLayer map = Layer("map", 4, 4);
    map.tileSet = 0;
    map.tilemapWidth = 3;
    map.tilemapHeight = 2;
    map.cells = {1, 2, 3, 4, 5, 6};
    a.layers = {bg, instances, assets, map, Layer("fx", 5, 6)};
    GDRoom absent;
    absent.present = false;
    GDRoom c;
    c.name = "rm_c";
    c.recordFormat = 0;
    d.rooms = {a, absent, c};
    return d;
}

// A tile map of 16 cells (the last with the top bit set) and an empty assets layer.
GameDataDescription RoomsTilemap()
{
    GameDataDescription d;
    d.general.roomOrder = {0};
    GDRoom r;
    r.name = "rm_map";
    GDLayer map = Layer("map", 1, 4);
    map.tileSet = 1;
    map.tilemapWidth = map.tilemapHeight = 4;
    for (uint32_t i = 0; i < 15; ++i)
        map.cells.push_back(i);
    map.cells.push_back(0x80000000u);
    r.layers = {map, Layer("empty", 2, 3)};
    d.rooms = {r};
    return d;
}

// A room of format version 5 (no physics block, no layers): two backgrounds, a view, an
// instance and a tile.
GameDataDescription RoomsOlder()
{
    GameDataDescription d;
    d.general.version = 5;
    d.general.roomOrder = {0};
    d.codes = CompiledCodes(2);
    GDRoom r;
    r.name = "rm_old";
    r.creationCode = 0;
    r.recordFormat = 0;
    GDRoomBackground back;
    back.visible = true;
    back.index = 1;
    GDRoomBackground front;
    front.foreground = true;
    front.index = 2;
    r.backgrounds = {back, front};
    GDRoomView view;
    view.visible = true;
    r.views = {view};
    r.instances = {Instance(8, 8, 1, 100001, 1, -1)};
    r.tiles = {Tile(1, 2, 1, 16, 16, 10000001)};
    d.rooms = {r};
    return d;
}

// Sprites of every form: precise masks, the extended bitmap form, vector and skeleton
// bodies, a sprite without frames, and a missing one.
GameDataDescription SpritesCurrent()
{
    GameDataDescription d;
    GDSprite a;
    a.name = "spr_a";
    a.width = a.height = 8;
    a.bboxRight = a.bboxBottom = 7;
    a.collisionKind = 1;
    a.xOrigin = a.yOrigin = 4;
    a.frames = {0, 1};
    a.masks = {{0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF}, {0xFF, 0, 0, 0, 0, 0, 0, 0xFF}};
    GDSprite absent;
    absent.present = false;
    GDSprite ext;
    ext.name = "spr_ext";
    ext.width = ext.height = 8;
    ext.extended = true;
    ext.playbackSpeed = 10;
    ext.playbackSpeedType = 1;
    ext.frames = {1};
    ext.masks = {{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}};
    GDSprite vec;
    vec.name = "spr_vec";
    vec.extended = true;
    vec.kind = 1;
    vec.vectorEntries = {0};
    vec.body = {0, 0, 0, 0};
    GDSprite skel;
    skel.name = "spr_skel";
    skel.extended = true;
    skel.kind = 2;
    skel.body = {1, 0, 0, 0, 0, 0, 0, 0};
    GDSprite none;
    none.name = "spr_none";
    d.sprites = {a, absent, ext, vec, skel, none};
    d.pageEntries = {Entry(0, 0, 8, 8, 0, 0, 8, 8, 8, 8), Entry(8, 0, 8, 8, 1, 1, 6, 6, 8, 8)};
    GDTexture page;
    page.data = {0, 1, 2, 3};
    d.textures = {page};
    return d;
}

// Sprites of data of major version 1: a frame without a page entry, and the extended form,
// which then holds no frames.
GameDataDescription SpritesOlder()
{
    GameDataDescription d;
    d.general.version = 14;
    d.general.major = 1;
    GDSprite a;
    a.name = "spr_a";
    a.width = a.height = 4;
    a.frames = {0, 0, -1};
    a.masks = {{0xF0, 0x90, 0x90, 0x90}};
    GDSprite ext;
    ext.name = "spr_ext";
    ext.width = ext.height = 4;
    ext.extended = true;
    d.sprites = {a, ext};
    d.pageEntries = {Entry(0, 0, 4, 4, 0, 0, 4, 4, 4, 4)};
    return d;
}

// The chunks read after the code: a timeline whose moments are out of time order, an object,
// a room with an instance, an extension package without files, a sound with its audio entry
// and audio group.
GameDataDescription LaterChunks()
{
    GameDataDescription d;
    d.codes = CompiledCodes();
    GDTimeline t;
    t.name = "t";
    t.moments = {{5, {0}}, {3, {2}}, {3, {3}}};
    d.timelines = {t};
    GDObject o;
    o.name = "o";
    o.events = {Event(3, 0, {1})};
    d.objects = {o};
    GDRoom r;
    r.name = "r";
    r.instances = {Instance(1, 2, 0, 100001, -1, -1)};
    d.rooms = {r};
    GDExtension package;
    package.name = "empty";
    d.extensions = {package};
    GDSound sound;
    sound.name = "snd";
    sound.kind = 1;
    d.sounds = {sound};
    d.audio = {GDAudio{true, {0xDE, 0xAD, 0xBE, 0xEF}}};
    d.audioGroups = {"audiogroup_default"};
    return d;
}

// A container of raw chunks: {tag, bytes} in order.
Bytes Container(const std::vector<std::pair<std::string, Bytes>>& chunks)
{
    Bytes b = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    for (const auto& [tag, data] : chunks)
    {
        b.insert(b.end(), tag.begin(), tag.end());
        const size_t size = b.size();
        b.resize(size + 4);
        Put32(b, size, static_cast<uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    }
    Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
    return b;
}

Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes b(4 * words.size());
    size_t at = 0;
    for (uint32_t w : words)
        Put32(b, (at++) * 4, w);
    return b;
}

Bytes Write(const GameDataDescription& d) { return GameData_Write(d); }

// A description with one more chunk of three bytes after the code, which leaves every later
// chunk header off the word grid.
Bytes WithShortChunk(const char* tag)
{
    GameDataDescription d;
    d.codes = CompiledCodes();
    GDChunk shortChunk;
    shortChunk.tag = tag;
    shortChunk.data = {0xFF, 0xFF, 0xFF};
    d.chunks = {shortChunk};
    return Write(d);
}
} // namespace

std::vector<GDCorpusFile> GameData_FuzzCorpus()
{
    std::vector<GDCorpusFile> files;
    auto add = [&](const std::string& name, Bytes bytes) { files.push_back({name, std::move(bytes)}); };

    // Compiled code of every format version the loader reads.
    for (uint8_t version = 7; version <= 15; ++version)
    {
        char name[32];
        std::snprintf(name, sizeof name, "%02d_compiled_v%d.win", version - 7, version);
        add(name, Write(Compiled(version)));
    }
    const Bytes compiled = Write(Compiled(15));
    add("09_bytecode_v15.win", Write(Bytecode(15)));
    add("10_bytecode_v14.win", Write(Bytecode(14)));
    {
        GameDataDescription d;
        d.writeCode = true;
        d.scripts = {{true, "x", 0}};
        add("11_nocode.win", Write(d));
    }
    {
        // A code name the runner's table does not hold.
        GameDataDescription d = Compiled(15);
        d.codes[3].name = "other";
        add("12_mismatch.win", Write(d));
    }
    {
        // Chunks the loader does not know, one of them empty and one of one byte.
        GameDataDescription d = Compiled(15);
        d.chunks = {{"ABCD", {1, 2, 3, 4}}, {"ZERO", {}}, {"HELP", {0}}};
        add("13_unknown.win", Write(d));
    }
    {
        // Data of major version 1 with flag bit 15 set.
        GameDataDescription d = Compiled(15);
        d.general.major = 1;
        d.general.flags = 0x8001;
        add("14_gc_v1.win", Write(d));
    }
    // Cut inside the code list, just after it, inside the objects and inside the texts.
    add("15_cut.win", Cut(compiled, Chunk(compiled, "CODE") + 45));
    add("16_cut.win", Cut(compiled, Chunk(compiled, "CODE") + 8 + Get32(compiled, Chunk(compiled, "CODE") + 4) + 5));
    add("17_cut.win", Cut(compiled, Chunk(compiled, "OBJT") + 86));
    add("18_cut.win", Cut(compiled, compiled.size() - 7));
    {
        // A container size word one short of the file.
        Bytes b = compiled;
        Put32(b, 4, Get32(b, 4) - 1);
        add("19_sizeword.win", b);
    }
    const Bytes bytecode = Write(Bytecode(15));
    // Cut inside the general information, and inside the variables.
    add("20_bytecode_cut.win", Cut(bytecode, Chunk(bytecode, "GEN8") + Get32(bytecode, Chunk(bytecode, "GEN8") + 4)));
    add("21_bytecode_cut.win", Cut(bytecode, Chunk(bytecode, "VARI") + 40));
    // Texture chunks without general information, and an empty container.
    add("22_textures.win", Container({{"TPAG", Words({1, 20, 0, 0, 0, 0, 0, 0})}, {"TXTR", Words({1, 0})}}));
    add("23_empty.win", Container({}));
    add("24_later_chunks.win", Write(LaterChunks()));
    {
        // The code chunk of version 11 data tagged as a second timeline chunk.
        Bytes b = Write(Compiled(11));
        std::memcpy(&b[Chunk(b, "CODE")], "TMLN", 4);
        add("24_two_timeline_chunks.win", b);
    }
    add("25_gmen_size3.win", WithShortChunk("GMEN"));
    add("26_code_size3.win", WithShortChunk("CODE"));

    const Bytes paths = Write(PathsBackgrounds(2, 15));
    add("paths_backgrounds_v1.win", Write(PathsBackgrounds(1, 13)));
    add("paths_backgrounds_v2.win", paths);
    {
        // The tile set's page entry points at the last bytes of the file.
        Bytes b = paths;
        Put32(b, Record(b, "BGND", 0) + 16, static_cast<uint32_t>(b.size() - 6));
        add("bgnd_entry_outside.win", b);
    }
    {
        // Frames per tile and tile count far beyond the record.
        Bytes b = paths;
        Put32(b, Record(b, "BGND", 0) + 44, 0x7FFFFFFF);
        Put32(b, Record(b, "BGND", 0) + 48, 0x7FFFFFFF);
        add("bgnd_tiles_overrun.win", b);
    }
    {
        // A point count far beyond the record.
        Bytes b = paths;
        Put32(b, Record(b, "PATH", 0) + 16, 0x0FFFFFFF);
        add("path_points_overrun.win", b);
    }
    const Bytes extensions = Write(Extensions());
    add("extensions.win", extensions);
    {
        // A file count far beyond the package.
        Bytes b = extensions;
        Put32(b, Record(b, "EXTN", 0) + 12, 0x3FFFFFFF);
        add("extensions_overrun.win", b);
    }
    const Bytes fonts = Write(FontsCurrent());
    add("fonts_v15.win", Write(FontsOlder()));
    add("fonts_v17.win", fonts);
    {
        // The kerning count of the second glyph far beyond the record.
        Bytes b = fonts;
        const size_t font = Record(b, "FONT", 0);
        const size_t glyphTable = font + 44; // name, font name, size, bold, italic, range, last,
                                             // page entry, scales, ascender offset: 11 words
        const size_t glyph = Get32(b, glyphTable + 4 + 4 * 1);
        Put16(b, glyph + 14, 0x7FFF);
        add("fonts_kerning_overrun.win", b);
    }
    const Bytes options = Write(OptionsCurrent());
    add("options_current.win", options);
    add("options_older.win", Write(OptionsOlder()));
    add("options_v3_nolang.win", Write(OptionsUnreadLayout()));
    {
        // A constant count far beyond the chunk.
        Bytes b = options;
        Put32(b, Chunk(b, "OPTN") + 8 + 60, 1000);
        add("options_overrun.win", b);
    }
    {
        // A language count far beyond the chunk.
        Bytes b = options;
        Put32(b, Chunk(b, "LANG") + 8 + 4, 0x7FFFFFFF);
        add("language_overrun.win", b);
    }
    add("rooms_layers.win", Write(RoomsLayers()));
    add("rooms_tilemap.win", Write(RoomsTilemap()));
    add("rooms_v5.win", Write(RoomsOlder()));
    const Bytes sprites = Write(SpritesCurrent());
    add("sprites_v1.win", Write(SpritesOlder()));
    add("sprites_v2.win", sprites);
    {
        // A frame count far beyond the record.
        Bytes b = sprites;
        Put32(b, Record(b, "SPRT", 0) + 56, 0x10000000);
        add("sprites_frames_overrun.win", b);
    }
    std::sort(files.begin(), files.end(), [](const GDCorpusFile& a, const GDCorpusFile& b) { return a.name < b.name; });
    return files;
}
