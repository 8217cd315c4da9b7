// The end of the fight with the fighter boss: the beaten body trembles and rises through a
// chain of 24 explosions while the caption and the closing title show and the music stops;
// after the large explosion it hangs, is knocked up, falls to the floor and lies there; its
// first speech, its leap off the screen and its second speech follow, and then the player's
// control, the stage music and the normal camera come back. In the boss rush it ends right
// after the large explosion.
#include "game/shapes/DefeatSequence.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/Travel.h"

namespace
{
// The large explosion's achievement.
constexpr const char* BEATEN_ACHIEVEMENT = "morvane_03";
// The fall after the hang.
constexpr double BEATEN_GRAVITY = 0.3;
constexpr int BEATEN_FALL_LIMIT = 8;
constexpr int BEATEN_DRIFT = 3;
constexpr int BEATEN_DRIFT_MARGIN = 24;
constexpr int BEATEN_DRIFT_PROBE = 16;
constexpr int BEATEN_VIEW_WIDTH = 640;
constexpr int BEATEN_VIEW_HEIGHT = 360;
constexpr int BEATEN_FEET = 32;
constexpr int BEATEN_LIFTS = 8;
constexpr int BEATEN_LANDING_SOUND = 14;
// The body's looks: knocked up, falling (held on its third frame), landing, lying, leaping.
constexpr int BEATEN_KNOCKED = 291;
constexpr int BEATEN_FALLING = 292;
constexpr int BEATEN_FALL_HELD_FRAME = 2;
constexpr int BEATEN_LANDING = 293;
constexpr int BEATEN_LANDING_FRAMES = 4;
constexpr int BEATEN_LYING = 290;
constexpr int BEATEN_LEAPING = 279;
// The speeches, the leap away and the caption.
constexpr int BEATEN_FIRST_SPEECH_AT = 120;
constexpr int BEATEN_LEAP_SOUND = 83;
constexpr int BEATEN_LEAP_SHAKE = 6;
constexpr int BEATEN_LEAP_X = 12;
constexpr int BEATEN_LEAP_Y = 5;
constexpr int BEATEN_OUT_MARGIN = 64;
constexpr int BEATEN_SECOND_SPEECH_AFTER = 60;
constexpr int BEATEN_DUST_OFFSET = 32;
constexpr int BEATEN_DUST_DEPTH = 500;
constexpr int BEATEN_CAPTION_AT = 15;
constexpr int BEATEN_CAPTION_DEPTH = -1000;
constexpr int BEATEN_CAPTION_LEN = 15;
constexpr int BEATEN_CAPTION_TIMER = 60;

bool Solid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}
void Look(CInstance* self, int sprite)
{
    Game_SetBuiltin(self, BV_sprite_index, sprite);
}

void Falling(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_landing) == 0)
    {
        // It drifts away from the player while the view's margin and the walls let it.
        const GameValue x = Game_X(self), y = Game_Y(self);
        const GameValue hud = Game_BuiltinOf(Game_Object(OBJ_gauge), BV_x);
        if (Game_Builtin(self, BV_image_xscale) != 1)
        {
            if (x >= hud + GameValue(BEATEN_DRIFT_MARGIN) && !Solid(self, other, x - GameValue(BEATEN_DRIFT_PROBE), y))
                Game_SetBuiltin(self, BV_x, x - GameValue(BEATEN_DRIFT));
        }
        else if (x <= hud + GameValue(BEATEN_VIEW_WIDTH - BEATEN_DRIFT_MARGIN) &&
                 !Solid(self, other, x + GameValue(BEATEN_DRIFT_PROBE), y))
            Game_SetBuiltin(self, BV_x, x + GameValue(BEATEN_DRIFT));
        GameValue& speed = Game_Var(self, VAR_gravity_C);
        if (speed < BEATEN_FALL_LIMIT) speed += BEATEN_GRAVITY;
        if (Game_Builtin(self, BV_sprite_index) == BEATEN_KNOCKED)
        {
            Look(self, BEATEN_FALLING);
            Game_SetBuiltin(self, BV_image_index, 0);
        }
        if (Game_Builtin(self, BV_sprite_index) == BEATEN_FALLING &&
            Game_Builtin(self, BV_image_index) >= BEATEN_FALL_HELD_FRAME)
            Game_SetBuiltin(self, BV_image_speed, 0);
        Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C));
    }
    if (!Solid(self, other, Game_X(self), Game_Y(self) + GameValue(BEATEN_FEET))) return;
    if (Game_Var(self, VAR_landing) == 0) Game_Sound(self, other, BEATEN_LANDING_SOUND);
    Game_Var(self, VAR_landing) = 1;
    Game_Var(self, VAR_gravity_C) = 0;
    for (int i = 0; i < BEATEN_LIFTS; ++i)
        if (Solid(self, other, Game_X(self), Game_Y(self) + GameValue(BEATEN_FEET)))
            Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)) - GameValue(1));
    Look(self, BEATEN_LANDING);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetBuiltin(self, BV_image_speed, 1);
    Game_Script(psl_Script_enemy_direction, self, other);
}

void Lying(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_landing_count) += 1;
    if (Game_Builtin(self, BV_sprite_index) == BEATEN_LANDING &&
        Game_Builtin(self, BV_image_index) >= BEATEN_LANDING_FRAMES)
        Look(self, BEATEN_LYING);
    if (Game_Var(self, VAR_landing_count) != BEATEN_FIRST_SPEECH_AT) return;
    Game_Script(psl_Script_message_create, self, other, "#s09");
    Defeat_TurnPlayer(self);
}

void LeapAway(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_break_up) = 1;
    Look(self, BEATEN_LEAPING);
    Game_SetBuiltin(self, BV_image_xscale, 1);
    Game_SetBuiltinOn(Game_Make(self, other, Game_X(self) - GameValue(BEATEN_DUST_OFFSET),
                                Game_Y(self) + GameValue(BEATEN_DUST_OFFSET), BEATEN_DUST_DEPTH, OBJ_sunabokori_ob),
                      BV_image_xscale, -1);
    Game_Sound(self, other, BEATEN_LEAP_SOUND);
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_scroll_mode, 0);
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, BEATEN_LEAP_SHAKE);
}

void Flight(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_message_count) <= 0)
    {
        Game_SetBuiltin(self, BV_x, Game_X(self) + GameValue(BEATEN_LEAP_X));
        Game_SetBuiltin(self, BV_y, Game_Y(self) - GameValue(BEATEN_LEAP_Y));
    }
    if (Game_Script(psl_Script_frameout, self, other, BEATEN_OUT_MARGIN, BEATEN_OUT_MARGIN).Bool())
    {
        if (Game_Var(self, VAR_out_true) == 0) Game_SetVarOn(Game_Object(OBJ_player), VAR_fighting_pose, 0);
        Game_Var(self, VAR_out_true) = 1;
    }
    if (Game_Var(self, VAR_out_true) != 1) return;
    Game_Var(self, VAR_message_count) += 1;
    if (Game_Var(self, VAR_message_count) > BEATEN_SECOND_SPEECH_AFTER && Game_Var(self, VAR_message_true) == 0)
    {
        Game_Script(psl_Script_message_create, self, other, "#s10");
        Game_Var(self, VAR_message_true) = 1;
    }
}

// The end: input, stage music and view edges given back; the stage controller learns that
// the fight is over (nothing without one).
void HandBack(CInstance* self, CInstance* other)
{
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
    Game_Global(VAR_music_play) = "bgm00";
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_wall_mode, 0);
    Game_SetVarOn(Game_Object(OBJ_stage00_task), VAR_ivent_bool08a, 1);
    Game_Call(self, other, FN_instance_destroy);
}

void Caption(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_bosslash_mode) == 0) Game_Script(psl_Script_message_create, self, other, "#t08");
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 1);
    const int32_t gauge = Game_Object(OBJ_gauge);
    SplitFlap_Make(self, other, Game_VarOf(gauge, VAR_xx) + GameValue(BEATEN_VIEW_WIDTH / 2),
                   Game_VarOf(gauge, VAR_yy) + GameValue(BEATEN_VIEW_HEIGHT / 2), BEATEN_CAPTION_DEPTH, OBJ_patapata_anim_j,
                   Game_Global(VAR_steam_china) ? "决斗" : "決着", BEATEN_CAPTION_LEN, BEATEN_CAPTION_TIMER);
}
} // namespace

void psl_Object_QVdestroy_0_08_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_Create(self, other);
}

GAME_PRECREATE_INHERITED(QVdestroy_0_08)

void psl_Object_QVdestroy_0_08_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Defeat_Gate(self, other)) return;
    Defeat_Count(self);
    // In the boss rush the hang after the large explosion ends the sequence; the rest of that
    // step still runs.
    if (Game_Var(self, VAR_drop) == 0 && Game_Var(self, VAR_interval) == 0)
        Defeat_Chain(self, other, DefeatBody::Position, BEATEN_ACHIEVEMENT);
    else if (Game_Var(self, VAR_drop) == 0 && Game_Var(self, VAR_interval) == 1)
        Defeat_Pause(self, other, BEATEN_KNOCKED);
    else if (Game_Var(self, VAR_drop) == 1)
        Falling(self, other);
    if (Game_Var(self, VAR_landing) == 1) Lying(self, other);
    if (Game_Script(psl_Script_message_end, self, other, "#s09").Bool() && Game_Var(self, VAR_break_up) == 0)
        LeapAway(self, other);
    if (Game_Var(self, VAR_break_up) == 1) Flight(self, other);
    if (Game_Script(psl_Script_message_end, self, other, "#s10").Bool()) HandBack(self, other);
    if (Game_Var(self, VAR_count) == BEATEN_CAPTION_AT) Caption(self, other);
    Defeat_MusicFade(self);
}

void psl_Object_QVdestroy_0_08_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
