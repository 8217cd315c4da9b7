// The first phase of the stage-5 boss fight: a close-combat fighter that waits for the HUD's
// fight flag, then runs its patterns in a cycle that grows as its health falls (2 3 4 2 5 6,
// then with 8, then with 7 and the half-health message), 30 idle steps between two patterns.
// Its patterns: walk up and strike, dash or leap (2); make the ground erupt under the player
// (3); a fan of talismans (4); a wave of homing shots (5); a leap over the player dropping
// talismans (6); a rain of shots from the view's top (7); a charged dash and grab that holds,
// drains and throws the player (8). Every step it records an after-image trail, which its
// draw shows as three coloured echoes. On defeat it clears its attack objects, releases the
// input and hands over to its defeat sequence with the explosion, the ring, the experience,
// and the speed achievement when it fell within 600 counted steps.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/BossStepFrame.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int PEMRITH_WHITE = 16777215;
// ENEMY_CLOSED is the state the boss is created in. It stays closed through the wait before the
// fight, until the Step event sees the HUD's flag and writes ENEMY_OPEN.
constexpr EnemyStats PEMRITH_STATS = {8000, 8, 30, 100, "pemrith", 8, 10, ENEMY_CLOSED};
constexpr int PEMRITH_HP_DEBUG = 1;

// Fight states of `attack_number`.
constexpr int PEMRITH_NOT_STARTED = 0;
// Both the start of the fight and EndPattern come back to this state. The numbers from 2 up belong
// to the rows of PEMRITH_PATTERNS, so 1 must stay free there.
constexpr int PEMRITH_IDLE = 1;
// The idle wait: a pattern is chosen once the accumulator passes this.
constexpr int PEMRITH_IDLE_WAIT = 30;
// The cycle: the pattern at each position, and the positions skipped while health is high.
constexpr int PEMRITH_CYCLE[] = {2, 3, 4, 2, 5, 6, 7, 8};
// Must equal the number of entries in PEMRITH_CYCLE. PemrithChoose uses it both to guard the array
// index and to wrap the position back to 0, so a pattern added to the cycle needs this raised as
// well.
constexpr int PEMRITH_CYCLE_LENGTH = 8;
// An index into PEMRITH_CYCLE, counted from 0: entry 6 holds pattern 7. If the cycle is reordered,
// this has to follow, because the health rules and the half-health message hang on it.
constexpr int PEMRITH_POSITION_SEVEN = 6;
// From 6000 up the cycle is positions 0 to 5. From 4000 up to 6000 position 7 joins it, and below
// 4000 position 6 does too.
constexpr int PEMRITH_HEALTH_SHORT_CYCLE = 6000;
constexpr int PEMRITH_HEALTH_NO_SEVEN = 4000;
// PemrithChoose stores this as a cycle position, not as an `attack_number`. Position 7 holds
// pattern 8, so the assignment steps over pattern 7.
constexpr int PEMRITH_PATTERN_SEVEN = 7;
constexpr const char* PEMRITH_HALF_MESSAGE = "#t62";

// Sprites.
constexpr int PEMRITH_LOOK_START = 281;
constexpr int LOOK_IDLE = 562;
constexpr int LOOK_STRIKE = 563;
constexpr int LOOK_LEAP_STRIKE = 564;
constexpr int LOOK_BACKSTEP = 565;
constexpr int LOOK_ERUPT = 566;
constexpr int LOOK_ERUPT_CHARGE = 567;
constexpr int LOOK_WALK = 570;
constexpr int LOOK_DROP = 571;
constexpr int LOOK_RAIN = 572;
constexpr int LOOK_FALL = 573;
constexpr int LOOK_TAKE_OFF = 574;
constexpr int LOOK_FAN = 576;
constexpr int LOOK_DASH = 577;
constexpr int LOOK_DASH_END = 578;
constexpr int LOOK_WAVE = 598;
constexpr int LOOK_GRAB = 610;
constexpr int LOOK_HOLD = 611;
constexpr int LOOK_CHAIN = 612;
constexpr int LOOK_CHARGE = 613;
constexpr int LOOK_CHARGE_IMAGE = 614;
constexpr int LOOK_SPARK = 229;

// Animation tables: (sprite, loop-back frame, frames per 60 steps) and (sprite, next sprite).
constexpr int PEMRITH_LOOPS[][3] = {{566, 5, 15}, {567, 6, 15}, {613, 2, 10}};
// Pattern 8 depends on the row for 610. PemrithGrab ends when it finds the idle look in
// `sprite_anim`, and no line of that pattern asks for the idle look itself; without the row the
// boss would stay in the grab after a miss or a throw.
constexpr int PEMRITH_CHAINS[][2] = {{563, 562}, {564, 570}, {578, 562}, {609, 562}, {610, 562}};

// Sounds.
constexpr int SOUND_DASH = 79;
constexpr int SOUND_DASH_RUSH = 83;
constexpr int SOUND_STRIKE = 168;
constexpr int SOUND_ERUPT = 16;
constexpr int SOUND_TALISMAN = 169;
constexpr int SOUND_SHOT = 9;
constexpr int SOUND_CHARGE = 56;
constexpr int SOUND_GRAB = 46;
constexpr int SOUND_DRAIN = 12;
constexpr int SOUND_THROW_FATAL = 17;
constexpr int SOUND_THROW = 19;

// Gives `animloop` its starting array while the start values are applied. The Create event calls
// BossStart_AnimationLoops after that, so the variable already holds an array by then.
GameValue PemrithLoopTable(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, 0, 0);
}

// The rows after the record, in the order the Create assigns them; many are kept though
// nothing reads them.
constexpr GameStartValue PEMRITH_START_VALUES[] = {
    {VAR_x_set_left, 5152},
    {VAR_x_set_right, 6368},
    {VAR_y_set_bottom, 640},
    {VAR_appearance, 0},
    {VAR_appearance_count, 60},
    {VAR_message_interval, 0},
    {VAR_attack_number, PEMRITH_NOT_STARTED},
    {VAR_attack_number00, 0},
    {VAR_attack_00a, 0},
    {VAR_attack_00b, 0},
    {VAR_attack_00c, 0},
    {VAR_attack_00d, 0},
    {VAR_attack_00e, 0},
    {VAR_attack_00f, 0},
    {VAR_attack_00g, 0},
    {VAR_attack_00h, 0},
    {VAR_attack_01a, 0},
    {VAR_attack_01b, 0},
    {VAR_attack_02a, 0},
    {VAR_attack_02b, 0},
    {VAR_attack_02c, 0},
    {VAR_attack_03a, 0},
    {VAR_attack_03b, 0},
    {VAR_attack_03c, 0},
    {VAR_attack_04a, 0},
    {VAR_attack_04b, 0},
    {VAR_attack_04c, 0},
    {VAR_attack_05a, 0},
    {VAR_attack_05b, 0},
    {VAR_attack_05c, 0},
    {VAR_attack_06a, 0},
    {VAR_attack_06b, 0},
    {VAR_attack_06c, 0},
    {VAR_attack_06d, 0},
    {VAR_attack_06e, 0},
    {VAR_attack_06f, 0},
    {VAR_attack_06g, 0},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_move_count, 0},
    {VAR_gurad_mode, 0},
    {VAR_gurad_count, 0},
    {VAR_kuraisugi_count, 0},
    {VAR_hp_temp, 0, GameStartKind::Computed, BossStart_HitPoints},
    {VAR_damage_count, 0},
    {VAR_gravity_C, 0},
    {VAR_jump_mode, 0},
    {VAR_one_time, 0},
    {VAR_temp_x, 0},
    {VAR_temp_y, 0},
    {VAR_player_x, 0},
    {VAR_shake_count, 0},
    {VAR_sound_count, 0},
    {VAR_sound_range, 0, GameStartKind::Computed, BossStart_SoundRange},
    {VAR_hp_herf_message, 0},
    {VAR_camera_vs, 0},
    {VAR_move_speed, 8},
    {VAR_attack_interval, 0},
    {VAR_afterarray_index, 0, GameStartKind::Array},
    {VAR_afterarray_image, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
    {VAR_sprite_anim, PEMRITH_LOOK_START},
    {VAR_anim, 0, GameStartKind::Computed, BossStart_AskedLook},
    {VAR_animbool, 0},
    {VAR_temp_anim, 0, GameStartKind::Computed, BossStart_ShownLook},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
    {VAR_animloop, 0, GameStartKind::Computed, PemrithLoopTable},
};
// Applied in a separate call, after the animation tables have been set up.
constexpr GameStartValue PEMRITH_LAST_VALUES[] = {
    {VAR_bosslash_mode, 0},
    {VAR_speed_clear, 0},
};

// ---- Small helpers ----------------------------------------------------------------------------

GameValue Slow()
{
    // The factor for slow motion. Pattern clocks grow by it instead of by 1, and speeds are
    // multiplied by it: at 0.5 a clock needs 20 steps to reach mark 10, and a dash of 16 pixels a
    // step moves 8, so the distance covered stays the same.
    return Game_Global(VAR_slow_speed);
}
// Whether the clock reaches the mark in this step (the game's slow-motion-aware test).
bool Reaches(CInstance* self, CInstance* other, const GameValue& clock, double mark)
{
    // One-time events use this instead of an equality test, since a clock that grows by fractions
    // can step over a whole number without ever being equal to it.
    return Game_Script(psl_Script_slow_round, self, other, clock, mark).Bool();
}
int32_t Player()
{
    return Game_Object(OBJ_player);
}
GameValue PlayerDepth()
{
    return Game_BuiltinOf(Player(), BV_depth);
}
// The sprite's horizontal scale doubles as the direction: 1 faces smaller x and -1 faces larger x.
// Forward is therefore minus this value, which is why a hand or a muzzle is placed at x - 32 *
// facing and a retreat adds the facing.
GameValue Facing(CInstance* self)
{
    return Game_Builtin(self, BV_image_xscale);
}
void SetFacing(CInstance* self, int facing)
{
    Game_SetBuiltin(self, BV_image_xscale, facing);
}
// Facing the player: 1 while it stands right of her, -1 otherwise (level included).
void FacePlayer(CInstance* self)
{
    SetFacing(self, Game_X(self) > Player_X() ? 1 : -1);
}
void MoveX(CInstance* self, const GameValue& dx)
{
    Game_SetBuiltin(self, BV_x, Game_X(self) + dx);
}
void MoveY(CInstance* self, const GameValue& dy)
{
    Game_SetBuiltin(self, BV_y, Game_Y(self) + dy);
}
void Shake(CInstance* self, CInstance* other, double strength)
{
    Game_Script(psl_Script_window_shake, self, other, strength);
}
// `sprite_anim` is more than a request for a picture. Patterns read it back as state: the strike
// sound, the grab's swing, the hold and the end of pattern 8 all test it.
void Look(CInstance* self, int sprite)
{
    Game_Var(self, VAR_sprite_anim) = sprite;
}
GameValue Depth(CInstance* self)
{
    return Game_Builtin(self, BV_depth);
}
GameValue Random(CInstance* self, CInstance* other, double a, double b)
{
    return Game_Call(self, other, FN_random_range, a, b);
}
// A pattern's end: its own state cleared, back to idle.
void EndPattern(CInstance* self, std::initializer_list<GameVariable> state)
{
    // The list has to name every clock, flag and counter the pattern tests at its start. One that
    // is left out keeps its old value, and the next run would begin in the middle or skip its
    // first choices. `jump_mode` and `gravity_C` are not in these lists, so a leap must land
    // before its pattern ends.
    for (GameVariable var : state)
        Game_Var(self, var) = 0;
    Game_Var(self, VAR_attack_number) = PEMRITH_IDLE;
}
// A dust cloud at the feet 32 pixels to the side `side` (1 or -1), mirrored to it.
void Dust(CInstance* self, CInstance* other, int side)
{
    const int32_t dust = Game_Make(self, other, Game_X(self) + GameValue(32 * side), Game_Y(self) + 32,
                                   Depth(self), OBJ_sunabokori_ob);
    Game_SetBuiltinOn(dust, BV_image_xscale, side);
}
// A mist puff showing `sprite`.
void Mist(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, const GameValue& depth,
          int sprite)
{
    const int32_t mist = Game_Make(self, other, x, y, depth, OBJ_koveth_after_mist);
    Game_SetBuiltinOn(mist, BV_sprite_index, sprite);
}

// ---- Defeat ------------------------------------------------------------------------------------

// What the hand-over clears first: its attack objects, and the input it may hold.
void PemrithClear(CInstance* self, CInstance* other)
{
    // These can still be in the room when the boss falls, since shots and talismans live on after
    // the pattern that made them has ended.
    constexpr GameObject PEMRITH_ATTACK_OBJECTS[] = {OBJ_QVenemy_0_0b, OBJ_QVenemy_0_0c, OBJ_QVenemy_0_0d,
                                                     OBJ_salwe_rokusei_effect};
    Boss_DestroyEach(self, other, PEMRITH_ATTACK_OBJECTS);
    // GrabHold sets this flag while the player is held, and the throw is what normally clears it.
    // A defeat in the middle of a hold skips the throw, so without this line the flag would stay
    // set after the boss is gone.
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
}

// It stays 10 behind the player; the graze reserve refills by a thousandth a step while below
// 8; a hit's jolt swings back at four fifths each time. The defeat sequence takes its facing
// and arena; the arena has no wall blocks to crumble. The hand-over runs even while time is
// stopped.
constexpr BossDefeat PEMRITH_DEFEAT = {OBJ_QVdestroy_0_0a, true, false, PemrithClear};
constexpr BossStepFrame PEMRITH_FRAME = {
    BOSS_NO_LOOP_SOUND, 10, Boss_DefeatAs<PEMRITH_DEFEAT>, nullptr, nullptr, false, 8, 0.001,
    ENEMY_SHAKE_KEEP};

// ---- The choice of the next pattern ----------------------------------------------------------

void PemrithChoose(CInstance* self, CInstance* other)
{
    // A reference, so the changes below are stored directly. `at` keeps the old position, which is
    // the one that selects the pattern for this turn.
    GameValue& position = Game_Var(self, VAR_attack_number00);
    const int at = position.Int();
    if (at >= 0 && at < PEMRITH_CYCLE_LENGTH) Game_Var(self, VAR_attack_number) = PEMRITH_CYCLE[at];
    // Position 6 is reached only when health was below 4000 at the choice before this one; with
    // more health the rules below move the position on to 0 or 7.
    if (at == PEMRITH_POSITION_SEVEN && Game_Var(self, VAR_hp_herf_message) == 0)
    {
        Boss_HalfHealthMessage(self, other, PEMRITH_HALF_MESSAGE);
    }
    // The position for the next turn is settled now, with the present health, so a drop in health
    // during the coming pattern takes effect one choice later.
    position += 1;
    const GameValue hp = Game_Var(self, VAR_enemy_hp);
    // This test must come before the next one, because health of 6000 or more passes both. With
    // 7000, position 5 leads to 6 and then 0. With 5000 it leads to 6, then 7, and the turn after
    // wraps 8 to 0. With 3000 it stays 6. In the other order, 7000 would give 7 and bring pattern
    // 8 in at high health.
    if (hp >= PEMRITH_HEALTH_SHORT_CYCLE && position == PEMRITH_POSITION_SEVEN) position = 0;
    if (hp >= PEMRITH_HEALTH_NO_SEVEN && position == PEMRITH_POSITION_SEVEN) position = PEMRITH_PATTERN_SEVEN;
    if (position >= PEMRITH_CYCLE_LENGTH) position = 0;
}

// ---- Pattern 2: walk up and strike -------------------------------------------------------------

constexpr int CLOSE_RANGE = 192;
// Stop distances of the approach by variant (leap, dash): standing, dash, short leap.
constexpr int CLOSE_STOP_STAND = 64;
// Less than the dash's length. Ten steps of 16 pixels cover 160, so a dash begun 128 pixels away
// ends about 32 pixels behind a player who stands still.
constexpr int CLOSE_STOP_DASH = 128;
// The short leap covers 5 steps of 14 pixels, 70 in all, and so comes down about 26 pixels short
// of her, within striking distance.
constexpr int CLOSE_STOP_LEAP = 96;
// The upper end of a random draw that is then floored. Draws below 1 give 0 and the rest give 1,
// so 0 comes up slightly more often, about 53 times in 100. Keeping it under 2 rules out a result
// of 2, which the variant tests don't know.
constexpr double CLOSE_COIN = 1.9;

// Leap and dash together. This variant needs no closer approach than 192 pixels, because it
// travels 200 on its own.
bool CloseLongLeap(CInstance* self)
{
    return Game_Var(self, VAR_attack_00b) == 1 && Game_Var(self, VAR_attack_00c) == 1;
}
// The leap is tested first. The pair of leap and dash doesn't get this far, since CloseApproach
// handles it before asking for a stop distance.
int CloseStop(CInstance* self)
{
    if (Game_Var(self, VAR_attack_00b) == 1) return CLOSE_STOP_LEAP;
    return Game_Var(self, VAR_attack_00c) == 1 ? CLOSE_STOP_DASH : CLOSE_STOP_STAND;
}
// One walking step towards `side` (-1 smaller x, 1 larger x), facing it.
void CloseWalk(CInstance* self, int side)
{
    // `side` points along x while the facing runs the other way, hence the minus sign two lines
    // below.
    MoveX(self, GameValue(side) * Game_Var(self, VAR_move_speed) * Slow());
    Look(self, LOOK_WALK);
    SetFacing(self, -side);
}

// Walks until the chosen variant can reach, then sets `attack_00e`, which hands over to the attack
// clock. The side was fixed when the pattern began. If the player crosses to the other side, the
// distance test fails and the attack starts at once, so the boss does not turn round and follow
// her.
void CloseApproach(CInstance* self)
{
    const GameValue chosen = Game_Var(self, VAR_attack_00a);
    if (chosen != 1 && chosen != 2) return;
    const int side = chosen == 1 ? -1 : 1;
    const GameValue px = Player_X();
    // Beyond the range on the player's far side of the start: walk.
    const GameValue range = px - GameValue(side * CLOSE_RANGE);
    // Both directions share this test. For side -1 and a distance of 64 the line lies at px + 64
    // and the boss is beyond it while its x is larger; for side 1 the line is px - 64 and the
    // comparison turns round.
    auto beyond = [&](const GameValue& distance)
    {
        const GameValue line = px - GameValue(side) * distance;
        return side < 0 ? Game_X(self) > line : Game_X(self) < line;
    };
    if (side < 0 ? Game_X(self) >= range : Game_X(self) <= range) CloseWalk(self, side);
    // Reads x again after the walk above, so the step that crosses the 192-pixel line already goes
    // on to the finer test.
    if (side < 0 ? Game_X(self) < range : Game_X(self) > range)
    {
        if (CloseLongLeap(self))
            Game_Var(self, VAR_attack_00e) = 1;
        else if (beyond(CloseStop(self)))
            CloseWalk(self, side);
        else
            Game_Var(self, VAR_attack_00e) = 1;
    }
}

// The fall of both leaps, from the step `jump_mode` is set.
void CloseFall(CInstance* self)
{
    // Both leaps leave the boss hanging in the air, since nothing pulls it down until the timeline
    // sets `jump_mode`.
    if (Game_Var(self, VAR_jump_mode) != 1) return;
    const GameValue slow = Slow();
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    // From -3 the speed gains 0.5 a step, so the boss first rises by 2.5, 2, 1.5, 1 and 0.5, or
    // 7.5 pixels, before it drops. The gain stops once the speed has reached 8.
    if (fall < 8) fall += GameValue(0.5) * slow;
    MoveY(self, Game_Var(self, VAR_gravity_C) * slow);
    Look(self, LOOK_FALL);
    // One pixel a step against the facing, so the boss drifts backwards as it comes down.
    MoveX(self, Facing(self) == 1 ? slow : -slow);
    // The speed rarely lands exactly on the floor line, so y is set to it. `attack_00g` then tells
    // PemrithClose to end the pattern on its next step.
    if (Game_Y(self) >= Game_Var(self, VAR_y_set_bottom))
    {
        Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_y_set_bottom));
        Game_Var(self, VAR_jump_mode) = 0;
        Look(self, LOOK_IDLE);
        Game_Var(self, VAR_attack_00g) = 1;
    }
}

// Runs the variant picked by the two flags: a standing strike, a dash, a short leap or a long
// leap. PemrithClose calls it only from clock 10 on, so a mark below 10 placed here would not
// fire. The branches finish by setting `attack_00g`, directly or through CloseFall.
void CloseTimeline(CInstance* self, CInstance* other)
{
    const GameValue t = Game_Var(self, VAR_attack_00f);
    const GameValue slow = Slow();
    const bool towardsLeft = Game_Var(self, VAR_attack_00a) == 1;
    const int side = towardsLeft ? -1 : 1;
    const bool leap = Game_Var(self, VAR_attack_00b) == 1;
    const bool dash = Game_Var(self, VAR_attack_00c) == 1;
    if (!leap && !dash)
    {
        Look(self, LOOK_STRIKE);
        if (Reaches(self, other, t, 60)) Game_Var(self, VAR_attack_00g) = 1;
    }
    else if (!leap)
    {
        if (t >= 10 && t < 20)
        {
            Look(self, LOOK_DASH);
            if (Reaches(self, other, t, 10))
            {
                // `-side` puts the dust behind the boss, on the side it is leaving.
                Dust(self, other, -side);
                Game_Sound(self, other, SOUND_DASH);
                Game_Sound(self, other, SOUND_DASH_RUSH);
            }
            MoveX(self, GameValue(16 * side) * slow);
            // Closed for the length of the dash only. The mark at 20 opens it again, so the two
            // must be changed together or the boss stays closed into the strike.
            Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
        }
        if (Reaches(self, other, t, 20))
        {
            Look(self, LOOK_DASH_END);
            Game_Var(self, VAR_invincible) = ENEMY_OPEN;
        }
        if (Reaches(self, other, t, 30))
        {
            // The dash usually carries it past the player, so it has to look again where she is
            // before it strikes.
            SetFacing(self, Game_X(self) < Player_X() ? -1 : 1);
            Look(self, LOOK_STRIKE);
        }
        if (Reaches(self, other, t, 90)) Game_Var(self, VAR_attack_00g) = 1;
    }
    else if (!dash)
    {
        // Five steps at full speed: 5 x 12.8 = 64 pixels up and 5 x 14 = 70 forward. It then hangs
        // there until mark 65, with the strike look asked at 25.
        if (t >= 10 && t < 15)
        {
            MoveY(self, GameValue(-12.8) * slow);
            MoveX(self, GameValue(14 * side) * slow);
        }
        if (Reaches(self, other, t, 15)) Look(self, LOOK_WALK);
        if (Reaches(self, other, t, 25)) Look(self, LOOK_LEAP_STRIKE);
        if (Reaches(self, other, t, 65))
        {
            Game_Var(self, VAR_gravity_C) = -3;
            Game_Var(self, VAR_jump_mode) = 1;
        }
        CloseFall(self);
    }
    else
    {
        // Ten steps at full speed: 10 x 6.4 = 64 pixels up, the same height as the short leap, and
        // 10 x 20 = 200 forward. Begun within 192 pixels of the player, it ends behind her if she
        // stands still.
        if (t >= 10 && t < 20)
        {
            MoveY(self, GameValue(-6.4) * slow);
            if (Reaches(self, other, t, 10))
            {
                Dust(self, other, -side);
                Game_Sound(self, other, SOUND_DASH);
            }
            MoveX(self, GameValue(20 * side) * slow);
            Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
        }
        if (Reaches(self, other, t, 20))
        {
            Look(self, LOOK_WALK);
            Game_Var(self, VAR_invincible) = ENEMY_OPEN;
        }
        if (Reaches(self, other, t, 30))
        {
            // Turned against its direction of travel: after a leap to the left it faces right,
            // back over the ground it crossed, where the player was when it took off.
            SetFacing(self, towardsLeft ? -1 : 1);
            Look(self, LOOK_LEAP_STRIKE);
        }
        if (Reaches(self, other, t, 70))
        {
            Game_Var(self, VAR_gravity_C) = -3;
            Game_Var(self, VAR_jump_mode) = 1;
        }
        CloseFall(self);
    }
}

// `attack_00a` holds the side, `attack_00b` the leap and `attack_00c` the dash. `attack_00d` marks
// the dash as decided and `attack_00e` starts the attack, timed by `attack_00f`. `attack_00g` asks
// for the end, and `attack_00h` marks the strike sound as played.
void PemrithClose(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_attack_00a) == 0)
    {
        // Drawn in the pattern's first step only, because `attack_00a` is nonzero afterwards. The
        // dash is drawn later, once the boss is near enough.
        Game_Var(self, VAR_attack_00b) = Game_Call(self, other, FN_floor, Random(self, other, 0, CLOSE_COIN));
        if (Player_X() < Game_X(self))
        {
            Game_Var(self, VAR_attack_00a) = 1;
            SetFacing(self, 1);
        }
        else
        {
            Game_Var(self, VAR_attack_00a) = 2;
            SetFacing(self, -1);
        }
    }
    const GameValue chosen = Game_Var(self, VAR_attack_00a);
    if ((chosen == 1 || chosen == 2) && Game_Var(self, VAR_attack_00d) == 0)
    {
        const GameValue px = Player_X();
        if (px - CLOSE_RANGE <= Game_X(self) && Game_X(self) <= px + CLOSE_RANGE)
        {
            // The moves that pass the player are allowed only when she stands at least 192 pixels
            // from both ends of the arena, from 5344 to 6176 with the starting bounds, which
            // leaves room behind her. Nearer to an end the dash is ruled out.
            if (Game_Var(self, VAR_x_set_left) + CLOSE_RANGE <= px &&
                px <= Game_Var(self, VAR_x_set_right) - CLOSE_RANGE)
                Game_Var(self, VAR_attack_00c) =
                    Game_Call(self, other, FN_floor, Random(self, other, 0, CLOSE_COIN));
            else
                Game_Var(self, VAR_attack_00c) = 0;
            Game_Var(self, VAR_attack_00d) = 1;
        }
    }
    // The approach and the attack are alternatives: the step that ends the approach does not
    // attack yet.
    if (Game_Var(self, VAR_attack_00e) == 0)
    {
        CloseApproach(self);
        return;
    }
    if (Game_Var(self, VAR_attack_00e) != 1) return;
    Game_Var(self, VAR_attack_00f) += Slow();
    if (Reaches(self, other, Game_Var(self, VAR_attack_00f), 1)) Look(self, LOOK_IDLE);
    // Tested before the timeline, so the step that sets the flag is completed and the clean-up
    // happens one step later.
    if (Game_Var(self, VAR_attack_00g) == 1)
    {
        EndPattern(self, {VAR_attack_00a, VAR_attack_00b, VAR_attack_00c, VAR_attack_00d, VAR_attack_00e,
                          VAR_attack_00f, VAR_attack_00g, VAR_attack_00h});
        // Has to precede the sound test below. EndPattern has just cleared `attack_00h`, and a
        // strike look still in place at frame 4 or later would play the sound a second time.
        Look(self, LOOK_IDLE);
    }
    else if (Game_Var(self, VAR_attack_00f) >= 10)
        CloseTimeline(self, other);
    // The sound follows the animation instead of the clock: it plays when a strike sprite has
    // reached frame 4, and the flag keeps the later frames silent.
    if (Game_Var(self, VAR_attack_00h) == 0)
    {
        for (int strike : {LOOK_STRIKE, LOOK_LEAP_STRIKE})
            if (Game_Var(self, VAR_sprite_anim) == strike && Game_Builtin(self, BV_image_index) >= 4)
            {
                Game_Sound(self, other, SOUND_STRIKE);
                Game_Var(self, VAR_attack_00h) = 1;
            }
    }
}

// ---- Pattern 3: the eruption -------------------------------------------------------------------

constexpr int ERUPT_DEBRIS = 5;

void PemrithErupt(CInstance* self, CInstance* other)
{
    GameValue& t = Game_Var(self, VAR_attack_01a);
    t += Slow();
    if (Reaches(self, other, Game_Var(self, VAR_attack_01a), 10)) FacePlayer(self);
    // Both ends are included, so at full speed this runs for 16 steps and backs the boss off by 16
    // x 8 = 128 pixels.
    if (Game_Var(self, VAR_attack_01a) >= 10 && Game_Var(self, VAR_attack_01a) <= 25)
    {
        MoveX(self, GameValue(Facing(self) == 1 ? 8 : -8) * Slow());
        Look(self, LOOK_BACKSTEP);
    }
    const GameValue now = Game_Var(self, VAR_attack_01a);
    // Comes after the backstep block because that block also runs at 25 and would otherwise leave
    // the backstep look in place.
    if (Reaches(self, other, now, 25)) Look(self, LOOK_IDLE);
    if (Reaches(self, other, now, 35)) Look(self, LOOK_ERUPT_CHARGE);
    // The target is fixed here, 25 clock units before the eruption at 85. That gap is the player's
    // time to leave the spot, and shortening it makes the pattern harder.
    if (Reaches(self, other, now, 60)) Game_Var(self, VAR_attack_01b) = Player_X();
    if (Reaches(self, other, now, 75)) Look(self, LOOK_ERUPT);
    if (Reaches(self, other, now, 85))
    {
        const GameValue at = Game_Var(self, VAR_attack_01b);
        // The feet are 32 pixels below the boss's origin. Smaller depths are drawn in front, so
        // the smoke covers the debris and the debris covers the eruption.
        const GameValue ground = Game_Y(self) + 32;
        const GameValue depth = Depth(self);
        Game_Make(self, other, at, ground, depth, OBJ_QVenemy_0_0b);
        Game_Make(self, other, at, ground, depth - 10, OBJ_smoke);
        for (int i = 0; i < ERUPT_DEBRIS; ++i)
            Game_Make(self, other, at, ground, depth - 5, OBJ_hahen_ob);
        Shake(self, other, 3);
        Game_Sound(self, other, SOUND_ERUPT);
        Dust(self, other, 1);
        Dust(self, other, -1);
    }
    if (Reaches(self, other, now, 130))
    {
        Look(self, LOOK_IDLE);
        EndPattern(self, {VAR_attack_01a, VAR_attack_01b});
    }
}

// ---- Pattern 4: the talisman fan ---------------------------------------------------------------

void PemrithFan(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    Game_Var(self, VAR_attack_02a) += slow;
    const GameValue t = Game_Var(self, VAR_attack_02a);
    if (Reaches(self, other, t, 10))
    {
        FacePlayer(self);
        Look(self, LOOK_FAN);
    }
    // `attack_02b` works as a reload timer. It fires at 1 and falls back to -3, which makes one
    // talisman every 4 steps: at full speed they leave at clock 40, 44, 48, 52 and 56, five in
    // all. The steps after 60 let the look play out.
    if (t >= 40 && t < 60) Game_Var(self, VAR_attack_02b) += slow;
    if (Game_Var(self, VAR_attack_02b) >= 1)
    {
        Game_Var(self, VAR_attack_02b) = -3;
        const GameValue facing = Facing(self);
        const int32_t talisman = Game_Make(self, other, Game_X(self) - GameValue(32) * facing,
                                           Game_Y(self) - 10, Depth(self) - 1, OBJ_QVenemy_0_0d);
        // The phase goes 0, 30, 60, 90, 120 over the five talismans. With the factor 4 below, that
        // bends them from level by 0, 2, 3.5, 4 and 3.5 degrees.
        const GameValue phase = GameValue(30) * Game_Var(self, VAR_attack_02c);
        // The sign of the phase follows the facing so that the fan is mirrored: the headings run
        // 90, 92 and so on to the right, and -90, -92 and so on to the left.
        const GameValue spread =
            facing == -1 ? Game_Sin360(self, other, phase) : Game_Sin360(self, other, GameValue(0) - phase);
        const GameValue heading = GameValue(-90) * facing + GameValue(4) * spread;
        Game_SetVarOn(talisman, VAR_dir, heading);
        Game_SetBuiltinOn(talisman, BV_image_angle, heading);
        Game_Var(self, VAR_attack_02c) += 1;
        Game_Sound(self, other, SOUND_TALISMAN);
    }
    if (Reaches(self, other, Game_Var(self, VAR_attack_02a), 100))
    {
        Look(self, LOOK_IDLE);
        EndPattern(self, {VAR_attack_02a, VAR_attack_02b, VAR_attack_02c});
    }
}

// ---- Pattern 5: the wave of shots ---------------------------------------------------------------

void PemrithWave(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    Game_Var(self, VAR_attack_03a) += slow;
    const GameValue t = Game_Var(self, VAR_attack_03a);
    if (Reaches(self, other, t, 10))
    {
        FacePlayer(self);
        Look(self, LOOK_WAVE);
    }
    // The same kind of reload timer as the fan's, but falling back to -15, so a shot leaves every
    // 16 steps. From clock 20 to 148 that makes nine at full speed.
    if (t >= 20 && t < 160) Game_Var(self, VAR_attack_03b) += slow;
    if (Game_Var(self, VAR_attack_03b) >= 1)
    {
        Game_Var(self, VAR_attack_03b) = -15;
        Shake(self, other, 2.5);
        const GameValue facing = Facing(self);
        // Moves the muzzle up and down by up to 16 pixels. The offsets run 0, 8, 13.9, 16, 13.9,
        // 8, 0, -8 and -13.9, a positive one being lower on the screen.
        const GameValue height =
            GameValue(16) * Game_Sin360(self, other, GameValue(30) * Game_Var(self, VAR_attack_03c));
        const int32_t shot = Game_Make(self, other, Game_X(self) - GameValue(32) * facing,
                                       Game_Y(self) - 10 + height, Depth(self) - 1, OBJ_QVenemy_0_0c);
        Game_SetVarOn(shot, VAR_set_dir, GameValue(-90) * facing);
        Game_Var(self, VAR_attack_03c) += 1;
        Game_Sound(self, other, SOUND_SHOT);
    }
    if (Reaches(self, other, Game_Var(self, VAR_attack_03a), 200))
    {
        Look(self, LOOK_IDLE);
        EndPattern(self, {VAR_attack_03a, VAR_attack_03b, VAR_attack_03c});
    }
}

// ---- Pattern 6: the leap over the player -----------------------------------------------------

void PemrithLeap(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    Game_Var(self, VAR_attack_04a) += slow;
    if (Reaches(self, other, Game_Var(self, VAR_attack_04a), 10))
    {
        Game_Var(self, VAR_jump_mode) = 1;
        Game_Var(self, VAR_gravity_C) = -8;
        Look(self, LOOK_TAKE_OFF);
        FacePlayer(self);
        // The speed that carries it twice its distance from the player in 78 steps, so it lands
        // about as far behind her as it started in front. With the player 195 pixels to the left
        // this gives -5 a step, or 390 pixels. Her place is read once, at take-off.
        Game_Var(self, VAR_attack_04c) = (Player_X() - Game_X(self)) * 2 / 78;
        Shake(self, other, 2);
    }
    if (Game_Var(self, VAR_jump_mode) == 1)
    {
        MoveX(self, Game_Var(self, VAR_attack_04c));
        // From -8 with 0.2 a step, the flight takes about 79 steps at full speed and peaks roughly
        // 156 pixels up. The 78 in the sideways speed belongs to these two numbers, so a change to
        // the arc needs a new divisor.
        if (Game_Var(self, VAR_gravity_C) < 8) Game_Var(self, VAR_gravity_C) += GameValue(0.2) * slow;
        MoveY(self, Game_Var(self, VAR_gravity_C) * slow);
        if (Game_Y(self) >= Game_Var(self, VAR_y_set_bottom))
        {
            Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_y_set_bottom));
            Game_Var(self, VAR_jump_mode) = 0;
            Look(self, LOOK_IDLE);
            Game_Call(self, other, FN_show_debug_message, Game_Var(self, VAR_attack_04a));
            Shake(self, other, 1);
        }
        const GameValue t = Game_Var(self, VAR_attack_04a);
        if (t >= 20 && t < 70)
        {
            // Reloads from -2, so a talisman falls every 3 steps from clock 20 to 68, 17 in all at
            // full speed.
            Game_Var(self, VAR_attack_04b) += slow;
            Look(self, LOOK_DROP);
            if (Game_Var(self, VAR_attack_04b) >= 1)
            {
                Game_Var(self, VAR_attack_04b) = -2;
                const GameValue x = Game_X(self) + Random(self, other, -10, 10);
                const int32_t talisman =
                    Game_Make(self, other, x, Game_Y(self) + 5, Depth(self) - 1, OBJ_QVenemy_0_0d);
                Game_SetVarOn(talisman, VAR_drop_mode, 1);
                Game_SetVarOn(talisman, VAR_drop_rot, Random(self, other, -3, 3));
                // The sines of the clock give neighbouring talismans different starting values in
                // a fixed order, with `gravity_C` between -1.5 and 1.5. Only the x offset and
                // `drop_rot` are random.
                Game_SetVarOn(talisman, VAR_drop_random, GameValue(360) * Game_Sin360(self, other, t * 10));
                Game_SetVarOn(talisman, VAR_gravity_C, GameValue(1.5) * Game_Sin360(self, other, t * 30));
                Game_SetBuiltinOn(talisman, BV_image_angle, Game_Sin360(self, other, t * 15));
                Game_Sound(self, other, SOUND_TALISMAN);
            }
        }
        if (Reaches(self, other, t, 70))
        {
            // By now the boss is normally past the middle of its arc and over the player, so this
            // turns it back towards her for the landing.
            FacePlayer(self);
            Look(self, LOOK_FALL);
        }
    }
    // The end goes by the clock and doesn't check for the landing. Take-off at 10 plus about 79
    // steps lands near 88, so a higher or slower arc would need this mark moved, or the pattern
    // would end in mid-air.
    if (Reaches(self, other, Game_Var(self, VAR_attack_04a), 100))
        EndPattern(self, {VAR_attack_04a, VAR_attack_04b, VAR_attack_04c});
}

// ---- Pattern 7: the rain from the view's top ---------------------------------------------------

constexpr int RAIN_VOLLEYS = 19;

void PemrithRain(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    Game_Var(self, VAR_attack_05a) += slow;
    if (Reaches(self, other, Game_Var(self, VAR_attack_05a), 10))
    {
        Look(self, LOOK_RAIN);
        // Set in the same step that opens the block below. Until then the counter is 0 and no
        // volley can leave.
        Game_Var(self, VAR_attack_05c) = RAIN_VOLLEYS;
    }
    if (Game_Var(self, VAR_attack_05a) >= 10)
    {
        Game_Var(self, VAR_attack_05b) += slow;
        // The timer starts at 0, so the first pair comes at clock 12. Falling back to -4 makes 7
        // steps between pairs, which puts the nineteenth at 138 and leaves about 60 steps before
        // the end.
        if (Game_Var(self, VAR_attack_05c) > 0 && Game_Var(self, VAR_attack_05b) >= 3)
        {
            Shake(self, other, 2.5);
            Game_Var(self, VAR_attack_05b) = -4;
            // The counter runs down from 19, so the pairs close in on the boss: the first falls
            // 640 pixels to either side, the next 608, and the last 64.
            const GameValue spread = GameValue(32) + GameValue(32) * Game_Var(self, VAR_attack_05c);
            const GameValue top = Game_BuiltinOf(Game_Object(OBJ_gauge), BV_y) - 32;
            for (int side : {1, -1})
            {
                const int32_t shot =
                    Game_Make(self, other, Game_X(self) + GameValue(side) * spread, top, 0, OBJ_QVenemy_0_0c);
                Game_SetVarOn(shot, VAR_drop_mode, 1);
            }
            Game_Var(self, VAR_attack_05c) -= 1;
            Game_Sound(self, other, SOUND_SHOT);
        }
    }
    if (Game_Var(self, VAR_attack_05a) >= 200)
        EndPattern(self, {VAR_attack_05a, VAR_attack_05b, VAR_attack_05c});
}

// ---- Pattern 8: charge, dash, grab, hold and throw ---------------------------------------------

// The charge ring: the timer mark, the after-image's angle, the star's x offset, its two
// scales (0: left as created) and its frame.
struct GrabRingRow
{
    int at, angle, starDx, starXscale, starYscale, starImage;
};
// Six images at 60-degree intervals, one every 5 clock units from 15 to 40. Angle 0 lies straight
// below the boss, because x takes the sine and y the cosine: 60 gives 41.6 pixels to the right and
// 24 down.
constexpr GrabRingRow GRAB_RING[] = {
    {15, 0, 0, 0, -1, 0},  {20, 60, -1, -1, -1, 1}, {25, 120, -1, -1, 0, 1},
    {30, 180, 0, 0, 0, 0}, {35, 240, 0, 0, 0, 1},   {40, 300, 0, 0, -1, 1},
};
constexpr int GRAB_RING_RADIUS = 48;
constexpr int GRAB_STAR_DEPTH = 50;
constexpr int GRAB_DASH_FROM = 60;
constexpr int GRAB_DASH_TO = 90;
// Before this mark the dash can't stop early, so it covers at least 256 pixels at full speed, even
// if it runs past the player. The whole dash from 60 to 90 is 480 pixels.
constexpr int GRAB_DASH_STOP_FROM = 75;
constexpr int GRAB_DASH_NEAR = 180;
// A dash that comes near the player jumps the clock straight to this value. One that doesn't ends
// at 90 and waits the remaining 10.
constexpr int GRAB_SWING = 100;
// The clock leaps far beyond the earlier marks, so neither the charge nor the dash can fire again
// during the hold. The drain starts 30 units later, at 1030.
constexpr int GRAB_HOLD = 1000;
constexpr int GRAB_DRAIN_FROM = 1030;
// Measured on `attack_06e`, which starts with the drain, and not on the pattern's own clock. The
// throw therefore comes about 180 steps into the drain.
constexpr int GRAB_THROW_AT = 180;
// The hand: 46 pixels in front at the swing's frame 2, 21 more a frame, 172 at full reach.
constexpr int GRAB_HAND_BASE = 46;
constexpr int GRAB_HAND_GROWTH = 21;
// Equal to 46 + 6 x 21, the reach at frame 8. The hold uses it as a fixed distance, so it has to
// be recomputed when the base or the growth changes.
constexpr int GRAB_FULL_REACH = 172;
constexpr int GRAB_HAND_HEIGHT = 7;
constexpr int GRAB_HELD_BELOW = 25;
constexpr int GRAB_TALISMAN_RELEASE = 200;
constexpr int GRAB_HANG_LOOK = 80;
constexpr int GRAB_DRAIN_LOOK = 81;
constexpr int GRAB_THROWN_LOOK = 18;
constexpr int GRAB_TAIL_FRAME = 11;

// The player at the hand `reach` pixels from the boss.
void GrabPin(CInstance* self, CInstance* other, const GameValue& reach, bool clamp)
{
    // With `attack_06c` at 0 the arm points straight ahead. At 15 and full reach the player hangs
    // 166 pixels ahead and 44.5 higher, so the rising value lifts her slowly.
    const GameValue b = (GameValue(-90) - Game_Var(self, VAR_attack_06c)) * Facing(self);
    const GameValue dx = reach * Game_Sin360(self, other, b);
    Game_SetBuiltinOn(Player(), BV_x, Game_X(self) + dx);
    Game_SetBuiltinOn(Player(), BV_y, Game_Y(self) + reach * Game_Cos360(self, other, b) + GRAB_HELD_BELOW);
    if (!clamp) return;
    Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_sprite_anim, GRAB_HANG_LOOK);
    // When the hand would carry the player out of the arena, she is put on the edge and the boss
    // is moved back by the same arm length. Facing left at x 5250 with a reach of 172, the hand
    // would be at 5078; she goes to 5152 and the boss to 5324.
    for (GameVariable bound : {VAR_x_set_left, VAR_x_set_right})
    {
        const GameValue edge = Game_Var(self, bound);
        if (bound == VAR_x_set_left ? Player_X() < edge : Player_X() > edge)
        {
            Game_SetBuiltinOn(Player(), BV_x, edge);
            Game_SetBuiltin(self, BV_x, edge - dx);
        }
    }
}

// One nonzero state is enough to make the hand pass through her. It is asked only for the catch;
// once `attack_06b` is set, the hold doesn't look at these again.
bool GrabPlayerFree()
{
    for (GameVariable state : {VAR_knock_back, VAR_invincible, VAR_destroy, VAR_skill_invincible})
        if (Game_VarOf(Player(), state)) return false;
    return true;
}

// A damage number at the player.
void GrabCounter(CInstance* self, CInstance* other, const GameValue& damage)
{
    const GameValue x = Player_X() + Random(self, other, -16, 16) - 16;
    const GameValue y = Player_Y() + Random(self, other, -32, -64);
    const int32_t counter = Game_Make(self, other, x, y, 0, OBJ_counter_object);
    // Rounded for the display only. The health loses the unrounded damage.
    Game_SetVarOn(counter, VAR_counter_val, Game_Call(self, other, FN_round, damage));
    Game_SetVarOn(counter, VAR_counter_img, 1);
}
GameValue GrabDamage(CInstance* self, CInstance* other, int base)
{
    // The player's defence is subtracted, but at least 1 point remains: a base of 8 against a
    // defence of 10 does 1.
    return Game_Call(self, other, FN_max, GameValue(base) - Game_VarOf(Player(), VAR_def_power), 1);
}

void GrabSparks(CInstance* self, CInstance* other)
{
    const GameValue depth = PlayerDepth();
    const GameValue y = Game_Y(self) - 32;
    GameValue sx = Player_X() + Random(self, other, -16, 16);
    GameValue sy = y + Random(self, other, -32, 32);
    Mist(self, other, sx, sy, depth - 10, LOOK_SPARK);
    sx = Player_X() + Random(self, other, -32, 32);
    sy = y + Random(self, other, -48, 48);
    Game_Make(self, other, sx, sy, depth + 10, OBJ_salwe_nage_thunder);
    Shake(self, other, 4);
    // This starting point, 47 pixels ahead and 7 up, and the target 32 above the player are the
    // same as in PemrithDrawChain. They must change together, or the spark leaves the drawn chain.
    const GameValue hx = Game_X(self) - GameValue(47) * Facing(self);
    const GameValue hy = Game_Y(self) - GRAB_HAND_HEIGHT;
    const GameValue tx = Player_X(), ty = Player_Y() - 32;
    // point_direction counts from the right, while the sine and cosine pair used here counts from
    // below. Adding 90 converts it: a target straight to the right gives 0 + 90, so the sine is 1
    // and the cosine 0.
    const GameValue dir = Game_Call(self, other, FN_point_direction, hx, hy, tx, ty) + 90;
    const GameValue r =
        Random(self, other, 0, Game_Call(self, other, FN_point_distance, hx, hy, tx, ty).Real());
    Mist(self, other, hx + r * Game_Sin360(self, other, dir), hy + r * Game_Cos360(self, other, dir),
         depth - 10, LOOK_SPARK);
}

void GrabThrow(CInstance* self, CInstance* other)
{
    const int32_t player = Player();
    Game_SetVarOn(player, VAR_knock_back, 1);
    Game_SetVarOn(player, VAR_knock_back_count, 0);
    Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_sprite_anim, GRAB_THROWN_LOOK);
    Game_SetVarOn(player, VAR_gravity_C, -8);
    Game_SetVarOn(player, VAR_ground_D, 1);
    Game_Make(self, other, Player_X(), Player_Y() - 24, 0, OBJ_damage);
    const GameValue damage = GrabDamage(self, other, 30);
    Game_Global(VAR_hp) -= damage;
    GrabCounter(self, other, damage);
    if (Game_Global(VAR_hp) > 0)
        Game_RequestSound(VAR_loop_audio_15);
    else
        Game_Sound(self, other, SOUND_THROW_FATAL);
    // Ends the hold. PemrithGrab stops calling GrabHold, so the player is no longer pinned and the
    // throw cannot repeat.
    Game_Var(self, VAR_attack_06b) = 0;
    Game_Sound(self, other, SOUND_THROW);
    Game_Var(self, VAR_anim_frame_con) = 1;
    Look(self, LOOK_GRAB);
    // Picks up the grab animation at frame 11, beyond frames 2 to 8 in which the hand is tested,
    // so she can't be caught again on the way out. The chain table then leads this sprite to idle,
    // which ends the pattern.
    Game_SetBuiltin(self, BV_image_index, GRAB_TAIL_FRAME);
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
}

// The hold, in every step of the grab with the player caught.
void GrabHold(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    Game_SetVarOn(Player(), VAR_player_dir, Player_X() < Game_X(self) ? 1 : -1);
    // Written again in each held step. The throw below clears it later in the same step, and as
    // GrabHold isn't called after that, it stays cleared.
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 1);
    // While the arm is still extending, PemrithGrab pins the player itself; this block takes over
    // once the hold sprite is asked for.
    if (Game_Var(self, VAR_sprite_anim) == LOOK_HOLD)
    {
        GrabPin(self, other, GRAB_FULL_REACH, false);
        const int32_t vision = Game_Object(OBJ_player_vision);
        if (Game_Var(self, VAR_attack_06a) < GRAB_DRAIN_FROM)
            Game_SetVarOn(vision, VAR_sprite_anim, GRAB_HANG_LOOK);
        else
        {
            if (Reaches(self, other, Game_Var(self, VAR_attack_06a), GRAB_DRAIN_FROM))
                Game_Sound(self, other, SOUND_DRAIN);
            Game_SetVarOn(vision, VAR_sprite_anim, GRAB_DRAIN_LOOK);
            // All four start together at the drain: `attack_06d` moves the chain, `attack_06e`
            // times the throw, and the other two are reload timers for damage and sparks.
            for (GameVariable clock : {VAR_attack_06d, VAR_attack_06f, VAR_attack_06e, VAR_attack_06g})
                Game_Var(self, clock) += slow;
            if (Game_Var(self, VAR_attack_06e) < GRAB_THROW_AT)
            {
                if (Game_Var(self, VAR_attack_06f) >= 1)
                {
                    // One hit every 16 steps, the first with the drain's first step. At full speed
                    // that makes 12 hits before 180, so a player without defence loses 96 here and
                    // 30 more in the throw.
                    Game_Var(self, VAR_attack_06f) = -15;
                    const GameValue damage = GrabDamage(self, other, 8);
                    Game_Global(VAR_hp) -= damage;
                    GrabCounter(self, other, damage);
                    Game_RequestSound(VAR_loop_audio_18a);
                    Game_RequestSound(VAR_loop_audio_15);
                }
                if (Game_Var(self, VAR_attack_06g) >= 1)
                {
                    Game_Var(self, VAR_attack_06g) = -7;
                    GrabSparks(self, other);
                }
            }
        }
        // Takes 150 steps to reach 15, so the player is still being lifted for most of the drain.
        if (Game_Var(self, VAR_attack_06c) < 15) Game_Var(self, VAR_attack_06c) += 0.1;
    }
    if (Reaches(self, other, Game_Var(self, VAR_attack_06e), GRAB_THROW_AT)) GrabThrow(self, other);
}

void GrabCharge(CInstance* self, CInstance* other, const GameValue& t)
{
    for (const GrabRingRow& row : GRAB_RING)
    {
        if (!Reaches(self, other, t, row.at)) continue;
        const GameValue x = Game_X(self), y = Game_Y(self);
        Mist(self, other, x + GameValue(GRAB_RING_RADIUS) * Game_Sin360(self, other, row.angle),
             y + GameValue(GRAB_RING_RADIUS) * Game_Cos360(self, other, row.angle), 0, LOOK_CHARGE_IMAGE);
        const int32_t star =
            Game_Make(self, other, x + row.starDx, y, GRAB_STAR_DEPTH, OBJ_salwe_rokusei_effect);
        // A table value of 0 means the scale isn't written, so a row can't ask for a scale of 0.
        if (row.starXscale) Game_SetBuiltinOn(star, BV_image_xscale, row.starXscale);
        if (row.starYscale) Game_SetBuiltinOn(star, BV_image_yscale, row.starYscale);
        Game_SetBuiltinOn(star, BV_image_index, row.starImage);
        if (row.at == GRAB_RING[0].at) Game_Sound(self, other, SOUND_CHARGE);
    }
}

void PemrithGrab(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    Game_Var(self, VAR_attack_06a) += slow;
    if (Reaches(self, other, Game_Var(self, VAR_attack_06a), 30)) Look(self, LOOK_CHARGE);
    GrabCharge(self, other, Game_Var(self, VAR_attack_06a));
    if (Reaches(self, other, Game_Var(self, VAR_attack_06a), GRAB_DASH_FROM))
    {
        if (Game_Exists(self, other, OBJ_salwe_rokusei_effect))
            Game_SetVarOn(Game_Object(OBJ_salwe_rokusei_effect), VAR_big_on, 1);
        // The side is kept in a variable because the dust needs it too: the same sign that faces
        // the player puts the cloud behind the boss.
        const int side = Game_X(self) > Player_X() ? 1 : -1;
        SetFacing(self, side);
        Dust(self, other, side);
        Game_Sound(self, other, SOUND_DASH);
        Game_Sound(self, other, SOUND_DASH_RUSH);
    }
    if (Game_Var(self, VAR_attack_06a) >= GRAB_DASH_FROM && Game_Var(self, VAR_attack_06a) < GRAB_DASH_TO)
    {
        Look(self, LOOK_DASH);
        MoveX(self, GameValue(Facing(self) == 1 ? -16 : 16) * slow);
        // A different state from the close dash, which is ENEMY_CLOSED. The swing at 100 opens the
        // boss again on both ways out of the dash.
        Game_Var(self, VAR_invincible) = ENEMY_WEAPONS_ONLY;
        const GameValue px = Player_X();
        if (Game_Var(self, VAR_attack_06a) >= GRAB_DASH_STOP_FROM && px - GRAB_DASH_NEAR <= Game_X(self) &&
            Game_X(self) <= px + GRAB_DASH_NEAR)
            Game_Var(self, VAR_attack_06a) = GRAB_SWING;
    }
    if (Reaches(self, other, Game_Var(self, VAR_attack_06a), GRAB_SWING))
    {
        Game_Var(self, VAR_invincible) = ENEMY_OPEN;
        Look(self, LOOK_GRAB);
        Game_Sound(self, other, SOUND_STRIKE);
        // The dash may have gone past the player, so the swing needs a fresh facing.
        FacePlayer(self);
    }
    // The pattern can begin with the idle look still in `sprite_anim`. Without this return, the
    // idle test further down would end it in its first step.
    if (Game_Var(self, VAR_attack_06a) < GRAB_SWING) return;

    if (Game_Var(self, VAR_sprite_anim) == LOOK_GRAB)
    {
        const GameValue frame = Game_Builtin(self, BV_image_index);
        if (frame >= 2 && frame <= 8)
        {
            const GameValue k = frame - 2;
            const GameValue facing = Facing(self);
            const GameValue reach = GameValue(GRAB_HAND_BASE) + GameValue(GRAB_HAND_GROWTH) * k;
            const GameValue handY = Game_Y(self) - GRAB_HAND_HEIGHT;
            const GameValue touched = Game_Call(
                self, other, FN_collision_line, Game_X(self) - reach * facing, handY,
                Game_X(self) - GameValue(GRAB_HAND_GROWTH) * k * facing, handY, Player(), false, false);
            if (touched.Bool() && GrabPlayerFree())
            {
                // The line can touch her on several frames, so the shake and the two sounds are
                // kept to the first.
                if (Game_Var(self, VAR_attack_06b) == 0)
                {
                    Shake(self, other, 6);
                    Game_Sound(self, other, SOUND_GRAB);
                    Game_Sound(self, other, SOUND_ERUPT);
                }
                Game_Var(self, VAR_attack_06b) = 1;
            }
            if (Game_Var(self, VAR_attack_06b) == 1) GrabPin(self, other, reach, true);
        }
        if (Game_Var(self, VAR_attack_06b) == 1)
        {
            const int32_t talismans = Game_Object(OBJ_QVenemy_0_0d);
            // Raises the count on talismans that are below the mark and leaves a higher one alone,
            // so a longer wait isn't turned back.
            if (Game_Exists(self, other, OBJ_QVenemy_0_0d) &&
                Game_VarOf(talismans, VAR_huuin_count) < GRAB_TALISMAN_RELEASE)
                Game_SetVarOn(talismans, VAR_huuin_count, GRAB_TALISMAN_RELEASE);
            // The hold begins at frame 7, before the arm's full reach at 8; from the next step the
            // player is pinned at the full 172 pixels.
            if (Game_Builtin(self, BV_image_index) >= 7)
            {
                Look(self, LOOK_HOLD);
                Game_Var(self, VAR_attack_06a) = GRAB_HOLD;
            }
        }
    }
    // Reached after a miss or after a throw. It clears `attack_06b` before the line below tests
    // it, so a hold can't go on past the pattern's end.
    if (Game_Var(self, VAR_sprite_anim) == LOOK_IDLE)
        EndPattern(self, {VAR_attack_06a, VAR_attack_06b, VAR_attack_06c, VAR_attack_06d, VAR_attack_06e,
                          VAR_attack_06f, VAR_attack_06g});
    if (Game_Var(self, VAR_attack_06b) == 1) GrabHold(self, other);
}

using PemrithPattern = void (*)(CInstance* self, CInstance* other);
// The pattern blocks by `attack_number`, tested in this order.
constexpr struct
{
    // The Step event compares `attack_number` with this after each row. A pattern that ends sets
    // it to idle, which has no row here, so no second pattern runs in the same step.
    int number;
    PemrithPattern run;
} PEMRITH_PATTERNS[] = {
    {2, PemrithClose}, {3, PemrithErupt}, {4, PemrithFan},  {5, PemrithWave},
    {6, PemrithLeap},  {7, PemrithRain},  {8, PemrithGrab},
};

// ---- The trail and the draw --------------------------------------------------------------------

// The echoes: trail entry, the entries the trail must have more than, and the glow colour.
constexpr struct
{
    int entry;
    int red, green, blue;
} PEMRITH_ECHOES[] = {
    {15, 160, 77, 147},
    {10, 199, 121, 187},
    {5, 225, 174, 217},
};
constexpr int PEMRITH_ECHO_SHADER = 1;
constexpr int PEMRITH_FAR_MARGIN = 128;
constexpr int PEMRITH_GRAZE_RADIUS = 40;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;
constexpr int CHAIN_LINKS = 20;

GameValue Whole(const GameValue& value)
{
    // Cuts off the fraction, so a recorded frame of 3.7 is drawn as frame 3.
    return GameValue(std::trunc(value.Real()));
}

// Draws one recorded pose at normal height, unrotated and opaque. The Draw event calls it twice
// per echo under different render states, so those have to be set outside.
void PemrithDrawEcho(CInstance* self, CInstance* other, int entry)
{
    Game_Call(self, other, FN_draw_sprite_ext,
              Whole(Game_Element(Game_Var(self, VAR_afterarray_index), entry)),
              Whole(Game_Element(Game_Var(self, VAR_afterarray_image), entry)),
              Game_Element(Game_Var(self, VAR_afterarray_x), entry),
              Game_Element(Game_Var(self, VAR_afterarray_y), entry),
              Game_Element(Game_Var(self, VAR_afterarray_xscale), entry), 1, 0, PEMRITH_WHITE, 1);
}

// The chain from the hand to the player, 20 links with a travelling wave.
void PemrithDrawChain(CInstance* self, CInstance* other)
{
    const GameValue hx = Game_X(self) - GameValue(47) * Facing(self);
    const GameValue hy = Game_Y(self) - GRAB_HAND_HEIGHT;
    const GameValue tx = Player_X(), ty = Player_Y() - 32;
    const GameValue d = Game_Call(self, other, FN_point_direction, hx, hy, tx, ty) + 90;
    // The distance is shared among 20 links, so the chain stays joined at both ends whatever its
    // length; the links only move apart or together.
    const GameValue part = Game_Call(self, other, FN_point_distance, hx, hy, tx, ty) / CHAIN_LINKS;
    const GameValue sinD = Game_Sin360(self, other, d), cosD = Game_Cos360(self, other, d);
    // The k-th point on the straight line, moved by `a` pixels in direction `w`. The link's angle
    // and its position both come from these two functions.
    auto pointX = [&](int k, const GameValue& w, const GameValue& a)
    { return hx + sinD * part * k + Game_Sin360(self, other, w) * a; };
    auto pointY = [&](int k, const GameValue& w, const GameValue& a)
    { return hy + cosD * part * k + Game_Cos360(self, other, w) * a; };
    const GameValue held = Game_Var(self, VAR_attack_06d);
    for (int i = 0; i < CHAIN_LINKS; ++i)
    {
        // Advances 36 degrees a link, a full turn every 10 links, so the chain shows two turns.
        const GameValue w0 = d + 90 + GameValue(36 * i);
        const GameValue w1 = d + 90 + GameValue(36 * (i + 1));
        const GameValue angle = Game_Call(self, other, FN_point_direction, pointX(i, w0, 5), pointY(i, w0, 5),
                                          pointX(i + 1, w1, 5), pointY(i + 1, w1, 5)) +
                                90 + 26.3;
        // `held` grows only during the drain, so the chain is still until then. After that the
        // wave turns 45 degrees a step, one round in 8 steps at full speed.
        const GameValue wave = w0 - GameValue(45) * held;
        // Zero at the hand, 7 pixels at link 10 and about 1 at the last link, so the wave swells
        // in the middle and both ends stay in place.
        const GameValue amplitude = GameValue(7) * Game_Sin360(self, other, 9 * i);
        Game_Call(self, other, FN_draw_sprite_ext, LOOK_CHAIN, Whole(held * 0.5), pointX(i, wave, amplitude),
                  pointY(i, wave, amplitude), 1, 1, angle, PEMRITH_WHITE, 1);
    }
}
} // namespace

// The order matters. The stats come first so that the debug health can replace theirs, and both
// precede the start values, some of which are computed when they are applied. The loop and chain
// tables follow, because `animloop` is given its array by those start values.
void psl_Object_QVenemy_0_0a_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetStats(self, other, PEMRITH_STATS);
    if (Game_Global(VAR_boss_hp1)) Game_Var(self, VAR_enemy_hp) = PEMRITH_HP_DEBUG;
    Enemy_SetHitLook(self, other);
    Game_SetStartValues(self, other, PEMRITH_START_VALUES);
    BossStart_AnimationLoops(self, PEMRITH_LOOPS);
    BossStart_AnimationChains(self, PEMRITH_CHAINS);
    Game_SetStartValues(self, other, PEMRITH_LAST_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_0a)

void psl_Object_QVenemy_0_0a_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // When this returns false nothing below runs: pattern clocks, trail and animation all stand
    // still for that step.
    if (!Boss_StepFrame(self, other, PEMRITH_FRAME)) return;

    // Passed once per fight, since `attack_number` doesn't return to 0 after this. Until then the
    // boss is neither idle nor in a pattern, so it stands and stays closed.
    if (Game_FirstVarOr(OBJ_gauge, VAR_boss_mode, 0) &&
        Game_Var(self, VAR_attack_number) == PEMRITH_NOT_STARTED)
    {
        Game_Var(self, VAR_attack_number) = PEMRITH_IDLE;
        Game_Var(self, VAR_invincible) = ENEMY_OPEN;
    }
    if (Game_Var(self, VAR_attack_number) == PEMRITH_IDLE)
    {
        Game_Var(self, VAR_attack_interval) += Slow();
        // The test is for more than 30, so at full speed the choice falls on the 31st idle step.
        // The chosen pattern then runs in that same step, through the loop below.
        if (Game_Var(self, VAR_attack_interval) > PEMRITH_IDLE_WAIT) PemrithChoose(self, other);
    }
    else
        Game_Var(self, VAR_attack_interval) = 0;
    for (const auto& pattern : PEMRITH_PATTERNS)
        if (Game_Var(self, VAR_attack_number) == pattern.number) pattern.run(self, other);

    // The patterns move x freely, and a dash can overshoot an end of the arena. Limiting it after
    // they have run and before the trail is recorded keeps the echoes inside too.
    if (Game_X(self) <= Game_Var(self, VAR_x_set_left))
        Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_x_set_left));
    if (Game_X(self) >= Game_Var(self, VAR_x_set_right))
        Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_x_set_right));
    Boss_RecordAfterImages(self, other);
    // Comes last, so the looks asked for by this step's pattern and the frame numbers it set are
    // in place.
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

void psl_Object_QVenemy_0_0a_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Leaves before everything below, so the mp_sweeper call at the end is skipped as well when
    // the boss is out of view.
    if (Game_Script(psl_Script_frameout, self, other, PEMRITH_FAR_MARGIN, PEMRITH_FAR_MARGIN)) return;
    const GameValue entries =
        Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_index));
    for (const auto& echo : PEMRITH_ECHOES)
    {
        // An entry can be read only if the trail is longer than its index: with 12 entries
        // recorded, the echoes at 10 and 5 are drawn and the one at 15 is left out.
        if (!(entries > echo.entry)) continue;
        Game_Call(self, other, FN_shader_set, PEMRITH_ECHO_SHADER);
        PemrithDrawEcho(self, other, echo.entry);
        Game_Call(self, other, FN_shader_reset);
        // Fog from 0 to 1 covers the sprite with one flat colour. Drawn additively over the first
        // copy, it gives the glow.
        Game_Call(self, other, FN_gpu_set_fog, true,
                  Game_Call(self, other, FN_make_colour_rgb, echo.red, echo.green, echo.blue), 0, 1);
        Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
        PemrithDrawEcho(self, other, echo.entry);
        // Blend mode and fog are global render state. Left on, they would tint and brighten the
        // boss's body below and whatever is drawn after it.
        Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
        Game_Call(self, other, FN_gpu_set_fog, false, PEMRITH_WHITE, 0, 0);
    }
    Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
    // Both conditions are needed: the flag is already set while the arm is still extending, and
    // the chain belongs to the hold sprite alone.
    if (Game_Var(self, VAR_attack_06b) && Game_Var(self, VAR_sprite_anim) == LOOK_HOLD)
        PemrithDrawChain(self, other);
    Game_Script(psl_Script_mp_sweeper, self, other, PEMRITH_GRAZE_RADIUS);
}

void psl_Object_QVenemy_0_0a_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Runs however the object goes, by defeat or otherwise. The shots, talismans and stars are
    // cleared separately, in PemrithClear at the hand-over.
    Boss_ReleaseAfterImages(self);
    constexpr GameObject PEMRITH_LEFT_BEHIND[] = {OBJ_QVenemy_0_09, OBJ_QVenemy_0_10};
    Boss_DestroyEach(self, other, PEMRITH_LEFT_BEHIND);
}
