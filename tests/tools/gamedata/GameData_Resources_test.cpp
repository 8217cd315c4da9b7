// One file with every resource chunk the writer knows: each loads beside the others and is
// found by name, and asset look-up by name reaches each table.
#include <gtest/gtest.h>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"

// Builds one description holding textures, page entries and one sprite, font, path, background and
// room, writes it and loads the image into the game's tables. It then looks the resources up
// twice, through the finder of each kind and through the common asset look-up by name. The parts
// refer to each other by index or id, so those numbers must agree before the image is written.
TEST(GameDataResources, EveryResourceChunkLoadsInOneFile)
{
    TestCode code;
    TestGameData data;
    GameDataDescription d = TestGameData::Describe();
    d.textures = {{0, 0, {1, 2, 3, 4}}};
    // The sprite and the font share entry 0; the background uses entry 1.
    d.pageEntries = {{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0}, {16, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0}};

    GDSprite sprite;
    sprite.name = "spr_hero";
    sprite.width = sprite.height = 16;
    // The box edges are inclusive, so a 16-pixel frame ends at 15.
    sprite.bboxRight = sprite.bboxBottom = 15;
    sprite.frames = {0};
    d.sprites = {sprite};
    GDFont font;
    font.name = "fnt_main";
    font.fontName = "Sans";
    font.pageEntry = 0;
    font.glyphs = {{65, 0, 0, 8, 12, 9, 0, {}}};
    d.fonts = {font};
    GDPath path;
    path.name = "pth_square";
    // Four corners of a square with side 10. The length of 40 expected below includes the side
    // back to the first point; an open path would give 30.
    path.points = {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}};
    d.paths = {path};
    GDBackground background;
    background.name = "bg_sky";
    background.pageEntry = 1;
    d.backgrounds = {background};
    GDRoom room;
    room.name = "rm_start";
    room.instances = {{32, 48, -1, 100001}};
    room.views = {GDRoomView{}};
    GDLayer layer;
    layer.name = "Instances";
    // The layer refers to the room's instance by its id, so this must equal the last number in
    // room.instances.
    layer.instances = {100001};
    room.layers = {layer};
    d.rooms = {room};
    d.general.roomOrder = {0};
    d.writeOptions = true;
    d.options.constants = {{"@@DrawColour", "0xFF"}};

    // Nothing below makes sense without loaded tables, and the pointers from Sprite_Get, Path_Get
    // and Room_Get are used without a null check.
    ASSERT_TRUE(data.Load(GameData_Write(d)));
    EXPECT_EQ(Sprite_Find("spr_hero"), 0);
    EXPECT_EQ(Sprite_Get(0)->numb, 1);
    EXPECT_EQ(Font_Find("fnt_main"), 0);
    EXPECT_EQ(Path_Find("pth_square"), 0);
    EXPECT_FLOAT_EQ(Path_Get(0)->GetLength(), 40.0f);
    EXPECT_EQ(Background_Find("bg_sky"), 0);
    EXPECT_EQ(Room_Find("rm_start"), 0);
    EXPECT_EQ(Room_Get(0)->InstanceDefinitionCount(), 1);
    EXPECT_EQ(GameOptions.drawColour, 255u); // a setting, taken out of the constant list
    EXPECT_EQ(Options_ConstantCount(), 0);

    ScriptValue found;
    ScriptValue_SetReal(&found, 0);
    for (const char* name : {"spr_hero", "fnt_main", "pth_square", "bg_sky", "rm_start"})
    {
        ASSERT_TRUE(Asset_FindIndexByName(name, &found)) << name;
        // Each table holds a single entry, so the index is 0 for each name. That is also the value
        // set beforehand, so it is the returned true that tells the name was found.
        EXPECT_EQ(ScriptValue::ToReal(&found), 0.0) << name;
    }
    EXPECT_FALSE(Asset_FindIndexByName("nothing_here", &found));
    ScriptValue_Release(&found);
}
