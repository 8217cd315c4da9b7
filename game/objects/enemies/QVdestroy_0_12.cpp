// The defeat of the flying boss of stage 01, left where the boss was beaten: 24 small
// explosions 11 steps apart while the beaten boss shakes and rises, with the caption, its line
// and the input locked early and the music stopped; a big explosion with its achievement; in
// the boss rush the sequence ends there. Otherwise the boss hops, falls to the floor keeping
// clear of the player, speaks, breaks away flying up out of the view, speaks again, and at the
// end of that message gives input, music and the screen's walls back to the stage.
#include "game/shapes/GameConstants.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr GameStartValue DEFEAT_ARENA[] = {
    {VAR_x_set_left, 2656},
    {VAR_x_set_right, 3744},
    {VAR_y_set_bottom, 1024},
};

// The explosion chain: 24 small explosions, the counter restarting at -10 after each, each
// within 48 pixels with a shake of 3; then the big one with its shake of 16.
constexpr int DEFEAT_SMALL_EXPLOSIONS = 24;
constexpr double DEFEAT_EXPLOSION_RESTART = -10;
constexpr double DEFEAT_EXPLOSION_SPREAD = 48;
constexpr int DEFEAT_SMALL_SHAKE = 3;
constexpr int DEFEAT_BIG_SHAKE = 16;
constexpr int DEFEAT_FLASH_DEPTH = -500;
constexpr int DEFEAT_RING_DEPTH = -100;
constexpr const char* DEFEAT_ACHIEVEMENT = "morvane_04";
// The pad's rumble on the console platform while no dialogue is open, and at the big one.
constexpr int DEFEAT_RUMBLE_MIN = 40, DEFEAT_RUMBLE_MAX = 1280;
constexpr int DEFEAT_BIG_RUMBLE_MIN = 160, DEFEAT_BIG_RUMBLE_MAX = 320;
// The shake while exploding: 2 pixels over 8 steps; the rise 0.2 a step.
constexpr double DEFEAT_SHAKE_WIDTH = 2;
constexpr double DEFEAT_SHAKE_PACE = 45;
constexpr double DEFEAT_RISE = 0.2;

// The pause after the big explosion, then the hop (-4) into the fall in the beaten pose.
constexpr double DEFEAT_PAUSE_STEPS = 40;
constexpr double DEFEAT_HOP = -4;
constexpr int DEFEAT_BEATEN_LOOK = 330;
// The fall: clear of the player by 128 pixels (2 % of the way a step), 24 inside the walls;
// gravity 0.3 a step up to 8, slowed to 5 % of the way to 48 above the floor line; landed
// once within 52 of it moving down.
constexpr double DEFEAT_CLEAR = 128;
constexpr double DEFEAT_CLEAR_RATE = 0.02;
constexpr double DEFEAT_WALL_MARGIN = 24;
constexpr double DEFEAT_GRAVITY = 0.3;
constexpr double DEFEAT_FALL_MAX = 8;
constexpr double DEFEAT_FALL_EASE = 0.05;
constexpr double DEFEAT_REST_ABOVE = 48;
constexpr double DEFEAT_LANDED_ABOVE = 52;
// The line after the landing, and the break-away at its end.
constexpr double DEFEAT_SPEAKS_AFTER = 120;
constexpr const char* DEFEAT_FIRST_LINE = "#s22";
constexpr int DEFEAT_BREAK_SOUND = 44;
constexpr int DEFEAT_BREAK_SHAKE = 6;
// The flight up: 0.1 faster a step up to 8; gone once 64 pixels outside the view; the last
// line 60 steps later.
constexpr double DEFEAT_LIFT = 0.1;
constexpr double DEFEAT_LIFT_MAX = -8;
constexpr int DEFEAT_GONE_MARGIN = 64;
constexpr double DEFEAT_LAST_LINE_AFTER = 60;
constexpr const char* DEFEAT_LAST_LINE = "#s23";
// The wobble: 3 pixels across, 4 down at twice the pace.
constexpr double DEFEAT_WOBBLE_X = 3;
constexpr double DEFEAT_WOBBLE_Y = 4;
// The caption, the boss's line and the lock at 15; the music stopped at 20.
constexpr double DEFEAT_CAPTION_AT = 15;
constexpr double DEFEAT_MUSIC_OFF_AT = 20;
constexpr const char* DEFEAT_TITLE_LINE = "#t21";
constexpr int DEFEAT_CAPTION_X = 320, DEFEAT_CAPTION_Y = 180;
constexpr int DEFEAT_CAPTION_DEPTH = -1000;
constexpr int DEFEAT_CAPTION_LEN = 15;
constexpr int DEFEAT_CAPTION_TIMER = 60;

bool DefeatOnConsole()
{
    return Game_Global(VAR_OS) == GAME_OS_CONSOLE;
}

GameValue DefeatSpread(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -DEFEAT_EXPLOSION_SPREAD, DEFEAT_EXPLOSION_SPREAD);
}

void DefeatExplosions(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_temp_x) =
        Game_Var(self, VAR_x_pos) +
        GameValue(DEFEAT_SHAKE_WIDTH) *
            Game_Sin360(self, other, GameValue(DEFEAT_SHAKE_PACE) * Game_Var(self, VAR_x_shake));
    Game_Var(self, VAR_temp_y) -= DEFEAT_RISE;
    GameValue& made = Game_Var(self, VAR_bomb_count2);
    if (made < DEFEAT_SMALL_EXPLOSIONS)
    {
        if (Game_Var(self, VAR_bomb_count) >= 1)
        {
            Game_Var(self, VAR_bomb_count) = DEFEAT_EXPLOSION_RESTART;
            made += 1;
            for (GameObject effect : {OBJ_bomb_maker, OBJ_smoke})
            {
                const GameValue dx = DefeatSpread(self, other);
                const GameValue dy = DefeatSpread(self, other);
                Game_Make(self, other, Game_X(self) + dx, Game_Y(self) + dy, 0, effect);
            }
            Game_Script(psl_Script_window_shake, self, other, DEFEAT_SMALL_SHAKE);
        }
        if (DefeatOnConsole() && !Game_Exists(self, other, OBJ_textbox))
            Game_Script(psl_Script_swc_pad_shake, self, other, 0, 1, DEFEAT_RUMBLE_MIN, DEFEAT_RUMBLE_MAX);
        return;
    }
    const int32_t big = Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_bomb_maker);
    Game_SetVarOn(big, VAR_is_big, 1);
    Game_Make(self, other, Game_X(self), Game_Y(self), DEFEAT_FLASH_DEPTH, OBJ_hyper_bomb);
    Game_Var(self, VAR_interval) = 1;
    Game_Script(psl_Script_window_shake, self, other, DEFEAT_BIG_SHAKE);
    Game_Make(self, other, Game_X(self), Game_Y(self), DEFEAT_RING_DEPTH, OBJ_boss_destroy_ring);
    Game_Script(psl_Script_ach_send, self, other, DEFEAT_ACHIEVEMENT);
    if (DefeatOnConsole())
        Game_Script(psl_Script_swc_pad_shake, self, other, 0, 1, DEFEAT_BIG_RUMBLE_MIN, DEFEAT_BIG_RUMBLE_MAX);
}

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

void DefeatFall(CInstance* self)
{
    const GameValue px = Game_BuiltinOf(Game_Object(OBJ_player), BV_x);
    const GameValue x = Game_X(self);
    GameValue& tempX = Game_Var(self, VAR_temp_x);
    if (x < px && x >= px - GameValue(DEFEAT_CLEAR) &&
        tempX >= Game_Var(self, VAR_x_set_left) + GameValue(DEFEAT_WALL_MARGIN))
        tempX += GameValue(DEFEAT_CLEAR_RATE) * (px - GameValue(DEFEAT_CLEAR) - tempX);
    else if (x >= px && x <= px + GameValue(DEFEAT_CLEAR) &&
             tempX <= Game_Var(self, VAR_x_set_right) - GameValue(DEFEAT_WALL_MARGIN))
        tempX += GameValue(DEFEAT_CLEAR_RATE) * (px + GameValue(DEFEAT_CLEAR) - tempX);
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < DEFEAT_FALL_MAX) fall += DEFEAT_GRAVITY;
    const GameValue eased = GameValue(DEFEAT_FALL_EASE) *
                            (Game_Var(self, VAR_y_set_bottom) - GameValue(DEFEAT_REST_ABOVE) - Game_Var(self, VAR_temp_y));
    if (fall >= eased) fall = eased;
    Game_Var(self, VAR_temp_y) += fall;
    if (Game_Var(self, VAR_temp_y) >= Game_Var(self, VAR_y_set_bottom) - GameValue(DEFEAT_LANDED_ABOVE) && fall > 0)
        Game_Var(self, VAR_landing) = 1;
}

void DefeatFlyAway(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_message_count) <= 0)
    {
        GameValue& lift = Game_Var(self, VAR_up_velo);
        if (lift > DEFEAT_LIFT_MAX) lift -= DEFEAT_LIFT;
        Game_Var(self, VAR_temp_y) += lift;
    }
    if (Game_Script(psl_Script_frameout, self, other, DEFEAT_GONE_MARGIN, DEFEAT_GONE_MARGIN))
    {
        if (Game_Var(self, VAR_out_true) == 0) Game_SetVarOn(Game_Object(OBJ_player), VAR_fighting_pose, 0);
        Game_Var(self, VAR_out_true) = 1;
    }
    if (Game_Var(self, VAR_out_true) == 1)
    {
        GameValue& waited = Game_Var(self, VAR_message_count);
        waited += 1;
        if (waited > DEFEAT_LAST_LINE_AFTER && Game_Var(self, VAR_message_true) == 0)
        {
            Game_Script(psl_Script_message_create, self, other, DEFEAT_LAST_LINE);
            Game_Var(self, VAR_message_true) = 1;
        }
    }
}

void DefeatCaption(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_bosslash_mode)) Game_Script(psl_Script_message_create, self, other, DEFEAT_TITLE_LINE);
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 1);
    const GameValue x = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + GameValue(DEFEAT_CAPTION_X);
    const GameValue y = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + GameValue(DEFEAT_CAPTION_Y);
    SplitFlap_Make(self, other, x, y, DEFEAT_CAPTION_DEPTH, OBJ_patapata_anim_j,
                   Game_Global(VAR_steam_china) ? "决斗" : "決着", DEFEAT_CAPTION_LEN, DEFEAT_CAPTION_TIMER);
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
    if (Game_Script(psl_Script_pause_code, self, other) || Game_Script(psl_Script_theworld, self, other)) return;
    for (GameVariable counter : {VAR_x_shake, VAR_count, VAR_bomb_count})
        Game_Var(self, counter) += 1;

    if (Game_Var(self, VAR_drop) == 0 && Game_Var(self, VAR_interval) == 0)
        DefeatExplosions(self, other);
    else if (Game_Var(self, VAR_drop) == 0 && Game_Var(self, VAR_interval) == 1)
        DefeatPause(self, other);
    else if (Game_Var(self, VAR_drop) == 1 && Game_Var(self, VAR_landing) == 0)
        DefeatFall(self);

    if (Game_Var(self, VAR_landing) == 1)
    {
        GameValue& landed = Game_Var(self, VAR_landing_count);
        landed += 1;
        if (landed == DEFEAT_SPEAKS_AFTER)
        {
            Game_Script(psl_Script_message_create, self, other, DEFEAT_FIRST_LINE);
            const GameValue px = Game_BuiltinOf(Game_Object(OBJ_player), BV_x);
            Game_SetVarOn(Game_Object(OBJ_player), VAR_player_dir, px < Game_X(self) ? 1 : -1);
        }
    }
    Game_Var(self, VAR_huwahuwa_round) += Game_Global(VAR_slow_speed);
    GameValue& tempX = Game_Var(self, VAR_temp_x);
    const GameValue insideLeft = Game_Var(self, VAR_x_set_left) + GameValue(DEFEAT_WALL_MARGIN);
    const GameValue insideRight = Game_Var(self, VAR_x_set_right) - GameValue(DEFEAT_WALL_MARGIN);
    if (tempX <= insideLeft) tempX = insideLeft;
    if (tempX >= insideRight) tempX = insideRight;
    const GameValue round = Game_Var(self, VAR_huwahuwa_round);
    Game_SetBuiltin(self, BV_x, tempX + GameValue(DEFEAT_WOBBLE_X) * Game_Sin360(self, other, round));
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) + GameValue(DEFEAT_WOBBLE_Y) * Game_Cos360(self, other, GameValue(2) * round));

    if (Game_Script(psl_Script_message_end, self, other, DEFEAT_FIRST_LINE) && Game_Var(self, VAR_break_up) == 0)
    {
        Game_Var(self, VAR_break_up) = 1;
        Game_Sound(self, other, DEFEAT_BREAK_SOUND);
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_scroll_mode, 0);
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, DEFEAT_BREAK_SHAKE);
    }
    if (Game_Var(self, VAR_break_up) == 1) DefeatFlyAway(self, other);
    if (Game_Script(psl_Script_message_end, self, other, DEFEAT_LAST_LINE))
    {
        Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
        Game_Global(VAR_music_play) = "bgm01";
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_wall_mode, 0);
        Game_Call(self, other, FN_instance_destroy);
    }
    const GameValue count = Game_Var(self, VAR_count);
    if (count == DEFEAT_CAPTION_AT) DefeatCaption(self, other);
    if (count == DEFEAT_MUSIC_OFF_AT && !Game_Var(self, VAR_bosslash_mode)) Game_Global(VAR_music_play) = "0";
}

void psl_Object_QVdestroy_0_12_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
