// Running, dashing, standing, turning and crouching, and the horizontal motion of the step.
// The animation shown is `sprite_anim` of the overlay `player_vision`: read from its first
// instance, written to every one.
#include "game/objects/player/Player.h"

namespace
{
// Moving animations that end in the stop pose when the player comes to rest.
constexpr int RUN_MOVING_ANIMS[] = {
    ANIM_RUN, 10, 59, 61, 62, ANIM_RUN_START, ANIM_TURN, ANIM_DASH, ANIM_DASH_START, ANIM_DASH_TURN};
// Animations left as they are when the player comes to rest; and those the standing pose
// does not replace.
constexpr int RUN_REST_KEEPS[] = {ANIM_STOP, 54, 55};
constexpr int RUN_STAND_KEEPS[] = {ANIM_SLOW_START_STANDING, ANIM_GET_UP, 68};

// From rest the dash reaches its top speed of 6 in 12 held steps.
constexpr double DASH_STEP = 0.5;
constexpr double DASH_MAX = 6;
constexpr int DASH_WINDOW = 20;

// One held direction of the run: face it (unless throwing), accelerate (unless crouching),
// and on the ground show the run start, or the turn when the facing changed this step.
void RunHeld(CInstance* self, int dir)
{
    // During a throw the facing stays put while the speed below still changes, so the player can
    // move backwards while throwing.
    if (Game_Var(self, VAR_attack) == 0) Game_Var(self, VAR_player_dir) = dir;
    if (Game_Var(self, VAR_crouchdown) != 0) return;
    // velocity_B is the top speed and velocity_C the number of steps to reach it from rest: 4 and
    // 8 would give 0.5 a step. Player_Standing brakes by the same amount.
    const GameValue accel = Game_Var(self, VAR_velocity_B) / Game_Var(self, VAR_velocity_C);
    if (dir > 0)
        Game_Var(self, VAR_velocity_A) += accel;
    else
        Game_Var(self, VAR_velocity_A) -= accel;
    Game_Var(self, VAR_time_decrease) += 0.25;
    if (Game_Var(self, VAR_ground_D) != 0 || Game_Var(self, VAR_attack) != 0) return;
    // run_start_dir is the facing stored at the end of the last Player_Running, so a difference
    // means the player has turned since then.
    if (Game_Var(self, VAR_run_start_dir) == Game_Var(self, VAR_player_dir))
    {
        const GameValue anim = Player_VisionAnim();
        // Animations that already belong to running are left alone; otherwise the run start would
        // be set again in each held step and never give way to the run.
        if (anim != ANIM_RUN && anim != ANIM_RUN_START && anim != ANIM_TURN && anim != ANIM_DASH)
            Player_SetVisionAnim(ANIM_RUN_START);
    }
    else
        Player_SetVisionAnim(ANIM_TURN);
}

// The end of a dash: the speed and the tap count go back to 0.
void DashEnd(CInstance* self)
{
    // Player_Dash calls this in every step without a dash. The test keeps those calls from
    // stopping an ordinary run or wiping the first tap while the second is awaited.
    if (Game_Var(self, VAR_dash_mode) == 1)
    {
        Game_Var(self, VAR_velocity_A) = 0;
        Game_Var(self, VAR_dash_xvelo) = 0;
        Game_Var(self, VAR_dash_count1) = 0;
    }
    Game_Var(self, VAR_dash_mode) = 0;
}

// A step of a dash with a direction held.
void DashHeld(CInstance* self)
{
    if (Player_VisionAnim() == ANIM_RUN) Player_SetVisionAnim(ANIM_DASH);
    if (Player_VisionAnim() == ANIM_RUN_START) Player_SetVisionAnim(ANIM_DASH_START);
    if (Player_VisionAnim() == ANIM_TURN) Player_SetVisionAnim(ANIM_DASH_TURN);
    if (Game_Var(self, VAR_crouchdown) == 0)
    {
        // The dash keeps its own speed because Player_Running clamps velocity_A to velocity_B; the
        // result is copied over velocity_A below.
        GameValue& speed = Game_Var(self, VAR_dash_xvelo);
        if (Game_Var(self, VAR_p_button_right))
        {
            // A reversal drops the old speed at once: from -6, holding right gives 0.5 in the same
            // step. With both buttons held the left branch runs last, so the speed stays at -0.5.
            if (speed < 0) speed = 0;
            if (speed < DASH_MAX) speed += DASH_STEP;
        }
        if (Game_Var(self, VAR_p_button_left))
        {
            if (speed > 0) speed = 0;
            if (speed > -DASH_MAX) speed -= DASH_STEP;
        }
        Game_Var(self, VAR_velocity_A) = speed;
    }
    if (Game_Var(self, VAR_crouchdown) == 1) Game_Var(self, VAR_velocity_A) = 0;
    Game_Var(self, VAR_dash_mode) = 1;
}

// The dash's afterimages: one every third step while dashing, unless slow motion's tint or the
// afterimage spacing holds them back.
void DashAfterimage(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_dash_mode) != 1 || Game_Var(self, VAR_slow_red) > 0 ||
        Game_Var(self, VAR_after_span) > 0)
        return;
    // Counting from 0, the first step reaches 1, makes an image and falls to -2; the next two
    // steps give -1 and 0, and the third reaches 1 again.
    Game_Var(self, VAR_dash_after) += 1;
    if (Game_Var(self, VAR_dash_after) < 1) return;
    Game_Var(self, VAR_dash_after) -= 3;
    const int32_t made = Game_Make(self, other, Game_Builtin(self, BV_x), Game_Builtin(self, BV_y) - 32,
                                   Game_Builtin(self, BV_depth), OBJ_after_effect_ob);
    const int32_t vision = Game_Object(OBJ_player_vision);
    Game_SetBuiltinOn(made, BV_sprite_index, Game_BuiltinOf(vision, BV_sprite_index));
    Game_SetBuiltinOn(made, BV_image_index, Game_BuiltinOf(vision, BV_image_index));
    Game_SetBuiltinOn(made, BV_image_xscale, Game_BuiltinOf(vision, BV_image_xscale));
    Game_SetBuiltinOn(made, BV_image_alpha, 0.5);
}
} // namespace

void Player_GetUpEnd(CInstance* self, CInstance*)
{
    // The flag outlives the get-up animation by no more than one call: once the overlay shows
    // something else, control returns with the speed at 0.
    if (Game_Var(self, VAR_down_ignore) && Player_VisionAnim() != ANIM_GET_UP)
    {
        Game_Var(self, VAR_down_ignore) = 0;
        Game_Var(self, VAR_velocity_A) = 0;
    }
}

void Player_Running(CInstance* self, CInstance*)
{
    // With both buttons held, right is applied and clamped before left, so the two accelerations
    // cancel from rest and the facing ends up left.
    if (Game_Var(self, VAR_p_button_right)) RunHeld(self, 1);
    if (Game_Var(self, VAR_velocity_A) >= Game_Var(self, VAR_velocity_B))
        Game_Var(self, VAR_velocity_A) = Game_Var(self, VAR_velocity_B);
    if (Game_Var(self, VAR_p_button_left)) RunHeld(self, -1);
    if (Game_Var(self, VAR_velocity_A) <= -Game_Var(self, VAR_velocity_B))
        Game_Var(self, VAR_velocity_A) = -Game_Var(self, VAR_velocity_B);
    Game_Var(self, VAR_run_start_dir) = Game_Var(self, VAR_player_dir);
}

void Player_Dash(CInstance* self, CInstance* other)
{
    GameValue& taps = Game_Var(self, VAR_dash_count1);
    GameValue& window = Game_Var(self, VAR_dash_count2);
    if (Game_Global(VAR_exaction) >= 5 || Game_Global(VAR_ex_mode) == 1)
    {
        // A count of 1 marks a fresh press, so holding a button adds a single tap. Left and right
        // share the tap count, and the button held at the second tap sets the dash's direction.
        if (Game_Var(self, VAR_p_button_right_count) == 1)
        {
            taps += 1;
            window = 0;
        }
        if (Game_Var(self, VAR_p_button_left_count) == 1)
        {
            taps += 1;
            window = 0;
        }
    }
    if (taps == 1) window += 1;
    // A lone tap expires here. The window grows by 1 a step while the direction is held and by 2
    // once it is released, so a tap released after one step is forgotten in the tenth released
    // step.
    if (window >= DASH_WINDOW)
    {
        window = 0;
        taps = 0;
    }
    const bool held = Game_Var(self, VAR_p_button_left) || Game_Var(self, VAR_p_button_right);
    if (!held) window += 1;
    if (taps >= 2 && held)
        DashHeld(self);
    else
        DashEnd(self);
    DashAfterimage(self, other);
}

void Player_Standing(CInstance* self, CInstance*)
{
    const bool held = Game_Var(self, VAR_p_button_left) || Game_Var(self, VAR_p_button_right);
    if (!held || Game_Var(self, VAR_crouchdown) == 1)
    {
        GameValue& speed = Game_Var(self, VAR_velocity_A);
        const GameValue brake = Game_Var(self, VAR_velocity_B) / Game_Var(self, VAR_velocity_C);
        if (speed > 0) speed -= brake;
        if (speed < 0) speed += brake;
        // Small leftovers snap to exactly 0, which tests such as the moving check in
        // Player_ThrowAnimation rely on.
        if (speed >= -0.25 && speed <= 0.25)
        {
            speed = 0;
            const GameValue anim = Player_VisionAnim();
            // Throws keep their own animation until attack returns to 0; the standing throws 10,
            // 59, 61 and 62 then count as moving animations and end in the stop pose.
            if (Game_Var(self, VAR_ground_D) == 0 && Game_Var(self, VAR_attack) == 0 &&
                Game_Var(self, VAR_destroy) == 0 && !Player_AnimIsOneOf(anim, RUN_REST_KEEPS))
            {
                if (Player_AnimIsOneOf(anim, RUN_MOVING_ANIMS))
                    Player_SetVisionAnim(ANIM_STOP);
                else if (!Player_AnimIsOneOf(anim, RUN_STAND_KEEPS))
                    Player_SetVisionAnim(ANIM_STAND);
            }
        }
    }
    if (Game_Var(self, VAR_fighting_pose) && Player_VisionAnim() == ANIM_STAND)
        Player_SetVisionAnim(ANIM_FIGHTING_STAND);
    if (Game_Var(self, VAR_p_button_down) && Game_Var(self, VAR_ground_D) == 0 &&
        Game_Var(self, VAR_attack) == 0)
    {
        Player_SetVisionAnim(ANIM_CROUCH);
        Game_Var(self, VAR_crouchdown) = 1;
    }
    else
        Game_Var(self, VAR_crouchdown) = 0;
}

void Player_HorizontalMotion(CInstance* self, CInstance*, PlayerStep& step)
{
    const GameValue dir = Game_Var(self, VAR_player_dir);
    // Later assignments win here: getting up overrides the knock-back speed, pushing back at 2
    // through frame 5 and then standing still.
    if (Game_Var(self, VAR_knock_back)) Game_Var(self, VAR_velocity_A) = GameValue(-4) * dir;
    if (Game_Var(self, VAR_down_ignore))
    {
        const GameValue frameIndex = Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_image_index);
        if (frameIndex <= 5) Game_Var(self, VAR_velocity_A) = GameValue(-2) * dir;
        if (frameIndex > 5) Game_Var(self, VAR_velocity_A) = 0;
        if (Player_VisionAnim() != ANIM_GET_UP) Game_Var(self, VAR_velocity_A) = 0;
    }
    // The factors scale this step's move and leave velocity_A alone, so they don't compound. With
    // sloop at 2 and the other factors at 1, a speed of 4 moves the player 3.2 pixels.
    step.horizontalMove = Game_Var(self, VAR_velocity_A) * Game_Var(self, VAR_water_resistance) *
                          step.water_slow_x * (GameValue(1) - Game_Var(self, VAR_sloop) * GameValue(0.1));
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + step.horizontalMove);
}
