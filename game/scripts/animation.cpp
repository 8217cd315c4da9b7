// Sprite animation chains (which animation follows which, and counted animations that loop
// back to a set frame at a set speed) and the switch of the rooms' tile sets and background
// between the looks of the game world.
#include "game/runtime/Game_Runtime.h"

namespace
{
// The rows of a two-dimensional array variable.
GameValue Rows(CInstance* self, CInstance* other, const GameValue& table)
{
    return Game_Call(self, other, FN_array_height_2d, table);
}
} // namespace

// Runs the caller's animations from its tables animchan (animation, next) and animloop
// (animation, loop-back frame, speed in 1/60 frame per step). Mode 0 slows with slow_speed.
ScriptValue* psl_Script_cnc_animation(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args)
{
    GameFrame frame;
    const GameValue& mode = Game_Arg(argc, args, 0);

    // Chain: the last frame hands over to the animation that follows.
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1)
    {
        const GameValue chain = Game_Var(self, VAR_animchan);
        const GameValue rows = Rows(self, other, chain);
        for (GameValue k = 0; k <= rows - 1; k += 1)
            if (Game_Element(chain, Game_Index(k.Int(), 0)) == Game_Var(self, VAR_anim))
            {
                Game_SetBuiltin(self, BV_image_index, 0);
                Game_Var(self, VAR_sprite_anim) = Game_Element(chain, Game_Index(k.Int(), 1));
            }
    }
    // Switch to the wanted animation and take its counting from animloop.
    if (Game_Var(self, VAR_anim) != Game_Var(self, VAR_sprite_anim))
    {
        const GameValue anim = Game_Var(self, VAR_sprite_anim);
        Game_Var(self, VAR_animbool) = 0;
        Game_SetBuiltin(self, BV_sprite_index, anim);
        if (!Game_Var(self, VAR_anim_frame_con)) Game_SetBuiltin(self, BV_image_index, 0);
        Game_Var(self, VAR_anim) = anim;
        const GameValue loops = Game_Var(self, VAR_animloop);
        const GameValue rows = Rows(self, other, loops);
        for (GameValue k = 0; k <= rows - 1; k += 1)
            if (Game_Element(loops, Game_Index(k.Int(), 0)) == anim)
            {
                Game_Var(self, VAR_animbool) = 1;
                Game_Var(self, VAR_temp_anim) = anim;
                Game_Var(self, VAR_anim_speed) = Game_Element(loops, Game_Index(k.Int(), 2));
                Game_Var(self, VAR_anim_point) = Game_Element(loops, Game_Index(k.Int(), 1));
                if (!Game_Var(self, VAR_anim_frame_con)) Game_Var(self, VAR_anim_count) = 0;
            }
    }
    Game_Var(self, VAR_anim_frame_con) = 0;
    // Count: the frame is the counter in 1/60 frames, looping back near the end.
    if (Game_Var(self, VAR_animbool))
    {
        GameValue step = Game_Var(self, VAR_anim_speed);
        if (mode == 0) step = step * Game_Global(VAR_slow_speed);
        const GameValue count = Game_Var(self, VAR_anim_count) + step;
        Game_Var(self, VAR_anim_count) = count;
        Game_SetBuiltin(self, BV_image_index, count / 60);
        if (count / 60 >= Game_Builtin(self, BV_image_number) - 0.5)
            Game_Var(self, VAR_anim_count) = Game_Var(self, VAR_anim_point) * 60;
    }
    return result;
}

namespace
{
// One look of one room: the tile sets of tile_map1_front, tile_map1, tile_map2, tile_map3
// and the background sprite; -1 leaves that layer alone.
struct MapLook
{
    int32_t mode, room, front, map1, map2, map3, background;
};
constexpr MapLook MAP_LOOKS[] = {
    {0, 5, 2, 2, 5, 7, 722},     {0, 6, 9, 9, 12, 14, 722},   {0, 7, 16, 16, 19, 21, 753},
    {0, 8, 23, 23, 26, 26, 722}, {0, 9, 29, 29, 32, -1, 722}, {0, 10, 34, 34, 37, 7, 722},
    {0, 11, 40, 40, -1, -1, -1}, {1, 5, 4, 4, 6, 8, 723},     {1, 6, 11, 11, 13, 15, 723},
    {1, 7, 18, 18, 20, 22, 754}, {1, 8, 25, 25, 28, 28, 723}, {1, 9, 31, 31, 33, -1, 723},
    {1, 10, 36, 36, 39, 8, 723}, {1, 11, 41, 41, -1, -1, -1}, {2, 5, -1, 3, -1, -1, -1},
    {2, 6, -1, 10, -1, -1, -1},  {2, 7, -1, 17, -1, -1, -1},  {2, 8, -1, 24, -1, 27, -1},
    {2, 9, -1, 30, -1, -1, -1},  {2, 10, -1, 35, -1, -1, -1}, {3, 5, -1, 2, -1, -1, -1},
    {3, 6, -1, 9, -1, -1, -1},   {3, 7, -1, 16, -1, -1, -1},  {3, 8, -1, 23, -1, 26, -1},
    {3, 9, -1, 29, -1, -1, -1},  {3, 10, -1, 34, -1, -1, -1},
};
} // namespace

// Gives the room's tile layers and background the look of the mode (0 to 3); rooms without
// a look are left alone.
ScriptValue* psl_Script_map_sprite_change(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args)
{
    GameFrame frame;
    const GameValue& mode = Game_Arg(argc, args, 0);
    const char* const layers[] = {"tile_map1_front", "tile_map1", "tile_map2", "tile_map3"};
    GameValue maps[4];
    for (int i = 0; i < 4; ++i)
        maps[i] = Game_Call(self, other, FN_layer_tilemap_get_id,
                            Game_Call(self, other, FN_layer_get_id, layers[i]));
    const GameValue background = Game_Call(self, other, FN_layer_background_get_id,
                                           Game_Call(self, other, FN_layer_get_id, "Background"));
    const GameValue room = Game_Builtin(self, BV_room);
    for (const MapLook& look : MAP_LOOKS)
    {
        if (mode != look.mode || room != look.room) continue;
        const int32_t sets[] = {look.front, look.map1, look.map2, look.map3};
        for (int i = 0; i < 4; ++i)
            if (sets[i] >= 0) Game_Call(self, other, FN_tilemap_tileset, maps[i], sets[i]);
        if (look.background >= 0)
            Game_Call(self, other, FN_layer_background_change, background, look.background);
    }
    return result;
}
