// Sprite animation chains and the switch of tile sets and background between the world's
// looks, called as the game's objects call them, in a file bound to the game library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestFrameLoop.h"

namespace
{
constexpr int32_t ANIMATION_FRAMES = 4;

class AnimationScripts : public ::testing::Test
{
  protected:
    // Sprites 0 to 2 of four frames each; the room order starts at `first` of 7 rooms, rooms 4
    // and 6 holding the four tile layers and the background layer.
    bool LoadRooms(int32_t first)
    {
        RoomLayers_InstallHooks(); // as the runner does: rooms build their layers
        LayerHighestDataLayerId = 0;
        LayerLastRuntimeLayerId = 0;
        GameDataDescription d = GameLibraryLoad::Describe();
        d.general.major = 2;
        d.general.roomOrder = {first};
        for (int s = 0; s < 3; ++s)
        {
            GDSprite sprite;
            sprite.name = "anim" + std::to_string(s);
            sprite.width = sprite.height = 8;
            sprite.frames = std::vector<int32_t>(ANIMATION_FRAMES, -1);
            d.sprites.push_back(sprite);
        }
        d.rooms.resize(7);
        for (size_t r = 0; r < d.rooms.size(); ++r)
            d.rooms[r].name = "room" + std::to_string(r);
        int32_t id = 1;
        for (const char* name : {"tile_map1_front", "tile_map1", "tile_map2", "tile_map3"})
        {
            GDLayer layer;
            layer.name = name;
            layer.id = id++;
            layer.kind = 4;
            layer.tileSet = 0;
            layer.tilemapWidth = layer.tilemapHeight = 1;
            layer.cells = {0};
            d.rooms[4].layers.push_back(layer);
            d.rooms[6].layers.push_back(layer);
        }
        GDLayer back;
        back.name = "Background";
        back.id = id;
        back.kind = 1;
        back.background.sprite = 1;
        d.rooms[4].layers.push_back(back);
        d.rooms[6].layers.push_back(back);
        if (!game.Load(d)) return false;
        StartGame();
        return CurrentRoom != nullptr;
    }
    void TearDown() override
    {
        TestFrameLoop_ResetRun();
        LayerDepthChangedHook = nullptr;
    }

    // The tile sets of the four tile layers and the background's sprite in the running room.
    static std::vector<int32_t> Looks()
    {
        std::vector<int32_t> out;
        for (const char* name : {"tile_map1_front", "tile_map1", "tile_map2", "tile_map3"})
        {
            CLayer* layer = Room_FindLayerByName(CurrentRoom, name);
            auto* map = layer ? static_cast<CLayerTilemapElement*>(layer->first) : nullptr;
            out.push_back(map ? map->tileSet : -100);
        }
        CLayer* back = Room_FindLayerByName(CurrentRoom, "Background");
        auto* element = back ? static_cast<CLayerBackgroundElement*>(back->first) : nullptr;
        out.push_back(element && element->settings ? element->settings->spriteIndex : -100);
        return out;
    }

    // An actor wanting animation `wanted`, with its tables: rows of animchan (animation, next)
    // and of animloop (animation, loop frame, speed).
    CInstance* Actor(double wanted, std::vector<std::vector<double>> chain,
                     std::vector<std::vector<double>> loops)
    {
        CInstance* a = GameLibraryLoad::Spawn(Game_Object(OBJ_QVenemy_0_01), 0, 0);
        a->image_speed = 0;
        Game_Var(a, VAR_sprite_anim) = wanted;
        Game_Var(a, VAR_anim) = -1;
        Game_Var(a, VAR_animbool) = 0;
        Game_Var(a, VAR_anim_count) = 0;
        Game_Var(a, VAR_anim_frame_con) = 0;
        for (auto [var, rows] : {std::pair{VAR_animchan, chain}, std::pair{VAR_animloop, loops}})
            for (size_t r = 0; r < rows.size(); ++r)
                for (size_t c = 0; c < rows[r].size(); ++c)
                    Game_SetElement(Game_Var(a, var),
                                    Game_Index(static_cast<int32_t>(r), static_cast<int32_t>(c)), rows[r][c]);
        return a;
    }
    // image_index after each of `steps` calls.
    std::vector<double> Frames(CInstance* actor, double mode, int steps)
    {
        std::vector<double> out;
        for (int i = 0; i < steps; ++i)
        {
            Game_Script(psl_Script_cnc_animation, actor, actor, mode);
            out.push_back(Game_Builtin(actor, BV_image_index).Real());
        }
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        return out;
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
};
} // namespace

TEST_F(AnimationScripts, CountedAnimationsStepByTheirSpeedAndLoopBack)
{
    ASSERT_TRUE(LoadRooms(0)) << trap.LastReport();
    // Speed 60 in mode 1: a frame per step; past 3.5 frames back to the loop frame 1.
    CInstance* actor = Actor(0, {{2, 1}}, {{0, 1, 60}});
    EXPECT_EQ(Frames(actor, 1, 6), (std::vector<double>{1, 2, 3, 4, 2, 3}));
    EXPECT_EQ(actor->sprite_index, 0);
    EXPECT_EQ(Game_Var(actor, VAR_temp_anim).Real(), 0);

    // Mode 0 slows with slow_speed; mode 1 does not.
    Game_Global(VAR_slow_speed) = 0.5;
    CInstance* slowed = Actor(1, {}, {{1, 0, 60}});
    EXPECT_EQ(Frames(slowed, 0, 3), (std::vector<double>{0.5, 1, 1.5}));
    CInstance* overlay = Actor(1, {}, {{1, 0, 60}});
    EXPECT_EQ(Frames(overlay, 1, 3), (std::vector<double>{1, 2, 3}));
}

TEST_F(AnimationScripts, AChainHandsOverFromFrameZeroAndFrameConKeepsThePosition)
{
    ASSERT_TRUE(LoadRooms(0)) << trap.LastReport();
    // Animation 0 has a chain row but no counting: on its last frame it hands over to 2.
    CInstance* actor = Actor(0, {{0, 2}}, {{2, 0, 30}});
    Frames(actor, 1, 1);
    EXPECT_EQ(actor->sprite_index, 0);
    actor->image_index = ANIMATION_FRAMES - 1;
    EXPECT_EQ(Frames(actor, 1, 1), (std::vector<double>{0.5}));
    EXPECT_EQ(actor->sprite_index, 2);
    EXPECT_EQ(Game_Var(actor, VAR_sprite_anim).Real(), 2);

    // With anim_frame_con the change keeps image_index and the counter, and is cleared.
    CInstance* kept = Actor(2, {}, {{1, 0, 60}, {2, 0, 60}});
    Frames(kept, 1, 2);
    Game_Var(kept, VAR_sprite_anim) = 1;
    Game_Var(kept, VAR_anim_frame_con) = 1;
    EXPECT_EQ(Frames(kept, 1, 1), (std::vector<double>{3}));
    EXPECT_EQ(kept->sprite_index, 1);
    EXPECT_EQ(Game_Var(kept, VAR_anim_frame_con).Real(), 0);
}

TEST_F(AnimationScripts, TileSetsAndBackgroundFollowTheLookOfTheRoom)
{
    ASSERT_TRUE(LoadRooms(6)) << trap.LastReport();
    ASSERT_EQ(CurrentRoomIndex, 6);
    CInstance* player = GameLibraryLoad::Spawn(Game_Object(OBJ_player), 0, 0);
    // Mode 2 changes one layer and mode 3 puts the mode-0 set back.
    struct Step
    {
        double mode;
        std::vector<int32_t> expected;
    } steps[] = {
        {0, {9, 9, 12, 14, 722}},   {2, {9, 10, 12, 14, 722}},  {3, {9, 9, 12, 14, 722}},
        {1, {11, 11, 13, 15, 723}}, {7, {11, 11, 13, 15, 723}},
    };
    for (const Step& s : steps)
    {
        Game_Script(psl_Script_map_sprite_change, player, player, s.mode);
        EXPECT_EQ(Looks(), s.expected) << "mode " << s.mode;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(AnimationScripts, ARoomWithoutALookIsLeftAlone)
{
    ASSERT_TRUE(LoadRooms(4)) << trap.LastReport();
    ASSERT_EQ(CurrentRoomIndex, 4);
    CInstance* player = GameLibraryLoad::Spawn(Game_Object(OBJ_player), 0, 0);
    for (double mode : {0, 1, 2, 3})
        Game_Script(psl_Script_map_sprite_change, player, player, mode);
    EXPECT_EQ(Looks(), (std::vector<int32_t>{0, 0, 0, 0, 1}));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
