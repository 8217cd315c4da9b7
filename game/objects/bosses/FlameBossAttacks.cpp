// The flame boss's seven attacks: the orb volley, the dash with its double and drops, the line
// of drops, the twin turning streams, the twin fans, the emitter pairs and the emitter rows.
// Each advances its own counter by the slow-motion rate, fires each timed event in the one
// step in which the counter stands on its mark, and ends by clearing its counters and
// returning the boss to its pause between attacks.
#include "game/objects/bosses/FlameBoss.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int FLAME_ATTACK_SHOT_SOUND = 9;

// The amount every attack counter gains per step. At rate 1 a mark of 100 is reached after 100
// steps, at 0.5 after 200, so the marks and intervals below are counts of slowed time, not of
// steps.
GameValue FlameAttackSlow()
{
    return Game_Global(VAR_slow_speed);
}

// An attack relies on its counters standing at zero when it begins, so each one that times or
// numbers its events must be in the list; one left out carries its value into the next run.
// Setting `attack_number` last hands the Step back to the pause.
void FlameAttackEnd(CInstance* self, std::initializer_list<GameVariable> counters)
{
    for (GameVariable counter : counters)
        Game_Var(self, counter) = 0;
    Game_Var(self, VAR_attack_number) = FLAME_BOSS_RESTING;
}

// ---- Attack 00: the orb volley ------------------------------------------------------------------

// The charge marks, one orb each.
struct FlameVolleyMark
{
    double at;
    GameVariable flag;
};
// Left and right orbs take turns. The first three charges are 60 counts apart and the rest 30, so
// the volley quickens.
constexpr FlameVolleyMark FLAME_VOLLEY_MARKS[] = {
    {30, VAR_obu_chage_l1}, {90, VAR_obu_chage_r1},  {150, VAR_obu_chage_l2},
    {180, VAR_obu_chage_r2}, {210, VAR_obu_chage_l3}, {240, VAR_obu_chage_r3},
};
// Compared with each orb's own timer, not with the attack's counter.
constexpr double FLAME_VOLLEY_CHARGED = 100;
constexpr double FLAME_VOLLEY_END = 450;

// ---- Attack 01: the dash --------------------------------------------------------------------

constexpr int FLAME_DASH_LOOK = 461;
constexpr double FLAME_DASH_FADE_AT = 30;
constexpr double FLAME_DASH_SIDE_AT = 40;
constexpr double FLAME_DASH_UNTIL = 120;
// Comes before FLAME_DASH_UNTIL although it is listed after it: the doubles get `hontai_back` at
// 110, while drops are still being made until 120.
constexpr double FLAME_DASH_RETURN_AT = 110;
constexpr double FLAME_DASH_END = 220;
constexpr int FLAME_DASH_SOUND = 136;
// At rate 1 the counts 40 to 119 give 80 steps and so 26 drops. At rate 0.5 there are twice as
// many steps, but each drop also takes twice as many, so the number stays 26.
constexpr double FLAME_DASH_DROP_EVERY = 3;
constexpr double FLAME_DASH_DROP_SCATTER = 16;
constexpr int FLAME_DASH_DROP_AHEAD = 10;
// Height above the floor during the dash. It is 80 less than FLAME_BOSS_USUAL_HEIGHT, which the
// end of the attack puts back.
constexpr double FLAME_DASH_LOW = 128;
constexpr double FLAME_DASH_PAST_PLAYER = 192;
constexpr double FLAME_BOSS_USUAL_HEIGHT = 208;

// ---- Attack 02: the line of drops ----------------------------------------------------------------

constexpr int FLAME_LINE_LOOK = 439;
constexpr int FLAME_BOSS_IDLE_LOOK = 431;
// With walls at 0 and 640 the last index is floor(640 / 50) = 12, so 13 drops stand at 8, 58 and
// so on to 608 from the left, or at 632 down to 32 from the right.
constexpr double FLAME_LINE_SPACING = 50;
constexpr double FLAME_LINE_FROM_WALL = 8;
constexpr double FLAME_LINE_ABOVE_FLOOR = 300;
constexpr double FLAME_LINE_SIDE_AT = 50;
// At rate 1 drop k is made at count 54 + 5k, so 40 drops fit before the attack ends at 250. A span
// of 2000 or more between the walls would have its line cut short.
constexpr double FLAME_LINE_EVERY = 5;
constexpr double FLAME_LINE_END = 250;
constexpr int FLAME_LINE_KINDS = 8;
constexpr int FLAME_LINE_REVERSING_LOOK = 426;
// Indexed by `attack_02d`, which moves on by one per drop and wraps at FLAME_LINE_KINDS, so a
// table of another length needs that constant changed with it.
constexpr bool FLAME_LINE_REVERSING[FLAME_LINE_KINDS] = {true, false, true, true, false, true, false, false};
constexpr int FLAME_LINE_SHAKE = 3;
constexpr int FLAME_LINE_FLASH = 453;
constexpr int FLAME_LINE_SOUND = 3;

// ---- Attack 03: the twin streams ----------------------------------------------------------------

constexpr int FLAME_STREAM_LOOK = 438;
// Game directions count from 0 down through 90 right, so 270 points left: the two streams start
// out pointing away from each other and then turn toward the player.
constexpr double FLAME_STREAM_LEFT = 270;
constexpr double FLAME_STREAM_RIGHT = 90;
constexpr double FLAME_STREAM_FROM = 50;
constexpr double FLAME_STREAM_UNTIL = 200;
// The test against this is a strict one, so at rate 1 the counter must reach 6 and a volley comes
// every 6 steps, the first at count 55. At rate 0.5 it fires at 5.5, after 11 steps.
constexpr double FLAME_STREAM_EVERY = 5;
constexpr double FLAME_STREAM_END = 250;
constexpr int FLAME_STREAM_AIM_ABOVE = 24;
constexpr double FLAME_STREAM_MIST_SCALE = 0.5;

// ---- Attack 04: the twin fans -------------------------------------------------------------------

constexpr double FLAME_FAN_AIM_AT = 60;
constexpr double FLAME_FAN_FIRST_UNTIL = 150;
constexpr double FLAME_FAN_FIRST_EVERY = 3;
constexpr double FLAME_FAN_SWEEP = 30;
// Pair k is turned by -30 + 3k degrees on the left and by the opposite on the right, so pairs 0 to
// 20 sweep from 30 degrees on one side of the aim to 30 on the other, with pair 10 straight along
// it.
constexpr double FLAME_FAN_SWEEP_STEP = 3;
constexpr double FLAME_FAN_SECOND_AT = 180;
constexpr double FLAME_FAN_SECOND_EVERY = 2;
// Twenty steps of 18 degrees make 360, so the last pair of the second fan leaves in the same
// direction as the first.
constexpr double FLAME_FAN_RING_STEP = 18;
constexpr double FLAME_FAN_CURVE = 0.2;
// The index of the last pair, not the number of pairs: both fans compare with <= and so fire 21.
// At rate 1 the first fan is done at count 122 and the second at 221, each inside its window.
constexpr int FLAME_FAN_LAST_PAIR = 20;
constexpr double FLAME_FAN_END = 250;

// ---- Attack 05: the emitter pairs ---------------------------------------------------------------

constexpr int FLAME_EMITTER_DEPTH = 110;
// The least distance `move_dis_x` keeps from either wall.
constexpr double FLAME_PAIRS_BAND = 448;
constexpr int FLAME_PAIRS_SHAKE = 4;
constexpr double FLAME_PAIRS_FIRE_AT = 200;
constexpr int FLAME_PAIRS_FIRE_SOUND = 12;
constexpr double FLAME_PAIRS_STOP_AT = 500;
constexpr double FLAME_PAIRS_END = 550;
// A pair: the first emitter from an l orb, the second from the r orb of the same number with
// the throw, the beam and its turn mirrored.
struct FlamePair
{
    double at;
    // These are variable ids, not places: the orb's position is read when the pair is made, so the
    // emitters leave from where the orbs are at that moment.
    GameVariable firstX, firstY, secondX, secondY;
    // Values of the first emitter. The second takes the same speed, with the other three negated.
    double setDir, speed, fireDir, rot;
};
// The place of a row matters as well as its mark, because the first row is the one whose second
// emitter becomes the master. The rows at 80 and 100 use the same orbs, as do those at 70 and 110,
// with other throws.
constexpr FlamePair FLAME_PAIRS[] = {
    {70, VAR_obu_l3x, VAR_obu_l3y, VAR_obu_r3x, VAR_obu_r3y, -105, 20, 35, -0.5},
    {80, VAR_obu_l1x, VAR_obu_l1y, VAR_obu_r1x, VAR_obu_r1y, 65, 17, 30, -0.3},
    {90, VAR_obu_l2x, VAR_obu_l2y, VAR_obu_r2x, VAR_obu_r2y, -75, 12, 45, -0.4},
    {100, VAR_obu_l1x, VAR_obu_l1y, VAR_obu_r1x, VAR_obu_r1y, 115, 10, 20, -0.3},
    {110, VAR_obu_l3x, VAR_obu_l3y, VAR_obu_r3x, VAR_obu_r3y, -90, 6, 30, -0.35},
};

// ---- Attack 06: the emitter rows ----------------------------------------------------------------

constexpr int FLAME_ROWS_LOOK = 439;
constexpr double FLAME_ROWS_SIDE_AT = 50;
constexpr double FLAME_ROWS_SPACING = 128;
constexpr double FLAME_ROWS_FROM_WALL = 64;
constexpr double FLAME_ROWS_EVERY = 10;
// Starting again below zero makes the gap between emitters 20 counts, while the first of the
// attack needs only 10. At rate 1 they come at counts 59, 79, 99 and so on.
constexpr double FLAME_ROWS_RESTART = -10;
constexpr double FLAME_ROWS_ABOVE_FLOOR = 192;
constexpr double FLAME_ROWS_BEAM = 30;
constexpr double FLAME_ROWS_TURN = 0.55;
// Ten emitters fit before this count at rate 1, the tenth at 239. A span of 1280 or more between
// the walls needs more than that, and its first row is cut off here.
constexpr double FLAME_ROWS_TURN_AT = 250;
constexpr double FLAME_ROWS_END = 600;
constexpr int FLAME_ROWS_SHAKE = 4;

// The id is returned so that the caller can set more on this one emitter, as
// FlameBoss_EmitterPairs does with `master`.
int32_t FlameEmitter(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, double setDir,
                     double speed, double fireDir, double rot)
{
    const int32_t emitter = Game_Make(self, other, x, y, FLAME_EMITTER_DEPTH, OBJ_QVenemy_0_57);
    Game_SetVarOn(emitter, VAR_set_dir, setDir);
    Game_SetVarOn(emitter, VAR_fire_dir, fireDir);
    Game_SetVarOn(emitter, VAR_move_speed, speed);
    Game_SetVarOn(emitter, VAR_rot, rot);
    return emitter;
}
} // namespace

// Works in two stages: the attack's counter raises an orb's charge flag at its mark, and the orb
// fires later, when its own timer stands at FLAME_VOLLEY_CHARGED. The timers are only read here,
// and each orb is tested in every step, so several can fire in the same one.
void FlameBoss_OrbVolley(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_move_dis_x) = Player_X();
    Game_Var(self, VAR_attack_00a) += FlameAttackSlow();
    for (const FlameVolleyMark& mark : FLAME_VOLLEY_MARKS)
        if (FlameBoss_At(self, other, VAR_attack_00a, mark.at)) Game_Var(self, mark.flag) = 1;
    // The shots, tested in the orbs' order.
    for (const FlameBossOrbState& orb : FLAME_BOSS_ORBS)
    {
        if (!FlameBoss_At(self, other, orb.timer, FLAME_VOLLEY_CHARGED)) continue;
        const int32_t shot = Game_Make(self, other, Game_Var(self, orb.x), Game_Var(self, orb.y), 0, OBJ_QVenemy_0_48);
        Game_SetVarOn(shot, VAR_bottom_pos, Game_Var(self, VAR_y_set_bottom));
        Game_SetVarOn(shot, VAR_nonstop, 1);
        Game_Sound(self, other, FLAME_ATTACK_SHOT_SOUND);
    }
    // The end is tested with >= rather than by mark, so it is also met by a counter that passes
    // the value without landing on it.
    if (Game_Var(self, VAR_attack_00a) >= FLAME_VOLLEY_END) FlameAttackEnd(self, {VAR_attack_00a});
}

void FlameBoss_DoubleDash(CInstance* self, CInstance* other)
{
    // The target is the object itself, not the id of one made instance.
    const int32_t doubles = Game_Object(OBJ_QVenemy_0_47);
    // Advancing before the tests lets the mark at 1 be met in the attack's first step at rate 1.
    Game_Var(self, VAR_attack_01a) += FlameAttackSlow();
    if (FlameBoss_At(self, other, VAR_attack_01a, 1)) Game_Var(self, VAR_sprite_anim) = FLAME_DASH_LOOK;
    if (FlameBoss_At(self, other, VAR_attack_01a, FLAME_DASH_FADE_AT))
    {
        Game_Var(self, VAR_hontai_on) = 0;
        Game_SetVarOn(doubles, VAR_span_on, 1);
        Game_Sound(self, other, FLAME_DASH_SOUND);
    }
    if (FlameBoss_At(self, other, VAR_attack_01a, FLAME_DASH_SIDE_AT))
    {
        // The side is chosen once and kept. Were it compared again in each step, it would flip as
        // soon as the boss passed the player, and the dash would turn back.
        Game_Var(self, VAR_attack_01c) = Game_X(self) < Player_X() ? 0 : 1;
        Game_Sound(self, other, FLAME_DASH_SOUND);
    }
    if (Game_Var(self, VAR_attack_01a) >= FLAME_DASH_SIDE_AT && Game_Var(self, VAR_attack_01a) < FLAME_DASH_UNTIL)
    {
        Game_Var(self, VAR_attack_01b) += FlameAttackSlow();
        if (Game_Var(self, VAR_attack_01b) >= FLAME_DASH_DROP_EVERY)
        {
            const GameValue dx = Game_Call(self, other, FN_random_range, -FLAME_DASH_DROP_SCATTER, FLAME_DASH_DROP_SCATTER);
            const GameValue dy = Game_Call(self, other, FN_random_range, -FLAME_DASH_DROP_SCATTER, FLAME_DASH_DROP_SCATTER);
            const int32_t drop = Game_Make(self, other, Game_X(self) + dx, Game_Y(self) + dy,
                                           Game_Builtin(self, BV_depth) - FLAME_DASH_DROP_AHEAD, OBJ_QVenemy_0_51);
            // The drop learns which way the boss is dashing: 0 when it began left of the player, 1
            // otherwise.
            Game_SetVarOn(drop, VAR_set_dir, Game_Var(self, VAR_attack_01c));
            Game_Var(self, VAR_attack_01b) = 0;
        }
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - FLAME_DASH_LOW;
        // The goal lies beyond the player on the far side. A boss that started on the left with
        // the player at x 300 heads for 492, one from the right for 108. It is worked out anew in
        // each step, so the dash follows a moving player.
        const GameValue past = Game_Var(self, VAR_attack_01c) == 0 ? FLAME_DASH_PAST_PLAYER : -FLAME_DASH_PAST_PLAYER;
        Game_Var(self, VAR_move_dis_x) = Player_X() + past;
    }
    if (FlameBoss_At(self, other, VAR_attack_01a, FLAME_DASH_RETURN_AT)) Game_SetVarOn(doubles, VAR_hontai_back, 1);
    if (FlameBoss_At(self, other, VAR_attack_01a, FLAME_DASH_UNTIL)) Game_SetVarOn(doubles, VAR_span_on, 0);
    if (Game_Var(self, VAR_attack_01a) >= FLAME_DASH_END)
    {
        // `attack_01c` needs no clearing, since the mark at 40 sets it before it is read again.
        FlameAttackEnd(self, {VAR_attack_01a, VAR_attack_01b});
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - FLAME_BOSS_USUAL_HEIGHT;
    }
}

void FlameBoss_DropLine(CInstance* self, CInstance* other)
{
    const GameValue left = Game_Var(self, VAR_x_set_left), right = Game_Var(self, VAR_x_set_right);
    const GameValue last = Game_Call(self, other, FN_floor, (right - left) / FLAME_LINE_SPACING);
    // Tested before the counter advances, unlike in the dash: at rate 1 the first step sees 0, and
    // this setup runs in the second step.
    if (FlameBoss_At(self, other, VAR_attack_02a, 1))
    {
        Game_Var(self, VAR_move_dis_x) = Player_X();
        Game_Var(self, VAR_sprite_anim) = FLAME_LINE_LOOK;
    }
    Game_Var(self, VAR_attack_02a) += FlameAttackSlow();
    // Measured against the middle of the area, not the player. A boss in the left half lays the
    // line from the left wall, otherwise it starts at the right one.
    if (FlameBoss_At(self, other, VAR_attack_02a, FLAME_LINE_SIDE_AT))
        Game_Var(self, VAR_attack_02e) = Game_X(self) < (left + right) / 2 ? 0 : 1;
    if (Game_Var(self, VAR_attack_02a) >= FLAME_LINE_SIDE_AT)
    {
        Game_Var(self, VAR_attack_02b) += FlameAttackSlow();
        // `attack_02c` is the index of the next drop and runs up to and including `last`. Once
        // past it no more drops are made, and the attack waits for its end.
        if (Game_Var(self, VAR_attack_02c) <= last && Game_Var(self, VAR_attack_02b) >= FLAME_LINE_EVERY)
        {
            const GameValue x = Game_X(self), y = Game_Y(self);
            const int32_t drop = Game_Make(self, other, x, y, 0, OBJ_QVenemy_0_52);
            const GameValue along = Game_Var(self, VAR_attack_02c) * FLAME_LINE_SPACING;
            Game_SetVarOn(drop, VAR_set_x,
                          Game_Var(self, VAR_attack_02e) == 0 ? left + FLAME_LINE_FROM_WALL + along
                                                               : right - FLAME_LINE_FROM_WALL - along);
            const GameValue floor = Game_Var(self, VAR_y_set_bottom);
            Game_SetVarOn(drop, VAR_set_y, floor - FLAME_LINE_ABOVE_FLOOR);
            Game_SetVarOn(drop, VAR_bottom_pos, floor);
            const int kind = Game_Var(self, VAR_attack_02d).Int();
            // `attack_02d` is an ordinary game variable, so its range is checked before it indexes
            // the table; a value outside 0 to 7 gives a plain drop.
            if (kind >= 0 && kind < FLAME_LINE_KINDS && FLAME_LINE_REVERSING[kind])
            {
                Game_SetVarOn(drop, VAR_reverse, 1);
                Game_SetBuiltinOn(drop, BV_sprite_index, FLAME_LINE_REVERSING_LOOK);
            }
            // The drop starts with no visible size; it stays so until its scale is raised.
            Game_SetBuiltinOn(drop, BV_image_xscale, 0);
            Game_SetBuiltinOn(drop, BV_image_yscale, 0);
            Game_Var(self, VAR_attack_02b) = 0;
            Game_Var(self, VAR_attack_02c) += 1;
            Game_Var(self, VAR_attack_02d) += 1;
            if (Game_Var(self, VAR_attack_02d) == FLAME_LINE_KINDS) Game_Var(self, VAR_attack_02d) = 0;
            Game_Script(psl_Script_window_shake, self, other, FLAME_LINE_SHAKE);
            const int32_t flash = Game_Make(self, other, x, y, 0, OBJ_koveth_after_mist);
            Game_SetBuiltinOn(flash, BV_sprite_index, FLAME_LINE_FLASH);
            Game_Sound(self, other, FLAME_LINE_SOUND);
        }
    }
    if (Game_Var(self, VAR_attack_02a) >= FLAME_LINE_END)
    {
        // `attack_02d` is left out, so the pattern runs on from one line to the next: after 13
        // drops from kind 0, the next line begins with kind 5.
        FlameAttackEnd(self, {VAR_attack_02a, VAR_attack_02b, VAR_attack_02c});
        Game_Var(self, VAR_sprite_anim) = FLAME_BOSS_IDLE_LOOK;
    }
}

namespace
{
void FlameStreamShot(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, const GameValue& dir)
{
    const int32_t shot = Game_Make(self, other, x, y, 0, OBJ_QVenemy_0_53);
    Game_SetVarOn(shot, VAR_set_dir, dir);
    // The picture is turned half a circle from the direction of travel: a shot going 270 gets 450,
    // which is the same angle as 90. The mist below takes the direction unchanged.
    Game_SetBuiltinOn(shot, BV_image_angle, dir + 180);
}
void FlameStreamMist(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, const GameValue& dir)
{
    const int32_t mist = Game_Make(self, other, x, y, 0, OBJ_koveth_after_mist);
    Game_SetBuiltinOn(mist, BV_sprite_index, FLAME_LINE_FLASH);
    Game_SetBuiltinOn(mist, BV_image_yscale, FLAME_STREAM_MIST_SCALE);
    Game_SetBuiltinOn(mist, BV_image_angle, dir);
}
// The aim turns toward the player by at most the slow-motion rate in degrees.
void FlameStreamTurn(CInstance* self, CInstance* other, GameVariable aim, GameVariable x, GameVariable y)
{
    // Worked out from the orb's present place in each step, so the target direction shifts with
    // the orb as well as with the player.
    const GameValue target = FlameBoss_DirectionTo(self, other, Game_Var(self, x), Game_Var(self, y),
                                                   Player_X(), Player_Y() - FLAME_STREAM_AIM_ABOVE);
    // The limit shrinks with slow motion: half a degree per step at rate 0.5, which keeps the turn
    // per count the same.
    Game_Var(self, aim) =
        Game_Script(psl_Script_homing360, self, other, Game_Var(self, aim), target, GameValue(1) * FlameAttackSlow());
}
} // namespace

void FlameBoss_TwinStreams(CInstance* self, CInstance* other)
{
    if (FlameBoss_At(self, other, VAR_attack_03a, 1))
    {
        Game_Var(self, VAR_attack_03c) = FLAME_STREAM_LEFT;
        Game_Var(self, VAR_attack_03d) = FLAME_STREAM_RIGHT;
        Game_Var(self, VAR_move_dis_x) = Player_X();
        Game_Var(self, VAR_sprite_anim) = FLAME_STREAM_LOOK;
    }
    Game_Var(self, VAR_attack_03a) += FlameAttackSlow();
    if (Game_Var(self, VAR_attack_03a) >= FLAME_STREAM_FROM && Game_Var(self, VAR_attack_03a) < FLAME_STREAM_UNTIL)
    {
        Game_Var(self, VAR_attack_03b) += FlameAttackSlow();
        if (Game_Var(self, VAR_attack_03b) > FLAME_STREAM_EVERY)
        {
            Game_Var(self, VAR_attack_03b) = 0;
            const GameValue lx = Game_Var(self, VAR_obu_l2x), ly = Game_Var(self, VAR_obu_l2y);
            const GameValue rx = Game_Var(self, VAR_obu_r2x), ry = Game_Var(self, VAR_obu_r2y);
            // The aims are read before this step's turn, so a volley flies along the aim the last
            // step left. At rate 1 the first volley has turned by at most 5 degrees.
            const GameValue left = Game_Var(self, VAR_attack_03c), right = Game_Var(self, VAR_attack_03d);
            FlameStreamShot(self, other, lx, ly, left);
            FlameStreamShot(self, other, rx, ry, right);
            FlameStreamMist(self, other, lx, ly, left);
            FlameStreamMist(self, other, rx, ry, right);
            Game_Sound(self, other, FLAME_LINE_SOUND);
        }
        FlameStreamTurn(self, other, VAR_attack_03c, VAR_obu_l2x, VAR_obu_l2y);
        FlameStreamTurn(self, other, VAR_attack_03d, VAR_obu_r2x, VAR_obu_r2y);
    }
    if (Game_Var(self, VAR_attack_03a) >= FLAME_STREAM_END)
    {
        FlameAttackEnd(self, {VAR_attack_03a, VAR_attack_03b, VAR_attack_03c, VAR_attack_03d});
        Game_Var(self, VAR_sprite_anim) = FLAME_BOSS_IDLE_LOOK;
    }
}

namespace
{
// The fans leave from the lower orbs' places of this moment, aimed 24 pixels above the player.
void FlameFanAim(CInstance* self, CInstance* other)
{
    const GameValue lx = Game_Var(self, VAR_obu_l3x), ly = Game_Var(self, VAR_obu_l3y);
    const GameValue rx = Game_Var(self, VAR_obu_r3x), ry = Game_Var(self, VAR_obu_r3y);
    // Places and directions are stored so that all shots of a fan share one origin and one aim,
    // even while the orbs and the player move on.
    Game_Var(self, VAR_shot_lx) = lx;
    Game_Var(self, VAR_shot_ly) = ly;
    Game_Var(self, VAR_shot_rx) = rx;
    Game_Var(self, VAR_shot_ry) = ry;
    const GameValue px = Player_X(), py = Player_Y() - FLAME_STREAM_AIM_ABOVE;
    Game_Var(self, VAR_shot_ldir) = FlameBoss_DirectionTo(self, other, lx, ly, px, py);
    Game_Var(self, VAR_shot_rdir) = FlameBoss_DirectionTo(self, other, rx, ry, px, py);
}

// `x` and `y` name variables of the boss, the stored places from FlameFanAim, so that must have
// run first.
int32_t FlameFanShot(CInstance* self, CInstance* other, GameObject object, GameVariable x, GameVariable y,
                     const GameValue& dir)
{
    const int32_t shot = Game_Make(self, other, Game_Var(self, x), Game_Var(self, y), 0, object);
    Game_SetVarOn(shot, VAR_set_dir, dir);
    return shot;
}
} // namespace

void FlameBoss_TwinFans(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_move_dis_x) = Player_X();
    Game_Var(self, VAR_attack_04a) += FlameAttackSlow();
    if (FlameBoss_At(self, other, VAR_attack_04a, FLAME_FAN_AIM_AT)) FlameFanAim(self, other);
    const int32_t sound = Game_Object(OBJ_audio_task);
    if (Game_Var(self, VAR_attack_04a) >= FLAME_FAN_AIM_AT && Game_Var(self, VAR_attack_04a) < FLAME_FAN_FIRST_UNTIL)
    {
        Game_Var(self, VAR_attack_04b) += FlameAttackSlow();
        if (Game_Var(self, VAR_attack_04c) <= FLAME_FAN_LAST_PAIR && Game_Var(self, VAR_attack_04b) >= FLAME_FAN_FIRST_EVERY)
        {
            const GameValue sweep = Game_Var(self, VAR_attack_04c) * FLAME_FAN_SWEEP_STEP;
            FlameFanShot(self, other, OBJ_QVenemy_0_55, VAR_shot_lx, VAR_shot_ly,
                         Game_Var(self, VAR_shot_ldir) - FLAME_FAN_SWEEP + sweep);
            FlameFanShot(self, other, OBJ_QVenemy_0_55, VAR_shot_rx, VAR_shot_ry,
                         Game_Var(self, VAR_shot_rdir) + FLAME_FAN_SWEEP - sweep);
            Game_Var(self, VAR_attack_04b) = 0;
            Game_Var(self, VAR_attack_04c) += 1;
            Game_SetVarOn(sound, VAR_loop_audio_02, 1);
        }
    }
    // Besides aiming again, this must restart the pair index: the first fan leaves it at 21, past
    // FLAME_FAN_LAST_PAIR, and the second would not fire at all.
    if (FlameBoss_At(self, other, VAR_attack_04a, FLAME_FAN_SECOND_AT))
    {
        FlameFanAim(self, other);
        Game_Var(self, VAR_attack_04b) = 0;
        Game_Var(self, VAR_attack_04c) = 0;
    }
    if (Game_Var(self, VAR_attack_04a) >= FLAME_FAN_SECOND_AT)
    {
        Game_Var(self, VAR_attack_04b) += FlameAttackSlow();
        if (Game_Var(self, VAR_attack_04c) <= FLAME_FAN_LAST_PAIR && Game_Var(self, VAR_attack_04b) >= FLAME_FAN_SECOND_EVERY)
        {
            const GameValue ring = Game_Var(self, VAR_attack_04c) * FLAME_FAN_RING_STEP;
            const int32_t left = FlameFanShot(self, other, OBJ_QVenemy_0_56, VAR_shot_lx, VAR_shot_ly,
                                              Game_Var(self, VAR_shot_ldir) + ring);
            // Each curve is opposite in sign to the way its ring advances, and the two sides
            // mirror each other.
            Game_SetVarOn(left, VAR_rot, -FLAME_FAN_CURVE);
            const int32_t right = FlameFanShot(self, other, OBJ_QVenemy_0_56, VAR_shot_rx, VAR_shot_ry,
                                               Game_Var(self, VAR_shot_rdir) - ring);
            Game_SetVarOn(right, VAR_rot, FLAME_FAN_CURVE);
            Game_Var(self, VAR_attack_04b) = 0;
            Game_Var(self, VAR_attack_04c) += 1;
            Game_SetVarOn(sound, VAR_loop_audio_02, 1);
        }
    }
    if (Game_Var(self, VAR_attack_04a) >= FLAME_FAN_END) FlameAttackEnd(self, {VAR_attack_04a, VAR_attack_04b, VAR_attack_04c});
}

void FlameBoss_EmitterPairs(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_05a) += FlameAttackSlow();
    if (FlameBoss_At(self, other, VAR_attack_05a, 1))
    {
        Game_Var(self, VAR_move_dis_x) = Player_X();
        // With walls at 0 and 1280, a player at 100 gives 448 and one at 1200 gives 832. If the
        // walls are less than 896 apart both limits cannot hold, and the right one, applied last,
        // wins.
        if (Game_Var(self, VAR_x_set_left) + FLAME_PAIRS_BAND > Game_Var(self, VAR_move_dis_x))
            Game_Var(self, VAR_move_dis_x) = Game_Var(self, VAR_x_set_left) + FLAME_PAIRS_BAND;
        if (Game_Var(self, VAR_x_set_right) - FLAME_PAIRS_BAND < Game_Var(self, VAR_move_dis_x))
            Game_Var(self, VAR_move_dis_x) = Game_Var(self, VAR_x_set_right) - FLAME_PAIRS_BAND;
    }
    bool first = true;
    for (const FlamePair& pair : FLAME_PAIRS)
    {
        const bool firstPair = first;
        // Cleared before the mark is tested, so `firstPair` means the first row of the table, not
        // the first pair that fires in this step.
        first = false;
        if (!FlameBoss_At(self, other, VAR_attack_05a, pair.at)) continue;
        FlameEmitter(self, other, Game_Var(self, pair.firstX), Game_Var(self, pair.firstY), pair.setDir, pair.speed,
                     pair.fireDir, pair.rot);
        const int32_t second = FlameEmitter(self, other, Game_Var(self, pair.secondX), Game_Var(self, pair.secondY),
                                            -pair.setDir, pair.speed, -pair.fireDir, -pair.rot);
        // The branches differ in the order of sound and shake, and in `master`, which goes to one
        // emitter of the whole attack.
        if (firstPair)
        {
            Game_Sound(self, other, FLAME_ATTACK_SHOT_SOUND);
            Game_Script(psl_Script_window_shake, self, other, FLAME_PAIRS_SHAKE);
            Game_SetVarOn(second, VAR_master, 1);
        }
        else
        {
            Game_Script(psl_Script_window_shake, self, other, FLAME_PAIRS_SHAKE);
            Game_Sound(self, other, FLAME_ATTACK_SHOT_SOUND);
        }
    }
    const int32_t emitters = Game_Object(OBJ_QVenemy_0_57);
    // Firing starts 90 counts after the last pair is thrown, and this switch and the one at 500
    // address the emitter object as a whole, so the pairs start and stop together.
    if (FlameBoss_At(self, other, VAR_attack_05a, FLAME_PAIRS_FIRE_AT))
    {
        Game_SetVarOn(emitters, VAR_fire_on, 1);
        Game_Sound(self, other, FLAME_PAIRS_FIRE_SOUND);
    }
    if (FlameBoss_At(self, other, VAR_attack_05a, FLAME_PAIRS_STOP_AT)) Game_SetVarOn(emitters, VAR_fire_des, 1);
    if (Game_Var(self, VAR_attack_05a) >= FLAME_PAIRS_END) FlameAttackEnd(self, {VAR_attack_05a});
}

void FlameBoss_EmitterRows(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_move_dis_x) = Player_X();
    Game_Var(self, VAR_attack_06a) += FlameAttackSlow();
    Game_Var(self, VAR_sprite_anim) = FLAME_ROWS_LOOK;
    if (FlameBoss_At(self, other, VAR_attack_06a, FLAME_ROWS_SIDE_AT))
    {
        // Here 0 means the boss is left of the player, and the row then starts at the right wall,
        // on the far side from the boss.
        Game_Var(self, VAR_attack_06b) = Game_X(self) < Player_X() ? 0 : 1;
        Game_Var(self, VAR_attack_06_sound1) = 0;
        Game_Var(self, VAR_attack_06_sound2) = 0;
    }
    if (Game_Var(self, VAR_attack_06a) >= FLAME_ROWS_SIDE_AT)
    {
        Game_Var(self, VAR_attack_06c) += FlameAttackSlow();
        const GameValue left = Game_Var(self, VAR_x_set_left), right = Game_Var(self, VAR_x_set_right);
        const GameValue last = Game_Call(self, other, FN_floor, (right - left) / FLAME_ROWS_SPACING);
        // The counter goes on growing after the last emitter of a row. If 20 counts have passed
        // since then, the second row starts in the step right after the turn instead of waiting.
        if (Game_Var(self, VAR_attack_06d) <= last && Game_Var(self, VAR_attack_06c) >= FLAME_ROWS_EVERY)
        {
            const int32_t emitter =
                Game_Make(self, other, Game_X(self), Game_Y(self), FLAME_EMITTER_DEPTH, OBJ_QVenemy_0_57);
            const GameValue along = Game_Var(self, VAR_attack_06d) * FLAME_ROWS_SPACING;
            const bool fromRight = Game_Var(self, VAR_attack_06b) == 0;
            Game_SetVarOn(emitter, VAR_fire_dir, fromRight ? FLAME_ROWS_BEAM : -FLAME_ROWS_BEAM);
            Game_SetVarOn(emitter, VAR_move_speed, 0);
            Game_SetVarOn(emitter, VAR_rot, fromRight ? -FLAME_ROWS_TURN : FLAME_ROWS_TURN);
            // The rows set neither `fire_on` nor `fire_des` as the pairs do; they give each
            // emitter `auto` instead.
            Game_SetVarOn(emitter, VAR_auto, 1);
            // With walls at 0 and 1000 the indices run from 0 to 7: 936, 808 and so on to 40 from
            // the right, or 64 to 960 from the left.
            Game_SetVarOn(emitter, VAR_dis_x,
                          fromRight ? right - FLAME_ROWS_FROM_WALL - along : left + FLAME_ROWS_FROM_WALL + along);
            Game_SetVarOn(emitter, VAR_dis_y, Game_Var(self, VAR_y_set_bottom) - FLAME_ROWS_ABOVE_FLOOR);
            Game_Script(psl_Script_window_shake, self, other, FLAME_ROWS_SHAKE);
            Game_Sound(self, other, FLAME_ATTACK_SHOT_SOUND);
            Game_Var(self, VAR_attack_06d) += 1;
            Game_Var(self, VAR_attack_06c) = FLAME_ROWS_RESTART;
        }
    }
    if (FlameBoss_At(self, other, VAR_attack_06a, FLAME_ROWS_TURN_AT))
    {
        // The second row starts from the opposite wall with beam and turn mirrored. This stands
        // after the row's own block, so the step of the turn still belongs to the first row.
        Game_Var(self, VAR_attack_06b) = Game_Var(self, VAR_attack_06b) == 0 ? 1 : 0;
        Game_Var(self, VAR_attack_06d) = 0;
    }
    if (Game_Var(self, VAR_attack_06a) >= FLAME_ROWS_END)
    {
        // A leftover `attack_06d` would start the next run partway along its row, and a leftover
        // `attack_06c` would bring its first emitter at the wrong count.
        FlameAttackEnd(self, {VAR_attack_06a, VAR_attack_06b, VAR_attack_06c, VAR_attack_06d});
        Game_Var(self, VAR_sprite_anim) = FLAME_BOSS_IDLE_LOOK;
    }
}
