// The writer's rooms: the JSON form writes the same image as the description in code, and
// the chunk is written only for rooms.
#include "tools/gamedata/GameData_Json.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Compares rooms read from JSON with rooms built in code by writing both and matching the images.
// HasChunk walks the chunk list of an image to tell whether rooms were written, and Read runs the
// parser and the description reader in one step. The refusal cases use the same Read and look for
// the place of the bad member in the error.
bool HasChunk(const std::vector<uint8_t>& image, const char* tag)
{
    // The loop has no step of its own: p moves by the header's 8 bytes plus the chunk's size,
    // which is known only after reading it. The bound keeps tag and size inside the image.
    for (size_t p = 8; p + 8 <= image.size();)
    {
        if (std::memcmp(image.data() + p, tag, 4) == 0) return true;
        uint32_t size;
        std::memcpy(&size, image.data() + p + 4, 4);
        p += 8 + size;
    }
    return false;
}

// Returns true only when both stages succeed. The reader does not run after a failed parse, so
// error keeps the message of the stage that refused.
bool Read(const char* text, GameDataDescription* d, std::string* error)
{
    JsonValue root;
    return Json_Parse(text, &root, error) && GameData_ReadDescription(root, d, error);
}
} // namespace

TEST(GameDataRooms, JsonFormMatchesTheDescriptionInCode)
{
    const char* text = R"({
      "general": {"version": 15, "roomOrder": [0, 2]},
      "rooms": [
        {"name": "rm_a", "caption": "A", "width": 320, "height": 240, "speed": 60, "persistent": true,
         "colour": 255, "showColour": false, "creationCode": 3, "viewsEnabled": true,
         "clearDisplay": true, "clearWindow": false, "recordFormat": 2, "physics": true,
         "gravityX": 1.5, "gravityY": 2.5, "pixelsToMetres": 0.25,
         "backgrounds": [{"visible": true, "foreground": true, "index": 2, "x": 3, "y": 4, "htiled": false,
                          "vtiled": false, "hspeed": 5, "vspeed": 6, "stretch": true}],
         "views": [{"visible": true, "xview": 1, "yview": 2, "wview": 3, "hview": 4, "xport": 5, "yport": 6,
                    "wport": 7, "hport": 8, "hborder": 9, "vborder": 10, "hspeed": 11, "vspeed": 12, "object": 13}],
         "instances": [{"x": 1, "y": 2, "object": 3, "id": 100001, "creationCode": 4, "xscale": 2, "yscale": 3,
                        "imageSpeed": 0.5, "imageIndex": 6, "colour": 4278190335, "angle": 90,
                        "preCreationCode": 7}],
         "tiles": [{"x": 1, "y": 2, "source": 3, "left": 4, "top": 5, "width": 6, "height": 7, "depth": 8,
                    "id": 9, "xscale": 2, "yscale": 3, "colour": -1}],
         "layers": [
           {"name": "bg", "id": 1, "kind": 1, "depth": 100, "xOffset": 1, "yOffset": 2, "hSpeed": 3,
            "vSpeed": 4, "visible": false,
            "background": {"visible": false, "flag2": true, "sprite": 5, "htiled": true, "vtiled": true,
                           "stretch": true, "colour": 16777215, "imageIndex": 1, "imageSpeed": 2, "speedType": 1}},
           {"name": "inst", "id": 2, "kind": 2, "instances": [100001]},
           {"name": "assets", "id": 3, "kind": 3,
            "tiles": [{"x": 1, "source": 4}],
            "sprites": [{"name": "s", "sprite": 1, "x": 2, "y": 3, "xscale": 4, "yscale": 5, "colour": 6,
                         "imageSpeed": 7, "speedType": 1, "imageIndex": 8, "angle": 9}]},
           {"name": "map", "id": 4, "kind": 4, "tileSet": 2, "width": 2, "height": 1, "cells": [1, 2147483648]}
         ]},
        null,
        {"name": "rm_c", "recordFormat": 0}
      ]
    })";
    GameDataDescription fromJson;
    std::string error;
    ASSERT_TRUE(Read(text, &fromJson, &error)) << error;

    GameDataDescription d;
    // Room 1 is null in the JSON, so the order goes from 0 to 2 and relies on the absent room
    // keeping its index.
    d.general.roomOrder = {0, 2};
    GDRoom a;
    a.name = "rm_a";
    a.caption = "A";
    a.width = 320;
    a.height = 240;
    a.speed = 60;
    a.persistent = true;
    a.colour = 255;
    a.showColour = false;
    a.creationCode = 3;
    a.viewsEnabled = true;
    a.clearDisplay = true;
    a.clearWindow = false;
    a.physics = true;
    a.gravityX = 1.5f;
    a.gravityY = 2.5f;
    a.pixelsToMetres = 0.25f;
    a.backgrounds = {{true, true, 2, 3, 4, false, false, 5, 6, true}};
    // The numbers run from 1 to 13 in the order of the JSON members, so two swapped fields would
    // change the image.
    a.views = {{true, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}};
    // The colour 4278190335 in the JSON is 0xFF0000FF, above the signed 32-bit range, and has to
    // arrive as the same bits.
    a.instances = {{1, 2, 3, 100001, 4, 2.0f, 3.0f, 0.5f, 6, 0xFF0000FFu, 90.0f, 7}};
    // The JSON gives this colour as -1, which must become 0xFFFFFFFF. A colour field thus accepts
    // both signed and unsigned spellings of 32 bits.
    a.tiles = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 2.0f, 3.0f, 0xFFFFFFFFu}};
    GDLayer bg;
    bg.name = "bg";
    bg.id = 1;
    bg.kind = 1;
    bg.depth = 100;
    bg.xOffset = 1;
    bg.yOffset = 2;
    bg.hSpeed = 3;
    bg.vSpeed = 4;
    bg.visible = false;
    // Image index and image speed come before the speed type here; in a layer's sprites the speed
    // type stands between speed and index.
    bg.background = {false, true, 5, true, true, true, 0xFFFFFFu, 1.0f, 2.0f, 1};
    GDLayer inst;
    inst.name = "inst";
    inst.id = 2;
    // The JSON sets "kind": 2 for this layer; the code leaves it to the default, which must be the
    // same.
    inst.instances = {100001};
    GDLayer assets;
    assets.name = "assets";
    assets.id = 3;
    assets.kind = 3;
    GDRoomTile tile;
    tile.x = 1;
    tile.source = 4;
    assets.tiles = {tile};
    assets.sprites = {{"s", 1, 2, 3, 4.0f, 5.0f, 6, 7.0f, 1, 8.0f, 9.0f}};
    GDLayer map;
    map.name = "map";
    map.id = 4;
    map.kind = 4;
    map.tileSet = 2;
    map.tilemapWidth = 2;
    map.tilemapHeight = 1;
    // Two by one tiles need two cells. The second, 2147483648, uses the top bit and must stay
    // unsigned.
    map.cells = {1, 0x80000000u};
    // The layers are copied here, so they have to be complete by now, and in the same order as in
    // the JSON.
    a.layers = {bg, inst, assets, map};
    GDRoom missing;
    missing.present = false;
    GDRoom c;
    c.name = "rm_c";
    // The first room keeps the default record format, 2 in the JSON, so the image holds rooms of
    // two formats.
    c.recordFormat = 0;
    d.rooms = {a, missing, c};

    std::vector<uint8_t> image = GameData_Write(d);
    // Checked before the comparison, because two images that both lacked rooms would also be
    // equal.
    EXPECT_TRUE(HasChunk(image, "ROOM"));
    EXPECT_EQ(GameData_Write(fromJson), image);
}

// There is no switch for rooms: a default description, with an empty list, must leave the chunk
// out.
TEST(GameDataRooms, NoRoomsWriteNoChunk)
{
    EXPECT_FALSE(HasChunk(GameData_Write(GameDataDescription{}), "ROOM"));
}

// Covers wrong types at several depths and a number out of range: 4294967296 is one more than 32
// bits can hold. A bad cell is named by its own index, cells[1].
TEST(GameDataRooms, BadMembersAreRefusedWithTheirPlace)
{
    struct
    {
        const char* text;
        const char* place;
    } cases[] = {
        {R"({"rooms": {}})", "rooms: expected an array"},
        {R"({"rooms": [3]})", "rooms[0]: expected an object or null"},
        {R"({"rooms": [{"views": [{"visible": 2}]}]})", "rooms[0].views[0].visible: expected true or false"},
        {R"({"rooms": [{"layers": [{"cells": [1, "x"]}]}]})", "rooms[0].layers[0].cells[1]"},
        {R"({"rooms": [{"layers": [{"sprites": [{"name": 4}]}]}]})", "rooms[0].layers[0].sprites[0].name"},
        {R"({"rooms": [{"instances": [{"colour": 4294967296}]}]})", "rooms[0].instances[0].colour"},
    };
    for (const auto& c : cases)
    {
        GameDataDescription d;
        std::string error;
        EXPECT_FALSE(Read(c.text, &d, &error)) << c.text;
        // Read also fails on a syntax error, so finding the member's path is what shows that the
        // reader refused the right thing.
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
    }
}
