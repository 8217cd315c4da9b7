// A puff of smoke from a collapsing bridge: it plays its 30 frames once and goes. Smoke of a
// time-reversible segment stays unseen, counting on while its segment's event runs, and plays
// its frames backwards 40 steps into the player's time stop, going when it is back at frame 0.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/RouteTravel.h"

namespace
{
constexpr int FRAMES = 30;
constexpr int SPRITE = 861;
} // namespace

void psl_Object_break_smoke_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_parent_ob) = -1;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_reverse) = 0;
}

GAME_PRECREATE_INHERITED(break_smoke)

void psl_Object_break_smoke_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    GameValue& count = Game_Var(self, VAR_count);
    if (Game_Script(psl_Script_theworld, self, other))
    {
        if (Game_Var(self, VAR_reverse) == 1 &&
            Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) >= GAME_STOP_OPENING)
        {
            if (count > 0)
                count -= 1;
            else
                Game_Call(self, other, FN_instance_destroy);
        }
        return;
    }
    if (Game_Var(self, VAR_reverse) == 1)
    {
        if (Game_FirstVarOr(Game_Target(Game_Var(self, VAR_parent_ob)), VAR_ivent_end, 0) == 0) count += 1;
        return;
    }
    count += 1;
    if (count > FRAMES) Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_break_smoke_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue count = Game_Var(self, VAR_count);
    if (count < FRAMES) Game_Call(self, other, FN_draw_sprite, SPRITE, count, Game_X(self), Game_Y(self));
}
