// Standin_Tables: the tables the stand-in game data is generated from (tools/gamedata/standin),
// read and checked whole before anything is written. Every fault is reported as
// "file:line: reason".
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A tab-separated table: a header line naming the columns, then one row per line. Cells are
// taken as written (no trimming), so a glyph list may hold spaces.
struct StandinTsv
{
    std::string file; // the file name the errors name
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<int32_t> lines; // the line number of each row (1-based)
};

struct StandinObjectRow
{
    int32_t index = 0;
    std::string name;
    bool given = false; // the index is fixed: game code uses the number
    int32_t sprite = -1, parent = -1;
    bool visible = true, persistent = false;
    int32_t line = 0; // in objects.tsv
};

struct StandinSpriteRow
{
    int32_t index = 0;
    std::string name, cls;
    int32_t frames = 1, width = 8, height = 8, xOrigin = 0, yOrigin = 0;
    int32_t maskLeft = 0, maskTop = 0, maskRight = 7, maskBottom = 7; // inclusive pixel box
    std::vector<std::string> glyphs; // one UTF-8 glyph per frame (glyph strips only)
    // Precise masks (sprite_masks.tsv): one per frame, each the union of its rectangles
    // (inclusive pixel boxes {left, top, right, bottom}). Empty: the sprite tests its box.
    std::vector<std::vector<std::array<int32_t, 4>>> frameMasks;
};

struct StandinSoundRow
{
    int32_t index = 0;
    std::string name, kind;
    int32_t lengthMs = 0;
};

struct StandinFontRow
{
    int32_t index = 0;
    std::string name, face;
    int32_t sizePx = 12;
    bool bold = false;
};

struct StandinTileSetRow
{
    int32_t index = 0;
    std::string name;
};

enum class StandinLayerKind
{
    Background,
    Instances,
    Tiles,
};

struct StandinLayerRow
{
    std::string name;
    StandinLayerKind kind = StandinLayerKind::Instances;
    int32_t depth = 0;
    int32_t asset = -1;    // background: the sprite; tiles: the tile set
    std::string cellsFile; // tiles: the cell grid's file, empty for an empty layer
};

struct StandinInstanceRow
{
    int32_t id = 0;
    int32_t object = -1;
    int32_t x = 0, y = 0;
    std::string layer;
    int32_t code = -1; // the number of the room's creation code the instance runs, -1 none
};

// A view after a room's first: its port lies at (0, 0) like view 0's.
struct StandinViewRow
{
    int32_t view = 1;
    bool visible = false;
    int32_t viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 360, portWidth = 640, portHeight = 360;
};

struct StandinRoomRow
{
    int32_t index = 0;
    std::string name;
    int32_t width = 640, height = 360, speed = 60, colour = 0;
    int32_t viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 360, portWidth = 640, portHeight = 360;
    std::vector<StandinViewRow> views; // views 1, 2, ... in order (view 0 is the room's own row)
    std::vector<StandinLayerRow> layers;
    std::vector<StandinInstanceRow> instances; // in table order
};

struct StandinGeneral
{
    std::string projectName, displayName;
    int32_t windowWidth = 640, windowHeight = 360;
    int32_t gameSpeed = 60;
    uint32_t instanceIdCounter = 100000;
    uint32_t majorVersion = 2;
    uint32_t headerFlags = 0;
    uint32_t steamAppId = 0;
};

// A grid of tile cells (one CSV file): rows of `width` values each.
struct StandinCells
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> cells;
};

struct StandinTables
{
    StandinGeneral general;
    std::vector<StandinObjectRow> objects;     // by index
    std::vector<StandinSpriteRow> sprites;     // by index
    std::vector<StandinSoundRow> sounds;       // by index
    std::vector<StandinFontRow> fonts;         // by index
    std::vector<StandinTileSetRow> tileSets;   // by index
    std::vector<StandinRoomRow> rooms;         // by index
    std::map<std::string, StandinCells> cells; // by file name
    // The room order of each profile, in the table's order.
    std::vector<std::pair<std::string, std::vector<int32_t>>> roomOrders;

    // The index of the named object, -1 when there is none.
    int32_t ObjectIndex(const std::string& name) const;
    int32_t RoomIndex(const std::string& name) const;
};

// Reads a table file; the header must hold exactly the given columns, in order, and every row
// as many cells. False with a "file:line: reason" line for every bad row.
bool Standin_ReadTsv(const std::string& path, const std::vector<std::string>& columns, StandinTsv* table,
                     std::string* error);
// Reads every table of dir and checks them: widths, whole numbers, indices 0..n-1 each once
// and in order (a fixed index never moves), names each once, every sprite, tile set, object,
// room and layer a row names present, tile values 0..30, cell grids the size of their rooms,
// room orders holding every room once. False with one "file:line: reason" line a fault: every
// bad row of the first table (or group of tables read together) that has any, up to 50.
bool Standin_LoadTables(const std::string& dir, StandinTables* tables, std::string* error);
// Splits UTF-8 text into its code points' texts (one entry per code point).
std::vector<std::string> Standin_SplitUtf8(const std::string& text);
