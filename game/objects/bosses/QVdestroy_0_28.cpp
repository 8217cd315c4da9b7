// The defeat of the book-bearing boss 0_28: the shared explosion chain, big explosion and
// pause; then the hovering body hops, falls to the arena floor keeping clear of the player and
// rests. Its first dialogue opens on the 120th step of the rest; when it ends the body breaks
// up with a sound and a shake and climbs out of the view, the camera follows the player again,
// and 60 steps after it left the second dialogue opens. When that ends the object gives the
// controls and the stage track back. While it exists it removes the boss's small minions.
#include "game/shapes/DefeatSequence.h"

namespace
{
constexpr DefeatArena DESTROY28_ARENA = {2656, 3744, 1024};
constexpr int DESTROY28_FALLING_SPRITE = 389;
constexpr int DESTROY28_BREAK_SOUND = 44;
constexpr const char* DESTROY28_TITLE = "#t26";
constexpr const char* DESTROY28_FIRST = "#s27";
constexpr const char* DESTROY28_SECOND = "#s28";
constexpr const char* DESTROY28_ACHIEVEMENT = "morvane_05";
constexpr const char* DESTROY28_STAGE_TRACK = "bgm02";

const GameStartValue DESTROY28_START_VALUES[] = {
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
    {VAR_up_velo, 0},
};
} // namespace

GAME_PRECREATE_INHERITED(QVdestroy_0_28)

void psl_Object_QVdestroy_0_28_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_Create(self, other, DESTROY28_ARENA, DESTROY28_START_VALUES);
}

void psl_Object_QVdestroy_0_28_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Defeat_Gate(self, other)) return;
    if (Game_Exists(self, other, OBJ_QVenemy_0_32))
        Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_QVenemy_0_32));
    Defeat_Count(self);
    if (!Game_Var(self, VAR_drop))
    {
        if (!Game_Var(self, VAR_interval))
            Defeat_Chain(self, other, DefeatBody::RestPoint, DESTROY28_ACHIEVEMENT);
        else
            Defeat_Pause(self, other, DESTROY28_FALLING_SPRITE);
    }
    else if (!Game_Var(self, VAR_landing))
        DefeatHover_Fall(self, other);
    DefeatHover_Rest(self, other, DESTROY28_FIRST);
    DefeatHover_Place(self, other);
    DefeatHover_BreakUp(self, other, DESTROY28_FIRST, DESTROY28_BREAK_SOUND);
    DefeatHover_FlyOff(self, other, DESTROY28_SECOND);
    if (Game_Script(psl_Script_message_end, self, other, DESTROY28_SECOND))
        Defeat_Close(self, other, DESTROY28_STAGE_TRACK, false);
    Defeat_Caption(self, other, DESTROY28_TITLE, Defeat_TitleShown(self));
    Defeat_MusicFade(self);
}

void psl_Object_QVdestroy_0_28_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
