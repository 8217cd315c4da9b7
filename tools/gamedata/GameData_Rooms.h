// Rooms of a game-data description: the room record with its backgrounds, views, instances,
// tiles and layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A legacy background slot (40-byte record).
struct GDRoomBackground
{
    bool visible = false, foreground = false;
    int32_t index = -1;
    int32_t x = 0, y = 0;
    bool htiled = true, vtiled = true;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;
};

// A view (56-byte record).
struct GDRoomView
{
    bool visible = false;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;
};

// A stored instance (48-byte record). The codes are code indices (-1 none).
struct GDRoomInstance
{
    int32_t x = 0, y = 0;
    int32_t object = -1;
    int32_t id = 0;
    int32_t creationCode = -1;
    float xscale = 1.0f, yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFFu; // low 24 bits blend, top 8 bits alpha x 255
    float angle = 0.0f;
    int32_t preCreationCode = -1;
};

// A tile (48-byte record): a legacy tile of the room, or a tile of an assets layer (whose
// third word is a sprite index).
struct GDRoomTile
{
    int32_t x = 0, y = 0;
    int32_t source = -1; // background (legacy) or sprite (assets layer)
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0, id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
};

// A sprite of an assets layer (44-byte record).
struct GDLayerSprite
{
    std::string name;
    int32_t sprite = -1;
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float imageIndex = 0.0f;
    float angle = 0.0f;
};

// The settings of a background layer (words 9 to 18 of its record).
struct GDLayerBackground
{
    bool visible = true, flag2 = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xFFFFFFFFu;
    float imageIndex = 0.0f, imageSpeed = 1.0f;
    int32_t speedType = 0;
};

// A layer: nine header words, then the data of its kind (1 background, 2 instances,
// 3 assets, 4 tilemap; other kinds carry none).
struct GDLayer
{
    std::string name;
    int32_t id = 0;
    int32_t kind = 2;
    int32_t depth = 0;
    float xOffset = 0.0f, yOffset = 0.0f, hSpeed = 0.0f, vSpeed = 0.0f;
    bool visible = true;
    GDLayerBackground background;   // kind 1
    std::vector<int32_t> instances; // kind 2: instance ids
    std::vector<GDRoomTile> tiles;  // kind 3
    std::vector<GDLayerSprite> sprites;
    int32_t tileSet = -1; // kind 4
    int32_t tilemapWidth = 0, tilemapHeight = 0;
    std::vector<uint32_t> cells; // written as given (width x height of them, row by row)
};

struct GDRoom
{
    bool present = true; // false: the table entry's offset is 0
    std::string name;
    std::string caption; // empty: none
    int32_t width = 640, height = 480;
    int32_t speed = 30;
    bool persistent = false;
    int32_t colour = 0xC0C0C0;
    bool showColour = true;
    int32_t creationCode = -1;
    bool viewsEnabled = false, clearDisplay = false, clearWindow = true;
    // The record format (top half of the flags word): 2 or more writes the layer list.
    int32_t recordFormat = 2;
    std::vector<GDRoomBackground> backgrounds;
    std::vector<GDRoomView> views;
    std::vector<GDRoomInstance> instances;
    std::vector<GDRoomTile> tiles;
    // Written for version 6 and later.
    bool physics = false;
    float gravityX = 0.0f, gravityY = 10.0f, pixelsToMetres = 0.1f;
    std::vector<GDLayer> layers;
};
