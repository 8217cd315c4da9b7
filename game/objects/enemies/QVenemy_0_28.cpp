// The book boss: a floating caster who rises into its arena, calls two books to its sides and,
// once the HUD's boss bar is up, runs a fixed cycle of seven attacks, easing after a target
// point that its attacks move while it bobs and turns toward the player. Below half its hit
// points it calls two more books in its next pause. Its step keeps a trail of its last states
// for the after-images its Draw paints. Beaten, it hands the fight's end to its defeat object.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/ArenaBoss.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/BossStepFrame.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The first number, 3500, is twice BOOK_BOSS_HALF_HP, so a change of one needs the matching change
// of the other to keep the second phase at the half.
constexpr EnemyStats BOOK_BOSS_STATS = {3500, 8, 22, 180, "koveth", 8, 10, ENEMY_WEAPONS_ONLY};
// Below this the second phase begins in the next pause.
constexpr double BOOK_BOSS_HALF_HP = 1750;

// Its looks: facing the viewer, half turned, fully turned (they face left; a negative x scale
// mirrors them), the casting pose and what follows it, the look it asks for at creation.
constexpr int BOSS_LOOK_FRONT = 374;
constexpr int BOSS_LOOK_HALF = 365;
constexpr int BOSS_LOOK_SIDE = 371;
constexpr int BOSS_LOOK_CAST = 377;
constexpr int BOSS_LOOK_FIRST = 281;
constexpr int BOSS_LOOK_SWEEP = 387;
constexpr int BOSS_LOOK_STREAM = 363;
constexpr int BOSS_LOOK_VOLLEY = 372;
constexpr int BOSS_STREAM_GLOW = 386;

constexpr int BOSS_SOUND_RISE = 44;
constexpr int BOSS_SOUND_BOOK = 9;
constexpr int BOSS_SOUND_FLASH = 8;
constexpr int BOSS_SOUND_SHOT = 3;
constexpr int BOSS_SOUND_LAUNCH = 9;

// The animation driver's rows: the loop {sprite, loop frame, speed} and the follow-ups.
constexpr int BOSS_LOOP[3] = {277, 4, 15};
// 377 and 363 are BOSS_LOOK_CAST and BOSS_LOOK_STREAM written out as plain numbers, so a new value
// for either look has to be entered here as well.
constexpr int BOSS_CHAIN[][2] = {{377, 370}, {363, 370}, {308, 302}, {313, 307}};

// The trail: entry 0 this step, up to 15 steps back; the Draw shows 12, 8 and 4 steps back.
constexpr int BOSS_TRAIL_LAST = 15;
// None of these may exceed BOSS_TRAIL_LAST, since the trail keeps no older entry. The oldest comes
// first.
constexpr int BOSS_AFTER_AGES[3] = {12, 8, 4};

// The rows after the record, in the order the Create sets them. `free_move`, the walking and
// guard fields from `left_move` to `damage_count` (`hp_temp` among them) and those from
// `gravity_C` to `hp_herf_message` are kept though nothing of the boss reads them.
constexpr GameStartValue BOOK_BOSS_START_VALUES[] = {
    {VAR_x_set_left, 7168},
    {VAR_x_set_right, 8192},
    {VAR_y_set_bottom, 1056},
    {VAR_appearance, 0},
    {VAR_appearance_count, 0},
    {VAR_free_move, 0},
    {VAR_move_dis_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_move_dis_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_dis_space_x, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_huwahuwa_round, 0},
    {VAR_huwahuwa_span, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_free_dir, 1},
    {VAR_dir_dis, 0},
    {VAR_dir, 0},
    {VAR_camera_vs, 0},
    {VAR_attack_number, 0},
    {VAR_attack_number00, 0},
    {VAR_attack_interval, 0},
    {VAR_attack_00a, 0},
    {VAR_attack_00b, 0},
    {VAR_attack_00c, 0},
    {VAR_attack_00d, 0},
    {VAR_attack_01a, 0},
    {VAR_attack_02a, 0},
    {VAR_attack_02b, 0},
    {VAR_attack_02c, 0},
    {VAR_attack_02d, 0},
    {VAR_attack_03a, 0},
    {VAR_attack_03b, 0},
    {VAR_attack_03c, 0},
    {VAR_attack_04a, 0},
    {VAR_attack_05a, 0},
    {VAR_attack_05b, 0},
    {VAR_attack_05c, 0},
    {VAR_attack_06a, 0},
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
    {VAR_player_x, 0},
    {VAR_shake_count, 0},
    {VAR_sound_count, 0},
    {VAR_sound_range, 0, GameStartKind::Computed, BossStart_SoundRange},
    {VAR_hp_herf_message, 0},
    {VAR_afterarray_index, 0, GameStartKind::Array},
    {VAR_afterarray_image, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
    {VAR_afterarray_yscale, 0, GameStartKind::Array},
    {VAR_sprite_anim, BOSS_LOOK_FIRST},
    {VAR_anim, 0, GameStartKind::Computed, BossStart_AskedLook},
    {VAR_animbool, 0},
    {VAR_temp_anim, 0, GameStartKind::Computed, BossStart_ShownLook},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
};
// Create sets these after the animation rows. `bosslash_mode` matters to HalfHealth, which leaves
// out its message while it is set.
constexpr GameStartValue BOOK_BOSS_LAST_VALUES[] = {
    {VAR_bosslash_mode, 0},
    {VAR_speed_clear, 0},
};

// ---- Shared pieces of the step --------------------------------------------------------------

GameValue Slow()
{
    // Most attack clocks add this instead of 1, so an attack stretches with slow motion. The
    // entrance count and the firing clocks of Scatter and Falling add a plain 1 and keep counting
    // steps.
    return Game_Global(VAR_slow_speed);
}
GameValue BossDepth(CInstance* self)
{
    return Game_Builtin(self, BV_depth);
}
// The step in which a clock reaches the mark (the game's slow-motion rounding).
bool At(CInstance* self, CInstance* other, const GameValue& clock, double mark)
{
    // The clocks may hold fractions because they grow by `slow_speed`, so a plain comparison for
    // equality could miss a mark. Any new timed event on such a clock should go through here too.
    return Game_Script(psl_Script_slow_round, self, other, clock, mark).Bool();
}
void Shake(CInstance* self, CInstance* other, double strength)
{
    Game_Script(psl_Script_window_shake, self, other, strength);
}
int32_t Books()
{
    // This is the object, not one book's id, so a write through it reaches the inner and the outer
    // pair together. Use Book() to address a single one.
    return Game_Object(OBJ_quarn_book_ob);
}
// A book's id as the boss holds it.
int32_t Book(CInstance* self, GameVariable held)
{
    return Game_Target(Game_Var(self, held));
}
GameValue BookX(CInstance* self, GameVariable held)
{
    return Game_BuiltinOf(Book(self, held), BV_x);
}
GameValue BookY(CInstance* self, GameVariable held)
{
    return Game_BuiltinOf(Book(self, held), BV_y);
}
GameValue BookDepth(CInstance* self, GameVariable held)
{
    return Game_BuiltinOf(Book(self, held), BV_depth);
}
// A book's offset from its home point, x then y; a book not made yet takes nothing.
void BookOffset(CInstance* self, GameVariable held, double dx, double dy)
{
    Game_SetVarOn(Book(self, held), VAR_move_space_x, dx);
    Game_SetVarOn(Book(self, held), VAR_move_space_y, dy);
}
// Every book back to its home point, x then y.
void BooksHome()
{
    Game_SetVarOn(Books(), VAR_move_space_x, 0);
    Game_SetVarOn(Books(), VAR_move_space_y, 0);
}
// Every book flashes in the colour that announces the attack.
void BooksFlash(CInstance* self, CInstance* other, int red, int green, int blue)
{
    Game_SetVarOn(Books(), VAR_outline_true, 1);
    Game_SetVarOn(Books(), VAR_make_colors, Game_Call(self, other, FN_make_colour_rgb, red, green, blue));
}
// A one-shot effect playing the sprite at the point.
int32_t Ring(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
             const GameValue& depth, int sprite)
{
    const int32_t ring = Game_Make(self, other, x, y, depth, OBJ_pemrith_bullet_ring_ob);
    Game_SetBuiltinOn(ring, BV_sprite_index, sprite);
    return ring;
}
// The game direction from a point toward the point 32 pixels above the player.
GameValue AimFrom(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    constexpr int AIM_ABOVE = 32;
    // point_direction gives 0 for right and 270 for straight down, so the added 90 makes down the
    // zero of these directions: a player straight below gives 270 + 90 = 360, one to the right
    // gives 90. The sum is not wrapped and can pass 360.
    return Game_Call(self, other, FN_point_direction, x, y, Player_X(), Player_Y() - AIM_ABOVE) + 90;
}

// A book made beside the boss in its slot, with the boss's arena.
constexpr double BOOK_MADE_IN_FRONT = 15;
// The new id goes into `held`, and that is how the offsets, the position reads and the shots find
// this book later. The slot tells the book its place, and the arena limits are handed over once,
// at this moment, so the boss's own limits must be set before.
int32_t MakeBook(CInstance* self, CInstance* other, int slot, GameVariable held, double shake)
{
    const int32_t book = Game_Make(self, other, Game_X(self), Game_Y(self),
                                   BossDepth(self) - BOOK_MADE_IN_FRONT, OBJ_quarn_book_ob);
    Game_SetVarOn(book, VAR_set_dir, slot);
    Game_SetVarOn(book, VAR_x_set_left, Game_Var(self, VAR_x_set_left));
    Game_SetVarOn(book, VAR_x_set_right, Game_Var(self, VAR_x_set_right));
    Game_SetVarOn(book, VAR_y_set_bottom, Game_Var(self, VAR_y_set_bottom));
    Game_Var(self, held) = book;
    Shake(self, other, shake);
    Game_Sound(self, other, BOSS_SOUND_BOOK);
    return book;
}
constexpr int BOOK_SLOT_RIGHT = 0, BOOK_SLOT_LEFT = 1, BOOK_SLOT_OUTER_RIGHT = 2, BOOK_SLOT_OUTER_LEFT = 3;

// The clock `attack_07a` leaves 0 in HalfHealth's first step and the boss never sets it back, so
// the phase lasts to the end of the fight. HalfHealth also holds the pause until both outer books
// are made, so the attacks can use those books once this is true.
bool SecondPhase(CInstance* self)
{
    return Game_Var(self, VAR_attack_07a) > 0;
}
// The attack ends back in the pause between attacks.
void ToInterval(CInstance* self)
{
    // State 1 is the one in which Interval counts. Its counter was kept at 0 during the attack, so
    // the pause starts from nothing in the next step.
    Game_Var(self, VAR_attack_number) = 1;
}

// ---- Defeat and the Step's frame ----------------------------------------------------------------

void Defeat(CInstance* self, CInstance* other)
{
    const int32_t ending = Boss_MakeDefeatSequence(self, other, OBJ_QVdestroy_0_28);
    // The ending takes over the mirror scale, so it faces the way the boss last faced.
    Game_SetBuiltinOn(ending, BV_image_xscale, Game_Builtin(self, BV_image_xscale));
    Boss_FinishDefeat(self, other);
}

// Its depth follows the player's only while `back_on` is cleared (it starts set).
constexpr int BOSS_BEHIND_PLAYER = 10;
void DepthUnlessInFront(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_back_on) == 0) Enemy_DepthFromPlayer(self, other, BOSS_BEHIND_PLAYER);
}

// It takes its depth by its own rule; the graze points refill by 0.002 a live step while below 4.
constexpr BossStepFrame BOOK_BOSS_FRAME = {BOSS_NO_LOOP_SOUND, 0,    Defeat, nullptr,
                                           DepthUnlessInFront, true, 4,      0.002};

// ---- Entrance, motion and facing --------------------------------------------------------------

constexpr double BOSS_RISE = 128;
// Measured up from the arena's bottom: with the starting bottom of 1056 the boss hovers at 1056 -
// 208 = 848. ApproachReturn uses the same height to bring it back up after a low attack.
constexpr double BOSS_HOVER_HEIGHT = 208;
// Runs each live step while `appearance` is 0. It counts whole steps and sets goals and poses at
// fixed marks; the movement itself comes from the steering that the Step calls right after it.
void Entrance(CInstance* self, CInstance* other)
{
    // The span grows from 0 by 0.05 a step, so it reaches its full size of about 1 after some
    // twenty steps instead of starting there.
    GameValue& span = Game_Var(self, VAR_huwahuwa_span);
    if (span < 1) span += GameValue(0.05);
    GameValue& count = Game_Var(self, VAR_appearance_count);
    count += 1;
    const GameValue now = count;
    if (At(self, other, now, 1))
    {
        // The first goal is relative, 128 above the base point where it was placed. At step 200
        // the goal changes to the hover height, which depends on the arena's bottom and not on the
        // place of creation.
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_temp_y) - BOSS_RISE;
        Game_Sound(self, other, BOSS_SOUND_RISE);
    }
    if (At(self, other, now, 60)) Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_CAST;
    if (At(self, other, now, 140)) MakeBook(self, other, BOOK_SLOT_RIGHT, VAR_right_book_ob, 3);
    if (At(self, other, now, 170)) MakeBook(self, other, BOOK_SLOT_LEFT, VAR_left_book_ob, 4);
    if (At(self, other, now, 200))
    {
        Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_FRONT;
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - BOSS_HOVER_HEIGHT;
    }
    if (At(self, other, now, 220))
    {
        // This ends the entrance: the Step stops calling it, so the count stays here and none of
        // the marks can come again. The attacks still wait for the gauge's `boss_mode`, which
        // Interval checks.
        Game_Var(self, VAR_appearance) = 1;
        Boss_TellStage(self, other, OBJ_stage02_task, VAR_ivent_bool00c);
        Boss_TellStage(self, other, OBJ_stage06_task, VAR_ivent_bool00a);
    }
}

// The facing goal follows the player's side beyond 96 pixels; the facing eases by a tenth a
// step; the pose follows the facing.
struct FacingPose
{
    // A rule fires when the facing lies in its range and the current look is one of its `from`
    // looks. It then sets the mirror scale together with the new look, so the two cannot disagree.
    double above, below; // the rule holds for above < dir < below (inclusive where marked)
    bool fromAbove, toBelow;
    int fromA, fromB; // the poses it changes (fromB -1: one only)
    double xscale;
    int to;
};
constexpr double DIR_FAR = 0.8, DIR_NEAR = 0.2, DIR_NONE = 1e9;
// The five ranges do not overlap and leave no gap, so at most one row acts in a step. Turning
// toward a player on the right, the facing passes 0.2 and front becomes half turned, mirrored; at
// 0.8 half turned becomes fully turned. A look missing from the `from` columns, such as the
// casting or sweep pose, is left alone, which is why the attacks put back a front or side look
// when they end.
constexpr FacingPose FACING_POSES[] = {
    {-DIR_NONE, -DIR_FAR, false, true, BOSS_LOOK_HALF, -1, 1, BOSS_LOOK_SIDE},
    {DIR_FAR, DIR_NONE, true, false, BOSS_LOOK_HALF, -1, -1, BOSS_LOOK_SIDE},
    {-DIR_FAR, -DIR_NEAR, false, false, BOSS_LOOK_FRONT, BOSS_LOOK_SIDE, 1, BOSS_LOOK_HALF},
    {DIR_NEAR, DIR_FAR, false, false, BOSS_LOOK_FRONT, BOSS_LOOK_SIDE, -1, BOSS_LOOK_HALF},
    {-DIR_NEAR, DIR_NEAR, true, true, BOSS_LOOK_HALF, -1, 1, BOSS_LOOK_FRONT},
};
// The flags decide who owns the borders: exactly 0.2 belongs to the front row and exactly 0.8 to
// the side row, so a facing that rests on a border still finds one row.
bool InFacingRange(const GameValue& dir, const FacingPose& rule)
{
    const bool lowOk = rule.fromAbove ? dir >= rule.above : dir > rule.above;
    const bool highOk = rule.toBelow ? dir <= rule.below : dir < rule.below;
    return lowOk && highOk;
}

// With `free_dir` cleared, the goal in `dir_dis` is not touched here, so an attack can hold the
// boss to the front (0) or to one side (1 or -1) while the easing and the poses go on working. The
// attack that clears it has to set it again at its end.
void Facing(CInstance* self)
{
    constexpr double SIDE_MARGIN = 96;
    constexpr double TURN = 0.1;
    if (Game_Var(self, VAR_free_dir).Bool())
    {
        const GameValue x = Game_X(self), px = Player_X();
        GameValue& goal = Game_Var(self, VAR_dir_dis);
        // A goal of 1 means the player is more than 96 pixels to the right, -1 the same to the
        // left. The band between gives 0, so the boss faces front above the player and does not
        // flip at small moves.
        if (x < px - SIDE_MARGIN)
            goal = 1;
        else if (x > px + SIDE_MARGIN)
            goal = -1;
        else
            goal = 0;
    }
    GameValue& dir = Game_Var(self, VAR_dir);
    if (Game_Var(self, VAR_dir_dis) < dir) dir -= GameValue(TURN);
    // This test sees the value the line before may have just changed. With goal 0 and a facing of
    // 0.05 the first takes it to -0.05 and this one brings it back to 0.05, so a rest smaller than
    // one step stays instead of swinging past the goal.
    if (Game_Var(self, VAR_dir_dis) > dir) dir += GameValue(TURN);
    GameValue& look = Game_Var(self, VAR_sprite_anim);
    for (const FacingPose& rule : FACING_POSES)
    {
        if (!InFacingRange(dir, rule)) continue;
        if (look != rule.fromA && (rule.fromB < 0 || look != rule.fromB)) continue;
        Game_SetBuiltin(self, BV_image_xscale, rule.xscale);
        // `look` is a reference to `sprite_anim`, so later rows test the new look. That does no
        // harm because their ranges exclude the current facing.
        look = rule.to;
    }
}

// The base point moves by its speed; the drawn position adds the bob.
// ---- The pause between attacks and the half-health event -------------------------------------

constexpr double INTERVAL_FROM_START = 200;
// INTERVAL_FROM_START is far above this length, so a pause that begins from state 0 is over in the
// same step: 200 + 1 is already more than 30. A pause that begins from state 1 counts up from 0.
constexpr double INTERVAL_LENGTH = 30;
constexpr int ATTACK_COUNT = 7;
// Counted on HalfHealth's own clock. It has to stay above 160, the mark at which the second outer
// book is made, or an attack of the second phase could start without it.
constexpr double HALF_HEALTH_END = 240;

// Interval calls this in the pause while the hit points are below half, so an attack in progress
// is finished first. The clock goes on in later pauses, but past its marks and past
// HALF_HEALTH_END it changes nothing more there.
void HalfHealth(CInstance* self, CInstance* other)
{
    GameValue& clock = Game_Var(self, VAR_attack_07a);
    clock += Slow();
    const GameValue now = clock;
    if (At(self, other, now, 1))
    {
        // The boss turns to the front for the event. The facing is not released here; that happens
        // at the end of the next attack that steers the facing itself.
        Game_Var(self, VAR_free_dir) = 0;
        Game_Var(self, VAR_dir_dis) = 0;
    }
    if (At(self, other, now, 50) && !Game_Var(self, VAR_bosslash_mode).Bool())
        Game_Script(psl_Script_message_create, self, other, "#t25");
    if (At(self, other, now, 60)) Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_CAST;
    if (At(self, other, now, 140)) MakeBook(self, other, BOOK_SLOT_OUTER_RIGHT, VAR_right_end_book_ob, 3);
    if (At(self, other, now, 160))
    {
        MakeBook(self, other, BOOK_SLOT_OUTER_LEFT, VAR_left_end_book_ob, 3);
        Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_FRONT;
    }
    // Setting the counter back to 29 keeps it from passing 30, so no attack can begin during the
    // event. At normal speed the hold ends when the clock reaches 240: the counter then shows 30,
    // which is not enough, and the step after shows 31 and starts the attack.
    if (Game_Var(self, VAR_attack_07a) < HALF_HEALTH_END) Game_Var(self, VAR_attack_interval) = 29;
}

// `attack_number` is 0 while waiting for the boss bar, 1 in the pause and 2 to 8 during an attack.
// This runs before the attack blocks in the Step, so an attack chosen here has its first step at
// once.
void Interval(CInstance* self, CInstance* other)
{
    GameValue& number = Game_Var(self, VAR_attack_number);
    if (Game_FirstVarOr(OBJ_gauge, VAR_boss_mode, 0).Bool() && number == 0)
    {
        number = 1;
        Game_Var(self, VAR_attack_interval) = INTERVAL_FROM_START;
    }
    if (Game_Var(self, VAR_attack_number) != 1)
    {
        // Clearing the counter during the attacks gives the next pause its full length.
        Game_Var(self, VAR_attack_interval) = 0;
        return;
    }
    Game_Var(self, VAR_attack_interval) += Slow();
    if (Game_Var(self, VAR_enemy_hp) < BOOK_BOSS_HALF_HP) HalfHealth(self, other);
    if (Game_Var(self, VAR_attack_interval) > INTERVAL_LENGTH)
    {
        GameValue& next = Game_Var(self, VAR_attack_number00);
        // `attack_number00` holds the place in the cycle, 0 to 6, and the state is that place plus
        // 2. The state is taken before the place moves on: place 6 starts state 8, then becomes 7
        // and wraps to 0, so state 2 comes next.
        Game_Var(self, VAR_attack_number) = next + 2;
        next += 1;
        if (next >= ATTACK_COUNT) next = 0;
    }
}

// ---- Attack state 2: the sweep over the player with falling shots -----------------------------

constexpr double SWEEP_REACH = 128;
constexpr double SWEEP_FROM = 60;
constexpr double SWEEP_SHOT_AT = 30;
constexpr double SWEEP_SHOT_SIDE = 26;
constexpr double SHOT_IN_FRONT = 50;

// The firing point goes round with `attack_00c`: 0 and 1 are the boss's left and right side, 2 and
// 3 the inner books, 4 and 5 the outer ones.
void SweepShot(CInstance* self, CInstance* other)
{
    const GameValue point = Game_Var(self, VAR_attack_00c);
    GameValue px, py;
    if (point == 0 || point == 1)
    {
        px = Game_X(self) + (point == 0 ? -SWEEP_SHOT_SIDE : SWEEP_SHOT_SIDE);
        py = Game_Y(self);
    }
    else
    {
        constexpr GameVariable POINT_BOOKS[] = {VAR_left_book_ob, VAR_right_book_ob, VAR_left_end_book_ob,
                                                VAR_right_end_book_ob};
        // The point has to be 2 to 5 here, since it indexes the four books directly. Sweep keeps
        // it there by wrapping after 3 in the first phase and after 5 in the second.
        const GameVariable book = POINT_BOOKS[point.Int() - 2];
        px = BookX(self, book);
        py = BookY(self, book);
    }
    const GameValue depth = BossDepth(self) - SHOT_IN_FRONT;
    Game_Make(self, other, px, py, depth, OBJ_QVenemy_0_29);
    Ring(self, other, px, py, depth, 230);
    Game_Sound(self, other, BOSS_SOUND_SHOT);
    Shake(self, other, 1);
}

// `attack_00d` must go back to 0 with the rest: Sweep looks at it again right after this call, and
// a value of 60 or more would start counting toward another shot. The front look is needed because
// the facing rules do not know the sweep pose.
void SweepEnd(CInstance* self)
{
    Game_Var(self, VAR_attack_00a) = 0;
    Game_Var(self, VAR_dis_space_x) = 0;
    ToInterval(self);
    Game_Var(self, VAR_attack_00c) = 0;
    Game_Var(self, VAR_attack_00b) = 0;
    Game_Var(self, VAR_attack_00d) = 0;
    Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_FRONT;
    Game_Var(self, VAR_free_dir) = 1;
}

// The goal stays on the player's x while `dis_space_x` swings from one side to the other and back.
// `attack_00d` is the attack's clock, `attack_00a` the leg of the swing and `attack_00b` the time
// to the next shot.
void Sweep(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    Game_Var(self, VAR_free_dir) = 0;
    Game_Var(self, VAR_dir_dis) = 0;
    Game_Var(self, VAR_move_dis_x) = Player_X();
    Game_Var(self, VAR_attack_00d) += slow;
    if (At(self, other, Game_Var(self, VAR_attack_00d), 1))
    {
        BooksFlash(self, other, 169, 197, 255);
        Game_Sound(self, other, BOSS_SOUND_FLASH);
    }
    GameValue& pass = Game_Var(self, VAR_attack_00a);
    GameValue& offset = Game_Var(self, VAR_dis_space_x);
    if (Game_Var(self, VAR_attack_00d) >= SWEEP_FROM)
    {
        Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_SWEEP;
        if (pass == 0)
        {
            // The swing starts on the side where the boss already is. From the left it runs leg 1
            // from -128 to 128 and leg 3 back to -128; from the right, leg 2 goes down to -128 and
            // leg 4 up again. At normal speed that is 256 steps each way.
            const bool fromLeft = Game_X(self) < Player_X();
            offset = fromLeft ? -SWEEP_REACH : SWEEP_REACH;
            pass = fromLeft ? 1 : 2;
        }
    }
    if (pass == 1)
    {
        // The legs are separate tests on a reference, not an else chain, so the step that finds
        // the end of leg 1 already moves back in leg 3. Legs 2 and 4 work the same way.
        if (offset < SWEEP_REACH)
            offset += slow;
        else
            pass = 3;
    }
    if (pass == 2)
    {
        if (offset <= -SWEEP_REACH)
            pass = 4;
        else
            offset -= slow;
    }
    if (pass == 3)
    {
        if (offset <= -SWEEP_REACH)
            SweepEnd(self);
        else
            offset -= slow;
    }
    if (pass == 4)
    {
        if (offset >= SWEEP_REACH)
            SweepEnd(self);
        else
            offset += slow;
    }
    if (Game_Var(self, VAR_attack_00d) >= SWEEP_FROM) Game_Var(self, VAR_attack_00b) += slow;
    if (Game_Var(self, VAR_attack_00b) >= SWEEP_SHOT_AT)
    {
        SweepShot(self, other);
        GameValue& point = Game_Var(self, VAR_attack_00c);
        point += 1;
        const bool second = SecondPhase(self);
        // Restarting near the mark sets the rhythm. The first shot needs 30 counts; after it,
        // starting from 22 leaves 8 counts between shots and starting from 25 in the second phase
        // leaves 5.
        Game_Var(self, VAR_attack_00b) = second ? 25 : 22;
        if (point > (second ? 5 : 3)) point = 0;
    }
}

// ---- Attack state 3: dropping shots from the inner books --------------------------------------

void DropLaunch(CInstance* self, CInstance* other, GameVariable book, bool sideways)
{
    const GameValue x = BookX(self, book), y = BookY(self, book);
    Game_Sound(self, other, BOSS_SOUND_LAUNCH);
    Ring(self, other, x, y, BossDepth(self) - SHOT_IN_FRONT, 366);
    const int32_t shot = Game_Make(self, other, x, y, BossDepth(self) - 30, OBJ_QVenemy_0_30);
    if (sideways) Game_SetVarOn(shot, VAR_side_mode, 1);
    Shake(self, other, 3);
}

// The boss stays over the player while the inner books launch in turn. The second phase fills the
// gap with two sideways shots, which gives left at 60, right at 100, left at 140 and right at 180,
// one launch every 40 counts.
void Drop(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_move_dis_x) = Player_X();
    GameValue& clock = Game_Var(self, VAR_attack_01a);
    clock += Slow();
    const GameValue now = clock;
    if (At(self, other, now, 1))
    {
        BooksFlash(self, other, 255, 64, 64);
        Game_Sound(self, other, BOSS_SOUND_FLASH);
    }
    if (At(self, other, now, 60)) DropLaunch(self, other, VAR_left_book_ob, false);
    if (At(self, other, now, 180)) DropLaunch(self, other, VAR_right_book_ob, false);
    if (SecondPhase(self))
    {
        if (At(self, other, now, 140)) DropLaunch(self, other, VAR_left_book_ob, true);
        if (At(self, other, now, 100)) DropLaunch(self, other, VAR_right_book_ob, true);
    }
    if (Game_Var(self, VAR_attack_01a) >= 240)
    {
        Game_Var(self, VAR_attack_01a) = 0;
        ToInterval(self);
    }
}

// ---- Attack state 4: water columns and a sweeping stream ---------------------------------------

constexpr double STREAM_FROM = 110;
// The Draw uses STREAM_FROM and this end as well, so the glow shows exactly while StreamStep runs.
// The 60 counts from here to STREAM_END leave the columns standing after the last shot.
constexpr double STREAM_UNTIL = 480;
constexpr double STREAM_END = 540;

// The larger depth puts the column behind its book. The caller keeps the id, since ColumnFollows
// has to move the column along with the book.
int32_t WaterColumn(CInstance* self, CInstance* other, GameVariable book)
{
    constexpr double COLUMN_CELLS = 7;
    const int32_t column = Game_Make(self, other, BookX(self, book), BookY(self, book),
                                     BookDepth(self, book) + 20, OBJ_wall_water_ob);
    Game_SetVarOn(column, VAR_yscale, COLUMN_CELLS);
    Game_SetVarOn(column, VAR_move_mode, 1);
    return column;
}

// A column hangs from its book while both last.
void ColumnFollows(CInstance* self, CInstance* other, GameVariable column, GameVariable book)
{
    // The held id can be -1 or belong to a column that is already gone, so its existence is tested
    // before anything is written to it.
    if (!Game_ExistsTarget(self, other, Game_Var(self, column))) return;
    const int32_t id = Game_Target(Game_Var(self, column));
    Game_SetBuiltinOn(id, BV_x, BookX(self, book));
    Game_SetBuiltinOn(id, BV_y, BookY(self, book));
}

void StreamShotAt(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                  const GameValue& direction)
{
    const int32_t shot = Game_Make(self, other, x, y, BossDepth(self) - 20, OBJ_QVenemy_0_31);
    Game_SetVarOn(shot, VAR_set_dir, direction);
    Ring(self, other, x, y, BossDepth(self) - SHOT_IN_FRONT, 226);
}

// Two counters run inside the stream, one for the shots and one for the sparkles. Both restart
// below zero, and the distance to their mark is the spacing: from -20 to 5 is 25 counts between
// shots, from -3 to 1 is 4 between sparkles.
void StreamStep(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    Game_Var(self, VAR_attack_02b) += slow;
    Game_Var(self, VAR_attack_02c) += slow;
    if (Game_Var(self, VAR_attack_02b) >= 5)
    {
        Game_Var(self, VAR_attack_02b) = -20;
        const GameValue x = Game_X(self), y = Game_Y(self);
        const int32_t shot = Game_Make(self, other, x, y, BossDepth(self) - 20, OBJ_QVenemy_0_31);
        GameValue& aim = Game_Var(self, VAR_attack_02d);
        // The aim is carried from shot to shot in `attack_02d`: each time the last aim, the
        // direction to the player and 7.5 go in and the new aim comes out. StreamEnd clears it, so
        // every stream begins from direction 0, straight down.
        aim = Game_Script(psl_Script_homing360, self, other, aim, AimFrom(self, other, x, y), 7.5);
        Game_SetVarOn(shot, VAR_set_dir, Game_Var(self, VAR_attack_02d));
        Ring(self, other, x, y, BossDepth(self) - SHOT_IN_FRONT, 226);
        Shake(self, other, 1);
        Game_RequestSound(VAR_loop_audio_40);
        if (SecondPhase(self))
            for (GameVariable book : {VAR_left_end_book_ob, VAR_right_end_book_ob})
                StreamShotAt(self, other, BookX(self, book), BookY(self, book), 0);
    }
    if (Game_Var(self, VAR_attack_02c) >= 1)
    {
        constexpr double SPARKLE_SPREAD = 32;
        Game_Var(self, VAR_attack_02c) = -3;
        const GameValue x =
            Game_X(self) + Game_Call(self, other, FN_random_range, -SPARKLE_SPREAD, SPARKLE_SPREAD);
        const GameValue y =
            Game_Y(self) + 5 + Game_Call(self, other, FN_random_range, -SPARKLE_SPREAD, SPARKLE_SPREAD);
        const int32_t sparkle = Ring(self, other, x, y, BossDepth(self) - SHOT_IN_FRONT, 385);
        // The rounding comes after the multiplication, so the sparkle can take any whole degree
        // from 0 to 360, not just quarter turns: 1.234 * 90 = 111.06 gives 111.
        Game_SetBuiltinOn(
            sparkle, BV_image_angle,
            Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 4) * 90));
    }
}

void StreamEnd(CInstance* self, CInstance* other)
{
    // State 0, not 1, so Interval treats the next step like the start of the fight and skips the
    // usual pause: the next attack follows at once while the boss bar is up. A half-health event
    // that is due still holds it back.
    Game_Var(self, VAR_attack_number) = 0;
    for (GameVariable clock : {VAR_attack_02a, VAR_attack_02b, VAR_attack_02c, VAR_attack_02d})
        Game_Var(self, clock) = 0;
    Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_FRONT;
    Game_Var(self, VAR_free_dir) = 1;
    // Destroying by object takes both columns without using the held ids, which stay as they are
    // until the next stream overwrites them.
    Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_wall_water_ob));
    Game_SetVarOn(Books(), VAR_move_space_y, 0);
    Game_SetVarOn(Books(), VAR_open, 0);
    Game_SetVarOn(Books(), VAR_open_end, 1);
    Game_SetVarOn(Books(), VAR_move_space_x, 0);
}

// The clock `attack_02a` leads the books through the attack: out and down at 1, back up at 60,
// columns at 90, stream from 110 to 480, down again at 480 and everything restored at 540.
void Stream(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_free_dir) = 0;
    Game_Var(self, VAR_dir_dis) = 0;
    Game_Var(self, VAR_move_dis_x) = Player_X();
    Game_SetVarOn(Book(self, VAR_left_book_ob), VAR_open, 1);
    Game_SetVarOn(Book(self, VAR_right_book_ob), VAR_open, 1);
    GameValue& clock = Game_Var(self, VAR_attack_02a);
    clock += Slow();
    const GameValue now = clock;
    if (At(self, other, now, 1))
    {
        BooksFlash(self, other, 0, 255, 255);
        Game_Sound(self, other, BOSS_SOUND_FLASH);
        // The y offsets count downward, so both inner books go 128 out and 192 down. At 60 the y
        // offset is cleared and the x offset stays, which leaves them spread when their columns
        // appear.
        BookOffset(self, VAR_left_book_ob, -128, 192);
        BookOffset(self, VAR_right_book_ob, 128, 192);
        Game_Var(self, VAR_attack_02c) = 0;
        if (SecondPhase(self))
        {
            BookOffset(self, VAR_left_end_book_ob, 32, -32);
            BookOffset(self, VAR_right_end_book_ob, -32, -32);
        }
    }
    if (At(self, other, now, 60))
    {
        Game_SetVarOn(Books(), VAR_move_space_y, 0);
        Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_STREAM;
    }
    if (At(self, other, now, 90))
    {
        Game_Var(self, VAR_left_water_ob) = WaterColumn(self, other, VAR_left_book_ob);
        Game_Var(self, VAR_right_water_ob) = WaterColumn(self, other, VAR_right_book_ob);
    }
    if (Game_Var(self, VAR_attack_02a) > 90)
    {
        ColumnFollows(self, other, VAR_left_water_ob, VAR_left_book_ob);
        ColumnFollows(self, other, VAR_right_water_ob, VAR_right_book_ob);
    }
    if (Game_Var(self, VAR_attack_02a) >= STREAM_FROM && Game_Var(self, VAR_attack_02a) < STREAM_UNTIL)
        StreamStep(self, other);
    if (At(self, other, Game_Var(self, VAR_attack_02a), STREAM_UNTIL))
        Game_SetVarOn(Books(), VAR_move_space_y, 192);
    if (Game_Var(self, VAR_attack_02a) >= STREAM_END) StreamEnd(self, other);
}

// ---- Attack states 5 and 7: the low approach beside the player --------------------------------

constexpr double APPROACH_DISTANCE = 320;
// The approach counts as done 32 pixels before its goal, because the eased movement closes the
// last stretch slowly. The same margin serves at the arena's wall.
constexpr double APPROACH_CLOSE = 32;
constexpr double APPROACH_LIMIT = 300;
constexpr double APPROACH_LOW = 64;
constexpr double BOSS_MUZZLE = 22;

// The approach's values for the side it goes to: 1 with the player in the arena's left half
// (the boss goes to her right and turns left), 2 in the right half (the mirror).
struct ApproachSide
{
    double turn;
    double offset;
    double innerLeft[2], innerRight[2], outerLeft[2], outerRight[2];
};
// The second row mirrors the first with left and right exchanged: inner left {-128, -128} in the
// first matches inner right {128, -128} in the second. A change to one book's offset therefore
// belongs in the opposite book of the other row.
constexpr ApproachSide APPROACH_SIDES[] = {
    {-1, APPROACH_DISTANCE, {-128, -128}, {-196, -64}, {-160, -192}, {-64, -128}},
    {1, -APPROACH_DISTANCE, {196, -64}, {128, -128}, {64, -128}, {160, -192}},
};

// Sub-state 0 picks the side by the player's half of the arena; sub-states 1 and 2 ease there
// and end (true) once near the player's side or the arena's wall, or after 300 counted steps.
bool LowApproach(CInstance* self, CInstance* other, GameVariable state, GameVariable limit, int red,
                 int green, int blue)
{
    // `state` and `limit` name the calling attack's own counters, so Scatter and Falling share
    // this code without sharing progress. Both counters must be 0 when an attack starts; the
    // attacks clear them at their end.
    GameValue& sub = Game_Var(self, state);
    if (sub == 0)
    {
        BooksFlash(self, other, red, green, blue);
        const GameValue middle = (Game_Var(self, VAR_x_set_left) + Game_Var(self, VAR_x_set_right)) / 2;
        // With the starting arena of 7168 to 8192 the middle is 7680. The side is chosen once and
        // kept, even if the player crosses the middle during the approach.
        sub = Player_X() < middle ? 1 : 2;
    }
    // In states 3 and 4 the approach is over and the goals are no longer touched, which lets
    // ApproachReturn send the boss elsewhere while its attack is still running.
    if (sub != 1 && sub != 2) return false;
    const bool toRight = sub == 1;
    const ApproachSide& side = APPROACH_SIDES[toRight ? 0 : 1];
    const GameValue px = Player_X();
    Game_Var(self, VAR_free_dir) = 0;
    Game_Var(self, VAR_dir_dis) = side.turn;
    Game_Var(self, VAR_move_dis_x) = px + side.offset;
    Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - APPROACH_LOW;
    BookOffset(self, VAR_left_book_ob, side.innerLeft[0], side.innerLeft[1]);
    BookOffset(self, VAR_right_book_ob, side.innerRight[0], side.innerRight[1]);
    if (SecondPhase(self))
    {
        BookOffset(self, VAR_left_end_book_ob, side.outerLeft[0], side.outerLeft[1]);
        BookOffset(self, VAR_right_end_book_ob, side.outerRight[0], side.outerRight[1]);
    }
    Game_Var(self, limit) += Slow();
    const GameValue tempX = Game_Var(self, VAR_temp_x);
    // The wall test matters when the player moves on toward the chosen side. With the player at
    // 7900 the goal is 8220, outside an arena that ends at 8192, and the boss is taken as arrived
    // at 8160.
    const bool arrived = toRight ? (tempX >= px + APPROACH_DISTANCE - APPROACH_CLOSE ||
                                    tempX >= Game_Var(self, VAR_x_set_right) - APPROACH_CLOSE)
                                 : (tempX <= px - APPROACH_DISTANCE + APPROACH_CLOSE ||
                                    tempX <= Game_Var(self, VAR_x_set_left) + APPROACH_CLOSE);
    if (!arrived && Game_Var(self, limit) < APPROACH_LIMIT) return false;
    sub = toRight ? 3 : 4;
    // True comes back in a single step, the one in which the state changes from 1 to 3 or from 2
    // to 4. Falling uses that step to set its pose.
    return true;
}

// The firing order after an approach: the inner book nearest in front, the other inner book,
// the outer book behind, the outer book farthest in front.
std::array<GameVariable, 4> FiringBooks(const GameValue& sub)
{
    if (sub == 3) return {VAR_right_book_ob, VAR_left_book_ob, VAR_right_end_book_ob, VAR_left_end_book_ob};
    // Anything but 3 lands here, so callers check Firing() first. The result names the variables
    // and not the ids, and a book's position is read when it fires.
    return {VAR_left_book_ob, VAR_right_book_ob, VAR_left_end_book_ob, VAR_right_end_book_ob};
}
bool Firing(const GameValue& sub)
{
    return sub == 3 || sub == 4;
}
GameValue MuzzleX(CInstance* self)
{
    // The looks face left at scale 1, so the muzzle lies 22 pixels left of the centre then, and 22
    // to the right when mirrored with -1.
    return Game_X(self) - GameValue(BOSS_MUZZLE) * Game_Builtin(self, BV_image_xscale);
}

// Back to the usual height beside the player, the books home.
void ApproachReturn(CInstance* self)
{
    // The approach has held the facing at one side, so the side look is the one that fits. From it
    // the facing rules can go on to half turned and front once `free_dir` is set.
    Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_SIDE;
    Game_Var(self, VAR_free_dir) = 1;
    Game_Var(self, VAR_move_dis_x) = Player_X();
    Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - BOSS_HOVER_HEIGHT;
    BooksHome();
}

// Attack state 5: scatter volleys of ten shots from the boss and its books.
void Volley(CInstance* self, CInstance* other, const GameValue& sx, const GameValue& sy, const GameValue& ox,
            const GameValue& oy)
{
    constexpr int VOLLEY_SHOTS = 10;
    for (int i = 0; i < VOLLEY_SHOTS; ++i)
    {
        const int32_t shot = Game_Make(self, other, sx, sy, 0, OBJ_QVenemy_0_32);
        Game_SetVarOn(shot, VAR_set_dir, AimFrom(self, other, ox, oy));
    }
    Shake(self, other, 2);
    Game_Sound(self, other, BOSS_SOUND_LAUNCH);
}
void BookVolley(CInstance* self, CInstance* other, GameVariable book)
{
    const GameValue x = BookX(self, book), y = BookY(self, book);
    Volley(self, other, x, y, x, y);
}

void Scatter(CInstance* self, CInstance* other)
{
    LowApproach(self, other, VAR_attack_03a, VAR_attack_03c, 0, 255, 0);
    // Read after the approach, so the firing clock starts in the very step of arrival.
    const GameValue sub = Game_Var(self, VAR_attack_03a);
    if (!Firing(sub)) return; // the volley clock is 0 until the firing begins
    Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_VOLLEY;
    Game_Var(self, VAR_attack_03b) += 1;
    const auto books = FiringBooks(sub);
    const GameValue now = Game_Var(self, VAR_attack_03b);
    // The boss fires first at 10 and the inner books at 30 and 50. In the second phase the outer
    // books fill in at 20 and 40, making one volley every ten steps.
    if (At(self, other, now, 10))
        Volley(self, other, MuzzleX(self), Game_Y(self) + 3, Game_X(self), Game_Y(self));
    if (At(self, other, now, 30)) BookVolley(self, other, books[0]);
    if (At(self, other, now, 50)) BookVolley(self, other, books[1]);
    if (SecondPhase(self))
    {
        if (At(self, other, now, 20)) BookVolley(self, other, books[2]);
        if (At(self, other, now, 40)) BookVolley(self, other, books[3]);
    }
    if (At(self, other, now, 80))
    {
        for (GameVariable clock : {VAR_attack_03a, VAR_attack_03b, VAR_attack_03c})
            Game_Var(self, clock) = 0;
        ToInterval(self);
        // This has to come after the volley pose set above, which is renewed in every firing step
        // and would otherwise remain.
        ApproachReturn(self);
    }
}

// Attack state 7: one falling shot each from the boss and its books.
void FallingShot(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    const int32_t shot = Game_Make(self, other, x, y, 0, OBJ_QVenemy_0_34);
    // The shot gets the boss's mirror scale as its side: 1 while the boss faces left, -1 while it
    // faces right.
    Game_SetVarOn(shot, VAR_two_dir, Game_Builtin(self, BV_image_xscale));
    Shake(self, other, 4);
    Game_Sound(self, other, BOSS_SOUND_LAUNCH);
}
void BookFallingShot(CInstance* self, CInstance* other, GameVariable book)
{
    FallingShot(self, other, BookX(self, book), BookY(self, book));
}

void Falling(CInstance* self, CInstance* other)
{
    if (LowApproach(self, other, VAR_attack_05a, VAR_attack_05c, 255, 255, 0))
        Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_VOLLEY;
    const GameValue sub = Game_Var(self, VAR_attack_05a);
    if (!Firing(sub)) return;
    Game_Var(self, VAR_attack_05b) += 1;
    const auto books = FiringBooks(sub);
    const GameValue now = Game_Var(self, VAR_attack_05b);
    if (At(self, other, now, 10)) FallingShot(self, other, MuzzleX(self), Game_Y(self) + 3);
    if (At(self, other, now, 60)) BookFallingShot(self, other, books[0]);
    if (At(self, other, now, 110)) BookFallingShot(self, other, books[1]);
    if (SecondPhase(self))
    {
        if (At(self, other, now, 35)) BookFallingShot(self, other, books[2]);
        if (At(self, other, now, 85)) BookFallingShot(self, other, books[3]);
    }
    // The boss goes back up at 120, ten steps after the last shot, but the attack keeps its state
    // until 350, so the pause and the next attack wait for that. Its goal x is the player's place
    // at this one step and is not followed further.
    if (At(self, other, now, 120)) ApproachReturn(self);
    if (At(self, other, now, 350))
    {
        for (GameVariable clock : {VAR_attack_05a, VAR_attack_05b, VAR_attack_05c})
            Game_Var(self, clock) = 0;
        ToInterval(self);
    }
}

// ---- Attack state 6: homing shots from the books ----------------------------------------------

void HomingShot(CInstance* self, CInstance* other, GameVariable book)
{
    Game_Make(self, other, BookX(self, book), BookY(self, book), 0, OBJ_QVenemy_0_33);
    Shake(self, other, 3);
    Game_Sound(self, other, BOSS_SOUND_LAUNCH);
}

// This attack leaves the facing free, so the boss keeps turning toward the player as it follows.
// The books fire 60 counts apart, at 180 and 240; the outer ones in the second phase come between
// at 150 and 210.
void Homing(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_move_dis_x) = Player_X();
    GameValue& clock = Game_Var(self, VAR_attack_04a);
    clock += Slow();
    const GameValue now = clock;
    if (At(self, other, now, 120))
    {
        BooksFlash(self, other, 255, 255, 192);
        Game_Sound(self, other, BOSS_SOUND_FLASH);
    }
    if (At(self, other, now, 180)) HomingShot(self, other, VAR_left_book_ob);
    if (At(self, other, now, 240)) HomingShot(self, other, VAR_right_book_ob);
    if (SecondPhase(self))
    {
        if (At(self, other, now, 150)) HomingShot(self, other, VAR_left_end_book_ob);
        if (At(self, other, now, 210)) HomingShot(self, other, VAR_right_end_book_ob);
    }
    if (Game_Var(self, VAR_attack_04a) >= 360)
    {
        ToInterval(self);
        Game_Var(self, VAR_attack_04a) = 0;
    }
}

// ---- Attack state 8: spiral seed shots ----------------------------------------------------------

void Seed(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, const GameValue& depth,
          double direction, double turn)
{
    const int32_t seed = Game_Make(self, other, x, y, depth - 5, OBJ_QVenemy_0_36);
    Game_SetVarOn(seed, VAR_set_dir, direction);
    // A turn of 0 means the seed keeps the `set_pos` it was made with, as for the boss's own seed.
    if (turn != 0) Game_SetVarOn(seed, VAR_set_pos, turn);
    Game_Sound(self, other, BOSS_SOUND_LAUNCH);
}
void BookSeed(CInstance* self, CInstance* other, GameVariable book, double direction, double turn)
{
    Seed(self, other, BookX(self, book), BookY(self, book), BookDepth(self, book), direction, turn);
}

// The boss faces front and follows the player's x while the books spread at 60. The seeds start
// with its own at 120, then come the inner books at 140 and 160 and, in the second phase, the
// outer ones at 150 and 170.
void Seeds(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_free_dir) = 0;
    Game_Var(self, VAR_dir_dis) = 0;
    Game_Var(self, VAR_move_dis_x) = Player_X();
    GameValue& clock = Game_Var(self, VAR_attack_06a);
    clock += Slow();
    const GameValue now = clock;
    if (At(self, other, now, 60))
    {
        BooksFlash(self, other, 255, 128, 0);
        Game_Sound(self, other, BOSS_SOUND_FLASH);
        BookOffset(self, VAR_left_book_ob, -64, 64);
        BookOffset(self, VAR_right_book_ob, 64, 64);
        Game_SetVarOn(Book(self, VAR_left_end_book_ob), VAR_move_space_y, -64);
        Game_SetVarOn(Book(self, VAR_right_end_book_ob), VAR_move_space_y, -64);
        Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_CAST;
    }
    if (At(self, other, now, 120)) Seed(self, other, Game_X(self), Game_Y(self), BossDepth(self), 0, 0);
    if (At(self, other, now, 140)) BookSeed(self, other, VAR_left_book_ob, 315, 1);
    if (At(self, other, now, 160)) BookSeed(self, other, VAR_right_book_ob, 45, 1);
    if (SecondPhase(self))
    {
        if (At(self, other, now, 150)) BookSeed(self, other, VAR_left_end_book_ob, 315, -1.5);
        if (At(self, other, now, 170)) BookSeed(self, other, VAR_right_end_book_ob, 45, 1.5);
    }
    if (Game_Var(self, VAR_attack_06a) >= 240)
    {
        Game_Var(self, VAR_attack_06a) = 0;
        Game_Var(self, VAR_free_dir) = 1;
        BooksHome();
        ToInterval(self);
        // The casting pose is outside the facing rules, so without this the boss would stay in it
        // after the attack.
        Game_Var(self, VAR_sprite_anim) = BOSS_LOOK_FRONT;
    }
}

// The attack blocks in state order, each run when the state holds at its turn.
struct AttackBlock
{
    int state;
    void (*run)(CInstance* self, CInstance* other);
};
// The states are the cycle places 0 to 6 plus 2, so a further attack needs a row here and a higher
// ATTACK_COUNT. An attack that ends sets state 0 or 1, which no row has, so two attacks never run
// in one step.
constexpr AttackBlock ATTACK_BLOCKS[] = {
    {2, Sweep}, {3, Drop}, {4, Stream}, {5, Scatter}, {6, Homing}, {7, Falling}, {8, Seeds},
};

// ---- The trail and the animation --------------------------------------------------------------

void KeepTrail(CInstance* self, CInstance* other)
{
    struct TrailRow
    {
        GameVariable trail;
        GameBuiltinVariable value;
    };
    // All six values are recorded in the same step with the same length, so one age refers to the
    // same moment in every list. The after-images depend on that.
    constexpr TrailRow TRAIL_ROWS[] = {
        {VAR_afterarray_index, BV_sprite_index},
        {VAR_afterarray_image, BV_image_index},
        {VAR_afterarray_x, BV_x},
        {VAR_afterarray_y, BV_y},
        {VAR_afterarray_xscale, BV_image_xscale},
        {VAR_afterarray_yscale, BV_image_yscale},
    };
    for (const TrailRow& row : TRAIL_ROWS)
    {
        Boss_RecordHistory(self, other, row.trail, Game_Builtin(self, row.value), BOSS_TRAIL_LAST);
    }
}
} // namespace

void psl_Object_QVenemy_0_28_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The stats go in before the start rows, because some of those are computed, `hp_temp` from
    // BossStart_HitPoints among them.
    BossStart_Record(self, other, BOOK_BOSS_STATS);
    Game_SetStartValues(self, other, BOOK_BOSS_START_VALUES);
    BossStart_AnimationLoop(self, BOSS_LOOP);
    BossStart_AnimationChains(self, BOSS_CHAIN);
    Game_SetStartValues(self, other, BOOK_BOSS_LAST_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_28)

void psl_Object_QVenemy_0_28_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // When the frame answers false the rest of the step is left out: no movement, no attack clock
    // and no new trail entry.
    if (!Boss_StepFrame(self, other, BOOK_BOSS_FRAME)) return;
    if (Game_Var(self, VAR_appearance) == 0) Entrance(self, other);
    // The steering runs after the entrance and before the attacks. A goal set by the entrance is
    // used in the same step, one set by an attack in the next.
    Boss_GlideSteer(self);
    Facing(self);
    Boss_Hover(self, other);
    Interval(self, other);
    for (const AttackBlock& block : ATTACK_BLOCKS)
        if (Game_Var(self, VAR_attack_number) == block.state) block.run(self, other);
    // The trail is taken after the movement and the attacks but before the animation script, so it
    // holds the sprite and frame the boss had on entering that script.
    KeepTrail(self, other);
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

// The trail is dropped first; then the water columns and every shot of the attacks go with it.
void psl_Object_QVenemy_0_28_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Boss_ReleaseAfterImages(self);
    constexpr GameObject LEFT_BEHIND[] = {OBJ_wall_water_ob, OBJ_QVenemy_0_30, OBJ_QVenemy_0_31,
                                          OBJ_QVenemy_0_32,  OBJ_QVenemy_0_33, OBJ_QVenemy_0_34,
                                          OBJ_QVenemy_0_35,  OBJ_QVenemy_0_36, OBJ_QVenemy_0_37};
    Boss_DestroyEach(self, other, LEFT_BEHIND);
}

void psl_Object_QVenemy_0_28_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    constexpr double HIDE_MARGIN = 128;
    // While the boss is outside the view by this margin nothing below runs, and that includes the
    // graze call at the end, not just the drawing.
    if (Game_Script(psl_Script_frameout, self, other, HIDE_MARGIN, HIDE_MARGIN)) return;
    // The after-images are painted before the body so that the body covers them.
    Boss_DrawAfterImages(self, other, BOSS_AFTER_AGES, true);
    Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
    const GameValue streamClock = Game_Var(self, VAR_attack_02a);
    // The quarter turns the clock into a frame number that changes every four counts: 110 gives
    // 27.5, cut to 27. The number runs past the sprite's frames, which draw_sprite wraps round.
    if (Game_Var(self, VAR_attack_number) == 4 && streamClock >= STREAM_FROM && streamClock < STREAM_UNTIL)
        Game_Call(self, other, FN_draw_sprite, BOSS_STREAM_GLOW, std::trunc((streamClock * 0.25).Real()),
                  Game_X(self), Game_Y(self) + 5);
    constexpr int GRAZE_RADIUS = 40;
    Game_Script(psl_Script_mp_sweeper, self, other, GRAZE_RADIUS);
}
