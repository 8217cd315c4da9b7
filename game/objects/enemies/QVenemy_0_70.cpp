// The winged boss of the stage-4 arena, the second to fight there: it glides above the arena
// floor toward the target point its attacks set, swaying in a figure of eight and trembling
// when it strains, with two long wings trailing on its recent positions. Its Step switches the
// music when the title of its second half has played, freezes with the game and the time stop
// (holding its long blade sound through both), flashes and jolts when hit, and hands over to
// its defeat sequence at 0 hit points. A running step plays its entry (the rumbling arrival,
// the wings and the ring of fourteen wing gems raised in a storm of sparks, the speech before
// the fight), grows, folds and sways the wings and the ring, glides, picks its attacks in
// their fixed cycle once the HUD is in boss mode, runs the attack picked, and ends by
// recording its trail, puffing smoke along the floor while it rumbles and driving its
// animation. Its Draw lays out the halo, the wings hung on the trail (recording where the wing
// gems sit), the glow, the link lines, the body and its hit flash.
#include <cmath>
#include <iterator>

#include "game/objects/enemies/WingedBoss.h"
#include "game/shapes/ArenaBoss.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/BossStepFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats WINGED_STATS = {10000, 8, 22, 230, "koveth", 8, 10, 2};

// The pose it starts in; its entry and attacks ask for others.
constexpr int WINGED_SPRITE_IDLE = 536;
// Its long blade sound, held while the game is paused or time is stopped.
constexpr int WINGED_BLADE_SOUND = 139;

GameValue WingedHp(CInstance* self, CInstance*)
{
    return Game_Global(VAR_boss_hp1) ? GameValue(1) : Game_Var(self, VAR_enemy_hp);
}

// After the record, in the order the boss's fields are kept.
constexpr GameStartValue WINGED_START_VALUES[] = {
    {VAR_enemy_hp, 0, GameStartKind::Computed, WingedHp},
    {VAR_hp_temp, 0, GameStartKind::Computed, BossStart_HitPoints},
    {VAR_damage_type, 0},
    {VAR_x_set_left, 672},
    {VAR_x_set_right, 1888},
    {VAR_y_set_bottom, 672},
    {VAR_appearance, 0},
    {VAR_appearance_count, 0},
    {VAR_move_dis_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_move_dis_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_dis_space_x, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
    {VAR_huwahuwa_span, 0},
    {VAR_shake_rot, 0},
    {VAR_shake_scale, 0},
    {VAR_camera_vs, 1},
    {VAR_ostel_shake, 0},
    {VAR_air_smoke, 0},
    {VAR_attack_number, 0},
    {VAR_attack_number00, 0},
    {VAR_attack_interval, 0},
    {VAR_hp_herf_message, 0},
    {VAR_attack_00a, 0},
    {VAR_attack_01a, 0},
    {VAR_attack_02a, 0},
    {VAR_attack_02b, 0},
    {VAR_attack_02c, 0},
    {VAR_attack_03a, 0},
    {VAR_attack_03b, 0},
    {VAR_attack_03c, 0},
    {VAR_attack_03d, 0},
    {VAR_attack_03e, 0},
    {VAR_attack_03f, 0},
    {VAR_attack_04a, 0},
    {VAR_attack_04b, 0},
    {VAR_attack_04c, 0},
    {VAR_attack_05a, 0},
    {VAR_attack_05b, 0},
    {VAR_attack_05c, 0},
    {VAR_attack_05d, 0},
    {VAR_attack_06a, 0},
    {VAR_attack_06b, 0},
    {VAR_attack_03g, -1},
    {VAR_ostel_list, -1, GameStartKind::Array},
    {VAR_wing_on, 0},
    {VAR_wing_len, 0},
    {VAR_wing_rot_on, 0},
    {VAR_wing_rot, 0},
    {VAR_wing_rot_scale, 1},
    {VAR_juel_on, 0},
    {VAR_juel_size, 0},
    {VAR_juel_rot, 0},
    {VAR_juel_interval, 0},
    {VAR_juel_sweep, 0},
    {VAR_sweep_count, 0},
    {VAR_juel_pos, 0, GameStartKind::Array},
    {VAR_juel_rist, -1, GameStartKind::Array},
    {VAR_reva, 1},
    {VAR_draw_anim, 0},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_sound_resume, 0},
    {VAR_sprite_anim, WINGED_SPRITE_IDLE},
    {VAR_anim, 0, GameStartKind::Computed, BossStart_AskedLook},
    {VAR_temp_anim, 0, GameStartKind::Computed, BossStart_ShownLook},
    {VAR_animbool, 0},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
    {VAR_bosslash_mode, 0},
    {VAR_speed_clear, 0},
    // Common fields nothing of this boss reads.
    {VAR_hp_herf_message2, 0},
    {VAR_appearance_stop, 0},
    {VAR_message_interval, 0},
    {VAR_free_move, 0},
    {VAR_dir_dis, 0},
    {VAR_dir, 0},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_move_count, 0},
    {VAR_gurad_mode, 0},
    {VAR_gurad_count, 0},
    {VAR_kuraisugi_count, 0},
    {VAR_damage_count, 0},
    {VAR_gravity_C, 0},
    {VAR_jump_mode, 0},
    {VAR_one_time, 0},
    {VAR_player_x, 0},
    {VAR_shake_count, 0},
    {VAR_sound_count, 0},
    {VAR_free_dir, 1},
    {VAR_back_on, 1},
    {VAR_sound_range, 0, GameStartKind::Computed, BossStart_SoundRange},
};

// The animation tables: one looping sprite (from frame 4 at speed 15) and four chains. None of
// them is a sprite this boss shows; the animation driver reads them all the same.
constexpr double WINGED_LOOP[] = {277, 4, 15};
constexpr double WINGED_CHAINS[][2] = {{461, 431}, {363, 370}, {308, 302}, {313, 307}};

// ---- The frame ----

// The title of the second half; once it has played the fight's second track starts.
constexpr const char* WINGED_SECOND_TITLE = "#t50";
constexpr const char* WINGED_SECOND_TRACK = "boss05";

void WingedTitleEnd(CInstance* self, CInstance* other)
{
    if (!Game_Script(psl_Script_message_end, self, other, WINGED_SECOND_TITLE)) return;
    Game_Global(VAR_music_play) = WINGED_SECOND_TRACK;
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_audio_name_true, 1);
    if (Game_Exists(self, other, OBJ_boss_cloud_ob))
        Game_SetVarOn(Game_Object(OBJ_boss_cloud_ob), VAR_speed_up, 1);
}

// Attack 03's figures stand still from this count on, in time stops too, with the view on the
// player.
constexpr int WINGED_FIGURES_ATTACK = 5;
constexpr double WINGED_FIGURES_HOLD = 71;

void WingedFigureHold(CInstance* self, CInstance*)
{
    if (Game_Var(self, VAR_attack_number) != WINGED_FIGURES_ATTACK) return;
    if (!(Game_Var(self, VAR_attack_03a) >= WINGED_FIGURES_HOLD)) return;
    Game_Var(self, VAR_move_x) = 0;
    Game_Var(self, VAR_move_y) = 0;
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_v_scrollx, Player_X());
}

// What its attacks leave in the room, destroyed at the defeat in this order. The wing gems go
// by themselves once the boss is gone.
constexpr GameObject WINGED_LEFTOVERS[] = {OBJ_QVenemy_0_72, OBJ_QVenemy_0_73, OBJ_QVenemy_0_74,
                                           OBJ_QVenemy_0_75, OBJ_QVenemy_0_76, OBJ_QVenemy_0_77,
                                           OBJ_QVenemy_0_78, OBJ_QVenemy_0_79};

void WingedDefeat(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_audio_stop_sound, WINGED_BLADE_SOUND);
    Boss_DestroyEach(self, other, WINGED_LEFTOVERS);
    Boss_MakeDefeatSequence(self, other, OBJ_QVdestroy_0_70);
    Boss_FinishDefeat(self, other);
}

// It keeps the depth it was created at.
constexpr BossStepFrame WINGED_FRAME = {WINGED_BLADE_SOUND, 0, WingedDefeat, nullptr, WingedFigureHold, true};

// ---- Glide, sway and trembling ----

// The sway: 5 pixels sideways at its phase and 10 up and down at twice it, times its span. The
// trembling turns 15 degrees a step and adds up to 2 pixels each way, times its scale.
constexpr double WINGED_SWAY_X = 5;
constexpr double WINGED_SWAY_Y = 10;
constexpr double WINGED_TREMBLE_TURN = 15;
constexpr double WINGED_TREMBLE = 2;

void WingedGlide(CInstance* self, CInstance* other)
{
    Boss_GlideSteer(self);
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_shake_rot) += GameValue(WINGED_TREMBLE_TURN) * slow;
    Game_Var(self, VAR_huwahuwa_round) += slow;
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_move_x) * slow;
    Game_Var(self, VAR_temp_y) += Game_Var(self, VAR_move_y) * slow;
    const GameValue round = Game_Var(self, VAR_huwahuwa_round);
    const GameValue span = Game_Var(self, VAR_huwahuwa_span);
    const GameValue rot = Game_Var(self, VAR_shake_rot);
    const GameValue scale = Game_Var(self, VAR_shake_scale);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) +
                        Game_Sin360(self, other, round) * GameValue(WINGED_SWAY_X) * span +
                        Game_Sin360(self, other, rot) * GameValue(WINGED_TREMBLE) *
                            Game_Cos360(self, other, rot * GameValue(1.5)) * scale);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Game_Cos360(self, other, round * GameValue(2)) * GameValue(WINGED_SWAY_Y) * span +
                        Game_Cos360(self, other, rot * GameValue(2)) * GameValue(WINGED_TREMBLE) *
                            Game_Sin360(self, other, rot * GameValue(1.25)) * scale);
}

// ---- Entry, wings and gem ring, selection ----

// The entry's counts: the rumbling arrival at the hover height, the glide beside the player,
// the floor released and the depth behind the arena, the wings, and the end.
constexpr int WINGED_ENTRY_ARRIVE = 1;
constexpr int WINGED_ENTRY_BESIDE = 20;
constexpr int WINGED_ENTRY_SETTLE = 60;
constexpr int WINGED_ENTRY_WINGS = 90;
constexpr int WINGED_ENTRY_END = 270;
constexpr double WINGED_SWAY_FADE_IN = 0.05;
constexpr int WINGED_ARRIVE_SOUND = 44;
constexpr double WINGED_BESIDE_PLAYER = 64;
constexpr int WINGED_PLAYER_LOOK = 68;
constexpr int WINGED_SETTLED_DEPTH = 440;
constexpr int WINGED_WINGS_SOUND = 50;
// The stage-4 fight's mark, and the shop's running total of gold paid for gems ("#" while
// never written), which picks the speech before the fight.
constexpr int WINGED_FIGHT_MARK = 6;
constexpr int WINGED_GEM_GOLD_ENTRY = 227;
constexpr const char* WINGED_SPEECH_SOLD = "#s47";
constexpr const char* WINGED_SPEECH_KEPT = "#s48";

void WingedEntryEnd(CInstance* self, CInstance* other)
{
    if (Game_Exists(self, other, OBJ_stage04_task))
    {
        Game_SetVarOn(Game_Object(OBJ_stage04_task), VAR_ivent_bool02a, 1);
        if (Game_Global(VAR_notsave) != WINGED_FIGHT_MARK)
        {
            GameValue& saved = Game_Global(VAR_save_temp);
            if (Game_Element(saved, WINGED_GEM_GOLD_ENTRY) == GameValue("#"))
                Game_SetElement(saved, WINGED_GEM_GOLD_ENTRY, "0");
            const bool sold = Game_Call(self, other, FN_round,
                                        Game_Element(Game_Global(VAR_save_temp), WINGED_GEM_GOLD_ENTRY)) > 0;
            Game_Script(psl_Script_message_create, self, other,
                        sold ? WINGED_SPEECH_SOLD : WINGED_SPEECH_KEPT);
        }
    }
    if (Game_Exists(self, other, OBJ_stage06_task))
        Game_SetVarOn(Game_Object(OBJ_stage06_task), VAR_ivent_bool00c, 1);
    Game_Var(self, VAR_appearance) = 0;
    Game_Var(self, VAR_invincible) = 1;
}

void WingedEntry(CInstance* self, CInstance* other)
{
    GameValue& span = Game_Var(self, VAR_huwahuwa_span);
    if (span < 1) span += WINGED_SWAY_FADE_IN;
    Game_Var(self, VAR_appearance_count) += 1;
    const GameValue count = Game_Var(self, VAR_appearance_count);
    if (count == WINGED_ENTRY_ARRIVE)
    {
        Game_Var(self, VAR_sprite_anim) = WINGED_SPRITE_POSE;
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(WINGED_HOVER);
        Game_Sound(self, other, WINGED_ARRIVE_SOUND);
        Game_Var(self, VAR_ostel_shake) = 1;
    }
    if (count == WINGED_ENTRY_BESIDE)
    {
        const GameValue px = Player_X();
        Game_Var(self, VAR_move_dis_x) =
            Game_X(self) < px ? px - GameValue(WINGED_BESIDE_PLAYER) : px + GameValue(WINGED_BESIDE_PLAYER);
        Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_sprite_anim, WINGED_PLAYER_LOOK);
    }
    if (count == WINGED_ENTRY_SETTLE)
    {
        Game_Var(self, VAR_ostel_shake) = 0;
        Game_SetBuiltin(self, BV_depth, WINGED_SETTLED_DEPTH);
    }
    if (count == WINGED_ENTRY_WINGS)
    {
        Game_Var(self, VAR_wing_on) = 1;
        Game_Var(self, VAR_wing_rot_on) = 1;
        Game_Sound(self, other, WINGED_WINGS_SOUND);
    }
    if (count == WINGED_ENTRY_END) WingedEntryEnd(self, other);
}

// The wings grow and fold one segment a step; fourteen gems, made once when the entry's wings
// reach full length, sit in mirrored pairs on the seven places the drawing keeps.
constexpr int WINGED_FULL_WING = 48;
constexpr int WINGED_GEM_COUNT = 14;
constexpr int WINGED_GEM_PAIRS = WINGED_GEM_COUNT / 2;
constexpr int WINGED_GEM_DEPTH = 800;
constexpr int WINGED_GEMS_SOUND = 8;
// The ring comes on 30 steps before the gems grow: slowly during the entry, quickly after;
// the sparks stop once they are 0.7 of their size. They shrink by 0.1 a step.
constexpr double WINGED_RING_WAIT = 30;
constexpr double WINGED_GEM_GROW_ENTRY = 0.01;
constexpr double WINGED_GEM_GROW = 0.1;
constexpr double WINGED_SPARKS_UNTIL = 0.7;
constexpr double WINGED_GEM_SHRINK = 0.1;
// A wave of sparks every third step, thrown up from just below the floor line within 96
// pixels of each gem's place, at depth 410.
constexpr double WINGED_WAVE_RESTART = -2;
constexpr double WINGED_SPARK_SPREAD = 96;
constexpr double WINGED_SPARK_BELOW = 6;
constexpr int WINGED_SPARK_DEPTH = 410;
constexpr double WINGED_SPARK_TILT = 10;
constexpr double WINGED_SWAY_FADE = 0.1;

// An entry of the gem places the drawing last wrote (0 before it wrote that far).
GameValue WingedGemPlace(CInstance* self, int entry)
{
    const GameValue* place = Game_ElementIn(Game_Var(self, VAR_juel_pos), entry);
    return place ? *place : GameValue(0);
}

void WingedMakeGems(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_juel_sweep)) Game_Sound(self, other, WINGED_GEMS_SOUND);
    Game_Var(self, VAR_juel_sweep) = 1;
    for (int i = 0; i < WINGED_GEM_COUNT; ++i)
    {
        const int32_t gem =
            Game_Make(self, other, Game_X(self), Game_Y(self), WINGED_GEM_DEPTH, OBJ_QVenemy_0_71);
        Game_SetVarOn(gem, VAR_number, i);
        Game_SetBuiltinOn(gem, BV_image_xscale, 0);
        Game_SetBuiltinOn(gem, BV_image_yscale, 0);
        Game_SetElement(Game_Var(self, VAR_juel_rist), i, gem);
    }
}

void WingedSparkWave(CInstance* self, CInstance* other)
{
    const GameValue sparkY = Game_Var(self, VAR_y_set_bottom) + GameValue(WINGED_SPARK_BELOW);
    for (int i = 0; i < WINGED_GEM_PAIRS; ++i)
    {
        const GameValue px = WingedGemPlace(self, 3 * i);
        const GameValue py = WingedGemPlace(self, 3 * i + 1);
        for (double side : {1.0, -1.0})
        {
            const GameValue endX = Game_X(self) + GameValue(side) * px;
            const GameValue startX =
                endX + Game_Call(self, other, FN_random_range, -WINGED_SPARK_SPREAD, WINGED_SPARK_SPREAD);
            const int32_t spark = Game_Make(self, other, startX, sparkY, WINGED_SPARK_DEPTH, OBJ_ostel_juel);
            Game_SetVarOn(spark, VAR_end_x, endX);
            Game_SetVarOn(spark, VAR_end_y, Game_Y(self) + py);
            Game_SetVarOn(spark, VAR_angle,
                          Game_Call(self, other, FN_random_range, -WINGED_SPARK_TILT, WINGED_SPARK_TILT));
            Game_SetBuiltinOn(spark, BV_image_angle, Game_Call(self, other, FN_random_range, 0, 360));
            Game_SetBuiltinOn(spark, BV_image_speed, 0);
            Game_SetBuiltinOn(spark, BV_image_index, i);
        }
    }
}

void WingedWingsAndRing(CInstance* self, CInstance* other)
{
    GameValue& len = Game_Var(self, VAR_wing_len);
    if (Game_Var(self, VAR_wing_on))
    {
        if (len < WINGED_FULL_WING)
        {
            len += 1;
            if (Game_Var(self, VAR_wing_len) >= WINGED_FULL_WING && Game_Var(self, VAR_appearance))
                WingedMakeGems(self, other);
        }
        else
            Game_Var(self, VAR_juel_on) = 1;
    }
    else
    {
        if (Game_Var(self, VAR_juel_on)) Game_Var(self, VAR_juel_on) = 0;
        if (Game_Var(self, VAR_juel_size) <= 0 && Game_Var(self, VAR_wing_len) > 0)
            Game_Var(self, VAR_wing_len) -= 1;
    }
    GameValue& size = Game_Var(self, VAR_juel_size);
    if (Game_Var(self, VAR_juel_on))
    {
        GameValue& wait = Game_Var(self, VAR_juel_interval);
        wait += 1;
        if (wait >= WINGED_RING_WAIT)
        {
            if (size < 1) size += Game_Var(self, VAR_appearance) ? WINGED_GEM_GROW_ENTRY : WINGED_GEM_GROW;
            if (size >= WINGED_SPARKS_UNTIL) Game_Var(self, VAR_juel_sweep) = 0;
        }
    }
    else if (size > 0)
        size -= WINGED_GEM_SHRINK;
    if (Game_Var(self, VAR_juel_sweep))
    {
        GameValue& wave = Game_Var(self, VAR_sweep_count);
        wave += 1;
        if (wave >= 1)
        {
            WingedSparkWave(self, other);
            Game_Var(self, VAR_sweep_count) = WINGED_WAVE_RESTART;
        }
        if (Game_Exists(self, other, OBJ_juel_ending))
            Game_SetVarOn(Game_Object(OBJ_juel_ending), VAR_sweep, 1);
    }
    GameValue& swayScale = Game_Var(self, VAR_wing_rot_scale);
    if (Game_Var(self, VAR_wing_rot_on))
    {
        if (swayScale < 1) swayScale += WINGED_SWAY_FADE;
        Game_Var(self, VAR_wing_rot) += Game_Global(VAR_slow_speed);
    }
    else if (swayScale > 0)
        swayScale -= WINGED_SWAY_FADE;
    Game_Var(self, VAR_juel_rot) += Game_Global(VAR_slow_speed);
}

// The selection: the fight starts with the HUD's boss mode and its first attack at once; then
// 30 counts between attacks and the attack at the cycle's position. Attacks 05 and 06 join the
// cycle only below half the hit points; the first start of attack 05 shows the second half's
// title (or, in the boss rush, starts its track at once).
constexpr double WINGED_FIRST_INTERVAL = 200;
constexpr double WINGED_INTERVAL = 30;
constexpr int WINGED_CYCLE_LONG = 7;
constexpr int WINGED_CYCLE_SHORT = 5;
constexpr int WINGED_SECOND_HALF_ATTACK = 5;
constexpr double WINGED_HALF_HP = 5000;
constexpr const char* WINGED_TITLE_FADE = "3";

void WingedSecondHalf(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_hp_herf_message) = 1;
    if (Game_Var(self, VAR_bosslash_mode))
    {
        Game_Global(VAR_music_play) = WINGED_SECOND_TRACK;
        return;
    }
    Game_Script(psl_Script_message_create, self, other, WINGED_SECOND_TITLE);
    Game_Global(VAR_music_play) = WINGED_TITLE_FADE;
}

void WingedSelect(CInstance* self, CInstance* other)
{
    GameValue& number = Game_Var(self, VAR_attack_number);
    if (Game_FirstVarOr(OBJ_gauge, VAR_boss_mode, 0) && number == 0)
    {
        number = WINGED_BETWEEN_ATTACKS;
        Game_Var(self, VAR_attack_interval) = WINGED_FIRST_INTERVAL;
    }
    if (Game_Var(self, VAR_attack_number) == WINGED_BETWEEN_ATTACKS)
    {
        GameValue& interval = Game_Var(self, VAR_attack_interval);
        interval += Game_Global(VAR_slow_speed);
        if (interval > WINGED_INTERVAL)
        {
            GameValue& next = Game_Var(self, VAR_attack_number00);
            if (next == WINGED_SECOND_HALF_ATTACK && !Game_Var(self, VAR_hp_herf_message))
                WingedSecondHalf(self, other);
            for (int position = 0; position < WINGED_CYCLE_LONG; ++position)
                if (next == position) Game_Var(self, VAR_attack_number) = WINGED_FIRST_ATTACK + position;
            next += 1;
            const GameValue hp = Game_Var(self, VAR_enemy_hp);
            if (hp >= WINGED_HALF_HP && next >= WINGED_CYCLE_SHORT) next = 0;
            if (hp < WINGED_HALF_HP && next >= WINGED_CYCLE_LONG) next = 0;
        }
    }
    if (Game_Var(self, VAR_attack_number) != WINGED_BETWEEN_ATTACKS) Game_Var(self, VAR_attack_interval) = 0;
}

// The attack blocks in their order, each run while `attack_number` holds its value.
constexpr void (*WINGED_ATTACKS[])(CInstance*, CInstance*) = {
    WingedBoss_Attack00, WingedBoss_Attack01, WingedBoss_Attack02, WingedBoss_Attack03,
    WingedBoss_Attack04,   WingedBoss_Attack05,   WingedBoss_Attack06,
};

// ---- The step's tail ----

// The trail keeps 50 positions for the wings and what rides on them.
constexpr int WINGED_TRAIL_LAST = 49;
// While it rumbles, a pair of floor puffs comes when the count passes 5.
constexpr double WINGED_SMOKE_EVERY = 5;

void WingedTail(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_draw_anim) += slow;
    Boss_RecordTrail(self, other, WINGED_TRAIL_LAST);
    if (Game_Var(self, VAR_ostel_shake))
    {
        GameValue& count = Game_Var(self, VAR_air_smoke);
        count += slow;
        if (count > WINGED_SMOKE_EVERY) Boss_FloorPuffs(self, other);
    }
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

// ---- Drawing ----

constexpr int WINGED_WHITE = 16777215;
// Nothing is drawn once its box is more than this far outside the view.
constexpr double WINGED_DRAW_MARGIN = 128;
// The halo behind it grows with the wings and turns 2 degrees a clock count.
constexpr int WINGED_HALO_SPRITE = 452;
constexpr double WINGED_HALO_PER_SEGMENT = 0.02083;
constexpr double WINGED_HALO_TURN = 2;
constexpr int WINGED_GLOW_SPRITE = 539;
constexpr double WINGED_GLOW_RATE = 0.2;
constexpr double WINGED_GRAZE_RADIUS = 40;

// The wings: 8-pixel segments of sprite 535 along a spine that starts at 120 degrees, 16 pixels
// wide each side at the root and narrowing to the tip, hung segment by segment on the trail.
constexpr int WINGED_WING_SPRITE = 535;
constexpr double WINGED_WING_ROOT = 120;
constexpr double WINGED_WING_STEP = 8;
constexpr double WINGED_WING_HALF_WIDTH = 16;
constexpr double WINGED_WING_FRAME_RATE = 0.5;
// The wings are drawn once the trail holds this many entries.
constexpr int32_t WINGED_WING_TRAIL = 48;
// A gem sits on every sixth segment, seven of them.
constexpr int WINGED_GEM_EVERY = 6;
constexpr int WINGED_GEMS = WINGED_GEM_PAIRS;

struct WingedPoint
{
    GameValue x, y;
};

// The offset `width` to the side of the spine point at direction `dir` + `turn`.
WingedPoint WingedSide(CInstance* self, CInstance* other, const WingedPoint& at, const GameValue& dir,
                       double turn, const GameValue& width)
{
    const GameValue side = dir + GameValue(turn);
    return {at.x + Game_Sin360(self, other, side) * width, at.y + Game_Cos360(self, other, side) * width};
}

void WingedWings(CInstance* self, CInstance* other)
{
    const GameValue len = Game_Var(self, VAR_wing_len);
    const GameValue rot = Game_Var(self, VAR_wing_rot);
    const GameValue rotScale = Game_Var(self, VAR_wing_rot_scale);
    const GameValue spread = Game_Var(self, VAR_attack_02b);
    const GameValue fold = Game_Var(self, VAR_attack_02c);
    const GameValue& ax = Game_Var(self, VAR_afterarray_x);
    const GameValue& ay = Game_Var(self, VAR_afterarray_y);
    const GameValue trailLength = Game_Call(self, other, FN_array_length_1d, ax);
    const GameValue clock = Game_Var(self, VAR_draw_anim);
    WingedPoint spine{0, 0};
    GameValue dir = WINGED_WING_ROOT;
    int gem = 0;
    for (int i = 0; GameValue(i) < len; ++i)
    {
        const GameValue unit = GameValue(WINGED_WING_HALF_WIDTH) / len;
        const GameValue nearWidth = (len - GameValue(i)) * unit;
        const GameValue farWidth = (len - GameValue(i) + GameValue(1)) * unit;
        const WingedPoint before = spine;
        const GameValue beforeDir = dir;
        const GameValue sway = Game_Sin360(self, other, rot);
        if (i >= 5 && i < 10)
            dir -= GameValue(20) - GameValue(30) * spread + GameValue(34) * fold +
                   sway * (GameValue(2) * rotScale);
        else if (i >= 10 && i < 20)
            dir += GameValue(10) - GameValue(10) * spread - sway * rotScale;
        else if (i >= 25)
            dir -= GameValue(1.5) + Game_Cos360(self, other, rot) * rotScale;
        spine.x += Game_Sin360(self, other, dir) * GameValue(WINGED_WING_STEP);
        spine.y += Game_Cos360(self, other, dir) * GameValue(WINGED_WING_STEP);
        const WingedPoint p1 = WingedSide(self, other, before, beforeDir, 90, nearWidth);
        const WingedPoint p2 = WingedSide(self, other, spine, dir, 90, farWidth);
        const WingedPoint p3 = WingedSide(self, other, spine, dir, -90, farWidth);
        const WingedPoint p4 = WingedSide(self, other, before, beforeDir, -90, nearWidth);
        // The far end hangs on the next older trail entry: a segment is drawn only once the
        // trail holds it (a trail of exactly 48 entries has no entry 48 for the 48th segment).
        if (trailLength >= WINGED_WING_TRAIL && GameValue(i + 1) < trailLength)
        {
            const GameValue nearX = Game_Element(ax, i), nearY = Game_Element(ay, i);
            const GameValue farX = Game_Element(ax, i + 1), farY = Game_Element(ay, i + 1);
            const GameValue frame = GameValue(i) - clock * GameValue(WINGED_WING_FRAME_RATE);
            for (double mirror : {1.0, -1.0})
            {
                const GameValue m = mirror;
                Game_Call(self, other, FN_draw_sprite_pos, WINGED_WING_SPRITE, frame, nearX + m * p1.x,
                          nearY + p1.y, farX + m * p2.x, farY + p2.y, farX + m * p3.x, farY + p3.y,
                          nearX + m * p4.x, nearY + p4.y, 1);
            }
        }
        if (gem < WINGED_GEMS && WINGED_GEM_EVERY * (gem + 1) <= i)
        {
            GameValue& places = Game_Var(self, VAR_juel_pos);
            Game_SetElement(places, 3 * gem, p4.x);
            Game_SetElement(places, 3 * gem + 1, p4.y);
            Game_SetElement(places, 3 * gem + 2, dir - GameValue(90));
            ++gem;
        }
    }
}

// The two dark link lines from the point 14 right and 2 below its origin: six 3-pixel links
// curling up and their mirror image down, waving with the gem ring, each with an end piece.
constexpr int WINGED_LINK_POSE = WINGED_SPRITE_POSE;
constexpr int WINGED_LINK_END_SPRITE = 543;
constexpr double WINGED_LINK_GREY = 51;
constexpr double WINGED_LINK_RIGHT = 14;
constexpr double WINGED_LINK_BELOW = 2;
constexpr double WINGED_LINK_STEP = 3;
constexpr int WINGED_LINKS = 6;

void WingedLinks(CInstance* self, CInstance* other)
{
    Game_Call(
        self, other, FN_draw_set_colour,
        Game_Call(self, other, FN_make_colour_rgb, WINGED_LINK_GREY, WINGED_LINK_GREY, WINGED_LINK_GREY));
    const GameValue baseX = Game_X(self) + GameValue(WINGED_LINK_RIGHT);
    const GameValue baseY = Game_Y(self) + GameValue(WINGED_LINK_BELOW);
    const GameValue wave = Game_Var(self, VAR_juel_rot);
    WingedPoint link{0, 0};
    GameValue dir = 180;
    for (int i = 0; i < WINGED_LINKS; ++i)
    {
        const WingedPoint before = link;
        dir -=
            GameValue(3) + Game_Sin360(self, other, wave * GameValue(4) + GameValue(i * 30)) * GameValue(8);
        link.x += Game_Sin360(self, other, dir) * GameValue(WINGED_LINK_STEP);
        link.y += Game_Cos360(self, other, dir) * GameValue(WINGED_LINK_STEP);
        Game_Call(self, other, FN_draw_line, baseX + before.x, baseY + before.y, baseX + link.x,
                  baseY + link.y);
        Game_Call(self, other, FN_draw_line, baseX + before.x, baseY - before.y, baseX + link.x,
                  baseY - link.y);
        if (i == WINGED_LINKS - 1)
        {
            Game_Call(self, other, FN_draw_sprite_ext, WINGED_LINK_END_SPRITE, 1, baseX + link.x,
                      baseY + link.y, 1, 1, dir - GameValue(90) + GameValue(180), WINGED_WHITE, 1);
            Game_Call(self, other, FN_draw_sprite_ext, WINGED_LINK_END_SPRITE, 0, baseX + link.x,
                      baseY - link.y, 1, 1, -(dir + GameValue(90)), WINGED_WHITE, 1);
        }
    }
}

void WingedBody(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_X(self) + Game_Var(self, VAR_dmage_shockwave),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), WINGED_WHITE, 1);
}
} // namespace

// ---- Shared with the attacks ----

bool WingedBoss_At(CInstance* self, CInstance* other, GameVariable counter, double mark)
{
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, counter), mark).Bool();
}

int32_t WingedBoss_Gem(CInstance* self, CInstance* other, int entry)
{
    const GameValue* held = Game_ElementIn(Game_Var(self, VAR_juel_rist), entry);
    if (!held || held->Kind() != ValueKind::Real || !(*held >= 0) || !Game_ExistsTarget(self, other, *held))
        return BOSS_ATTACK_NOONE;
    return held->Int();
}

// ---- Events ----

void psl_Object_QVenemy_0_70_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, WINGED_STATS, WINGED_START_VALUES);
    BossStart_AnimationLoop(self, WINGED_LOOP);
    BossStart_AnimationChains(self, WINGED_CHAINS);
}

void psl_Object_QVenemy_0_70_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)other;
    Boss_ReleaseTrail(self);
}

GAME_PRECREATE_INHERITED(QVenemy_0_70)

void psl_Object_QVenemy_0_70_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, WINGED_DRAW_MARGIN, WINGED_DRAW_MARGIN)) return;
    const GameValue halo = Game_Var(self, VAR_wing_len) * GameValue(WINGED_HALO_PER_SEGMENT);
    const GameValue clock = Game_Var(self, VAR_draw_anim);
    Game_Call(self, other, FN_draw_sprite_ext, WINGED_HALO_SPRITE, 0, Game_X(self), Game_Y(self), halo, halo,
              clock * GameValue(WINGED_HALO_TURN), WINGED_WHITE, 1);
    if (Game_Var(self, VAR_wing_on)) WingedWings(self, other);
    Game_Call(self, other, FN_draw_sprite_ext, WINGED_GLOW_SPRITE,
              GameValue(std::trunc((clock * GameValue(WINGED_GLOW_RATE)).Real())), Game_X(self), Game_Y(self),
              1, 1, 0, WINGED_WHITE, 1);
    if (Game_Var(self, VAR_reva) && Game_Var(self, VAR_sprite_anim) == WINGED_LINK_POSE)
        WingedLinks(self, other);
    Game_Call(self, other, FN_draw_set_colour, WINGED_WHITE);
    WingedBody(self, other);
    BossAttack_FlashOver(self, other, WingedBody);
    Game_Script(psl_Script_mp_sweeper, self, other, WINGED_GRAZE_RADIUS);
}

void psl_Object_QVenemy_0_70_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    WingedTitleEnd(self, other);
    if (!Boss_StepFrame(self, other, WINGED_FRAME)) return;
    if (Game_Var(self, VAR_appearance)) WingedEntry(self, other);
    WingedWingsAndRing(self, other);
    WingedGlide(self, other);
    WingedSelect(self, other);
    // Each attack block runs only while `attack_number` holds its value at that moment: one that
    // ends leaves the later ones nothing to match in this step.
    for (int i = 0; i < static_cast<int>(std::size(WINGED_ATTACKS)); ++i)
        if (Game_Var(self, VAR_attack_number) == WINGED_FIRST_ATTACK + i) WINGED_ATTACKS[i](self, other);
    WingedTail(self, other);
}
