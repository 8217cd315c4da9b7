// Standin_Build: the stand-in game data from its tables and the game's function list.
#include "tools/gamedata/Standin_Build.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "tools/gamedata/Standin_Assets.h"

extern char** environ;

namespace
{
constexpr int32_t CELL_SIZE = 32;
constexpr int32_t TILE_COLUMNS = 8, TILE_ROWS = 4;
constexpr int32_t LAYERS_PER_ROOM = 100; // layer ids: room * 100 + position + 1, unique in the file

bool Fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
    return false;
}

std::string At(const std::string& file, int32_t line)
{
    return file + ":" + std::to_string(line) + ": ";
}

// The name of a room's creation code, and its index in the function list (-1 when missing).
std::string RoomCodeName(const std::string& room, int32_t code)
{
    return "psl_RoomCC_" + room + "_" + std::to_string(code) + "_Create";
}
int32_t RoomCodeIndex(const std::vector<StandinFunction>& functions, const std::string& room, int32_t code)
{
    const std::string name = RoomCodeName(room, code);
    for (size_t k = 0; k < functions.size(); ++k)
        if (functions[k].kind == StandinFunction::Kind::RoomCode && functions[k].name == name)
            return static_cast<int32_t>(k);
    return -1;
}

// Every name the list uses must be held by a table, and no object event listed twice.
bool CheckFunctions(const StandinTables& tables, const std::vector<StandinFunction>& functions,
                    const std::string& file, std::string* error)
{
    std::map<std::string, int32_t> objects, rooms;
    for (const StandinObjectRow& o : tables.objects)
        objects.emplace(o.name, o.index);
    for (const StandinRoomRow& r : tables.rooms)
        rooms.emplace(r.name, r.index);
    std::map<std::tuple<int32_t, int32_t, int32_t>, int32_t> events;
    for (const StandinFunction& f : functions)
    {
        if (f.kind == StandinFunction::Kind::Event)
        {
            auto found = objects.find(f.target);
            if (found == objects.end())
                return Fail(error, At(file, f.line) + f.name + ": object " + f.target + " is not in objects.tsv");
            if (!events.emplace(std::make_tuple(found->second, f.eventType, f.subtype), f.line).second)
                return Fail(error, At(file, f.line) + f.name + ": the event is listed twice");
        }
        else if (f.kind == StandinFunction::Kind::RoomCode && !rooms.count(f.target))
            return Fail(error, At(file, f.line) + f.name + ": room " + f.target + " is not in rooms.tsv");
    }
    for (const StandinRoomRow& r : tables.rooms)
        for (const StandinInstanceRow& i : r.instances)
            if (i.code >= 0 && RoomCodeIndex(functions, r.name, i.code) < 0)
                return Fail(error, "room_instance_codes.tsv: instance " + std::to_string(i.id) + " of room " +
                                       r.name + " runs " + RoomCodeName(r.name, i.code) +
                                       ", which the function list lacks");
    return true;
}

void DescribeObjects(const StandinTables& tables, const std::vector<StandinFunction>& functions,
                     GameDataDescription* d)
{
    std::map<std::string, size_t> byName;
    for (const StandinObjectRow& row : tables.objects)
    {
        GDObject o;
        o.name = row.name;
        o.sprite = row.sprite;
        o.visible = row.visible;
        o.persistent = row.persistent;
        o.parent = row.parent;
        byName.emplace(row.name, d->objects.size());
        d->objects.push_back(std::move(o));
    }
    for (size_t i = 0; i < functions.size(); ++i)
    {
        const StandinFunction& f = functions[i];
        if (f.kind != StandinFunction::Kind::Event) continue;
        GDEvent e;
        e.type = f.eventType;
        e.subtype = f.subtype;
        e.actions = {static_cast<int32_t>(i)};
        d->objects[byName.at(f.target)].events.push_back(e);
    }
    for (GDObject& o : d->objects)
        std::stable_sort(o.events.begin(), o.events.end(), [](const GDEvent& a, const GDEvent& b)
                         { return std::tie(a.type, a.subtype) < std::tie(b.type, b.subtype); });
}

// A precise mask of the image's size, bit-packed as the sprite record holds it: rows of
// (width + 7) / 8 bytes, the leftmost pixel in the top bit; set inside any of the rectangles.
std::vector<uint8_t> FrameMask(int32_t width, int32_t height, const std::vector<std::array<int32_t, 4>>& rects)
{
    const auto rowBytes = static_cast<size_t>((width + 7) / 8);
    std::vector<uint8_t> mask(rowBytes * static_cast<size_t>(height), 0);
    for (const auto& box : rects)
        for (int32_t y = box[1]; y <= box[3]; ++y)
            for (int32_t x = box[0]; x <= box[2]; ++x)
                mask[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)] |=
                    static_cast<uint8_t>(0x80u >> (x % 8));
    return mask;
}

void DescribeSprites(const StandinTables& tables, const StandinArt& art, StandinPacker* packer,
                     GameDataDescription* d)
{
    for (const StandinSpriteRow& row : tables.sprites)
    {
        StandinSpriteArt look;
        look.index = row.index;
        look.cls = row.cls;
        look.frames = row.frames;
        look.width = row.width;
        look.height = row.height;
        look.xOrigin = row.xOrigin;
        look.yOrigin = row.yOrigin;
        look.glyphs = row.glyphs;
        GDSprite s;
        s.name = row.name;
        s.width = row.width;
        s.height = row.height;
        // The box is given (mode 2): the whole image unless the table narrows it.
        s.bboxMode = 2;
        s.bboxLeft = row.maskLeft;
        s.bboxTop = row.maskTop;
        s.bboxRight = row.maskRight;
        s.bboxBottom = row.maskBottom;
        s.collisionKind = row.frameMasks.empty() ? 0 : 1;
        for (const auto& rects : row.frameMasks)
            s.masks.push_back(FrameMask(row.width, row.height, rects));
        s.xOrigin = row.xOrigin;
        s.yOrigin = row.yOrigin;
        for (int32_t frame = 0; frame < row.frames; ++frame)
            s.frames.push_back(packer->Add(d, art.SpriteFrame(look, frame)));
        d->sprites.push_back(std::move(s));
    }
}

void DescribeTileSets(const StandinTables& tables, const StandinArt& art, StandinPacker* packer,
                      GameDataDescription* d)
{
    for (const StandinTileSetRow& row : tables.tileSets)
    {
        GDBackground b;
        b.name = row.name;
        b.transparent = true;
        b.pageEntry = packer->Add(d, art.TileSet(row.index));
        b.format = 2;
        b.tileWidth = b.tileHeight = CELL_SIZE;
        b.tileColumns = TILE_COLUMNS;
        b.framesPerTile = 1;
        b.tileCount = TILE_COLUMNS * TILE_ROWS;
        for (int32_t k = 0; k < b.tileCount; ++k)
            b.tileIds.push_back(static_cast<uint32_t>(k));
        d->backgrounds.push_back(std::move(b));
    }
}

// Fonts the art cannot rasterise yet are left out with a note (the game then has no font
// resources); a missing face is an error of Open, before this.
void DescribeFonts(const StandinTables& tables, const StandinArt& art, StandinPacker* packer, GameDataDescription* d,
                   std::vector<std::string>* notes)
{
    std::vector<GDFont> fonts;
    for (const StandinFontRow& row : tables.fonts)
    {
        GDFont f;
        StandinImage atlas;
        std::string reason;
        if (!art.Font(row.face, row.sizePx, row.bold, &f, &atlas, &reason))
        {
            if (notes) notes->push_back("fonts left out: font " + std::to_string(row.index) + " (" + row.name + "): " + reason);
            return;
        }
        f.name = row.name;
        f.pageEntry = packer->Add(d, atlas);
        fonts.push_back(std::move(f));
    }
    d->fonts = std::move(fonts);
}

void DescribeSounds(const StandinTables& tables, GameDataDescription* d)
{
    for (const StandinSoundRow& row : tables.sounds)
    {
        GDSound s;
        s.name = row.name;
        s.kind = 0;
        s.extension = ".wav";
        s.fileName = row.name + ".wav";
        s.group = 0;
        s.audioIndex = static_cast<int32_t>(d->audio.size());
        GDAudio a;
        a.data = Standin_SoundWav(row.index, row.kind, row.lengthMs);
        d->audio.push_back(std::move(a));
        d->sounds.push_back(std::move(s));
    }
    d->audioGroups = {"audiogroup_default"};
}

// A room view from a row that holds its start, its size and its port's size: the room's own
// row (view 0) or a row of its further views. The port lies at (0, 0).
template <typename ViewRow> GDRoomView DescribeView(const ViewRow& row, bool visible)
{
    GDRoomView v;
    v.visible = visible;
    v.xview = row.viewX;
    v.yview = row.viewY;
    v.wview = row.viewWidth;
    v.hview = row.viewHeight;
    v.wport = row.portWidth;
    v.hport = row.portHeight;
    return v;
}

void DescribeRooms(const StandinTables& tables, const std::vector<StandinFunction>& functions,
                   GameDataDescription* d)
{
    for (const StandinRoomRow& row : tables.rooms)
    {
        GDRoom r;
        r.name = row.name;
        r.width = row.width;
        r.height = row.height;
        r.speed = row.speed;
        r.colour = row.colour;
        r.showColour = true;
        r.viewsEnabled = true;
        r.views.push_back(DescribeView(row, true));
        for (const StandinViewRow& extra : row.views)
            r.views.push_back(DescribeView(extra, extra.visible));
        for (const StandinInstanceRow& i : row.instances)
        {
            GDRoomInstance inst;
            inst.x = i.x;
            inst.y = i.y;
            inst.object = i.object;
            inst.id = i.id;
            if (i.code >= 0) inst.creationCode = RoomCodeIndex(functions, row.name, i.code);
            r.instances.push_back(inst);
        }
        const int32_t columns = (row.width + CELL_SIZE - 1) / CELL_SIZE;
        const int32_t cellRows = (row.height + CELL_SIZE - 1) / CELL_SIZE;
        for (size_t k = 0; k < row.layers.size(); ++k)
        {
            const StandinLayerRow& l = row.layers[k];
            GDLayer layer;
            layer.name = l.name;
            layer.id = row.index * LAYERS_PER_ROOM + static_cast<int32_t>(k) + 1;
            layer.depth = l.depth;
            switch (l.kind)
            {
            case StandinLayerKind::Background:
                layer.kind = 1;
                layer.background.sprite = l.asset;
                layer.background.htiled = layer.background.vtiled = true;
                break;
            case StandinLayerKind::Instances:
                layer.kind = 2;
                for (const StandinInstanceRow& i : row.instances)
                    if (i.layer == l.name) layer.instances.push_back(i.id);
                break;
            case StandinLayerKind::Tiles:
                layer.kind = 4;
                layer.tileSet = l.asset;
                layer.tilemapWidth = columns;
                layer.tilemapHeight = cellRows;
                if (l.cellsFile.empty())
                    layer.cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(cellRows), 0);
                else
                    layer.cells = tables.cells.at(l.cellsFile).cells;
                break;
            }
            r.layers.push_back(std::move(layer));
        }
        d->rooms.push_back(std::move(r));
    }
}

// Runs a program (no shell) and waits for it; true when it ended with exit code 0.
bool RunProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A 4-second looping tone per track, encoded with oggenc (fixed serial number, so the files
// are the same on every build).
bool WriteMusic(const std::string& dataDir, std::vector<std::string>* notes, std::string* error)
{
    const std::vector<std::string> tracks = Standin_MusicTracks();
    for (size_t k = 0; k < tracks.size(); ++k)
    {
        const int32_t rate = 44100, seconds = 4;
        // A whole number of periods in 4 s, so that the loop is seamless.
        const double frequency = std::round(4.0 * 110.0 * std::pow(2.0, static_cast<double>(k % 24) / 12.0)) / 4.0;
        std::vector<int16_t> samples(static_cast<size_t>(rate * seconds));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(
                std::lround(6000.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate)));
        const std::vector<uint8_t> wav = GameData_MakeWav(samples, 1, rate);
        const std::string wavPath = dataDir + "/" + tracks[k] + ".wav";
        const std::string oggPath = dataDir + "/" + tracks[k] + ".ogg";
        {
            std::ofstream out(wavPath, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
            if (!out) return Fail(error, wavPath + ": cannot be written");
        }
        const bool encoded = RunProgram({"oggenc", "-Q", "--serial", "1", "-o", oggPath, wavPath});
        std::error_code ignored;
        std::filesystem::remove(wavPath, ignored);
        if (!encoded)
        {
            if (notes) notes->push_back("music left out: oggenc (vorbis-tools) is not installed or failed");
            std::filesystem::remove(oggPath, ignored);
            return true;
        }
    }
    return true;
}
} // namespace

std::vector<std::string> Standin_MusicTracks()
{
    std::vector<std::string> tracks;
    for (int i = 0; i <= 5; ++i)
        tracks.push_back("bgm0" + std::to_string(i));
    for (int i = 0; i <= 8; ++i)
        tracks.push_back("boss0" + std::to_string(i));
    for (int i = 0; i <= 8; ++i)
        tracks.push_back("ivent0" + std::to_string(i));
    for (const char* t : {"end", "end2", "title"})
        tracks.push_back(t);
    return tracks;
}

bool Standin_Describe(const StandinTables& tables, const std::vector<StandinFunction>& functions,
                      const std::string& functionsFile, const StandinArt& art, GameDataDescription* description,
                      std::vector<std::string>* notes, std::string* error)
{
    if (!CheckFunctions(tables, functions, functionsFile, error)) return false;
    GameDataDescription d;
    const StandinGeneral& g = tables.general;
    d.general.projectName = g.projectName;
    d.general.displayName = g.displayName;
    d.general.width = static_cast<uint32_t>(g.windowWidth);
    d.general.height = static_cast<uint32_t>(g.windowHeight);
    d.general.gameSpeed = static_cast<float>(g.gameSpeed);
    d.general.instanceIdCounter = g.instanceIdCounter;
    d.general.major = g.majorVersion;
    d.general.flags = g.headerFlags;
    d.general.steamAppId = g.steamAppId;
    d.writeOptions = true;
    d.options.flags |= 1ull << 2; // the newer audio layer
    // The draw colour a game starts with: white, opaque (without it everything drawn with the
    // draw colour's alpha is invisible).
    d.options.constants.push_back(GDOptionConstant{"@@DrawColour", "0xFFFFFFFF"});

    // The code chunk names every compiled function in list order. Scripts get no "SCPT"
    // entries: with the collector flag on, the runner runs every script entry's body once at
    // start with no arguments (which defines what a script body declares), and the game's
    // scripts are functions that take arguments; game code calls them directly.
    for (const StandinFunction& f : functions)
    {
        GDCode code;
        code.name = f.name;
        d.codes.push_back(std::move(code));
    }
    DescribeObjects(tables, functions, &d);

    StandinPacker packer;
    DescribeSprites(tables, art, &packer, &d);
    DescribeTileSets(tables, art, &packer, &d);
    DescribeFonts(tables, art, &packer, &d, notes);
    packer.Finish(&d);

    DescribeSounds(tables, &d);
    d.shaders = GameData_StandInShaders();
    DescribeRooms(tables, functions, &d);
    *description = std::move(d);
    return true;
}

bool Standin_Generate(const StandinOptions& options, std::vector<std::string>* notes, std::string* error)
{
    StandinTables tables;
    if (!Standin_LoadTables(options.tablesDir, &tables, error)) return false;
    std::vector<StandinFunction> functions;
    if (!options.functionsPath.empty() && !Standin_ReadFunctions(options.functionsPath, &functions, error))
        return false;
    StandinArt art;
    std::string reason;
    if (!art.Open(options.fontDir, &reason)) return Fail(error, options.fontDir + ": " + reason);
    GameDataDescription d;
    if (!Standin_Describe(tables, functions, options.functionsPath, art, &d, notes, error)) return false;

    std::string firstData; // the music is encoded once, into the first profile, and copied
    for (const auto& [profile, order] : tables.roomOrders)
    {
        const std::string dir = options.outDir + "/" + profile;
        // The data/ folder first: it checks its cue table before it makes anything, so that a
        // bad cue table, like any other bad input, leaves nothing written.
        if (!Standin_WriteDataFiles(options.tablesDir, dir + "/data", error)) return false;
        d.general.roomOrder = order;
        if (!GameData_WriteFile(d, dir + "/data.win", error)) return false;
        if (!options.music) continue;
        if (firstData.empty())
        {
            firstData = dir + "/data";
            if (!WriteMusic(firstData, notes, error)) return false;
            continue;
        }
        std::error_code ec;
        for (const std::string& track : Standin_MusicTracks())
        {
            const std::string from = firstData + "/" + track + ".ogg";
            if (!std::filesystem::exists(from)) continue;
            std::filesystem::copy_file(from, dir + "/data/" + track + ".ogg",
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) return Fail(error, dir + "/data/" + track + ".ogg: cannot be written: " + ec.message());
        }
    }
    return true;
}
