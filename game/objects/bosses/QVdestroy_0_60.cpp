// The defeat of boss 0_60, the first fight of the stage-4 arena: the shared explosion chain,
// big explosion and pause; then the burning wreck falls along an arc to a point 256 pixels
// beside the player, swinging as it goes, and crashes. The shopkeeper's stage-4 actor is put
// beside it, her first dialogue opens, she transforms, her second dialogue opens with the event
// track, and when it ends the wreck is destroyed: the actor takes three poses while the wreck
// floats up shaking and bursts into 30 gems. Twenty steps after the conversation is over the
// next boss enters at the actor's place. Once the second fight has been reached (story progress
// 6) the title, the dialogues and the destruction are left out and the wreck stays where it
// crashed, smoking. The object never closes the fight itself: it stays until its room ends.
// It flags the arena's throne at steps 15 and 20, keeps 96 pixels inside the arena and holds
// its depth at 449.
#include "game/shapes/DefeatSequence.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/PlayerPosition.h"
#include "game/shapes/Travel.h"

namespace
{
// Destroy60Aim averages the left and right bounds to find the middle. With 672 and 1888 the middle
// is 1280.
constexpr DefeatArena DESTROY60_ARENA = {672, 1888, 1408};
constexpr const char* DESTROY60_TITLE = "#t44";
constexpr const char* DESTROY60_FIRST = "#s45";
constexpr const char* DESTROY60_SECOND = "#s46";
constexpr const char* DESTROY60_ACHIEVEMENT = "morvane_07";
constexpr const char* DESTROY60_EVENT_TRACK = "ivent06";
// The story progress of the arena's second fight: everything said here has been seen.
constexpr int DESTROY60_SECOND_FIGHT = 6;
// Reapplied at the end of each step that passes the gate. Pieces made relative to the wreck's
// depth are sorted around this value, and lower depths are drawn in front.
constexpr int DESTROY60_DEPTH = 449;

// The sprite doubles as the wreck's state. Destroy60Turn reacts only to the air and turn sprites,
// so switching to the crashed one also ends the turning.
constexpr int DESTROY60_AIR = 827, DESTROY60_TURN = 828, DESTROY60_CRASHED = 490;
// The flame puffs: one every 5 steps; grey smoke (sprite 220) once the wreck only smokes.
constexpr int DESTROY60_SMOKE_SPRITE = 220, DESTROY60_FLAME_SPRITE = 466;
constexpr int DESTROY60_GREY = 8421504;
constexpr double DESTROY60_PUFF_X = 32, DESTROY60_SMOKE_X = 24, DESTROY60_PUFF_Y = 16;
constexpr double DESTROY60_SMALL_PUFF = 0.5;
// The fall: 180 steps along the arc, a light shake every 4 steps, 256 pixels beside the player.
constexpr double DESTROY60_BESIDE = 256;
constexpr double DESTROY60_ARC_STEP = 0.5, DESTROY60_ARC_END = 90;
constexpr double DESTROY60_ARC_LIFT = 192, DESTROY60_SWING = 32, DESTROY60_FLOAT_ABOVE = 48;
constexpr int DESTROY60_FALL_SHAKE_EVERY = 4;
constexpr int DESTROY60_FALL_SHAKE = 2, DESTROY60_CRASH_SHAKE = 15;
// The crash: the big explosion, two sounds, ten fragments and two large ones.
constexpr int DESTROY60_CRASH_SOUND_A = 16, DESTROY60_CRASH_SOUND_B = 60;
constexpr int DESTROY60_FRAGMENTS = 10;
// A piece's depth is the wreck's depth - 70 + 10 times its speed. With the wreck at 449, speed 3
// gives 409 and speed 7 gives 449, so slower pieces are drawn further in front.
constexpr double DESTROY60_FRAGMENT_BEHIND = 70, DESTROY60_FRAGMENT_DEPTH_PER_SPEED = 10;

// After the crash.
constexpr int DESTROY60_ACTOR_STEP = 10, DESTROY60_TALK_STEP = 120;
constexpr double DESTROY60_ACTOR_BESIDE = 48, DESTROY60_ACTOR_BELOW = 16;
constexpr int DESTROY60_ACTOR_SOUND = 49;
constexpr int DESTROY60_NEXT_BOSS_AFTER = 20;

// The destruction, by its own step count.
constexpr int DESTROY60_POSE_A = 559, DESTROY60_POSE_B = 560, DESTROY60_POSE_C = 561;
// These steps count from the end of the second dialogue and have to stay in rising order. The
// shakes run strictly between the float step and 150, and moving the burst also changes how high
// the wreck has climbed when it bursts.
constexpr int DESTROY60_POSE_B_STEP = 60, DESTROY60_FLOAT_STEP = 95, DESTROY60_SHAKES_UNTIL = 150;
constexpr int DESTROY60_POSE_C_STEP = 190, DESTROY60_BURST_STEP = 200, DESTROY60_OVER_STEP = 260;
// The speed would take 150 steps to rise from -1.5 to 0. The burst comes after 106 of them, at
// about -0.44, so the wreck is still climbing, roughly 102 pixels above its resting place.
constexpr double DESTROY60_FLOAT_SPEED = -1.5, DESTROY60_FLOAT_SLOWING = 0.01;
constexpr double DESTROY60_WOBBLE = 2, DESTROY60_WOBBLE_FADE = 0.01, DESTROY60_TILT = 0.25;
constexpr int DESTROY60_FLOAT_SOUND = 155, DESTROY60_FLOAT_SHAKE = 1;
constexpr int DESTROY60_GEMS = 30;
// The random number is floored, so an upper limit of 6.99 gives whole kinds from 0 to 6 and keeps
// 7 out.
constexpr double DESTROY60_GEM_SPREAD = 32, DESTROY60_GEM_KINDS = 6.99;
constexpr int DESTROY60_WHITE = 16777215;

// A random starting phase for the wobble. It needs a call at run time, so the table below holds
// this function in place of a number.
GameValue Destroy60Phase(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 0, 1000);
}

// The wobble's phase is random but its span starts at 0, so the wreck is drawn exactly at its
// position until the float raises the span. The latches (robo_des, hensin_end, kaiwa_end,
// fire_off) must start at 0, or their part of the scene would begin early or be skipped.
const GameStartValue DESTROY60_START_VALUES[] = {
    {VAR_ivent00, 0},
    {VAR_ivent01, 0},
    {VAR_ivent02, 0},
    {VAR_fire_count, 0},
    {VAR_fall_count, 0},
    {VAR_fall_rot, 0},
    {VAR_landing_x, 0},
    {VAR_start_x, 0},
    {VAR_start_y, 0},
    {VAR_shake_count, 0},
    {VAR_kemuri, 0},
    {VAR_fire_off, 0},
    {VAR_hensin_end, 0},
    {VAR_kaiwa_end, 0},
    {VAR_kaiwa_end_count, 0},
    {VAR_not_fighting, 0},
    {VAR_robo_des, 0},
    {VAR_robo_des_count, 0},
    {VAR_robo_des_end, 0},
    {VAR_huyu, 0},
    {VAR_huyu_span, 0},
    {VAR_huyu_shake, 0},
    {VAR_huwahuwa_round, 1000},
    {VAR_dir, 1},
    {VAR_last_dir, 1},
    {VAR_huyu_rot, 0, GameStartKind::Computed, Destroy60Phase},
};

GameValue Destroy60Random(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}
bool Destroy60SecondFight()
{
    // Only the exact value 6 counts. The global is read afresh at each call and not remembered, so
    // the title, the dialogues and the destruction agree only while it keeps its value during the
    // whole defeat.
    return Game_Global(VAR_notsave) == GameValue(DESTROY60_SECOND_FIGHT);
}
int32_t Destroy60Actor()
{
    return Game_Object(OBJ_tesvi_stage04_ivent);
}

int32_t Destroy60Puff(CInstance* self, CInstance* other, double spreadX, const GameValue& depth)
{
    // The offsets are drawn into locals so that x is always drawn before y. As arguments of one
    // call their order would be up to the compiler.
    const GameValue dx = Destroy60Random(self, other, -spreadX, spreadX);
    const GameValue dy = Destroy60Random(self, other, -DESTROY60_PUFF_Y, DESTROY60_PUFF_Y);
    return Game_Make(self, other, Game_X(self) + dx, Game_Y(self) + dy, depth, OBJ_tesvi_des_fire_A);
}
void Destroy60Smoke(int32_t puff)
{
    // Applied to a puff that has just been made, so flames and smoke share one object and differ
    // by sprite and tint.
    Game_SetBuiltinOn(puff, BV_sprite_index, DESTROY60_SMOKE_SPRITE);
    Game_SetBuiltinOn(puff, BV_image_blend, DESTROY60_GREY);
}

// A puff every 5 steps, and the request of the burning sound every 10 until the crash.
void Destroy60Burn(CInstance* self, CInstance* other)
{
    const GameValue depth = Game_Builtin(self, BV_depth);
    const bool smoking = Game_Var(self, VAR_kemuri).Bool();
    // The counter passes 5 and is reset at 10, which gives two puffs per cycle. This first one
    // lies just behind the wreck, at depth + 1, and the second lies in front of it.
    if (Game_Var(self, VAR_fire_count) == GameValue(5) && !Game_Var(self, VAR_fire_off))
    {
        const int32_t puff = Destroy60Puff(self, other, DESTROY60_PUFF_X, depth + 1);
        if (smoking)
            Destroy60Smoke(puff);
        else
        {
            Game_SetBuiltinOn(puff, BV_image_xscale, DESTROY60_SMALL_PUFF);
            Game_SetBuiltinOn(puff, BV_image_yscale, DESTROY60_SMALL_PUFF);
        }
    }
    if (!(Game_Var(self, VAR_fire_count) >= GameValue(10))) return;
    if (!Game_Var(self, VAR_fire_off))
    {
        if (smoking)
            Destroy60Smoke(Destroy60Puff(self, other, DESTROY60_SMOKE_X, depth - 1));
        else
            Game_SetBuiltinOn(Destroy60Puff(self, other, DESTROY60_PUFF_X, 0), BV_sprite_index,
                              DESTROY60_FLAME_SPRITE);
    }
    // The reset stands outside the fire_off test, so the counter keeps cycling after the puffs are
    // switched off.
    Game_Var(self, VAR_fire_count) = 0;
    if (!Game_Var(self, VAR_landing)) Game_RequestSound(VAR_loop_audio_16);
}

// The start of the fall: the landing point 256 pixels beside the player, on the side away from
// the arena's middle, and a virtual press that turns her that way.
void Destroy60Aim(CInstance* self)
{
    // The fall computes each position from this fixed start and not from the last position, so the
    // start must be stored before the first move. That is why the aim takes the whole first step
    // and the arc begins on the second.
    Game_Var(self, VAR_start_x) = Game_X(self);
    Game_Var(self, VAR_start_y) = Game_Y(self);
    const GameValue px = Player_X();
    const int32_t input = Game_Object(OBJ_input_task);
    // With bounds 672 and 1888, a player at 1000 is left of the middle, so the wreck lands at
    // 1256. A player at 1500 gets 1244. A player exactly at 1280 takes the other branch and gets
    // 1024.
    if ((Game_Var(self, VAR_x_set_left) + Game_Var(self, VAR_x_set_right)) / 2 > px)
    {
        Game_Var(self, VAR_landing_x) = px + DESTROY60_BESIDE;
        Game_Var(self, VAR_last_dir) = 1;
        Game_SetVarOn(input, VAR_v_button_right, 1);
    }
    else
    {
        Game_Var(self, VAR_landing_x) = px - DESTROY60_BESIDE;
        Game_Var(self, VAR_last_dir) = -1;
        Game_SetVarOn(input, VAR_v_button_left, 1);
    }
}

void Destroy60Crash(CInstance* self, CInstance* other)
{
    Game_Script(psl_Script_window_shake, self, other, DESTROY60_CRASH_SHAKE);
    // This flag keeps the crash from running again on later steps. It also stops the burning
    // sound's requests and lets Destroy60Scene begin, in this same step.
    Game_Var(self, VAR_landing) = 1;
    Game_SetBuiltin(self, BV_sprite_index, DESTROY60_CRASHED);
    const GameValue x = Game_X(self), y = Game_Y(self);
    Game_SetVarOn(Game_Make(self, other, x, y, 0, OBJ_bomb_maker), VAR_is_big, 1);
    Game_Sound(self, other, DESTROY60_CRASH_SOUND_A);
    Game_Sound(self, other, DESTROY60_CRASH_SOUND_B);
    const GameValue bottom = Game_Var(self, VAR_y_set_bottom);
    // Declared outside the loop because the two large pieces below take their depth from the last
    // small fragment's speed, not from their own.
    GameValue s = 0;
    for (int i = 0; i < DESTROY60_FRAGMENTS; ++i)
    {
        const GameValue a = Destroy60Random(self, other, 0, 360);
        s = Destroy60Random(self, other, 3, 7);
        const int32_t piece = Game_Make(self, other, x, y,
                                        Game_Builtin(self, BV_depth) - DESTROY60_FRAGMENT_BEHIND +
                                            s * DESTROY60_FRAGMENT_DEPTH_PER_SPEED,
                                        OBJ_tesvi_hahen_ob);
        Game_SetVarOn(piece, VAR_set_dir, a);
        Game_SetVarOn(piece, VAR_set_speed, s);
        Game_SetVarOn(piece, VAR_y_set_bottom, bottom);
        Game_SetBuiltinOn(piece, BV_image_angle, Destroy60Random(self, other, 0, 360));
    }
    // The large pieces are mirrored by the wreck's facing: at xscale 1 the directions become -120
    // and -170 and the angle 8, otherwise 120, 170 and -8.
    const bool left = Game_Builtin(self, BV_image_xscale) == GameValue(1);
    const struct
    {
        double dir, speed;
        int frame;
    } large[] = {{120, 5, 1}, {170, 8, 0}};
    for (const auto& piece : large)
    {
        const int32_t made = Game_Make(self, other, x, y,
                                       Game_Builtin(self, BV_depth) - DESTROY60_FRAGMENT_BEHIND +
                                           s * DESTROY60_FRAGMENT_DEPTH_PER_SPEED,
                                       OBJ_tesvi_hahen_ob);
        Game_SetVarOn(made, VAR_set_dir, left ? -piece.dir : piece.dir);
        Game_SetVarOn(made, VAR_set_speed, piece.speed);
        Game_SetVarOn(made, VAR_y_set_bottom, bottom);
        Game_SetVarOn(made, VAR_angle, left ? 8 : -8);
        Game_SetVarOn(made, VAR_set_mode, 1);
        Game_SetBuiltinOn(made, BV_image_index, piece.frame);
    }
}

// Burning and falling along the arc, then resting at the landing point until it floats.
void Destroy60Fall(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_fire_count) += 1;
    Game_Var(self, VAR_fall_count) += 1;
    Destroy60Burn(self, other);
    // Step 1 aims, steps 2 to 181 raise the arc from 0 to 90 by halves, and step 182 crashes. The
    // wreck has already been put on its landing point in step 181, so the explosion and fragments
    // start there.
    const GameValue fallCount = Game_Var(self, VAR_fall_count);
    if (fallCount == GameValue(1)) Destroy60Aim(self);
    if (!(fallCount >= GameValue(2))) return;
    GameValue& arc = Game_Var(self, VAR_fall_rot);
    if (arc < GameValue(DESTROY60_ARC_END))
    {
        arc += DESTROY60_ARC_STEP;
        GameValue& shake = Game_Var(self, VAR_shake_count);
        shake += 1;
        if (shake >= GameValue(DESTROY60_FALL_SHAKE_EVERY))
        {
            shake = 0;
            Game_Script(psl_Script_window_shake, self, other, DESTROY60_FALL_SHAKE);
        }
    }
    else if (!Game_Var(self, VAR_landing))
        Destroy60Crash(self, other);
    Game_Var(self, VAR_huwahuwa_round) += 1;
    // Goes from 0 to 1 as the arc goes from 0 to 90, slowly at first and fastest at the end. At
    // arc 60 it is 0.5: the wreck is halfway across and k is 90, so the lift is at its full 192
    // pixels.
    const GameValue eased = GameValue(1) - Game_Cos360(self, other, Game_Var(self, VAR_fall_rot));
    const GameValue k = eased * 180;
    // Fades the swing in and out. It is 0 at both ends of the arc and held at 1 in between, so the
    // wreck leaves its start without a jump and comes to rest exactly on the landing point.
    GameValue m = Game_Sin360(self, other, k) * 3;
    if (m >= GameValue(1)) m = 1;
    // The position is still written on each step after the crash, with the arc held at 90. Without
    // this test the float in Destroy60Destruction would be pulled back to the ground each step.
    if (!Game_Var(self, VAR_huyu))
    {
        const GameValue round = Game_Var(self, VAR_huwahuwa_round);
        const GameValue startX = Game_Var(self, VAR_start_x), startY = Game_Var(self, VAR_start_y);
        Game_SetBuiltin(self, BV_x,
                        startX + (Game_Var(self, VAR_landing_x) - startX) * eased +
                            Game_Sin360(self, other, round * 2) *
                                (Game_Cos360(self, other, round * 1.5) * DESTROY60_SWING) * m);
        Game_SetBuiltin(self, BV_y,
                        startY + (Game_Var(self, VAR_y_set_bottom) - DESTROY60_FLOAT_ABOVE - startY) * eased -
                            Game_Sin360(self, other, k) * DESTROY60_ARC_LIFT +
                            Game_Cos360(self, other, round * 3) *
                                (Game_Sin360(self, other, round * 2.5) * DESTROY60_SWING) * m);
    }
    // It turns to the landing side, away from it and back, while it flies.
    const GameValue side = Game_Var(self, VAR_last_dir) == GameValue(1) ? 1 : -1;
    // These only request a facing, and Destroy60Turn carries it out. The last request leaves 71
    // steps of flight for the turn, and the facing it ends with decides on which side the actor is
    // placed.
    if (fallCount == GameValue(10)) Game_Var(self, VAR_dir) = side;
    if (fallCount == GameValue(60)) Game_Var(self, VAR_dir) = -side;
    if (fallCount == GameValue(110)) Game_Var(self, VAR_dir) = side;
}

void Destroy60Turn(CInstance* self)
{
    // A new facing is taken up only from the air sprite. One requested during a turn stays in dir
    // and is picked up when that turn has ended.
    if (Game_Builtin(self, BV_sprite_index) == GameValue(DESTROY60_AIR) &&
        Game_Var(self, VAR_dir) != Game_Builtin(self, BV_image_xscale))
    {
        Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
        Game_SetBuiltin(self, BV_sprite_index, DESTROY60_TURN);
    }
    if (Game_Builtin(self, BV_sprite_index) == GameValue(DESTROY60_TURN) &&
        Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        Game_SetBuiltin(self, BV_sprite_index, DESTROY60_AIR);
}

void Destroy60Pose(int sprite)
{
    Game_SetBuiltinOn(Destroy60Actor(), BV_sprite_index, sprite);
    // Restarts the animation, so each pose plays from its first frame.
    Game_SetBuiltinOn(Destroy60Actor(), BV_image_index, 0);
}

// One step of the wreck's destruction: the actor's poses, the float with its shakes, the burst
// into gems, and the end of the conversation.
void Destroy60Destruction(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_robo_des_count);
    count += 1;
    if (count == GameValue(1)) Destroy60Pose(DESTROY60_POSE_A);
    if (count == GameValue(DESTROY60_POSE_B_STEP)) Destroy60Pose(DESTROY60_POSE_B);
    if (count == GameValue(DESTROY60_FLOAT_STEP))
    {
        // From here the height belongs to this function: Destroy60Fall stops writing the position
        // once huyu is set. The float block below already runs in this same step.
        Game_Var(self, VAR_huyu) = 1;
        Game_Var(self, VAR_gravity_C) = DESTROY60_FLOAT_SPEED;
        Game_Var(self, VAR_huyu_span) = DESTROY60_WOBBLE;
        Game_Sound(self, other, DESTROY60_FLOAT_SOUND);
    }
    if (count > GameValue(DESTROY60_FLOAT_STEP) && count < GameValue(DESTROY60_SHAKES_UNTIL))
    {
        // The counter starts at 0 but goes back to -3, so the first shake comes after 4 steps and
        // the others 7 apart: at counts 99, 106, 113 and so on up to 148.
        GameValue& shake = Game_Var(self, VAR_huyu_shake);
        shake += 1;
        if (shake > GameValue(3))
        {
            shake = -3;
            Game_Script(psl_Script_window_shake, self, other, DESTROY60_FLOAT_SHAKE);
        }
    }
    if (Game_Var(self, VAR_huyu))
    {
        GameValue& speed = Game_Var(self, VAR_gravity_C);
        if (speed < GameValue(0)) speed += DESTROY60_FLOAT_SLOWING;
        Game_SetBuiltin(self, BV_y, Game_Y(self) + speed);
        // The tilt follows the height above the resting place, a quarter of a degree per pixel: 0
        // on the ground and about 25 degrees at the burst.
        Game_SetBuiltin(self, BV_image_angle,
                        (Game_Var(self, VAR_y_set_bottom) - DESTROY60_FLOAT_ABOVE - Game_Y(self)) *
                            DESTROY60_TILT);
        Game_Var(self, VAR_huyu_rot) += 1;
        GameValue& span = Game_Var(self, VAR_huyu_span);
        if (span > GameValue(0)) span -= DESTROY60_WOBBLE_FADE;
    }
    if (count == GameValue(DESTROY60_POSE_C_STEP)) Destroy60Pose(DESTROY60_POSE_C);
    if (count == GameValue(DESTROY60_BURST_STEP))
    {
        Game_Script(psl_Script_window_shake, self, other, DESTROY60_CRASH_SHAKE);
        Game_SetVarOn(Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_bomb_maker), VAR_is_big, 1);
        for (int i = 0; i < DESTROY60_GEMS; ++i)
        {
            const GameValue dx = Destroy60Random(self, other, -DESTROY60_GEM_SPREAD, DESTROY60_GEM_SPREAD);
            const GameValue dy = Destroy60Random(self, other, -DESTROY60_GEM_SPREAD, DESTROY60_GEM_SPREAD);
            const int32_t gem =
                Game_Make(self, other, Game_X(self) + dx, Game_Y(self) + dy, 0, OBJ_juel_ending);
            Game_SetVarOn(gem, VAR_angle, Destroy60Random(self, other, 0, 360));
            Game_SetVarOn(
                gem, VAR_juel_number,
                Game_Call(self, other, FN_floor, Destroy60Random(self, other, 0, DESTROY60_GEM_KINDS)));
        }
        // The wreck is hidden, not destroyed, because this object still has to count to the end of
        // the conversation, bring in the next boss and draw the fade. The puffs must be switched
        // off separately, or they would go on rising from an invisible wreck.
        Game_SetBuiltin(self, BV_image_alpha, 0);
        Game_Var(self, VAR_fire_off) = 1;
    }
    if (count == GameValue(DESTROY60_OVER_STEP)) Game_Var(self, VAR_kaiwa_end) = 1;
}

// After the crash: the actor, the dialogues around her transformation, the destruction and the
// next boss.
void Destroy60Scene(CInstance* self, CInstance* other)
{
    // The crash step itself counts as 1, since the scene runs after the fall in the same step.
    Game_Var(self, VAR_landing_count) += 1;
    const GameValue rested = Game_Var(self, VAR_landing_count);
    if (rested == GameValue(DESTROY60_ACTOR_STEP))
    {
        const GameValue xscale = Game_Builtin(self, BV_image_xscale);
        // The actor stands on the player's side. If the aim saw the player at 1000, the wreck
        // rests at 1256 with xscale 1 after its last turn, and the actor appears at 1208.
        const GameValue ax = Game_Call(self, other, FN_round, Game_X(self) - xscale * DESTROY60_ACTOR_BESIDE);
        const GameValue ay = Game_Call(self, other, FN_round, Game_Y(self) + DESTROY60_ACTOR_BELOW);
        const int32_t actor =
            Game_Make(self, other, ax, ay, Game_Builtin(self, BV_depth) - 1, OBJ_tesvi_stage04_ivent);
        Game_SetBuiltinOn(actor, BV_image_xscale, xscale);
        Game_Sound(self, other, DESTROY60_ACTOR_SOUND);
    }
    if (rested == GameValue(DESTROY60_TALK_STEP))
    {
        if (!Destroy60SecondFight())
            Game_Script(psl_Script_message_create, self, other, DESTROY60_FIRST);
        else
            Game_Var(self, VAR_kemuri) = 1;
    }
    // Looked up after the creation above, so the actor can be told to transform in the very step
    // it appears. In the second fight and in bosslash_mode this happens without waiting for a
    // dialogue.
    const bool actorHere = Game_Exists(self, other, OBJ_tesvi_stage04_ivent);
    if ((Game_Script(psl_Script_message_end, self, other, DESTROY60_FIRST) || Destroy60SecondFight() ||
         Game_Var(self, VAR_bosslash_mode)) &&
        actorHere)
        Game_SetVarOn(Destroy60Actor(), VAR_hensin, 1);
    // The actor's own animation flag gives the cue, and hensin_end makes it happen once. The music
    // changes in the second fight too, where only the dialogue is left out.
    if (actorHere && Game_FirstVarOr(OBJ_tesvi_stage04_ivent, VAR_anim_stop0, 0) &&
        !Game_Var(self, VAR_hensin_end))
    {
        if (!Destroy60SecondFight()) Game_Script(psl_Script_message_create, self, other, DESTROY60_SECOND);
        Game_Var(self, VAR_hensin_end) = 1;
        Game_Global(VAR_music_play) = DESTROY60_EVENT_TRACK;
    }
    if (Game_Var(self, VAR_hensin_end))
    {
        // Latched, so the destruction keeps running whatever message_end answers on later steps.
        // In the second fight the conversation counts as over at once.
        if (Game_Script(psl_Script_message_end, self, other, DESTROY60_SECOND))
            Game_Var(self, VAR_robo_des) = 1;
        if (Destroy60SecondFight()) Game_Var(self, VAR_kaiwa_end) = 1;
        if (Game_Var(self, VAR_robo_des)) Destroy60Destruction(self, other);
    }
    if (!Game_Var(self, VAR_kaiwa_end)) return;
    // Counting goes on past 20, so the equality lets the next boss be made only once. The step
    // that sets kaiwa_end counts as 1, so after a destruction the boss appears when robo_des_count
    // is 279.
    Game_Var(self, VAR_kaiwa_end_count) += 1;
    if (Game_Var(self, VAR_kaiwa_end_count) != GameValue(DESTROY60_NEXT_BOSS_AFTER)) return;
    const int32_t actor = Destroy60Actor();
    const int32_t next = Game_Make(self, other, Game_BuiltinOf(actor, BV_x), Game_BuiltinOf(actor, BV_y),
                                   Game_Builtin(self, BV_depth) - 1, OBJ_QVenemy_0_70);
    Game_SetVarOn(next, VAR_appearance, 1);
    Game_SetVarOn(actor, VAR_ostel_on, 1);
}
} // namespace

GAME_PRECREATE_INHERITED(QVdestroy_0_60)

void psl_Object_QVdestroy_0_60_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_Create(self, other, DESTROY60_ARENA, DESTROY60_START_VALUES);
}

void psl_Object_QVdestroy_0_60_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // A closed gate skips the whole step, so the counters here stand still and the scene later
    // goes on from where it stopped.
    if (!Defeat_Gate(self, other)) return;
    Defeat_Count(self);
    // The phases run in the order chain, pause, fall. Drop is tested first, so once it is set the
    // fall runs even if interval is still set. It goes on being called after the crash, because
    // the smoke and the resting position depend on it.
    if (Game_Var(self, VAR_drop))
        Destroy60Fall(self, other);
    else if (Game_Var(self, VAR_interval))
        Defeat_Pause(self, other, -1);
    else
        Defeat_Chain(self, other, DefeatBody::Position, DESTROY60_ACHIEVEMENT);
    Destroy60Turn(self);
    if (Game_Var(self, VAR_landing)) Destroy60Scene(self, other);
    const bool titleShown = !Destroy60SecondFight() && Defeat_TitleShown(self);
    // The caption call must stay on the left of the &&. With the existence test first, a room
    // without the throne object would skip the caption altogether; the same holds for the music
    // fade below.
    if (Defeat_Caption(self, other, DESTROY60_TITLE, titleShown) &&
        Game_Exists(self, other, OBJ_stone_gyokuza_ob))
        Game_SetVarOn(Game_Object(OBJ_stone_gyokuza_ob), VAR_monitor_damage, 1);
    if (Defeat_MusicFade(self) && Game_Exists(self, other, OBJ_stone_gyokuza_ob))
        Game_SetVarOn(Game_Object(OBJ_stone_gyokuza_ob), VAR_monitor, 0);
    Defeat_KeepInside(self);
    Game_SetBuiltin(self, BV_depth, DESTROY60_DEPTH);
}

void psl_Object_QVdestroy_0_60_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue phase = Game_Var(self, VAR_huyu_rot);
    const GameValue span = Game_Var(self, VAR_huyu_span);
    // The wobble is added only while drawing, so the real position, from which the height and the
    // tilt are computed, stays smooth. Each offset is a product of two waves and the span, so it
    // stays within 2 pixels and shrinks as the span fades.
    const GameValue dx = Game_Sin360(self, other, phase * 15) * span * Game_Cos360(self, other, phase * 10);
    const GameValue dy = Game_Cos360(self, other, phase * 20) * span * Game_Sin360(self, other, phase * 15);
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_X(self) + dx, Game_Y(self) + dy,
              Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), DESTROY60_WHITE, Game_Builtin(self, BV_image_alpha));
}

// This is the Draw End event, which GameMaker runs after the normal Draw events, so the fade lies
// over the wreck and the other instances drawn there.
void psl_Object_QVdestroy_0_60_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_DrawFade(self, other);
}
