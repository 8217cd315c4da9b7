// The extra ending's scene: the robot that falls into view trailing fire, turns in flight,
// crashes at its landing point in a large explosion that throws debris, and smokes on; the
// player character who enters beside the wreck, shows a speech balloon and ends the scene; the
// engineer's hovering robot; and the four characters who stand by.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr int ROBO_FLYING = 827;
constexpr int ROBO_TURNING = 828;
constexpr int ROBO_WRECK = 490;
constexpr int ROBO_SMOKE = 220;
constexpr int ROBO_BIG_FIRE = 466;
constexpr int ROBO_GREY = 8421504;
constexpr double ROBO_LANDING_X = 3726;
constexpr double ROBO_FLOOR = 288;
// The flight ends this far above the floor, at y = 288 - 48 = 240, while the debris is given the
// floor itself.
constexpr double ROBO_ABOVE_FLOOR = 48;
// Both the number of steps and an angle: the same progress is fed to a cosine as degrees in
// RoboFly, and the wobble dies out at the end only because this is 90.
constexpr double ROBO_FLIGHT = 90;
constexpr double ROBO_WOBBLE = 16;
constexpr double ROBO_TURN_AT = 50;
constexpr double ROBO_PLAYER_AT = 10;
constexpr double ROBO_SMOKE_AT = 120;
constexpr int ROBO_PIECES = 10;
constexpr double ROBO_PIECES_IN_FRONT = 70;

// A puff of the trail at the robot's place plus a random offset (x drawn before y).
int32_t RoboPuff(CInstance* self, CInstance* other, double spreadX, const GameValue& depth)
{
    // Drawn in a statement of its own, since C++ does not fix the order in which the arguments of
    // one call are evaluated. The instance is returned so that the caller can restyle it.
    const GameValue dx = Game_Call(self, other, FN_random_range, -spreadX, spreadX);
    const GameValue dy = Game_Call(self, other, FN_random_range, -16, 16);
    return Game_Make(self, other, Game_X(self) + dx, Game_Y(self) + dy, depth, OBJ_end_tesvi_des_fire_A);
}

void RoboGreyPuff(int32_t puff)
{
    Game_SetBuiltinOn(puff, BV_sprite_index, ROBO_SMOKE);
    Game_SetBuiltinOn(puff, BV_image_blend, ROBO_GREY);
}

// Two puffs every 10 steps: one behind the robot (small fire or smoke), one in front.
void RoboTrail(CInstance* self, CInstance* other)
{
    const GameValue depth = Game_Builtin(self, BV_depth);
    const bool smoke = Game_Var(self, VAR_kemuri).Bool();
    // A reference, so the reset below writes back to the instance. The step event adds 1 before
    // calling this, so the values tested here run from 1 to 10.
    GameValue& timer = Game_Var(self, VAR_fire_count);
    if (timer == 5)
    {
        // A larger depth is drawn earlier, so depth + 1 puts this puff behind the robot and depth
        // - 1 below puts the smoke in front. The big fire uses the fixed depth 0 instead.
        const int32_t puff = RoboPuff(self, other, 32, depth + 1);
        if (smoke)
            RoboGreyPuff(puff);
        else
        {
            Game_SetBuiltinOn(puff, BV_image_xscale, 0.5);
            Game_SetBuiltinOn(puff, BV_image_yscale, 0.5);
        }
    }
    if (timer >= 10)
    {
        if (smoke)
            RoboGreyPuff(RoboPuff(self, other, 24, depth - 1));
        else
            Game_SetBuiltinOn(RoboPuff(self, other, 32, 0), BV_sprite_index, ROBO_BIG_FIRE);
        timer = 0;
    }
}

// A debris piece from the wreck, in front of it by its depth's speed (`depthSpeed`).
int32_t RoboPiece(CInstance* self, CInstance* other, const GameValue& dir, const GameValue& speed,
                  const GameValue& depthSpeed)
{
    // Slower pieces come out nearer the viewer: speed 3 gives the wreck's depth - 70 + 30 = 40 in
    // front of it, and speed 7 gives - 70 + 70, level with it.
    const int32_t piece =
        Game_Make(self, other, Game_X(self), Game_Y(self),
                  Game_Builtin(self, BV_depth) - ROBO_PIECES_IN_FRONT + GameValue(10) * depthSpeed, OBJ_tesvi_hahen_ob);
    Game_SetVarOn(piece, VAR_set_dir, dir);
    Game_SetVarOn(piece, VAR_set_speed, speed);
    Game_SetVarOn(piece, VAR_y_set_bottom, Game_Var(self, VAR_y_set_bottom));
    return piece;
}

// Runs in the step after the flight's last move, so the robot already stands at its landing point
// and the blast and debris start from there.
void RoboCrash(CInstance* self, CInstance* other)
{
    // RoboFly calls this only while `landing` is unset, so setting it here keeps the crash to a
    // single time.
    Game_Var(self, VAR_landing) = 1;
    // With this sprite neither of the turning tests in the step event matches any longer, so the
    // wreck keeps the facing it crashed with.
    Game_SetBuiltin(self, BV_sprite_index, ROBO_WRECK);
    const int32_t blast = Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_end_bomb_maker);
    Game_SetVarOn(blast, VAR_is_big, 1);
    // Declared outside the loop because the large pieces reuse the last random speed for their
    // depth, while they fly at the speeds of their own.
    GameValue speed = 0;
    for (int i = 0; i < ROBO_PIECES; ++i)
    {
        const GameValue dir = Game_Call(self, other, FN_random_range, 0, 360);
        speed = Game_Call(self, other, FN_random_range, 3, 7);
        const int32_t piece = RoboPiece(self, other, dir, speed, speed);
        Game_SetBuiltinOn(piece, BV_image_angle, Game_Call(self, other, FN_random_range, 0, 360));
    }
    // The two large pieces fly off behind the way the wreck faces, at the last piece's depth.
    const double side = Game_Builtin(self, BV_image_xscale) == 1 ? 1 : -1;
    struct Large
    {
        double dir, speed, frame;
    };
    for (const Large& large : {Large{120, 5, 1}, Large{170, 8, 0}})
    {
        // The sign mirrors the throw with the facing: a wreck with x scale 1 gives directions -120
        // and -170, and one with -1 gives 120 and 170.
        const int32_t piece = RoboPiece(self, other, -side * large.dir, large.speed, speed);
        Game_SetVarOn(piece, VAR_set_mode, 1);
        Game_SetVarOn(piece, VAR_angle, side * 8);
        Game_SetBuiltinOn(piece, BV_image_index, large.frame);
    }
}

// Moves in a straight line from the start to the landing point with a wobble on top. It goes on
// running after the crash, when progress stays at 90 and the wobble is zero, which holds the wreck
// in place.
void RoboFly(CInstance* self, CInstance* other)
{
    GameValue& progress = Game_Var(self, VAR_fall_rot);
    // Progress reaches 90 in one step, which still moves the robot to its landing point; the crash
    // follows in the next step through the other branch.
    if (progress < ROBO_FLIGHT)
        progress += 1;
    else if (!Game_Var(self, VAR_landing).Bool())
        RoboCrash(self, other);
    const GameValue h = (Game_Var(self, VAR_huwahuwa_round) += 1);
    // Fades the wobble in and out. At progress 20 it is 3 * sin(180 * (1 - cos 20)) = 0.57, at 30
    // it would be 1.2 and is capped to 1, at 85 it is down to 0.81, and at 90 it is 3 * sin 180 =
    // 0, so the robot arrives exactly on its mark.
    GameValue envelope =
        GameValue(3) * Game_Sin360(self, other, GameValue(180) * (GameValue(1) - Game_Cos360(self, other, progress)));
    if (envelope >= 1) envelope = 1;
    const GameValue share = progress / ROBO_FLIGHT;
    const GameValue sx = Game_Var(self, VAR_start_x), sy = Game_Var(self, VAR_start_y);
    // The wobble adds at most 16 pixels to the straight path, in which progress 45 is the halfway
    // point.
    Game_SetBuiltin(self, BV_x,
                    sx + (Game_Var(self, VAR_landing_x) - sx) * share +
                        Game_Sin360(self, other, h * 2) * ROBO_WOBBLE * Game_Cos360(self, other, h * 1.5) * envelope);
    Game_SetBuiltin(self, BV_y,
                    sy + (Game_Var(self, VAR_y_set_bottom) - ROBO_ABOVE_FLOOR - sy) * share +
                        Game_Cos360(self, other, h * 3) * ROBO_WOBBLE * Game_Sin360(self, other, h * 2.5) * envelope);
    // This only asks for the turn; the step event compares `dir` with the x scale right after this
    // and starts the turning sprite in the same step.
    if (Game_Var(self, VAR_fall_count) == ROBO_TURN_AT) Game_Var(self, VAR_dir) = 1;
}
} // namespace

void psl_Object_ex_ending_ivent_player_robo_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_Var(self, VAR_fall_count) = 0;
    Game_Var(self, VAR_fire_count) = 0;
    Game_Var(self, VAR_start_x) = 0;
    Game_Var(self, VAR_start_y) = 0;
    Game_Var(self, VAR_landing_x) = ROBO_LANDING_X;
    Game_Var(self, VAR_y_set_bottom) = ROBO_FLOOR;
    Game_Var(self, VAR_fall_rot) = 0;
    Game_Var(self, VAR_huwahuwa_round) = 1000;
    // Has to match the x scale set below, otherwise the turn would start as soon as the flying
    // sprite is showing.
    Game_Var(self, VAR_dir) = -1;
    Game_Var(self, VAR_landing) = 0;
    Game_Var(self, VAR_landing_count) = 0;
    Game_Var(self, VAR_kemuri) = 0;
    Game_SetBuiltin(self, BV_image_xscale, -1);
}

GAME_PRECREATE_INHERITED(ex_ending_ivent_player_robo)

void psl_Object_ex_ending_ivent_player_robo_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_fire_count) += 1;
    const GameValue steps = (Game_Var(self, VAR_fall_count) += 1);
    RoboTrail(self, other);
    // The start is taken at the first step, not in the create event, so a position given to the
    // instance in between still counts. The flight waits for step 2 because it needs these values.
    if (steps == 1)
    {
        Game_Var(self, VAR_start_x) = Game_X(self);
        Game_Var(self, VAR_start_y) = Game_Y(self);
    }
    if (steps >= 2) RoboFly(self, other);
    // The mirroring flips at once and the turning sprite plays over it, until the test below
    // brings the flying sprite back.
    if (Game_Builtin(self, BV_sprite_index) == ROBO_FLYING &&
        !(Game_Var(self, VAR_dir) == Game_Builtin(self, BV_image_xscale)))
    {
        Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
        Game_SetBuiltin(self, BV_sprite_index, ROBO_TURNING);
    }
    // The frame index is fractional, so this catches the second half of the last frame before the
    // animation wraps round: with 8 frames it holds from 7.5.
    if (Game_Builtin(self, BV_sprite_index) == ROBO_TURNING &&
        Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - GameValue(0.5))
        Game_SetBuiltin(self, BV_sprite_index, ROBO_FLYING);
    if (!Game_Var(self, VAR_landing).Bool()) return;
    // The crash happens inside RoboFly above, so the crash step itself already counts as 1.
    const GameValue since = (Game_Var(self, VAR_landing_count) += 1);
    // The player appears 48 pixels behind the way the wreck faces and one depth in front of it.
    // For a wreck with x scale 1 at 3726, 240 that is 3678, 256. Rounding removes the fractions
    // left by the flight's arithmetic.
    if (since == ROBO_PLAYER_AT)
        Game_Make(self, other,
                  Game_Call(self, other, FN_round, Game_X(self) - Game_Builtin(self, BV_image_xscale) * 48),
                  Game_Call(self, other, FN_round, Game_Y(self) + 16), Game_Builtin(self, BV_depth) - 1,
                  OBJ_ex_ending_ivent_player);
    // The trail has already run in this step, so the change from fire to smoke shows from the next
    // puff on.
    if (since == ROBO_SMOKE_AT) Game_Var(self, VAR_kemuri) = 1;
}

void psl_Object_ex_ending_ivent_player_robo_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index), Game_Builtin(self, BV_image_index),
              Game_X(self), Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), 16777215, Game_Builtin(self, BV_image_alpha));
}

void psl_Object_ex_ending_ivent_player_robo_Draw_73(CInstance*, CInstance*) {}

namespace
{
constexpr int PLAYER_ENTERING = 54;
constexpr int PLAYER_STANDING = 79;
constexpr int PLAYER_BALLOON = 895;
constexpr double PLAYER_BALLOON_AT = 90;
constexpr double PLAYER_END_AT = 150;
constexpr double SCENE_OVER = 1000;
} // namespace

void psl_Object_ex_ending_ivent_player_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_xscale, -1);
    Game_Var(self, VAR_hukidashi_on) = 0;
    Game_Var(self, VAR_count) = 0;
}

GAME_PRECREATE_INHERITED(ex_ending_ivent_player)

void psl_Object_ex_ending_ivent_player_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The entrance must play out first. The early return keeps `count` at 0 until then, so the
    // balloon and the end are timed from the first step of standing, however long the entrance
    // takes.
    if (Game_Builtin(self, BV_sprite_index) == PLAYER_ENTERING)
    {
        if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - GameValue(0.5))
            Game_SetBuiltin(self, BV_sprite_index, PLAYER_STANDING);
        return;
    }
    const GameValue count = (Game_Var(self, VAR_count) += 1);
    if (count == PLAYER_BALLOON_AT) Game_Var(self, VAR_hukidashi_on) = 1;
    // The instance is checked before its variable is read, and the equality makes this a single
    // attempt.
    if (count == PLAYER_END_AT && Game_Exists(self, other, OBJ_ending_system))
    {
        const int32_t ending = Game_Object(OBJ_ending_system);
        // The ending's count is only ever moved forward; one that has already reached 1000 is left
        // as it is.
        if (Game_VarOf(ending, VAR_ex_end_count) < SCENE_OVER) Game_SetVarOn(ending, VAR_ex_end_count, SCENE_OVER);
    }
}

void psl_Object_ex_ending_ivent_player_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    if (Game_Var(self, VAR_hukidashi_on).Bool())
        Game_Call(self, other, FN_draw_sprite, PLAYER_BALLOON, 0, Game_X(self) - 34, Game_Y(self) - 10);
}

void psl_Object_ex_ending_ivent_tesvi_robo_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_Var(self, VAR_huwahuwa_round) = 0;
    // The resting point. The step works out each position from it, so the hover cannot drift away
    // over time.
    Game_Var(self, VAR_temp_x) = Game_X(self);
    Game_Var(self, VAR_temp_y) = Game_Y(self);
    Game_Var(self, VAR_anim) = 0;
}

GAME_PRECREATE_INHERITED(ex_ending_ivent_tesvi_robo)

// The hover's speed and size both follow the slow-motion rate.
void psl_Object_ex_ending_ivent_tesvi_robo_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_xscale, -1);
    Game_SetBuiltin(self, BV_image_index, 9);
    Game_SetBuiltin(self, BV_depth, 570);
    // At rate 0.5 the hover runs at half speed with half the swing, and at 0 the robot rests on
    // its starting point. The two-frame animation below ignores the rate.
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue h = (Game_Var(self, VAR_huwahuwa_round) += slow);
    // The hover is small, within 1 pixel across and 3 up or down at normal rate. At h = 60 the
    // offset is sin 120 * cos 90 = 0 across and 3 * cos 180 * sin 60 = -2.6, which is upward.
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) +
                        Game_Sin360(self, other, h * 2) * Game_Cos360(self, other, h * 1.5) * slow);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) + Game_Cos360(self, other, h * 3) * 3 * Game_Sin360(self, other, h) * slow);
    GameValue& anim = Game_Var(self, VAR_anim);
    // Runs through 0.5, 1, 1.5 and back to 0, so the floor taken in the draw event shows frames 2
    // and 3 for two steps each.
    anim += 0.5;
    if (anim >= 2) anim = 0;
}

void psl_Object_ex_ending_ivent_tesvi_robo_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Drawn before the robot's own sprite, so the robot covers it; the -1 mirrors it to match the
    // x scale set in the step.
    Game_Call(self, other, FN_draw_sprite_ext, 853, GameValue(2) + Game_Call(self, other, FN_floor, Game_Var(self, VAR_anim)),
              Game_X(self), Game_Y(self), -1, 1, 0, 16777215, 1);
    Game_Call(self, other, FN_draw_self);
}

// The four who stand by, mirrored, in front of the hovering robot.
#define EX_ENDING_STANDER(object)                                                                            \
    void psl_Object_##object##_Create_0(CInstance* self, CInstance* /*other*/)                               \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        Game_SetBuiltin(self, BV_image_xscale, -1);                                                          \
        Game_SetBuiltin(self, BV_depth, 450);                                                                \
    }                                                                                                        \
    GAME_PRECREATE_INHERITED(object)
// Their depth of 450 is below the hovering robot's 570, and the smaller depth is drawn later, on
// top.
EX_ENDING_STANDER(ex_ending_ivent_drusk)
EX_ENDING_STANDER(ex_ending_ivent_ostel)
EX_ENDING_STANDER(ex_ending_ivent_salwe)
EX_ENDING_STANDER(ex_ending_ivent_tesvi)
#undef EX_ENDING_STANDER
