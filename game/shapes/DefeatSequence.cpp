// The shared phases of the boss defeat objects, and the hovering members' fall, rest and hover.
#include "game/shapes/DefeatSequence.h"

#include "game/shapes/SplitFlap.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The first volley comes on the first counted step and the others 11 steps apart, so the 24th
// falls on step 1 + 23 * 11 = 254 and the big explosion on step 255, given one Defeat_Count before
// each Defeat_Chain.
constexpr int DEFEAT_VOLLEYS = 24;
// Defeat_Count adds 1 a step and a volley needs at least 1, so -10 takes 11 counts to come round
// again.
constexpr int DEFEAT_VOLLEY_REST = -10; // the timer restarts here: a volley every 11 steps
constexpr double DEFEAT_VOLLEY_SPREAD = 48;
constexpr int DEFEAT_VOLLEY_SHAKE = 3;
constexpr int DEFEAT_BIG_SHAKE = 16;
constexpr int DEFEAT_FLASH_DEPTH = -500;
constexpr int DEFEAT_RING_DEPTH = -100;
constexpr double DEFEAT_SHAKE_PHASE = 45; // degrees per step: a 2-pixel shake every 8 steps
constexpr double DEFEAT_SHAKE_SIZE = 2;
constexpr double DEFEAT_RISE = 0.2;
// The console rumble while the chain runs (count, size, minimum, maximum), and at the big
// explosion; the platform code that has one.
constexpr int DEFEAT_RUMBLE_PLATFORM = 6;
constexpr int DEFEAT_CHAIN_RUMBLE[] = {0, 1, 40, 1280};
constexpr int DEFEAT_BIG_RUMBLE[] = {0, 1, 160, 320};

constexpr int DEFEAT_PAUSE_STEPS = 40;
// The long pause: a blast on two of its steps, the rest after 100.
constexpr int DEFEAT_LONG_PAUSE_STEPS = 100;
constexpr int DEFEAT_BLAST_STEPS[] = {60, 90};
constexpr int DEFEAT_BLAST_SOUNDS[] = {119, 16};
// The rest cover: opaque until rest step 200, gone at 400.
constexpr double DEFEAT_COVER_FROM = 200, DEFEAT_COVER_RATE = 0.005;
constexpr double DEFEAT_HOP = -4;

constexpr int DEFEAT_CAPTION_STEP = 15;
constexpr int DEFEAT_MUSIC_STEP = 20;
constexpr double DEFEAT_CAPTION_X = 320, DEFEAT_CAPTION_Y = 180;
constexpr int DEFEAT_CAPTION_DEPTH = -1000;
constexpr int DEFEAT_CAPTION_LEN = 15;
constexpr int DEFEAT_CAPTION_TIMER = 60;
constexpr const char* DEFEAT_CAPTION = "決着";
constexpr const char* DEFEAT_CAPTION_CHINA = "决斗";

constexpr double DEFEAT_INSIDE = 96;
// The size of the view; the caption's offset of (320, 180) is half of it.
constexpr double DEFEAT_VIEW_W = 640, DEFEAT_VIEW_H = 360;
// Scene steps that bound the fade. The rates below have to match the spans: 200 steps * 0.005 = 1
// on the way in and 100 steps * 0.01 = 1 on the way out, otherwise the cover would jump in
// brightness at 350 or 550.
constexpr int DEFEAT_FADE_IN = 150, DEFEAT_COVERED = 350, DEFEAT_FADE_OUT = 550, DEFEAT_FADE_END = 650;
constexpr double DEFEAT_FADE_IN_RATE = 0.005, DEFEAT_FADE_OUT_RATE = 0.01;

// The hovering members.
constexpr double HOVER_KEEP_AWAY = 128;
constexpr double HOVER_EDGE = 24;
constexpr double HOVER_EASE = 0.02;
constexpr double HOVER_GRAVITY = 0.3;
constexpr double HOVER_FALL_MAX = 8;
// The fall slows in proportion to the distance left to this line and so only creeps up to it. The
// landing is therefore tested 4 pixels higher, at HOVER_LANDED_ABOVE, where the speed limit is
// still 4 * 0.05 = 0.2.
constexpr double HOVER_FLOAT_ABOVE = 48; // the line above the floor it settles towards
constexpr double HOVER_BRAKE = 0.05;
constexpr double HOVER_LANDED_ABOVE = 52;
constexpr int HOVER_REST_STEPS = 120;
constexpr double HOVER_SWAY = 3, HOVER_BOB = 4;
constexpr int HOVER_BREAK_SHAKE = 6;
constexpr double HOVER_CLIMB = 0.1, HOVER_CLIMB_MAX = -8;
constexpr double HOVER_OUT_MARGIN = 64;
constexpr int HOVER_MESSAGE_AFTER = 60;

// Keeps the x at creation as the fixed centre of the shake.
GameValue DefeatStartX(CInstance* self, CInstance*)
{
    return Game_X(self);
}

// The shared rows, in the order the create events assign them.
const GameStartValue DEFEAT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_bomb_count, 0},
    {VAR_bomb_count2, 0},
    {VAR_count, 0},
    {VAR_drop, 0},
    {VAR_x_pos, 0, GameStartKind::Computed, DefeatStartX},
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
};

bool DefeatRumbles()
{
    return Game_Global(VAR_OS) == GameValue(DEFEAT_RUMBLE_PLATFORM);
}

void DefeatRumble(CInstance* self, CInstance* other, const int (&rumble)[4])
{
    Game_Script(psl_Script_swc_pad_shake, self, other, rumble[0], rumble[1], rumble[2], rumble[3]);
}

// A random offset from -48 to 48 on one axis; each volley draws four of them.
GameValue DefeatSpread(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -DEFEAT_VOLLEY_SPREAD, DEFEAT_VOLLEY_SPREAD);
}

// One small explosion and one puff of smoke, each at its own random offset from the body.
// Restarting the timer and raising the volley count here is what spaces the chain and finally ends
// it.
void DefeatVolley(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_bomb_count) = DEFEAT_VOLLEY_REST;
    Game_Var(self, VAR_bomb_count2) += 1;
    // The offsets are drawn into locals because C++ leaves the order of evaluating arguments open;
    // this way x always takes its random number before y.
    const GameValue a = DefeatSpread(self, other);
    const GameValue b = DefeatSpread(self, other);
    Game_Make(self, other, Game_X(self) + a, Game_Y(self) + b, 0, OBJ_bomb_maker);
    const GameValue c = DefeatSpread(self, other);
    const GameValue d = DefeatSpread(self, other);
    Game_Make(self, other, Game_X(self) + c, Game_Y(self) + d, 0, OBJ_smoke);
    Game_Script(psl_Script_window_shake, self, other, DEFEAT_VOLLEY_SHAKE);
}

// The view rectangle filled at the alpha set before.
void DefeatViewRect(CInstance* self, CInstance* other)
{
    // The rectangle must follow the camera, so its corner comes from the gauge object, with 0
    // standing in when there is none.
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    Game_Call(self, other, FN_draw_rectangle, left, top, left + DEFEAT_VIEW_W, top + DEFEAT_VIEW_H, false);
}

// Runs in the first chain step that finds all volleys made. Nothing here guards against a second
// run: setting `interval` is what tells the caller to leave the chain for the pause.
void DefeatBigExplosion(CInstance* self, CInstance* other, const char* achievement)
{
    const int32_t big = Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_bomb_maker);
    Game_SetVarOn(big, VAR_is_big, 1);
    Game_Make(self, other, Game_X(self), Game_Y(self), DEFEAT_FLASH_DEPTH, OBJ_hyper_bomb);
    Game_Var(self, VAR_interval) = 1;
    Game_Script(psl_Script_window_shake, self, other, DEFEAT_BIG_SHAKE);
    Game_Make(self, other, Game_X(self), Game_Y(self), DEFEAT_RING_DEPTH, OBJ_boss_destroy_ring);
    if (achievement) Game_Script(psl_Script_ach_send, self, other, achievement);
    if (DefeatRumbles()) DefeatRumble(self, other, DEFEAT_BIG_RUMBLE);
}
} // namespace

// The arena is written before the member's own rows, so a row for the same variable replaces the
// default, and a computed row can already read the bounds.
void Defeat_Create(CInstance* self, CInstance* other, const DefeatArena& arena,
                   std::span<const GameStartValue> own)
{
    Game_SetStartValues(self, other, DEFEAT_START_VALUES);
    Game_Var(self, VAR_x_set_left) = arena.left;
    Game_Var(self, VAR_x_set_right) = arena.right;
    Game_Var(self, VAR_y_set_bottom) = arena.bottom;
    Game_SetStartValues(self, other, own);
    Game_Var(self, VAR_bosslash_mode) = 0;
}

// The arena bounds get no value here, so Defeat_KeepInside and the hover functions, which read
// them, depend on the boss having written them first.
void Defeat_Create(CInstance* self, CInstance* other)
{
    Game_SetStartValues(self, other, DEFEAT_START_VALUES);
    Game_Var(self, VAR_bosslash_mode) = 0;
}

// The pause is asked first, and the time stop is not asked at all while the game is paused. A
// caller that returns on false also freezes the counters, so the sequence resumes where it
// stopped.
bool Defeat_Gate(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_pause_code, self, other)) return false;
    if (Game_Script(psl_Script_theworld, self, other)) return false;
    return true;
}

// Call it exactly once in each step let through, before the chain. The caption and the music
// compare `count` for equality, so a skipped value would lose them and a repeated one would run
// them twice.
void Defeat_Count(CInstance* self)
{
    Game_Var(self, VAR_x_shake) += 1;
    Game_Var(self, VAR_count) += 1;
    Game_Var(self, VAR_bomb_count) += 1;
}

// The body moves on each call, the one with the big explosion included: at 0.2 pixels a step it
// has risen about 51 pixels after 255 steps. For RestPoint the member must have given `temp_y` a
// start value, as the shared rows hold none.
void Defeat_Chain(CInstance* self, CInstance* other, DefeatBody body, const char* achievement)
{
    // The offset is taken from the fixed `x_pos` and not from the current x, so the shake cannot
    // add up into a drift. At `x_shake` 2 the angle is 90 degrees and the body stands 2 pixels
    // right; at 6 it is 270 degrees and 2 pixels left.
    const GameValue shaken =
        Game_Var(self, VAR_x_pos) +
        Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_x_shake) * DEFEAT_SHAKE_PHASE) *
            DEFEAT_SHAKE_SIZE;
    if (body == DefeatBody::RestPoint)
    {
        Game_Var(self, VAR_temp_x) = shaken;
        Game_Var(self, VAR_temp_y) -= DEFEAT_RISE;
    }
    else
    {
        Game_SetBuiltin(self, BV_x, shaken);
        Game_SetBuiltin(self, BV_y, Game_Y(self) - DEFEAT_RISE);
    }
    if (Game_Var(self, VAR_bomb_count2) < GameValue(DEFEAT_VOLLEYS))
    {
        if (Game_Var(self, VAR_bomb_count) >= GameValue(1)) DefeatVolley(self, other);
        // The rumble is sent again on each step of the chain, but held back while a text box is
        // open.
        if (DefeatRumbles() && !Game_Exists(self, other, OBJ_textbox))
            DefeatRumble(self, other, DEFEAT_CHAIN_RUMBLE);
        // The step of the 24th volley also leaves here, so the big explosion waits for the next
        // call.
        return;
    }
    DefeatBigExplosion(self, other, achievement);
}

// Ask before Defeat_Chain in the same step: after it, the answer is already true on the step of
// the 24th volley, one too early. It also stays true in the later phases, since the volley count
// is not set back.
bool Defeat_ChainEnding(CInstance* self)
{
    return !(Game_Var(self, VAR_bomb_count2) < GameValue(DEFEAT_VOLLEYS));
}

// Calls 1 to 39 only count. The 40th sets `drop`, and the caller must then stop calling, or each
// further call would set the upward speed again and the body would never fall.
void Defeat_Pause(CInstance* self, CInstance* other, int fallingSprite)
{
    // The destroy call does not leave the function, so the counting below still runs in this step.
    if (Game_Var(self, VAR_bosslash_mode)) Game_Call(self, other, FN_instance_destroy);
    Game_Var(self, VAR_interval_count) += 1;
    if (!(Game_Var(self, VAR_interval_count) >= GameValue(DEFEAT_PAUSE_STEPS))) return;
    Game_Var(self, VAR_drop) = 1;
    Game_Var(self, VAR_gravity_C) = DEFEAT_HOP;
    // 0 is a valid sprite index, so only a negative number means that the current sprite is kept.
    if (fallingSprite >= 0)
    {
        Game_SetBuiltin(self, BV_sprite_index, fallingSprite);
        Game_SetBuiltin(self, BV_image_index, 0);
    }
    Game_Script(psl_Script_enemy_direction, self, other);
}

// Uses the same `interval_count` as Defeat_Pause, so a member takes one pause or the other. The
// result stays true on later calls, and the caller has to change phase on it.
bool Defeat_LongPause(CInstance* self, CInstance* other)
{
    GameValue& step = Game_Var(self, VAR_interval_count);
    step += 1;
    for (int blast : DEFEAT_BLAST_STEPS)
    {
        // Tested for equality so that each blast goes off once, on its own step.
        if (step != GameValue(blast)) continue;
        Game_Make(self, other, Game_X(self), Game_Y(self), DEFEAT_FLASH_DEPTH, OBJ_hyper_bomb);
        Game_Script(psl_Script_window_shake, self, other, DEFEAT_BIG_SHAKE);
        for (int sound : DEFEAT_BLAST_SOUNDS)
            Game_Sound(self, other, sound);
    }
    return Game_Var(self, VAR_interval_count) >= GameValue(DEFEAT_LONG_PAUSE_STEPS);
}

bool Defeat_StepIs(CInstance* self, int n)
{
    return Game_Var(self, VAR_count) == GameValue(n);
}

bool Defeat_TitleShown(CInstance* self)
{
    return !Game_Var(self, VAR_bosslash_mode);
}

// Without the title, the controls are still taken and the caption still shown. The controls stay
// locked until Defeat_Close, so a member that uses this must reach the closing or hand them back
// itself.
bool Defeat_Caption(CInstance* self, CInstance* other, const char* title, bool titleShown)
{
    if (!Defeat_StepIs(self, DEFEAT_CAPTION_STEP)) return false;
    if (titleShown) Game_Script(psl_Script_message_create, self, other, title);
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 1);
    const GameValue x = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + DEFEAT_CAPTION_X;
    const GameValue y = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + DEFEAT_CAPTION_Y;
    SplitFlap_Make(self, other, x, y, DEFEAT_CAPTION_DEPTH, OBJ_patapata_anim_j,
                   Game_Global(VAR_steam_china) ? DEFEAT_CAPTION_CHINA : DEFEAT_CAPTION, DEFEAT_CAPTION_LEN,
                   DEFEAT_CAPTION_TIMER);
    return true;
}

// The result tells the caller that step 20 has come, so its own work for that step also runs in
// boss-rush mode, where the music is left alone.
bool Defeat_MusicFade(CInstance* self)
{
    if (!Defeat_StepIs(self, DEFEAT_MUSIC_STEP)) return false;
    if (!Game_Var(self, VAR_bosslash_mode)) Game_Global(VAR_music_play) = "0";
    return true;
}

void Defeat_Close(CInstance* self, CInstance* other, const char* track, bool releaseCamera)
{
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
    Game_Global(VAR_music_play) = track;
    const int32_t scroll = Game_Object(OBJ_scroll);
    Game_SetVarOn(scroll, VAR_wall_mode, 0);
    // A member that keeps the camera where it is passes false; the walls are released in both
    // cases.
    if (releaseCamera) Game_SetVarOn(scroll, VAR_scroll_mode, 0);
    Game_Call(self, other, FN_instance_destroy);
}

// Each side is checked with the x the line before may have changed. In an arena narrower than 192
// pixels the right side wins, being the last.
void Defeat_KeepInside(CInstance* self)
{
    if (Game_X(self) < Game_Var(self, VAR_x_set_left) + DEFEAT_INSIDE)
        Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_x_set_left) + DEFEAT_INSIDE);
    if (Game_X(self) > Game_Var(self, VAR_x_set_right) - DEFEAT_INSIDE)
        Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_x_set_right) - DEFEAT_INSIDE);
}

// The three spans share no step, so at most one rectangle is drawn. Scene step 250 gives (250 -
// 150) * 0.005 = 0.5, and step 600 gives (650 - 600) * 0.01 = 0.5.
void Defeat_DrawFade(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_ivent00) != GameValue(1)) return;
    const GameValue scene = Game_Var(self, VAR_ivent01);
    const auto cover = [&](const GameValue& alpha)
    {
        Game_Call(self, other, FN_draw_set_alpha, alpha);
        DefeatViewRect(self, other);
    };
    if (scene >= GameValue(DEFEAT_FADE_IN) && scene < GameValue(DEFEAT_COVERED))
        cover((scene - DEFEAT_FADE_IN) * DEFEAT_FADE_IN_RATE);
    if (scene >= GameValue(DEFEAT_COVERED) && scene < GameValue(DEFEAT_FADE_OUT)) cover(1);
    if (scene >= GameValue(DEFEAT_FADE_OUT) && scene < GameValue(DEFEAT_FADE_END))
        cover((GameValue(DEFEAT_FADE_END) - scene) * DEFEAT_FADE_OUT_RATE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

// The alpha is used as given; a computed one should first go through Defeat_Alpha.
void Defeat_DrawView(CInstance* self, CInstance* other, const GameValue& alpha)
{
    Game_Call(self, other, FN_draw_set_alpha, alpha);
    DefeatViewRect(self, other);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

GameValue Defeat_Alpha(const GameValue& alpha)
{
    if (alpha > GameValue(1)) return 1;
    if (alpha < GameValue(0)) return 0;
    return alpha;
}

// The line runs past both ends and relies on the limit: rest step 0 gives 2, drawn as 1; step 300
// gives 0.5; step 500 gives -0.5, drawn as 0.
void Defeat_DrawRestCover(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_drop)) return;
    const GameValue rested = Game_Var(self, VAR_landing_count);
    Defeat_DrawView(self, other,
                    Defeat_Alpha(GameValue(1) - (rested - DEFEAT_COVER_FROM) * DEFEAT_COVER_RATE));
}

// The direction is 1 when the player stands left of the body, and -1 when she stands right of it
// or at the same x.
void Defeat_TurnPlayer(CInstance* self)
{
    Game_SetVarOn(Game_Object(OBJ_player), VAR_player_dir, Player_X() < Game_X(self) ? 1 : -1);
}

// Changes only the resting point and the speed; the body itself moves when DefeatHover_Place runs
// afterwards. The speed usually starts at the -4 set by Defeat_Pause, so the body first hops up.
void DefeatHover_Fall(CInstance* self, CInstance*)
{
    const GameValue px = Player_X();
    const GameValue x = Game_X(self);
    GameValue& restX = Game_Var(self, VAR_temp_x);
    if (x < px)
    {
        // With the player at 300 and both the body and its resting point at 250, the target is 172
        // and the resting point moves (172 - 250) * 0.02 = -1.56 pixels this step.
        if (x >= px - HOVER_KEEP_AWAY && restX >= Game_Var(self, VAR_x_set_left) + HOVER_EDGE)
            restX += (px - HOVER_KEEP_AWAY - restX) * HOVER_EASE;
    }
    else if (x <= px + HOVER_KEEP_AWAY && restX <= Game_Var(self, VAR_x_set_right) - HOVER_EDGE)
        restX += (px + HOVER_KEEP_AWAY - restX) * HOVER_EASE;

    GameValue& speed = Game_Var(self, VAR_gravity_C);
    if (speed < GameValue(HOVER_FALL_MAX)) speed += HOVER_GRAVITY;
    // Taken after gravity, so the brake has the last word: 100 pixels above the line the limit is
    // 5, at 200 it is 10 and has no effect. Below the line it turns negative and lifts the body
    // back.
    const GameValue limit =
        (Game_Var(self, VAR_y_set_bottom) - HOVER_FLOAT_ABOVE - Game_Var(self, VAR_temp_y)) * HOVER_BRAKE;
    if (speed >= limit) speed = limit;
    Game_Var(self, VAR_temp_y) += speed;
    // The speed must be downward, or a hop that starts close to the floor would count as landed at
    // once.
    if (Game_Var(self, VAR_temp_y) >= Game_Var(self, VAR_y_set_bottom) - HOVER_LANDED_ABOVE &&
        speed > GameValue(0))
        Game_Var(self, VAR_landing) = 1;
}

// `landing_count` runs on after the message, and the equality test keeps the message from opening
// again.
void DefeatHover_Rest(CInstance* self, CInstance* other, const char* message)
{
    if (!Game_Var(self, VAR_landing)) return;
    Game_Var(self, VAR_landing_count) += 1;
    if (Game_Var(self, VAR_landing_count) != GameValue(HOVER_REST_STEPS)) return;
    Game_Script(psl_Script_message_create, self, other, message);
    Defeat_TurnPlayer(self);
}

// `break_up` is the latch: the message may go on reporting its end, but only the first such step
// passes. It also lets DefeatHover_FlyOff begin.
bool DefeatHover_BreakUp(CInstance* self, CInstance* other, const char* message, int sound)
{
    if (!Game_Script(psl_Script_message_end, self, other, message) || Game_Var(self, VAR_break_up))
        return false;
    Game_Var(self, VAR_break_up) = 1;
    Game_Sound(self, other, sound);
    const int32_t scroll = Game_Object(OBJ_scroll);
    Game_SetVarOn(scroll, VAR_scroll_mode, 0);
    Game_SetVarOn(scroll, VAR_vertical_shake, HOVER_BREAK_SHAKE);
    return true;
}

// Two stages joined by `out_true`: the climb until the body has left the view, then the wait. The
// climb speed `up_velo` is not among the shared start rows, so the member has to start it.
void DefeatHover_FlyOff(CInstance* self, CInstance* other, const char* message)
{
    if (!Game_Var(self, VAR_break_up)) return;
    // The wait begins in the step the body leaves the view, so the climb stops from the next step
    // on.
    if (Game_Var(self, VAR_message_count) <= GameValue(0))
    {
        GameValue& climb = Game_Var(self, VAR_up_velo);
        if (climb > GameValue(HOVER_CLIMB_MAX)) climb -= HOVER_CLIMB;
        Game_Var(self, VAR_temp_y) += climb;
    }
    if (Game_Script(psl_Script_frameout, self, other, HOVER_OUT_MARGIN, HOVER_OUT_MARGIN))
    {
        // Only on the first step outside, before the latch is set, so a pose given to the player
        // later is not cleared again.
        if (Game_Var(self, VAR_out_true) == GameValue(0))
            Game_SetVarOn(Game_Object(OBJ_player), VAR_fighting_pose, 0);
        Game_Var(self, VAR_out_true) = 1;
    }
    if (Game_Var(self, VAR_out_true) != GameValue(1)) return;
    Game_Var(self, VAR_message_count) += 1;
    // The count is already 1 on the step of leaving, so 61 is reached 60 steps later. The test
    // stays true from then on, and `message_true` keeps the message to one.
    if (Game_Var(self, VAR_message_count) > GameValue(HOVER_MESSAGE_AFTER) &&
        !Game_Var(self, VAR_message_true))
    {
        Game_Script(psl_Script_message_create, self, other, message);
        Game_Var(self, VAR_message_true) = 1;
    }
}

// Call it last in the step, after whatever moved the resting point, or the body is drawn one step
// behind. The hover is added to the resting point and never stored in it, so it cannot drift.
void DefeatHover_Place(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_huwahuwa_round) += Game_Global(VAR_slow_speed);
    GameValue& restX = Game_Var(self, VAR_temp_x);
    // The limit holds the resting point only; the sway can still carry the body 3 pixels closer to
    // the edge.
    if (restX <= Game_Var(self, VAR_x_set_left) + HOVER_EDGE)
        restX = Game_Var(self, VAR_x_set_left) + HOVER_EDGE;
    if (restX >= Game_Var(self, VAR_x_set_right) - HOVER_EDGE)
        restX = Game_Var(self, VAR_x_set_right) - HOVER_EDGE;
    const GameValue phase = Game_Var(self, VAR_huwahuwa_round);
    Game_SetBuiltin(self, BV_x, restX + Game_Script(psl_Script_sin360, self, other, phase) * HOVER_SWAY);
    // The doubled phase makes two bobs for each sway. At phase 0 the offset is (0, 4), at 90 it is
    // (3, -4).
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Game_Script(psl_Script_cos360, self, other, phase * 2) * HOVER_BOB);
}
