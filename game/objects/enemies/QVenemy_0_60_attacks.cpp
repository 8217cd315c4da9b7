// The gun boss's six attacks: the missile strafing run, the ground dash laying mines, the
// homing missiles launched upward, the volleys from its two bits, the drones, and the dash off
// screen that sends its flyer across the view. Each advances its own counter by the time
// scale, fires its timed events on their marks and steers the boss only through its target
// point and its steering and facing switches (the dashes move its base point directly).
#include "game/objects/enemies/GunBoss.h"
#include "game/runtime/Game_Direct.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The global is read at the call, so a change of scale reaches the next counter that asks for it.
// At a scale of 0.5 a counter needs twice as many steps to reach a mark.
GameValue Slow()
{
    return Game_Global(VAR_slow_speed);
}
// Room y grows downward, so a height above the floor is subtracted. With the bottom at 400,
// Floor(self, 128) gives 272.
GameValue Floor(CInstance* self, double above)
{
    return Game_Var(self, VAR_y_set_bottom) - GameValue(above);
}
// The sprite's unflipped scale of 1 means left. Both tests are exact, so a scale other than 1 or
// -1 is neither left nor right, and the paired ifs in the attacks then leave the target x
// unchanged.
bool FacesLeft(CInstance* self)
{
    return Game_Builtin(self, BV_image_xscale) == 1;
}
bool FacesRight(CInstance* self)
{
    return Game_Builtin(self, BV_image_xscale) == -1;
}
// Whether the boss is more than `distance` past the player in the direction it faces (any
// facing other than left counts as right).
bool PastPlayer(CInstance* self, double distance)
{
    // The player's x is read now, not when the attack chose its target, so her movement counts.
    // Facing left with her at 500 and a distance of 128, this turns true once the boss is below
    // 372.
    const GameValue px = Player_X();
    return FacesLeft(self) ? Game_X(self) < px - GameValue(distance)
                           : Game_X(self) > px + GameValue(distance);
}
// Counters persist on the instance between steps and between attacks, so an attack has to pass in
// those it uses. One left out would start the next run of that attack partway through.
void EndAttack(CInstance* self, std::initializer_list<GameVariable> counters)
{
    for (GameVariable counter : counters)
        Game_Var(self, counter) = 0;
    Game_Var(self, VAR_attack_number) = GUN_BETWEEN_ATTACKS;
}
void Shake(CInstance* self, CInstance* other, int strength)
{
    Game_Script(psl_Script_window_shake, self, other, strength);
}

// Hover height and the two stages of each attack's steering.
constexpr double HOVER = 128;

// ---- Attack 00: the strafing run ----

constexpr double RUN_BACK_OFF = 480;
constexpr double RUN_BEYOND = 256;
constexpr double RUN_DIP = 96;
constexpr double RUN_PASSED = 128;
// Lies beyond the 240 limit of the passed check, so the jump cannot repeat, and short of the 250
// mark, which still has to come round to end the firing.
constexpr double RUN_JUMP_TO = 245;
constexpr double RUN_END = 280;
constexpr double RUN_SHOT_EVERY = 4;
constexpr double RUN_NEAR_MUZZLE = 7;
constexpr double RUN_FAR_MUZZLE = 25;
constexpr double RUN_MUZZLE_DOWN = 21;
constexpr int RUN_SOUND = 3;
constexpr int RUN_SHAKE = 2;

// Fires one missile from one of two muzzles and flips attack_00c so that the next shot uses the
// other. EndAttack clears the toggle, so a new run begins with the near muzzle.
void RunMissile(CInstance* self, CInstance* other)
{
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    const double muzzle = Game_Var(self, VAR_attack_00c) == 0 ? RUN_NEAR_MUZZLE : RUN_FAR_MUZZLE;
    // Facing is 1 to the left, so subtracting muzzle times facing puts the shot ahead of the boss:
    // from x 300 the near muzzle is at 293 facing left and 307 facing right. The lower depth draws
    // it in front of the boss.
    const int32_t missile = Game_Make(self, other, Game_X(self) - GameValue(muzzle) * facing,
                                      Game_Y(self) + GameValue(RUN_MUZZLE_DOWN),
                                      Game_Builtin(self, BV_depth) - GameValue(1), OBJ_QVenemy_0_61);
    Game_SetBuiltinOn(missile, BV_image_xscale, facing);
    Game_Sound(self, other, RUN_SOUND);
    Shake(self, other, RUN_SHAKE);
    GameValue& toggle = Game_Var(self, VAR_attack_00c);
    toggle += 1;
    // The toggle runs 0, 1, 0, 1, giving offsets of 7, 25, 7, 25.
    if (toggle >= 2) toggle = 0;
}

// ---- Attack 01: the ground dash ----

constexpr double DASH_STOP = 60;
constexpr double DASH_ABOVE_FLOOR = 48;
// Added to the base y once a step without the time scale, unlike the dash speed, which is scaled
// both when it changes and when it moves the boss.
constexpr double DASH_DROP_SPEED = 10;
constexpr double DASH_TOP_SPEED = 10;
// At a scale of 1, gaining 0.2 a step takes about 50 steps to reach the top speed of 10, and
// braking at 0.5 takes about 20 to lose it.
constexpr double DASH_ACCEL = 0.2;
constexpr double DASH_BRAKE = 0.5;
constexpr double DASH_CHECKS_FROM = 100;
constexpr double DASH_CHECKS_TO = 290;
// Sits between the end of the checks at 290 and the brake at 300, so the boss still dashes for 5
// more counts after passing the player or reaching the wall.
constexpr double DASH_EARLY_END = 295;
constexpr double DASH_BRAKE_AT = 300;
constexpr double DASH_PASSED = 128;
constexpr double DASH_WALL_INSET = 32;
constexpr double DASH_RISE_BESIDE = 256;
constexpr double DASH_MINE_RANGE = 256;
constexpr double DASH_MINE_CLEAR = 16;
// The mines' due counts, in the order they are dropped.
constexpr double DASH_MINE_DUE[] = {10, 30, 40};
constexpr int DASH_SHAKE = 5;
constexpr int DASH_LAND_SOUNDS[] = {16, 60};
constexpr int DASH_BRAKE_END_SOUND = 41;
constexpr int DASH_MINE_SOUND = 37;
// GameMaker's value for no instance, which the collision test returns when the circle is empty.
constexpr int NOONE = -4;

// Runs once a step late in the dash. attack_01d is the time spent near or past the player, and
// attack_01e is the index of the next mine, so the three drop in order and stop when the index
// reaches 3.
void DashMines(CInstance* self, CInstance* other)
{
    const GameValue px = Player_X();
    const GameValue x = Game_X(self);
    // True from 256 short of the player and everywhere beyond her. Facing left with her at 500,
    // counting starts once x is below 756.
    const bool counting =
        FacesLeft(self) ? x < px + GameValue(DASH_MINE_RANGE) : x > px - GameValue(DASH_MINE_RANGE);
    if (counting) Game_Var(self, VAR_attack_01d) += Slow();
    // Adds back the height at which the landed base point is held, so the mine is placed on the
    // floor line and not at the boss's middle.
    const GameValue y = Game_Y(self) + GameValue(DASH_ABOVE_FLOOR);
    for (int i = 0; i < static_cast<int>(std::size(DASH_MINE_DUE)); ++i)
    {
        if (!(Game_Var(self, VAR_attack_01e) == i && Game_Var(self, VAR_attack_01d) >= DASH_MINE_DUE[i]))
            continue;
        // A mine already within 16 of the spot blocks the drop. The index stays as it is, so the
        // same mine is tried again next step, while attack_01d goes on counting.
        if (Game_CollisionCircle(self, other, x, y, DASH_MINE_CLEAR, Game_Object(OBJ_QVenemy_0_62), false,
                                 false) != NOONE)
            continue;
        Game_Var(self, VAR_attack_01e) += 1;
        Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) + GameValue(1), OBJ_QVenemy_0_62);
        Game_Sound(self, other, DASH_MINE_SOUND);
    }
}

// ---- Attack 02: the homing missiles ----

constexpr double HOMING_BACK_OFF = 480;
constexpr double HOMING_HIGH = 192;
constexpr double HOMING_BEYOND = 256;
constexpr double HOMING_LAUNCHES[] = {100, 120, 130};
// The check uses a strict comparison with this value, which is also the last launch mark, so an
// early finish cannot cut off the third missile.
constexpr double HOMING_CHECKS_FROM = 130;
constexpr double HOMING_CHECKS_TO = 240;
constexpr double HOMING_PASSED = 128;
constexpr double HOMING_BACK_AT = 245;
constexpr double HOMING_BACK_BESIDE = 240;
constexpr double HOMING_END = 260;
constexpr double HOMING_MUZZLE_X = 24;
constexpr double HOMING_MUZZLE_UP = 20;
constexpr double HOMING_UP = 180;
constexpr int HOMING_SOUND = 3;

// The offset is added with the facing, the opposite sign to RunMissile, so the launch point is
// behind the boss: 24 to the right when it faces left. The higher depth draws the missile behind
// it.
void HomingMissile(CInstance* self, CInstance* other)
{
    const int32_t missile = Game_Make(
        self, other, Game_X(self) + GameValue(HOMING_MUZZLE_X) * Game_Builtin(self, BV_image_xscale),
        Game_Y(self) - GameValue(HOMING_MUZZLE_UP), Game_Builtin(self, BV_depth) + GameValue(2),
        OBJ_QVenemy_0_63);
    Game_SetVarOn(missile, VAR_set_dir, HOMING_UP);
    // The missile gets its own copy of the boss's floor height under the same variable name.
    Game_SetVarOn(missile, VAR_y_set_bottom, Game_Var(self, VAR_y_set_bottom));
    Game_Sound(self, other, HOMING_SOUND);
}

// ---- Attack 03: the bits' volleys ----

constexpr double VOLLEY_BESIDE = 256;
constexpr double VOLLEY_HIGH = 160;
constexpr double VOLLEY_LOW_AT = 80;
constexpr double VOLLEY_LOW_BEYOND = 320;
constexpr double VOLLEY_LOW = 48;
// With a scale of 1 the timer gains 1 on counts 80 to 259, which is 180 steps and so 12 volleys,
// the first at 94 and the last at 259.
constexpr double VOLLEY_FROM = 80;
constexpr double VOLLEY_TO = 260;
constexpr double VOLLEY_EVERY = 15;
constexpr double VOLLEY_SWING_AT = 120;
constexpr double VOLLEY_RISE_AT = 175;
constexpr double VOLLEY_RISE_BEYOND = 128;
constexpr double VOLLEY_RISE = 192;
constexpr double VOLLEY_SWING_BACK_AT = 170;
// Equal to VOLLEY_TO, whose test is strict, so the volleys have stopped by the time the boss is
// free to turn.
constexpr double VOLLEY_DONE_AT = 260;
constexpr double VOLLEY_END = 270;
constexpr int VOLLEY_LINE_PURPLE = 8388736;
// GameMaker keeps red in the low byte of a colour, so 255 alone is full red.
constexpr int VOLLEY_LINE_RED = 255;
constexpr double VOLLEY_LINE_HALF = 0.5;
constexpr int VOLLEY_RING_RED = 175, VOLLEY_RING_GREEN = 95, VOLLEY_RING_BLUE = 255;
constexpr int VOLLEY_SOUND = 15;

// Sets the variable on the right bit, then on the left one.
void OnBits(CInstance* self, GameVariable var, const GameValue& value)
{
    Game_SetVarOn(Game_Target(Game_Var(self, VAR_right_bit)), var, value);
    Game_SetVarOn(Game_Target(Game_Var(self, VAR_left_bit)), var, value);
}
void BitLines(CInstance* self, int colour, double alpha)
{
    OnBits(self, VAR_juko_color, colour);
    OnBits(self, VAR_juko_alpha, alpha);
}

// Fires one shot from each bit at the point the bit keeps in juko_px and juko_py, with a tinted
// ring over each. The points are read before anything is created, so shot and ring share the same
// position.
void Volley(CInstance* self, CInstance* other)
{
    const bool left = FacesLeft(self);
    // The shot leaves at a right angle to the bit's own angle, mirrored by facing. A bit at angle
    // 0 gives -90 facing left and 90 facing right, so swinging the bits sweeps the volley.
    const GameValue turn = left ? -90 : 90;
    // Lower depth is nearer the viewer. Facing left, the right bit's shot goes one in front of its
    // bit and the left bit's shot one behind; facing right swaps the two.
    const GameValue nearer = left ? -1 : 1;
    const int32_t rightBit = Game_Target(Game_Var(self, VAR_right_bit));
    const int32_t leftBit = Game_Target(Game_Var(self, VAR_left_bit));
    const GameValue rx = Game_VarOf(rightBit, VAR_juko_px), ry = Game_VarOf(rightBit, VAR_juko_py);
    const GameValue lx = Game_VarOf(leftBit, VAR_juko_px), ly = Game_VarOf(leftBit, VAR_juko_py);
    const int32_t first =
        Game_Make(self, other, rx, ry, Game_BuiltinOf(rightBit, BV_depth) + nearer, OBJ_QVenemy_0_65);
    Game_SetVarOn(first, VAR_set_dir, Game_VarOf(rightBit, VAR_angle) + turn);
    Game_SetVarOn(first, VAR_y_set_bottom, Game_Var(self, VAR_y_set_bottom));
    const int32_t second =
        Game_Make(self, other, lx, ly, Game_BuiltinOf(leftBit, BV_depth) - nearer, OBJ_QVenemy_0_65);
    Game_SetVarOn(second, VAR_set_dir, Game_VarOf(leftBit, VAR_angle) + turn);
    Game_SetVarOn(second, VAR_y_set_bottom, Game_Var(self, VAR_y_set_bottom));
    const int32_t firstRing = Game_Make(self, other, rx, ry, 0, OBJ_white_ring);
    Game_SetVarOn(
        firstRing, VAR_color,
        Game_Call(self, other, FN_make_colour_rgb, VOLLEY_RING_RED, VOLLEY_RING_GREEN, VOLLEY_RING_BLUE));
    const int32_t secondRing = Game_Make(self, other, lx, ly, 0, OBJ_white_ring);
    Game_SetVarOn(
        secondRing, VAR_color,
        Game_Call(self, other, FN_make_colour_rgb, VOLLEY_RING_RED, VOLLEY_RING_GREEN, VOLLEY_RING_BLUE));
    Game_Sound(self, other, VOLLEY_SOUND);
}

// ---- Attack 04: the drones ----

constexpr double DRONE_CROSS_AT = 30;
constexpr double DRONE_CROSS = 64;
constexpr double DRONE_CROSS_HIGH = 160;
constexpr double DRONE_RELEASES[] = {50, 70, 90};
constexpr double DRONE_OUT_AT = 90;
constexpr double DRONE_OUT = 192;
constexpr double DRONE_BACK_AT = 230;
constexpr double DRONE_BACK = 192;
constexpr double DRONE_BACK_HIGH = 192;
constexpr double DRONE_CHECKS_FROM = 90;
// The end of the no-drones check and also the count it jumps to, which leaves 30 counts before the
// attack ends at 300.
constexpr double DRONE_CHECKS_TO = 270;
constexpr double DRONE_END = 300;
constexpr int DRONE_DEPTH_BEHIND = 5;
constexpr int DRONE_SOUND = 58;

// The point `distance` beside the player on her other side from the boss.
GameValue OtherSide(CInstance* self, double distance)
{
    const GameValue px = Player_X();
    // With the player at 500 and the boss at 400, a distance of 64 gives 564. A boss exactly level
    // with her counts as being on her left.
    return Game_X(self) <= px ? px + GameValue(distance) : px - GameValue(distance);
}

// ---- Attack 05: off screen and the flyer ----

constexpr double AWAY_BESIDE = 256;
constexpr double AWAY_STOP_AT = 50;
constexpr double AWAY_HALT_AT = 60;
constexpr double AWAY_DASH_TO = 200;
constexpr double AWAY_TOP_SPEED = 15;
constexpr double AWAY_ACCEL = 0.2;
constexpr double AWAY_LEAN = 2;
constexpr double AWAY_FLYER_AT = 200;
constexpr double AWAY_JUMP_AT = 280;
constexpr double AWAY_RETURN_AT = 420;
constexpr double AWAY_RETURN_BESIDE = 64;
constexpr double AWAY_END = 450;
// Half of VIEW_WIDTH; attack 05 adds it to the view's left edge to decide which half the boss is
// in, so the two must change together.
constexpr double VIEW_MIDDLE = 320;
constexpr double VIEW_WIDTH = 640;
constexpr double AWAY_FLYER_OUTSIDE = 48;
constexpr double AWAY_FLYER_DOWN = 180;
constexpr int AWAY_FLYER_DEPTH = 630;
constexpr double AWAY_JUMP_OUTSIDE = 96;
constexpr int AWAY_STOP_SOUND = 41;
constexpr int AWAY_FLYER_SOUND = 47;
} // namespace

// Backs off, winds up, then flies past the player while missiles stream out. The missiles follow
// the sprite state and not the counter, so the run's length and its firing time are set
// separately.
void GunBoss_Attack00(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_00a) += Slow();
    const GameValue px = Player_X();
    if (GunBoss_At(self, other, VAR_attack_00a, 1))
    {
        Game_Var(self, VAR_move_dis_x) = GunBoss_OwnSide(self, RUN_BACK_OFF);
        Game_Var(self, VAR_move_dis_y) = Floor(self, HOVER);
        // Facing is held for the whole run because the beyond-the-player target and PastPlayer
        // both depend on it. If the boss turned on crossing her, the passed check would look the
        // wrong way.
        Game_Var(self, VAR_free_dir) = 0;
    }
    if (GunBoss_At(self, other, VAR_attack_00a, 60)) Game_Var(self, VAR_sprite_anim) = GUN_SPRITE_WIND_UP;
    if (GunBoss_At(self, other, VAR_attack_00a, 90))
    {
        // The target is fixed once at count 90 and does not follow the player. With her at 500 a
        // left-facing boss heads for 244, well beyond the 372 at which the passed check fires if
        // she stays put.
        if (FacesLeft(self)) Game_Var(self, VAR_move_dis_x) = px - GameValue(RUN_BEYOND);
        if (FacesRight(self)) Game_Var(self, VAR_move_dis_x) = px + GameValue(RUN_BEYOND);
        Game_Var(self, VAR_move_dis_y) = Floor(self, RUN_DIP);
    }
    if (GunBoss_At(self, other, VAR_attack_00a, 120)) Game_Var(self, VAR_move_dis_y) = Floor(self, HOVER);
    GameValue& count = Game_Var(self, VAR_attack_00a);
    // count refers to the stored counter, so this assignment is what the later marks and the end
    // test see. The jump to 245 cuts short the flight once the boss is clear of the player.
    if (count > 120 && count < 240 && PastPlayer(self, RUN_PASSED)) count = RUN_JUMP_TO;
    if (GunBoss_At(self, other, VAR_attack_00a, 250))
    {
        Game_Var(self, VAR_sprite_anim) = GUN_SPRITE_FIRE_END;
        Game_Var(self, VAR_free_dir) = 1;
    }
    if (Game_Var(self, VAR_sprite_anim) == GUN_SPRITE_FIRING)
    {
        GameValue& timer = Game_Var(self, VAR_attack_00b);
        timer += Slow();
        if (timer >= RUN_SHOT_EVERY)
        {
            // The timer restarts from zero and drops any excess, so shots are at least 4 counts
            // apart.
            timer = 0;
            RunMissile(self, other);
        }
    }
    if (Game_Var(self, VAR_attack_00a) >= RUN_END)
        EndAttack(self, {VAR_attack_00a, VAR_attack_00b, VAR_attack_00c});
}

// A chain of sprite states drives this attack alongside the counter: landing, dash, brake, recover
// and idle. It has no fixed length, since it ends only when the sprite is back to idle after count
// 300.
void GunBoss_Attack01(CInstance* self, CInstance* other)
{
    const GameValue slow = Slow();
    Game_Var(self, VAR_attack_01a) += slow;
    if (GunBoss_At(self, other, VAR_attack_01a, DASH_STOP))
    {
        Game_Var(self, VAR_attack_01b) = 1;
        Game_Var(self, VAR_free_dir) = 0;
        // Free movement is switched off and the leftover velocity cleared, because from here the
        // code moves the base point itself and the two would add up.
        Game_Var(self, VAR_free_move) = 0;
        Game_Var(self, VAR_move_x) = 0;
        Game_Var(self, VAR_move_y) = 0;
    }
    if (Game_Var(self, VAR_attack_01b))
    {
        Game_Var(self, VAR_huwahuwa_mode) = 0;
        GameValue& y = Game_Var(self, VAR_temp_y);
        // The fall can overshoot by less than one step of 10, and the next step snaps it to the
        // exact height. For a landing height of 352, a start at 277 reaches 357 and is then set
        // back to 352.
        if (y < Floor(self, DASH_ABOVE_FLOOR))
            y += DASH_DROP_SPEED;
        else
        {
            y = Floor(self, DASH_ABOVE_FLOOR);
            Game_Var(self, VAR_attack_01b) = 0;
            Game_Var(self, VAR_sprite_anim) = GUN_SPRITE_LANDING;
            Shake(self, other, DASH_SHAKE);
            for (int sound : DASH_LAND_SOUNDS)
                Game_Sound(self, other, sound);
        }
    }
    GameValue& speed = Game_Var(self, VAR_attack_01c);
    if (Game_Var(self, VAR_sprite_anim) == GUN_SPRITE_DASH)
    {
        if (speed < DASH_TOP_SPEED) speed += GameValue(DASH_ACCEL) * slow;
        // attack_01f records that the looping sound has begun; without it a new loop would start
        // on each step of the dash.
        if (!Game_Var(self, VAR_attack_01f))
        {
            Game_Call(self, other, FN_audio_play_sound, GUN_LOOP_SOUND, GAME_SOUND_PRIORITY, true);
            Game_Var(self, VAR_attack_01f) = 1;
        }
    }
    GameValue& count = Game_Var(self, VAR_attack_01a);
    // The window opens after count 100 and closes before 290. Reaching the wall counts like
    // passing the player, so the boss does not keep pushing against the limit until the brake
    // mark.
    if (count > DASH_CHECKS_FROM && count < DASH_CHECKS_TO)
    {
        const GameValue x = Game_X(self);
        const bool atWall = FacesLeft(self)
                                ? x <= Game_Var(self, VAR_x_set_left) + GameValue(DASH_WALL_INSET)
                                : x >= Game_Var(self, VAR_x_set_right) - GameValue(DASH_WALL_INSET);
        if (PastPlayer(self, DASH_PASSED) || atWall) count = DASH_EARLY_END;
    }
    GameValue& sprite = Game_Var(self, VAR_sprite_anim);
    if (Game_Var(self, VAR_attack_01a) >= DASH_BRAKE_AT)
    {
        if (sprite == GUN_SPRITE_DASH) sprite = GUN_SPRITE_BRAKE;
        Game_Call(self, other, FN_audio_stop_sound, GUN_LOOP_SOUND);
    }
    if (sprite == GUN_SPRITE_BRAKE)
    {
        // The last subtraction may leave the speed slightly below zero for a step. The next step
        // sets it to exactly 0 and moves on to the recovery sprite.
        if (speed > 0)
            speed -= GameValue(DASH_BRAKE) * slow;
        else
        {
            speed = 0;
            sprite = GUN_SPRITE_RECOVER;
            Game_Sound(self, other, DASH_BRAKE_END_SOUND);
        }
    }
    if (Game_Var(self, VAR_attack_01a) > DASH_BRAKE_AT)
    {
        // A sprite still in some other state, such as landing when no dash has begun, is pushed to
        // recovery here, so that the wait for idle below is not left hanging on it.
        if (sprite != GUN_SPRITE_IDLE && sprite != GUN_SPRITE_RECOVER && sprite != GUN_SPRITE_TURN &&
            sprite != GUN_SPRITE_BRAKE)
            sprite = GUN_SPRITE_RECOVER;
        if (sprite == GUN_SPRITE_IDLE)
        {
            // Hands control back to the normal steering: facing, hovering and free movement return
            // together, with a target at hover height, before the counters are cleared.
            Game_Var(self, VAR_free_dir) = 1;
            Game_Var(self, VAR_huwahuwa_mode) = 1;
            Game_Var(self, VAR_move_dis_y) = Floor(self, HOVER);
            Game_Var(self, VAR_free_move) = 1;
            Game_Var(self, VAR_move_dis_x) = GunBoss_OwnSide(self, DASH_RISE_BESIDE);
            EndAttack(self, {VAR_attack_01a, VAR_attack_01b, VAR_attack_01c, VAR_attack_01d, VAR_attack_01e,
                             VAR_attack_01f});
        }
    }
    // If EndAttack has just run, speed and counter are already zero, so this step adds no movement
    // and the mine test at the end fails.
    GameValue& baseX = Game_Var(self, VAR_temp_x);
    if (FacesLeft(self))
        baseX -= Game_Var(self, VAR_attack_01c) * slow;
    else
        baseX += Game_Var(self, VAR_attack_01c) * slow;
    // Keeps the base point 32 inside both limits, the same inset that the wall check uses.
    const GameValue low = Game_Var(self, VAR_x_set_left) + GameValue(DASH_WALL_INSET);
    const GameValue high = Game_Var(self, VAR_x_set_right) - GameValue(DASH_WALL_INSET);
    if (baseX < low) baseX = low;
    if (baseX > high) baseX = high;
    if (Game_Var(self, VAR_attack_01a) > DASH_CHECKS_FROM) DashMines(self, other);
}

// Flies over to the far side of the player while launching three missiles, then returns. Facing is
// locked from count 1 until the return, which keeps PastPlayer valid throughout the crossing.
void GunBoss_Attack02(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_02a) += Slow();
    const GameValue px = Player_X();
    if (GunBoss_At(self, other, VAR_attack_02a, 1))
    {
        Game_Var(self, VAR_move_dis_x) = GunBoss_OwnSide(self, HOMING_BACK_OFF);
        Game_Var(self, VAR_move_dis_y) = Floor(self, HOMING_HIGH);
        Game_Var(self, VAR_free_dir) = 0;
    }
    if (GunBoss_At(self, other, VAR_attack_02a, 90))
    {
        if (FacesLeft(self)) Game_Var(self, VAR_move_dis_x) = px - GameValue(HOMING_BEYOND);
        if (FacesRight(self)) Game_Var(self, VAR_move_dis_x) = px + GameValue(HOMING_BEYOND);
        Game_Var(self, VAR_move_dis_y) = Floor(self, HOVER);
    }
    for (double launch : HOMING_LAUNCHES)
        if (GunBoss_At(self, other, VAR_attack_02a, launch)) HomingMissile(self, other);
    GameValue& count = Game_Var(self, VAR_attack_02a);
    // Lands exactly on the return mark, which is tested next, so the turn back begins in this same
    // step.
    if (count > HOMING_CHECKS_FROM && count < HOMING_CHECKS_TO && PastPlayer(self, HOMING_PASSED))
        count = HOMING_BACK_AT;
    if (GunBoss_At(self, other, VAR_attack_02a, HOMING_BACK_AT))
    {
        Game_Var(self, VAR_move_dis_x) = GunBoss_OwnSide(self, HOMING_BACK_BESIDE);
        Game_Var(self, VAR_free_dir) = 1;
    }
    if (Game_Var(self, VAR_attack_02a) >= HOMING_END) EndAttack(self, {VAR_attack_02a});
}

void GunBoss_Attack03(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_03a) += Slow();
    const GameValue px = Player_X();
    if (GunBoss_At(self, other, VAR_attack_03a, 1))
    {
        Game_Var(self, VAR_move_dis_x) = GunBoss_OwnSide(self, VOLLEY_BESIDE);
        Game_Var(self, VAR_move_dis_y) = Floor(self, VOLLEY_HIGH);
        Game_Var(self, VAR_free_dir) = 0;
        BitLines(self, VOLLEY_LINE_PURPLE, 1);
    }
    if (GunBoss_At(self, other, VAR_attack_03a, VOLLEY_LOW_AT))
    {
        // Unlike the other attacks this sends a left-facing boss to the player's right, the side
        // it fires from: with her at 500 it goes to 820, low over the floor. The crossing comes
        // later, at count 175.
        if (FacesLeft(self)) Game_Var(self, VAR_move_dis_x) = px + GameValue(VOLLEY_LOW_BEYOND);
        if (FacesRight(self)) Game_Var(self, VAR_move_dis_x) = px - GameValue(VOLLEY_LOW_BEYOND);
        Game_Var(self, VAR_move_dis_y) = Floor(self, VOLLEY_LOW);
    }
    if (Game_Var(self, VAR_attack_03a) >= VOLLEY_FROM && Game_Var(self, VAR_attack_03a) < VOLLEY_TO)
    {
        GameValue& timer = Game_Var(self, VAR_attack_03b);
        timer += Slow();
        if (timer >= VOLLEY_EVERY)
        {
            timer = 0;
            Volley(self, other);
        }
    }
    if (GunBoss_At(self, other, VAR_attack_03a, VOLLEY_SWING_AT)) OnBits(self, VAR_angle_on, 1);
    if (GunBoss_At(self, other, VAR_attack_03a, VOLLEY_RISE_AT))
    {
        if (FacesLeft(self)) Game_Var(self, VAR_move_dis_x) = px - GameValue(VOLLEY_RISE_BEYOND);
        if (FacesRight(self)) Game_Var(self, VAR_move_dis_x) = px + GameValue(VOLLEY_RISE_BEYOND);
        Game_Var(self, VAR_move_dis_y) = Floor(self, VOLLEY_RISE);
    }
    if (GunBoss_At(self, other, VAR_attack_03a, VOLLEY_SWING_BACK_AT)) OnBits(self, VAR_angle_on, 0);
    if (GunBoss_At(self, other, VAR_attack_03a, VOLLEY_DONE_AT))
    {
        Game_Var(self, VAR_free_dir) = 1;
        Game_Var(self, VAR_move_dis_y) = Floor(self, HOVER);
    }
    if (Game_Var(self, VAR_attack_03a) >= VOLLEY_END)
    {
        EndAttack(self, {VAR_attack_03a, VAR_attack_03b});
        // Puts the bits' lines back to half-transparent red, undoing the full purple set at count
        // 1.
        BitLines(self, VOLLEY_LINE_RED, VOLLEY_LINE_HALF);
    }
}

// Does not touch the facing switch, so the boss may turn as it crosses. Its targets come from
// which side of the player it is on and not from its facing.
void GunBoss_Attack04(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_04a) += Slow();
    if (GunBoss_At(self, other, VAR_attack_04a, DRONE_CROSS_AT))
    {
        Game_Var(self, VAR_move_dis_x) = OtherSide(self, DRONE_CROSS);
        Game_Var(self, VAR_move_dis_y) = Floor(self, DRONE_CROSS_HIGH);
    }
    for (double release : DRONE_RELEASES)
        if (GunBoss_At(self, other, VAR_attack_04a, release))
        {
            Game_Make(self, other, Game_X(self), Game_Y(self),
                      Game_Builtin(self, BV_depth) + GameValue(DRONE_DEPTH_BEHIND), OBJ_QVenemy_0_66);
            Game_Sound(self, other, DRONE_SOUND);
        }
    if (GunBoss_At(self, other, VAR_attack_04a, DRONE_OUT_AT))
    {
        Game_Var(self, VAR_move_dis_x) = GunBoss_OwnSide(self, DRONE_OUT);
        Game_Var(self, VAR_move_dis_y) = Floor(self, HOVER);
    }
    if (GunBoss_At(self, other, VAR_attack_04a, DRONE_BACK_AT))
    {
        Game_Var(self, VAR_move_dis_x) = OtherSide(self, DRONE_BACK);
        Game_Var(self, VAR_move_dis_y) = Floor(self, DRONE_BACK_HIGH);
    }
    GameValue& count = Game_Var(self, VAR_attack_04a);
    // Must come after the release loop: the window opens on the last release mark, and a drone
    // made in this step has to exist before the test. With no drone left the counter skips ahead,
    // passing over the move at 230 if that is still to come.
    if (count >= DRONE_CHECKS_FROM && count < DRONE_CHECKS_TO && !Game_Exists(self, other, OBJ_QVenemy_0_66))
        count = DRONE_CHECKS_TO;
    if (Game_Var(self, VAR_attack_04a) >= DRONE_END) EndAttack(self, {VAR_attack_04a});
}

void GunBoss_Attack05(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_05a) += Slow();
    if (GunBoss_At(self, other, VAR_attack_05a, 1))
    {
        Game_Var(self, VAR_move_dis_x) = GunBoss_OwnSide(self, AWAY_BESIDE);
        Game_Var(self, VAR_move_dis_y) = Floor(self, HOVER);
        Game_Var(self, VAR_free_dir) = 0;
    }
    if (GunBoss_At(self, other, VAR_attack_05a, AWAY_STOP_AT))
    {
        // Aiming at its own x cancels the remaining sideways travel before free movement is cut at
        // count 60.
        Game_Var(self, VAR_move_dis_x) = Game_X(self);
        // Stays 0 until the end mark sets it back to 1, so leaving the attack by another route
        // would need to restore it too.
        Game_Var(self, VAR_camera_vs) = 0;
        Game_Sound(self, other, AWAY_STOP_SOUND);
    }
    if (GunBoss_At(self, other, VAR_attack_05a, AWAY_HALT_AT))
    {
        Game_Var(self, VAR_free_move) = 0;
        Game_Var(self, VAR_move_x) = 0;
        Game_Var(self, VAR_move_y) = 0;
    }
    if (Game_Var(self, VAR_attack_05a) >= AWAY_HALT_AT && Game_Var(self, VAR_attack_05a) < AWAY_DASH_TO)
    {
        // The dash is not slowed: a slower step only lengthens it.
        GameValue& speed = Game_Var(self, VAR_attack_05b);
        // At a scale of 1 the 140 steps of the dash cover about 1545: 570 while speeding up over
        // 75 steps, then 15 a step. That is more than twice the view's width, and no clamp is
        // applied here.
        if (speed < AWAY_TOP_SPEED) speed += AWAY_ACCEL;
        const GameValue dash = Game_Var(self, VAR_attack_05b);
        if (FacesLeft(self))
        {
            Game_Var(self, VAR_temp_x) -= dash;
            // The lean grows with speed up to about 30 degrees. Positive angles turn
            // counterclockwise, so each facing tips towards its direction of travel.
            Game_SetBuiltin(self, BV_image_angle, GameValue(AWAY_LEAN) * dash);
        }
        else
        {
            Game_Var(self, VAR_temp_x) += dash;
            Game_SetBuiltin(self, BV_image_angle, GameValue(-AWAY_LEAN) * dash);
        }
    }
    const int32_t gauge = Game_Object(OBJ_gauge);
    if (GunBoss_At(self, other, VAR_attack_05a, AWAY_FLYER_AT))
    {
        const GameValue left = Game_VarOf(gauge, VAR_xx), top = Game_VarOf(gauge, VAR_yy);
        // The flyer enters from the side where the boss left. With the view's left edge at 1000
        // and the boss at 900, it starts at 952 with a scale of 1.
        const bool fromLeft = Game_X(self) < left + GameValue(VIEW_MIDDLE);
        const GameValue fx = fromLeft ? left - GameValue(AWAY_FLYER_OUTSIDE)
                                      : left + GameValue(VIEW_WIDTH) + GameValue(AWAY_FLYER_OUTSIDE);
        const int32_t flyer =
            Game_Make(self, other, fx, top + GameValue(AWAY_FLYER_DOWN), AWAY_FLYER_DEPTH, OBJ_tesvi_away_ob);
        Game_SetBuiltinOn(flyer, BV_image_xscale, fromLeft ? 1 : -1);
        Game_Sound(self, other, AWAY_FLYER_SOUND);
    }
    if (GunBoss_At(self, other, VAR_attack_05a, AWAY_JUMP_AT))
    {
        const GameValue left = Game_VarOf(gauge, VAR_xx);
        // Moves the hidden boss to the opposite side, 96 outside the view: in the same example
        // from 900 to 1736. Free movement is still off, so it waits there until the return mark at
        // 420.
        Game_Var(self, VAR_temp_x) = Game_X(self) < left + GameValue(VIEW_MIDDLE)
                                         ? left + GameValue(VIEW_WIDTH) + GameValue(AWAY_JUMP_OUTSIDE)
                                         : left - GameValue(AWAY_JUMP_OUTSIDE);
        OnBits(self, VAR_juko_alpha, 0);
    }
    if (GunBoss_At(self, other, VAR_attack_05a, AWAY_RETURN_AT))
    {
        Game_Var(self, VAR_move_dis_x) = GunBoss_OwnSide(self, AWAY_RETURN_BESIDE);
        Game_Var(self, VAR_free_dir) = 1;
        Game_Var(self, VAR_free_move) = 1;
        OnBits(self, VAR_juko_alpha, VOLLEY_LINE_HALF);
        // The dash stops updating the angle at count 200, so the lean stays on the sprite until it
        // is cleared here.
        Game_SetBuiltin(self, BV_image_angle, 0);
    }
    if (GunBoss_At(self, other, VAR_attack_05a, AWAY_END))
    {
        Game_Var(self, VAR_camera_vs) = 1;
        EndAttack(self, {VAR_attack_05a, VAR_attack_05b});
    }
}
