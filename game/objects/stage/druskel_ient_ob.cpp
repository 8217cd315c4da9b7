// A short scene that runs on its own in its room: the screen starts black and the music fades
// out; after 60 steps the black lifts over 200 steps while the figure grows from three quarters
// to full size; its dialogue opens, and once the dialogue is over the screen fades back to
// black over 400 steps and, 60 steps after, the game goes on to room 5. Nothing gates it.
#include "game/shapes/Travel.h"

namespace
{
constexpr double IENT_BLACK = 100;
constexpr double IENT_LIFT_AFTER = 120;
constexpr double IENT_LIFT = 0.5;
constexpr double IENT_FALL = 0.25;
constexpr double IENT_HOLD = 60;
constexpr double IENT_TALK_AT = 500;
constexpr int IENT_NEXT_ROOM = 5;
constexpr const char* IENT_DIALOGUE = "#s0a";
} // namespace

void psl_Object_druskel_ient_ob_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_Var(self, VAR_blackcount) = IENT_BLACK;
    Game_Global(VAR_music_play) = "2";
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_room_end) = 0;
    Game_Var(self, VAR_end_count) = 0;
}

GAME_PRECREATE_INHERITED(druskel_ient_ob)

// The count moves by 2 a step: the lift starts at step 61, the dialogue opens at step 250.
void psl_Object_druskel_ient_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    GameValue& black = Game_Var(self, VAR_blackcount);
    if (Game_Var(self, VAR_room_end).Bool())
    {
        if (black < IENT_BLACK) black += GameValue(IENT_FALL);
        if (black >= IENT_BLACK) Game_Var(self, VAR_end_count) += 1;
        if (Game_Var(self, VAR_end_count) > IENT_HOLD) Game_Call(self, other, FN_room_goto, IENT_NEXT_ROOM);
    }
    else if (count > IENT_LIFT_AFTER)
    {
        if (black > 0)
        {
            black -= GameValue(IENT_LIFT);
            const GameValue scale =
                GameValue(0.75) + Game_Sin360(self, other, (GameValue(IENT_BLACK) - black) * 0.9) * 0.25;
            Game_SetBuiltin(self, BV_image_xscale, scale);
            Game_SetBuiltin(self, BV_image_yscale, scale);
        }
        if (black <= 0)
        {
            Game_SetBuiltin(self, BV_image_xscale, 1);
            Game_SetBuiltin(self, BV_image_yscale, 1);
        }
    }
    count += 1;
    if (count == IENT_TALK_AT) Game_Script(psl_Script_message_create, self, other, IENT_DIALOGUE);
    if (Game_Script(psl_Script_message_end, self, other, IENT_DIALOGUE).Bool()) Game_Var(self, VAR_room_end) = 1;
}

// The black over the whole window.
void psl_Object_druskel_ient_ob_Draw_64(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue black = Game_Var(self, VAR_blackcount);
    if (!(black > 0)) return;
    GameValue a = black * 0.01;
    if (a >= 1) a = 1;
    if (a <= 0) a = 0;
    if (!(a > 0)) return;
    Game_Call(self, other, FN_draw_set_alpha, a);
    Game_Call(self, other, FN_draw_set_colour, 0);
    Game_Call(self, other, FN_draw_rectangle, 0, 0, Game_Call(self, other, FN_window_get_width),
              Game_Call(self, other, FN_window_get_height), false);
    Game_Call(self, other, FN_draw_set_colour, 16777215);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
