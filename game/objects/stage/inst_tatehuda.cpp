// The signboards the player can read, and the markers scenes put beside the player. A board
// finds its message by its room and exact place (any other board says "#sa0"); standing in the
// circle below it, the player is shown the prompt to press up, and up opens the message. Away
// from it, the board blinks a small indicator above itself. Off screen, paused or with time
// stopped, it does nothing. The markers do nothing of their own.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"

namespace
{
struct BoardMessage
{
    int room;
    double x, y;
    const char* message;
};
constexpr BoardMessage BOARD_MESSAGES[] = {
    {5, 1040, 1648, "#sa0"}, {5, 1392, 1648, "#sa2"},  {5, 2896, 1616, "#ta6"}, {5, 5904, 1648, "#ta3"},
    {5, 5872, 2032, "#sa1"}, {5, 10672, 1680, "#ta4"}, {5, 3120, 2032, "#sa5"}, {6, 3376, 2384, "#ta7"},
    {6, 5648, 880, "#ta8"},  {6, 944, 1648, "#sb0"},   {7, 1776, 2160, "#ta9"}, {8, 5648, 1104, "#tb0"},
};
constexpr const char* BOARD_ANY = "#sa0";
constexpr double BOARD_READ_BELOW = 32;
constexpr double BOARD_READ_RADIUS = 16;
constexpr int BOARD_INDICATOR = 155;
constexpr double BOARD_INDICATOR_ABOVE = 20;
constexpr double BOARD_BLINK = 19;
constexpr double BOARD_SHOWN_AFTER = 10;

const char* BoardMessageOf(CInstance* self)
{
    const GameValue room = Game_Builtin(self, BV_room), x = Game_X(self), y = Game_Y(self);
    for (const BoardMessage& board : BOARD_MESSAGES)
        if (room == board.room && x == board.x && y == board.y) return board.message;
    return BOARD_ANY;
}

bool PlayerAtBoard(CInstance* self, CInstance* other)
{
    const GameValue found =
        Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self) + BOARD_READ_BELOW, BOARD_READ_RADIUS,
                  Game_Object(OBJ_player), false, false);
    return found.Real() >= 0;
}
} // namespace

void psl_Object_inst_tatehuda_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, 0);
    Game_Var(self, VAR_vision_count) = 0;
}

GAME_PRECREATE_INHERITED(inst_tatehuda)

void psl_Object_inst_tatehuda_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, 0, 0).Bool()) return;
    if (Game_StepHeld(self, other)) return;
    const char* message = BoardMessageOf(self);
    if (PlayerAtBoard(self, other))
    {
        if (!Game_Exists(self, other, OBJ_textbox)) Game_SetVarOn(Game_Object(OBJ_player), VAR_up_vision_on, 1);
        if (Game_FirstVarOr(OBJ_input_task, VAR_button_up_count, 0) == 1)
            Game_Script(psl_Script_message_create, self, other, message);
    }
    GameValue& blink = Game_Var(self, VAR_vision_count);
    blink += 1;
    if (blink > BOARD_BLINK) blink = 0;
}

void psl_Object_inst_tatehuda_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_FirstVarOr(OBJ_input_task, VAR_ignore_A, 0).Bool()) return;
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool()) return;
    if (PlayerAtBoard(self, other) || Game_Exists(self, other, OBJ_textbox)) return;
    if (!(Game_Var(self, VAR_vision_count) > BOARD_SHOWN_AFTER)) return;
    Game_Call(self, other, FN_draw_sprite, BOARD_INDICATOR, 0, Game_X(self), Game_Y(self) - BOARD_INDICATOR_ABOVE);
}

GAME_PRECREATE_INHERITED(mark00)
GAME_PRECREATE_INHERITED(mark01)
GAME_PRECREATE_INHERITED(mark02)
