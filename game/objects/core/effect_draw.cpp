// The effect drawer `effect_draw`: one-shot sprite animations that `onetime_sprite` adds as
// entries of ten parallel lists (one list per field). Each entry plays its sprite once from
// frame 0 at its own speed and is dropped in the step after its counter has passed the
// sprite's frame count; while the game is paused the frames hold but are still drawn.
#include <cmath>

#include "game/runtime/Game_Runtime.h"

namespace
{
// The lists in the order they are made and in the order an entry is deleted from them.
constexpr GameVariable EFFECT_LISTS[] = {
    VAR_draw_listx,  VAR_draw_listy,  VAR_draw_lists,  VAR_draw_listi,  VAR_draw_listc,
    VAR_draw_listxs, VAR_draw_listys, VAR_draw_listro, VAR_draw_listco, VAR_draw_listal,
};
constexpr int EFFECT_DEPTH = 5;

GameValue Field(CInstance* self, CInstance* other, GameVariable list, const GameValue& i)
{
    return Game_Call(self, other, FN_ds_list_find_value, Game_Var(self, list), i);
}

GameValue Entries(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_ds_list_size, Game_Var(self, VAR_draw_listx));
}

// The frame count of the entry's sprite (-1 when it does not exist).
GameValue FrameCount(CInstance* self, CInstance* other, const GameValue& i)
{
    return Game_Call(self, other, FN_sprite_get_number, Field(self, other, VAR_draw_lists, i));
}
} // namespace

void psl_Object_effect_draw_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (GameVariable list : EFFECT_LISTS)
        Game_Var(self, list) = Game_Call(self, other, FN_ds_list_create);
}

void psl_Object_effect_draw_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // An entry that moves into a deleted one's index is examined in the next step.
    for (GameValue i = 0; i < Entries(self, other); i += 1)
    {
        if (Field(self, other, VAR_draw_listc, i) > FrameCount(self, other, i))
            for (GameVariable list : EFFECT_LISTS)
                Game_Call(self, other, FN_ds_list_delete, Game_Var(self, list), i);
    }
    Game_SetBuiltin(self, BV_depth, EFFECT_DEPTH);
}

void psl_Object_effect_draw_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (GameValue i = 0; i < Entries(self, other); i += 1)
    {
        const GameValue counter = Field(self, other, VAR_draw_listc, i);
        if (!(counter > FrameCount(self, other, i)))
            Game_Call(self, other, FN_draw_sprite_ext, Field(self, other, VAR_draw_lists, i),
                      std::trunc(counter.Real()), Field(self, other, VAR_draw_listx, i),
                      Field(self, other, VAR_draw_listy, i), Field(self, other, VAR_draw_listxs, i),
                      Field(self, other, VAR_draw_listys, i), Field(self, other, VAR_draw_listro, i),
                      Field(self, other, VAR_draw_listco, i), Field(self, other, VAR_draw_listal, i));
        // Without the input object (or before its set-up) the game is not paused.
        if (!Game_FirstVarOr(OBJ_input_task, VAR_pause, 0))
            Game_Call(self, other, FN_ds_list_replace, Game_Var(self, VAR_draw_listc), i,
                      counter + Field(self, other, VAR_draw_listi, i));
    }
}

// The drawer is persistent and goes only with the game (its end, a restart): the lists its create
// event made go then as well, so that a restarted game, whose new drawer makes lists of its own,
// keeps no old ones.
void psl_Object_effect_draw_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (GameVariable list : EFFECT_LISTS)
        Game_Call(self, other, FN_ds_list_destroy, Game_Var(self, list));
}

GAME_PRECREATE_INHERITED(effect_draw)
