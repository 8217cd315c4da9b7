// The room controller of the stage rooms: it places the arriving player (at the saved spot
// after a load, or at the entrance the arrival code names), fades the room in from black and,
// when asked, out to black and on to another room, flashes white after a warp while the
// controls are held, tells the save point at two entrances to save, counts the room's steps
// for the objects that animate by them, and hides the two layers that only carry design
// marks. Also the touch trigger that sends the player to the ending.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/ScreenVeil.h"

namespace
{
// The veil's strength at a room start, and its change a step while fading.
constexpr int FADE_BLACK = 100;
constexpr int FADE_STEP = 5;
// A slow fade to black (`fade_slow` 1, the stage's last scene) rises this much a step.
constexpr double FADE_SLOW_STEP = 0.25;
// Steps spent fully black before the requested room switch.
constexpr int FADE_HOLD = 10;
// The white warp flash starts at this strength and loses 1 a frame.
constexpr int FLASH_WHITE = 100;
// The arrival codes that keep their value for the warp flash.
constexpr int ARRIVAL_WARP = 5, ARRIVAL_PORTAL = 6, ARRIVAL_SHOP = 7;
// The rooms the flash rules name: stage 00, stage 05 and the boss rush.
constexpr int ROOM_STAGE00 = 5, ROOM_STAGE05 = 10, ROOM_BOSS_RUSH = 11;
// The ending room, the code its controller reads, and the trigger's reach.
constexpr int ROOM_ENDING = 13, ENDING_PATTERN = 1, TESTMAN_REACH = 16;
// The progress entries that hold the saved position.
constexpr int SAVED_X = 100, SAVED_Y = 101;
// An arrival save asks the save point at its entrance in this step of the room.
constexpr int ARRIVAL_SAVE_STEP = 5, ARRIVAL_SAVE_REACH = 32;

// Where a room's entrance for an arrival code puts the player; `left` turns the player left
// and `save` is the arrival save it asks for (0 none, 4 or 5 the stage of its save point).
struct Entrance
{
    int room, code, x, y;
    bool left;
    int save;
};
constexpr Entrance ENTRANCES[] = {
    {5, 1, 12160, 1696, true, 0}, {5, 5, 2880, 2048, false, 0}, {5, 6, 7360, 672, false, 0},
    {5, 7, 4285, 1055, false, 0}, {6, 1, 5760, 2080, true, 0},  {6, 2, 1920, 576, true, 0},
    {6, 5, 1600, 2432, false, 0}, {7, 1, 3840, 640, false, 0},  {7, 5, 3552, 2784, false, 0},
    {8, 1, 640, 1408, false, 0},  {8, 5, 2240, 1728, false, 0}, {9, 1, 1280, 3808, false, 0},
    {9, 2, 2238, 670, true, 4},   {9, 5, 7360, 1728, false, 0}, {10, 2, 4864, 672, false, 5},
    {10, 5, 2240, 1024, false, 0},
};

// The arrival saves: the flag that asks for one and the save point's spot.
struct ArrivalSave
{
    GameVariable pending;
    int x, y;
};
constexpr ArrivalSave ARRIVAL_SAVES[] = {{VAR_stage04_auto_save, 2238, 670}, {VAR_stage05_auto_save, 4864, 672}};

void PlaceEveryone(const GameValue& x, const GameValue& y, bool scrollToo)
{
    Game_SetBuiltinOn(Game_Object(OBJ_player), BV_x, x);
    Game_SetBuiltinOn(Game_Object(OBJ_player), BV_y, y);
    if (!scrollToo) return;
    Game_SetBuiltinOn(Game_Object(OBJ_scroll), BV_x, x);
    Game_SetBuiltinOn(Game_Object(OBJ_scroll), BV_y, y);
}

void SetIgnoreA(int value)
{
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, value);
}

// The design-mark layer shown or hidden; a room without it is left as it is.
void ShowLayer(CInstance* self, CInstance* other, const char* name, const GameValue& shown)
{
    const GameValue layer = Game_Call(self, other, FN_layer_get_id, name);
    if (layer == -1) return;
    Game_Call(self, other, FN_layer_set_visible, layer, shown);
}

// The arrival by code: the entrance of the room and code, if the room has one.
void Arrive(CInstance* self, const GameValue& room, const GameValue& code)
{
    for (const Entrance& e : ENTRANCES)
    {
        if (room != e.room || code != e.code) continue;
        PlaceEveryone(e.x, e.y, false);
        if (e.left) Game_SetVarOn(Game_Object(OBJ_player), VAR_player_dir, -1);
        if (e.save == 4) Game_Var(self, VAR_stage04_auto_save) = 1;
        if (e.save == 5) Game_Var(self, VAR_stage05_auto_save) = 1;
        return;
    }
}

// The warp flash of one frame; a clearing flash gives the controls back and ends the arrival
// code in the frame it has faded.
void WhiteFlash(CInstance* self, CInstance* other, bool clearing)
{
    GameValue& white = Game_Var(self, VAR_warp_white);
    if (white > 0)
    {
        white -= 1;
        SetIgnoreA(1);
    }
    if (clearing && white <= 0)
    {
        Game_Global(VAR_mapchange_pos) = 0;
        SetIgnoreA(0);
    }
    Game_DrawWhiteVeil(self, other, white);
}
} // namespace

void psl_Object_stage_task_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_texture_flush);
    Game_Var(self, VAR_goto_room) = 0;
    Game_Var(self, VAR_blackfade) = 0;
    Game_Var(self, VAR_fade_slow) = 0;
    Game_Var(self, VAR_blackcount) = FADE_BLACK;
    Game_Var(self, VAR_black_inval) = 0;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_warp_white) = FLASH_WHITE;
    Game_Var(self, VAR_stage04_auto_save) = 0;
    Game_Var(self, VAR_stage05_auto_save) = 0;
    // Visible controllers hide the design marks.
    const GameValue shown = !Game_Builtin(self, BV_visible).Bool();
    ShowLayer(self, other, "collision_map", shown);
    ShowLayer(self, other, "area_size", shown);

    GameValue& arrival = Game_Global(VAR_mapchange_pos);
    if (Game_Global(VAR_isload))
    {
        const GameValue& progress = Game_Global(VAR_save_temp);
        const GameValue x = Game_Script(psl_Script_string_to_round, self, other, Game_Element(progress, SAVED_X));
        const GameValue y = Game_Script(psl_Script_string_to_round, self, other, Game_Element(progress, SAVED_Y));
        PlaceEveryone(x, y, true);
        Game_Global(VAR_isload) = 0;
        return;
    }
    if (arrival != 0) Arrive(self, Game_Builtin(self, BV_room), arrival);
    if (arrival != ARRIVAL_WARP && arrival != ARRIVAL_PORTAL && arrival != ARRIVAL_SHOP)
    {
        arrival = 0;
        SetIgnoreA(0);
    }
}

void psl_Object_stage_task_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, -2000);
    Game_Var(self, VAR_count) += 1;

    GameValue& black = Game_Var(self, VAR_blackcount);
    if (Game_Var(self, VAR_blackfade))
    {
        if (black < FADE_BLACK) black += Game_Var(self, VAR_fade_slow) ? FADE_SLOW_STEP : FADE_STEP;
        if (Game_Var(self, VAR_goto_room) > 0 && black >= FADE_BLACK)
        {
            GameValue& held = Game_Var(self, VAR_black_inval);
            held += 1;
            if (held == FADE_HOLD) Game_Call(self, other, FN_room_goto, Game_Var(self, VAR_goto_room));
        }
    }
    else if (black > 0)
    {
        black -= FADE_STEP;
    }

    for (const ArrivalSave& save : ARRIVAL_SAVES)
    {
        if (!Game_Var(self, save.pending) || Game_Var(self, VAR_count) != ARRIVAL_SAVE_STEP) continue;
        const GameValue point = Game_Call(self, other, FN_collision_circle, save.x, save.y, ARRIVAL_SAVE_REACH,
                                          Game_Object(OBJ_save_object), true, true);
        if (point != TARGET_NOONE)
        {
            Game_SetVarOn(Game_Target(point), VAR_auto_save, 1);
            Game_Var(self, save.pending) = 0;
        }
        // The stage-05 request ends in its step whether a save point answered or not.
        if (save.pending == VAR_stage05_auto_save) Game_Var(self, save.pending) = 0;
    }
}

void psl_Object_stage_task_Draw_75(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawBlackVeil(self, other, Game_Var(self, VAR_blackcount));
    const GameValue room = Game_Builtin(self, BV_room);
    if (Game_Global(VAR_mapchange_pos) == ARRIVAL_WARP) WhiteFlash(self, other, true);
    if ((room == ROOM_STAGE05 || room == ROOM_STAGE00) && Game_Global(VAR_mapchange_pos) == ARRIVAL_PORTAL)
        WhiteFlash(self, other, true);
    if (room == ROOM_STAGE00 && Game_Global(VAR_mapchange_pos) == ARRIVAL_SHOP) WhiteFlash(self, other, true);
    if (room == ROOM_BOSS_RUSH && Game_Global(VAR_mapchange_pos) == ARRIVAL_SHOP) WhiteFlash(self, other, false);
}

void psl_Object_stage_task_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

GAME_PRECREATE_INHERITED(stage_task)

void psl_Object_testman_Create_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_testman_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_Exists(self, other, OBJ_player)) return;
    if (Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), TESTMAN_REACH,
                  Game_Object(OBJ_player), true, true) == TARGET_NOONE)
        return;
    Game_Global(VAR_mapchange_pos) = ENDING_PATTERN;
    Game_Call(self, other, FN_room_goto, ROOM_ENDING);
}

GAME_PRECREATE_INHERITED(testman)
