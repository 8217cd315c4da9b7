// The warp gate: the player walks in (the gate walk-in), the gate pauses the game and opens the
// pause screen in warp mode itself, the left and right buttons move the warp cursor over the
// gates whose map cells have been explored, cancel closes the map, and confirming another gate
// closes it while the screen fades to white and the game goes on to that gate's room. Sparks
// that reach the gate are removed, one a step. In the player's time stop the gate does nothing
// and is drawn through the time-stop shader.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GateWalkIn.h"
#include "game/shapes/TimeStopTint.h"
#include "game/shapes/WhiteTransport.h"

namespace
{
constexpr int WARP_DEPTH = 600;
// The six gates: their cell on the world map and the room they lead to.
struct WarpGate
{
    int column, row, room;
};
constexpr WarpGate WARP_GATES[] = {
    {4, 14, 5}, {11, 2, 10}, {20, 15, 6}, {25, 9, 8}, {30, 4, 9}, {31, 16, 7},
};
constexpr int WARP_GATE_COUNT = sizeof WARP_GATES / sizeof WARP_GATES[0];
constexpr int WARP_LAST_GATE = WARP_GATE_COUNT - 1;
// The pause screen is open at this count; it opens and closes by one a step.
constexpr int WARP_MAP_OPEN = 10;
// The arrival code of a warp.
constexpr int WARP_ARRIVAL = 5;
constexpr int WARP_SOUND_MOVE = 116, WARP_SOUND_CLOSE = 73, WARP_SOUND_WARP = 127, WARP_SOUND_ACCEPT = 112;
// Sparks within this reach of the gate's origin are taken in.
constexpr int WARP_SPARK_REACH = 12;

GameValue InputValue(GameVariable var)
{
    return Game_FirstVarOr(OBJ_input_task, var, 0);
}
void SetInput(GameVariable var, const GameValue& value)
{
    Game_SetVarOn(Game_Object(OBJ_input_task), var, value);
}
GameValue PauseCount()
{
    return Game_FirstVarOr(OBJ_scroll, VAR_pause_count, 0);
}
void SetPauseCount(const GameValue& value)
{
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_pause_count, value);
}

bool Explored(CInstance* self, const GameValue& gate)
{
    return Game_Element(Game_Var(self, VAR_warp_array), gate.Int()) != 0;
}

void Wrap(GameValue& select)
{
    if (select > WARP_LAST_GATE) select = 0;
    if (select < 0) select = WARP_LAST_GATE;
}

// The map's input once it is open: the cursor moves, skipping unexplored gates, then cancel
// and confirm.
void MapInput(CInstance* self, CInstance* other)
{
    GameValue& select = Game_Var(self, VAR_select);
    if (InputValue(VAR_systembutton_left_count) == 1)
    {
        select -= 1;
        Game_Var(self, VAR_left_move) = 1;
        Game_Sound(self, other, WARP_SOUND_MOVE);
    }
    if (InputValue(VAR_systembutton_right_count) == 1)
    {
        select += 1;
        Game_Var(self, VAR_right_move) = 1;
        Game_Sound(self, other, WARP_SOUND_MOVE);
    }
    for (int pass = 0; pass < WARP_GATE_COUNT; ++pass)
    {
        Wrap(select);
        if (Explored(self, select)) continue;
        if (Game_Var(self, VAR_left_move) == 1) select -= 1;
        if (Game_Var(self, VAR_right_move) == 1) select += 1;
    }
    // The last pass may step past either end (with no gate explored); the cursor stays on a
    // gate, so that a confirmation always has a room to go to.
    Wrap(select);

    if (InputValue(VAR_systembutton06_count) == 1)
    {
        Game_Var(self, VAR_close) = 1;
        SetInput(VAR_outpause, 0);
        Game_Sound(self, other, WARP_SOUND_CLOSE);
    }
    if (InputValue(VAR_systembutton05_count) == 1)
    {
        Game_Var(self, VAR_close) = 1;
        SetInput(VAR_outpause, 0);
        if (select != Game_Var(self, VAR_kiten_select))
        {
            Game_Var(self, VAR_transport) = 1;
            Game_Sound(self, other, WARP_SOUND_WARP);
            Game_Sound(self, other, WARP_SOUND_ACCEPT);
        }
        else
        {
            Game_Sound(self, other, WARP_SOUND_CLOSE);
        }
    }
}

// While idle: the gate whose cell the player's screen is becomes the cursor's start and the
// warp's own gate.
void Identify(CInstance* self)
{
    const GameValue column = Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0);
    const GameValue row = Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0);
    for (int k = 0; k < WARP_GATE_COUNT; ++k)
    {
        if (column != WARP_GATES[k].column || row != WARP_GATES[k].row) continue;
        Game_Var(self, VAR_select) = k;
        Game_Var(self, VAR_kiten_select) = k;
    }
}

void Close(CInstance* self)
{
    if (PauseCount() > 0) SetPauseCount(PauseCount() - 1);
    if (!(PauseCount() <= 0)) return;
    Game_Var(self, VAR_kidou_on) = 0;
    Game_Var(self, VAR_map_on) = 0;
    if (Game_Var(self, VAR_transport) != 1) SetInput(VAR_ignore_A, 0);
    Game_Var(self, VAR_close) = 0;
}

void Transport(CInstance* self, CInstance* other)
{
    const GameValue select = Game_Var(self, VAR_select);
    for (int k = 0; k < WARP_GATE_COUNT; ++k)
        if (select == k)
        {
            Game_TransportStep(self, other, WARP_GATES[k].room, WARP_ARRIVAL);
            return;
        }
}

void TakeInSpark(CInstance* self, CInstance* other)
{
    const GameValue spark = Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self),
                                      WARP_SPARK_REACH, Game_Object(OBJ_warp_hinoko), false, false);
    if (Game_Target(spark) == TARGET_NOONE) return;
    Game_Call(self, other, FN_instance_destroy, spark, true);
}
} // namespace

void psl_Object_warp_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, WARP_DEPTH);
    Game_Var(self, VAR_kidou_on) = 0;
    Game_Var(self, VAR_map_on) = 0;
    Game_Var(self, VAR_warp_array) = Game_Array(self, other, 0, 0, 0, 0, 0, 0);
    Game_Var(self, VAR_select) = 0;
    Game_Var(self, VAR_kiten_select) = 0;
    Game_Var(self, VAR_left_move) = 0;
    Game_Var(self, VAR_right_move) = 0;
    Game_Var(self, VAR_close) = 0;
    Game_Var(self, VAR_transport) = 0;
    Game_Var(self, VAR_trans_count) = 0;
    Game_Var(self, VAR_trans_inval) = 0;
}

GAME_PRECREATE_INHERITED(warp)

// No pause gate: the step runs on while the game is paused, which is how it runs the map.
void psl_Object_warp_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, 0, 0)) return;
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_SetBuiltin(self, BV_image_speed, 1);
    if (InputValue(VAR_pauseon) == 1) Game_SetBuiltin(self, BV_image_speed, 0);
    if (InputValue(VAR_resume) == 1) Game_SetBuiltin(self, BV_image_speed, 1);

    const bool contact = Game_GateContact(self, other);
    if (Game_Var(self, VAR_close) != 1)
    {
        Game_GateApproach(self, other, contact);
        if (Game_Var(self, VAR_kidou_on) == 1 && Game_Var(self, VAR_map_on) == 0 &&
            Game_GateWalkIn(self, other))
        {
            SetInput(VAR_v_button_right, 0);
            SetInput(VAR_v_button_left, 0);
            Game_Var(self, VAR_map_on) = 1;
            SetInput(VAR_outpause, 1);
            // The map surface is drawn again, which brings `warp_array` up to date.
            Game_SetVarOn(Game_Object(OBJ_scroll), VAR_surf_true, 0);
        }
        if (Game_Var(self, VAR_kidou_on) == 1 && Game_Var(self, VAR_map_on) == 1)
        {
            Game_Var(self, VAR_left_move) = 0;
            Game_Var(self, VAR_right_move) = 0;
            if (PauseCount() < WARP_MAP_OPEN) SetPauseCount(PauseCount() + 1);
            if (PauseCount() >= WARP_MAP_OPEN) MapInput(self, other);
        }
        if (Game_Var(self, VAR_kidou_on) == 0 && Game_Var(self, VAR_transport) == 0) Identify(self);
    }
    if (Game_Var(self, VAR_close) == 1) Close(self);
    if (Game_Var(self, VAR_transport) == 1) Transport(self, other);
    TakeInSpark(self, other);
}

void psl_Object_warp_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, 0, 0)) return;
    Game_TimeStopTinted(self, other,
                        [&]
                        {
                            Game_Call(self, other, FN_draw_sprite, Game_Builtin(self, BV_sprite_index),
                                      Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self));
                        });
}

// The white fade of a running warp.
void psl_Object_warp_Draw_75(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawTransport(self, other);
}
