// The flame boss's flame emitter: it flies out along its heading and slows to a stop, leaving
// mist puffs behind; on the boss's signal it charges, shows a pink aiming line and breathes a
// long beam of eight scrolling segments that may sweep, puffing mist where the beam meets a
// wall, and on the boss's second signal it dissolves and leaves. In auto mode it glides to its
// destination and runs its flame by its own clock. The weapons never harm it; it hurts on
// touch while `invincible` is 3. The copy marked `master` plays the flame sounds and pauses
// them while time is stopped.
#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/ShotGate.h"

namespace
{
constexpr EnemyStats EMITTER_STATS = {1, 3, 35, 0, "suiko", 5, 8, ENEMY_CONTACT_ONLY};
constexpr int EMITTER_WHITE = 16777215;
constexpr int EMITTER_SOUND_PRIORITY = 10;
constexpr int EMITTER_FLAME_SOUND = 138;
constexpr int EMITTER_FLAME_SOUND2 = 139;
constexpr int EMITTER_AUTO_SOUND = 12;
constexpr double EMITTER_BRAKE = 0.5;
// The flight trail: a puff every 5 steps of flight, behind the emitter, at three quarters size.
constexpr int EMITTER_TRAIL_EVERY = 5;
constexpr int EMITTER_TRAIL_BEHIND = 10;
constexpr int EMITTER_TRAIL_SPRITE = 449;
constexpr double EMITTER_TRAIL_SCALE = 0.75;
// The flame's clock: charge and aiming line a tenth a step; the flame starts 20 steps after
// the line is drawn; its frames run 0.75 a step, 0.5 between 24 and 42, loop 50 to 54.
constexpr double EMITTER_CHARGE_RATE = 0.1;
constexpr double EMITTER_LINE_RATE = 0.1;
constexpr int EMITTER_FLAME_WAIT = 20;
constexpr double EMITTER_FAST_FRAMES = 0.75;
constexpr double EMITTER_SLOW_FRAMES = 0.5;
constexpr int EMITTER_SLOW_FROM = 24;
constexpr int EMITTER_SLOW_UNTIL = 42;
constexpr int EMITTER_LOOP_END = 54;
constexpr int EMITTER_LOOP_BACK = 4;
constexpr int EMITTER_SCROLL_FROM = 42;
constexpr int EMITTER_SCROLL_TOP = 4;
constexpr double EMITTER_SCROLL_GAIN = 0.2;
constexpr int EMITTER_SWEEP_FROM = 45;
constexpr int EMITTER_STEADY_FROM = 50;
constexpr int EMITTER_SEGMENT = 128;
// The screen shake every 5 steps from frame 10: 4 until frame 44, then 1.
constexpr int EMITTER_SHAKE_EVERY = 5;
constexpr int EMITTER_SHAKE_FROM = 10;
constexpr int EMITTER_SHAKE_SOFT_FROM = 44;
constexpr int EMITTER_SHAKE_HARD = 4;
constexpr int EMITTER_SHAKE_SOFT = 1;
constexpr double EMITTER_DISSOLVE_RATE = 0.5;
constexpr double EMITTER_DISSOLVE_END = 13.5;
// The hit bar: harmful from frame 17, widening until 37, 15 times as long as the sprite.
constexpr int EMITTER_HARM_FROM = 17;
constexpr int EMITTER_BAR_UNTIL = 37;
constexpr double EMITTER_BAR_WIDEN = 0.025;
constexpr int EMITTER_BAR_LENGTH = 15;
constexpr int EMITTER_IMPACT_FROM = 16;
constexpr int EMITTER_SOUND_FROM = 4;
constexpr int EMITTER_SOUND2_FROM = 16;
// The wall search along the beam: 7 points 128 apart, back 32 at a time out of the wall,
// then forward 8 at a time into it.
constexpr int EMITTER_SEARCH_POINTS = 7;
constexpr int EMITTER_COARSE_STEP = 128;
constexpr int EMITTER_BACK_STEP = 32;
constexpr int EMITTER_FORWARD_STEP = 8;
constexpr int EMITTER_PUFF_SPREAD_X = 16;
constexpr int EMITTER_PUFF_SPREAD_Y = 8;
constexpr int EMITTER_PUFF_DEPTH = 101;
constexpr int EMITTER_PUFF_SPRITE = 466;
constexpr double EMITTER_PUFF_RISE = -1.5;
constexpr int EMITTER_IMPACT_RESTART = -8;
constexpr int EMITTER_DEPTH = 200;
// Auto mode: a glide of 20 steps, the flame on at 30 and off at 250.
constexpr int EMITTER_GLIDE_STEPS = 20;
constexpr double EMITTER_GLIDE_SHARE = 0.05;
constexpr int EMITTER_AUTO_ON = 30;
constexpr int EMITTER_AUTO_OFF = 250;
constexpr int EMITTER_VIEW_WIDTH = 640;
// The draw: the aiming line's colour and half-length, the beam's first segment behind it.
constexpr int EMITTER_LINE_RED = 255, EMITTER_LINE_GREEN = 109, EMITTER_LINE_BLUE = 181;
constexpr int EMITTER_LINE_SHORT = 72;
constexpr int EMITTER_LINE_GROWTH = 280;
constexpr int EMITTER_BEAM_BACK = 360;
constexpr int EMITTER_BEAM_SEGMENTS = 8;
constexpr int EMITTER_BEAM_SPRITE = 446;
constexpr int EMITTER_DISSOLVE_SPRITE = 447;
constexpr int EMITTER_GRAZE_RADIUS = 48;

GameValue EmitterImpactStart(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -8, 1);
}

constexpr GameStartValue EMITTER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_end_dir, 0},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
    {VAR_move_speed, 10},
    {VAR_effect_count, 0},
    {VAR_fire_dir, 0},
    {VAR_fire_on, 0},
    {VAR_fire_scale, 0},
    {VAR_line_scale, 0},
    {VAR_fire_anim, 0},
    {VAR_count, 0},
    {VAR_fire_span, 0},
    {VAR_fire_speed, 0},
    {VAR_fire_des, 0},
    {VAR_des_anim, 0},
    {VAR_rot, 0},
    {VAR_master, 0},
    {VAR_shake_count, 0},
    {VAR_bomb_count, 0, GameStartKind::Computed, EmitterImpactStart},
    {VAR_after_effect, 0},
    {VAR_sound, 0},
    {VAR_sound2, 0},
    {VAR_pause, 0},
    {VAR_auto, 0},
    {VAR_auto_count, 0},
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_dis_x, 0},
    {VAR_dis_y, 0},
};

void EmitterSound(CInstance* self, CInstance* other, int sound)
{
    Game_Call(self, other, FN_audio_play_sound, sound, EMITTER_SOUND_PRIORITY, false);
}

// The master holds the two flame sounds while the game or time is stopped, once, and lets
// them go on in the first step after.
void EmitterSoundPause(CInstance* self, CInstance* other)
{
    const bool held = Game_FirstVarOr(OBJ_input_task, VAR_pause, 0).Bool() ||
                      Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
    GameValue& pause = Game_Var(self, VAR_pause);
    if (held)
    {
        pause += 1;
        if (pause == 1)
        {
            Game_Call(self, other, FN_audio_pause_sound, EMITTER_FLAME_SOUND);
            Game_Call(self, other, FN_audio_pause_sound, EMITTER_FLAME_SOUND2);
        }
    }
    else if (pause > 0)
    {
        pause = 0;
        Game_Call(self, other, FN_audio_resume_sound, EMITTER_FLAME_SOUND);
        Game_Call(self, other, FN_audio_resume_sound, EMITTER_FLAME_SOUND2);
    }
}

// Charge, aiming line, then the flame's clock: one of the three each step.
void EmitterBuildUp(CInstance* self, const GameValue& slow)
{
    if (Game_Var(self, VAR_fire_scale) < 1)
    {
        Game_Var(self, VAR_fire_scale) += GameValue(EMITTER_CHARGE_RATE) * slow;
        return;
    }
    if (Game_Var(self, VAR_line_scale) < 1)
    {
        Game_Var(self, VAR_line_scale) += EMITTER_LINE_RATE;
        return;
    }
    Game_Var(self, VAR_count) += slow;
    if (Game_Var(self, VAR_count) < EMITTER_FLAME_WAIT) return;
    GameValue& anim = Game_Var(self, VAR_fire_anim);
    if (anim < EMITTER_SLOW_FROM || anim >= EMITTER_SLOW_UNTIL)
        anim += GameValue(EMITTER_FAST_FRAMES) * slow;
    else
        anim += GameValue(EMITTER_SLOW_FRAMES) * slow;
    if (anim >= EMITTER_LOOP_END) anim -= EMITTER_LOOP_BACK;
    if (anim >= EMITTER_SCROLL_FROM && Game_Var(self, VAR_fire_speed) < EMITTER_SCROLL_TOP)
        Game_Var(self, VAR_fire_speed) += GameValue(EMITTER_SCROLL_GAIN) * slow;
}

bool EmitterSolid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}

// A mist puff where the beam meets a wall: the first solid of 7 points 128 apart along the
// beam, back out of it 32 at a time, then into it again 8 at a time. The search restarts its
// timer whether it found a wall or not.
void EmitterImpact(CInstance* self, CInstance* other)
{
    const GameValue dir = Game_Var(self, VAR_fire_dir);
    const GameValue ax = Game_Sin360(self, other, dir), ay = Game_Cos360(self, other, dir);
    const GameValue bx = Game_Sin360(self, other, dir + 180), by = Game_Cos360(self, other, dir + 180);
    Game_Var(self, VAR_bomb_count) = EMITTER_IMPACT_RESTART;
    GameValue px, py;
    bool found = false;
    for (int i = 0; i < EMITTER_SEARCH_POINTS && !found; ++i)
    {
        px = Game_X(self) + ax * (EMITTER_COARSE_STEP * i);
        py = Game_Y(self) + ay * (EMITTER_COARSE_STEP * i);
        found = EmitterSolid(self, other, px, py);
    }
    if (!found) return;
    GameValue qx, qy;
    found = false;
    for (int j = 0; j < EMITTER_SEARCH_POINTS && !found; ++j)
    {
        qx = px + bx * (EMITTER_BACK_STEP * j);
        qy = py + by * (EMITTER_BACK_STEP * j);
        found = !EmitterSolid(self, other, qx, qy);
    }
    if (!found) return;
    for (int k = 0; k < EMITTER_SEARCH_POINTS; ++k)
    {
        const GameValue rx = qx + ax * (EMITTER_FORWARD_STEP * k);
        const GameValue ry = qy + ay * (EMITTER_FORWARD_STEP * k);
        if (!EmitterSolid(self, other, rx, ry)) continue;
        const GameValue puffX =
            rx + Game_Call(self, other, FN_random_range, -EMITTER_PUFF_SPREAD_X, EMITTER_PUFF_SPREAD_X);
        const GameValue puffY =
            ry + Game_Call(self, other, FN_random_range, -EMITTER_PUFF_SPREAD_Y, EMITTER_PUFF_SPREAD_Y);
        const int32_t puff = Shot_Mist(self, other, puffX, puffY, EMITTER_PUFF_DEPTH, EMITTER_PUFF_SPRITE);
        Game_SetVarOn(puff, VAR_depth_mode, 1);
        Game_SetVarOn(puff, VAR_y_ran, EMITTER_PUFF_RISE);
        return;
    }
}

// Auto mode: the glide to (`dis_x`, `dis_y`), the flame on at 30 with its sounds while the
// emitter is within the view's width, off at 250. The boss's two flags let each side's flame
// sounds start once until the boss clears them (no boss: nothing holds them back).
void EmitterAuto(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& clock = Game_Var(self, VAR_auto_count);
    clock += slow;
    if (clock <= EMITTER_GLIDE_STEPS)
    {
        const GameValue startX = Game_Var(self, VAR_start_x), startY = Game_Var(self, VAR_start_y);
        Game_SetBuiltin(self, BV_x,
                        startX + (Game_Var(self, VAR_dis_x) - startX) * EMITTER_GLIDE_SHARE * clock);
        Game_SetBuiltin(self, BV_y,
                        startY + (Game_Var(self, VAR_dis_y) - startY) * EMITTER_GLIDE_SHARE * clock);
    }
    const GameValue now = Game_Var(self, VAR_auto_count);
    if (Game_Script(psl_Script_slow_round, self, other, now, EMITTER_AUTO_ON).Bool())
    {
        Game_Var(self, VAR_fire_on) = 1;
        const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
        const GameValue x = Game_X(self);
        if (left < x && x < left + EMITTER_VIEW_WIDTH)
        {
            EmitterSound(self, other, EMITTER_AUTO_SOUND);
            const int32_t boss = Game_Object(OBJ_QVenemy_0_46);
            const GameVariable flag =
                Game_Var(self, VAR_rot) < 0 ? VAR_attack_06_sound1 : VAR_attack_06_sound2;
            if (!Game_FirstVarOr(boss, flag, 0).Bool())
            {
                EmitterSound(self, other, EMITTER_FLAME_SOUND);
                EmitterSound(self, other, EMITTER_FLAME_SOUND2);
                Game_SetVarOn(boss, flag, 1);
            }
        }
    }
    if (Game_Script(psl_Script_slow_round, self, other, now, EMITTER_AUTO_OFF).Bool())
        Game_Var(self, VAR_fire_des) = 1;
}
} // namespace

void psl_Object_QVenemy_0_57_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, EMITTER_STATS, EMITTER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_57)

void psl_Object_QVenemy_0_57_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Enemy_PauseGate(self, other)) return;
    if (Enemy_TransitionGate(self, other)) return;
    if (Game_Var(self, VAR_enemy_hp) <= 0) Enemy_DieSmall(self, other, true);
    Enemy_FlashAndShake(self);
    const bool master = Game_Var(self, VAR_master).Bool();
    if (master) EmitterSoundPause(self, other);
    if (Game_Script(psl_Script_theworld, self, other).Bool()) return;
    Game_Script(psl_Script_slow_motion, self, other);

    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_des_anim) == 0)
        Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    if (Game_Var(self, VAR_move_speed) > 0)
    {
        Game_Var(self, VAR_after_effect) += slow;
        Game_Var(self, VAR_move_speed) -= GameValue(EMITTER_BRAKE) * slow;
    }
    else
        Game_Var(self, VAR_move_speed) = 0;
    if (Game_Var(self, VAR_after_effect) >= EMITTER_TRAIL_EVERY)
    {
        const int32_t puff =
            Shot_Mist(self, other, Game_X(self), Game_Y(self),
                      Game_Builtin(self, BV_depth) + EMITTER_TRAIL_BEHIND, EMITTER_TRAIL_SPRITE);
        Game_SetBuiltinOn(puff, BV_image_xscale, Game_BuiltinOf(puff, BV_image_xscale) * EMITTER_TRAIL_SCALE);
        Game_SetBuiltinOn(puff, BV_image_yscale, Game_BuiltinOf(puff, BV_image_yscale) * EMITTER_TRAIL_SCALE);
        Game_Var(self, VAR_after_effect) = 0;
    }
    const bool fireOn = Game_Var(self, VAR_fire_on).Bool();
    if (fireOn) EmitterBuildUp(self, slow);
    if (master || Game_Var(self, VAR_auto).Bool())
    {
        Game_Var(self, VAR_shake_count) += slow;
        if (Game_Var(self, VAR_shake_count) >= EMITTER_SHAKE_EVERY)
        {
            Game_Var(self, VAR_shake_count) = 0;
            const GameValue anim = Game_Var(self, VAR_fire_anim);
            if (anim >= EMITTER_SHAKE_FROM)
                Game_Script(psl_Script_window_shake, self, other,
                            anim < EMITTER_SHAKE_SOFT_FROM ? EMITTER_SHAKE_HARD : EMITTER_SHAKE_SOFT);
        }
    }
    if (Game_Var(self, VAR_fire_des).Bool())
    {
        Game_Var(self, VAR_des_anim) += GameValue(EMITTER_DISSOLVE_RATE) * slow;
        if (Game_Var(self, VAR_des_anim) >= EMITTER_DISSOLVE_END) Game_Call(self, other, FN_instance_destroy);
    }
    const GameValue anim = Game_Var(self, VAR_fire_anim);
    if (anim >= EMITTER_SWEEP_FROM) Game_Var(self, VAR_fire_dir) += Game_Var(self, VAR_rot) * slow;
    if (anim >= EMITTER_STEADY_FROM) Game_Var(self, VAR_fire_speed) = 1;
    Game_Var(self, VAR_fire_span) += Game_Var(self, VAR_fire_speed);
    if (Game_Var(self, VAR_fire_span) >= EMITTER_SEGMENT) Game_Var(self, VAR_fire_span) -= EMITTER_SEGMENT;
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_fire_dir));
    if (fireOn)
    {
        if (Game_Var(self, VAR_fire_des).Bool())
            Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
        else
            Game_Var(self, VAR_invincible) = anim < EMITTER_HARM_FROM ? ENEMY_CLOSED : ENEMY_CONTACT_ONLY;
        if (anim >= EMITTER_HARM_FROM && anim < EMITTER_BAR_UNTIL)
        {
            Game_SetBuiltin(self, BV_image_yscale, EMITTER_BAR_LENGTH);
            Game_SetBuiltin(self, BV_image_xscale, (anim - EMITTER_HARM_FROM) * EMITTER_BAR_WIDEN);
        }
    }
    if (anim >= EMITTER_IMPACT_FROM) Game_Var(self, VAR_bomb_count) += slow;
    if (master)
    {
        if (anim >= EMITTER_SOUND_FROM && !Game_Var(self, VAR_sound).Bool())
        {
            EmitterSound(self, other, EMITTER_FLAME_SOUND);
            Game_Var(self, VAR_sound) = 1;
        }
        if (anim >= EMITTER_SOUND2_FROM && !Game_Var(self, VAR_sound2).Bool())
        {
            EmitterSound(self, other, EMITTER_FLAME_SOUND2);
            Game_Var(self, VAR_sound2) = 1;
        }
    }
    if (Game_Var(self, VAR_bomb_count) >= 1) EmitterImpact(self, other);
    Game_SetBuiltin(self, BV_depth, EMITTER_DEPTH);
    if (Game_Var(self, VAR_auto).Bool()) EmitterAuto(self, other, slow);
}

void psl_Object_QVenemy_0_57_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue dir = Game_Var(self, VAR_fire_dir);
    const GameValue charge = Game_Var(self, VAR_fire_scale);
    if (charge < 1)
    {
        Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
                  Game_Builtin(self, BV_image_index), x, y, GameValue(1) - charge, charge * 4 + 1, dir,
                  EMITTER_WHITE, 1);
    }
    else if (Game_Var(self, VAR_count) < EMITTER_FLAME_WAIT)
    {
        const GameValue reach = Game_Var(self, VAR_line_scale) * EMITTER_LINE_GROWTH + EMITTER_LINE_SHORT;
        Game_Call(self, other, FN_draw_set_colour,
                  Game_Call(self, other, FN_make_colour_rgb, EMITTER_LINE_RED, EMITTER_LINE_GREEN,
                            EMITTER_LINE_BLUE));
        Game_Call(self, other, FN_draw_line, x + Game_Sin360(self, other, dir) * reach,
                  y + Game_Cos360(self, other, dir) * reach, x + Game_Sin360(self, other, dir + 180) * reach,
                  y + Game_Cos360(self, other, dir + 180) * reach);
        Game_Call(self, other, FN_draw_set_colour, EMITTER_WHITE);
    }
    else
    {
        const bool dissolving = Game_Var(self, VAR_fire_des).Bool();
        const int sprite = dissolving ? EMITTER_DISSOLVE_SPRITE : EMITTER_BEAM_SPRITE;
        const GameValue image = std::trunc(Game_Var(self, dissolving ? VAR_des_anim : VAR_fire_anim).Real());
        const GameValue backX = Game_Sin360(self, other, dir + 180),
                        backY = Game_Cos360(self, other, dir + 180);
        const GameValue span = Game_Var(self, VAR_fire_span);
        for (int i = 0; i < EMITTER_BEAM_SEGMENTS; ++i)
        {
            const GameValue back = GameValue(EMITTER_BEAM_BACK - EMITTER_SEGMENT * i) - span;
            Game_Call(self, other, FN_draw_sprite_ext, sprite, image, x + backX * back, y + backY * back, 1,
                      1, dir + 90, EMITTER_WHITE, 1);
        }
    }
    Game_Script(psl_Script_mp_sweeper, self, other, EMITTER_GRAZE_RADIUS);
}
