// Drives the tilemap look-ups of the game's collision scripts through the built-in table,
// tilemap_get_at_pixel and layer_tilemap_get_id, between the calls that change what they see,
// and checks every look-up against a plain model of the rooms' layers, tilemaps and cells.
//
// Two rooms are made for an input (the live one switched between them). The input is a list
// of calls, each a byte choosing the call followed by the bytes of its arguments (missing
// bytes read as 0): layers made (named or not) and destroyed, tilemaps made on a layer (with
// a name like a layer's, as a room's data names them, or none) and destroyed, sprite
// elements (ids of another kind), cells set by cell and by pixel, cleared, tilemaps moved,
// resized, given another tile set and moved to another layer, layer offsets set, the live room
// switched, other look-ups that move the room's last-hit element, and runs of look-ups by
// pixel of one id (the id as given, with a fraction, as another kind, destroyed, of another
// kind of element) at whole, fractional, negative, edge and non-number pixels, some given as
// other kinds of value. A look-up's result, its console message and its error are compared
// with what the model gives; a difference prints one line and aborts.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_LayerFunctions.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Tilemap.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "PondrelM.h"
#include "fuzz/FuzzBuiltins.h"

namespace
{
// Keeps the last text printed on the debug console.
struct RecordingConsole : tagIConsole
{
    std::string last;
    bool printed = false;
    bool Output(const char* text) override
    {
        last = text ? text : "";
        printed = true;
        return true;
    }
    void Printf(const char* format, ...) override
    {
        char text[512];
        va_list list;
        va_start(list, format);
        std::vsnprintf(text, sizeof text, format, list);
        va_end(list);
        last = text;
        printed = true;
    }
};
RecordingConsole* s_console = nullptr;

void ForgetReports()
{
    SharedString_Release(error_last);
    error_last = nullptr;
    error_occurred = false;
    RuntimeErrorPending = false;
    ErrorAborting = false;
    s_console->last.clear();
    s_console->printed = false;
}

[[noreturn]] void Differ(const char* what, double got, double expected)
{
    std::fprintf(stderr, "tilemap look-ups: %s: got %.17g, expected %.17g\n", what, got, expected);
    std::abort();
}

// The tile sets: their slots, tile sizes and tile counts. An emptied slot and an index past the
// table are tile sets that do not exist.
struct TileSet
{
    int32_t index = -1;
    int32_t width = 0, height = 0, count = 0;
};
std::vector<TileSet> s_tileSets;
std::vector<std::vector<uint8_t>> s_tileSetBytes;
int32_t s_emptySlot = -1;

// The tile set index a byte picks: one of the tile sets, the emptied slot, or an index past
// the table.
int32_t PickTileSet(uint8_t b)
{
    const size_t pick = b % 8;
    if (pick < s_tileSets.size()) return s_tileSets[pick].index;
    return pick == 6 ? s_emptySlot : 1000;
}

void MakeTileSet(int32_t width, int32_t height, int32_t count)
{
    TileSet t;
    t.index = Background_AppendSlot();
    std::vector<uint8_t>& bytes = s_tileSetBytes.emplace_back(64 + 4 * static_cast<size_t>(count), 0);
    auto put = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(20, 2); // record format
    put(24, static_cast<uint32_t>(width));
    put(28, static_cast<uint32_t>(height));
    put(40, 1); // columns
    put(44, 1); // frames
    put(48, static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i)
        put(64 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(i));
    if (!Background_Data(t.index)->LoadFromGameData(GameDataReader(bytes.data(), bytes.size()), 0, true))
        std::abort();
    t.width = Background_Data(t.index)->GetTileWidth();
    t.height = Background_Data(t.index)->GetTileHeight();
    t.count = Background_Data(t.index)->GetTileCount();
    s_tileSets.push_back(t);
}

const TileSet* TileSetAt(int32_t index)
{
    for (const TileSet& t : s_tileSets)
        if (t.index == index) return &t;
    return nullptr;
}

const char* const NAMES[] = {"Ground", "ground", "Walls", "Sky"};

// ---- The model ---------------------------------------------------------------------------

struct Element
{
    int32_t id = -1;
    bool tilemap = false;
    int32_t layer = -1;
    const char* name = nullptr;
    float x = 0, y = 0;
    int32_t tileSet = -1;
    int32_t width = 0, height = 0;
    bool hasCells = false;
    std::vector<uint32_t> cells;
};
struct Layer
{
    int32_t id = -1;
    int32_t depth = 0;
    std::string name;
    float xoffset = 0, yoffset = 0;
    std::vector<int32_t> elements; // in list order: the newest first
};
struct Room
{
    CRoom* room = nullptr;
    std::vector<Layer> layers; // in list order: by depth, a new one after those of its depth
    std::vector<Element> elements;

    Layer* LayerById(int32_t id)
    {
        for (Layer& l : layers)
            if (l.id == id) return &l;
        return nullptr;
    }
    Layer* LayerByName(const char* name)
    {
        for (Layer& l : layers)
            if (strcasecmp(l.name.c_str(), name) == 0) return &l;
        return nullptr;
    }
    Element* ElementById(int32_t id)
    {
        for (Element& e : elements)
            if (e.id == id) return &e;
        return nullptr;
    }
    void DropElement(int32_t id)
    {
        for (size_t i = 0; i < elements.size(); ++i)
            if (elements[i].id == id)
            {
                if (Layer* l = LayerById(elements[i].layer)) std::erase(l->elements, id);
                elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
};

// The cell under the pixel, as the look-ups compute it: the origin in single precision, the
// offsets rounded to single precision, the edges the integer products as floats, the cell
// the floor (in double precision) of the single-precision reciprocal times the offset, then
// truncated through single precision, and clamped into the grid.
bool ModelCell(const Element& tm, const Layer& layer, const TileSet& set, double x, double y, size_t* index)
{
    const float ox = tm.x + layer.xoffset;
    const float oy = tm.y + layer.yoffset;
    const auto px = static_cast<float>(x - static_cast<double>(ox));
    const auto py = static_cast<float>(y - static_cast<double>(oy));
    const auto right = static_cast<float>(static_cast<int64_t>(set.width) * tm.width);
    const auto bottom = static_cast<float>(static_cast<int64_t>(set.height) * tm.height);
    if (!(px >= 0.0f && px < right && py >= 0.0f && py < bottom)) return false;
    const float rx = 1.0f / static_cast<float>(set.width);
    const float ry = 1.0f / static_cast<float>(set.height);
    auto cx = static_cast<int32_t>(static_cast<float>(std::floor(static_cast<double>(rx * px))));
    auto cy = static_cast<int32_t>(static_cast<float>(std::floor(static_cast<double>(ry * py))));
    cx = std::clamp(cx, 0, tm.width - 1);
    cy = std::clamp(cy, 0, tm.height - 1);
    *index = static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(tm.width);
    return true;
}

// ---- Reading the input ----------------------------------------------------------------------

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int16_t Short()
    {
        const uint8_t high = Byte();
        return static_cast<int16_t>(static_cast<uint16_t>(high << 8 | Byte()));
    }
};

// A coordinate: mostly the origin of the tilemap plus a whole or fractional number of pixels
// in -256 ... 256 (64ths), else a number of pixels in -4096 ... 4096 (eighths), one of the
// values at the edges of the tilemap (origin, right or bottom edge, just inside and just
// outside) or a value that is no number or is far away.
double Coordinate(Input& in, double origin, double extent)
{
    const int16_t s = in.Short();
    if (s < 0x7FE0) return (s & 1) ? s / 8.0 : origin + (s >> 1) / 64.0;
    switch (s & 15)
    {
    case 0:
        return origin;
    case 1:
        return origin + extent;
    case 2:
        return std::nextafter(origin + extent, -INFINITY);
    case 3:
        return std::nextafter(origin, -INFINITY);
    case 4:
        return std::nextafter(static_cast<double>(static_cast<float>(origin + extent)), -INFINITY);
    case 5:
        return std::numeric_limits<double>::quiet_NaN();
    case 6:
        return INFINITY;
    case 7:
        return -INFINITY;
    case 8:
        return -0.0;
    case 9:
        return 1e300;
    case 10:
        return origin + extent - 1e-7;
    case 11:
        return 4e9;
    case 12:
        return -2147483649.0;
    case 13:
        return origin + extent / 3.0;
    case 14:
        return origin + 0.999999;
    default:
        return origin + extent * 0.5;
    }
}

// The value a look-up's argument is given as: mostly the real, else a bool, an int64, a
// digit-led or other string, or undefined. A conversion the look-up would make is made here on
// a copy (its error recorded), and gives what the general path reads.
struct Argument
{
    ScriptValue value{};
    double read = 0; // what a conversion to a real gives
    bool converts = false;
    bool conversionReports = false;
};
Argument MakeArgument(uint8_t how, double d)
{
    Argument a;
    switch (how % 16)
    {
    case 11:
        ScriptValue_SetBool(&a.value, d != 0.0);
        break;
    case 12:
        if (std::isfinite(d) && std::fabs(d) < 1e15)
            ScriptValue_SetInt64(&a.value, static_cast<int64_t>(d));
        else
            ScriptValue_SetReal(&a.value, d);
        break;
    case 13:
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", d);
        ScriptValue_SetUndefined(&a.value);
        ScriptValue_MakeStringLen(&a.value, text, std::strlen(text));
        break;
    }
    case 14:
        ScriptValue_SetUndefined(&a.value);
        ScriptValue_MakeStringLen(&a.value, "wall", 4);
        break;
    case 15:
        ScriptValue_SetUndefined(&a.value);
        break;
    default:
        ScriptValue_SetReal(&a.value, d);
        break;
    }
    a.converts = !a.value.Is(ValueKind::Real);
    a.read = a.value.real;
    if (a.converts)
    {
        ForgetReports();
        a.read = Arg_GetReal(&a.value, 0);
        a.conversionReports = error_occurred || RuntimeErrorPending;
        ForgetReports();
    }
    return a;
}

// The id an id argument names, as the look-ups read it: a real in range truncated, anything
// else converted (on a copy, its error recorded).
int32_t ReadId(const ScriptValue& v, bool* reports)
{
    *reports = false;
    if (v.Is(ValueKind::Real) && v.real > -2147483649.0 && v.real < 2147483648.0)
        return static_cast<int32_t>(v.real);
    ForgetReports();
    const int32_t id = Arg_GetInt32(&v, 0);
    *reports = error_occurred || RuntimeErrorPending;
    ForgetReports();
    return id;
}

// ---- Calls --------------------------------------------------------------------------------

struct Result
{
    bool real = false;
    double value = 0;
    bool printed = false;
    std::string console;
    bool reported = false;
    std::string error;
};

// Calls the built-in through the table with the arguments (released afterwards), the result
// first holding what `preset` picks; what it gave, printed and reported.
Result Call(const char* name, std::vector<ScriptValue> args, uint8_t preset = 0)
{
    const int32_t index = FuzzBuiltin_Id(name);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    if (preset % 4 == 1) ScriptValue_SetReal(&result, 7.0);
    if (preset % 4 == 2) ScriptValue_MakeStringLen(&result, "held", 4);
    ForgetReports();
    FuzzBuiltin_Invoke(index, args.data(), static_cast<int>(args.size()), &result);
    Result r;
    r.real = result.Is(ValueKind::Real) || result.Is(ValueKind::Bool);
    r.value = result.real;
    r.printed = s_console->printed;
    r.console = s_console->last;
    r.reported = error_occurred || RuntimeErrorPending;
    r.error = error_last && error_last->text ? error_last->text : "";
    for (ScriptValue& a : args)
        ScriptValue_Release(&a);
    ScriptValue_Release(&result);
    ForgetReports();
    return r;
}

double Real(const char* name, std::vector<ScriptValue> args)
{
    const Result r = Call(name, std::move(args));
    return r.real ? r.value : -1.0;
}

ScriptValue R(double d)
{
    return FuzzValue_Real(d);
}

// ---- The run ------------------------------------------------------------------------------

struct Run
{
    Room rooms[2];
    int live = 0;
    Input in;
    int32_t lastId = -1; // the id the last look-up named

    Room& Live() { return rooms[live]; }

    // An element id from the input: mostly one of the live room's tilemaps, else one of its
    // elements, the last one looked up, one of the other room's elements or layers, or a
    // made-up one.
    int32_t PickId(uint8_t b)
    {
        Room& r = Live();
        if (b < 0xA0)
        {
            std::vector<int32_t> tilemaps;
            for (const Element& e : r.elements)
                if (e.tilemap) tilemaps.push_back(e.id);
            if (!tilemaps.empty()) return tilemaps[b % tilemaps.size()];
        }
        if (b < 0xC0 && !r.elements.empty()) return r.elements[b % r.elements.size()].id;
        if ((b & 0x20) && lastId >= 0) return lastId;
        Room& other = rooms[1 - live];
        if ((b & 0x10) && !other.elements.empty()) return other.elements[b % other.elements.size()].id;
        if ((b & 0x08) && !r.layers.empty()) return r.layers[b % r.layers.size()].id;
        return static_cast<int32_t>(b % 8) - 2;
    }
    Layer* PickLayer(uint8_t b)
    {
        Room& r = Live();
        return r.layers.empty() ? nullptr : &r.layers[b % r.layers.size()];
    }

    void Check(const char* what, const Result& r, double value, const char* console, bool reported,
               const char* error)
    {
        if (!r.real) Differ((std::string(what) + ": a result that is no real").c_str(), 0, value);
        if (!(r.value == value) || std::signbit(r.value) != std::signbit(value))
            Differ((std::string(what) + ": result").c_str(), r.value, value);
        const std::string expectedConsole = console ? console : "";
        if (r.printed != (console != nullptr) || (console && r.console != expectedConsole))
            Differ(
                (std::string(what) + ": console \"" + r.console + "\", expected \"" + expectedConsole + "\"")
                    .c_str(),
                r.printed, console != nullptr);
        if (r.reported != reported || (error && r.error != error))
            Differ(
                (std::string(what) + ": error \"" + r.error + "\", expected \"" + (error ? error : "") + "\"")
                    .c_str(),
                r.reported, reported);
    }

    void MakeLayer()
    {
        const uint8_t b = in.Byte();
        const int32_t depth = static_cast<int32_t>(b % 8) * 100 - 200;
        std::vector<ScriptValue> args{R(depth)};
        if (b & 0x80) args.push_back(FuzzValue_Text(NAMES[(b >> 3) % 4]));
        const double id = Real("layer_create", std::move(args));
        if (id < 0) Differ("layer_create", id, 0);
        CLayer* made = Room_FindLayerById(Live().room, static_cast<int32_t>(id));
        if (!made || !made->name) Differ("layer_create: no named layer", id, 0);
        Layer l;
        l.id = static_cast<int32_t>(id);
        l.depth = depth;
        l.name = made->name;
        auto& layers = Live().layers;
        size_t at = 0;
        while (at < layers.size() && layers[at].depth <= depth)
            ++at;
        layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), l);
    }

    void DestroyLayer()
    {
        const uint8_t b = in.Byte();
        Room& r = Live();
        Layer* l = nullptr;
        Result res;
        if (b & 0x80)
        {
            const char* name = NAMES[b % 4];
            l = r.LayerByName(name);
            res = Call("layer_destroy", {FuzzValue_Text(name)});
        }
        else
        {
            const int32_t id = PickId(b);
            l = r.LayerById(id);
            res = Call("layer_destroy", {R(id)});
        }
        Check("layer_destroy", res, -1.0, l ? nullptr : "layer_destroy() - layer not found in current room\n",
              false, nullptr);
        if (!l) return;
        const int32_t id = l->id;
        for (int32_t e : std::vector<int32_t>(l->elements))
            r.DropElement(e);
        std::erase_if(r.layers, [&](const Layer& x) { return x.id == id; });
    }

    void MakeElement(bool tilemap)
    {
        const uint8_t b = in.Byte();
        Layer* l = PickLayer(b);
        const uint8_t named = in.Byte();
        const double x = in.Short() / 4.0, y = in.Short() / 4.0;
        const uint8_t sizes = in.Byte();
        const int32_t width = static_cast<int32_t>(sizes % 16) - 1,
                      height = static_cast<int32_t>(sizes / 16) - 1;
        const int32_t tileSet = PickTileSet(in.Byte());
        const double layerArg = l ? l->id : 9999;
        double id;
        if (tilemap)
        {
            const Result r =
                Call("layer_tilemap_create", {R(layerArg), R(x), R(y), R(tileSet), R(width), R(height)});
            Check("layer_tilemap_create (no layer)", r, l ? r.value : -1.0,
                  l ? nullptr : "layer_tilemap_create() - could not find specified layer in current room\n",
                  false, nullptr);
            id = r.value;
        }
        else
        {
            id = Real("layer_sprite_create", {R(layerArg), R(x), R(y), R(0)});
        }
        if (!l) return;
        if (id < 0) Differ("element create", id, 0);
        Element e;
        e.id = static_cast<int32_t>(id);
        e.tilemap = tilemap;
        e.layer = l->id;
        // Named like a layer, as a room's data names its tilemaps (the name is not owned).
        if (named & 0x80) e.name = NAMES[named % 4];
        if (CLayerElementBase* made = Live().room->layers.elementIds.Find(e.id))
            made->name = e.name;
        else
            Differ("element create: not in the room", id, 0);
        e.x = static_cast<float>(x);
        e.y = static_cast<float>(y);
        e.tileSet = tileSet;
        e.width = width;
        e.height = height;
        e.hasCells = width > 0 && height > 0;
        if (e.hasCells) e.cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        l->elements.insert(l->elements.begin(), e.id);
        Live().elements.push_back(std::move(e));
    }

    void DestroyElement()
    {
        const int32_t id = PickId(in.Byte());
        Call(in.Byte() & 1 ? "layer_tilemap_destroy" : "layer_sprite_destroy", {R(id)});
        Live().DropElement(id);
    }

    Element* LiveTilemap(int32_t id)
    {
        Element* e = Live().ElementById(id);
        return e && e->tilemap ? e : nullptr;
    }

    // A value for a cell: a tile index, sometimes too large for a tile set, with flag bits.
    uint32_t CellValue()
    {
        const uint8_t b = in.Byte();
        return static_cast<uint32_t>(b % 12) | (static_cast<uint32_t>(b >> 5) << 28);
    }
    static bool Fits(const TileSet* set, uint32_t value)
    {
        return !set || (set->count > 0 &&
                        (value & Tilemap_GlobalMask & TILE_INDEX_MASK) < static_cast<uint32_t>(set->count));
    }

    void SetCell()
    {
        const int32_t id = PickId(in.Byte());
        const uint32_t value = CellValue();
        const int32_t cx = static_cast<int32_t>(in.Byte() % 24) - 2,
                      cy = static_cast<int32_t>(in.Byte() % 24) - 2;
        const Result r = Call("tilemap_set", {R(id), R(value), R(cx), R(cy)});
        Element* tm = LiveTilemap(id);
        bool stored = false;
        if (tm && tm->hasCells && cx >= 0 && cy >= 0 && cx < tm->width && cy < tm->height &&
            Fits(TileSetAt(tm->tileSet), value))
        {
            stored = true;
            tm->cells[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(tm->width)] =
                value;
        }
        if (!r.real || (r.value != 0.0) != stored) Differ("tilemap_set: result", r.value, stored);
    }

    void SetAtPixel()
    {
        const int32_t id = PickId(in.Byte());
        const uint32_t value = CellValue();
        Element* tm = LiveTilemap(id);
        const Layer* l = tm ? Live().LayerById(tm->layer) : nullptr;
        const TileSet* set = tm ? TileSetAt(tm->tileSet) : nullptr;
        const double ox = tm && l ? static_cast<double>(tm->x + l->xoffset) : 0.0;
        const double oy = tm && l ? static_cast<double>(tm->y + l->yoffset) : 0.0;
        const double x = Coordinate(in, ox, set && tm ? set->width * tm->width : 64);
        const double y = Coordinate(in, oy, set && tm ? set->height * tm->height : 64);
        const Result r = Call("tilemap_set_at_pixel", {R(id), R(value), R(x), R(y)});
        bool stored = false;
        size_t index;
        if (tm && l && tm->hasCells && set && ModelCell(*tm, *l, *set, x, y, &index) && Fits(set, value))
        {
            stored = true;
            tm->cells[index] = value;
        }
        if (!r.real || (r.value != 0.0) != stored) Differ("tilemap_set_at_pixel: result", r.value, stored);
    }

    void Clear()
    {
        const int32_t id = PickId(in.Byte());
        const uint32_t value = CellValue();
        Call("tilemap_clear", {R(id), R(value)});
        if (Element* tm = LiveTilemap(id))
            for (uint32_t& c : tm->cells)
                c = value;
    }

    double Placement(uint8_t b)
    {
        switch (b % 8)
        {
        case 5:
            return std::numeric_limits<double>::quiet_NaN();
        case 6:
            return 0.3;
        case 7:
            return 1e9;
        default:
            return in.Short() / 16.0;
        }
    }

    void MoveTilemap()
    {
        const int32_t id = PickId(in.Byte());
        const uint8_t b = in.Byte();
        const double v = Placement(b);
        Call(b & 0x80 ? "tilemap_y" : "tilemap_x", {R(id), R(v)});
        if (Element* tm = LiveTilemap(id)) (b & 0x80 ? tm->y : tm->x) = static_cast<float>(v);
    }

    void Resize()
    {
        const int32_t id = PickId(in.Byte());
        const uint8_t b = in.Byte();
        const int32_t size = static_cast<int32_t>(b % 32) - 4;
        Call(b & 0x80 ? "tilemap_set_height" : "tilemap_set_width", {R(id), R(size)});
        Element* tm = LiveTilemap(id);
        if (!tm) return;
        const int32_t width = std::max(b & 0x80 ? tm->width : size, 1);
        const int32_t height = std::max(b & 0x80 ? size : tm->height, 1);
        std::vector<uint32_t> cells(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        if (tm->hasCells)
            for (int32_t row = 0; row < std::min(height, tm->height); ++row)
                for (int32_t column = 0; column < std::min(width, tm->width); ++column)
                    cells[static_cast<size_t>(column) +
                          static_cast<size_t>(row) * static_cast<size_t>(width)] =
                        tm->cells[static_cast<size_t>(column) +
                                  static_cast<size_t>(row) * static_cast<size_t>(tm->width)];
        tm->cells = std::move(cells);
        tm->width = width;
        tm->height = height;
        tm->hasCells = true;
    }

    void ChangeTileSet()
    {
        const int32_t id = PickId(in.Byte());
        const int32_t tileSet = PickTileSet(in.Byte());
        Call("tilemap_tileset", {R(id), R(tileSet)});
        if (Element* tm = LiveTilemap(id)) tm->tileSet = tileSet;
    }

    void MoveLayer()
    {
        const uint8_t b = in.Byte();
        Layer* l = PickLayer(b);
        const double v = Placement(in.Byte());
        Call(b & 0x80 ? "layer_y" : "layer_x", {R(l ? l->id : 9999), R(v)});
        if (l) (b & 0x80 ? l->yoffset : l->xoffset) = static_cast<float>(v);
    }

    void MoveElement()
    {
        const int32_t id = PickId(in.Byte());
        Layer* target = PickLayer(in.Byte());
        Call("layer_element_move", {R(id), R(target ? target->id : 9999)});
        Room& r = Live();
        Element* e = r.ElementById(id);
        if (!e || !target || e->layer == target->id) return;
        if (Layer* from = r.LayerById(e->layer)) std::erase(from->elements, id);
        e->layer = target->id;
        target->elements.insert(target->elements.begin(), id);
    }

    void SwitchRoom()
    {
        live = 1 - live;
        CurrentRoom = Live().room;
    }

    // Another look-up of an element, which makes it the room's last-hit element.
    void OtherLookUp()
    {
        const int32_t id = PickId(in.Byte());
        const Result r = Call("tilemap_get_width", {R(id)});
        Element* tm = LiveTilemap(id);
        Check("tilemap_get_width", r, tm ? tm->width : -1.0, nullptr, false, nullptr);
    }

    void GetId()
    {
        const uint8_t b = in.Byte();
        Room& r = Live();
        Layer* l = nullptr;
        Result res;
        bool reports = false;
        if (b & 0x80)
        {
            const char* name = NAMES[b % 4];
            l = r.LayerByName(name);
            res = Call("layer_tilemap_get_id", {FuzzValue_Text(name)});
        }
        else
        {
            const int32_t id = PickId(b);
            Argument a = MakeArgument(in.Byte(), id + ((b & 8) ? 0.75 : 0.0));
            // A string names a layer, whatever it holds.
            if (a.value.Is(ValueKind::String))
                l = r.LayerByName(ScriptValue_GetStringText(&a.value));
            else
                l = r.LayerById(ReadId(a.value, &reports));
            res = Call("layer_tilemap_get_id", {a.value});
        }
        double expected = -1.0;
        if (l)
            for (int32_t id : l->elements)
            {
                const Element* e = r.ElementById(id);
                if (e->name && strcasecmp(e->name, l->name.c_str()) == 0)
                {
                    if (e->tilemap) expected = e->id;
                    break;
                }
            }
        Check("layer_tilemap_get_id", res, expected,
              l ? nullptr : "layer_tilemap_get_id() - specified tilemap not found\n", reports, nullptr);
    }

    // A run of look-ups by pixel of one id.
    void GetAtPixel()
    {
        const uint8_t b = in.Byte();
        const int32_t id = PickId(b);
        lastId = id;
        const uint8_t form = in.Byte();
        const int count = 1 + (form >> 6);
        for (int i = 0; i < count; ++i)
        {
            const uint8_t how = in.Byte();
            ScriptValue idValue;
            switch (form % 8)
            {
            case 1:
                ScriptValue_SetReal(&idValue, id + 0.5);
                break;
            case 2:
                ScriptValue_SetReal(&idValue, id == 0 ? -0.0 : id - 0.25);
                break;
            case 3:
                idValue = MakeArgument(how, id).value;
                break;
            default:
                ScriptValue_SetReal(&idValue, id);
                break;
            }
            bool idReports = false;
            const int32_t read = ReadId(idValue, &idReports);
            Room& r = Live();
            Element* e = r.ElementById(read);
            Layer* l = e ? r.LayerById(e->layer) : nullptr;
            const TileSet* set = e && e->tilemap ? TileSetAt(e->tileSet) : nullptr;
            const double ox = e && l ? static_cast<double>(e->x + l->xoffset) : 0.0;
            const double oy = e && l ? static_cast<double>(e->y + l->yoffset) : 0.0;
            Argument x = MakeArgument((how & 0x80) ? in.Byte() : 0,
                                      Coordinate(in, ox, set && e ? set->width * e->width : 64));
            Argument y = MakeArgument((how & 0x40) ? in.Byte() : 0,
                                      Coordinate(in, oy, set && e ? set->height * e->height : 64));
            std::vector<ScriptValue> args{idValue, x.value, y.value};
            if (how % 32 == 31) args.pop_back();
            if (how % 32 == 30) args.push_back(R(0));
            const bool countOk = args.size() == 3;
            const Result res = Call("tilemap_get_at_pixel", std::move(args), how);
            double expected = -1.0;
            const char* console = nullptr;
            bool reported = false;
            const char* error = nullptr;
            if (!countOk)
            {
                reported = true;
                error = "tilemap_get_at_pixel() - wrong number of arguments";
            }
            else if (!e || !e->tilemap || !l)
            {
                console = "tilemap_get_at_pixel() - couldn't find specified tilemap\n";
                reported = idReports;
            }
            else if (!e->hasCells)
            {
                reported = true;
                error = "tilemap_get_at_pixel() - tilemap element corrupted";
            }
            else if (!set)
            {
                reported = true;
                error = "tilemap_get_at_pixel() - could not find tileset for this map";
            }
            else
            {
                reported = idReports || x.conversionReports || y.conversionReports;
                size_t index;
                if (ModelCell(*e, *l, *set, x.read, y.read, &index)) expected = e->cells[index];
            }
            Check("tilemap_get_at_pixel", res, expected, console, reported, error);
        }
    }

    void Step(uint8_t op)
    {
        switch (op % 24)
        {
        case 0:
            MakeLayer();
            break;
        case 1:
            DestroyLayer();
            break;
        case 2:
        case 3:
            MakeElement(true);
            break;
        case 4:
            MakeElement(false);
            break;
        case 5:
            DestroyElement();
            break;
        case 6:
        case 7:
            SetCell();
            break;
        case 8:
            SetAtPixel();
            break;
        case 9:
            Clear();
            break;
        case 10:
            MoveTilemap();
            break;
        case 11:
            Resize();
            break;
        case 12:
            ChangeTileSet();
            break;
        case 13:
            MoveLayer();
            break;
        case 14:
            MoveElement();
            break;
        case 15:
            SwitchRoom();
            break;
        case 16:
            OtherLookUp();
            break;
        case 17:
            GetId();
            break;
        default:
            GetAtPixel();
            break;
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        FuzzBuiltins_QuietStart();
        // The debug console records the lines the look-ups print, which the model compares.
        static RecordingConsole console;
        s_console = &console;
        DebugConsole = &console;
        RoomLayers_Register();
        // Tile sets of power-of-two and other tile sizes, and a slot left empty.
        MakeTileSet(16, 16, 8);
        MakeTileSet(3, 5, 4);
        MakeTileSet(7, 1, 2);
        MakeTileSet(1, 24, 12);
        MakeTileSet(32, 8, 1);
        // A slot as made, whose tile sizes are 0 (no pixel is inside its tilemaps).
        TileSet blank;
        blank.index = Background_AppendSlot();
        s_tileSets.push_back(blank);
        // A slot emptied: no tile set.
        s_emptySlot = Background_AppendSlot();
        Background_Delete(s_emptySlot);
        if (Background_Data(s_emptySlot) || !Background_Data(blank.index)) std::abort();
        return true;
    }();
    (void)ready;
    if (size > 4096) return 0;
    Run run{};
    run.in = Input{data, size};
    run.rooms[0].room = new CRoom();
    run.rooms[1].room = new CRoom();
    CurrentRoom = run.rooms[0].room;
    LayerTargetRoom = -1;
    for (int steps = 0; steps < 400 && run.in.More(); ++steps)
        run.Step(run.in.Byte());
    for (Room& r : run.rooms)
    {
        Room_DestroyLayers(r.room);
        delete r.room;
    }
    CurrentRoom = nullptr;
    ForgetReports();
    return 0;
}
