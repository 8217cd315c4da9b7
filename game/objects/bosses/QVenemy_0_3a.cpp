// The ice boss of stage 05: it spirals in unseen, shows itself with a mist and a burst of
// snow, talks, and then runs its attacks in a fixed cycle (the last one joins below half
// health). Its attacks only name a target point, a facing, a pose, a tremble and which wings
// it has launched; the end of every step glides it there with its hover and tremble, regrows
// and turns its six wings and records the history its afterimages and wings are drawn from.
// At its defeat it clears every attack object it made and hands over to its defeat sequence.
#include <cmath>

#include "game/shapes/BossFrame.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/BossStepFrame.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/PlayerPosition.h"
#include "game/shapes/Travel.h"

namespace
{
// The 6000 is the health that ICE_BOSS_HALF_HEALTH halves, so the two have to change together. The
// boss starts ENEMY_CLOSED and is opened in the step event once the gauge's boss_mode is on.
constexpr EnemyStats ICE_BOSS_STATS = {6000, 8, 30, 100, "pemrith", 8, 10, ENEMY_CLOSED};
constexpr int ICE_BOSS_IDLE = 281;

// The rows after the record, in the order the Create sets them.
constexpr GameStartValue ICE_BOSS_START_VALUES[] = {
    {VAR_x_set_left, 2016},
    {VAR_x_set_right, 3104},
    {VAR_y_set_bottom, 2464},
    {VAR_y_set_top, 2208},
    {VAR_appearance, 0},
    {VAR_appearance_count, 0},
    {VAR_move_dis_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_move_dis_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_move_speed, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
    {VAR_huwahuwa_span, 0},
    {VAR_huwahuwa_span_on, 0},
    {VAR_shake_round, 0},
    {VAR_shake_span, 0},
    {VAR_shake_span_on, 0},
    {VAR_attack_number, 0},
    {VAR_attack_number00, 0},
    {VAR_attack_00a, 0},
    {VAR_attack_01a, 0},
    {VAR_attack_01b, 0},
    {VAR_attack_01c, 0},
    {VAR_attack_01d, 0},
    {VAR_attack_01e, 0},
    {VAR_attack_02a, 0},
    {VAR_attack_03a, 0},
    {VAR_attack_03b, 0},
    {VAR_attack_03c, 1000},
    {VAR_attack_04a, 0},
    {VAR_attack_05a, 0},
    {VAR_attack_05b, 0},
    {VAR_attack_05c, 0},
    {VAR_attack_05d, 0},
    {VAR_attack_05e, 0},
    {VAR_attack_06a, 0},
    {VAR_wing_l1, 0},
    {VAR_wing_l2, 0},
    {VAR_wing_l3, 0},
    {VAR_wing_r1, 0},
    {VAR_wing_r2, 0},
    {VAR_wing_r3, 0},
    {VAR_hp_herf_message, 0},
    {VAR_camera_vs, 0},
    {VAR_attack_interval, 0},
    {VAR_star_count, 0},
    {VAR_wing_dir, 0},
    {VAR_afterarray_index, 0, GameStartKind::Array},
    {VAR_afterarray_image, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
    {VAR_sprite_anim, ICE_BOSS_IDLE},
    {VAR_anim, 0, GameStartKind::Computed, BossStart_AskedLook},
    {VAR_animbool, 0},
    {VAR_temp_anim, 0, GameStartKind::Computed, BossStart_ShownLook},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
};
// The looping animation {sprite, loop frame} and the chain {sprite, the sprite after it}.
constexpr int ICE_BOSS_LOOP[2] = {566, 5};
constexpr int ICE_BOSS_CHAIN[2] = {563, 562};
// These rows are set after animloop and animchan, which are built as arrays at run time and so
// cannot stand in the constant tables; that is why the start values come in two parts.
constexpr GameStartValue ICE_BOSS_LAST_START_VALUES[] = {
    {VAR_bosslash_mode, 0},
    {VAR_speed_clear, 0},
};

// ---- Defeat -----------------------------------------------------------------------------------

// Every attack object of the boss, cleared at its defeat in this order.
constexpr GameObject ICE_BOSS_ATTACK_OBJECTS[] = {
    OBJ_QVenemy_0_3b, OBJ_QVenemy_0_3c, OBJ_QVenemy_0_3d, OBJ_QVenemy_0_3e,
    OBJ_QVenemy_0_3f, OBJ_QVenemy_0_3g, OBJ_QVenemy_0_3h,
};

// Called through ICE_BOSS_DEFEAT when the boss is beaten. Besides the attack objects it clears
// ignore_A on the input task, the same flag IceBossStartFight clears when the entry ends.
void IceBossClearAttacks(CInstance* self, CInstance* other)
{
    Boss_DestroyEach(self, other, ICE_BOSS_ATTACK_OBJECTS);
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
}

// It stays 10 behind the player; the graze reserve refills by a thousandth a step while below
// 8; a hit's jolt swings back at four fifths each time.
constexpr BossDefeat ICE_BOSS_DEFEAT = {OBJ_QVdestroy_0_3a, true, true, IceBossClearAttacks};
// Boss_DefeatAs takes ICE_BOSS_DEFEAT as a template argument, so that record has to stay a
// compile-time constant.
constexpr BossStepFrame ICE_BOSS_FRAME = {
    BOSS_NO_LOOP_SOUND, 10, Boss_DefeatAs<ICE_BOSS_DEFEAT>, nullptr, nullptr, false, 8, 0.001,
    ENEMY_SHAKE_KEEP};

// ---- Entry scene ------------------------------------------------------------------------------

// The entry clock counts by 2 a step: the rising sound at its start, stars until it shows
// itself, the dialogue, and the fight once the dialogue is over.
constexpr int ICE_BOSS_ENTRY_SOUND = 193;
// The tick is not scaled by slow_speed. IceBossEntry compares the clock with 200 and 290 by
// equality, so those marks must stay multiples of this tick: 200 is met in the 100th step and 290
// in the 145th, while an odd mark would be jumped over and its event would not happen.
constexpr int ICE_BOSS_ENTRY_TICK = 2;
constexpr int ICE_BOSS_SHOWN_AT = 200;
constexpr int ICE_BOSS_MIST_LOOK = 337;
constexpr int ICE_BOSS_SHOWN_SOUND = 9;
constexpr int ICE_BOSS_SHOWN_SHAKE = 3;
constexpr int ICE_BOSS_SNOW_BURSTS = 5;
constexpr int ICE_BOSS_TALK_AT = 290;
constexpr const char* ICE_BOSS_TALK = "#s75";
constexpr const char* ICE_BOSS_TALK_TRACK = "ivent02";
constexpr const char* ICE_BOSS_FIGHT_TRACK = "boss08";
// The fight has begun once and is not saved over again: `notsave` holds this.
constexpr int ICE_BOSS_FIGHT_NOTSAVE = 9;
// The caption's place is an offset from the gauge's xx and yy, not a room position.
constexpr int ICE_BOSS_CAPTION_X = 320, ICE_BOSS_CAPTION_Y = 180, ICE_BOSS_CAPTION_DEPTH = -1000;
constexpr int ICE_BOSS_CAPTION_LEN = 15, ICE_BOSS_CAPTION_TIMER = 60;

// Runs in the one entry step whose clock equals 200. From that clock value on the draw event also
// draws the body, the wings and the afterimages.
void IceBossShowItself(CInstance* self, CInstance* other)
{
    // The create event set the alpha to 0; this is where the body becomes visible.
    Game_SetBuiltin(self, BV_image_alpha, 1);
    const GameValue x = Game_X(self), y = Game_Y(self);
    // A larger depth is drawn further back, so the mist lies behind the boss.
    const int32_t mist =
        Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) + 10, OBJ_koveth_after_mist);
    Game_SetBuiltinOn(mist, BV_sprite_index, ICE_BOSS_MIST_LOOK);
    // Switches the hover on for the rest of the fight. The epilogue fades its strength in by 0.1 a
    // step, so the boss does not jump out of its resting place.
    Game_Var(self, VAR_huwahuwa_span_on) = 1;
    Game_Sound(self, other, ICE_BOSS_SHOWN_SOUND);
    Game_Script(psl_Script_window_shake, self, other, ICE_BOSS_SHOWN_SHAKE);
    for (int i = 0; i < ICE_BOSS_SNOW_BURSTS; ++i)
        Game_Make(self, other, x, y, 0, OBJ_brell_snow_par);
}

// Leaves the entry and opens the fight. It runs before the step event looks at boss_mode, so the
// boss becomes open to hits, and the pause before its first attack starts counting, in this same
// step.
void IceBossStartFight(CInstance* self, CInstance* other)
{
    // The step event reads this flag back from the gauge and moves attack_number from 0 to 1 on
    // it. Without it the boss would stay closed and choose no attack.
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_boss_mode, 1);
    // With no gauge present the fallback of 0 places the caption at 320, 180 in the room.
    const GameValue x = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + ICE_BOSS_CAPTION_X;
    const GameValue y = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + ICE_BOSS_CAPTION_Y;
    SplitFlap_Make(self, other, x, y, ICE_BOSS_CAPTION_DEPTH, OBJ_patapata_anim_j,
                   Game_Global(VAR_steam_china) ? "开始" : "開始", ICE_BOSS_CAPTION_LEN,
                   ICE_BOSS_CAPTION_TIMER);
    Game_Global(VAR_music_play) = ICE_BOSS_FIGHT_TRACK;
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_audio_name_true, 1);
    Game_Global(VAR_notsave) = ICE_BOSS_FIGHT_NOTSAVE;
    // The step event calls IceBossEntry while appearance is 0, so this ends the entry. The entry
    // clock then stands still at 292 or more, above the 200 that drawing asks for and the 220 that
    // wing growth asks for; resetting it would hide the boss and bring back its spiral.
    Game_Var(self, VAR_appearance) = 1;
    // On for the whole fight except during the storm's curtains, which switch it off and then on
    // again.
    Game_Var(self, VAR_camera_vs) = 1;
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
}

// The boss holds its place while its entry plays.
void IceBossEntry(CInstance* self, CInstance* other)
{
    // Making the target equal to the base position gives the glide a distance of 0, hence a speed
    // of 0. During the entry the boss is moved by the epilogue's spiral and hover alone.
    Game_Var(self, VAR_move_dis_x) = Game_Var(self, VAR_temp_x);
    Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_temp_y);
    GameValue& count = Game_Var(self, VAR_appearance_count);
    // Has to be tested before the tick is added: the clock is 0 in the first entry step alone, and
    // the sound plays once.
    if (count == 0) Game_Sound(self, other, ICE_BOSS_ENTRY_SOUND);
    count += ICE_BOSS_ENTRY_TICK;
    // The epilogue makes a star when star_count reaches 1 and puts it back to -5. With 2 added a
    // step it goes 2 (star), then -3, -1, 1 (star), so a star appears every third step until the
    // boss shows itself.
    if (count < ICE_BOSS_SHOWN_AT) Game_Var(self, VAR_star_count) += ICE_BOSS_ENTRY_TICK;
    if (Game_Var(self, VAR_appearance_count) == ICE_BOSS_SHOWN_AT) IceBossShowItself(self, other);
    // When notsave already holds the fight's value the dialogue and its track are left out, and
    // the fight starts at clock 292 instead of waiting for the message to end.
    const bool fightSaved = Game_Global(VAR_notsave) == ICE_BOSS_FIGHT_NOTSAVE;
    if (Game_Var(self, VAR_appearance_count) == ICE_BOSS_TALK_AT && !fightSaved)
    {
        Game_Script(psl_Script_message_create, self, other, ICE_BOSS_TALK);
        Game_Global(VAR_music_play) = ICE_BOSS_TALK_TRACK;
    }
    // Strictly after the talk mark, so the message is created in one step and first asked for its
    // end in the next. The clock goes on counting while the dialogue is open, which is harmless
    // because the later tests are all "greater than".
    if (Game_Var(self, VAR_appearance_count) > ICE_BOSS_TALK_AT &&
        (fightSaved || Game_Script(psl_Script_message_end, self, other, ICE_BOSS_TALK).Bool()))
        IceBossStartFight(self, other);
}

// ---- Attack selection -------------------------------------------------------------------------

constexpr int ICE_BOSS_BEFORE_FIGHT = 0;
// attack_number holds one of these states. It is 0 until the gauge's boss_mode comes on, 1 during
// the pause, and 2 to 8 while an attack runs; each attack puts it back to 1 itself when it ends. A
// state is the attack's variable number plus 2: state 7, the storm, uses the attack_05 variables.
constexpr int ICE_BOSS_BETWEEN = 1;
constexpr int ICE_BOSS_WING_VOLLEY = 2;
constexpr int ICE_BOSS_PILLAR_ROW = 3;
constexpr int ICE_BOSS_HOMING_VOLLEY = 4;
constexpr int ICE_BOSS_THROWN_SHARDS = 5;
constexpr int ICE_BOSS_FREEZING_BUBBLE = 6;
constexpr int ICE_BOSS_STORM = 7;
constexpr int ICE_BOSS_ROAMING_PILLAR = 8;
// The cycle's attacks by place; the last place chooses nothing. The place that follows the
// half-health attack's is only reached below half health.
constexpr int ICE_BOSS_NOTHING = -1;
// Read by place: wing volley, pillar row, bubble, homing volley, thrown shards, storm, roaming
// pillar, nothing. The last place leaves attack_number at 1 and the pause already run out, so it
// costs one step and place 0 is chosen in the next.
constexpr int ICE_BOSS_CYCLE[] = {2, 3, 6, 4, 5, 7, 8, ICE_BOSS_NOTHING};
constexpr int ICE_BOSS_LOW_PLACE = 6;
// Half of the 6000 in ICE_BOSS_STATS.
constexpr int ICE_BOSS_HALF_HEALTH = 3000;
// The pause has to be exceeded, not just reached: at full speed the attack is chosen in the 31st
// step.
constexpr int ICE_BOSS_PAUSE = 30;
constexpr const char* ICE_BOSS_HALF_MESSAGE = "#t76";

// Picks the next attack once the pause is over. It runs before the attacks in the step event, so a
// chosen attack takes its first step at once, while the pause after a finished attack starts
// counting in the following step.
void IceBossSelect(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_attack_number) != ICE_BOSS_BETWEEN)
    {
        // Outside the pause the counter is held at 0, so every pause starts from the beginning.
        Game_Var(self, VAR_attack_interval) = 0;
        return;
    }
    Game_Var(self, VAR_attack_interval) += Game_Global(VAR_slow_speed);
    if (!(Game_Var(self, VAR_attack_interval) > ICE_BOSS_PAUSE)) return;
    GameValue& place = Game_Var(self, VAR_attack_number00);
    for (int i = 0; i < static_cast<int>(std::size(ICE_BOSS_CYCLE)); ++i)
    {
        // At most one entry matches. The place is advanced after the loop and not inside it,
        // otherwise the next entry would match as well.
        if (place != i || ICE_BOSS_CYCLE[i] == ICE_BOSS_NOTHING) continue;
        // hp_herf_message keeps the half-health message to the first time this place is reached.
        if (i == ICE_BOSS_LOW_PLACE && Game_Var(self, VAR_hp_herf_message) == 0)
        {
            Boss_HalfHealthMessage(self, other, ICE_BOSS_HALF_MESSAGE);
        }
        Game_Var(self, VAR_attack_number) = ICE_BOSS_CYCLE[i];
        break;
    }
    // Advances even when nothing was chosen; that is how the cycle gets past its empty last place.
    Game_Var(self, VAR_attack_number00) += 1;
    // The place has already moved on here, so health is judged when the storm at place 5 is
    // chosen. At 3000 or more the cycle returns to 0; below that the roaming pillar follows. If
    // health falls under 3000 during the storm, place 6 was already skipped and the roaming pillar
    // waits for the next round.
    if (Game_Var(self, VAR_enemy_hp) >= ICE_BOSS_HALF_HEALTH &&
        Game_Var(self, VAR_attack_number00) == ICE_BOSS_LOW_PLACE)
        Game_Var(self, VAR_attack_number00) = 0;
    if (Game_Var(self, VAR_attack_number00) >= static_cast<int>(std::size(ICE_BOSS_CYCLE)))
        Game_Var(self, VAR_attack_number00) = 0;
}

// ---- Shared by the attacks --------------------------------------------------------------------

bool IceBossAt(CInstance* self, CInstance* other, GameVariable clock, int mark)
{
    // The clocks grow by slow_speed rather than by 1, so comparing one with a whole-number mark is
    // left to slow_round.
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, clock), mark).Bool();
}
GameValue IceBossHistory(CInstance* self, GameVariable history, int age)
{
    // The age is used directly as the array index, so the caller has to know that the history is
    // longer than the age it asks for.
    return Game_Element(Game_Var(self, history), age);
}
// The x history's length stands for the y history too: the wing code reads both after this one
// check, so the two must be recorded together.
int IceBossHistoryLength(CInstance* self, CInstance* other)
{
    return static_cast<int>(
        Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_x)).Real());
}

// The six wings: where each hangs from the boss, by the age of the history entry it follows,
// its side offset, the offset its turn adds (times the turn's cosine), and its height.
struct IceBossWing
{
    // The instance variable that holds this wing's growth: -10 just after a launch, hidden up to
    // 0, then its drawing scale up to full size.
    GameVariable wing;
    // Rows with a larger age follow an older position, so they trail further behind when the boss
    // moves.
    int age;
    double dx, turn, dy;
    int sprite;
    // left selects the second group of three images and reverses the lean; lower flips the image
    // vertically.
    bool left, lower;
};
// The middle row uses the large sprite, the rows 15 pixels above and below it the small one.
constexpr int ICE_BOSS_WING_SMALL = 671, ICE_BOSS_WING_LARGE = 670;
// Facing left the turn is 1, so this wing hangs at 12 + 10 = 22 and its partner at -12 + 10 = -2.
// Facing right the turn is -1 and they hang at 2 and -22, so the pair moves over to the boss's
// back.
constexpr IceBossWing ICE_BOSS_WING_R1 = {VAR_wing_r1, 6, 12, 10, 15, ICE_BOSS_WING_SMALL, false, false};
constexpr IceBossWing ICE_BOSS_WING_L1 = {VAR_wing_l1, 6, -12, 10, 15, ICE_BOSS_WING_SMALL, true, false};
constexpr IceBossWing ICE_BOSS_WING_R2 = {VAR_wing_r2, 4, 20, 11, 0, ICE_BOSS_WING_LARGE, false, false};
constexpr IceBossWing ICE_BOSS_WING_L2 = {VAR_wing_l2, 4, -20, 11, 0, ICE_BOSS_WING_LARGE, true, false};
constexpr IceBossWing ICE_BOSS_WING_R3 = {VAR_wing_r3, 2, 12, 10, -15, ICE_BOSS_WING_SMALL, false, true};
constexpr IceBossWing ICE_BOSS_WING_L3 = {VAR_wing_l3, 2, -12, 10, -15, ICE_BOSS_WING_SMALL, true, true};

// The turn's cosine: 1 while the boss faces left, -1 while it faces right.
GameValue IceBossWingTurn(CInstance* self, CInstance* other)
{
    // wing_dir runs from 0 (facing left) to 1 (facing right) in steps of a tenth. Half-way, at
    // 0.5, the cosine is 0 and a pair hangs evenly on both sides.
    return Game_Cos360(self, other, Game_Var(self, VAR_wing_dir) * 180);
}
GameValue IceBossWingX(CInstance* self, const IceBossWing& wing, const GameValue& turn)
{
    // Used both for drawing and for launching, so a shot starts exactly where its wing was seen. A
    // change made in just one of those places would break this.
    return IceBossHistory(self, VAR_afterarray_x, wing.age) + wing.dx + turn * wing.turn;
}
GameValue IceBossWingY(CInstance* self, const IceBossWing& wing)
{
    return IceBossHistory(self, VAR_afterarray_y, wing.age) + wing.dy;
}

// ---- Attacks 00 and 02: the wing volleys ------------------------------------------------------

// The two wing volleys share their course: a target point beside the player and its clock's
// jump in the first step, facing the player until clock 100, the six wings launched as
// turning shots every 20 steps from where they are drawn while the boss trembles and drifts,
// and the end at clock 270.
struct IceVolley
{
    // Each volley counts on a variable of its own, named here, so the shared code can reset the
    // right one.
    GameVariable clock;
    // The target: this far above the floor line, this far from the player on the boss's side.
    double above, side;
    // The clock jumps to this in the first step.
    double start;
    int pose;
    // The shots' second leg while the boss faces toward smaller x (the other side: negated).
    double secondLeg;
    bool homing;
    // Called in each step with the clock strictly between 100 and 200, to move the target while
    // the wings are being launched.
    void (*drift)(CInstance* self, CInstance* other);
};

// The facing is settled from here on; it is the clock of the first launch, so all six shots get
// their second leg toward the same side.
constexpr int ICE_VOLLEY_AIMS_UNTIL = 100;
constexpr int ICE_VOLLEY_END_POSE = 664;
constexpr int ICE_VOLLEY_SOUND = 192;
constexpr int ICE_VOLLEY_END = 270;
// A launched wing is hidden until it has regrown past 0.
constexpr int ICE_WING_LAUNCHED = -10;
// One launch: the clock mark at which it happens and the wing that is thrown.
struct IceVolleyShot
{
    int mark;
    const IceBossWing* wing;
};
// The launches alternate right and left and change rows each time. The first and last marks are
// also the marks of the tremble below.
constexpr IceVolleyShot ICE_VOLLEY_SHOTS[] = {
    {100, &ICE_BOSS_WING_R1}, {120, &ICE_BOSS_WING_L2}, {140, &ICE_BOSS_WING_R3},
    {160, &ICE_BOSS_WING_L1}, {180, &ICE_BOSS_WING_R2}, {200, &ICE_BOSS_WING_L3},
};
// These are tested inside the loop over the shots, so each must equal a mark in the table above. A
// value between two marks would leave the tremble unchanged.
constexpr int ICE_VOLLEY_SHAKE_ON = 100, ICE_VOLLEY_SHAKE_OFF = 200;

// Attack 00 drifts its target up and away from the player, half a pixel a step.
constexpr double ICE_WING_VOLLEY_DRIFT = 0.5;
void IceWingVolleyDrift(CInstance* self, CInstance*)
{
    // Subtracting moves the target up, since y grows downward. The drift is a fixed amount a step
    // and not scaled by slow_speed.
    Game_Var(self, VAR_move_dis_y) -= ICE_WING_VOLLEY_DRIFT;
    Game_Var(self, VAR_move_dis_x) +=
        Game_Builtin(self, BV_image_xscale) == 1 ? ICE_WING_VOLLEY_DRIFT : -ICE_WING_VOLLEY_DRIFT;
}
// Attack 02 edges its target toward the point 96 pixels left of the player, 2 pixels a step.
constexpr double ICE_HOMING_VOLLEY_DRIFT = 2, ICE_HOMING_VOLLEY_MARK = 96;
void IceHomingVolleyDrift(CInstance* self, CInstance*)
{
    // Compares the base position, not the shown x, so hover and tremble do not disturb the choice.
    // Close to the mark the direction flips back and forth by 2 pixels.
    Game_Var(self, VAR_move_dis_x) += Game_Var(self, VAR_temp_x) > Player_X() - ICE_HOMING_VOLLEY_MARK
                                          ? -ICE_HOMING_VOLLEY_DRIFT
                                          : ICE_HOMING_VOLLEY_DRIFT;
}

// Starting at 70 leaves 30 counts of gliding before the first launch at 100.
constexpr IceVolley ICE_WING_VOLLEY = {VAR_attack_00a, 48, 256, 70, 663, -90, false, IceWingVolleyDrift};
// Starting at 50 leaves 50 counts before the first launch. A second leg of -45 points down and to
// the left, against straight left for the other volley's -90.
constexpr IceVolley ICE_HOMING_VOLLEY = {VAR_attack_02a, 144, 96, 50, 668, -45, true, IceHomingVolleyDrift};

// A wing launched as a turning shot from where it is drawn: out from the boss, then on its
// second leg toward the side the boss faces.
void IceBossLaunchWing(CInstance* self, CInstance* other, const IceBossWing& wing, const IceVolley& volley)
{
    // At 0.1 a step the epilogue needs about 100 steps to bring this back to 0 and 10 more to full
    // size.
    Game_Var(self, wing.wing) = ICE_WING_LAUNCHED;
    const GameValue turn = IceBossWingTurn(self, other);
    const GameValue x = IceBossWingX(self, wing, turn), y = IceBossWingY(self, wing);
    const int32_t shot = Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) + 10, OBJ_QVenemy_0_3b);
    // point_direction gives 0 for right and 90 for up, in degrees.
    const float out =
        static_cast<float>(Game_Call(self, other, FN_point_direction, static_cast<float>(Game_X(self).Real()),
                                     static_cast<float>(Game_Y(self).Real()), static_cast<float>(x.Real()),
                                     static_cast<float>(y.Real()))
                               .Real());
    // The quarter turn changes that angle into the heading used here, where x moves by the sine
    // and y by the cosine: 0 is down, 90 right, -90 left, 180 up. A wing level with the boss on
    // its right has an angle of 0 and so a heading of 90.
    Game_SetVarOn(shot, VAR_first_dir, static_cast<float>(out + 90.0F));
    // An xscale of 1 means facing left, the case the volley table is written for; the other side
    // takes the mirrored angle.
    Game_SetVarOn(shot, VAR_second_dir,
                  Game_Builtin(self, BV_image_xscale) == 1 ? volley.secondLeg : -volley.secondLeg);
    if (volley.homing) Game_SetVarOn(shot, VAR_is_homing, 1);
}

void IceBossWingVolley(CInstance* self, CInstance* other, const IceVolley& volley)
{
    GameValue& clock = Game_Var(self, volley.clock);
    clock += Game_Global(VAR_slow_speed);
    // At full speed the clock goes from 0 to 1 in the first step, the target is taken once, and
    // the jump below follows in the same step. The jump has to stay after this test, or the 1
    // would be gone before it was seen.
    if (clock == 1)
    {
        const GameValue playerX = Player_X();
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - volley.above;
        // The target stays on the boss's own side: right of the player it takes the player's x
        // plus the side distance. This volley does not cross over.
        Game_Var(self, VAR_move_dis_x) =
            Game_X(self) > playerX ? playerX + volley.side : playerX - volley.side;
    }
    if (Game_Var(self, volley.clock) < volley.start) Game_Var(self, volley.clock) = volley.start;
    if (Game_Var(self, volley.clock) < ICE_VOLLEY_AIMS_UNTIL)
    {
        // Facing follows the player up to clock 100. An xscale of -1 is facing right.
        Game_SetBuiltin(self, BV_image_xscale, Game_X(self) < Player_X() ? -1 : 1);
        Game_Var(self, VAR_sprite_anim) = volley.pose;
    }
    // The wing positions come from the recorded history, so nothing is launched while it is still
    // too short.
    if (IceBossHistoryLength(self, other) > 2)
    {
        for (const IceVolleyShot& shot : ICE_VOLLEY_SHOTS)
        {
            if (!IceBossAt(self, other, volley.clock, shot.mark)) continue;
            IceBossLaunchWing(self, other, *shot.wing, volley);
            if (shot.mark == ICE_VOLLEY_SHAKE_ON) Game_Var(self, VAR_shake_span_on) = 1;
            if (shot.mark == ICE_VOLLEY_SHAKE_OFF) Game_Var(self, VAR_shake_span_on) = 0;
            Game_Sound(self, other, ICE_VOLLEY_SOUND);
        }
        const GameValue now = Game_Var(self, volley.clock);
        if (now > ICE_VOLLEY_AIMS_UNTIL && now < ICE_VOLLEY_SHAKE_OFF) volley.drift(self, other);
    }
    if (Game_Var(self, volley.clock) >= ICE_VOLLEY_END)
    {
        // Back to 0 so that the next run meets the clock 1 test and takes a fresh target.
        Game_Var(self, volley.clock) = 0;
        Game_Var(self, VAR_attack_number) = ICE_BOSS_BETWEEN;
        Game_Var(self, VAR_sprite_anim) = ICE_VOLLEY_END_POSE;
    }
}

// ---- Attack 01: the row of floor pillars ------------------------------------------------------

constexpr int ICE_ROW_SIDE = 256;
// At clock 50 the target drops to 40 pixels above the floor line, where the pillars are cast from.
constexpr int ICE_ROW_SINK_AT = 50, ICE_ROW_LOW = 40;
constexpr int ICE_ROW_CAST_AT = 80, ICE_ROW_CAST_POSE = 660, ICE_ROW_END_POSE = 664;
// The mist's upper bound is not reached at full speed: the thirteenth pillar ends the attack at
// clock 192.
constexpr int ICE_ROW_MIST_FROM = 100, ICE_ROW_MIST_UNTIL = 600, ICE_ROW_MIST_SOUND = 191;
// The timer climbs from -2 to 1 again, so at full speed a mist comes every third step.
constexpr double ICE_ROW_MIST_WAIT = -2;
constexpr int ICE_ROW_MIST_DEPTH = 110;
constexpr double ICE_ROW_MIST_AHEAD = 7, ICE_ROW_MIST_BELOW = 10, ICE_ROW_MIST_SPREAD_X = 5,
                 ICE_ROW_MIST_SPREAD_Y = 2;
// The mist leans this far off straight down, swinging by 12 degrees, 30 degrees of swing a mist.
constexpr double ICE_ROW_MIST_LEAN = -10, ICE_ROW_MIST_SWING = 12, ICE_ROW_MIST_SWING_STEP = 30;
constexpr int ICE_ROW_PILLARS_FROM = 120;
// From -5 back to 1 takes six steps at full speed: pillars rise at clocks 120, 126 and so on up to
// 192.
constexpr double ICE_ROW_PILLAR_WAIT = -5;
// The row reaches from 32 to 32 + 12 * 48 = 608 pixels ahead of the boss.
constexpr int ICE_ROW_PILLARS = 13;
// The first pillar rises this far ahead of the boss, each next one this much further, this far
// below the floor line.
constexpr double ICE_ROW_FIRST_AHEAD = 32, ICE_ROW_SPACING = 48, ICE_ROW_PILLAR_BELOW = 96;
constexpr int ICE_ROW_PILLAR_DEPTH = 350, ICE_ROW_SHARD_DEPTH = 340;
constexpr int ICE_ROW_SHAKE = 2, ICE_ROW_SHARDS = 6;
constexpr double ICE_ROW_SHARD_FAST = -8, ICE_ROW_SHARD_SLOW = -4, ICE_ROW_SHARD_DRIFT = 1,
                 ICE_ROW_SHARD_FRAMES = 4;
constexpr int ICE_ROW_RISE_TO = 96;

GameValue IceBossRandom(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}

// The next place of the row on the floor line, ahead of the boss.
GameValue IceRowAhead(CInstance* self)
{
    // Facing left the xscale is 1 and the row runs toward smaller x. With three pillars made the
    // next place is 32 + 3 * 48 = 176 pixels ahead. It is measured from the boss's present x, so
    // any movement of the boss moves the place too.
    return Game_X(self) -
           (GameValue(ICE_ROW_FIRST_AHEAD) + Game_Var(self, VAR_attack_01e) * ICE_ROW_SPACING) *
               Game_Builtin(self, BV_image_xscale);
}

void IceRowMist(CInstance* self, CInstance* other)
{
    GameValue& timer = Game_Var(self, VAR_attack_01b);
    timer += Game_Global(VAR_slow_speed);
    if (!(timer >= 1)) return;
    // A fixed restart value instead of subtracting the period, so a remainder above 1 is dropped.
    timer = ICE_ROW_MIST_WAIT;
    const GameValue xscale = Game_Builtin(self, BV_image_xscale);
    const GameValue x = Game_X(self) - xscale * ICE_ROW_MIST_AHEAD +
                        IceBossRandom(self, other, -ICE_ROW_MIST_SPREAD_X, ICE_ROW_MIST_SPREAD_X);
    const GameValue y = Game_Y(self) + ICE_ROW_MIST_BELOW +
                        IceBossRandom(self, other, -ICE_ROW_MIST_SPREAD_Y, ICE_ROW_MIST_SPREAD_Y);
    const int32_t mist = Game_Make(self, other, x, y, ICE_ROW_MIST_DEPTH, OBJ_brell_ice_effect);
    const GameValue swing =
        Game_Sin360(self, other, Game_Var(self, VAR_attack_01c) * ICE_ROW_MIST_SWING_STEP);
    // Facing left the heading swings between -22 and 2, round -10: straight down with a lean to
    // the front. The fourth mist (count 3, sine 1) gets 2, the tenth (count 9, sine -1) gets -22.
    // The xscale mirrors it for the other side.
    Game_SetVarOn(mist, VAR_set_dir, (swing * ICE_ROW_MIST_SWING + ICE_ROW_MIST_LEAN) * xscale);
    Game_Var(self, VAR_attack_01c) += 1;
}

// A pillar rises, and six shards burst where the next one will.
void IceRowPillar(CInstance* self, CInstance* other)
{
    GameValue& timer = Game_Var(self, VAR_attack_01d);
    timer += Game_Global(VAR_slow_speed);
    if (!(timer >= 1)) return;
    timer = ICE_ROW_PILLAR_WAIT;
    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    // Uses the count before it is raised, so the first pillar stands at 32 pixels.
    Game_Make(self, other, IceRowAhead(self), floor + ICE_ROW_PILLAR_BELOW, ICE_ROW_PILLAR_DEPTH,
              OBJ_QVenemy_0_3c);
    Game_RequestSound(VAR_loop_audio_15);
    // Must come after the pillar and before the shards: IceRowAhead now returns the next place,
    // and the shards announce where the next pillar will rise. The last burst therefore lies one
    // spacing beyond the row.
    Game_Var(self, VAR_attack_01e) += 1;
    Game_Script(psl_Script_window_shake, self, other, ICE_ROW_SHAKE);
    for (int i = 0; i < ICE_ROW_SHARDS; ++i)
    {
        const int32_t shard =
            Game_Make(self, other, IceRowAhead(self), floor, ICE_ROW_SHARD_DEPTH, OBJ_brell_ice_hahen_ob);
        const GameValue launch = IceBossRandom(self, other, ICE_ROW_SHARD_FAST, ICE_ROW_SHARD_SLOW);
        Game_SetVarOn(shard, VAR_gravity_C, launch);
        Game_SetVarOn(shard, VAR_velocity_X,
                      IceBossRandom(self, other, -ICE_ROW_SHARD_DRIFT, ICE_ROW_SHARD_DRIFT));
        // Ties the image to the launch speed: -4 gives image 0 and -8 gives 4, so faster shards
        // show later images.
        Game_SetBuiltinOn(shard, BV_image_index, std::fabs(launch.Real()) - ICE_ROW_SHARD_FRAMES);
    }
    if (!(Game_Var(self, VAR_attack_01e) >= ICE_ROW_PILLARS)) return;
    // Leaves the floor again, to 96 pixels above it, while the pause runs.
    Game_Var(self, VAR_move_dis_y) = floor - ICE_ROW_RISE_TO;
    Game_Var(self, VAR_attack_number) = ICE_BOSS_BETWEEN;
    Game_Var(self, VAR_sprite_anim) = ICE_ROW_END_POSE;
    // All five must go back to 0. A pillar count left at 13 would end the next row after a single
    // pillar placed far off.
    for (GameVariable counter :
         {VAR_attack_01a, VAR_attack_01b, VAR_attack_01c, VAR_attack_01d, VAR_attack_01e})
        Game_Var(self, counter) = 0;
}

void IceBossPillarRow(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_01a) += Game_Global(VAR_slow_speed);
    if (IceBossAt(self, other, VAR_attack_01a, 1))
    {
        const GameValue playerX = Player_X();
        // Unlike the wing volley this crosses over: from the player's right the target is 256
        // pixels on the left.
        Game_Var(self, VAR_move_dis_x) =
            Game_X(self) > playerX ? playerX - ICE_ROW_SIDE : playerX + ICE_ROW_SIDE;
    }
    if (IceBossAt(self, other, VAR_attack_01a, ICE_ROW_SINK_AT))
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - ICE_ROW_LOW;
    if (IceBossAt(self, other, VAR_attack_01a, ICE_ROW_CAST_AT))
        Game_Var(self, VAR_sprite_anim) = ICE_ROW_CAST_POSE;
    // The facing is fixed once the cast starts at 80, since the direction of the whole row hangs
    // on it.
    if (Game_Var(self, VAR_attack_01a) < ICE_ROW_CAST_AT)
        Game_SetBuiltin(self, BV_image_xscale, Game_X(self) < Player_X() ? -1 : 1);
    if (IceBossAt(self, other, VAR_attack_01a, ICE_ROW_MIST_FROM))
        Game_Sound(self, other, ICE_ROW_MIST_SOUND);
    const GameValue clock = Game_Var(self, VAR_attack_01a);
    if (clock >= ICE_ROW_MIST_FROM && clock < ICE_ROW_MIST_UNTIL) IceRowMist(self, other);
    // Last, because the final pillar resets the clock and gives up the attack state.
    if (Game_Var(self, VAR_attack_01a) >= ICE_ROW_PILLARS_FROM) IceRowPillar(self, other);
}

// ---- Attack 03: the thrown shards ------------------------------------------------------------

constexpr int ICE_THROW_CROSS_AT = 30, ICE_THROW_SIDE = 128;
constexpr int ICE_THROW_SINK_AT = 70, ICE_THROW_LOW = 40;
constexpr int ICE_THROW_FROM = 90, ICE_THROW_UNTIL = 180;
// From -10 back to 1 takes eleven steps, so at full speed nine shards are thrown, at clocks 90,
// 101 and so on to 178.
constexpr double ICE_THROW_AHEAD = 64, ICE_THROW_WAIT = -10;
constexpr int ICE_THROW_IN_FRONT = 10, ICE_THROW_SOUND = 15;
// Each shard's speeds turn with the throw counter: sideways by 30 degrees a shard, upward round
// 4 pixels a step by 45 degrees a shard. The counter starts every run from its first value.
constexpr double ICE_THROW_SIDE_TURN = 30, ICE_THROW_SIDE_SPEED = 2;
constexpr double ICE_THROW_RISE = -4, ICE_THROW_RISE_TURN = 45, ICE_THROW_RISE_SPREAD = 2;
// Sets where the pattern begins. 1000 * 30 degrees comes to 120 after full turns, a sideways speed
// of about 1.73; 1000 * 45 comes to 0, an upward speed of 2 - 4 = -2. It must match the start
// value of attack_03c, or the first run would differ from the later ones.
constexpr double ICE_THROW_FIRST_COUNT = 1000;
constexpr int ICE_THROW_END_POSE = 664;

void IceBossFacePlayer(CInstance* self)
{
    // With the same x as the player the boss faces left.
    Game_SetBuiltin(self, BV_image_xscale, Game_X(self) < Player_X() ? -1 : 1);
}

void IceThrowShard(CInstance* self, CInstance* other)
{
    // Set anew from the base position in every step of the throw, so the target stays 64 pixels
    // ahead and the boss keeps travelling forward. At that distance the glide's limit is a tenth,
    // 6.4 pixels a step. This runs before the timer check because the movement must not wait for a
    // throw.
    Game_Var(self, VAR_move_dis_x) =
        Game_Var(self, VAR_temp_x) +
        (Game_Builtin(self, BV_image_xscale) == 1 ? -ICE_THROW_AHEAD : ICE_THROW_AHEAD);
    GameValue& timer = Game_Var(self, VAR_attack_03b);
    timer += Game_Global(VAR_slow_speed);
    if (!(timer >= 1)) return;
    timer = ICE_THROW_WAIT;
    const int32_t shard = Game_Make(self, other, Game_X(self), Game_Y(self),
                                    Game_Builtin(self, BV_depth) - ICE_THROW_IN_FRONT, OBJ_QVenemy_0_3d);
    const GameValue count = Game_Var(self, VAR_attack_03c);
    // Between -2 and 2, coming round again after twelve shards.
    Game_SetVarOn(shard, VAR_velocity_X,
                  Game_Sin360(self, other, count * ICE_THROW_SIDE_TURN) * ICE_THROW_SIDE_SPEED);
    // Between -6 and -2, so each shard starts upward; this repeats after eight shards.
    Game_SetVarOn(shard, VAR_gravity_C,
                  Game_Cos360(self, other, count * ICE_THROW_RISE_TURN) * ICE_THROW_RISE_SPREAD +
                      ICE_THROW_RISE);
    Game_Var(self, VAR_attack_03c) += 1;
    Game_Sound(self, other, ICE_THROW_SOUND);
}

void IceBossThrownShards(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_03a) += Game_Global(VAR_slow_speed);
    if (IceBossAt(self, other, VAR_attack_03a, ICE_THROW_CROSS_AT))
    {
        const GameValue playerX = Player_X();
        // Crosses to 128 pixels on the far side of the player, so the forward travel of the throw
        // leads back toward the player.
        Game_Var(self, VAR_move_dis_x) =
            Game_X(self) < playerX ? playerX + ICE_THROW_SIDE : playerX - ICE_THROW_SIDE;
    }
    if (IceBossAt(self, other, VAR_attack_03a, ICE_THROW_SINK_AT))
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - ICE_THROW_LOW;
    const GameValue clock = Game_Var(self, VAR_attack_03a);
    if (clock >= ICE_THROW_FROM && clock < ICE_THROW_UNTIL) IceThrowShard(self, other);
    // Facing is not updated while throwing, otherwise the boss would turn round on passing the
    // player and its travel would reverse.
    if (Game_Var(self, VAR_attack_03a) < ICE_THROW_FROM) IceBossFacePlayer(self);
    if (!(Game_Var(self, VAR_attack_03a) > ICE_THROW_UNTIL)) return;
    IceBossFacePlayer(self);
    Game_Var(self, VAR_attack_03a) = 0;
    Game_Var(self, VAR_attack_03b) = 0;
    // Back to the first value and not to 0, so each run throws the same sequence of shards.
    Game_Var(self, VAR_attack_03c) = ICE_THROW_FIRST_COUNT;
    Game_Var(self, VAR_attack_number) = ICE_BOSS_BETWEEN;
    Game_Var(self, VAR_sprite_anim) = ICE_THROW_END_POSE;
}

// ---- Attack 04: the freezing bubble -----------------------------------------------------------

constexpr int ICE_BUBBLE_AIM_AT = 10, ICE_BUBBLE_SIDE = 256, ICE_BUBBLE_ABOVE = 96;
constexpr int ICE_BUBBLE_POSE_AT = 70, ICE_BUBBLE_POSE = 663;
constexpr int ICE_BUBBLE_RELEASE_AT = 100, ICE_BUBBLE_END_AT = 130, ICE_BUBBLE_END_POSE = 664;
// The bubble leaves 15 pixels ahead of the boss and 2 below it, in front of it, toward its front.
constexpr double ICE_BUBBLE_AHEAD = 15, ICE_BUBBLE_BELOW = 2, ICE_BUBBLE_HEADING = -90;
constexpr int ICE_BUBBLE_IN_FRONT = 10, ICE_BUBBLE_SHAKE = 2, ICE_BUBBLE_SOUND = 191;

void IceBossFreezingBubble(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_04a) += Game_Global(VAR_slow_speed);
    if (IceBossAt(self, other, VAR_attack_04a, ICE_BUBBLE_AIM_AT))
    {
        const GameValue playerX = Player_X();
        // Keeps to the side the boss is already on and just sets the distance to 256.
        Game_Var(self, VAR_move_dis_x) =
            Game_X(self) < playerX ? playerX - ICE_BUBBLE_SIDE : playerX + ICE_BUBBLE_SIDE;
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - ICE_BUBBLE_ABOVE;
    }
    // The facing stops following the player at 70, so the bubble's direction is settled 30 counts
    // before its release.
    if (Game_Var(self, VAR_attack_04a) < ICE_BUBBLE_POSE_AT) IceBossFacePlayer(self);
    if (IceBossAt(self, other, VAR_attack_04a, ICE_BUBBLE_POSE_AT))
    {
        Game_Var(self, VAR_sprite_anim) = ICE_BUBBLE_POSE;
        Game_Var(self, VAR_shake_span_on) = 1;
    }
    if (IceBossAt(self, other, VAR_attack_04a, ICE_BUBBLE_RELEASE_AT))
    {
        const GameValue xscale = Game_Builtin(self, BV_image_xscale);
        const int32_t bubble =
            Game_Make(self, other, Game_X(self) - xscale * ICE_BUBBLE_AHEAD, Game_Y(self) + ICE_BUBBLE_BELOW,
                      Game_Builtin(self, BV_depth) - ICE_BUBBLE_IN_FRONT, OBJ_QVenemy_0_3e);
        // Facing left gives -90, a heading to the left; facing right gives 90.
        Game_SetVarOn(bubble, VAR_set_dir, xscale * ICE_BUBBLE_HEADING);
        Game_Script(psl_Script_window_shake, self, other, ICE_BUBBLE_SHAKE);
        Game_Sound(self, other, ICE_BUBBLE_SOUND);
    }
    if (IceBossAt(self, other, VAR_attack_04a, ICE_BUBBLE_END_AT))
    {
        // The tremble switched on with the pose at 70 has to be switched off here, since nothing
        // between the attacks does it.
        Game_Var(self, VAR_shake_span_on) = 0;
        Game_Var(self, VAR_sprite_anim) = ICE_BUBBLE_END_POSE;
        Game_Var(self, VAR_attack_04a) = 0;
        Game_Var(self, VAR_attack_number) = ICE_BOSS_BETWEEN;
    }
}

// ---- Attack 05: mist, the row of falling pillars, volleys and curtains -----------------------

constexpr int ICE_STORM_CROSS_AT = 20, ICE_STORM_HIGH = 192, ICE_STORM_SIDE = 256;
constexpr int ICE_STORM_POSE_AT = 80, ICE_STORM_MIST_POSE = 669;
constexpr int ICE_STORM_MIST_FROM = 100, ICE_STORM_MIST_UNTIL = 200, ICE_STORM_MIST_SOUND = 191;
constexpr double ICE_STORM_MIST_WAIT = -2;
constexpr double ICE_STORM_MIST_AHEAD = 3, ICE_STORM_MIST_ABOVE = 20;
// The mist rises tilted 5 degrees toward the boss's front, swinging 15 degrees either way.
constexpr double ICE_STORM_MIST_HEADING = 185, ICE_STORM_MIST_SWING = 15;
// With the arena from 2016 to 3104 the middle is 2560, so the nine pillars stand from 2128 to
// 2896.
constexpr int ICE_STORM_ROW_AT = 150, ICE_STORM_ROW_SOUND = 50, ICE_STORM_PILLARS = 9;
// The row starts this far left of the arena's middle, its pillars this far apart.
constexpr double ICE_STORM_ROW_LEFT = 432, ICE_STORM_ROW_SPACING = 96;
constexpr int ICE_STORM_ROW_BEHIND_PLAYER = 10;
constexpr int ICE_STORM_NORMAL_POSE = 664;
constexpr int ICE_STORM_SINK_AT = 220, ICE_STORM_LOW = 40;
constexpr int ICE_STORM_VOLLEY_POSE_AT = 300, ICE_STORM_VOLLEY_POSE = 663;
// With six steps between shots, the window gives twenty shots at full speed, at clocks 320 to 434.
constexpr int ICE_STORM_VOLLEYS_FROM = 320, ICE_STORM_VOLLEYS_UNTIL = 440;
constexpr double ICE_STORM_SHOT_WAIT = -5;
constexpr double ICE_STORM_VOLLEY_LEFT = 15, ICE_STORM_VOLLEY_BELOW = 1, ICE_STORM_WAVE_TURN = 45,
                 ICE_STORM_WAVE = 24;
constexpr int ICE_STORM_IN_FRONT = 10, ICE_STORM_SHOT_SOUND = 192;
constexpr int ICE_STORM_RISE_AT = 460, ICE_STORM_RISE_TO = 160;
constexpr int ICE_STORM_CURTAIN_POSE_AT = 520, ICE_STORM_CURTAIN_POSE = 665;
// The timer has run back to 0 after the volleys, so the first curtain falls at clock 540 itself
// and the rest every six steps.
constexpr int ICE_STORM_CURTAINS_FROM = 540, ICE_STORM_CURTAINS_UNTIL = 660;
constexpr int ICE_STORM_CURTAIN_SHOTS = 10, ICE_STORM_CURTAIN_DEPTH = 110, ICE_STORM_CURTAIN_SHIFTS = 3;
// A curtain's first shot lies this far left of the view's edge, plus the shift; its shots are
// this far apart.
constexpr double ICE_STORM_CURTAIN_LEFT = 16, ICE_STORM_CURTAIN_SPACING = 64, ICE_STORM_CURTAIN_SHIFT = 16;
constexpr int ICE_STORM_SETTLE_TO = 96;
constexpr int ICE_STORM_END_AT = 700;
constexpr double ICE_STORM_ROW_DIES = -10;

bool IceStormIn(CInstance* self, double from, double until)
{
    const GameValue clock = Game_Var(self, VAR_attack_05a);
    // Includes the first mark and leaves out the last, so a part that ends at a mark does not run
    // in the step that cleans up after it.
    return clock >= from && clock < until;
}

bool IceStormTimer(CInstance* self)
{
    // One timer serves both the volleys and the curtains, which works because their windows do not
    // overlap.
    GameValue& timer = Game_Var(self, VAR_attack_05d);
    timer += Game_Global(VAR_slow_speed);
    // Reports that a shot is due but does not restart the timer. The caller must set it back to
    // ICE_STORM_SHOT_WAIT, or it would fire in every following step.
    return Game_Var(self, VAR_attack_05d) >= 1;
}

void IceStormMist(CInstance* self, CInstance* other)
{
    GameValue& timer = Game_Var(self, VAR_attack_05b);
    timer += Game_Global(VAR_slow_speed);
    if (!(timer >= 1)) return;
    timer = ICE_STORM_MIST_WAIT;
    const GameValue xscale = Game_Builtin(self, BV_image_xscale);
    const GameValue x = Game_X(self) - xscale * ICE_STORM_MIST_AHEAD +
                        IceBossRandom(self, other, -ICE_ROW_MIST_SPREAD_X, ICE_ROW_MIST_SPREAD_X);
    const GameValue y = Game_Y(self) - ICE_STORM_MIST_ABOVE +
                        IceBossRandom(self, other, -ICE_ROW_MIST_SPREAD_Y, ICE_ROW_MIST_SPREAD_Y);
    const int32_t mist = Game_Make(self, other, x, y, ICE_ROW_MIST_DEPTH, OBJ_brell_ice_effect);
    const GameValue swing =
        Game_Sin360(self, other, Game_Var(self, VAR_attack_05c) * ICE_ROW_MIST_SWING_STEP);
    // Facing left the heading runs from 170 to 200, where 180 is straight up and 185 leans to the
    // left. The xscale mirrors it for a boss facing right.
    Game_SetVarOn(mist, VAR_set_dir, (swing * ICE_STORM_MIST_SWING + ICE_STORM_MIST_HEADING) * xscale);
    Game_Var(self, VAR_attack_05c) += 1;
}

void IceStormRow(CInstance* self, CInstance* other)
{
    const GameValue middle = (Game_Var(self, VAR_x_set_left) + Game_Var(self, VAR_x_set_right)) / 2;
    // Taken from the player's present depth plus 10, so the row is drawn just behind the player.
    const GameValue depth = Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + ICE_STORM_ROW_BEHIND_PLAYER;
    for (int n = 0; n < ICE_STORM_PILLARS; ++n)
        Game_Make(self, other, middle - ICE_STORM_ROW_LEFT + ICE_STORM_ROW_SPACING * n,
                  Game_Var(self, VAR_y_set_top), depth, OBJ_QVenemy_0_3f);
    Game_Sound(self, other, ICE_STORM_ROW_SOUND);
}

// A shot straight ahead on a vertical wave.
void IceStormVolley(CInstance* self, CInstance* other)
{
    if (!IceStormTimer(self)) return;
    // A turn of 45 degrees a shot repeats after eight shots: heights of 0, about 17, 24, about 17,
    // 0 and then the same above the line.
    const GameValue wave = Game_Sin360(self, other, Game_Var(self, VAR_attack_05e) * ICE_STORM_WAVE_TURN);
    const int32_t shot = Game_Make(self, other, Game_X(self) - ICE_STORM_VOLLEY_LEFT,
                                   Game_Y(self) + ICE_STORM_VOLLEY_BELOW + wave * ICE_STORM_WAVE,
                                   Game_Builtin(self, BV_depth) - ICE_STORM_IN_FRONT, OBJ_QVenemy_0_3g);
    const bool facesLeft = Game_Builtin(self, BV_image_xscale) == 1;
    Game_SetVarOn(shot, VAR_set_dir, facesLeft ? -90 : 90);
    Game_SetBuiltinOn(shot, BV_image_angle, facesLeft ? 0 : 180);
    Game_Sound(self, other, ICE_STORM_SHOT_SOUND);
    Game_Var(self, VAR_attack_05d) = ICE_STORM_SHOT_WAIT;
    Game_Var(self, VAR_attack_05e) += 1;
}

// Ten shots falling from the arena's top line across the view, shifted by the curtain count.
void IceStormCurtain(CInstance* self, CInstance* other)
{
    if (IceStormTimer(self))
    {
        // The gauge's xx serves as the left edge of the view. With no shift the ten shots lie from
        // 16 pixels left of it to 560 right of it.
        const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) - ICE_STORM_CURTAIN_LEFT +
                               Game_Var(self, VAR_attack_05e) * ICE_STORM_CURTAIN_SHIFT;
        for (int n = 0; n < ICE_STORM_CURTAIN_SHOTS; ++n)
        {
            const int32_t shot =
                Game_Make(self, other, left + ICE_STORM_CURTAIN_SPACING * n, Game_Var(self, VAR_y_set_top),
                          ICE_STORM_CURTAIN_DEPTH, OBJ_QVenemy_0_3g);
            // Heading 0 is straight down.
            Game_SetVarOn(shot, VAR_set_dir, 0);
        }
        Game_Sound(self, other, ICE_STORM_SHOT_SOUND);
        Game_Var(self, VAR_attack_05d) = ICE_STORM_SHOT_WAIT;
        Game_Var(self, VAR_attack_05e) += 1;
        // From a count of 0 the curtains are shifted by 0, 16 and 32 pixels in turn, so a gap in
        // one curtain is partly covered by the next.
        if (Game_Var(self, VAR_attack_05e) >= ICE_STORM_CURTAIN_SHIFTS) Game_Var(self, VAR_attack_05e) = 0;
    }
    // Outside the timer check, so the tremble is on in every step of the window and not just when
    // a curtain falls.
    Game_Var(self, VAR_shake_span_on) = 1;
}

void IceBossStorm(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_05a) += Game_Global(VAR_slow_speed);
    // Short for asking whether the storm's clock is at a mark. The parts below run in clock order,
    // each tied to its own mark or window.
    const auto at = [&](int mark) { return IceBossAt(self, other, VAR_attack_05a, mark); };
    if (at(ICE_STORM_CROSS_AT))
    {
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - ICE_STORM_HIGH;
        const GameValue playerX = Player_X();
        // The first move crosses to the player's far side; the one at 220 keeps to the side the
        // boss is on by then.
        Game_Var(self, VAR_move_dis_x) =
            Game_X(self) < playerX ? playerX + ICE_STORM_SIDE : playerX - ICE_STORM_SIDE;
    }
    if (Game_Var(self, VAR_attack_05a) < ICE_STORM_POSE_AT) IceBossFacePlayer(self);
    if (at(ICE_STORM_POSE_AT)) Game_Var(self, VAR_sprite_anim) = ICE_STORM_MIST_POSE;
    if (at(ICE_STORM_MIST_FROM)) Game_Sound(self, other, ICE_STORM_MIST_SOUND);
    if (IceStormIn(self, ICE_STORM_MIST_FROM, ICE_STORM_MIST_UNTIL)) IceStormMist(self, other);
    if (at(ICE_STORM_ROW_AT)) IceStormRow(self, other);
    if (at(ICE_STORM_MIST_UNTIL)) Game_Var(self, VAR_sprite_anim) = ICE_STORM_NORMAL_POSE;
    if (at(ICE_STORM_SINK_AT))
    {
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - ICE_STORM_LOW;
        const GameValue playerX = Player_X();
        Game_Var(self, VAR_move_dis_x) =
            Game_X(self) < playerX ? playerX - ICE_STORM_SIDE : playerX + ICE_STORM_SIDE;
    }
    if (at(ICE_STORM_VOLLEY_POSE_AT))
    {
        Game_Var(self, VAR_sprite_anim) = ICE_STORM_VOLLEY_POSE;
        // The last turn toward the player: the volleys all fly the way the boss faces at clock
        // 300.
        IceBossFacePlayer(self);
        Game_Var(self, VAR_shake_span_on) = 1;
    }
    if (IceStormIn(self, ICE_STORM_VOLLEYS_FROM, ICE_STORM_VOLLEYS_UNTIL)) IceStormVolley(self, other);
    if (at(ICE_STORM_RISE_AT))
    {
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - ICE_STORM_RISE_TO;
        Game_Var(self, VAR_sprite_anim) = ICE_STORM_NORMAL_POSE;
        Game_Var(self, VAR_shake_span_on) = 0;
    }
    if (at(ICE_STORM_CURTAIN_POSE_AT))
    {
        Game_Var(self, VAR_sprite_anim) = ICE_STORM_CURTAIN_POSE;
        // Off while the curtains fall and back on at 660. An end of the storm between those marks
        // would have to restore it.
        Game_Var(self, VAR_camera_vs) = 0;
    }
    if (IceStormIn(self, ICE_STORM_CURTAINS_FROM, ICE_STORM_CURTAINS_UNTIL)) IceStormCurtain(self, other);
    // The curtain window stops short of 660, so the tremble switched off here is not switched on
    // again by IceStormCurtain.
    if (at(ICE_STORM_CURTAINS_UNTIL))
    {
        Game_Var(self, VAR_camera_vs) = 1;
        Game_Var(self, VAR_shake_span_on) = 0;
        Game_Var(self, VAR_sprite_anim) = ICE_STORM_NORMAL_POSE;
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - ICE_STORM_SETTLE_TO;
    }
    if (!at(ICE_STORM_END_AT)) return;
    // The shot count is shared by volleys and curtains, and the timers may stand anywhere, so all
    // five are cleared for the next storm.
    for (GameVariable counter :
         {VAR_attack_05a, VAR_attack_05b, VAR_attack_05c, VAR_attack_05d, VAR_attack_05e})
        Game_Var(self, counter) = 0;
    Game_Var(self, VAR_attack_number) = ICE_BOSS_BETWEEN;
    // Row pillars still standing are given a health below 0 instead of being destroyed directly,
    // which leaves their end to their own handling. The check avoids addressing an object with no
    // instances.
    if (Game_Exists(self, other, OBJ_QVenemy_0_3f))
        Game_SetVarOn(Game_Object(OBJ_QVenemy_0_3f), VAR_enemy_hp, ICE_STORM_ROW_DIES);
}

// ---- Attack 06: the roaming ice pillar --------------------------------------------------------

constexpr int ICE_ROAM_CROSS_AT = 30, ICE_ROAM_SIDE = 256, ICE_ROAM_ABOVE = 128;
constexpr int ICE_ROAM_POSE_AT = 70, ICE_ROAM_POSE = 663;
constexpr int ICE_ROAM_RELEASE_AT = 90, ICE_ROAM_SOUND = 50, ICE_ROAM_IN_FRONT = 10;
// The wait begins ten counts after the release at 90. Asking earlier would find no pillar and end
// the attack before it had thrown one.
constexpr int ICE_ROAM_WAIT_FROM = 100, ICE_ROAM_END_POSE = 664;

void IceBossRoamingPillar(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_06a) += Game_Global(VAR_slow_speed);
    if (IceBossAt(self, other, VAR_attack_06a, ICE_ROAM_CROSS_AT))
    {
        const GameValue playerX = Player_X();
        Game_Var(self, VAR_move_dis_x) =
            Game_X(self) < playerX ? playerX + ICE_ROAM_SIDE : playerX - ICE_ROAM_SIDE;
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - ICE_ROAM_ABOVE;
    }
    if (IceBossAt(self, other, VAR_attack_06a, ICE_ROAM_POSE_AT))
    {
        IceBossFacePlayer(self);
        Game_Var(self, VAR_shake_span_on) = 1;
        Game_Var(self, VAR_sprite_anim) = ICE_ROAM_POSE;
    }
    if (IceBossAt(self, other, VAR_attack_06a, ICE_ROAM_RELEASE_AT))
    {
        // Faced again just before the release, because the player may have changed sides since the
        // pose at 70 and the heading is read from the facing.
        IceBossFacePlayer(self);
        const int32_t pillar = Game_Make(self, other, Game_X(self), Game_Y(self),
                                         Game_Builtin(self, BV_depth) - ICE_ROAM_IN_FRONT, OBJ_QVenemy_0_3h);
        const int heading = Game_Builtin(self, BV_image_xscale) == 1 ? -90 : 90;
        Game_SetVarOn(pillar, VAR_set_dir, heading);
        Game_SetBuiltinOn(pillar, BV_image_angle, heading);
        // Both scales start at 0, so the pillar has no visible size at the moment it is released.
        Game_SetBuiltinOn(pillar, BV_image_xscale, 0);
        Game_SetBuiltinOn(pillar, BV_image_yscale, 0);
        Game_Sound(self, other, ICE_ROAM_SOUND);
    }
    // This attack has no fixed length: the boss goes on trembling in its pose until the roaming
    // pillar is gone, so that object must come to an end by itself.
    if (Game_Var(self, VAR_attack_06a) >= ICE_ROAM_WAIT_FROM && !Game_Exists(self, other, OBJ_QVenemy_0_3h))
    {
        Game_Var(self, VAR_attack_06a) = 0;
        Game_Var(self, VAR_shake_span_on) = 0;
        Game_Var(self, VAR_attack_number) = ICE_BOSS_BETWEEN;
        Game_Var(self, VAR_sprite_anim) = ICE_ROAM_END_POSE;
    }
}

// ---- Step epilogue: glide, hover, tremble, wings, history -------------------------------------

constexpr int ICE_BOSS_WINGS_GROW_AFTER = 220;
constexpr double ICE_BOSS_STEP_RAMP = 0.1;
constexpr double ICE_BOSS_GLIDE_BRAKE = 0.1;
constexpr double ICE_BOSS_GLIDE_GAIN = 0.5;
constexpr double ICE_BOSS_GLIDE_TOP = 10;
constexpr int ICE_BOSS_SPIRAL_UNTIL = 180;
// One part in 180, matching ICE_BOSS_SPIRAL_UNTIL; changing one means changing the other.
constexpr double ICE_BOSS_SPIRAL_SHRINK = 0.00555555555555556;
constexpr double ICE_BOSS_SPIRAL_WIDE = 96, ICE_BOSS_SPIRAL_HIGH = 48;
constexpr double ICE_BOSS_STAR_WAIT = -5;
constexpr double ICE_BOSS_STAR_SPREAD_X = 8, ICE_BOSS_STAR_SPREAD_Y = 12;
constexpr int ICE_BOSS_STAR_ABOVE = 5;
constexpr GameVariable ICE_BOSS_REGROWTH_ORDER[] = {VAR_wing_l1, VAR_wing_r1, VAR_wing_l2,
                                                    VAR_wing_r2, VAR_wing_l3, VAR_wing_r3};

// Moves a strength by a tenth a step toward 1 when on and toward 0 when off, in place. It eases
// the tremble and the turning of the wings, and is not slowed by slow_speed.
void IceBossRamp(GameValue& strength, bool on)
{
    if (on)
    {
        if (strength < 1) strength += ICE_BOSS_STEP_RAMP;
    }
    else if (strength > 0)
        strength -= ICE_BOSS_STEP_RAMP;
}

// Turns what the attacks asked for into the shown position. The base position in temp_x and temp_y
// glides to the target; hover, spiral and tremble are added to x and y alone. It has to run after
// the attacks, and the history has to be recorded after the position is final.
void IceBossEpilogue(CInstance* self, CInstance* other)
{
    // The wings begin to grow a little after the boss shows itself at 200. Each regrows
    // independently, so a launched wing comes back while the others stay.
    if (Game_Var(self, VAR_appearance_count) > ICE_BOSS_WINGS_GROW_AFTER)
        for (GameVariable wing : ICE_BOSS_REGROWTH_ORDER)
            if (Game_Var(self, wing) < 1) Game_Var(self, wing) += ICE_BOSS_STEP_RAMP;

    // The base position glides toward the target, gaining speed up to a tenth of the way left.
    const GameValue baseX = Game_Var(self, VAR_temp_x), baseY = Game_Var(self, VAR_temp_y);
    const GameValue toX = Game_Var(self, VAR_move_dis_x), toY = Game_Var(self, VAR_move_dis_y);
    // The same quarter turn as for the wing shots, giving a heading for sine in x and cosine in y.
    const GameValue heading = Game_Call(self, other, FN_point_direction, baseX, baseY, toX, toY) + 90;
    const GameValue limit =
        Game_Call(self, other, FN_point_distance, baseX, baseY, toX, toY) * ICE_BOSS_GLIDE_BRAKE;
    // At 300 pixels the limit is 30, so the speed climbs by 0.5 a step to the cap of 10. From 100
    // pixels in, the limit falls under the cap: at 50 pixels the speed is cut to 5 and then
    // shrinks with the distance, which gives a soft stop.
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed < limit)
        speed += ICE_BOSS_GLIDE_GAIN;
    else
        speed = limit;
    if (Game_Var(self, VAR_move_speed) >= ICE_BOSS_GLIDE_TOP)
        Game_Var(self, VAR_move_speed) = ICE_BOSS_GLIDE_TOP;
    const GameValue moved = Game_Var(self, VAR_move_speed);
    Game_Var(self, VAR_temp_x) += Game_Sin360(self, other, heading) * moved;
    Game_Var(self, VAR_temp_y) += Game_Cos360(self, other, heading) * moved;

    // The entry's spiral, shrinking to nothing by the time the entry clock reaches 180.
    GameValue spiralX = 0, spiralY = 0;
    const GameValue entry = Game_Var(self, VAR_appearance_count);
    if (entry < ICE_BOSS_SPIRAL_UNTIL)
    {
        // The part of the spiral still left: at entry clock 90 it is one half, so the boss circles
        // within 48 pixels sideways and 24 up and down.
        const GameValue left = (GameValue(ICE_BOSS_SPIRAL_UNTIL) - entry) * ICE_BOSS_SPIRAL_SHRINK;
        spiralX = Game_Sin360(self, other, entry * 3.5) * (left * ICE_BOSS_SPIRAL_WIDE);
        spiralY = Game_Cos360(self, other, entry * 5) * (left * ICE_BOSS_SPIRAL_HIGH);
    }

    // Attacks may name a target outside the arena, such as 256 pixels beyond a player near the
    // edge; the base position then stops at 2016 or 3104. It is done before x is set, so hover and
    // tremble can still show the boss slightly past the edge.
    if (Game_Var(self, VAR_temp_x) <= Game_Var(self, VAR_x_set_left))
        Game_Var(self, VAR_temp_x) = Game_Var(self, VAR_x_set_left);
    if (Game_Var(self, VAR_temp_x) >= Game_Var(self, VAR_x_set_right))
        Game_Var(self, VAR_temp_x) = Game_Var(self, VAR_x_set_right);

    // Grows and is not lowered again: once the entry has switched the hover on it stays.
    if (Game_Var(self, VAR_huwahuwa_span_on).Bool() && Game_Var(self, VAR_huwahuwa_span) < 1)
        Game_Var(self, VAR_huwahuwa_span) += ICE_BOSS_STEP_RAMP;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_shake_round) += slow * 2;
    IceBossRamp(Game_Var(self, VAR_shake_span), Game_Var(self, VAR_shake_span_on).Bool());
    Game_Var(self, VAR_huwahuwa_round) += slow;

    const GameValue h = Game_Var(self, VAR_huwahuwa_round), s = Game_Var(self, VAR_shake_round);
    const GameValue hover = Game_Var(self, VAR_huwahuwa_span), tremble = Game_Var(self, VAR_shake_span);
    // Built from the base position each step and not added to the old x, so the offsets cannot
    // pile up. The hover moves x by up to 8 pixels and y by up to 16, the tremble each by up to
    // 1.5; the uneven angle factors keep the paths from being plain circles.
    Game_SetBuiltin(
        self, BV_x,
        Game_Var(self, VAR_temp_x) +
            Game_Sin360(self, other, h) * (Game_Cos360(self, other, h * 1.5) * 8) * hover + spiralX +
            Game_Sin360(self, other, s * 15) * (Game_Cos360(self, other, s * 10) * 1.5) * tremble);
    Game_SetBuiltin(
        self, BV_y,
        Game_Var(self, VAR_temp_y) +
            Game_Cos360(self, other, h * 2) * (Game_Sin360(self, other, h * 0.5) * 16) * hover + spiralY +
            Game_Cos360(self, other, s * 17) * (Game_Cos360(self, other, s * 13) * 1.5) * tremble);

    if (Game_Var(self, VAR_star_count) >= 1)
    {
        Game_Var(self, VAR_star_count) = ICE_BOSS_STAR_WAIT;
        // Spread round the position just set, so the stars follow the spiral and not the resting
        // base.
        const GameValue starX = Game_X(self) + Game_Call(self, other, FN_random_range,
                                                         -ICE_BOSS_STAR_SPREAD_X, ICE_BOSS_STAR_SPREAD_X);
        const GameValue starY = Game_Y(self) + Game_Call(self, other, FN_random_range,
                                                         -ICE_BOSS_STAR_SPREAD_Y, ICE_BOSS_STAR_SPREAD_Y);
        Game_Make(self, other, starX, starY, Game_Builtin(self, BV_depth) - ICE_BOSS_STAR_ABOVE,
                  OBJ_brell_star_effect);
    }

    // Follows the facing with a delay of about ten steps, so the wings swing round instead of
    // flipping over with the body.
    IceBossRamp(Game_Var(self, VAR_wing_dir), Game_Builtin(self, BV_image_xscale) != 1);
    Boss_RecordAfterImages(self, other);
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

// ---- Drawing ----------------------------------------------------------------------------------

constexpr int ICE_BOSS_HIDE_MARGIN = 128;
constexpr int ICE_BOSS_AFTER_AGES[3] = {12, 8, 4};
constexpr int ICE_BOSS_GRAZE = 40;
constexpr int ICE_BOSS_GRAZE_ABOVE_DEPTH = 700;
constexpr int ICE_BOSS_WHITE = 16777215;
constexpr double ICE_BOSS_LEAN = 8;
// Subimage numbers are cut down to whole ones, so a wing_dir from 0 to 1 gives images 0 to 2. A
// factor of 3 would reach image 3 at the full turn, which belongs to the left wings.
constexpr double ICE_BOSS_WING_FRAMES = 2.9;
constexpr int ICE_BOSS_LEFT_FRAMES = 3;
// The wings in drawing order, row by row, the right one of a row first.
constexpr const IceBossWing* ICE_BOSS_WING_ROWS[3][2] = {
    {&ICE_BOSS_WING_R1, &ICE_BOSS_WING_L1},
    {&ICE_BOSS_WING_R2, &ICE_BOSS_WING_L2},
    {&ICE_BOSS_WING_R3, &ICE_BOSS_WING_L3},
};

// Draws the wings behind the body, at positions taken from older history entries so that they
// trail the movement.
void IceBossDrawWings(CInstance* self, CInstance* other)
{
    const int length = IceBossHistoryLength(self, other);
    // The wings lean into the boss's vertical motion (only the rows the history already covers
    // are drawn, and they all reach back at least this far).
    if (length <= 2) return;
    // Eight degrees for each pixel moved vertically since history entry 2. The left wings take the
    // opposite angle, so a pair leans symmetrically.
    const GameValue lean = (Game_Y(self) - IceBossHistory(self, VAR_afterarray_y, 2)) * ICE_BOSS_LEAN;
    const GameValue turn = IceBossWingTurn(self, other);
    const GameValue frame = Game_Var(self, VAR_wing_dir) * ICE_BOSS_WING_FRAMES;
    for (const auto& row : ICE_BOSS_WING_ROWS)
    {
        // Entry number age exists only if the history is longer than it. With 5 entries the middle
        // row (age 4) is drawn and the first row (age 6) is not yet.
        if (length <= row[0]->age) continue;
        for (const IceBossWing* wing : row)
        {
            const GameValue w = Game_Var(self, wing->wing);
            // Skips wings that were launched and have not regrown past 0; a negative scale would
            // draw them mirrored.
            if (!(w > 0)) continue;
            // The growth value is the scale, so a wing swells from nothing to full size. Both
            // sides use the same negative x scale, and the sides differ by their images, the left
            // ones being three further on.
            Game_Call(self, other, FN_draw_sprite_ext, wing->sprite,
                      wing->left ? frame + ICE_BOSS_LEFT_FRAMES : frame, IceBossWingX(self, *wing, turn),
                      IceBossWingY(self, *wing), -w, wing->lower ? -w : w, wing->left ? -lean : lean,
                      ICE_BOSS_WHITE, 1);
        }
    }
}
} // namespace

void psl_Object_QVenemy_0_3a_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The record comes first and the boss's own rows after it.
    BossStart_Record(self, other, ICE_BOSS_STATS);
    Game_SetStartValues(self, other, ICE_BOSS_START_VALUES);
    Game_Var(self, VAR_animloop) = Game_Array(self, other, ICE_BOSS_LOOP[0], ICE_BOSS_LOOP[1]);
    Game_Var(self, VAR_animchan) = Game_Array(self, other, ICE_BOSS_CHAIN[0], ICE_BOSS_CHAIN[1]);
    Game_SetStartValues(self, other, ICE_BOSS_LAST_START_VALUES);
    // Unseen until its entry shows it.
    Game_SetBuiltin(self, BV_image_alpha, 0);
}

GAME_PRECREATE_INHERITED(QVenemy_0_3a)

void psl_Object_QVenemy_0_3a_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // When the shared frame says no, the whole step is left out, including the glide, the wings
    // and the recording.
    if (!Boss_StepFrame(self, other, ICE_BOSS_FRAME)) return;
    if (Game_Var(self, VAR_appearance) == 0) IceBossEntry(self, other);
    // Happens once, since attack_number does not return to 0 afterwards. It ends the closed state
    // the boss was created in.
    if (Game_FirstVarOr(OBJ_gauge, VAR_boss_mode, 0).Bool() &&
        Game_Var(self, VAR_attack_number) == ICE_BOSS_BEFORE_FIGHT)
    {
        Game_Var(self, VAR_attack_number) = ICE_BOSS_BETWEEN;
        Game_Var(self, VAR_invincible) = ENEMY_OPEN;
    }
    // Before the attack checks, so a newly chosen attack starts in the same step. The checks read
    // attack_number afresh, but an attack that ends leaves 1, which matches none of them, so no
    // two attacks share a step.
    IceBossSelect(self, other);
    if (Game_Var(self, VAR_attack_number) == ICE_BOSS_WING_VOLLEY)
        IceBossWingVolley(self, other, ICE_WING_VOLLEY);
    if (Game_Var(self, VAR_attack_number) == ICE_BOSS_PILLAR_ROW) IceBossPillarRow(self, other);
    if (Game_Var(self, VAR_attack_number) == ICE_BOSS_HOMING_VOLLEY)
        IceBossWingVolley(self, other, ICE_HOMING_VOLLEY);
    if (Game_Var(self, VAR_attack_number) == ICE_BOSS_THROWN_SHARDS) IceBossThrownShards(self, other);
    if (Game_Var(self, VAR_attack_number) == ICE_BOSS_FREEZING_BUBBLE) IceBossFreezingBubble(self, other);
    if (Game_Var(self, VAR_attack_number) == ICE_BOSS_STORM) IceBossStorm(self, other);
    if (Game_Var(self, VAR_attack_number) == ICE_BOSS_ROAMING_PILLAR) IceBossRoamingPillar(self, other);
    // Runs during the entry and the pauses too, since it also moves the boss through its spiral
    // and regrows the wings.
    IceBossEpilogue(self, other);
}

void psl_Object_QVenemy_0_3a_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Well outside the view nothing is drawn, and the graze call below is skipped as well.
    if (Game_Script(psl_Script_frameout, self, other, ICE_BOSS_HIDE_MARGIN, ICE_BOSS_HIDE_MARGIN).Bool())
        return;
    if (Game_Var(self, VAR_appearance_count) >= ICE_BOSS_SHOWN_AT)
    {
        // Back to front: afterimages, then wings, then the body over both.
        Boss_DrawAfterImages(self, other, ICE_BOSS_AFTER_AGES);
        IceBossDrawWings(self, other);
        Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
    }
    // Not tied to the entry clock, so it also runs before the boss has shown itself.
    if (Game_Builtin(self, BV_depth) < ICE_BOSS_GRAZE_ABOVE_DEPTH)
        Game_Script(psl_Script_mp_sweeper, self, other, ICE_BOSS_GRAZE);
}

// Releases the five histories.
void psl_Object_QVenemy_0_3a_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Boss_ReleaseAfterImages(self);
}
