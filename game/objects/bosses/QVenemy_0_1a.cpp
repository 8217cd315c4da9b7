// The second phase of the stage-5 boss fight: a floating boss made by the first phase's defeat
// sequence where the first phase fell. It glides towards a target point (clamped to its arena)
// and, once the fight runs, swings on a small arc around it. Its entry sequence glides it to the
// fighting position, fades in its phantoms with a looping sound and screen shakes, turns the
// player towards it, shows its dialogue and starts the fight with the boss music and the start
// caption. In the fight it chooses its patterns from a cycle that lengthens as its health
// falls. Every live step ends with its trails, the swing of its chains, the sparks of its orbs,
// the thunder strike that pattern 8 arms, the turn of its side gadgets and its animation. Its
// draw computes where its orbs, side pieces and torii hang (the step and the patterns read
// them a frame later) and paints them with its body, echoes and phantoms. On defeat it clears
// its attack objects and hands over to its own defeat sequence.
#include <cmath>
#include <utility>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/ArenaBoss.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/BossStepFrame.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HoverPoint.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int KOVETH_WHITE = 16777215;
constexpr EnemyStats KOVETH_STATS = {12000, 8, 22, 180, "koveth", 8, 10, ENEMY_CLOSED};
constexpr int KOVETH_HP_DEBUG = 1;
// `invincible` once the fight runs: the player's weapons hit it.
constexpr int KOVETH_HITTABLE = 1;

// Fight states of `attack_number`.
constexpr int KOVETH_NOT_STARTED = 0;
// The pause between patterns. Each pattern function sets this state itself when it ends; nothing
// else takes the boss out of a running pattern's state during the fight.
constexpr int KOVETH_IDLE = 1;
// The wait must be exceeded, not just reached: at full speed the choice falls in the 31st idle
// step, and the chosen pattern already runs in that same step.
constexpr int KOVETH_IDLE_WAIT = 30;
// The wait is set past its end when the fight starts, so the first pattern starts at once.
constexpr int KOVETH_FIRST_WAIT = 200;
// The cycle: the pattern at each position; positions 7 and 8 are skipped while health is high.
constexpr int KOVETH_CYCLE[] = {2, 3, 4, 3, 5, 8, 3, 6, 7};
// Has to match the number of entries in KOVETH_CYCLE, since it serves both as the bound for the
// index and as the point where the position wraps.
constexpr int KOVETH_CYCLE_LENGTH = 9;
// At 8000 health or more the cycle is 2, 3, 4, 3, 5, 8, 3. Below 8000 pattern 6 is added after it,
// and below 4000 pattern 7 as well.
constexpr int KOVETH_HEALTH_NO_SIX = 8000;
constexpr int KOVETH_POSITION_SIX = 7;
constexpr int KOVETH_HEALTH_NO_SEVEN = 4000;
constexpr int KOVETH_POSITION_SEVEN = 8;

constexpr int KOVETH_BEHIND_PLAYER = 10;
constexpr double KOVETH_MP_FULL = 8;
constexpr double KOVETH_MP_REGROW = 0.0001;

// The look the patterns end on.
constexpr int KOVETH_LOOK_REST = 596;

// Sounds.
constexpr int SOUND_TALISMAN = 169;
constexpr int SOUND_PRESENCE = 172; // looping, its volume the phantoms' opacity
constexpr int SOUND_TORII = 171;
constexpr int SOUND_TORII_CHIME = 56;
constexpr int SOUND_THUNDER = 53;
constexpr int SOUND_THUNDER_SHOT = 9;

// The entry sequence.
constexpr int ENTRY_GLIDE = 30;
constexpr int ENTRY_TURN = 200;
constexpr int ENTRY_TALK = 250;
// A rush entry jumps its counter from 1 to 100, past the glide mark at 30, so the turn mark at 200
// comes 100 steps later and the fight starts 50 steps after that.
constexpr int ENTRY_RUSH_COUNT = 100;
constexpr int ENTRY_FIGHT_HEIGHT = 150;
constexpr int VIEW_HALF_WIDTH = 320;
constexpr int CAPTION_DROP = 180;
constexpr int CAPTION_DEPTH = -1000;
constexpr int CAPTION_LENGTH = 15;
constexpr int CAPTION_TIMER = 60;
constexpr const char* CAPTION_TEXT = "開始";
constexpr const char* CAPTION_CHINA = "开始";
constexpr const char* ENTRY_DIALOGUE = "#s64";
constexpr const char* FIGHT_MUSIC = "boss07";
// EntryStartFight writes this value when the fight starts outside the rush, and the next entry
// that finds it skips the dialogue and starts at count 250.
constexpr int NOTSAVE_SEEN = 8;
// The player's poses that the entry turns to the facing-the-boss pose.
constexpr int PLAYER_POSE_A = 4;
constexpr int PLAYER_POSE_B = 67;
constexpr int PLAYER_POSE_FACING = 68;

// The sprites of the create's animation request and tables.
constexpr int KOVETH_LOOK_START = 281;
constexpr int KOVETH_LOOPS[][3] = {{277, 4, 15}};
constexpr int KOVETH_CHAINS[][2] = {{377, 370}, {363, 370}, {308, 302}, {313, 307}};

// The trails: variable and the limit it is shifted up to (it keeps limit + 1 entries).
constexpr int TRAIL_BODY = 15;
// Index 20 has to exist, because the side pieces hang at the position of entry 20 and the side
// pendulum reads entries 19 and 20. A lower limit would keep both from ever starting.
constexpr int TRAIL_POSITION = 20;
// The ten links of a torii chain read entries 0, 4, 8 up to 36, and the six of a side chain
// entries up to 20. A longer chain or a wider stride needs a larger limit here.
constexpr int TRAIL_TORII_SWING = 40;
constexpr int TRAIL_SIDE_SWING = 28;

// The chains' pendulums.
constexpr double SWING_LIMIT = 45;
constexpr double SWING_SPEED_LIMIT = 15;

// The sparks under the orbs.
constexpr int SPARK_WAIT = 3;
// Restarting at -5 and firing at 3 gives a pair of sparks every 8 steps at full speed.
constexpr int SPARK_RESTART = -5;
// The thunder strike.
constexpr int THUNDER_CHARGE = 180;
constexpr int THUNDER_LOWER = 128;
constexpr int THUNDER_SHAKE = 5;
// The gadget turn: out to this count and back.
constexpr double GADGET_OUT = 20.5;
// The count starts at 0 but comes to rest at 0.5. Drawing cuts frames to whole numbers, so both
// show frame 0; the far end of 20.5 shows frame 20.
constexpr double GADGET_REST = 0.5;
constexpr double GADGET_STEP = 0.5;

// Drawing.
constexpr int KOVETH_FAR_MARGIN = 128;
constexpr int KOVETH_GRAZE_RADIUS = 40;
constexpr int SPRITE_BEAM = 472;
constexpr int SPRITE_FAKE_ORB = 582;
constexpr int SPRITE_TORII = 583;
constexpr int SPRITE_ORB_COVER = 584;
constexpr int SPRITE_LINK = 585;
constexpr int SPRITE_SIDE_FRONT = 586;
constexpr int SPRITE_SIDE_BACK = 587;
constexpr int SPRITE_SIDE_DISC = 588;
constexpr int SPRITE_BODY_ALT = 591;
constexpr int SPRITE_SIDE_ANIMATED = 599;
constexpr int SPRITE_ORB = 600;
constexpr int SIDE_LINK_COLOUR = 8421504;
constexpr int TORII_LINK_COLOUR = 12632256;
constexpr double LINK_TILT = 26.5;
// Divides the distance to get the beam's vertical stretch: a gap of 106 pixels is drawn at scale
// 2.
constexpr double BEAM_LENGTH = 53;
// This is 0.75 / 180. Over a full charge the flash's base rises from 0.125 to 0.875, which with
// its ripple of 0.125 either way keeps the alpha between 0 and 1.
constexpr double THUNDER_FLASH_RATE = 0.00416666666666667;

// Removed at defeat by object type. An attack object that a new pattern makes has to be added
// here, or it stays on after the boss has fallen.
constexpr GameObject KOVETH_CLEARED[] = {
    OBJ_QVenemy_0_0d, OBJ_QVenemy_0_1b,   OBJ_QVenemy_0_1c,     OBJ_QVenemy_0_1d,
    OBJ_QVenemy_0_1e, OBJ_QVenemy_0_0f,   OBJ_QVenemy_0_1h,     OBJ_QVenemy_0_0g,
    OBJ_QVenemy_0_1i, OBJ_QVenemy_0_1j,   OBJ_QVenemy_0_1k,     OBJ_QVenemy_0_1l,
    OBJ_QVenemy_0_1m, OBJ_salwe_warphole, OBJ_salwe_kaen_ohuda, OBJ_salwe_nusa_9,
};
// A separate list for the Destroy event, so these also go when the boss is removed without a
// defeat.
constexpr GameObject KOVETH_DESTROY_CLEARED[] = {
    OBJ_wall_water_ob, OBJ_QVenemy_0_30, OBJ_QVenemy_0_31, OBJ_QVenemy_0_32, OBJ_QVenemy_0_33,
    OBJ_QVenemy_0_34,  OBJ_QVenemy_0_35, OBJ_QVenemy_0_36, OBJ_QVenemy_0_37,
};

GameValue KovethLoopTable(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, 0, 0);
}
// These first places use the same offsets as DrawAttachments, 48 to the side and 4 down. They
// stand in until the position trail is long enough for the draw to compute the real ones.
GameValue KovethOrbLeftX(CInstance* self, CInstance*)
{
    return Game_X(self) - 48;
}
GameValue KovethOrbRightX(CInstance* self, CInstance*)
{
    return Game_X(self) + 48;
}
GameValue KovethOrbY(CInstance* self, CInstance*)
{
    return Game_Y(self) + 4;
}

// The rows after the record, in the order the create assigns them; many are kept though
// nothing reads them.
constexpr GameStartValue KOVETH_START_VALUES[] = {
    {VAR_x_set_left, 5152},
    {VAR_x_set_right, 6368},
    {VAR_y_set_bottom, 640},
    {VAR_appearance_stop, 0},
    {VAR_appearance, 0},
    {VAR_appearance_count, 0},
    {VAR_message_interval, 0},
    {VAR_free_move, 0},
    {VAR_move_dis_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_move_dis_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_dis_space_x, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_huwahuwa_round, 0},
    {VAR_huwahuwa_span, 0},
    {VAR_temp_x, 0},
    {VAR_temp_y, 0},
    {VAR_free_dir, 1},
    {VAR_dir_dis, 0},
    {VAR_dir, 0},
    {VAR_camera_vs, 1},
    {VAR_attack_number, KOVETH_NOT_STARTED},
    {VAR_attack_number00, 0},
    {VAR_attack_interval, 0},
    {VAR_attack_00a, 0},
    {VAR_attack_00b, 0},
    {VAR_attack_00c, 0},
    {VAR_attack_00d, 0},
    {VAR_attack_00e, 0},
    {VAR_attack_00f, 0},
    {VAR_attack_00g, 0},
    {VAR_attack_00h, 0},
    {VAR_attack_00i, 0},
    {VAR_attack_00k, 0},
    {VAR_attack_01a, 0},
    {VAR_attack_01b, 0},
    {VAR_attack_01c, 0},
    {VAR_attack_01d, 0},
    {VAR_attack_01e, 0},
    {VAR_attack_01f, 0},
    {VAR_attack_01g, 0},
    {VAR_attack_01h, 0},
    {VAR_attack_02a, 0},
    {VAR_attack_03a, 0},
    {VAR_attack_03b, 0},
    {VAR_attack_03c, 0},
    {VAR_attack_03d, 0},
    {VAR_attack_03e, 0},
    {VAR_attack_03f, 0},
    {VAR_attack_04a, 0},
    {VAR_attack_05a, 0},
    {VAR_attack_05b, 0},
    {VAR_attack_05c, 0},
    {VAR_attack_05d, 0},
    {VAR_attack_06a, 0},
    {VAR_attack_06b, 0},
    {VAR_attack_06c, 0},
    {VAR_attack_06d, 0},
    {VAR_attack_06e, 0},
    {VAR_attack_07a, 0},
    {VAR_back_on, 1},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_move_count, 0},
    {VAR_gurad_mode, 0},
    {VAR_gurad_count, 0},
    {VAR_kuraisugi_count, 0},
    {VAR_hp_temp, 0, GameStartKind::Computed, BossStart_HitPoints},
    {VAR_damage_count, 0},
    {VAR_left_book_ob, -1},
    {VAR_right_book_ob, -1},
    {VAR_left_water_ob, -1},
    {VAR_right_water_ob, -1},
    {VAR_left_end_book_ob, -1},
    {VAR_right_end_book_ob, -1},
    {VAR_gravity_C, 0},
    {VAR_jump_mode, 0},
    {VAR_one_time, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_player_x, 0},
    {VAR_shake_count, 0},
    {VAR_sound_count, 0},
    {VAR_sound_range, 0, GameStartKind::Computed, BossStart_SoundRange},
    {VAR_hp_herf_message, 0},
    {VAR_total_alpha, 0},
    {VAR_genei_rot1, 0},
    {VAR_genei_rot2, 0},
    {VAR_genei_alpha, 0},
    {VAR_genei_shake, 0},
    {VAR_genei_shake_fade, 0},
    {VAR_new_old_switch, 0},
    {VAR_torii_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_torii_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_torii_alpha, 0},
    {VAR_tama_visible, 0},
    {VAR_tama_lx, 0, GameStartKind::Computed, KovethOrbLeftX},
    {VAR_tama_ly, 0, GameStartKind::Computed, KovethOrbY},
    {VAR_tama_rx, 0, GameStartKind::Computed, KovethOrbRightX},
    {VAR_tama_ry, 0, GameStartKind::Computed, KovethOrbY},
    {VAR_tama_rot, 0},
    {VAR_nise_tama_l, 0},
    {VAR_nise_tama_r, 0},
    {VAR_nise_lx, 0},
    {VAR_nise_ly, 0},
    {VAR_nise_rx, 0},
    {VAR_nise_ry, 0},
    {VAR_side_torii_alpha, 0},
    {VAR_side_genei_rot1, 0},
    {VAR_side_genei_rot2, 0},
    {VAR_side_genei_alpha, 0},
    {VAR_side_torii_count, 0},
    {VAR_torii_nusa_rot, 0},
    {VAR_torii_nusa_velo, 0},
    {VAR_torii_nusa_velo_after, 0},
    {VAR_side_nusa_rot, 0},
    {VAR_side_nusa_velo, 0},
    {VAR_side_nusa_velo_after, 0},
    {VAR_kona_count, 0},
    {VAR_thunder_interval, 0},
    {VAR_thunder_attack_on, 0},
    {VAR_thunder_count, 0},
    {VAR_sb_lx, 0},
    {VAR_sb_rx, 0},
    {VAR_sb_y, 0},
    {VAR_hole_l1, -1},
    {VAR_hole_l2, -1},
    {VAR_hole_r1, -1},
    {VAR_hole_r2, -1},
    {VAR_animation, 0},
    {VAR_gadget_rot_on, 0},
    {VAR_gadget_rot_count, 0},
    {VAR_gadget_rev, 0},
    {VAR_gadget_dir, 1},
    {VAR_afterarray_index, 0, GameStartKind::Array},
    {VAR_afterarray_image, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
    {VAR_afterarray_yscale, 0, GameStartKind::Array},
    {VAR_afterarray_tnx, 0, GameStartKind::Array},
    {VAR_afterarray_snx, 0, GameStartKind::Array},
    {VAR_sprite_anim, KOVETH_LOOK_START},
    {VAR_anim, 0, GameStartKind::Computed, BossStart_AskedLook},
    {VAR_animbool, 0},
    {VAR_temp_anim, 0, GameStartKind::Computed, BossStart_ShownLook},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
    {VAR_animloop, 0, GameStartKind::Computed, KovethLoopTable},
};
// Since the create sets `bosslash_mode` to 0 and KovethEntry reads it in its first step, a rush
// boss must be given its flag between the two.
constexpr GameStartValue KOVETH_LAST_VALUES[] = {
    {VAR_bosslash_mode, 0},
    {VAR_speed_clear, 0},
};

// ---- Small helpers ----------------------------------------------------------------------------

GameValue Slow()
{
    return Game_Global(VAR_slow_speed);
}
// Returns a reference, so a change through a kept `clock` or `count` changes the boss itself.
// Where a pattern copies the clock into `t`, the marks of that step go on being tested against the
// old value even after a reset.
GameValue& Var(CInstance* self, GameVariable var)
{
    return Game_Var(self, var);
}
GameValue Depth(CInstance* self)
{
    return Game_Builtin(self, BV_depth);
}
void Shake(CInstance* self, CInstance* other, double strength)
{
    Game_Script(psl_Script_window_shake, self, other, strength);
}
// Cuts toward zero, so frame 3.5 becomes 3. The drawing passes half frames, such as the animation
// counter times 0.5.
GameValue Whole(const GameValue& value)
{
    return GameValue(std::trunc(value.Real()));
}
GameValue ViewCentreX()
{
    return Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + VIEW_HALF_WIDTH;
}

// Whether the clock reaches the mark in this step (the game's slow-motion-aware test).
bool Reaches(CInstance* self, CInstance* other, const GameValue& clock, double mark)
{
    // A plain equality would not do: in slow motion the clock moves by fractions and can go from
    // 9.7 to 10.2 without ever being 10.
    return Game_Script(psl_Script_slow_round, self, other, clock, mark).Bool();
}

// ---- Defeat ------------------------------------------------------------------------------------

void KovethDefeat(CInstance* self, CInstance* other)
{
    Boss_DestroyEach(self, other, KOVETH_CLEARED);
    // The sound loops, so it would play on without its boss.
    Game_Call(self, other, FN_audio_stop_sound, SOUND_PRESENCE);
    const int32_t sequence = Boss_MakeDefeatSequence(self, other, OBJ_QVdestroy_0_1a);
    // The sequence takes over the horizontal scale, and with it the side the boss faces, before
    // the boss is finished off in the next line.
    Game_SetBuiltinOn(sequence, BV_image_xscale, Game_Builtin(self, BV_image_xscale));
    Boss_FinishDefeat(self, other);
}

// Ties the defeat into the shared step frame: Boss_StepFrame is given KovethDefeat to call, and
// its return value decides whether the rest of the step runs.
constexpr BossStepFrame KOVETH_FRAME = {
    BOSS_NO_LOOP_SOUND, KOVETH_BEHIND_PLAYER, KovethDefeat, nullptr, nullptr, false,
    KOVETH_MP_FULL,     KOVETH_MP_REGROW};

// ---- Entry sequence ----------------------------------------------------------------------------

void EntryFightPosition(CInstance* self)
{
    // Sets just the target, which leaves the boss to glide there. With the floor line at 640 the
    // fighting height is 490.
    Var(self, VAR_move_dis_x) = ViewCentreX();
    Var(self, VAR_move_dis_y) = Var(self, VAR_y_set_bottom) - ENTRY_FIGHT_HEIGHT;
}

// The player, facing away from the boss, is turned by a virtual press towards it.
void EntryTurnPlayer(CInstance* self)
{
    // A `player_dir` of 1 means facing right. The press goes to the input task, not to the
    // player's direction, and is left out when she already faces the boss; a boss straight above
    // her counts as being on the right.
    const int32_t player = Game_Object(OBJ_player);
    const GameValue facing = Game_VarOf(player, VAR_player_dir);
    const int32_t input = Game_Object(OBJ_input_task);
    if (Game_X(self) >= Game_BuiltinOf(player, BV_x))
    {
        if (facing != 1) Game_SetVarOn(input, VAR_v_button_right, 1);
    }
    else if (facing != -1)
        Game_SetVarOn(input, VAR_v_button_left, 1);
}

// From the turn on: the body and the phantoms fade in, the phantoms turn, a shake every fourth
// step.
void EntryFadeIn(CInstance* self, CInstance* other)
{
    // The body stops at a faint 0.1 and the phantoms reach full strength, both after about 100
    // steps. KovethFightFadeIns takes over from these values. None of these additions is slowed.
    if (Var(self, VAR_total_alpha) < 0.1) Var(self, VAR_total_alpha) += 0.001;
    if (Var(self, VAR_genei_alpha) < 1) Var(self, VAR_genei_alpha) += 0.01;
    Var(self, VAR_genei_rot1) += 1;
    Var(self, VAR_genei_rot2) += 9;
    // The phantoms' brightness follows the sine of this angle and is 0 at 270, so the change
    // between plain and cross-faded copies falls where they cannot be seen. Going on from -90
    // keeps the sine unbroken; the next change comes 40 steps later.
    if (Var(self, VAR_genei_rot2) >= 270)
    {
        Var(self, VAR_genei_rot2) -= 360;
        Var(self, VAR_new_old_switch) += 1;
        if (Var(self, VAR_new_old_switch) >= 2) Var(self, VAR_new_old_switch) = 0;
    }
    Var(self, VAR_genei_shake) += 1;
    if (Var(self, VAR_genei_shake) >= 1)
    {
        Var(self, VAR_genei_shake) = -3;
        Shake(self, other, 3);
    }
}

// Setting `appearance` ends the entry, so this runs once. The gauge's `boss_mode` is what the step
// looks at afterwards, so the first pattern starts in this very step. In the rush the music starts
// too, but the caption and the dialogue mark are left out.
void EntryStartFight(CInstance* self, CInstance* other)
{
    Var(self, VAR_appearance) = 1;
    const int32_t gauge = Game_Object(OBJ_gauge);
    Game_SetVarOn(gauge, VAR_boss_mode, 1);
    Game_Global(VAR_music_play) = FIGHT_MUSIC;
    if (!Var(self, VAR_bosslash_mode))
    {
        SplitFlap_Make(self, other, ViewCentreX(), Game_FirstVarOr(gauge, VAR_yy, 0) + CAPTION_DROP,
                       CAPTION_DEPTH, OBJ_patapata_anim_j,
                       Game_Global(VAR_steam_china) ? CAPTION_CHINA : CAPTION_TEXT, CAPTION_LENGTH,
                       CAPTION_TIMER);
        Game_SetVarOn(gauge, VAR_audio_name_true, 1);
        Game_Global(VAR_notsave) = NOTSAVE_SEEN;
    }
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
}

// The counter rises by a plain 1 whatever the slow motion, which is why its marks can be tested by
// equality. It also keeps running while the dialogue is open, so the fade-in and the shakes go on
// behind it.
void KovethEntry(CInstance* self, CInstance* other)
{
    GameValue& count = Var(self, VAR_appearance_count);
    count += 1;
    const bool rush = Var(self, VAR_bosslash_mode).Bool();
    // The temp values are set along with the target, so a rush boss has no way to glide. `count`
    // is a reference, and the jump to 100 already counts for the tests below.
    if (rush && count == 1)
    {
        Var(self, VAR_move_dis_x) = ViewCentreX();
        Var(self, VAR_temp_x) = Var(self, VAR_move_dis_x);
        Var(self, VAR_move_dis_y) = Var(self, VAR_y_set_bottom) - ENTRY_FIGHT_HEIGHT;
        Var(self, VAR_temp_y) = Var(self, VAR_move_dis_y);
        count = ENTRY_RUSH_COUNT;
    }
    if (count == ENTRY_GLIDE) EntryFightPosition(self);
    if (count == ENTRY_TURN && !rush) EntryTurnPlayer(self);
    if (count == ENTRY_TURN)
    {
        Game_Call(self, other, FN_audio_play_sound, SOUND_PRESENCE, GAME_SOUND_PRIORITY, true);
        // The loop starts silent; from here the step sets its volume from the phantoms' opacity.
        Game_Call(self, other, FN_audio_sound_gain, SOUND_PRESENCE, 0, 0);
    }
    if (count >= ENTRY_TURN) EntryFadeIn(self, other);
    if (count == ENTRY_TALK && !rush)
    {
        const int32_t vision = Game_Object(OBJ_player_vision);
        const GameValue pose = Game_VarOf(vision, VAR_sprite_anim);
        if (pose == PLAYER_POSE_A || pose == PLAYER_POSE_B)
            Game_SetVarOn(vision, VAR_sprite_anim, PLAYER_POSE_FACING);
        if (Game_Global(VAR_notsave) != NOTSAVE_SEEN)
            Game_Script(psl_Script_message_create, self, other, ENTRY_DIALOGUE);
    }
    const bool seen = Game_Global(VAR_notsave) == NOTSAVE_SEEN;
    // Three ways into the fight: the dialogue has just ended, it was seen before, or this is a
    // rush. The last two wait for count 250.
    if (Game_Script(psl_Script_message_end, self, other, ENTRY_DIALOGUE).Bool() ||
        (seen && count == ENTRY_TALK) || (rush && count == ENTRY_TALK))
        EntryStartFight(self, other);
}

// After the start: shakes at growing intervals until the fade count reaches 25.
void KovethStartShakes(CInstance* self, CInstance* other)
{
    // The fade count grows by 0.1 a step and so reaches 25 after about 250 full steps. The gap
    // between shakes runs from -3 up to the fade count plus 1: about 4 steps at the start, about
    // 14 when the fade count is near 10.
    const GameValue slow = Slow();
    Var(self, VAR_genei_shake_fade) += GameValue(0.1) * slow;
    if (!(Var(self, VAR_genei_shake_fade) < 25)) return;
    Var(self, VAR_genei_shake) += slow;
    if (Var(self, VAR_genei_shake) >= Var(self, VAR_genei_shake_fade) + 1)
    {
        Var(self, VAR_genei_shake) = -3;
        Shake(self, other, 1);
    }
}

// While the fight runs: the phantoms fade out, the body, the swing and the torii fade in.
void KovethFightFadeIns(CInstance* self, CInstance* other)
{
    // The fades are not slowed, and each stops by itself at its limit, so this can run in every
    // step of the fight. `invincible` is written again each time.
    if (Var(self, VAR_genei_alpha) > 0) Var(self, VAR_genei_alpha) -= 0.01;
    if (Var(self, VAR_total_alpha) < 1) Var(self, VAR_total_alpha) += 0.01;
    if (Var(self, VAR_huwahuwa_span) < 1) Var(self, VAR_huwahuwa_span) += 0.05;
    Var(self, VAR_invincible) = KOVETH_HITTABLE;
    if (Var(self, VAR_torii_alpha) < 1)
    {
        // An alpha of exactly 0 exists just in the first step of the fade, so the two sounds play
        // once.
        if (Var(self, VAR_torii_alpha) == 0)
        {
            Game_Sound(self, other, SOUND_TORII);
            Game_Sound(self, other, SOUND_TORII_CHIME);
        }
        Var(self, VAR_torii_alpha) += 0.05;
        // Skipped once the torii is fully shown, so it cannot bring back orbs that pattern 2 hides
        // later. During the fade pattern 2 already runs, after this in the step, and its 0 has the
        // last word.
        if (Var(self, VAR_torii_alpha) >= 0.5) Var(self, VAR_tama_visible) = 1;
    }
}

// ---- Floating movement -------------------------------------------------------------------------

// ---- The choice of the next pattern ----------------------------------------------------------

void KovethChoose(CInstance* self)
{
    // Takes the pattern at the current position, then moves the position on. The health is
    // therefore tested one choice ahead: if it falls below 8000 while the last pattern of the
    // short cycle is running, the position has already gone back to 0 and pattern 6 comes a round
    // later.
    Var(self, VAR_gadget_rot_on) = 1;
    GameValue& position = Var(self, VAR_attack_number00);
    const int at = position.Int();
    if (at >= 0 && at < KOVETH_CYCLE_LENGTH) Var(self, VAR_attack_number) = KOVETH_CYCLE[at];
    position += 1;
    const GameValue hp = Var(self, VAR_enemy_hp);
    // The end of the table is tested first, then the two health limits; a position sent back to 0
    // matches neither of them.
    if (position >= KOVETH_CYCLE_LENGTH) position = 0;
    if (hp >= KOVETH_HEALTH_NO_SIX && position == KOVETH_POSITION_SIX) position = 0;
    if (hp >= KOVETH_HEALTH_NO_SEVEN && position == KOVETH_POSITION_SEVEN) position = 0;
}

// ---- Pattern 2: the grid of targets and the rolling orbs ----------------------------------------

constexpr int PATTERN_TARGETS = 2;
// Three rows of ten less the four places left out of row 0: 6 + 10 + 10. It must be changed
// together with the columns and the gap, or the last row is left short or runs over.
constexpr int TARGET_COUNT = 26;
constexpr int TARGET_COLUMNS = 10;
constexpr int TARGET_GAP_FROM = 3; // row 0 skips columns 3 to 6
constexpr int TARGET_GAP = 4;
// Columns run from 176 to 176 + 9 * 32 = 464, which centres the grid on the 640-wide view.
constexpr int TARGET_LEFT = 176;
constexpr int TARGET_TOP = 136;
constexpr int TARGET_PITCH = 32;
constexpr double TARGET_SCALE = 0.5;
// The timer runs from -2 to 1, so a target is thrown every 3 steps at full speed.
constexpr int TARGET_WAIT = -2;
constexpr int ORB_REST_LEFT = 80;
constexpr int ORB_REST_RIGHT = 560;
constexpr int ORB_REST_TOP = 120;
constexpr double ORB_GLIDE = 0.1;
constexpr double ROLL_SPEED = 2.2;
constexpr int ROLL_RECALL = 60;
constexpr double PULSE_RATE = 9;
constexpr double PULSE_FADE = 0.01;
constexpr double PULSE_FULL = 0.5;

GameValue ViewTop()
{
    return Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
}

// A rolling orb released from a fake orb's resting place.
void KovethRoll(CInstance* self, CInstance* other, int restX, int number, double speed)
{
    // Starts from the resting place and not from where the fake orb is. The glide closes a tenth
    // of the gap in each step, so by the release the two practically coincide.
    const int32_t roller = Game_Make(self, other, Var(self, VAR_attack_00g) + restX,
                                     Var(self, VAR_attack_00h) + ORB_REST_TOP, 0, OBJ_QVenemy_0_1c);
    Game_SetVarOn(roller, VAR_set_number, number);
    Game_SetVarOn(roller, VAR_x_velo, speed);
}

void KovethThrowTarget(CInstance* self, CInstance* other)
{
    Var(self, VAR_attack_00c) = TARGET_WAIT;
    // The target is made on the boss and given its grid place as an end point. The place is
    // reckoned from the stored view corner, so the grid does not shift if the view does.
    const int32_t target = Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_QVenemy_0_1b);
    Game_SetVarOn(target, VAR_end_x,
                  Var(self, VAR_attack_00g) + TARGET_LEFT + Var(self, VAR_attack_00d) * TARGET_PITCH);
    Game_SetVarOn(target, VAR_end_y,
                  Var(self, VAR_attack_00h) + TARGET_TOP + Var(self, VAR_attack_00e) * TARGET_PITCH);
    Game_SetBuiltinOn(target, BV_image_xscale, TARGET_SCALE);
    Game_SetBuiltinOn(target, BV_image_yscale, TARGET_SCALE);
    Game_Sound(self, other, SOUND_TALISMAN);
    GameValue& column = Var(self, VAR_attack_00d);
    column += 1;
    // In row 0 the column goes 0, 1, 2 and then from 3 to 7, which leaves the middle open.
    if (column == TARGET_GAP_FROM && Var(self, VAR_attack_00e) == 0) column += TARGET_GAP;
    // After column 9 the value 10 wraps to 0 and the next row begins.
    if (column >= TARGET_COLUMNS)
    {
        column -= TARGET_COLUMNS;
        Var(self, VAR_attack_00e) += 1;
    }
    Var(self, VAR_attack_00f) += 1;
}

// Pattern 2: the boss's orbs become fake orbs that glide to the view's edges while it throws a
// grid of 26 targets; the fake orbs turn into two rolling orbs that strike the targets, and once
// one of them has counted its end out the boss recalls them and its look calms down.
void KovethTargets(CInstance* self, CInstance* other)
{
    // Three stages share this function. While `attack_00a` climbs to 0.5 the look changes; at 0.5
    // the orbs glide, the targets are thrown and the rollers released; once `attack_00k` is 1 the
    // look goes back. `attack_00b` is the angle of the body's pulse between its two sprites.
    const GameValue slow = Slow();
    GameValue& pulse = Var(self, VAR_attack_00b);
    GameValue& fade = Var(self, VAR_attack_00a);
    if (Var(self, VAR_attack_00k) == 0)
    {
        pulse += GameValue(PULSE_RATE) * slow;
        if (pulse >= 360) pulse -= 360;
    }
    // Written in each step, but the last stage below overrides it with the player's position, so
    // the order of the two matters.
    Var(self, VAR_move_dis_x) = ViewCentreX();
    if (fade < PULSE_FULL)
    {
        if (Var(self, VAR_attack_00k) == 0)
        {
            fade += PULSE_FADE;
            // The fake orbs copy the real ones' places throughout the first stage while the real
            // ones are hidden, so the exchange shows no jump. The copying ends when the glide
            // begins.
            Var(self, VAR_nise_tama_l) = 1;
            Var(self, VAR_nise_tama_r) = 1;
            Var(self, VAR_nise_lx) = Var(self, VAR_tama_lx);
            Var(self, VAR_nise_ly) = Var(self, VAR_tama_ly);
            Var(self, VAR_nise_rx) = Var(self, VAR_tama_rx);
            Var(self, VAR_nise_ry) = Var(self, VAR_tama_ry);
            Var(self, VAR_tama_visible) = 0;
        }
        // The view's corner is taken anew until the second stage starts and then stays as it is
        // for the whole grid.
        Var(self, VAR_attack_00g) = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
        Var(self, VAR_attack_00h) = ViewTop();
    }
    else
    {
        Var(self, VAR_camera_vs) = 0;
        Var(self, VAR_attack_00c) += slow;
        const GameValue left = Var(self, VAR_attack_00g), top = Var(self, VAR_attack_00h) + ORB_REST_TOP;
        if (Var(self, VAR_nise_tama_l))
        {
            Var(self, VAR_nise_lx) += (left + ORB_REST_LEFT - Var(self, VAR_nise_lx)) * ORB_GLIDE;
            Var(self, VAR_nise_ly) += (top - Var(self, VAR_nise_ly)) * ORB_GLIDE;
        }
        if (Var(self, VAR_nise_tama_r))
        {
            Var(self, VAR_nise_rx) += (left + ORB_REST_RIGHT - Var(self, VAR_nise_rx)) * ORB_GLIDE;
            Var(self, VAR_nise_ry) += (top - Var(self, VAR_nise_ry)) * ORB_GLIDE;
        }
        if (Var(self, VAR_attack_00f) < TARGET_COUNT)
        {
            if (Var(self, VAR_attack_00c) >= 1) KovethThrowTarget(self, other);
        }
        // Tested after the throw: the release timer starts in the step of the last throw.
        if (Var(self, VAR_attack_00f) >= TARGET_COUNT)
        {
            GameValue& release = Var(self, VAR_attack_00i);
            release += slow;
            if (Reaches(self, other, release, 10))
            {
                Var(self, VAR_nise_tama_r) = 0;
                KovethRoll(self, other, ORB_REST_RIGHT, 0, ROLL_SPEED);
            }
            if (Reaches(self, other, release, 20))
            {
                Var(self, VAR_nise_tama_l) = 0;
                KovethRoll(self, other, ORB_REST_LEFT, 1, -ROLL_SPEED);
            }
        }
    }
    // The first roller's `end_count` decides for both. The destroy call names the object and not
    // an instance, so it removes the two together, and the boss's own orbs come back.
    if (Game_Exists(self, other, OBJ_QVenemy_0_1c) &&
        Game_FirstVarOr(OBJ_QVenemy_0_1c, VAR_end_count, 0) >= ROLL_RECALL)
    {
        Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_QVenemy_0_1c));
        Var(self, VAR_attack_00k) = 1;
        Var(self, VAR_camera_vs) = 1;
        Var(self, VAR_tama_visible) = 1;
    }
    if (Var(self, VAR_attack_00k) != 0)
    {
        Var(self, VAR_move_dis_x) = Player_X();
        if (fade > 0)
            fade -= PULSE_FADE;
        else
            Var(self, VAR_sprite_anim) = KOVETH_LOOK_REST;
        // The pulse runs on to a full turn and is held there until the fade is done too. At 360
        // the pulse adds nothing to the blend, so the body is back on its normal sprite when both
        // are set to 0.
        if (pulse < 360)
            pulse += GameValue(PULSE_RATE) * slow;
        else
            pulse = 360;
        if (pulse >= 360 && fade <= 0)
        {
            // `attack_00k` is among them; left at 1, the next play would begin in the last stage.
            for (GameVariable var :
                 {VAR_attack_00a, VAR_attack_00b, VAR_attack_00c, VAR_attack_00d, VAR_attack_00e,
                  VAR_attack_00f, VAR_attack_00g, VAR_attack_00h, VAR_attack_00i, VAR_attack_00k})
                Var(self, var) = 0;
            Var(self, VAR_attack_number) = KOVETH_IDLE;
            Var(self, VAR_sprite_anim) = KOVETH_LOOK_REST;
            Var(self, VAR_camera_vs) = 1;
        }
    }
}

// ---- Pattern 3: the warp holes -----------------------------------------------------------------

constexpr int PATTERN_WARPS = 3;
constexpr int WARP_LOOK = 590;
constexpr int WARP_HOLE_ABOVE = 10;
constexpr int WARP_SHOT_ABOVE = 20;
constexpr int WARP_HEIGHT = 170;
constexpr int WARP_BESIDE = 128;
constexpr int WARP_DRIFT = 48;
constexpr int WARP_OPEN = 80;
constexpr int WARP_FIRE_FROM = 130;
constexpr int WARP_MOVE_FROM = 150;
constexpr int WARP_BELOW = 310;
// A pair every 11 steps at full speed. The timer starts at 0, so the first pair leaves at once at
// 130, and 17 pairs fit in before 310.
constexpr int WARP_FIRE_WAIT = -10;
constexpr int WARP_SHAKE = 2;
constexpr int WARP_VARIANTS = 3;
constexpr int SOUND_WARP_SHOT = 9;
// The entry holes' heading and distance from the orbs by variant.
constexpr double WARP_ENTRY_HEADING[WARP_VARIANTS] = {120, 0, 90};
constexpr double WARP_ENTRY_DISTANCE[WARP_VARIANTS] = {64, 96, 128};

GameValue HoleVar(CInstance* self, GameVariable hole, GameVariable var)
{
    return Game_VarOf(Var(self, hole).Int(), var);
}
// For use between WarpOpen and the end of the pattern, while the four hole variables hold real
// holes; outside that time they are -1.
void MoveHole(CInstance* self, GameVariable hole, const GameValue& x, const GameValue& y)
{
    const int32_t id = Var(self, hole).Int();
    Game_SetBuiltinOn(id, BV_x, x);
    Game_SetBuiltinOn(id, BV_y, y);
}
void ClampHoleToFloor(CInstance* self, GameVariable hole)
{
    const int32_t id = Var(self, hole).Int();
    if (Game_BuiltinOf(id, BV_y) >= Var(self, VAR_y_set_bottom))
        Game_SetBuiltinOn(id, BV_y, Var(self, VAR_y_set_bottom));
}

// Where the exit holes stand for the variant (left, then right).
void WarpExitPlaces(CInstance* self, CInstance* other, GameValue (&place)[2][2])
{
    // `attack_01f` is what moves the exits. In variant 0 it is an angle, with the exits opposite
    // each other 32 pixels from the middle between the side pieces. In variant 1 it is a distance
    // carrying them outwards and up, in variant 2 one carrying them inwards along the floor.
    const GameValue f = Var(self, VAR_attack_01f);
    const GameValue sbl = Var(self, VAR_sb_lx), sbr = Var(self, VAR_sb_rx), sby = Var(self, VAR_sb_y);
    const int variant = Var(self, VAR_attack_01g).Int();
    if (variant == 0)
    {
        const GameValue c = (sbl + sbr) / 2;
        place[0][0] = c + Game_Sin360(self, other, f - 90) * 32;
        place[0][1] = sby + Game_Cos360(self, other, f - 90) * 32;
        place[1][0] = c + Game_Sin360(self, other, f + 90) * 32;
        place[1][1] = sby + Game_Cos360(self, other, f + 90) * 32;
    }
    else if (variant == 1)
    {
        place[0][0] = sbl - 64 - f;
        place[0][1] = sby + 48 - f;
        place[1][0] = sbr + 64 + f;
        place[1][1] = sby + 48 - f;
    }
    else
    {
        const GameValue floor = Var(self, VAR_y_set_bottom) - 8;
        place[0][0] = sbl - 128 + f;
        place[0][1] = floor;
        place[1][0] = sbr + 128 - f;
        place[1][1] = floor;
    }
}

// The entry holes beside the orbs, mirror images about the boss (left, then right).
void WarpEntryPlaces(CInstance* self, CInstance* other, GameValue (&place)[2][2])
{
    // Headings count from straight down, with the sine for x and the cosine for y. Variant 0 has
    // heading 120 and distance 64, so the left hole lies about 55 pixels left of the left orb and
    // 32 above it.
    const GameValue c = Var(self, VAR_attack_01c), d = Var(self, VAR_attack_01d);
    const GameValue sx = Game_Sin360(self, other, c) * d, cy = Game_Cos360(self, other, c) * d;
    place[0][0] = Var(self, VAR_tama_lx) - sx;
    place[0][1] = Var(self, VAR_tama_ly) + cy;
    place[1][0] = Var(self, VAR_tama_rx) + sx;
    place[1][1] = Var(self, VAR_tama_ry) + cy;
}

void WarpOpen(CInstance* self, CInstance* other)
{
    Var(self, VAR_sprite_anim) = WARP_LOOK;
    const GameValue px = Player_X();
    // Keeps which side the player was on when the holes opened: 1 is to the left, 2 to the right.
    // WarpHoles later drifts the boss that way without looking at her again.
    Var(self, VAR_attack_01b) = Game_X(self) > px ? 1 : 2;
    const int variant = Var(self, VAR_attack_01g).Int();
    if (variant == 0)
    {
        const bool right = px > Game_X(self);
        // Starts at 85 degrees towards the player and turns by 1 a step the other way. With her on
        // the right, the 160 steps of movement take the heading from 85 through straight down to
        // -75.
        Var(self, VAR_attack_01f) = right ? 85 : -85;
        Var(self, VAR_attack_01h) = right ? -1 : 1;
    }
    const GameValue f = Var(self, VAR_attack_01f);
    const GameValue headings[2] = {variant == 0 ? f : GameValue(variant == 1 ? 0 : -90),
                                   variant == 0 ? f : GameValue(variant == 1 ? 0 : 90)};
    const GameValue depth = Depth(self) - WARP_HOLE_ABOVE;
    GameValue exits[2][2], entries[2][2];
    // The exits are made before the entries, because each entry is given its exit's handle.
    WarpExitPlaces(self, other, exits);
    const GameVariable exitVars[2] = {VAR_hole_l2, VAR_hole_r2};
    for (int side = 0; side < 2; ++side)
    {
        const int32_t hole =
            Game_Make(self, other, exits[side][0], exits[side][1], depth, OBJ_salwe_warphole);
        Var(self, exitVars[side]) = hole;
        Game_SetVarOn(hole, VAR_set_dir, headings[side]);
    }
    WarpEntryPlaces(self, other, entries);
    const GameVariable entryVars[2] = {VAR_hole_l1, VAR_hole_r1};
    for (int side = 0; side < 2; ++side)
    {
        const int32_t hole =
            Game_Make(self, other, entries[side][0], entries[side][1], depth, OBJ_salwe_warphole);
        Var(self, entryVars[side]) = hole;
        Game_SetVarOn(hole, VAR_exit_ob, Var(self, exitVars[side]));
    }
}

// Puts the holes back in place in each step, so they travel with the boss. The places are worked
// out before the angles and distances change below, so a change shows one step later.
void WarpHoles(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    const bool moving = Var(self, VAR_attack_01a) >= WARP_MOVE_FROM;
    GameValue entries[2][2], exits[2][2];
    WarpEntryPlaces(self, other, entries);
    MoveHole(self, VAR_hole_l1, entries[0][0], entries[0][1]);
    MoveHole(self, VAR_hole_r1, entries[1][0], entries[1][1]);
    WarpExitPlaces(self, other, exits);
    MoveHole(self, VAR_hole_l2, exits[0][0], exits[0][1]);
    MoveHole(self, VAR_hole_r2, exits[1][0], exits[1][1]);
    const int variant = Var(self, VAR_attack_01g).Int();
    if (variant == 0)
    {
        Game_SetVarOn(Var(self, VAR_hole_l2).Int(), VAR_set_dir, Var(self, VAR_attack_01f));
        Game_SetVarOn(Var(self, VAR_hole_r2).Int(), VAR_set_dir, Var(self, VAR_attack_01f));
    }
    // For 70 steps after opening the holes just hang on the boss, and the first shots go through
    // while they still do.
    if (moving)
    {
        if (variant == 1)
        {
            // The aim is 32 pixels above the player's own position.
            const int32_t player = Game_Object(OBJ_player);
            const GameValue aimX = Game_BuiltinOf(player, BV_x), aimY = Game_BuiltinOf(player, BV_y) - 32;
            for (GameVariable hole : {VAR_hole_l2, VAR_hole_r2})
            {
                const int32_t id = Var(self, hole).Int();
                // point_direction counts from the right and upwards, the headings here from
                // straight down. Adding 90 converts one to the other: down is 270 there and
                // becomes 360, which is 0.
                const GameValue heading = Game_Call(self, other, FN_point_direction, Game_BuiltinOf(id, BV_x),
                                                    Game_BuiltinOf(id, BV_y), aimX, aimY) +
                                          90;
                Game_SetVarOn(id, VAR_set_dir,
                              Game_Script(psl_Script_homing360, self, other, HoleVar(self, hole, VAR_set_dir),
                                          heading, 0.4));
            }
            // Over 160 full steps the exits drift 80 pixels out and up and the entry distance
            // grows from 96 to 136. In variant 2 the exits move 240 pixels inwards and the
            // distance shrinks from 128 to 48.
            Var(self, VAR_attack_01f) += GameValue(0.5) * slow;
            Var(self, VAR_attack_01d) += GameValue(0.25) * slow;
        }
        else if (variant == 2)
        {
            Var(self, VAR_attack_01f) += GameValue(1.5) * slow;
            Var(self, VAR_attack_01d) -= GameValue(0.5) * slow;
        }
        else
            Var(self, VAR_attack_01f) += Var(self, VAR_attack_01h) * slow;
        // The target is set 48 pixels ahead of wherever the boss is, so it keeps gliding and does
        // not arrive.
        const GameValue side = Var(self, VAR_attack_01b);
        if (side == 1) Var(self, VAR_move_dis_x) = Game_X(self) - WARP_DRIFT;
        if (side == 2) Var(self, VAR_move_dis_x) = Game_X(self) + WARP_DRIFT;
    }
    // Holes at or under the floor line are put on it. Variant 1 has no need of this while its
    // exits rise.
    if (variant != 1)
    {
        ClampHoleToFloor(self, VAR_hole_l2);
        ClampHoleToFloor(self, VAR_hole_r2);
    }
}

// The left shot gets the mirrored heading. Both headings matter little while the entry holes
// exist, since the shot turns to its `target` in each of its steps until it is caught.
void WarpFire(CInstance* self, CInstance* other)
{
    Var(self, VAR_attack_01e) += Slow();
    if (!(Var(self, VAR_attack_01e) >= 1)) return;
    Var(self, VAR_attack_01e) = WARP_FIRE_WAIT;
    const GameValue depth = Depth(self) - WARP_SHOT_ABOVE;
    const GameValue heading = Var(self, VAR_attack_01c);
    const int32_t right =
        Game_Make(self, other, Var(self, VAR_tama_rx), Var(self, VAR_tama_ry), depth, OBJ_QVenemy_0_0f);
    Game_SetVarOn(right, VAR_set_dir, heading);
    Game_SetVarOn(right, VAR_target, Var(self, VAR_hole_r1));
    const int32_t left =
        Game_Make(self, other, Var(self, VAR_tama_lx), Var(self, VAR_tama_ly), depth, OBJ_QVenemy_0_0f);
    Game_SetVarOn(left, VAR_set_dir, GameValue(0) - heading);
    Game_SetVarOn(left, VAR_target, Var(self, VAR_hole_l1));
    Shake(self, other, WARP_SHAKE);
    Game_Sound(self, other, SOUND_WARP_SHOT);
}

// Pattern 3: beside the player the boss opens two entry holes by its orbs and two exit holes
// whose places and aim follow the variant (advancing each play), and fires pairs of shots
// through them for 180 steps.
void KovethWarps(CInstance* self, CInstance* other)
{
    // Timetable of the clock: place and variant at 10, holes from 80, shots from 130, moving holes
    // from 150, the last shots before 310, the end at 350. The 40 steps left at the end let the
    // shots inside the holes come out.
    GameValue& clock = Var(self, VAR_attack_01a);
    clock += Slow();
    const GameValue t = clock;
    if (Reaches(self, other, t, 10))
    {
        const int variant = Var(self, VAR_attack_01g).Int();
        if (variant >= 0 && variant < WARP_VARIANTS)
        {
            Var(self, VAR_attack_01c) = WARP_ENTRY_HEADING[variant];
            Var(self, VAR_attack_01d) = WARP_ENTRY_DISTANCE[variant];
        }
        const GameValue px = Player_X();
        // The boss takes the side nearer the arena's middle. With the middle at 5760, a player at
        // 6000 sends it to 5872 and one at 5500 to 5628. Exactly on the middle both tests hold and
        // the second one wins.
        const GameValue middle = (Var(self, VAR_x_set_left) + Var(self, VAR_x_set_right)) / 2;
        if (px >= middle) Var(self, VAR_move_dis_x) = px - WARP_BESIDE;
        if (px <= middle) Var(self, VAR_move_dis_x) = px + WARP_BESIDE;
        Var(self, VAR_move_dis_y) = Var(self, VAR_y_set_bottom) - WARP_HEIGHT;
    }
    if (Reaches(self, other, t, WARP_OPEN)) WarpOpen(self, other);
    if (t >= WARP_OPEN && t < WARP_BELOW) WarpHoles(self, other);
    if (t >= WARP_FIRE_FROM && t < WARP_BELOW) WarpFire(self, other);
    if (Reaches(self, other, t, 350))
    {
        for (GameVariable hole : {VAR_hole_l1, VAR_hole_r1, VAR_hole_l2, VAR_hole_r2})
        {
            // The holes are told to end themselves, and the boss lets go of their handles in the
            // same step.
            Game_SetVarOn(Var(self, hole).Int(), VAR_end_on, 1);
            Var(self, hole) = -1;
        }
        Var(self, VAR_sprite_anim) = KOVETH_LOOK_REST;
        for (GameVariable var :
             {VAR_attack_01a, VAR_attack_01b, VAR_attack_01c, VAR_attack_01d, VAR_attack_01e, VAR_attack_01f})
            Var(self, var) = 0;
        // `attack_01g` is left out of the clearing above because it carries the variant from one
        // play to the next: 0, 1, 2, then 0 again.
        Var(self, VAR_attack_01g) += 1;
        if (Var(self, VAR_attack_01g) >= WARP_VARIANTS) Var(self, VAR_attack_01g) = 0;
        Var(self, VAR_attack_01h) = 0;
        Var(self, VAR_attack_number) = KOVETH_IDLE;
    }
}

// ---- Side-piece fade-in and pattern 4 ----------------------------------------------------------

// Once the torii is fully shown: the side pieces' phantoms fade in for 40 counts, then fade
// out while the side pieces themselves fade in. The alpha steps are not slowed.
void KovethSideFadeIn(CInstance* self)
{
    // Called in every live step, whatever the pattern. Holding the count at 0 until the torii is
    // complete makes the 40 counts start from that moment.
    if (Var(self, VAR_torii_alpha) < 1)
    {
        Var(self, VAR_side_torii_count) = 0;
        return;
    }
    if (Var(self, VAR_side_torii_count) < 40)
    {
        if (Var(self, VAR_side_genei_alpha) < 1) Var(self, VAR_side_genei_alpha) += 0.05;
    }
    else
    {
        // The phantoms need 100 steps to vanish and the pieces 20 to appear, so for a while both
        // are seen.
        if (Var(self, VAR_side_genei_alpha) > 0) Var(self, VAR_side_genei_alpha) -= 0.01;
        if (Var(self, VAR_side_torii_alpha) < 1) Var(self, VAR_side_torii_alpha) += 0.05;
    }
    Var(self, VAR_side_genei_rot1) += Slow();
    Var(self, VAR_side_torii_count) += Slow();
}

constexpr int PATTERN_MIRRORS = 4;
constexpr int MIRROR_LOOK = 572;
constexpr int MIRROR_LOOK_END = 596;
constexpr int MIRROR_SIDE = 160;
constexpr int MIRROR_HEIGHT = 416 - 8;
constexpr int SOUND_MIRROR_FLASH = 8;
constexpr int SOUND_MIRROR_RUSH = 79;
constexpr int SOUND_MIRROR_BURST = 44;

// Pattern 4: the screen flashes twice, the boss moves to the view's centre and calls its two
// mirrored attack objects 160 pixels to either side of it.
void KovethMirrors(CInstance* self, CInstance* other)
{
    // The one value this pattern keeps is its clock, so resetting it at 220 is enough for the next
    // play.
    GameValue& clock = Var(self, VAR_attack_02a);
    clock += Slow();
    const GameValue t = clock;
    Var(self, VAR_move_dis_y) = Var(self, VAR_y_set_bottom) - ENTRY_FIGHT_HEIGHT;
    // KovethGadgets clears this flag after a turn out and back; setting it in each step keeps the
    // side gadgets turning for the whole pattern.
    Var(self, VAR_gadget_rot_on) = 1;
    const int32_t gauge = Game_Object(OBJ_gauge);
    if (Reaches(self, other, t, 10))
    {
        Var(self, VAR_camera_vs) = 0;
        Var(self, VAR_sprite_anim) = MIRROR_LOOK;
    }
    if (Reaches(self, other, t, 20)) Game_SetVarOn(gauge, VAR_flash_effect, 1);
    if (Reaches(self, other, t, 30))
    {
        Game_SetVarOn(gauge, VAR_flash_effect, 1);
        Game_Make(self, other, ViewCentreX(), Game_Y(self), 0, OBJ_salwe_nusa_9);
        Game_Sound(self, other, SOUND_MIRROR_FLASH);
    }
    if (Reaches(self, other, t, 60)) Var(self, VAR_move_dis_x) = ViewCentreX();
    if (Reaches(self, other, t, 90))
    {
        const GameValue y = Var(self, VAR_y_set_bottom) - MIRROR_HEIGHT;
        // The right-hand chain keeps the heading value 0 it is created with, while the left one is
        // set to 1, which makes it the mirrored chain. Both are heads and build their own segments
        // in their first step.
        Game_Make(self, other, ViewCentreX() + MIRROR_SIDE, y, 0, OBJ_QVenemy_0_0g);
        const int32_t left = Game_Make(self, other, ViewCentreX() - MIRROR_SIDE, y, 0, OBJ_QVenemy_0_0g);
        Game_SetVarOn(left, VAR_set_dir, 1);
    }
    if (Reaches(self, other, t, 100))
        for (int i = 0; i < 3; ++i)
            Game_Sound(self, other, SOUND_MIRROR_RUSH);
    if (Reaches(self, other, t, 130))
        for (int i = 0; i < 3; ++i)
            Game_Sound(self, other, SOUND_MIRROR_BURST);
    if (Reaches(self, other, t, 220))
    {
        Var(self, VAR_sprite_anim) = MIRROR_LOOK_END;
        clock = 0;
        Var(self, VAR_attack_number) = KOVETH_IDLE;
        Var(self, VAR_camera_vs) = 1;
    }
}

// ---- Pattern 5: lines of talismans -------------------------------------------------------------

constexpr int PATTERN_TALISMANS = 5;
constexpr int TALISMAN_HEIGHT = 170;
constexpr int TALISMAN_LOOK = 571;
constexpr int TALISMAN_DEPTH = 300;
constexpr int TALISMAN_SPACING = 25;
constexpr double TALISMAN_TILT = 29.2;
constexpr int TALISMAN_SOUND_FROM = 100;
constexpr int TALISMAN_SOUND_BELOW = 143;

// A line: its window of the clock, its count, its heading and where talisman 0 lies (from the
// view's centre x; from the floor line + 25, or from the view's top edge).
struct KovethTalismanLine
{
    // One talisman is laid for each whole count from `from` up to but not including `below`, so
    // the window sets the length: 100 to 119 lays 19 of them, 120 to 133 lays 13.
    int from, below;
    GameVariable count;
    double heading;
    int fromCentre;
    bool fromTop;
};
// Two mirrored pairs: 133 and 227 add up to 360, as do 350 and 10, and the starting places are 128
// and 296 to either side of the centre. The first pair rises from the floor, the second comes down
// from the top. The windows overlap, so several lines grow at once.
constexpr KovethTalismanLine TALISMAN_LINES[] = {
    {100, 119, VAR_attack_03b, 133, -128, false},
    {110, 129, VAR_attack_03c, 227, 128, false},
    {120, 133, VAR_attack_03d, 350, 296, true},
    {130, 143, VAR_attack_03e, 10, -296, true},
};

void KovethTalismanLines(CInstance* self, CInstance* other)
{
    const GameValue t = Var(self, VAR_attack_03a);
    for (const KovethTalismanLine& line : TALISMAN_LINES)
    {
        if (!(t >= line.from && t < line.below)) continue;
        GameValue& count = Var(self, line.count);
        // `count` is both the number already laid and the clock offset at which the next one is
        // due: with 4 laid, the line that starts at 100 goes on at 104.
        if (t - line.from != count) continue;
        const GameValue startY = line.fromTop ? Game_FirstVarOr(OBJ_gauge, VAR_yy, 0)
                                              : Var(self, VAR_y_set_bottom) + TALISMAN_SPACING;
        const GameValue reach = count * TALISMAN_SPACING;
        // Talisman 4 of the first line lies 100 pixels along heading 133: about 73 to the right of
        // its start and 68 above it, at a height of about 597 when the floor line is 640.
        const GameValue x = ViewCentreX() + line.fromCentre + reach * Game_Sin360(self, other, line.heading);
        const GameValue y = startY + reach * Game_Cos360(self, other, line.heading);
        const int32_t talisman = Game_Make(self, other, x, y, TALISMAN_DEPTH, OBJ_QVenemy_0_1i);
        Game_SetBuiltinOn(talisman, BV_image_angle, line.heading + TALISMAN_TILT);
        count += 1;
    }
}

// Pattern 5: the boss floats to the view's middle and lays four lines of talismans, one more
// a step on each growing line, then releases them all at once.
void KovethTalismans(CInstance* self, CInstance* other)
{
    // The height is set in each step, the centre and the locked camera just once at 10. The lines
    // are laid from 100 to 142, wait until 160 and are then let go; the pattern itself ends 30
    // steps later.
    Var(self, VAR_move_dis_y) = Var(self, VAR_y_set_bottom) - TALISMAN_HEIGHT;
    GameValue& clock = Var(self, VAR_attack_03a);
    clock += Slow();
    const GameValue t = clock;
    if (Reaches(self, other, t, 10))
    {
        Var(self, VAR_move_dis_x) = ViewCentreX();
        Var(self, VAR_camera_vs) = 0;
    }
    if (Reaches(self, other, t, 60)) Var(self, VAR_sprite_anim) = TALISMAN_LOOK;
    if (t >= TALISMAN_SOUND_FROM && t < TALISMAN_SOUND_BELOW)
    {
        Var(self, VAR_attack_03f) += Slow();
        if (Var(self, VAR_attack_03f) >= 2)
        {
            // From -2 to 2 makes one sound for every 4 full steps, fewer than the talismans laid.
            Var(self, VAR_attack_03f) = -2;
            Game_Sound(self, other, SOUND_TALISMAN);
        }
    }
    KovethTalismanLines(self, other);
    if (Reaches(self, other, t, 160))
    {
        // Addressed to the object and not to one instance, so the talismans of the four lines
        // start together.
        Game_SetVarOn(Game_Object(OBJ_QVenemy_0_1i), VAR_ohuda_on, 1);
        Var(self, VAR_camera_vs) = 1;
    }
    if (Reaches(self, other, t, 190))
    {
        Var(self, VAR_sprite_anim) = KOVETH_LOOK_REST;
        for (GameVariable var :
             {VAR_attack_03a, VAR_attack_03b, VAR_attack_03c, VAR_attack_03d, VAR_attack_03e})
            Var(self, var) = 0;
        Var(self, VAR_attack_number) = KOVETH_IDLE;
    }
}

// ---- Patterns 6 and 7: the rings and the fire talismans ---------------------------------------

constexpr int PATTERN_RINGS = 6;
constexpr int PATTERN_FIRE = 7;
constexpr int RAISED_LOOK = 593;
constexpr int RINGS_HEIGHT = 190;
constexpr int RINGS_REST_HEIGHT = 150;
constexpr int RINGS_INNER = 6;
constexpr int RINGS_OUTER = 8;
constexpr int RINGS_ABOVE = 10;
constexpr int SOUND_RINGS = 21;
constexpr int FIRE_ABOVE = 50;
constexpr int FIRE_COUNT = 12;
// Twelve landings cover 11 * 112 = 1232 pixels. From the left they run from 5120 to 6352, from the
// right from 6400 to 5168, so either way the row spans the arena from 5152 to 6368.
constexpr int FIRE_SPACING = 112;
constexpr int FIRE_BEYOND = 32;
constexpr int FIRE_WAIT = -26;
// A clock value past the throwing, used to jump towards the end mark at 1050. It has to lie above
// any count the throws can reach by themselves.
constexpr int FIRE_DONE = 1000;

// A ring object on the boss, given its place in its ring, invisible to grow from nothing.
void KovethRingPiece(CInstance* self, CInstance* other, GameObject object, int number)
{
    // The piece gets the boss's id as its master and its index as its place in the ring.
    const int32_t piece =
        Game_Make(self, other, Game_X(self), Game_Y(self), Depth(self) - RINGS_ABOVE, object);
    Game_SetVarOn(piece, VAR_number, number);
    Game_SetBuiltinOn(piece, BV_image_xscale, 0);
    Game_SetBuiltinOn(piece, BV_image_yscale, 0);
    Game_SetVarOn(piece, VAR_master_ob, Game_Builtin(self, BV_id));
}

// Pattern 6: the boss rises to the view's middle and calls up two rings that circle it until
// it dismisses them.
void KovethRings(CInstance* self, CInstance* other)
{
    // The rings live from 60 to 600. The end at 620 does not wait for them to be gone, so the next
    // pause may begin while they are still closing.
    GameValue& clock = Var(self, VAR_attack_04a);
    clock += Slow();
    const GameValue t = clock;
    if (Reaches(self, other, t, 10)) Var(self, VAR_move_dis_x) = ViewCentreX();
    if (Reaches(self, other, t, 30))
    {
        Var(self, VAR_sprite_anim) = RAISED_LOOK;
        Var(self, VAR_move_dis_y) = Var(self, VAR_y_set_bottom) - RINGS_HEIGHT;
    }
    if (Reaches(self, other, t, 60))
    {
        Game_Sound(self, other, SOUND_RINGS);
        for (int i = 0; i < RINGS_OUTER; ++i)
        {
            // One loop serves both rings: the inner one has 6 pieces, so its share stops after
            // index 5 and the last two rounds make outer pieces alone.
            if (i < RINGS_INNER) KovethRingPiece(self, other, OBJ_QVenemy_0_1j, i);
            KovethRingPiece(self, other, OBJ_QVenemy_0_1k, i);
        }
    }
    if (Reaches(self, other, t, 600))
    {
        for (GameObject ring : {OBJ_QVenemy_0_1j, OBJ_QVenemy_0_1k})
            if (Game_Exists(self, other, ring)) Game_SetVarOn(Game_Object(ring), VAR_end_on, 1);
        // Back to 150 above the floor line, 20 steps ahead of the end, so the descent begins while
        // the pattern is still running.
        Var(self, VAR_move_dis_y) = Var(self, VAR_y_set_bottom) - RINGS_REST_HEIGHT;
    }
    if (Reaches(self, other, t, 620))
    {
        Var(self, VAR_sprite_anim) = KOVETH_LOOK_REST;
        clock = 0;
        Var(self, VAR_attack_number) = KOVETH_IDLE;
    }
}

// Pattern 7: over the view's middle the boss throws twelve fire talismans, 27 steps apart, that
// land in a row across the arena's floor from the player's side.
void KovethFire(CInstance* self, CInstance* other)
{
    GameValue& clock = Var(self, VAR_attack_05a);
    clock += Slow();
    Var(self, VAR_move_dis_x) = ViewCentreX();
    Var(self, VAR_gadget_rot_on) = 1;
    if (Reaches(self, other, clock, 10))
    {
        Var(self, VAR_sprite_anim) = RAISED_LOOK;
        // Chosen once, so the row keeps its direction even if the player runs under the boss. 0
        // starts at the left wall, 1 at the right.
        Var(self, VAR_attack_05d) = Player_X() < Game_X(self) ? 0 : 1;
    }
    if (clock >= 40)
    {
        Var(self, VAR_attack_05b) += Slow();
        // The first throw comes at clock 40 and the twelfth at 40 + 11 * 27 = 337. When the timer
        // comes round again at 364 there is nothing left to throw, and the clock jumps to 1000;
        // the pattern ends 50 steps after that.
        if (Var(self, VAR_attack_05b) >= 1)
        {
            Var(self, VAR_attack_05b) = FIRE_WAIT;
            GameValue& thrown = Var(self, VAR_attack_05c);
            if (thrown < FIRE_COUNT)
            {
                const int32_t talisman = Game_Make(self, other, Game_X(self), Game_Y(self),
                                                   Depth(self) - FIRE_ABOVE, OBJ_salwe_kaen_ohuda);
                const GameValue along = thrown * FIRE_SPACING;
                const GameValue landing = Var(self, VAR_attack_05d) != 0
                                              ? Var(self, VAR_x_set_right) + FIRE_BEYOND - along
                                              : Var(self, VAR_x_set_left) - FIRE_BEYOND + along;
                Game_SetVarOn(talisman, VAR_end_x, landing);
                // The talisman is told the floor height as well, so it knows where to land.
                Game_SetVarOn(talisman, VAR_y_set_bottom, Var(self, VAR_y_set_bottom));
                thrown += 1;
            }
            else if (clock < FIRE_DONE)
                clock = FIRE_DONE;
        }
    }
    // Reads the clock itself and not a copy, as the block above may just have moved it.
    if (Reaches(self, other, clock, 1050))
    {
        Var(self, VAR_sprite_anim) = KOVETH_LOOK_REST;
        for (GameVariable var : {VAR_attack_05a, VAR_attack_05b, VAR_attack_05c, VAR_attack_05d})
            Var(self, var) = 0;
        Var(self, VAR_attack_number) = KOVETH_IDLE;
    }
}

// ---- Pattern 8: the thunder sweep --------------------------------------------------------------

constexpr int PATTERN_SWEEP = 8;
constexpr int SWEEP_BESIDE = 128;
constexpr int SWEEP_PLACE_HEIGHT = 140;
constexpr int SWEEP_HEIGHT = 190;
constexpr int SWEEP_REST_HEIGHT = 150;
constexpr int SWEEP_AHEAD = 96;
constexpr int SWEEP_SPREAD = 64;
// The pieces are drawn in past their normal place: at -32 they hang 32 pixels nearer the boss and
// 32 lower than at 0.
constexpr int SWEEP_CLOSED = -32;
constexpr int SWEEP_FROM = 90;
constexpr int SWEEP_SOUNDS_BELOW = 270;
constexpr int SWEEP_BELOW = 290;
constexpr int SWEEP_SHAKE = 3;
constexpr int SWEEP_SOUND_EVERY = 20;

// Pattern 8: the boss arms its thunder strike, takes a place beside the player with its side
// pieces spread, and when the strike comes down sweeps across the arena towards where the
// player was, shaking the view; then it draws the side pieces back in.
void KovethSweep(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    GameValue& clock = Var(self, VAR_attack_06a);
    clock += slow;
    const GameValue t = clock;
    Var(self, VAR_gadget_rot_on) = 1;
    // The charge rises by 2 a step from this step on and is full at 180, which is step 90. So the
    // strike falls at the end of the step in which the sweep begins; moving either number parts
    // them.
    if (Reaches(self, other, t, 1)) Var(self, VAR_thunder_attack_on) = 1;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue bottom = Var(self, VAR_y_set_bottom);
    if (Reaches(self, other, t, 10))
    {
        const GameValue middle = (Var(self, VAR_x_set_left) + Var(self, VAR_x_set_right)) / 2;
        if (Game_BuiltinOf(player, BV_x) >= middle)
        {
            Var(self, VAR_move_dis_x) = Game_BuiltinOf(player, BV_x) - SWEEP_BESIDE;
            Var(self, VAR_move_dis_y) = bottom - SWEEP_PLACE_HEIGHT;
        }
        if (Game_BuiltinOf(player, BV_x) <= middle)
        {
            Var(self, VAR_move_dis_x) = Game_BuiltinOf(player, BV_x) + SWEEP_BESIDE;
            Var(self, VAR_move_dis_y) = bottom - SWEEP_PLACE_HEIGHT;
        }
    }
    // The spread grows by 4 a step to 64 in 16 steps, holds until 90, falls by 1 a step to -32 and
    // from 290 climbs back to 0 by 2 a step. That last part takes 16 steps and so fits in before
    // the end at 310.
    GameValue& spread = Var(self, VAR_attack_06b);
    if (t >= 10 && t < SWEEP_FROM && spread < SWEEP_SPREAD) spread += GameValue(4) * slow;
    // The direction is fixed here for the 200 steps of the sweep, so a player who gets past the
    // boss is not followed.
    if (Reaches(self, other, t, SWEEP_FROM))
        Var(self, VAR_attack_06c) = Game_BuiltinOf(player, BV_x) > Game_X(self) ? 0 : 1;
    if (t >= SWEEP_FROM && t < SWEEP_BELOW)
    {
        const int ahead = Var(self, VAR_attack_06c) == 0 ? SWEEP_AHEAD : -SWEEP_AHEAD;
        // The target stays 96 pixels ahead of the boss, which keeps it gliding in one direction
        // for the whole sweep.
        Var(self, VAR_move_dis_x) = Game_X(self) + ahead;
        Var(self, VAR_move_dis_y) = bottom - SWEEP_HEIGHT;
        if (t < SWEEP_SOUNDS_BELOW)
        {
            Var(self, VAR_attack_06d) += slow;
            // From -4 to 1 makes a shake every 5 steps, the first one right away.
            if (Var(self, VAR_attack_06d) >= 1)
            {
                Var(self, VAR_attack_06d) = -4;
                Shake(self, other, SWEEP_SHAKE);
            }
            Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_loop_audio_18, 1);
            Var(self, VAR_attack_06e) += slow;
            if (Var(self, VAR_attack_06e) >= SWEEP_SOUND_EVERY)
            {
                Var(self, VAR_attack_06e) = 0;
                Game_Sound(self, other, SOUND_THUNDER);
            }
        }
        if (spread > SWEEP_CLOSED) spread -= slow;
    }
    if (t >= SWEEP_BELOW)
    {
        if (spread < 0) spread += GameValue(2) * slow;
        Var(self, VAR_move_dis_y) = bottom - SWEEP_REST_HEIGHT;
    }
    if (Reaches(self, other, t, 310))
    {
        for (GameVariable var :
             {VAR_attack_06a, VAR_attack_06b, VAR_attack_06c, VAR_attack_06d, VAR_attack_06e})
            Var(self, var) = 0;
        Var(self, VAR_attack_number) = KOVETH_IDLE;
    }
}

// ---- Step end: trails, pendulums, sparks, thunder, gadgets -------------------------------------

int32_t TrailLength(CInstance* self, CInstance* other, GameVariable trail)
{
    // The trails start empty and grow by one entry per recording, so a reader compares the length
    // with its highest index before it reads.
    return Game_Call(self, other, FN_array_length_1d, Var(self, trail)).Int();
}

struct KovethPendulum
{
    int delay; // the trail entry of the driving motion (d = x[delay] - x[delay - 1])
    GameVariable lag, velocity, angle;
    bool damped; // the velocity loses 0.1 % a step
};
// The delay matches the place where the thing hangs: the torii is drawn at position entry 10 and
// the side pieces at entry 20, so each pendulum is driven by the motion of its own anchor.
constexpr KovethPendulum TORII_SWING = {10, VAR_torii_nusa_velo_after, VAR_torii_nusa_velo,
                                        VAR_torii_nusa_rot, true};
constexpr KovethPendulum SIDE_SWING = {20, VAR_side_nusa_velo_after, VAR_side_nusa_velo, VAR_side_nusa_rot,
                                       false};

// Entry 0 is the newest, so `d` is the older place minus the newer one and points against the
// movement. A boss moving right at 4 a step gives -4, and the chain swings to the left, behind it.
// Needs a trail longer than `delay`.
void KovethSwing(CInstance* self, const KovethPendulum& pendulum)
{
    const GameValue& xs = Var(self, VAR_afterarray_x);
    const GameValue d = Game_Element(xs, pendulum.delay) - Game_Element(xs, pendulum.delay - 1);
    GameValue& lag = Var(self, pendulum.lag);
    // The order of the two tests lets the value settle: 0.05 above `d` it goes down 0.1 and up 0.1
    // again and stays put, while 0.3 above it goes down to 0.2.
    if (lag >= d) lag -= 0.1;
    if (lag <= d) lag += 0.1;
    GameValue& velocity = Var(self, pendulum.velocity);
    GameValue& angle = Var(self, pendulum.angle);
    // A change of speed makes `d` differ from its lagging copy and weighs 0.7; steady motion
    // weighs 0.3. Starting and stopping therefore kick the chain harder than gliding does.
    velocity += (d - lag) * 0.7 + lag * 0.3;
    angle += velocity * 0.1;
    // Both the angle and the velocity are held within their limits before the pull back is taken,
    // which at 40 degrees takes 2 off the velocity.
    if (angle >= SWING_LIMIT) angle = SWING_LIMIT;
    if (angle <= -SWING_LIMIT) angle = -SWING_LIMIT;
    if (velocity >= SWING_SPEED_LIMIT) velocity = SWING_SPEED_LIMIT;
    if (velocity <= -SWING_SPEED_LIMIT) velocity = -SWING_SPEED_LIMIT;
    if (angle != 0) velocity -= angle * 0.05;
    if (pendulum.damped) velocity = velocity * 0.999;
}

void KovethSparks(CInstance* self, CInstance* other)
{
    Var(self, VAR_kona_count) += Slow();
    // The timer runs on while the torii is still fading in, so the first sparks come as soon as it
    // is complete.
    if (!(Var(self, VAR_kona_count) >= SPARK_WAIT && Var(self, VAR_torii_alpha) >= 1)) return;
    auto spark = [&](GameVariable x, GameVariable y)
    {
        const GameValue dx = Game_Call(self, other, FN_random_range, -8, 8);
        // The range reaches from 20 above the orb to 8 below it, and the greater depth puts the
        // sparks behind the boss.
        const GameValue dy = Game_Call(self, other, FN_random_range, -20, 8);
        Game_Make(self, other, Var(self, x) + dx, Var(self, y) + dy, Depth(self) + 10, OBJ_salwe_kona);
    };
    spark(VAR_tama_lx, VAR_tama_ly);
    spark(VAR_tama_rx, VAR_tama_ry);
    Var(self, VAR_kona_count) = SPARK_RESTART;
}

// Sits at the end of the step and not in pattern 8, which just sets the flag. Two columns stand at
// each side piece, one at its height and one 128 lower, with `dir` 0 on the left and 1 on the
// right. Clearing count and flag leaves it ready to be armed again.
void KovethThunder(CInstance* self, CInstance* other)
{
    if (!Var(self, VAR_thunder_attack_on)) return;
    Var(self, VAR_thunder_count) += GameValue(2) * Slow();
    if (!(Var(self, VAR_thunder_count) >= THUNDER_CHARGE)) return;
    const GameValue depth = Depth(self) + 1;
    const GameValue y = Var(self, VAR_sb_y);
    const struct
    {
        GameVariable x;
        int lower, dir;
    } columns[] = {
        {VAR_sb_lx, 0, 0}, {VAR_sb_lx, THUNDER_LOWER, 0}, {VAR_sb_rx, 0, 1}, {VAR_sb_rx, THUNDER_LOWER, 1}};
    for (const auto& column : columns)
    {
        const int32_t made =
            Game_Make(self, other, Var(self, column.x), y + column.lower, depth, OBJ_QVenemy_0_1e);
        Game_SetVarOn(made, VAR_dir, column.dir);
    }
    Var(self, VAR_thunder_count) = 0;
    Var(self, VAR_thunder_attack_on) = 0;
    Shake(self, other, THUNDER_SHAKE);
    Game_Sound(self, other, SOUND_THUNDER);
    Game_Sound(self, other, SOUND_THUNDER_SHOT);
}

void KovethGadgets(CInstance* self)
{
    if (!Var(self, VAR_gadget_rot_on)) return;
    // The count goes out to 20.5 by halves and back to 0.5, then the flag is cleared. With the
    // flag set again at once the turns follow each other. `gadget_dir` changes sign at the far
    // end, which mirrors the gadgets' sprites on the way back.
    GameValue& count = Var(self, VAR_gadget_rot_count);
    if (Var(self, VAR_gadget_rev) == 1)
    {
        if (count <= GADGET_REST)
        {
            Var(self, VAR_gadget_rev) = 0;
            Var(self, VAR_gadget_rot_on) = 0;
            Var(self, VAR_gadget_dir) = 1;
        }
        else
            count -= GADGET_STEP;
    }
    else
    {
        count += GADGET_STEP;
        if (count >= GADGET_OUT)
        {
            Var(self, VAR_gadget_rev) = 1;
            Var(self, VAR_gadget_dir) = -1;
        }
    }
}

// The trails are recorded after the movement, then the pendulums read them and record their own
// angles. Swapping these would drive the swing from the step before.
void KovethStepEnd(CInstance* self, CInstance* other)
{
    Var(self, VAR_animation) += Slow();
    Var(self, VAR_tama_rot) += 1;
    Boss_RecordHistory(self, other, VAR_afterarray_index, Game_Builtin(self, BV_sprite_index), TRAIL_BODY);
    Boss_RecordHistory(self, other, VAR_afterarray_image, Game_Builtin(self, BV_image_index), TRAIL_BODY);
    Boss_RecordHistory(self, other, VAR_afterarray_x, Game_X(self), TRAIL_POSITION);
    Boss_RecordHistory(self, other, VAR_afterarray_y, Game_Y(self), TRAIL_POSITION);
    Boss_RecordHistory(self, other, VAR_afterarray_xscale, Game_Builtin(self, BV_image_xscale), TRAIL_BODY);
    Boss_RecordHistory(self, other, VAR_afterarray_yscale, Game_Builtin(self, BV_image_yscale), TRAIL_BODY);
    // Taken once after the recording. The torii's pendulum starts when entry 10 exists and the
    // side one when entry 20 does, so the side chains wake 10 steps later.
    const int32_t positions = TrailLength(self, other, VAR_afterarray_x);
    if (positions > TORII_SWING.delay)
    {
        KovethSwing(self, TORII_SWING);
        Boss_RecordHistory(self, other, VAR_afterarray_tnx, Var(self, VAR_torii_nusa_rot), TRAIL_TORII_SWING);
    }
    if (positions > SIDE_SWING.delay)
    {
        KovethSwing(self, SIDE_SWING);
        Boss_RecordHistory(self, other, VAR_afterarray_snx, Var(self, VAR_side_nusa_rot), TRAIL_SIDE_SWING);
    }
    KovethSparks(self, other);
    KovethThunder(self, other);
    KovethGadgets(self);
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

// ---- Drawing -----------------------------------------------------------------------------------

void Draw(CInstance* self, CInstance* other, const GameValue& sprite, const GameValue& image,
          const GameValue& x, const GameValue& y, const GameValue& xscale, const GameValue& yscale,
          const GameValue& angle, int colour, const GameValue& alpha)
{
    // Sprite and frame are cut to whole numbers here, so callers may pass fractions.
    Game_Call(self, other, FN_draw_sprite_ext, Whole(sprite), Whole(image), x, y, xscale, yscale, angle,
              colour, alpha);
}
void FogOn(CInstance* self, CInstance* other)
{
    // Turns whatever is drawn next into a flat white shape, so each call must be matched by FogOff
    // before normal drawing goes on.
    Game_Call(self, other, FN_gpu_set_fog, 1, KOVETH_WHITE, 0, 1);
}
void FogOff(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_gpu_set_fog, 0, KOVETH_WHITE, 0, 0);
}

// A phantom's offset for copy t (0 to 0.9) at phase r.
GameValue PhantomX(CInstance* self, CInstance* other, const GameValue& r, const GameValue& t)
{
    // Grows with the copy number: copy 0 sits on the body and copy 9 strays up to 4.5 pixels. The
    // different multiples of the phase make the copies weave and not circle.
    return Game_Sin360(self, other, r * 4) * 5 * Game_Cos360(self, other, r * 5) * t;
}
GameValue PhantomY(CInstance* self, CInstance* other, const GameValue& r, const GameValue& t)
{
    return Game_Cos360(self, other, r * 4) * 4 * Game_Sin360(self, other, r * 3) * t;
}

void DrawSideChains(CInstance* self, CInstance* other, const GameValue& y20)
{
    GameValue left = Var(self, VAR_sb_lx), right = Var(self, VAR_sb_rx);
    // The links begin 36 pixels below `sb_y`, and `attack_06b` lifts them together with the side
    // pieces.
    GameValue y = y20 + 5 + 48 + 40 - Var(self, VAR_attack_06b);
    // Brings the two chains of a side together as the gadget turns: at count 0 they are 34 pixels
    // apart, at count 20 the cosine is 0 and they lie on one line, as if seen from the side.
    const GameValue c = Game_Cos360(self, other, Var(self, VAR_gadget_rot_count) * 4.5);
    const GameValue alpha = Var(self, VAR_side_torii_alpha);
    for (int i = 0; i < 6; ++i)
    {
        // Each lower link uses an angle 4 entries older, so a swing travels down the chain as a
        // wave. Link 5 reads entry 20.
        const GameValue a = Game_Element(Var(self, VAR_afterarray_snx), 4 * i);
        for (const GameValue& x :
             {left - 4 - c * 17, left - 4 + c * 17, right - 4 - c * 17, right - 4 + c * 17})
            Draw(self, other, SPRITE_LINK, 0, x, y, 1, 1, a + LINK_TILT, SIDE_LINK_COLOUR, alpha);
        const GameValue s = Game_Sin360(self, other, a) * 10;
        left += s;
        right += s;
        y += Game_Cos360(self, other, a) * 10;
    }
}

void DrawBeam(CInstance* self, CInstance* other, GameVariable fromX, GameVariable fromY, GameVariable toX)
{
    const GameValue x = Var(self, fromX), y = Var(self, fromY);
    const GameValue tx = Var(self, toX), ty = Var(self, VAR_sb_y);
    // The same conversion as for the holes' headings: a beam pointing straight down gets angle 0,
    // which is how the sprite lies unturned.
    const GameValue dir = Game_Call(self, other, FN_point_direction, x, y, tx, ty) + 90;
    const GameValue stretch = Game_Call(self, other, FN_point_distance, x, y, tx, ty) / BEAM_LENGTH;
    Draw(self, other, SPRITE_BEAM, Var(self, VAR_animation) * 0.5, x, y, 1, stretch, dir, KOVETH_WHITE,
         Var(self, VAR_side_torii_alpha));
}

// Does more than draw: it sets where the orbs, side pieces and torii are, and the patterns, the
// sparks and the thunder take their places from there. Must not run before the position trail
// holds 21 entries, which its caller checks.
void DrawAttachments(CInstance* self, CInstance* other)
{
    const GameValue& xs = Var(self, VAR_afterarray_x);
    const GameValue& ys = Var(self, VAR_afterarray_y);
    // The orbs and torii hang where the boss was 10 entries ago and the side pieces 20, so they
    // trail behind its movement.
    const GameValue x10 = Game_Element(xs, 10), y10 = Game_Element(ys, 10);
    const GameValue x20 = Game_Element(xs, 20), y20 = Game_Element(ys, 20);
    const GameValue spread = Var(self, VAR_attack_06b);
    Var(self, VAR_tama_lx) = x10 - 48;
    Var(self, VAR_tama_ly) = y10 + 4;
    Var(self, VAR_tama_rx) = x10 + 48;
    Var(self, VAR_tama_ry) = y10 + 4;
    // A spread of 64 puts each side piece 164 pixels from the centre and lifts it by 64.
    Var(self, VAR_sb_lx) = x20 - 100 - spread;
    Var(self, VAR_sb_rx) = x20 + 100 + spread;
    Var(self, VAR_sb_y) = y20 + 9 + 48 - spread;
    if (TrailLength(self, other, VAR_afterarray_snx) > TRAIL_SIDE_SWING) DrawSideChains(self, other, y20);

    const GameValue lx = Var(self, VAR_tama_lx), ly = Var(self, VAR_tama_ly);
    const GameValue rx = Var(self, VAR_tama_rx), ry = Var(self, VAR_tama_ry);
    const GameValue lsx = Var(self, VAR_sb_lx), rsx = Var(self, VAR_sb_rx), sy = Var(self, VAR_sb_y);
    const GameValue frame = Var(self, VAR_animation) * 0.5;
    const GameValue rot = Var(self, VAR_tama_rot);
    const GameValue sideAlpha = Var(self, VAR_side_torii_alpha);
    const bool orbs = Var(self, VAR_tama_visible).Bool();
    if (orbs)
    {
        Draw(self, other, SPRITE_ORB, frame, lx, ly, 1, 1, 0, KOVETH_WHITE, 1);
        Draw(self, other, SPRITE_ORB, frame, rx, ry, 1, 1, 0, KOVETH_WHITE, 1);
        DrawBeam(self, other, VAR_tama_rx, VAR_tama_ry, VAR_sb_rx);
        DrawBeam(self, other, VAR_tama_lx, VAR_tama_ly, VAR_sb_lx);
    }
    const GameValue gadget = Var(self, VAR_gadget_rot_count);
    const GameValue facing = Var(self, VAR_gadget_dir);
    const GameValue mirrored = GameValue(0) - facing;
    // The order of the calls is the layering of a side piece: back, animated part, disc, charge
    // flash, front. The orbs and beams are drawn before them, the orbs' covers after the torii.
    Draw(self, other, SPRITE_SIDE_BACK, gadget, lsx, sy - 4, facing, 1, 0, KOVETH_WHITE, sideAlpha);
    Draw(self, other, SPRITE_SIDE_BACK, gadget, rsx, sy - 4, mirrored, 1, 0, KOVETH_WHITE, sideAlpha);
    Draw(self, other, SPRITE_SIDE_ANIMATED, frame, lsx, sy, 1, 1, 0, KOVETH_WHITE, sideAlpha);
    Draw(self, other, SPRITE_SIDE_ANIMATED, frame, rsx, sy, 1, 1, 0, KOVETH_WHITE, sideAlpha);
    Draw(self, other, SPRITE_SIDE_DISC, 0, lsx, sy, 1, 1, rot, KOVETH_WHITE, sideAlpha);
    // Taking the angle from 180 makes the right disc turn against the left one.
    Draw(self, other, SPRITE_SIDE_DISC, 0, rsx, sy, 1, 1, GameValue(180) - rot, KOVETH_WHITE, sideAlpha);
    const GameValue charge = Var(self, VAR_thunder_count);
    if (Var(self, VAR_thunder_attack_on) && charge < THUNDER_CHARGE)
    {
        // At a charge of 90 the base is 0.5 and the ripple moves it between 0.375 and 0.625. The
        // ripple takes 40 counts of the animation clock.
        const GameValue alpha = charge * THUNDER_FLASH_RATE + 0.125 +
                                Game_Sin360(self, other, Var(self, VAR_animation) * 9) * 0.125;
        FogOn(self, other);
        Draw(self, other, SPRITE_SIDE_DISC, 0, lsx, sy, 1, 1, rot, KOVETH_WHITE, alpha);
        Draw(self, other, SPRITE_SIDE_DISC, 0, rsx, sy, 1, 1, GameValue(180) - rot, KOVETH_WHITE, alpha);
        FogOff(self, other);
    }
    Draw(self, other, SPRITE_SIDE_FRONT, gadget, lsx, sy - 4, facing, 1, 0, KOVETH_WHITE, sideAlpha);
    Draw(self, other, SPRITE_SIDE_FRONT, gadget, rsx, sy - 4, mirrored, 1, 0, KOVETH_WHITE, sideAlpha);

    const GameValue r = Var(self, VAR_side_genei_rot1);
    // Each copy is at most 0.2 opaque, and the brightness passes through 0 once in a round, so the
    // phantoms breathe.
    const GameValue e = Game_Sin360(self, other, r * 9) * 0.1 + 0.1;
    const GameValue phantomAlpha = e * Var(self, VAR_side_genei_alpha);
    for (int i = 0; i < 10; ++i)
    {
        const GameValue t = GameValue(0.1) * i;
        const GameValue m = PhantomX(self, other, r, t), o = PhantomY(self, other, r, t);
        Draw(self, other, SPRITE_SIDE_BACK, gadget, lsx + m, sy - 4 + o, facing, 1, 0, KOVETH_WHITE,
             phantomAlpha);
        Draw(self, other, SPRITE_SIDE_BACK, gadget, rsx + m, sy - 4 + o, mirrored, 1, 0, KOVETH_WHITE,
             phantomAlpha);
    }

    Var(self, VAR_torii_x) = x10;
    Var(self, VAR_torii_y) = y10;
    const GameValue toriiAlpha = Var(self, VAR_torii_alpha);
    // Comes down into place as it fades in: 15 pixels high at alpha 0, 7.5 at a half, in place at
    // 1.
    Draw(self, other, SPRITE_TORII, 0, x10, y10 - 15 + toriiAlpha * 15, 1, 1, 0, KOVETH_WHITE, toriiAlpha);
    if (orbs)
    {
        Draw(self, other, SPRITE_ORB_COVER, 0, rx, ry, 1, 1, rot, KOVETH_WHITE, 1);
        Draw(self, other, SPRITE_ORB_COVER, 0, lx, ly, 1, 1, GameValue(180) - rot, KOVETH_WHITE, 1);
    }
    // Waits for 41 recorded angles; the ten links read up to entry 36.
    if (TrailLength(self, other, VAR_afterarray_tnx) > TRAIL_TORII_SWING)
    {
        GameValue cx = x10, cy = y10 + 33;
        for (int i = 0; i < 10; ++i)
        {
            const GameValue a = Game_Element(Var(self, VAR_afterarray_tnx), 4 * i);
            Draw(self, other, SPRITE_LINK, 0, cx - 17 - 4, cy, 1, 1, a + LINK_TILT, TORII_LINK_COLOUR,
                 toriiAlpha);
            Draw(self, other, SPRITE_LINK, 0, cx + 17 - 4, cy, 1, 1, a + LINK_TILT, TORII_LINK_COLOUR,
                 toriiAlpha);
            cx += Game_Sin360(self, other, a) * 10;
            cy += Game_Cos360(self, other, a) * 10;
        }
    }
}

void DrawBody(CInstance* self, CInstance* other, const GameValue& blend)
{
    const GameValue sprite = Game_Builtin(self, BV_sprite_index), image = Game_Builtin(self, BV_image_index);
    // The shift from a hit is added for drawing alone and leaves the boss's real position
    // untouched.
    const GameValue x = Game_X(self) + Var(self, VAR_dmage_shockwave), y = Game_Y(self);
    const GameValue xscale = Game_Builtin(self, BV_image_xscale),
                    yscale = Game_Builtin(self, BV_image_yscale);
    const GameValue angle = Game_Builtin(self, BV_image_angle);
    const GameValue total = Var(self, VAR_total_alpha);
    // The two sprites share the opacity: at blend 0 the normal one is alone, at 1 the other one
    // is, and in between the shares add up to the total.
    Draw(self, other, sprite, image, x, y, xscale, yscale, angle, KOVETH_WHITE,
         total * (GameValue(1) - blend));
    Draw(self, other, SPRITE_BODY_ALT, image, x, y, xscale, yscale, angle, KOVETH_WHITE, total * blend);
    if (Var(self, VAR_damage_flash))
    {
        FogOn(self, other);
        Draw(self, other, sprite, image, x, y, xscale, yscale, angle, KOVETH_WHITE, total);
        FogOff(self, other);
    }
    const GameValue r = Var(self, VAR_genei_rot1);
    const GameValue e = Game_Sin360(self, other, Var(self, VAR_genei_rot2)) * 0.1 + 0.1;
    const GameValue phantoms = Var(self, VAR_genei_alpha);
    // In this mode the copies change over along their row: copy 0 shows the normal sprite alone,
    // while copy 9 has a tenth of it and nine tenths of the other.
    const bool crossFade = Var(self, VAR_new_old_switch) != 0;
    for (int i = 0; i < 10; ++i)
    {
        const GameValue t = GameValue(0.1) * i;
        const GameValue px = x + PhantomX(self, other, r, t), py = y + PhantomY(self, other, r, t);
        if (!crossFade)
            Draw(self, other, sprite, image, px, py, xscale, yscale, angle, KOVETH_WHITE, e * phantoms);
        else
        {
            Draw(self, other, sprite, image, px, py, xscale, yscale, angle, KOVETH_WHITE,
                 e * (GameValue(1) - t) * phantoms);
            Draw(self, other, SPRITE_BODY_ALT, image, px, py, xscale, yscale, angle, KOVETH_WHITE,
                 e * t * phantoms);
        }
    }
}
} // namespace

void psl_Object_QVenemy_0_1a_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetStats(self, other, KOVETH_STATS);
    // Has to follow the stats, which would otherwise put the full health back.
    if (Game_Global(VAR_boss_hp1)) Game_Var(self, VAR_enemy_hp) = KOVETH_HP_DEBUG;
    Enemy_SetHitLook(self, other);
    Game_SetStartValues(self, other, KOVETH_START_VALUES);
    BossStart_AnimationLoops(self, KOVETH_LOOPS);
    BossStart_AnimationChains(self, KOVETH_CHAINS);
    Game_SetStartValues(self, other, KOVETH_LAST_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_1a)

void psl_Object_QVenemy_0_1a_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // When the frame returns false the rest of the step is left out, trails, pendulums and charge
    // included.
    if (!Boss_StepFrame(self, other, KOVETH_FRAME)) return;
    if (Game_Var(self, VAR_appearance) == 0)
        KovethEntry(self, other);
    else
        KovethStartShakes(self, other);
    // The loop's volume follows the phantoms, so it swells during the entry and dies away within
    // about 100 steps of the fight.
    Game_Call(self, other, FN_audio_sound_gain, SOUND_PRESENCE, Game_Var(self, VAR_genei_alpha), 0);
    // The glide comes before the patterns, so a target that a pattern sets in this step is used in
    // the next one.
    Boss_GlideSteer(self);
    Boss_Hover(self, other);
    if (Game_FirstVarOr(OBJ_gauge, VAR_boss_mode, 0))
    {
        // The state goes from not started to idle with the wait already past, and the test below
        // then picks the first pattern in the same step.
        if (Game_Var(self, VAR_attack_number) == KOVETH_NOT_STARTED)
        {
            Game_Var(self, VAR_attack_number) = KOVETH_IDLE;
            Game_Var(self, VAR_attack_interval) = KOVETH_FIRST_WAIT;
        }
        KovethFightFadeIns(self, other);
    }
    if (Game_Var(self, VAR_attack_number) == KOVETH_IDLE)
    {
        Game_Var(self, VAR_attack_interval) += Slow();
        if (Game_Var(self, VAR_attack_interval) > KOVETH_IDLE_WAIT) KovethChoose(self);
    }
    else
        Game_Var(self, VAR_attack_interval) = 0;
    // The pattern blocks by `attack_number`, 2 to 8 in order; the side pieces' fade-in runs
    // between those of patterns 2 and 3 in every step.
    if (Game_Var(self, VAR_attack_number) == PATTERN_TARGETS) KovethTargets(self, other);
    // A pattern that ends sets the idle state, which matches none of the tests below, so two
    // patterns do not run in one step.
    KovethSideFadeIn(self);
    if (Game_Var(self, VAR_attack_number) == PATTERN_WARPS) KovethWarps(self, other);
    if (Game_Var(self, VAR_attack_number) == PATTERN_MIRRORS) KovethMirrors(self, other);
    if (Game_Var(self, VAR_attack_number) == PATTERN_TALISMANS) KovethTalismans(self, other);
    if (Game_Var(self, VAR_attack_number) == PATTERN_RINGS) KovethRings(self, other);
    if (Game_Var(self, VAR_attack_number) == PATTERN_FIRE) KovethFire(self, other);
    if (Game_Var(self, VAR_attack_number) == PATTERN_SWEEP) KovethSweep(self, other);
    KovethStepEnd(self, other);
}

void psl_Object_QVenemy_0_1a_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // If this ends the draw, the places of the orbs and side pieces are not renewed, and the step
    // goes on with the last ones.
    if (Game_Script(psl_Script_frameout, self, other, KOVETH_FAR_MARGIN, KOVETH_FAR_MARGIN)) return;
    // Outside pattern 2 both values are 0 and the blend is 0 + 0.25 - 0.25 = 0. At full strength
    // it swings from 0.5 to 1, with the peak at angle 180.
    const GameValue blend = Game_Var(self, VAR_attack_00a) + 0.25 -
                            Game_Cos360(self, other, Game_Var(self, VAR_attack_00b)) * 0.25;
    if (TrailLength(self, other, VAR_afterarray_x) > TRAIL_POSITION) DrawAttachments(self, other);
    const GameValue rot = Game_Var(self, VAR_tama_rot);
    if (Game_Var(self, VAR_nise_tama_l))
        Draw(self, other, SPRITE_FAKE_ORB, 0, Game_Var(self, VAR_nise_lx), Game_Var(self, VAR_nise_ly), 1, 1,
             GameValue(180) - rot, KOVETH_WHITE, 1);
    if (Game_Var(self, VAR_nise_tama_r))
        Draw(self, other, SPRITE_FAKE_ORB, 0, Game_Var(self, VAR_nise_rx), Game_Var(self, VAR_nise_ry), 1, 1,
             rot, KOVETH_WHITE, 1);
    const int32_t entries = TrailLength(self, other, VAR_afterarray_index);
    const GameValue echoAlpha = Game_Var(self, VAR_total_alpha) * (GameValue(1) - blend);
    // The oldest echo is drawn first and faintest, so the fresher ones lie over it and the body
    // over them all. The echoes show the normal sprite's share alone and thin out as the blend
    // rises.
    for (const auto& [age, share] : {std::pair{12, 0.25}, std::pair{8, 0.5}, std::pair{4, 0.75}})
    {
        // The index trail stands for the others: they are recorded in the same step and have at
        // least its limit.
        if (!(entries > age)) continue;
        Draw(self, other, Game_Element(Game_Var(self, VAR_afterarray_index), age),
             Game_Element(Game_Var(self, VAR_afterarray_image), age),
             Game_Element(Game_Var(self, VAR_afterarray_x), age),
             Game_Element(Game_Var(self, VAR_afterarray_y), age),
             Game_Element(Game_Var(self, VAR_afterarray_xscale), age),
             Game_Element(Game_Var(self, VAR_afterarray_yscale), age), 0, KOVETH_WHITE, echoAlpha * share);
    }
    DrawBody(self, other, blend);
    Game_Script(psl_Script_mp_sweeper, self, other, KOVETH_GRAZE_RADIUS);
}

void psl_Object_QVenemy_0_1a_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Boss_ReleaseAfterImages(self);
    Boss_DestroyEach(self, other, KOVETH_DESTROY_CLEARED);
}

// The event for leaving the room. A looping sound does not end with the room by itself, so it is
// stopped here for the case that the boss was not defeated.
void psl_Object_QVenemy_0_1a_Other_5(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_audio_stop_sound, SOUND_PRESENCE);
}
