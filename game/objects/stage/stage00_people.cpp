// Stage 00's character and props. The character idles with sprite 822; asked to (`save` 1) it
// plays the save animation, sprite 824, once from frame 0 and idles again, and while a dialogue
// box is open it holds that animation between frames 20 and 21. One prop animates at the
// slow-motion rate, the other stands still, drawn with its own scale and angle. The
// character and the animated prop step only on screen, unpaused and outside the time stop; all three
// draw within 128 pixels of the view, through the time-stop shader while time is stopped.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StageObjectDraw.h"

namespace
{
constexpr int IDLE_SPRITE = 822;
constexpr int SAVE_SPRITE = 824;
// While a dialogue box is open the save animation steps back from past this frame.
constexpr double SAVE_HOLD_FRAME = 21;
constexpr double SAVE_HOLD_BACK = 2;
// Whether the first conversation has taken place: this progress element holds "1".
constexpr int MET_FLAG = 200;
constexpr int BEHIND_PLAYER = 50;
constexpr int MACHINE_DEPTH = 570;
constexpr int WHITE = 16777215;

// Behind the player, when there is one; the room's depth otherwise.
void BehindPlayer(CInstance* self, CInstance* other)
{
    if (Game_Exists(self, other, OBJ_player))
        Game_SetBuiltin(self, BV_depth, Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + BEHIND_PLAYER);
}

// False when the step ends here: off screen, paused or in the time stop; otherwise the
// animation runs at the slow-motion rate.
bool StepGate(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_frameout, self, other, 0, 0)) return false;
    if (Game_Script(psl_Script_pause_code, self, other)) return false;
    if (Game_Script(psl_Script_theworld, self, other)) return false;
    Game_Script(psl_Script_slow_motion, self, other);
    return true;
}

void DrawPlain(CInstance* self, CInstance* other)
{
    Game_StageObjectDraw(self, other,
                         [&]
                         {
                             Game_Call(self, other, FN_draw_sprite, Game_Builtin(self, BV_sprite_index),
                                       Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self));
                         });
}
} // namespace

GAME_PRECREATE_INHERITED(bessim_ob)

void psl_Object_bessim_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_kaiwa_on) =
        Game_Element(Game_Global(VAR_save_temp), MET_FLAG) == GameValue("1") ? 1 : 0;
    Game_Var(self, VAR_save) = 0;
    BehindPlayer(self, other);
}

void psl_Object_bessim_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!StepGate(self, other)) return;
    if (Game_Var(self, VAR_save))
    {
        if (Game_Builtin(self, BV_sprite_index) == IDLE_SPRITE)
        {
            Game_SetBuiltin(self, BV_sprite_index, SAVE_SPRITE);
            Game_SetBuiltin(self, BV_image_index, 0);
        }
        if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        {
            Game_SetBuiltin(self, BV_sprite_index, IDLE_SPRITE);
            Game_Var(self, VAR_save) = 0;
        }
    }
    if (Game_Builtin(self, BV_sprite_index) == SAVE_SPRITE && Game_Exists(self, other, OBJ_textbox) &&
        Game_Builtin(self, BV_image_index) > SAVE_HOLD_FRAME)
        Game_SetBuiltin(self, BV_image_index, Game_Builtin(self, BV_image_index) - SAVE_HOLD_BACK);
}

void psl_Object_bessim_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    DrawPlain(self, other);
}

GAME_PRECREATE_INHERITED(tyaya_ob)

void psl_Object_tyaya_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BehindPlayer(self, other);
}

void psl_Object_tyaya_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    StepGate(self, other);
}

void psl_Object_tyaya_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    DrawPlain(self, other);
}

GAME_PRECREATE_INHERITED(stage00_jihan_room)

void psl_Object_stage00_jihan_room_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, MACHINE_DEPTH);
}

void psl_Object_stage00_jihan_room_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_StageObjectDraw(self, other,
                         [&]
                         {
                             Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
                                       Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self),
                                       Game_Builtin(self, BV_image_xscale),
                                       Game_Builtin(self, BV_image_yscale),
                                       Game_Builtin(self, BV_image_angle), WHITE, 1);
                         });
}
