// Requests handed to the objects that own them: screen shake to the view controller,
// controller rumble to the input object, one-off sprite animations to the effect drawer;
// and boxes drawn stretched from a sprite cut into 3 x 3 cells.
#include "game/runtime/Game_Runtime.h"

// Raises the view controller's shake to power; a weaker request leaves a stronger shake.
ScriptValue* psl_Script_window_shake(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args)
{
    GameFrame frame;
    const GameValue& power = Game_Arg(argc, args, 0);
    const int32_t scroll = Game_Object(OBJ_scroll);
    // The difference is compared with -0.00001 under the comparison's own tolerance: power
    // must exceed the shake by more than 2e-5.
    if (Game_Exists(self, other, OBJ_scroll) &&
        Game_Call(self, other, FN_abs, Game_VarOf(scroll, VAR_vertical_shake)) - power < -0.00001)
        Game_SetVarOn(scroll, VAR_vertical_shake, power);
    return result;
}

// Asks the input object for a rumble of count (+ 10) steps at the size and frequencies.
ScriptValue* psl_Script_swc_pad_shake(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args)
{
    GameFrame frame;
    const int32_t input = Game_Object(OBJ_input_task);
    if (Game_Exists(self, other, OBJ_input_task))
    {
        Game_SetVarOn(input, VAR_swc_shake, 1);
        Game_SetVarOn(input, VAR_swc_shake_count, Game_Arg(argc, args, 0));
        Game_SetVarOn(input, VAR_swc_shake_size, Game_Arg(argc, args, 1));
        Game_SetVarOn(input, VAR_swc_shake_min, Game_Arg(argc, args, 2));
        Game_SetVarOn(input, VAR_swc_shake_max, Game_Arg(argc, args, 3));
    }
    return result;
}

// Frame 0 of the sprite cut into 3 x 3 equal cells and drawn over (x1, y1)-(x2, y2): the
// corners unscaled, the edges stretched along one axis, the middle along both.
ScriptValue* psl_Script_draw_nineslice(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args)
{
    GameFrame frame;
    const GameValue& sprite = Game_Arg(argc, args, 0);
    const GameValue& x1 = Game_Arg(argc, args, 1);
    const GameValue& y1 = Game_Arg(argc, args, 2);
    const GameValue& x2 = Game_Arg(argc, args, 3);
    const GameValue& y2 = Game_Arg(argc, args, 4);
    const GameValue cw = Game_Call(self, other, FN_sprite_get_width, sprite) / 3;
    const GameValue ch = Game_Call(self, other, FN_sprite_get_height, sprite) / 3;
    const GameValue w = Game_Call(self, other, FN_abs, x2 - x1);
    const GameValue h = Game_Call(self, other, FN_abs, y2 - y1);
    const GameValue sx = (w - cw * 2) / cw;
    const GameValue sy = (h - ch * 2) / ch;
    const GameValue white = 16777215;
    const GameValue one = 1;
    struct Cell
    {
        GameValue left, top, x, y, xscale, yscale;
    };
    const Cell cells[] = {
        {0, 0, x1, y1, one, one},
        {cw, 0, x1 + cw, y1, sx, one},
        {cw * 2, 0, x2 - cw, y1, one, one},
        {0, ch, x1, y1 + ch, one, sy},
        {cw, ch, x1 + cw, y1 + ch, sx, sy},
        {cw * 2, ch, x2 - cw, y1 + ch, one, sy},
        {0, ch * 2, x1, y2 - ch, one, one},
        {cw, ch * 2, x1 + cw, y2 - ch, sx, one},
        {cw * 2, ch * 2, x2 - cw, y2 - ch, one, one},
    };
    for (const Cell& c : cells)
        Game_Call(self, other, FN_draw_sprite_part_ext, sprite, 0, c.left, c.top, cw, ch, c.x, c.y, c.xscale,
                  c.yscale, white, one);
    return result;
}

// Queues one run of a sprite's frames on the effect drawer's ten lists: appended, or in
// front of every entry when front is true. Without an effect drawer nothing happens.
ScriptValue* psl_Script_onetime_sprite(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args)
{
    GameFrame frame;
    const int32_t drawer = Game_Object(OBJ_effect_draw);
    if (!(Game_Call(self, other, FN_instance_number, drawer) > 0)) return result;
    const bool front = Game_Arg(argc, args, 9).Bool();
    struct Entry
    {
        GameVariable list;
        GameValue value;
    };
    const Entry entries[] = {
        {VAR_draw_lists, Game_Arg(argc, args, 0)},
        {VAR_draw_listi, Game_Arg(argc, args, 1) * 0.01},
        {VAR_draw_listx, Game_Arg(argc, args, 2)},
        {VAR_draw_listy, Game_Arg(argc, args, 3)},
        {VAR_draw_listc, 0},
        {VAR_draw_listxs, Game_Arg(argc, args, 4)},
        {VAR_draw_listys, Game_Arg(argc, args, 5)},
        {VAR_draw_listro, Game_Arg(argc, args, 6)},
        {VAR_draw_listco, Game_Arg(argc, args, 7)},
        {VAR_draw_listal, Game_Arg(argc, args, 8)},
    };
    for (const Entry& e : entries)
    {
        const GameValue list = Game_VarOf(drawer, e.list);
        if (front)
            Game_Call(self, other, FN_ds_list_insert, list, 0, e.value);
        else
            Game_Call(self, other, FN_ds_list_add, list, e.value);
    }
    return result;
}
