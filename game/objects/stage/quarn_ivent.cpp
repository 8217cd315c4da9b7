// The short scene that opens the stage-2 boss fight: once the stage controller starts it, the
// figure plays its own sprite's frames 0 to 48 over 160 steps, then stops the music and makes
// the boss behind it. It stays in the room on its last frame. While it plays and input is
// locked, the player's standing poses 4 and 67 are held at pose 68.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr double QUARN_DEPTH = 500;
constexpr double QUARN_LAST_FRAME = 48;
constexpr double QUARN_FRAME_STEP = 0.3;
// The boss is made just behind the scene.
constexpr double QUARN_BOSS_BEHIND = 5;
constexpr double QUARN_DRAW_MARGIN = 128;
constexpr int QUARN_POSE_STAND = 4;
constexpr int QUARN_POSE_TURN = 67;
constexpr int QUARN_POSE_HELD = 68;
} // namespace

void psl_Object_quarn_ivent_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_Var(self, VAR_anim_count) = 0;
    Game_Var(self, VAR_anim_on) = 0;
    Game_Var(self, VAR_boss_on) = 0;
}

GAME_PRECREATE_INHERITED(quarn_ivent)

// No pause or time-stop gate: the scene plays on while either holds.
void psl_Object_quarn_ivent_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, QUARN_DEPTH);
    GameValue& count = Game_Var(self, VAR_anim_count);
    if (Game_Var(self, VAR_anim_on).Bool() && count < QUARN_LAST_FRAME) count += GameValue(QUARN_FRAME_STEP);
    if (count >= QUARN_LAST_FRAME)
    {
        // A boss already there holds the start back until it is gone.
        if (!Game_Var(self, VAR_boss_on).Bool() && !Game_Exists(self, other, OBJ_QVenemy_0_28))
        {
            Game_Var(self, VAR_boss_on) = 1;
            Game_Global(VAR_music_play) = "0";
            Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth) + QUARN_BOSS_BEHIND,
                      OBJ_QVenemy_0_28);
        }
    }
    else if (Game_FirstVarOr(OBJ_input_task, VAR_ignore_A, 0).Bool())
    {
        const GameValue pose = Game_FirstVarOr(OBJ_player_vision, VAR_sprite_anim, 0);
        if (pose == QUARN_POSE_STAND || pose == QUARN_POSE_TURN)
            Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_sprite_anim, QUARN_POSE_HELD);
    }
    Game_SetBuiltin(self, BV_image_index, count);
}

void psl_Object_quarn_ivent_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, QUARN_DRAW_MARGIN, QUARN_DRAW_MARGIN).Bool()) return;
    Game_DrawSelfTinted(self, other);
}
