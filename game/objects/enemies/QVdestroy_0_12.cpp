// The defeat of the flying boss of stage 01, left where the boss was beaten: 24 small
// explosions 11 steps apart while the beaten boss shakes and rises, with the caption, its line
// and the input locked early and the music stopped; a big explosion with its achievement; in
// the boss rush the sequence ends there. Otherwise the boss hops, falls to the floor keeping
// clear of the player, speaks, breaks away flying up out of the view, speaks again, and at the
// end of that message gives input, music and the screen's walls back to the stage.
#include "game/shapes/DefeatSequence.h"

namespace
{
constexpr GameStartValue DEFEAT_ARENA[] = {
    {VAR_x_set_left, 2656},
    {VAR_x_set_right, 3744},
    {VAR_y_set_bottom, 1024},
};

// The large explosion's achievement.
constexpr const char* DEFEAT_ACHIEVEMENT = "morvane_04";
// The pause after the big explosion, then the hop (-4) into the fall in the beaten pose.
constexpr double DEFEAT_PAUSE_STEPS = 40;
constexpr double DEFEAT_HOP = -4;
constexpr int DEFEAT_BEATEN_LOOK = 330;
// The line after the landing, and the break-away at its end.
constexpr const char* DEFEAT_FIRST_LINE = "#s22";
constexpr int DEFEAT_BREAK_SOUND = 44;
// The line once it has flown out of the view.
constexpr const char* DEFEAT_LAST_LINE = "#s23";
// The boss's line with the caption.
constexpr const char* DEFEAT_TITLE_LINE = "#t21";

void DefeatPause(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_bosslash_mode)) Game_Call(self, other, FN_instance_destroy);
    GameValue& paused = Game_Var(self, VAR_interval_count);
    paused += 1;
    if (paused == DEFEAT_PAUSE_STEPS)
    {
        Game_Var(self, VAR_drop) = 1;
        Game_Var(self, VAR_gravity_C) = DEFEAT_HOP;
        Game_SetBuiltin(self, BV_sprite_index, DEFEAT_BEATEN_LOOK);
        Game_SetBuiltin(self, BV_image_index, 0);
        Game_Script(psl_Script_enemy_direction, self, other);
    }
}
} // namespace

void psl_Object_QVdestroy_0_12_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (GameVariable counter : {VAR_bomb_count, VAR_bomb_count2, VAR_count, VAR_drop})
        Game_Var(self, counter) = 0;
    Game_Var(self, VAR_x_pos) = Game_X(self);
    for (GameVariable counter :
         {VAR_x_shake, VAR_gravity_C, VAR_landing, VAR_landing_count, VAR_interval, VAR_interval_count, VAR_out_true,
          VAR_break_up, VAR_message_true, VAR_message_count})
        Game_Var(self, counter) = 0;
    Game_SetStartValues(self, other, DEFEAT_ARENA);
    Game_Var(self, VAR_temp_x) = Game_X(self);
    Game_Var(self, VAR_temp_y) = Game_Y(self);
    Game_Var(self, VAR_huwahuwa_round) = 0;
    Game_Var(self, VAR_up_velo) = 0;
    Game_Var(self, VAR_bosslash_mode) = 0;
}

GAME_PRECREATE_INHERITED(QVdestroy_0_12)

void psl_Object_QVdestroy_0_12_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Defeat_Gate(self, other)) return;
    Defeat_Count(self);

    if (Game_Var(self, VAR_drop) == 0 && Game_Var(self, VAR_interval) == 0)
        Defeat_Chain(self, other, DefeatBody::RestPoint, DEFEAT_ACHIEVEMENT);
    else if (Game_Var(self, VAR_drop) == 0 && Game_Var(self, VAR_interval) == 1)
        DefeatPause(self, other);
    else if (Game_Var(self, VAR_drop) == 1 && Game_Var(self, VAR_landing) == 0)
        DefeatHover_Fall(self, other);

    DefeatHover_Rest(self, other, DEFEAT_FIRST_LINE);
    DefeatHover_Place(self, other);

    DefeatHover_BreakUp(self, other, DEFEAT_FIRST_LINE, DEFEAT_BREAK_SOUND);
    DefeatHover_FlyOff(self, other, DEFEAT_LAST_LINE);
    if (Game_Script(psl_Script_message_end, self, other, DEFEAT_LAST_LINE))
        Defeat_Close(self, other, "bgm01", false);
    Defeat_Caption(self, other, DEFEAT_TITLE_LINE, Defeat_TitleShown(self));
    Defeat_MusicFade(self);
}

void psl_Object_QVdestroy_0_12_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
