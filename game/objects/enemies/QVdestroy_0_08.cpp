// The end of the fight with the fighter boss: the beaten body trembles and rises through a
// chain of 24 explosions while the caption and the closing title show and the music stops;
// after the large explosion it hangs, is knocked up, falls to the floor and lies there; its
// first speech, its leap off the screen and its second speech follow, and then the player's
// control, the stage music and the normal camera come back. In the boss rush it ends right
// after the large explosion.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/Travel.h"

namespace
{
GameValue BeatenX(CInstance* self, CInstance*)
{
    return Game_X(self);
}
constexpr GameStartValue BEATEN_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_bomb_count, 0},
    {VAR_bomb_count2, 0},
    {VAR_count, 0},
    {VAR_drop, 0},
    {VAR_x_pos, 0, GameStartKind::Computed, BeatenX},
    {VAR_x_shake, 0},
    {VAR_gravity_C, 0},
    {VAR_landing, 0},
    {VAR_landing_count, 0},
    {VAR_interval, 0},
    {VAR_interval_count, 0},
    {VAR_out_true, 0},
    {VAR_break_up, 0},
    {VAR_message_true, 0},
    {VAR_message_count, 0},
    {VAR_bosslash_mode, 0},
};

// The explosion chain: 24 small explosions 11 steps apart within 48 pixels, each with smoke
// and a shake of 3; the tremble of 2 pixels over 8 steps and the rise of 0.2 a step.
constexpr int BEATEN_SMALL_EXPLOSIONS = 24;
constexpr int BEATEN_EXPLOSION_RESTART = -10;
constexpr int BEATEN_SPREAD = 48;
constexpr int BEATEN_SMALL_SHAKE = 3;
constexpr int BEATEN_TREMBLE = 2;
constexpr int BEATEN_TREMBLE_PHASE = 45;
constexpr double BEATEN_RISE = 0.2;
// The large explosion's flash and ring, its shake and its achievement.
constexpr int BEATEN_FLASH_DEPTH = -500;
constexpr int BEATEN_RING_DEPTH = -100;
constexpr int BEATEN_BIG_SHAKE = 16;
constexpr const char* BEATEN_ACHIEVEMENT = "morvane_03";
// Pad rumbles on the console platform.
constexpr int BEATEN_CONSOLE = 6;
constexpr int BEATEN_SMALL_RUMBLE[4] = {0, 1, 40, 1280};
constexpr int BEATEN_BIG_RUMBLE[4] = {0, 1, 160, 320};
// The hang after the large explosion, the knock-up and the fall.
constexpr int BEATEN_HANG = 40;
constexpr double BEATEN_KNOCK_UP = -4;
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
constexpr int BEATEN_MUSIC_OFF_AT = 20;
constexpr int BEATEN_CAPTION_DEPTH = -1000;
constexpr int BEATEN_CAPTION_LEN = 15;
constexpr int BEATEN_CAPTION_TIMER = 60;

void Rumble(CInstance* self, CInstance* other, const int (&rumble)[4])
{
    Game_Script(psl_Script_swc_pad_shake, self, other, rumble[0], rumble[1], rumble[2], rumble[3]);
}
bool OnConsole()
{
    return Game_Global(VAR_OS) == BEATEN_CONSOLE;
}
GameValue Spread(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -BEATEN_SPREAD, BEATEN_SPREAD);
}
bool Solid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}
void Look(CInstance* self, int sprite)
{
    Game_SetBuiltin(self, BV_sprite_index, sprite);
}

void Exploding(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_x_pos) +
                        GameValue(BEATEN_TREMBLE) *
                            Game_Sin360(self, other, GameValue(BEATEN_TREMBLE_PHASE) * Game_Var(self, VAR_x_shake)));
    Game_SetBuiltin(self, BV_y, Game_Y(self) - GameValue(BEATEN_RISE));
    const GameValue x = Game_X(self), y = Game_Y(self);
    if (Game_Var(self, VAR_bomb_count2) < BEATEN_SMALL_EXPLOSIONS)
    {
        if (Game_Var(self, VAR_bomb_count) >= 1)
        {
            Game_Var(self, VAR_bomb_count) = BEATEN_EXPLOSION_RESTART;
            Game_Var(self, VAR_bomb_count2) += 1;
            const GameValue bx = x + Spread(self, other);
            const GameValue by = y + Spread(self, other);
            Game_Make(self, other, bx, by, 0, OBJ_bomb_maker);
            const GameValue sx = x + Spread(self, other);
            const GameValue sy = y + Spread(self, other);
            Game_Make(self, other, sx, sy, 0, OBJ_smoke);
            Game_Script(psl_Script_window_shake, self, other, BEATEN_SMALL_SHAKE);
        }
        if (OnConsole() && !Game_Exists(self, other, OBJ_textbox)) Rumble(self, other, BEATEN_SMALL_RUMBLE);
        return;
    }
    Game_SetVarOn(Game_Make(self, other, x, y, 0, OBJ_bomb_maker), VAR_is_big, 1);
    Game_Make(self, other, x, y, BEATEN_FLASH_DEPTH, OBJ_hyper_bomb);
    Game_Var(self, VAR_interval) = 1;
    Game_Script(psl_Script_window_shake, self, other, BEATEN_BIG_SHAKE);
    Game_Make(self, other, x, y, BEATEN_RING_DEPTH, OBJ_boss_destroy_ring);
    Game_Script(psl_Script_ach_send, self, other, BEATEN_ACHIEVEMENT);
    if (OnConsole()) Rumble(self, other, BEATEN_BIG_RUMBLE);
}

void Hanging(CInstance* self, CInstance* other)
{
    // In the boss rush the sequence ends here; the rest of this step still runs.
    if (Game_Var(self, VAR_bosslash_mode) == 1) Game_Call(self, other, FN_instance_destroy);
    GameValue& count = Game_Var(self, VAR_interval_count);
    count += 1;
    if (count < BEATEN_HANG) return;
    Game_Var(self, VAR_drop) = 1;
    Game_Var(self, VAR_gravity_C) = BEATEN_KNOCK_UP;
    Look(self, BEATEN_KNOCKED);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_Script(psl_Script_enemy_direction, self, other);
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
    const int32_t player = Game_Object(OBJ_player);
    Game_SetVarOn(player, VAR_player_dir, Game_BuiltinOf(player, BV_x) < Game_X(self) ? 1 : -1);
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
    Game_SetStartValues(self, other, BEATEN_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVdestroy_0_08)

void psl_Object_QVdestroy_0_08_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other).Bool()) return;
    if (Game_Script(psl_Script_theworld, self, other).Bool()) return;
    Game_Var(self, VAR_x_shake) += 1;
    Game_Var(self, VAR_count) += 1;
    Game_Var(self, VAR_bomb_count) += 1;
    if (Game_Var(self, VAR_drop) == 0 && Game_Var(self, VAR_interval) == 0)
        Exploding(self, other);
    else if (Game_Var(self, VAR_drop) == 0 && Game_Var(self, VAR_interval) == 1)
        Hanging(self, other);
    else if (Game_Var(self, VAR_drop) == 1)
        Falling(self, other);
    if (Game_Var(self, VAR_landing) == 1) Lying(self, other);
    if (Game_Script(psl_Script_message_end, self, other, "#s09").Bool() && Game_Var(self, VAR_break_up) == 0)
        LeapAway(self, other);
    if (Game_Var(self, VAR_break_up) == 1) Flight(self, other);
    if (Game_Script(psl_Script_message_end, self, other, "#s10").Bool()) HandBack(self, other);
    if (Game_Var(self, VAR_count) == BEATEN_CAPTION_AT) Caption(self, other);
    if (Game_Var(self, VAR_count) == BEATEN_MUSIC_OFF_AT && Game_Var(self, VAR_bosslash_mode) == 0)
        Game_Global(VAR_music_play) = "0";
}

void psl_Object_QVdestroy_0_08_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
