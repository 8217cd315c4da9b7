// Game-data masks of a sprite whose frame size changes: a frame-less sprite of the game data
// that takes a larger size from a merged sprite (which gives it no frame) or an added screen
// frame, queried by a precise collision built-in from bytecode.
#include <gtest/gtest.h>

#include <string>

#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Mask.h"
#include "Files/Sprite/Sprite_Runtime.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestWorld.h"

namespace
{
class MaskSizeScreen : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestDisplay_StartNullFrame(64, 64));
        SpriteRuntime_InstallHooks();
        SpriteMask_InstallHooks();
    }
    void TearDown() override
    {
        CollisionTree_Shutdown();
        CurrentRoom = nullptr;
        Function_Clear();
        Sprite_Release();
        End_Frame(false);
        TestDisplay_Reset();
        SpriteHooks = SpriteServices{};
        SpriteFileHooks = SpriteFileServices{};
        InstancePrecise = InstancePreciseTests{};
    }
};

// Sprite 0 of the data: precise, not transparent, no frames, one packed 2 x 2 mask, all empty.
GameDataDescription MaskSizeData()
{
    GameDataDescription d = TestGameData::Describe();
    GDSprite s;
    s.name = "spr_small_mask";
    s.width = 2;
    s.height = 2;
    s.bboxRight = 1;
    s.bboxBottom = 1;
    s.transparent = false;
    s.collisionKind = 1;
    s.masks = {{0x00, 0x00}};
    d.sprites = {s};
    return d;
}
} // namespace

// The sprite takes a 64 x 64 size; its packed masks were made for 2 x 2 and no longer
// describe it, and a sprite that is not transparent builds none from its images: an added
// frame is solid. Merging into the frame-less sprite is refused after the size is taken, so
// it has no frame to hit. Before, the packed masks were read at the new size, past their end.
TEST_F(MaskSizeScreen, AFramelessSpriteTakingALargerSizeDropsItsPackedMasks)
{
    const struct
    {
        const char* what;
        std::string grow; // assembly that gives sprite 0 a 64 x 64 size
        bool framed;      // whether sprite 0 then has a frame
    } cases[] = {
        {"sprite_merge",
         CallLinesWithObject("sprite_create_from_screen", {"0", "0", "64", "64", "0", "0", "0", "0"}) +
             "    push.d 0\n    conv.d.v\n    call.i sprite_merge 2\n    popz.v\n",
         false},
        {"sprite_add_from_screen",
         CallLinesWithObject("sprite_add_from_screen", {"0", "0", "0", "64", "64", "0", "0"}) +
             "    popz.v\n",
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CapturedConsole console;
        // collision_point(x, y, object 0, precise, not me) at the frame's corners.
        const std::string source =
            ".code main\n" + c.grow + CallLinesWithObject("collision_point", {"100", "100", "0", "1", "0"}) +
            "    ret.v\n.code far\n" + CallLinesWithObject("collision_point", {"163", "163", "0", "1", "0"}) +
            "    ret.v\n";
        Function_Resource_Register(); // the built-ins go with each loaded game
        Function_Game_Register();
        TestBytecode bc(source, MaskSizeData());
        ASSERT_TRUE(bc.loaded) << bc.error << console.Text();
        ASSERT_EQ(Sprite_Get(0)->rawMaskCount, 1);
        TestWorld world;
        world.AddObject(0, "obj_mask_size");
        world.Link();
        CRoom room;
        room.width = 320;
        room.height = 240;
        CurrentRoom = &room;
        CInstance* holder = world.Spawn(0, 100, 100);
        holder->SetSpriteIndex(0);
        holder->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        CollisionTree_AddInstance(holder);

        RuntimeErrorTrap trap;
        ScriptValue hit = bc.Run("main");
        ASSERT_EQ(Sprite_Get(0)->width, 64);
        EXPECT_EQ(Sprite_Get(0)->rawMaskCount, 0);
        EXPECT_EQ(Sprite_Get(0)->numb, c.framed ? 1 : 0);
        EXPECT_EQ(trap.Reported(), !c.framed) << trap.LastReport();
        const double expected = c.framed ? holder->id : -4.0; // noone without a frame
        EXPECT_EQ(hit.real, expected);
        ScriptValue_Release(&hit);
        hit = bc.Run("far");
        EXPECT_EQ(hit.real, expected);
        ScriptValue_Release(&hit);
        CollisionTree_Shutdown();
        CurrentRoom = nullptr;
    }
}
