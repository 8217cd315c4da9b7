// The flame boss of stage 03: it waits unseen until its flame apparition hands it its body,
// plays a 150-step entry, then glides and hovers over the arena and runs its seven attacks in
// a fixed cycle that grows as it loses hit points. It is drawn from many pieces that trail its
// recent positions: a turning circle, three pairs of wing pieces, six orbs on chains (whose
// drawn places its attacks fire from) and their charge glows. Its lower wing pair closes for
// a while after enough knife hits and knocks the player's knives away meanwhile. At its
// defeat it clears its attack objects and hands the arena to its defeat sequence.
#include "game/objects/bosses/FlameBoss.h"
#include "game/shapes/ArenaBoss.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/BossStepFrame.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats FLAME_BOSS_STATS = {6000, 8, 22, 230, "koveth", 8, 10, ENEMY_CLOSED};
constexpr int FLAME_BOSS_WHITE = 16777215;
// The attacks' looping beam sound, which the frame pauses and resumes and the defeat stops.
constexpr int FLAME_BOSS_BEAM_SOUND = 139;
constexpr int FLAME_BOSS_DEPTH_BEHIND = 150;
constexpr int FLAME_BOSS_IDLE = 431;

// Runs as a computed start value and reads enemy_hp back, so the record has to have filled it
// first. With boss_hp1 set the boss starts on 1 hit point, which lies below 2000 and so gives it
// the full cycle of seven attacks from its first round.
GameValue FlameBossHp(CInstance* self, CInstance*)
{
    if (Game_Global(VAR_boss_hp1).Bool()) return 1;
    return Game_Var(self, VAR_enemy_hp);
}

// After the record: the hit points decided, the kind of the last hit's weapon (none yet), the
// arena, the entry and selection, the glide, the attack counters, the body parts, the
// animation driver, the bookkeeping, and the rest of the boss template that nothing of this
// boss reads again.
constexpr GameStartValue FLAME_BOSS_START_VALUES[] = {
    {VAR_enemy_hp, 0, GameStartKind::Computed, FlameBossHp},
    {VAR_damage_type, 0},
    {VAR_x_set_left, 672},
    {VAR_x_set_right, 1888},
    {VAR_y_set_bottom, 1408},
    {VAR_appearance, 0},
    {VAR_appearance_count, 0},
    {VAR_attack_number, 0},
    {VAR_attack_interval, 0},
    {VAR_attack_number00, 0},
    {VAR_hp_herf_message, 0},
    {VAR_hp_herf_message2, 0},
    {VAR_camera_vs, 0},
    {VAR_bosslash_mode, 0},
    {VAR_move_dis_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_move_dis_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_dis_space_x, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
    {VAR_huwahuwa_span, 0},
    {VAR_attack_00a, 0},
    {VAR_attack_01a, 0},
    {VAR_attack_01b, 0},
    {VAR_attack_01c, 0},
    {VAR_attack_02a, 0},
    {VAR_attack_02b, 0},
    {VAR_attack_02c, 0},
    {VAR_attack_02d, 0},
    {VAR_attack_02e, 0},
    {VAR_attack_03a, 0},
    {VAR_attack_03b, 0},
    {VAR_attack_03c, 0},
    {VAR_attack_03d, 0},
    {VAR_attack_04a, 0},
    {VAR_attack_04b, 0},
    {VAR_attack_04c, 0},
    {VAR_attack_05a, 0},
    {VAR_attack_06a, 0},
    {VAR_attack_06b, 0},
    {VAR_attack_06c, 0},
    {VAR_attack_06d, 0},
    {VAR_attack_06_sound1, 0},
    {VAR_attack_06_sound2, 0},
    {VAR_shot_lx, 0},
    {VAR_shot_ly, 0},
    {VAR_shot_rx, 0},
    {VAR_shot_ry, 0},
    {VAR_shot_ldir, 0},
    {VAR_shot_rdir, 0},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_draw_anim, 0},
    {VAR_wing_sin, 0},
    {VAR_wing_sin2, 0},
    {VAR_wing_sin3, 0},
    {VAR_wing_sin4, 0},
    {VAR_wing_alpha, 0},
    {VAR_wing_alpha_on, 0},
    {VAR_obu_on, 0},
    {VAR_obu_space, 0},
    {VAR_obu_visible, 0},
    {VAR_obu_scale, 0},
    {VAR_obu_l1x, 0},
    {VAR_obu_l1y, 0},
    {VAR_obu_l2x, 0},
    {VAR_obu_l2y, 0},
    {VAR_obu_l3x, 0},
    {VAR_obu_l3y, 0},
    {VAR_obu_r1x, 0},
    {VAR_obu_r1y, 0},
    {VAR_obu_r2x, 0},
    {VAR_obu_r2y, 0},
    {VAR_obu_r3x, 0},
    {VAR_obu_r3y, 0},
    {VAR_obu_chage_l1, 0},
    {VAR_obu_chage_l1c, 0},
    {VAR_obu_chage_l2, 0},
    {VAR_obu_chage_l2c, 0},
    {VAR_obu_chage_l3, 0},
    {VAR_obu_chage_l3c, 0},
    {VAR_obu_chage_r1, 0},
    {VAR_obu_chage_r1c, 0},
    {VAR_obu_chage_r2, 0},
    {VAR_obu_chage_r2c, 0},
    {VAR_obu_chage_r3, 0},
    {VAR_obu_chage_r3c, 0},
    {VAR_karasu_close, 0},
    {VAR_karasu_scale, 1},
    {VAR_close_gage, 0},
    {VAR_close_count, 0},
    {VAR_hontai_on, 0},
    {VAR_hontai_visible, 0},
    {VAR_sprite_anim, FLAME_BOSS_IDLE},
    {VAR_anim, 0, GameStartKind::Computed, BossStart_AskedLook},
    {VAR_temp_anim, 0, GameStartKind::Computed, BossStart_ShownLook},
    {VAR_animbool, 0},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
    {VAR_sound_resume, 0},
    {VAR_speed_clear, 0},
    {VAR_appearance_stop, 0},
    {VAR_message_interval, 0},
    {VAR_free_move, 0},
    {VAR_free_dir, 1},
    {VAR_dir, 0},
    {VAR_dir_dis, 0},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_move_count, 0},
    {VAR_back_on, 1},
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
    {VAR_attack_00b, 0},
    {VAR_attack_00c, 0},
    {VAR_attack_00d, 0},
    {VAR_attack_01d, 0},
    {VAR_attack_01e, -1},
    {VAR_attack_05b, 0},
    {VAR_attack_05c, 0},
    {VAR_attack_07a, 0},
    {VAR_visible_on, 0},
    {VAR_left_book_ob, -1},
    {VAR_right_book_ob, -1},
    {VAR_left_water_ob, -1},
    {VAR_right_water_ob, -1},
    {VAR_left_end_book_ob, -1},
    {VAR_right_end_book_ob, -1},
    {VAR_hp_temp, 0, GameStartKind::Computed, BossStart_HitPoints},
    {VAR_sound_range, 0, GameStartKind::Computed, BossStart_SoundRange},
};

// The animation tables: one looping row (sprite, loop-back frame, speed) and four chains
// (sprite, the sprite shown once it has played through).
constexpr double FLAME_BOSS_LOOP[3] = {277, 4, 15};
constexpr double FLAME_BOSS_CHAINS[4][2] = {{461, 431}, {363, 370}, {308, 302}, {313, 307}};

// ---- Defeat -----------------------------------------------------------------------------

// The body double and the attack objects, cleared at the defeat in this order.
constexpr GameObject FLAME_BOSS_ATTACK_OBJECTS[] = {
    OBJ_QVenemy_0_47, OBJ_QVenemy_0_48, OBJ_QVenemy_0_51, OBJ_QVenemy_0_52, OBJ_QVenemy_0_53,
    OBJ_QVenemy_0_54, OBJ_QVenemy_0_55, OBJ_QVenemy_0_56, OBJ_QVenemy_0_57,
};
constexpr int FLAME_BOSS_DEFEAT_NOSAVE = 10;

// Handed to Boss_StepFrame through FLAME_BOSS_FRAME, not called directly by the step event. The
// sequence's id is kept after it is made because its facing is set on it from outside, while the
// boss still has its position and arena limits to compare.
void FlameBossDefeat(CInstance* self, CInstance* other)
{
    Game_Global(VAR_notsave) = FLAME_BOSS_DEFEAT_NOSAVE;
    Game_Call(self, other, FN_audio_stop_sound, FLAME_BOSS_BEAM_SOUND);
    Boss_DestroyEach(self, other, FLAME_BOSS_ATTACK_OBJECTS);
    const int32_t sequence = Boss_MakeDefeatSequence(self, other, OBJ_QVdestroy_0_46);
    // The sequence faces the arena's middle.
    const GameValue middle = (Game_Var(self, VAR_x_set_left) + Game_Var(self, VAR_x_set_right)) / 2;
    // The limits 672 and 1888 give a middle of 1280. A boss at 1500 gets -1, so the sequence faces
    // left, and one at 1000 gets 1. Exactly on the middle counts as the right half and gives -1.
    Game_SetBuiltinOn(sequence, BV_image_xscale, middle <= Game_X(self) ? -1 : 1);
    Boss_FinishDefeat(self, other);
}

// Bundles what the shared step frame needs from this boss: the looping sound, the depth and the
// defeat routine. The step event passes it on before anything else runs.
constexpr BossStepFrame FLAME_BOSS_FRAME = {FLAME_BOSS_BEAM_SOUND, FLAME_BOSS_DEPTH_BEHIND, FlameBossDefeat};

// ---- Entry --------------------------------------------------------------------------------

constexpr double FLAME_BOSS_SPAN_GROWTH = 0.05;
constexpr int FLAME_BOSS_SPARK_HEAD = 65535;  // (255, 255, 0)
// Colours are packed as red + green * 256 + blue * 65536, so red is the lowest byte. Here 183 +
// 137 * 256 + 7 * 65536 = 494007; a value written in the web order would swap red and blue.
constexpr int FLAME_BOSS_SPARK_TAIL = 494007; // (183, 137, 7)
constexpr int FLAME_BOSS_SPARK_WIDE = 2;
// The entry marks are whole values of appearance_count, tested by equality. The parts switched on
// at 30, 60 and 100 then grow by 0.1 a step at normal speed, so each needs about ten steps to be
// complete; the burst at 110 falls where the spread begun at 100 is just finishing.
constexpr int FLAME_BOSS_WAKE_AT = 30;
constexpr int FLAME_BOSS_WAKE_SPARKS = 8;
constexpr int FLAME_BOSS_WAKE_RING = 337;
constexpr int FLAME_BOSS_WAKE_SHAKE = 2;
constexpr int FLAME_BOSS_WAKE_SOUND = 8;
constexpr int FLAME_BOSS_WINGS_AT = 60;
constexpr int FLAME_BOSS_WINGS_SOUND = 40;
constexpr int FLAME_BOSS_SPREAD_AT = 100;
constexpr int FLAME_BOSS_SPREAD_LOOK = 438;
constexpr int FLAME_BOSS_BURST_AT = 110;
constexpr int FLAME_BOSS_BURST_SHAKE = 5;
constexpr int FLAME_BOSS_BURST_SOUND = 59;
constexpr int FLAME_BOSS_BURST_SPARKS = 3;
constexpr int FLAME_BOSS_FIGHT_AT = 150;

// The six bursts of the entry's climax: where from the boss, and which way they fly.
struct FlameBossBurst
{
    // Offsets are added to the boss's position, with positive dy pointing down. The two velocities
    // bound a random horizontal speed, and their sign keeps the sparks on their own side:
    // right-hand bursts draw from 0 to 10, left-hand ones from -10 to 0.
    double dx, dy, velocityLow, velocityHigh;
};
constexpr FlameBossBurst FLAME_BOSS_BURSTS[] = {
    {36, 18, 0, 10},   {72, 54, 0, 10},   {36, 68, 0, 10},
    {-36, 18, -10, 0}, {-72, 54, -10, 0}, {-36, 68, -10, 0},
};

// Makes one particle at the boss's depth with the entry's two colours and width. The id is
// returned so that the caller can add to it: the burst sets velo_x, while the wake leaves the
// particle's speed alone.
int32_t FlameBossSpark(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    const int32_t spark = Game_Make(self, other, x, y, Game_Builtin(self, BV_depth), OBJ_particle);
    Game_SetVarOn(spark, VAR_set_color1, FLAME_BOSS_SPARK_HEAD);
    Game_SetVarOn(spark, VAR_set_color2, FLAME_BOSS_SPARK_TAIL);
    Game_SetVarOn(spark, VAR_set_wide, FLAME_BOSS_SPARK_WIDE);
    return spark;
}

void FlameBossHudFlash()
{
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_flash_effect, 1);
}

// The fight begins: the stage controller hears it, the boss can be hurt and attacks.
void FlameBossStartFight(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_sprite_anim) = FLAME_BOSS_IDLE;
    Boss_TellStage(self, other, OBJ_stage03_task, VAR_ivent_bool00c);
    Boss_TellStage(self, other, OBJ_stage06_task, VAR_ivent_bool00b);
    Game_Var(self, VAR_invincible) = ENEMY_WEAPONS_ONLY;
    // The entry runs before the selection within a step, so the resting state set here is seen at
    // once and the pause before the first attack starts counting in this same step.
    Game_Var(self, VAR_attack_number) = FLAME_BOSS_RESTING;
}

// Advances the entry by one step and fires whatever belongs to that step. It mostly flips
// switches: FlameBossBodyParts turns them into gradual growth, and FlameBossDraw shows the result.
void FlameBossEntry(CInstance* self, CInstance* other)
{
    // Grows from 0 to 1 in about 20 steps. The test comes before the addition and there is no
    // clamp, so the final value can lie a little over 1.
    if (Game_Var(self, VAR_huwahuwa_span) < 1) Game_Var(self, VAR_huwahuwa_span) += FLAME_BOSS_SPAN_GROWTH;
    GameValue& count = Game_Var(self, VAR_appearance_count);
    // Counts by 1 and not by slow_speed, so it stays whole and the equality tests below cannot
    // step over a mark. Each mark matches once; past 150 the count goes on rising without effect.
    count += 1;
    const GameValue at = count;
    const GameValue x = Game_X(self), y = Game_Y(self);
    if (at == FLAME_BOSS_WAKE_AT)
    {
        for (int i = 0; i < FLAME_BOSS_WAKE_SPARKS; ++i)
            FlameBossSpark(self, other, x, y);
        const int32_t ring =
            Game_Make(self, other, x, y, Game_Builtin(self, BV_depth), OBJ_pemrith_bullet_ring_ob);
        Game_SetBuiltinOn(ring, BV_sprite_index, FLAME_BOSS_WAKE_RING);
        FlameBossHudFlash();
        Game_Script(psl_Script_window_shake, self, other, FLAME_BOSS_WAKE_SHAKE);
        // Lets obu_scale grow from 0. That value sizes the turning circle as well as the orbs, so
        // both swell up together from here; until then the circle is drawn at scale 0 and cannot
        // be seen.
        Game_Var(self, VAR_obu_visible) = 1;
        Game_Sound(self, other, FLAME_BOSS_WAKE_SOUND);
    }
    if (at == FLAME_BOSS_WINGS_AT)
    {
        // Starts the fade-in of the wing pieces and the centre piece, which share wing_alpha.
        Game_Var(self, VAR_wing_alpha_on) = 1;
        Game_Sound(self, other, FLAME_BOSS_WINGS_SOUND);
    }
    if (at == FLAME_BOSS_SPREAD_AT)
    {
        Game_Var(self, VAR_sprite_anim) = FLAME_BOSS_SPREAD_LOOK;
        // Lets obu_space grow from 0 to 1. The draw multiplies the offsets of the wings and orbs
        // by it, so the pieces move out from the middle to their places.
        Game_Var(self, VAR_obu_on) = 1;
    }
    if (at == FLAME_BOSS_BURST_AT)
    {
        Game_Script(psl_Script_window_shake, self, other, FLAME_BOSS_BURST_SHAKE);
        Game_Sound(self, other, FLAME_BOSS_BURST_SOUND);
        FlameBossHudFlash();
        for (const FlameBossBurst& burst : FLAME_BOSS_BURSTS)
            for (int i = 0; i < FLAME_BOSS_BURST_SPARKS; ++i)
            {
                // Six places with three sparks at each give 18 in all. Every spark draws its own
                // speed, so those from one place spread out.
                const int32_t spark = FlameBossSpark(self, other, x + burst.dx, y + burst.dy);
                Game_SetVarOn(spark, VAR_velo_x,
                              Game_Call(self, other, FN_random_range, burst.velocityLow, burst.velocityHigh));
            }
    }
    if (at == FLAME_BOSS_FIGHT_AT) FlameBossStartFight(self, other);
}

// ---- Attack selection ---------------------------------------------------------------------------

constexpr int FLAME_BOSS_EARLY_START = 200;
// Measured in slow_speed units, so slow motion stretches the rest between attacks.
constexpr int FLAME_BOSS_PAUSE = 30;
constexpr int FLAME_BOSS_EMITTER_PAIRS = 5; // the cycle's place of attack 05
constexpr int FLAME_BOSS_EMITTER_ROWS = 6;  // and of attack 06
constexpr int FLAME_BOSS_MARK_DEPTH = 0;
constexpr int FLAME_BOSS_MARK_ABOVE_PLAYER = 24;
constexpr int FLAME_BOSS_MARK_BELOW = 32;

// Where the cycle wraps: the hit points from which it holds attacks 00 to 04, 00 to 05 and
// all seven.
struct FlameBossCycle
{
    // The lower bound is included and the upper one is not: 4000 exactly belongs to the first row,
    // 3999 to the second. The huge outer bounds leave the first and last rows open, so the rows
    // meet without gap or overlap and one hit point value matches one row.
    double hpFrom, hpBelow;
    int length;
};
constexpr FlameBossCycle FLAME_BOSS_CYCLES[] = {
    {4000, 1e300, 5},
    {2000, 4000, 6},
    {-1e300, 2000, 7},
};

// The first title before the first run of attack 05, the second (with its marker between
// the boss and the player) before the first run of attack 06; none in the boss rush.
void FlameBossTitle(CInstance* self, CInstance* other, int place)
{
    // The boss rush silences the title and the marker but not the flags below, which are set
    // either way so that each title's branch is entered once in a fight.
    const bool quiet = Game_Var(self, VAR_bosslash_mode).Bool();
    if (place == FLAME_BOSS_EMITTER_PAIRS && !Game_Var(self, VAR_hp_herf_message).Bool())
    {
        Game_Var(self, VAR_hp_herf_message) = 1;
        if (!quiet) Game_Script(psl_Script_message_create, self, other, "#t34");
    }
    if (place == FLAME_BOSS_EMITTER_ROWS && !Game_Var(self, VAR_hp_herf_message2).Bool())
    {
        Game_Var(self, VAR_hp_herf_message2) = 1;
        if (!quiet)
        {
            const GameValue mx = (Game_X(self) + Player_X()) / 2;
            // Halfway between the boss and a point 24 above the player, then 32 down. With the
            // boss at y 800 and the player at y 1000 this is (800 + 976) / 2 + 32 = 920.
            const GameValue my = (Game_Y(self) + (Player_Y() - FLAME_BOSS_MARK_ABOVE_PLAYER)) / 2 +
                                 FLAME_BOSS_MARK_BELOW;
            Game_Make(self, other, mx, my, FLAME_BOSS_MARK_DEPTH, OBJ_mark01);
            Game_Script(psl_Script_message_create, self, other, "#t35");
        }
    }
}

// Decides which attack the step event runs. attack_number holds the running attack or the resting
// state, and attack_number00 holds the place in the cycle that comes next.
void FlameBossSelect(CInstance* self, CInstance* other)
{
    if (Game_FirstVarOr(OBJ_gauge, VAR_boss_mode, 0).Bool() && Game_Var(self, VAR_attack_number) == 0)
    {
        // The interval of 200 is already past the pause of 30, so this same call goes on to pick
        // the first attack without any rest. The test for 0 keeps this from happening again once
        // the number has been set.
        Game_Var(self, VAR_attack_number) = FLAME_BOSS_RESTING;
        Game_Var(self, VAR_attack_interval) = FLAME_BOSS_EARLY_START;
    }
    if (Game_Var(self, VAR_attack_number) != FLAME_BOSS_RESTING)
    {
        // The interval is held at 0 while an attack runs, so the rest afterwards begins from
        // nothing and has its full length.
        Game_Var(self, VAR_attack_interval) = 0;
        return;
    }
    Game_Var(self, VAR_attack_interval) += Game_Global(VAR_slow_speed);
    // The comparison is strict. At a slow_speed of 1 the interval reaches 30 on the thirtieth
    // resting step and passes it on the thirty-first, which is when the attack is picked.
    if (!(Game_Var(self, VAR_attack_interval) > FLAME_BOSS_PAUSE)) return;
    const int chosen = Game_Var(self, VAR_attack_number00).Int();
    // A place outside 0 to 6 starts no attack: the boss stays at rest, the place still moves on
    // below, and as the interval is not cleared the next step tries again at once.
    if (chosen >= 0 && chosen <= FLAME_BOSS_EMITTER_ROWS)
    {
        Game_Var(self, VAR_attack_number) = FLAME_BOSS_FIRST_ATTACK + chosen;
        FlameBossTitle(self, other, chosen);
    }
    // The place moves on when an attack is picked, not when it ends, and the wrap uses the hit
    // points of that moment. Picked at 4100 hit points, attack 04 takes the place to 5, which
    // wraps to 0. If the boss drops to 3900 during that attack it still goes through 00 to 04
    // again before 05 can follow.
    Game_Var(self, VAR_attack_number00) += 1;
    for (const FlameBossCycle& cycle : FLAME_BOSS_CYCLES)
    {
        const GameValue hp = Game_Var(self, VAR_enemy_hp);
        // Testing with >= also catches a place beyond the row's length. After the reset the place
        // is 0, below the length of any row, so the remaining rows cannot match it.
        if (hp >= cycle.hpFrom && hp < cycle.hpBelow && Game_Var(self, VAR_attack_number00) >= cycle.length)
            Game_Var(self, VAR_attack_number00) = 0;
    }
}

// ---- Body parts ---------------------------------------------------------------------------------

constexpr int FLAME_BOSS_HISTORY_LIMIT = 15;
// Degrees of swing for each step, so a full beat of the wings takes 360 / 5 = 72 steps.
constexpr double FLAME_BOSS_WING_PACE = 5;
struct FlameBossWing
{
    GameVariable var;
    // The lag is in degrees of the beat, the size in degrees of turn to either side.
    double lag, size;
};
// In order: middle wing, middle tip, lower wing, lower tip. Each tip trails its own wing by 60
// degrees, which is 12 steps at 5 degrees a step, and swings wider, 25 against 20, so the wing
// seems to bend.
constexpr FlameBossWing FLAME_BOSS_WINGS[] = {
    {VAR_wing_sin, 0, 20}, {VAR_wing_sin2, 60, 25}, {VAR_wing_sin3, 90, 20}, {VAR_wing_sin4, 150, 25}};
constexpr double FLAME_BOSS_FADE = 0.1;
// The closing of the lower wing pair: 20 knife-flash steps close it for 170 counted steps.
constexpr double FLAME_BOSS_CLOSE_FOR = 170;
// Taken off in steps without a damage flash. Ten knife-flash steps followed by ten quiet ones
// leave 10 - 3 = 7, so hits spread too thinly never close the pair.
constexpr double FLAME_BOSS_GAGE_DRAIN = 0.3;
constexpr double FLAME_BOSS_GAGE_FULL = 20;
constexpr double FLAME_BOSS_FOLD_RATE = 0.05;
constexpr int FLAME_BOSS_KNIFE = 1;
// The line under the boss on which the closed pair catches knives.
constexpr int FLAME_BOSS_CATCH_HALF = 66;
constexpr int FLAME_BOSS_CATCH_BELOW = 58;
constexpr double FLAME_BOSS_CATCH_SHAKE = 0.5;
constexpr double FLAME_BOSS_CHARGE_FULL = 100;

// Raises a value towards 1 while its switch is on, and leaves it where it is when the switch is
// off. The limit is tested before the addition, so 0.95 becomes 1.05 at normal speed and then
// stays there.
void FlameBossGrow(CInstance* self, GameVariable value, GameVariable on, const GameValue& slow)
{
    if (Game_Var(self, on).Bool() && Game_Var(self, value) < 1)
        Game_Var(self, value) += GameValue(FLAME_BOSS_FADE) * slow;
}

// The closed pair knocks away one knife crossing its line each step.
void FlameBossCatchKnife(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self) + FLAME_BOSS_CATCH_BELOW;
    // The two false arguments ask for bounding boxes instead of precise masks and leave the
    // calling instance included. The result is a single instance, or noone when nothing crosses
    // the line.
    const GameValue knife =
        Game_Call(self, other, FN_collision_line, x - FLAME_BOSS_CATCH_HALF, y, x + FLAME_BOSS_CATCH_HALF, y,
                  Game_Object(OBJ_player_bullet), false, false);
    if (knife == TARGET_NOONE) return;
    const int32_t caught = Game_Target(knife);
    // The dropped knife takes its position from the caught one, so it has to be made before that
    // one is destroyed.
    Game_Make(self, other, Game_BuiltinOf(caught, BV_x), Game_BuiltinOf(caught, BV_y), 0, OBJ_knife_drop_ob);
    Game_Call(self, other, FN_instance_destroy, knife, true);
    const GameValue shake = Game_FirstVarOr(OBJ_scroll, VAR_vertical_shake, 0);
    // The small shake is applied when the present one is weaker than 1 in either direction, so a
    // stronger shake under way is not cut down to 0.5.
    if (Game_Call(self, other, FN_abs, shake) < 1)
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, FLAME_BOSS_CATCH_SHAKE);
    Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_loop_audio_1006, 1);
    Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_loop_audio_66, 1);
}

// Two separate things move here: karasu_close is the decision to be closed, and karasu_scale is
// how far the pair has folded, 1 for open and 0 for shut. The scale follows the decision in the
// same call, at 0.05 a step, so a full fold or unfold takes about 20 steps at normal speed.
void FlameBossLowerWings(CInstance* self, CInstance* other, const GameValue& slow)
{
    if (Game_Var(self, VAR_karasu_close).Bool())
    {
        // The closed time includes the folding. At normal speed the count passes 170 on its 171st
        // step, and about the first 20 of those go by before the pair is shut and starts to catch
        // knives.
        Game_Var(self, VAR_close_count) += slow;
        if (Game_Var(self, VAR_close_count) > FLAME_BOSS_CLOSE_FOR)
        {
            Game_Var(self, VAR_close_count) = 0;
            Game_Var(self, VAR_karasu_close) = 0;
        }
    }
    else
    {
        GameValue& gage = Game_Var(self, VAR_close_gage);
        // A step that flashes from another weapon neither fills the gauge nor drains it. The drain
        // belongs to steps without any flash, and it stops once the gauge is at or just under 0:
        // from 0.1 it goes to -0.2 and no further.
        if (Game_Var(self, VAR_damage_flash).Bool())
        {
            if (Game_Var(self, VAR_damage_type) == FLAME_BOSS_KNIFE)
            {
                Game_Var(self, VAR_close_gage) += 1;
                Game_Call(self, other, FN_show_debug_message, Game_Var(self, VAR_close_gage));
            }
        }
        else if (gage > 0)
            Game_Var(self, VAR_close_gage) -= FLAME_BOSS_GAGE_DRAIN;
        if (Game_Var(self, VAR_close_gage) >= FLAME_BOSS_GAGE_FULL)
        {
            // Emptied on closing, and not touched while closed, so after reopening the pair needs
            // a full 20 again.
            Game_Var(self, VAR_close_gage) = 0;
            Game_Var(self, VAR_karasu_close) = 1;
        }
    }
    GameValue& scale = Game_Var(self, VAR_karasu_scale);
    if (Game_Var(self, VAR_karasu_close).Bool())
    {
        if (scale > 0) Game_Var(self, VAR_karasu_scale) -= GameValue(FLAME_BOSS_FOLD_RATE) * slow;
        // The scale can end slightly below 0, hence <= and not ==. Knives are caught from the step
        // in which the fold is complete; once karasu_close is off the catching stops at once, even
        // though the pair is still almost shut.
        if (Game_Var(self, VAR_karasu_scale) <= 0) FlameBossCatchKnife(self, other);
    }
    else if (scale < 1)
        Game_Var(self, VAR_karasu_scale) += GameValue(FLAME_BOSS_FOLD_RATE) * slow;
}

// Runs last in the step event, so the position recorded is the one left by the glide, the hover
// and the attack. The draw reads everything prepared here.
void FlameBossBodyParts(CInstance* self, CInstance* other)
{
    // Both coordinates are recorded in the same step, so one index names one past position in both
    // arrays. FlameBossHistory depends on this pairing.
    Boss_RecordHistory(self, other, VAR_afterarray_x, Game_X(self), FLAME_BOSS_HISTORY_LIMIT);
    Boss_RecordHistory(self, other, VAR_afterarray_y, Game_Y(self), FLAME_BOSS_HISTORY_LIMIT);
    // Counted by 1 without slow_speed: the wing beat and the circle keep their pace in slow
    // motion, while the fades and the charges below slow down.
    Game_Var(self, VAR_draw_anim) += 1;
    const GameValue a = Game_Var(self, VAR_draw_anim) * FLAME_BOSS_WING_PACE;
    for (const FlameBossWing& wing : FLAME_BOSS_WINGS)
        Game_Var(self, wing.var) = Game_Sin360(self, other, a - wing.lag) * wing.size;
    const GameValue slow = Game_Global(VAR_slow_speed);
    FlameBossGrow(self, VAR_wing_alpha, VAR_wing_alpha_on, slow);
    FlameBossGrow(self, VAR_obu_space, VAR_obu_on, slow);
    FlameBossGrow(self, VAR_obu_scale, VAR_obu_visible, slow);
    // Unlike the three values above, the body's opacity also goes back down when its switch is
    // cleared, so the body can fade out and return.
    if (Game_Var(self, VAR_hontai_on).Bool())
        FlameBossGrow(self, VAR_hontai_visible, VAR_hontai_on, slow);
    else if (Game_Var(self, VAR_hontai_visible) > 0)
        Game_Var(self, VAR_hontai_visible) -= GameValue(FLAME_BOSS_FADE) * slow;
    FlameBossLowerWings(self, other, slow);
    for (const FlameBossOrbState& orb : FLAME_BOSS_ORBS)
    {
        if (!Game_Var(self, orb.charge).Bool()) continue;
        // At normal speed the timer climbs to 100 in a hundred steps, and the following step
        // clears both the switch and the timer, which leaves the orb ready to be charged again
        // from 0.
        if (Game_Var(self, orb.timer) < FLAME_BOSS_CHARGE_FULL)
            Game_Var(self, orb.timer) += slow;
        else
        {
            Game_Var(self, orb.charge) = 0;
            Game_Var(self, orb.timer) = 0;
        }
    }
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

// ---- Drawing ------------------------------------------------------------------------------------

constexpr int FLAME_BOSS_HIDE_MARGIN = 128;
constexpr int FLAME_BOSS_CIRCLE = 452;
constexpr int FLAME_BOSS_CENTRE = 437;
constexpr int FLAME_BOSS_MIDDLE_WING = 433;
constexpr int FLAME_BOSS_MIDDLE_TIP = 434;
constexpr int FLAME_BOSS_LOWER_WING = 435;
constexpr int FLAME_BOSS_LOWER_TIP = 436;
constexpr int FLAME_BOSS_CHAIN = 432;
constexpr int FLAME_BOSS_ORB = 424;
constexpr int FLAME_BOSS_GLOW = 445;
// Degrees the lower pair turns when fully shut. The draw also uses the same angle to shift the
// pair outwards and up.
constexpr double FLAME_BOSS_FOLD = 135;
// The length at which a chain link piece is drawn unstretched; two orbs 106 apart give a vertical
// scale of 2.
constexpr double FLAME_BOSS_CHAIN_LENGTH = 53;
constexpr double FLAME_BOSS_GLOW_GROWTH = 0.02;
constexpr int FLAME_BOSS_GRAZE = 40;

struct FlameBossPoint
{
    GameValue x, y;
};

// Shared by the boss's pieces, its own body apart. Blending with white leaves the sprite's colours
// unchanged.
void FlameBossPiece(CInstance* self, CInstance* other, int sprite, const GameValue& frame,
                    const FlameBossPoint& at, const GameValue& xscale, const GameValue& yscale,
                    const GameValue& angle, const GameValue& alpha)
{
    Game_Call(self, other, FN_draw_sprite_ext, sprite, frame, at.x, at.y, xscale, yscale, angle,
              FLAME_BOSS_WHITE, alpha);
}

// The tip of a wing piece: the point at the anchor plus the offset, turned on by the angle.
FlameBossPoint FlameBossTip(CInstance* self, CInstance* other, const FlameBossPoint& anchor, double dx,
                            double dy, const GameValue& turn)
{
    // The offset is turned into a distance and a direction, the wing's swing is added, and the
    // point is rebuilt from them. The 90 fits the direction to sine for x and cosine for y. For an
    // offset of (-40, 0) and no turn, 180 + 90 = 270 gives sine -1 and cosine 0, the same offset
    // again. With a turn of 20 it becomes about (-37.6, 13.7), so the tip stays joined to the
    // turned wing.
    const GameValue ox = anchor.x + dx, oy = anchor.y + dy;
    const GameValue r = Game_Call(self, other, FN_point_distance, anchor.x, anchor.y, ox, oy);
    const GameValue dir = Game_Call(self, other, FN_point_direction, anchor.x, anchor.y, ox, oy) + turn + 90;
    return {anchor.x + Game_Sin360(self, other, dir) * r, anchor.y + Game_Cos360(self, other, dir) * r};
}

void FlameBossChain(CInstance* self, CInstance* other, const GameValue& frame, const FlameBossPoint& from,
                    const FlameBossPoint& to)
{
    // Only the vertical scale is stretched, and the 90 makes the sprite's downward axis point at
    // the target: for a target straight below, 270 + 90 = 360 leaves it unturned.
    const GameValue length = Game_Call(self, other, FN_point_distance, from.x, from.y, to.x, to.y);
    const GameValue dir = Game_Call(self, other, FN_point_direction, from.x, from.y, to.x, to.y) + 90;
    FlameBossPiece(self, other, FLAME_BOSS_CHAIN, frame, from, 1, length / FLAME_BOSS_CHAIN_LENGTH, dir, 1);
}

// An orb, its drawn place stored for the attacks.
void FlameBossOrb(CInstance* self, CInstance* other, const GameValue& frame, const FlameBossPoint& at,
                  GameVariable storeX, GameVariable storeY)
{
    // The place is stored as part of drawing. While an orb is not drawn its stored place stays at
    // the last value, or at 0 if it has never been drawn.
    const GameValue scale = Game_Var(self, VAR_obu_scale);
    FlameBossPiece(self, other, FLAME_BOSS_ORB, frame, at, scale, scale, 0, 1);
    Game_Var(self, storeX) = at.x;
    Game_Var(self, storeY) = at.y;
}

// Has the plain form of a draw routine because it is used twice: once for the body itself and once
// handed to BossAttack_FlashOver. The shockwave value moves the body sideways only, and the pieces
// around it do not follow.
void FlameBossBody(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              std::trunc(Game_Builtin(self, BV_image_index).Real()),
              Game_X(self) + Game_Var(self, VAR_dmage_shockwave), Game_Y(self),
              Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), FLAME_BOSS_WHITE, Game_Var(self, VAR_hontai_visible));
}

// A history point k steps back, when the history reaches that far.
bool FlameBossHistory(CInstance* self, CInstance* other, int k, FlameBossPoint& point)
{
    const GameValue& hx = Game_Var(self, VAR_afterarray_x);
    // Index k exists when there are at least k + 1 entries, so k = 5 needs six. The length of the
    // x array stands for both, since they grow together. On false the point is left unset and must
    // not be drawn.
    if (!(Game_Call(self, other, FN_array_length_1d, hx) > k)) return false;
    point = {Game_Element(hx, k), Game_Element(Game_Var(self, VAR_afterarray_y), k)};
    return true;
}

// Works from back to front: circle, rear halves, body and its flash, chains, orbs with the front
// halves, glows. The centre follows the boss 5 history entries back, the middle pair 13 and the
// lower pair 15, so the outer pieces swing after it when it moves.
void FlameBossDraw(CInstance* self, CInstance* other)
{
    const GameValue s = Game_Var(self, VAR_obu_space);
    const GameValue ks = Game_Var(self, VAR_karasu_scale);
    // 0 when the lower pair is open and 135 when it is shut; a scale of 0.5 gives 67.5.
    const GameValue f = (GameValue(1) - ks) * FLAME_BOSS_FOLD;
    const GameValue t = Game_Var(self, VAR_draw_anim);
    // The orbs and chains animate at half the pace of the glows. The cut to a whole number turns a
    // count of 7 into frame 3.
    const GameValue orbFrame = std::trunc((t * 0.5).Real());
    const GameValue glowFrame = std::trunc(t.Real());
    const GameValue wa = Game_Var(self, VAR_wing_alpha);
    const GameValue sin1 = Game_Var(self, VAR_wing_sin), sin2 = Game_Var(self, VAR_wing_sin2);
    const GameValue sin3 = Game_Var(self, VAR_wing_sin3), sin4 = Game_Var(self, VAR_wing_sin4);
    const bool orbs = Game_Var(self, VAR_obu_visible).Bool();
    FlameBossPoint h5, h13, h15;
    const bool has5 = FlameBossHistory(self, other, 5, h5);
    const bool has13 = FlameBossHistory(self, other, 13, h13);
    const bool has15 = FlameBossHistory(self, other, 15, h15);
    FlameBossPoint upperLeft, upperRight, middleLeft, middleRight, lowerLeft, lowerRight;
    if (has5)
    {
        upperLeft = {h5.x - s * 36, h5.y + s * 18};
        upperRight = {h5.x + s * 36, h5.y + s * 18};
    }
    if (has13)
    {
        middleLeft = {h13.x - s * 72, h13.y - s * 18};
        middleRight = {h13.x + s * 72, h13.y - s * 18};
    }
    if (has15)
    {
        // With the spread at 1 and the pair open, the left piece sits 36 left and 68 below its
        // history point. Shut, the 135 adds 40.5 outwards and takes off 13.5 in height, giving
        // 76.5 left and 54.5 below.
        lowerLeft = {h15.x - s * 36 - f * 0.3, h15.y + s * 68 - f * 0.1};
        lowerRight = {h15.x + s * 36 + f * 0.3, h15.y + s * 68 - f * 0.1};
    }
    // The swing shrinks with the scale while the fold grows, so a shut pair is held still at 135
    // degrees. The right-hand piece uses the negated sum with a horizontal scale of -1, which
    // makes it a mirror image.
    const GameValue lowerTurn = sin3 * ks + f;

    const GameValue scale = Game_Var(self, VAR_obu_scale);
    // Drawn at the boss's present position and not at a trailing one. Two degrees a step make a
    // full turn in 180 steps.
    FlameBossPiece(self, other, FLAME_BOSS_CIRCLE, 0, {Game_X(self), Game_Y(self)}, scale, scale, t * 2, 1);
    // Frame 0 of the centre and wing sprites goes behind the body; frame 1 of the same sprites is
    // drawn later at the same places, in front of it.
    if (has5) FlameBossPiece(self, other, FLAME_BOSS_CENTRE, 0, h5, 1, 1, 0, wa);
    if (has13)
    {
        FlameBossPiece(self, other, FLAME_BOSS_MIDDLE_WING, 0, middleLeft, 1, 1, sin1, wa);
        FlameBossPiece(self, other, FLAME_BOSS_MIDDLE_WING, 0, middleRight, -1, 1, -sin1, wa);
    }
    if (has15)
    {
        FlameBossPiece(self, other, FLAME_BOSS_LOWER_WING, 0, lowerLeft, 1, 1, lowerTurn, wa);
        FlameBossPiece(self, other, FLAME_BOSS_LOWER_WING, 0, lowerRight, -1, 1, -(sin3 * ks) - f, wa);
    }
    FlameBossBody(self, other);
    BossAttack_FlashOver(self, other, FlameBossBody);
    // The chains start at the upper points, which are set when has5 holds. Testing has13 is
    // enough, because a history that reaches 13 back also reaches 5. The chains come before the
    // orbs so that the orbs cover their ends.
    if (has13 && orbs)
    {
        FlameBossChain(self, other, orbFrame, upperLeft, middleLeft);
        if (has15) FlameBossChain(self, other, orbFrame, upperLeft, lowerLeft);
        FlameBossChain(self, other, orbFrame, upperRight, middleRight);
        if (has15) FlameBossChain(self, other, orbFrame, upperRight, lowerRight);
    }
    if (has5 && orbs)
    {
        FlameBossOrb(self, other, orbFrame, upperLeft, VAR_obu_r1x, VAR_obu_r1y);
        FlameBossOrb(self, other, orbFrame, upperRight, VAR_obu_l1x, VAR_obu_l1y);
    }
    if (has5) FlameBossPiece(self, other, FLAME_BOSS_CENTRE, 1, h5, 1, 1, 0, wa);
    if (has13)
    {
        if (orbs) FlameBossOrb(self, other, orbFrame, middleLeft, VAR_obu_l2x, VAR_obu_l2y);
        FlameBossPiece(self, other, FLAME_BOSS_MIDDLE_WING, 1, middleLeft, 1, 1, sin1, wa);
        FlameBossPiece(self, other, FLAME_BOSS_MIDDLE_TIP, 1,
                       FlameBossTip(self, other, middleLeft, -40, 0, sin1), 1, 1, sin2, wa);
        if (orbs) FlameBossOrb(self, other, orbFrame, middleRight, VAR_obu_r2x, VAR_obu_r2y);
        FlameBossPiece(self, other, FLAME_BOSS_MIDDLE_WING, 1, middleRight, -1, 1, -sin1, wa);
        FlameBossPiece(self, other, FLAME_BOSS_MIDDLE_TIP, 1,
                       FlameBossTip(self, other, middleRight, 40, 0, -sin1), -1, 1, -sin2, wa);
    }
    if (has15)
    {
        // The lower tips go under their orb and wing, unlike the middle pair, whose tips are drawn
        // over the wing. The tip is placed with the wing's turn but rotated by its own later
        // swing.
        FlameBossPiece(self, other, FLAME_BOSS_LOWER_TIP, 1,
                       FlameBossTip(self, other, lowerLeft, -28, 26, lowerTurn), 1, 1, sin4 * ks + f, wa);
        if (orbs) FlameBossOrb(self, other, orbFrame, lowerLeft, VAR_obu_l3x, VAR_obu_l3y);
        FlameBossPiece(self, other, FLAME_BOSS_LOWER_WING, 1, lowerLeft, 1, 1, lowerTurn, wa);
        FlameBossPiece(self, other, FLAME_BOSS_LOWER_TIP, 1,
                       FlameBossTip(self, other, lowerRight, 28, 26, -(sin3 * ks) - f), -1, 1,
                       -(sin4 * ks) - f, wa);
        if (orbs) FlameBossOrb(self, other, orbFrame, lowerRight, VAR_obu_r3x, VAR_obu_r3y);
        FlameBossPiece(self, other, FLAME_BOSS_LOWER_WING, 1, lowerRight, -1, 1, -(sin3 * ks) - f, wa);
    }
    for (const FlameBossOrbState& glow : FLAME_BOSS_ORBS)
    {
        if (!Game_Var(self, glow.charge).Bool()) continue;
        // The glow is full size at a timer of 50 and stays so until the charge ends at 100; at 25
        // it is half size. It is drawn at the stored orb places, last of all, so no other piece
        // covers it.
        GameValue g = Game_Var(self, glow.timer) * FLAME_BOSS_GLOW_GROWTH;
        if (g > 1) g = 1;
        FlameBossPiece(self, other, FLAME_BOSS_GLOW, glowFrame,
                       {Game_Var(self, glow.x), Game_Var(self, glow.y)}, g, g, 0, 1);
    }
}
} // namespace

// ---- Shared with the attacks --------------------------------------------------------------------

bool FlameBoss_At(CInstance* self, CInstance* other, GameVariable counter, double mark)
{
    // Goes through the slow-motion script in place of a plain comparison: a counter that grows by
    // fractions can step over a whole mark without ever being equal to it.
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, counter), mark).Bool();
}
GameValue FlameBoss_DirectionTo(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1,
                                const GameValue& x2, const GameValue& y2)
{
    // Gives the angle in the form used with sine for x and cosine for y: 90 is to the right and
    // 360 straight down. The sum is not brought back under 360, so compare results with care; sine
    // and cosine do not mind.
    return Game_Call(self, other, FN_point_direction, x1, y1, x2, y2) + 90;
}

// ---- Events -------------------------------------------------------------------------------------

void psl_Object_QVenemy_0_46_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, FLAME_BOSS_STATS, FLAME_BOSS_START_VALUES);
    BossStart_AnimationLoop(self, FLAME_BOSS_LOOP);
    BossStart_AnimationChains(self, FLAME_BOSS_CHAINS);
}

GAME_PRECREATE_INHERITED(QVenemy_0_46)

void psl_Object_QVenemy_0_46_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // On false the rest of the step is left out as a whole, so the entry, the attacks, the
    // position history and the wing and charge counters stand still together.
    if (!Boss_StepFrame(self, other, FLAME_BOSS_FRAME)) return;
    if (Game_Var(self, VAR_appearance).Bool()) FlameBossEntry(self, other);
    Boss_GlideSteer(self);
    Boss_Hover(self, other);
    // Comes before the attack table, so an attack picked here already runs its first step now.
    FlameBossSelect(self, other);
    using Attack = void (*)(CInstance*, CInstance*);
    // The order is the cycle's order: the place in the cycle plus FLAME_BOSS_FIRST_ATTACK is the
    // number looked for below. Moving an entry would also detach the titles, which are tied to
    // places 5 and 6.
    constexpr Attack attacks[] = {FlameBoss_OrbVolley,   FlameBoss_DoubleDash, FlameBoss_DropLine,
                                  FlameBoss_TwinStreams, FlameBoss_TwinFans,   FlameBoss_EmitterPairs,
                                  FlameBoss_EmitterRows};
    int number = FLAME_BOSS_FIRST_ATTACK;
    for (Attack attack : attacks)
    {
        // The number is read again for each entry. An attack that changed it to that of a later
        // entry would let that one run in the same step too.
        if (Game_Var(self, VAR_attack_number) == number) attack(self, other);
        ++number;
    }
    FlameBossBodyParts(self, other);
}

void psl_Object_QVenemy_0_46_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // On an early return nothing is drawn and the sweep below is skipped as well. The orb places
    // are not refreshed either, so attacks that read them get those of the last draw.
    if (Game_Script(psl_Script_frameout, self, other, FLAME_BOSS_HIDE_MARGIN, FLAME_BOSS_HIDE_MARGIN).Bool())
        return;
    FlameBossDraw(self, other);
    Game_Script(psl_Script_mp_sweeper, self, other, FLAME_BOSS_GRAZE);
}

// Releases the position history.
void psl_Object_QVenemy_0_46_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Boss_ReleaseTrail(self);
}
