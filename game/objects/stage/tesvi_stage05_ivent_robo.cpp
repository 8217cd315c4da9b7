// The engineer's flying robot. It opens a warp hole where it is made, rippling warp blocks
// around it, comes out of it as a blue silhouette, glides down and away on a hover slowing to
// rest, opens, and lets the engineer jump out. Its step and drawing run whatever the pause or
// the time stop; the return once she is back in is in tesvi_robo_return.cpp.
#include "game/objects/stage/TesviRobo.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr int ROBO_WHITE = 16777215;
constexpr int ROBO_HOLE = 849;
constexpr int ROBO_TURN_GLOW = 852;
// Frames of the resting sprite: the body, the blue silhouette, then the two jet glows.
constexpr int ROBO_FRAME_BLUE = 1;
constexpr int ROBO_FRAME_JET = 2;
constexpr int ROBO_SOUND_REST = 176;
constexpr int ROBO_SOUND_OPEN = 174;
constexpr int ROBO_SOUND_SHUT = 177;
constexpr int ROBO_HOLE_AT = 30;
// Counted on `wake_count`, which starts when `first_count` reaches `ROBO_HOLE_AT`, so the glide
// begins at a `first_count` of 129, not 100. The 100 steps hold two growths in a row, the hole's
// and then the body's, each about 1 / 0.02 = 50 steps.
constexpr int ROBO_GLIDE_AT = 100;
constexpr int ROBO_OPEN_AT = 15;
// Shared by the hole, the body's alpha and the hover's span. A smaller value lengthens all three,
// and the first two must still fit before `ROBO_GLIDE_AT`, because neither grows once `move_on` is
// set.
constexpr double ROBO_GROW = 0.02;
constexpr double ROBO_BLUE_FADE = 0.1;
constexpr double ROBO_BRAKE = 0.075;
constexpr double ROBO_HUM_FADE = 0.005;
constexpr double ROBO_SHAKE_AT = 2;
// Restarting at -4 puts six raises between shakes: -3, -2, -1, 0, 1, 2.
constexpr double ROBO_SHAKE_AFTER = -4;
// The engineer comes out at frame 9 of the opening, beside the robot, facing left.
constexpr double ROBO_ENGINEER_FRAME = 9;
constexpr double ROBO_ENGINEER_DX = 26;
constexpr double ROBO_ENGINEER_DY = 11;
// The block grid: 7 x 7 cells of 32 pixels, centred 12 left of and 14 above the robot.
constexpr int ROBO_GRID = 7;
constexpr double ROBO_CELL = 32;
// Tied to the grid's size and centre: the middle block lies three cells in, and 108 - 3 * 32 = 12,
// just as 110 - 96 = 14. Change the cell, the count or an offset and the others must follow, or
// the fade is no longer centred on the middle block.
constexpr double ROBO_GRID_LEFT = 108;
constexpr double ROBO_GRID_TOP = 110;
constexpr double ROBO_GRID_CENTRE_DX = 12;
constexpr double ROBO_GRID_CENTRE_DY = 14;
// This is 0.5 / 112, so a block's alpha reaches zero 112 pixels, or three and a half cells, from
// the centre.
constexpr double ROBO_BLOCK_FADE_PER_PIXEL = 0.00446428571428571;

// The hole's place is worked out once at creation and kept in `hole_x` and `hole_y`, so the hole
// stays put while the robot glides away from it.
GameValue RoboHoleX(CInstance* self, CInstance*)
{
    return Game_X(self) + 4;
}
GameValue RoboHoleY(CInstance* self, CInstance*)
{
    return Game_Y(self) + 2;
}

constexpr GameStartValue ROBO_START[] = {
    {VAR_wake_count, 0},
    {VAR_warp_scale, 0},
    {VAR_warp_shake, 0},
    {VAR_hontai_alpha, 0},
    {VAR_animation, 0},
    {VAR_jet_anim, 0},
    {VAR_jet_anim2, 0},
    {VAR_hole_x, 0, GameStartKind::Computed, RoboHoleX},
    {VAR_hole_y, 0, GameStartKind::Computed, RoboHoleY},
    {VAR_blue, 1},
    {VAR_first_block, 0},
    {VAR_first_count, 0},
    {VAR_move_on, 0},
    {VAR_move_dir, -20},
    {VAR_move_speed, 4.4},
    {VAR_tesvi_on, 0},
    {VAR_huwahuwa_round, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_span, 0},
    {VAR_open_count, 0},
    {VAR_hikou_sound, 1},
    {VAR_back_pattern, 0},
    {VAR_back_on, 0},
    {VAR_back_count, 0},
    {VAR_sound1, 0},
    {VAR_sound2, 0},
    {VAR_last_block, 0},
    {VAR_sprite_anim, ROBO_POSE_REST},
    {VAR_anim, 0, GameStartKind::Computed, BossStart_AskedLook},
    {VAR_animbool, 0},
    {VAR_temp_anim, 0, GameStartKind::Computed, BossStart_ShownLook},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
};
constexpr int ROBO_LOOP[3] = {ROBO_POSE_OPEN, 9, 15};
// Pairs of a pose and the one that follows it. RoboArrive opens the robot only from the rest pose,
// so the turn has to end there.
constexpr int ROBO_CHAINS[2][2] = {{ROBO_POSE_TURNING, ROBO_POSE_REST}, {ROBO_POSE_CLOSING, ROBO_POSE_REST}};

// The arrival half of the step.
void RoboArrive(CInstance* self, CInstance* other)
{
    // The first step only lays the blocks; counting starts on the second, so `first_count` is
    // still 0 when the step that made them ends.
    if (!Game_Var(self, VAR_first_block).Bool())
    {
        Game_Var(self, VAR_first_block) = 1;
        TesviRobo_BlockGrid(self, other);
    }
    else
        Game_Var(self, VAR_first_count) += 1;
    const GameValue since = Game_Var(self, VAR_first_count);
    if (since == ROBO_HOLE_AT)
    {
        Game_Sound(self, other, ROBO_HOLE_OPENS);
        Game_Sound(self, other, ROBO_WHOOSH);
    }
    if (since >= ROBO_HOLE_AT)
    {
        Game_Var(self, VAR_wake_count) += 1;
        if (!Game_Var(self, VAR_move_on).Bool())
        {
            GameValue& hole = Game_Var(self, VAR_warp_scale);
            // The hole must be fully open before the body starts to appear. Until then
            // `hontai_alpha` is 0 and Draw shows no robot, not even the silhouette.
            if (hole < 1)
                hole += GameValue(ROBO_GROW);
            else
            {
                Game_SetBuiltin(self, BV_image_alpha, 1);
                GameValue& body = Game_Var(self, VAR_hontai_alpha);
                if (body < 1) body += GameValue(ROBO_GROW);
            }
            // Raised only before the glide, so the shakes that RoboTail draws from this counter
            // are not fed from here once the robot moves.
            Game_Var(self, VAR_warp_shake) += 1;
        }
    }
    // `wake_count` goes on rising after this, so the equality is what makes the whoosh and the
    // looping hum start just once. The glide's first movement follows in this same step.
    if (Game_Var(self, VAR_wake_count) == ROBO_GLIDE_AT)
    {
        Game_Var(self, VAR_move_on) = 1;
        Game_Sound(self, other, ROBO_WHOOSH);
        TesviRobo_Hum(self, other);
    }
    if (!Game_Var(self, VAR_move_on).Bool()) return;

    GameValue& span = Game_Var(self, VAR_huwahuwa_span);
    if (span < 1) span += GameValue(ROBO_GROW);
    GameValue& blue = Game_Var(self, VAR_blue);
    // The turn waits until the silhouette has faded out, since Draw shows that in the rest pose
    // only. Flipping `image_xscale` to -1 also makes the test fail from then on, so the turn is
    // started once.
    if (blue > 0)
        blue -= GameValue(ROBO_BLUE_FADE);
    else if (Game_Builtin(self, BV_image_xscale) == 1)
    {
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_Var(self, VAR_sprite_anim) = ROBO_POSE_TURNING;
    }
    // From 4.4 at 0.075 a step the robot brakes for 59 steps and travels about 127 pixels.
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed > 0)
        speed -= GameValue(ROBO_BRAKE);
    else
    {
        // The last braking step overshoots, 4.4 - 59 * 0.075 = -0.025, and this clears the
        // remainder so that the robot does not creep backwards while it rests.
        speed = 0;
        GameValue& rest = Game_Var(self, VAR_open_count);
        rest += 1;
        if (rest == 1) Game_Sound(self, other, ROBO_SOUND_REST);
        if (rest == ROBO_OPEN_AT) Game_Sound(self, other, ROBO_SOUND_OPEN);
        if (rest >= ROBO_OPEN_AT)
        {
            // Tested on every step from the fifteenth on, not just on that one, so a turn still
            // playing delays the opening instead of cancelling it.
            if (Game_Var(self, VAR_sprite_anim) == ROBO_POSE_REST) Game_Var(self, VAR_sprite_anim) = ROBO_POSE_OPEN;
            GameValue& hum = Game_Var(self, VAR_hikou_sound);
            // From 1 at 0.005 a step the hum takes about 200 steps to fade, well into the opening;
            // RoboTail passes the falling value on as the gain.
            if (hum > 0)
                hum -= GameValue(ROBO_HUM_FADE);
            else
                Game_Call(self, other, FN_audio_stop_sound, ROBO_HUM);
        }
    }
    GameValue& hole = Game_Var(self, VAR_warp_scale);
    if (hole > 0) hole -= GameValue(ROBO_GROW);
    const GameValue dir = Game_Var(self, VAR_move_dir);
    // Only the base position moves here; RoboTail derives the real one from it. Sine goes to x and
    // cosine to y, so direction 0 points straight down the screen.
    Game_Var(self, VAR_temp_x) += Game_Sin360(self, other, dir) * speed;
    Game_Var(self, VAR_temp_y) += Game_Cos360(self, other, dir) * speed;
}

// What runs every step after either half.
void RoboTail(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_sprite_anim) == ROBO_POSE_CLOSING)
    {
        const GameValue frame = Game_Builtin(self, BV_image_index);
        // The frame may pass 8 or 11 without equalling it, so each sound tests for "at or past"
        // and has its own latch to keep it from repeating.
        if (!Game_Var(self, VAR_sound1).Bool() && frame >= 8)
        {
            Game_Var(self, VAR_sound1) = 1;
            Game_Sound(self, other, ROBO_SOUND_OPEN);
        }
        if (!Game_Var(self, VAR_sound2).Bool() && frame >= 11)
        {
            Game_Var(self, VAR_sound2) = 1;
            Game_Sound(self, other, ROBO_SOUND_SHUT);
        }
    }
    Game_Call(self, other, FN_audio_sound_gain, ROBO_HUM, Game_Var(self, VAR_hikou_sound), 0);
    Game_Var(self, VAR_animation) += 1;
    const GameValue r = (Game_Var(self, VAR_huwahuwa_round) += 1);
    const GameValue span = Game_Var(self, VAR_huwahuwa_span);
    // Position is rebuilt from the base each step, so the hover never accumulates, and anything
    // written straight to x or y is lost here. The sway stays within 1 pixel across and 3 down or
    // up, and is nil while `span` is 0, which lets it ease in with the glide.
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) +
                        Game_Sin360(self, other, r * 2) * Game_Cos360(self, other, r * 1.5) * span);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Game_Cos360(self, other, r * 3) * 3 * Game_Sin360(self, other, r) * span);
    // The rest sprite's later frames are the silhouette and the jet glows, not animation; left to
    // run, the body would flicker through them.
    if (Game_Var(self, VAR_sprite_anim) == ROBO_POSE_REST) Game_SetBuiltin(self, BV_image_index, 0);
    GameValue& shake = Game_Var(self, VAR_warp_shake);
    if (shake >= ROBO_SHAKE_AT)
    {
        shake = ROBO_SHAKE_AFTER;
        Game_Script(psl_Script_window_shake, self, other, 1);
        Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_loop_audio_18, 1);
    }
    Game_Script(psl_Script_cnc_animation, self, other, 0);
    // The opening pose stays at or past frame 9 for many steps, so `tesvi_on` is what limits this
    // to one engineer. She is placed after the hover has been applied, so she starts from where
    // the robot is this step.
    if (!Game_Var(self, VAR_tesvi_on).Bool() && Game_Var(self, VAR_sprite_anim) == ROBO_POSE_OPEN &&
        Game_Builtin(self, BV_image_index) >= ROBO_ENGINEER_FRAME)
    {
        Game_Var(self, VAR_tesvi_on) = 1;
        const int32_t engineer =
            Game_Make(self, other, Game_X(self) + ROBO_ENGINEER_DX, Game_Y(self) + ROBO_ENGINEER_DY,
                      Game_Builtin(self, BV_depth) - 1, OBJ_tesvi_stage05_ivent);
        Game_SetBuiltinOn(engineer, BV_image_xscale, -1);
    }
    GameValue& jet = Game_Var(self, VAR_jet_anim);
    jet += 1;
    // The glow changes every second step, alternating between frames 2 and 3 of the rest sprite.
    if (jet >= 2)
    {
        GameValue& glow = Game_Var(self, VAR_jet_anim2);
        glow += 1;
        if (glow >= 2) glow = 0;
        jet = 0;
    }
}
} // namespace

void TesviRobo_BlockGrid(CInstance* self, CInstance* other)
{
    const GameValue cx = Game_X(self) - ROBO_GRID_CENTRE_DX;
    const GameValue cy = Game_Y(self) - ROBO_GRID_CENTRE_DY;
    for (int i = 0; i < ROBO_GRID; ++i)
        for (int j = 0; j < ROBO_GRID; ++j)
        {
            const int32_t block = Game_Make(self, other, Game_X(self) - ROBO_GRID_LEFT + ROBO_CELL * j,
                                            Game_Y(self) - ROBO_GRID_TOP + ROBO_CELL * i,
                                            Game_Builtin(self, BV_depth) + 5, OBJ_tesvi_block);
            // Each block gets its own speed between 2.25 and 3.75, so they do not change in
            // unison.
            Game_SetVarOn(block, VAR_alpha_speed, Game_Call(self, other, FN_random_range, -0.75, 0.75) + 3);
            const GameValue d = Game_Call(self, other, FN_point_distance, cx, cy, Game_BuiltinOf(block, BV_x),
                                          Game_BuiltinOf(block, BV_y));
            // The middle block gets 0.5, one 96 pixels straight out about 0.07, and a corner, some
            // 136 pixels away, about -0.11. The interval grows with the same distance, from 0 in
            // the middle to about 45 at a corner, which spreads the effect outwards.
            Game_SetVarOn(block, VAR_total_alpha, GameValue(0.5) - d * ROBO_BLOCK_FADE_PER_PIXEL);
            Game_SetVarOn(block, VAR_interval, d / 3);
        }
}

void TesviRobo_Hum(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_audio_play_sound, ROBO_HUM, GAME_SOUND_PRIORITY, true);
}

void psl_Object_tesvi_stage05_ivent_robo_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_alpha, 0);
    Game_SetStartValues(self, other, ROBO_START);
    BossStart_AnimationLoop(self, ROBO_LOOP);
    BossStart_AnimationChains(self, ROBO_CHAINS);
}

GAME_PRECREATE_INHERITED(tesvi_stage05_ivent_robo)

void psl_Object_tesvi_stage05_ivent_robo_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The engineer sets `back_on` when she is inside again, along with the closing pose; from then
    // on the arrival half no longer runs. Either half must come before RoboTail, which turns the
    // base position into the drawn one.
    if (Game_Var(self, VAR_back_on).Bool())
        TesviRobo_Return(self, other);
    else
        RoboArrive(self, other);
    RoboTail(self, other);
}

void psl_Object_tesvi_stage05_ivent_robo_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue animation = Game_Var(self, VAR_animation);
    const GameValue hole = Game_Var(self, VAR_warp_scale);
    // Drawn first so that the robot comes out in front of it. Halving the count shows each frame
    // for two steps.
    Game_Call(self, other, FN_draw_sprite_ext, ROBO_HOLE, Game_Call(self, other, FN_floor, animation * 0.5),
              Game_Var(self, VAR_hole_x), Game_Var(self, VAR_hole_y), hole, hole, 0, ROBO_WHITE, 1);
    const GameValue xscale = Game_Builtin(self, BV_image_xscale), yscale = Game_Builtin(self, BV_image_yscale);
    const GameValue blue = Game_Var(self, VAR_blue);
    const GameValue body = Game_Var(self, VAR_hontai_alpha);
    // The real body appears only when the silhouette is at full strength on top of it, which hides
    // the swap; the silhouette's fade then uncovers it.
    if (body >= 1)
    {
        // Pulses between half and full strength, and is held at nothing until the blue starts to
        // fade.
        const GameValue glow =
            (GameValue(1) - blue) * (GameValue(0.75) + Game_Sin360(self, other, animation * 18) * 0.25);
        const GameValue pose = Game_Var(self, VAR_sprite_anim);
        if (pose == ROBO_POSE_REST || pose == ROBO_POSE_OPEN || pose == ROBO_POSE_CLOSING)
            Game_Call(self, other, FN_draw_sprite_ext, ROBO_POSE_REST,
                      GameValue(ROBO_FRAME_JET) + Game_Var(self, VAR_jet_anim2), Game_X(self), Game_Y(self), xscale,
                      yscale, 0, ROBO_WHITE, glow);
        if (pose == ROBO_POSE_TURNING)
            Game_Call(self, other, FN_draw_sprite_ext, ROBO_TURN_GLOW,
                      Game_Call(self, other, FN_floor, Game_Builtin(self, BV_image_index)), Game_X(self), Game_Y(self),
                      xscale, yscale, 0, ROBO_WHITE, glow);
        Game_Call(self, other, FN_draw_self);
    }
    // The one product covers both fades: `body` brings the silhouette in while `blue` is 1, then
    // `blue` takes it out while `body` stays full.
    if (blue > 0)
        Game_Call(self, other, FN_draw_sprite_ext, ROBO_POSE_REST, ROBO_FRAME_BLUE, Game_X(self), Game_Y(self), xscale,
                  yscale, 0, ROBO_WHITE, blue * body);
}
