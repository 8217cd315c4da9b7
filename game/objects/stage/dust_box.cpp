// The trash box: a thrown can seen at its opening, then inside, then at its bottom pays 10 gold
// after 10 steps there, with a coin rising out of the box. The first can ever landed in a box
// records the box in the saved progress; all fifteen boxes of the pause map's lists recorded
// send the achievement.
#include <cstring>

#include "game/runtime/Game_Runtime.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
// The box acts and draws only within 128 pixels of the view.
constexpr int BOX_VIEW_MARGIN = 128;
constexpr int BOX_DEPTH_BEHIND = 40;
// The box's mouth band, inner space and floor, relative to its top left corner.
constexpr int OPENING[] = {8, -5, 24, 0};
constexpr int INSIDE[] = {10, 1, 22, 29};
constexpr int BOTTOM[] = {12, 26, 20, 29};
// The modes: waiting, a can at the opening, the tracked can inside.
constexpr int MODE_WAITING = 0;
constexpr int MODE_AT_OPENING = 1;
constexpr int MODE_INSIDE = 2;
// The reward 10 steps after the landing, the coin shown from then until 60, rising 20 pixels.
constexpr int PAY_AFTER = 10;
constexpr int PAY_GOLD = 10;
constexpr int COIN_RISE_ENDS = 30;
constexpr int COIN_GONE = 60;
constexpr int COIN_X = 16;
constexpr int COIN_TOP = -20;
constexpr double COIN_FRAME_RATE = 0.5;
constexpr int SPRITE_COIN = 151;
constexpr int SPRITE_BOX = 152;
constexpr int FRAME_BOX = 2;
constexpr int FRAME_BOX_RECORDED = 3;
constexpr int SOUND_LANDED = 108;
constexpr int SOUND_PAID = 109;
// The pause map's five lists of trash boxes, and the count of recorded boxes that sends the
// achievement.
constexpr int BOX_LISTS = 5;
constexpr int ALL_BOXES = 15;
constexpr const char* ALL_BOXES_ACHIEVEMENT = "morvane_15";

constexpr GameStartValue BOX_START_VALUES[] = {
    {VAR_mode, MODE_WAITING}, {VAR_dust_fit, 0}, {VAR_fit_count, 0}, {VAR_anim, 0},
    {VAR_kan_temp, -1},       {VAR_kan_true, 0},
};

// The first can whose box meets the rectangle (relative to the box), or noone.
int32_t CanIn(CInstance* self, CInstance* other, const int (&r)[4])
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    return Game_Target(Game_Call(self, other, FN_collision_rectangle, x + r[0], y + r[1], x + r[2], y + r[3],
                                 Game_Object(OBJ_akikan_ob), 0, 1));
}

bool OutOfView(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_frameout, self, other, BOX_VIEW_MARGIN, BOX_VIEW_MARGIN) == 1;
}

// How many pairs of equal texts the pause map's lists and the saved progress hold.
int RecordedBoxes(CInstance* self, CInstance* other)
{
    const GameValue scroll = Game_BuiltinOf(Game_Object(OBJ_scroll), BV_id);
    const GameValue progress = Game_Global(VAR_extra_array_A);
    const int32_t recorded = Game_Call(self, other, FN_array_length_1d, progress).Int();
    int matches = 0;
    for (int i = 0; i < BOX_LISTS; ++i)
    {
        const GameValue name = GameValue("gomibako_list") + Game_Call(self, other, FN_string, i);
        const GameValue list = Game_Call(self, other, FN_variable_instance_get, scroll, name);
        const int32_t boxes = Game_Call(self, other, FN_array_length_1d, list).Int();
        for (int32_t b = 0; b < boxes; ++b)
        {
            const GameValue box = Game_Call(self, other, FN_string, Game_Element(list, b));
            for (int32_t r = 0; r < recorded; ++r)
                if (std::strcmp(box.Text(),
                                Game_Call(self, other, FN_string, Game_Element(progress, r)).Text()) == 0)
                    ++matches;
        }
    }
    return matches;
}

// The first landing in this box records it.
void Record(CInstance* self, CInstance* other)
{
    GameValue& recorded = Game_Var(self, VAR_kan_true);
    if (recorded != 0) return;
    GameValue& progress = Game_Global(VAR_extra_array_A);
    const int32_t end = Game_Call(self, other, FN_array_length_1d, progress).Int();
    Game_SetElement(progress, end, Game_Call(self, other, FN_string, Game_Builtin(self, BV_id)));
    recorded = 1;
    if (RecordedBoxes(self, other) >= ALL_BOXES)
        Game_Script(psl_Script_ach_send, self, other, ALL_BOXES_ACHIEVEMENT);
}
} // namespace

void psl_Object_dust_box_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_index, 1);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_depth, Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + BOX_DEPTH_BEHIND);
    Game_SetStartValues(self, other, BOX_START_VALUES);
    const GameValue progress = Game_Global(VAR_extra_array_A);
    const GameValue own = Game_Call(self, other, FN_string, Game_Builtin(self, BV_id));
    const int32_t recorded = Game_Call(self, other, FN_array_length_1d, progress).Int();
    for (int32_t r = 0; r < recorded; ++r)
        if (Game_Element(progress, r) == own)
        {
            Game_Var(self, VAR_kan_true) = 1;
            break;
        }
}

GAME_PRECREATE_INHERITED(dust_box)

void psl_Object_dust_box_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (OutOfView(self, other) || Game_Script(psl_Script_pause_code, self, other) == 1 ||
        Game_Script(psl_Script_theworld, self, other) == 1)
        return;
    Game_SetBuiltin(self, BV_image_index, 1);
    Game_SetBuiltin(self, BV_image_speed, 0);

    GameValue& mode = Game_Var(self, VAR_mode);
    GameValue& tracked = Game_Var(self, VAR_kan_temp);
    if (mode == MODE_WAITING)
    {
        const int32_t can = CanIn(self, other, OPENING);
        if (can != TARGET_NOONE)
        {
            mode = MODE_AT_OPENING;
            tracked = can;
        }
    }
    if (mode >= MODE_AT_OPENING)
    {
        const int32_t can = CanIn(self, other, INSIDE);
        if (can == TARGET_NOONE)
            mode = MODE_AT_OPENING;
        else if (tracked == can)
        {
            Game_SetVarOn(can, VAR_dust_mode, 1);
            mode = MODE_INSIDE;
        }
    }
    GameValue& landed = Game_Var(self, VAR_dust_fit);
    if (mode == MODE_INSIDE)
    {
        const int32_t can = CanIn(self, other, BOTTOM);
        if (can != TARGET_NOONE && tracked == can && landed == 0)
        {
            landed = 1;
            Game_Sound(self, other, SOUND_LANDED);
            Record(self, other);
        }
    }
    if (mode == MODE_AT_OPENING && CanIn(self, other, OPENING) == TARGET_NOONE) mode = MODE_WAITING;
    GameValue& held = Game_Var(self, VAR_fit_count);
    if (landed.Bool())
    {
        held += 1;
        if (held == PAY_AFTER)
        {
            Game_Global(VAR_gold) += PAY_GOLD;
            Game_Sound(self, other, SOUND_PAID);
        }
    }
    if (mode == MODE_WAITING)
    {
        landed = 0;
        held = 0;
    }
    Game_Var(self, VAR_anim) += 1;
}

void psl_Object_dust_box_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (OutOfView(self, other)) return;
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue held = Game_Var(self, VAR_fit_count);
    // The coin first, so that the box covers its lower part.
    const GameValue coin = Game_Call(self, other, FN_floor, Game_Var(self, VAR_anim) * COIN_FRAME_RATE);
    if (held >= PAY_AFTER && held < COIN_RISE_ENDS)
        Game_Call(self, other, FN_draw_sprite, SPRITE_COIN, coin, x + COIN_X, y + PAY_AFTER - held);
    else if (held >= COIN_RISE_ENDS && held < COIN_GONE)
        Game_Call(self, other, FN_draw_sprite, SPRITE_COIN, coin, x + COIN_X, y + COIN_TOP);
    // Under the time stop a recorded box shows its plain frame too.
    const bool stopped = Game_TimeStopOn();
    const int look = !stopped && Game_Var(self, VAR_kan_true).Bool() ? FRAME_BOX_RECORDED : FRAME_BOX;
    Game_TimeStopTinted(self, other, [&] { Game_Call(self, other, FN_draw_sprite, SPRITE_BOX, look, x, y); });
}
