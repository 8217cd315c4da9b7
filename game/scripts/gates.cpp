// The gates that open nearly every moving object's Step: the pause and the player's time
// stop (which hold the caller's animation and give its speed back afterwards), the
// slow-motion rate, the half-step timer test, and the test for having left the view.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"

namespace
{
// The pause and time-stop gate over the owner's pause, pauseon and resume: the caller's
// animation speed is saved in `saved` on the first held step, held at 0 while the gate is
// shut, and given back on the first step after (1 when nothing was saved). With no owner (or
// an owner whose set-up has not run) the gate stays open.
bool HoldWhile(CInstance* self, CInstance* other, GameObject owner, GameVariable saved, const char* savedName)
{
    if (Game_FirstVarOr(owner, VAR_pauseon, 0) == 1)
        Game_Var(self, saved) = Game_Builtin(self, BV_image_speed);
    if (Game_FirstVarOr(owner, VAR_pause, 0))
    {
        Game_SetBuiltin(self, BV_image_speed, 0);
        return true;
    }
    if (Game_FirstVarOr(owner, VAR_resume, 0) == 1)
    {
        if (Game_Call(self, other, FN_variable_instance_exists, self->id, savedName))
            Game_SetBuiltin(self, BV_image_speed, Game_Var(self, saved));
        else
            Game_SetBuiltin(self, BV_image_speed, 1);
    }
    return false;
}
} // namespace

// True while the game is paused (the input object's pause).
ScriptValue* psl_Script_pause_code(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    GameFrame frame;
    return Game_Return(result, HoldWhile(self, other, OBJ_input_task, VAR_imgsp, "imgsp") ? 1 : 0);
}

// True while the player has stopped time.
ScriptValue* psl_Script_theworld(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    GameFrame frame;
    return Game_Return(result, HoldWhile(self, other, OBJ_player, VAR_imgsp2, "imgsp2") ? 1 : 0);
}

// The caller animates at the slow-motion rate; callers scale their motion by slow_speed.
ScriptValue* psl_Script_slow_motion(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, Game_Global(VAR_slow_speed));
    return Game_Return(result, 0);
}

// Whether a counter has reached its target: outside slow motion a counter that advances by
// half steps may sit half a step past it.
ScriptValue* psl_Script_slow_round(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args)
{
    GameFrame frame;
    const GameValue& value = Game_Arg(argc, args, 0);
    const GameValue& target = Game_Arg(argc, args, 1);
    bool reached = value == target;
    if (!Game_FirstVarOr(OBJ_player, VAR_slow, 0) && !reached) reached = value == target + 0.5;
    return Game_Return(result, reached ? 1 : 0);
}

// Whether the caller's box lies outside view 0 enlarged by the margins (touching is inside).
ScriptValue* psl_Script_frameout(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                 ScriptValue** args)
{
    GameFrame frame;
    const GameValue& h = Game_Arg(argc, args, 0);
    const GameValue& v = Game_Arg(argc, args, 1);
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const GameValue vx = Game_Call(self, other, FN_camera_get_view_x, camera);
    const GameValue vy = Game_Call(self, other, FN_camera_get_view_y, camera);
    bool out = Game_Builtin(self, BV_bbox_top) - v > vy + GAME_VIEW_HEIGHT;
    if (!out) out = Game_Builtin(self, BV_bbox_bottom) + v < vy;
    if (!out) out = Game_Builtin(self, BV_bbox_left) - h > vx + GAME_VIEW_WIDTH;
    if (!out) out = Game_Builtin(self, BV_bbox_right) + h < vx;
    return Game_Return(result, out ? 1 : 0);
}
