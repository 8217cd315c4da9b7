// The dashing wisps' shared Create, Step parts, Draw and Destroy.
#include "game/shapes/DashingWisp.h"

#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/HeadingMove.h"

namespace
{
constexpr int WISP_CANVAS = 128;
constexpr int WISP_CANVAS_CENTRE = 64;
constexpr int WISP_WHITE = 16777215;
constexpr int WISP_BLEND_NORMAL = 0;
constexpr int WISP_BLEND_ADD = 1;
constexpr int WISP_HIDE_MARGIN = 128;
constexpr int WISP_GRAZE_RADIUS = 32;

// The drift: toward this far above the player, speeding up by a step's share to its top.
constexpr int WISP_AIM_ABOVE = 24;
// From 0 the top is reached after about 20 gains of 0.025. The gain is tested before it is added
// and is not scaled by `slow_speed`.
constexpr double WISP_DRIFT_TOP = 0.5;
constexpr double WISP_DRIFT_GAIN = 0.025;
// The radians-to-degrees factor the wisps turn their aim with (not 180 / pi).
constexpr double WISP_DEGREES = 57.324840764;

// The charge: a dash at this, the charge drawn anew between the bounds at each dash.
constexpr int WISP_CHARGE_FULL = 100;
// Starting between -100 and 0 and gaining 1 a step at full speed, the charge takes 100 to 200
// steps to fill, so wisps made together do not dash together.
constexpr int WISP_CHARGE_LOW = -100;
// A charged dash keeps 45 degrees away from the point this far above the player; from more
// than the band above or below it, it heads down or to the right, within 25 degrees.
constexpr int WISP_DODGE_ABOVE = 32;
constexpr int WISP_DODGE_BAND = 80;
// The knife watch: bands 512 pixels wide and 32 high above (through its own y) and below.
constexpr int WISP_KNIFE_REACH = 256;
constexpr int WISP_KNIFE_BAND = 32;
// The wisps' headings count from straight down: 0 is down, 90 right, 180 up. This differs from
// point_direction, where 0 is right and 90 is up.
constexpr int WISP_HEADING_DOWN = 0;
constexpr int WISP_HEADING_UP = 180;

// The dash: wind-up frames from count 1, the lunge from 6 at 10 pixels a step, the jump of
// 32 pixels at 11 and the recovery to 17, where it ends on the drifting look.
constexpr int WISP_DASH_LOOK = 361;
constexpr int WISP_DRIFT_LOOK = 360;
constexpr int WISP_WIND_UP = 1;
constexpr int WISP_LUNGE = 6;
constexpr int WISP_JUMP = 11;
constexpr int WISP_DASH_END = 17;
// At full speed the lunge covers counts 6 to 10, 5 x 10 = 50 pixels, and the jump adds 32, so a
// dash carries the wisp 82 pixels besides its drift.
constexpr int WISP_LUNGE_SPEED = 10;
constexpr int WISP_JUMP_LENGTH = 32;
// The active steps after which `invincible` is cleared.
constexpr int WISP_OPEN_AFTER = 15;

GameValue WispNewCharge(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, WISP_CHARGE_LOW, 0);
}
GameValue WispCanvas(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_surface_create, WISP_CANVAS, WISP_CANVAS);
}

// The charge and the canvas are computed for each wisp at its creation. The canvas belongs to the
// wisp and is released in Wisp_Destroy.
constexpr GameStartValue WISP_START_VALUES[] = {
    {VAR_frame_on, 0},     {VAR_move_speed, 0},
    {VAR_system_count, 0}, {VAR_chage_count, 0, GameStartKind::Computed, WispNewCharge},
    {VAR_quick_move, 0},   {VAR_quick_dir, 0},
    {VAR_quick_count, 0},  {VAR_bold_out_surf, 0, GameStartKind::Computed, WispCanvas},
};

// For the dash's one-time events. The count grows by `slow_speed`, which need not be whole, so a
// plain test for equality could step over the mark.
bool WispReached(CInstance* self, CInstance* other, const GameValue& count, int mark)
{
    return Game_Script(psl_Script_slow_round, self, other, count, mark).Bool();
}

// Leaves `quick_count` alone and relies on the end of the previous dash having set it to 0. The
// charge is redrawn for knife dodges too, so a dodge also puts off the next charged dash.
void WispStartDash(CInstance* self, CInstance* other, const GameValue& heading)
{
    Game_Var(self, VAR_chage_count) = WispNewCharge(self, other);
    Game_Var(self, VAR_quick_move) = 1;
    Game_Var(self, VAR_quick_dir) = heading;
}

// The charge toward the next dash, then the two knife bands (the lower one wins).
void WispChargeAndWatch(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_Var(self, VAR_chage_count) += GameValue(1) * slow;
    if (Game_Var(self, VAR_chage_count) >= WISP_CHARGE_FULL)
    {
        const int32_t player = Game_Object(OBJ_player);
        // The heading 0 is a placeholder; the lines below replace it in this same step.
        WispStartDash(self, other, 0);
        const GameValue aimY = Game_BuiltinOf(player, BV_y) - WISP_DODGE_ABOVE;
        const GameValue towards = Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                                            Game_BuiltinOf(player, BV_x), aimY);
        // Adding 90 turns point_direction's angle into the wisp's own heading; 45 plus 0 to 270
        // then leaves out the quarter turn centred on the player. With the aim point straight
        // right, the angle 0 becomes heading 90, and the draw gives 135 to 405, which misses
        // everything between 45 and 135.
        Game_Var(self, VAR_quick_dir) =
            Game_Script(psl_Script_dir360, self, other,
                        towards + 90 + 45 + Game_Call(self, other, FN_random_range, 0, 270));
        // With the player at y 300 the aim height is 268 and the band runs from 188 to 348.
        // Outside it the draw above is overwritten, and the two tests cannot both hold.
        if (Game_Y(self) < Game_BuiltinOf(player, BV_y) - WISP_DODGE_ABOVE - WISP_DODGE_BAND)
            Game_Var(self, VAR_quick_dir) = Game_Call(self, other, FN_random_range, -25, 25);
        if (Game_Y(self) > Game_BuiltinOf(player, BV_y) - WISP_DODGE_ABOVE + WISP_DODGE_BAND)
            Game_Var(self, VAR_quick_dir) = Game_Call(self, other, FN_random_range, 65, 115);
    }
    // Runs after the charge, so a knife in reach replaces the heading a charged dash has just
    // chosen. For a wisp at y 100 the bands cover 68 to 100 and 101 to 132: a knife above sends it
    // down, one below sends it up.
    const GameValue x = Game_X(self), y = Game_Y(self);
    const int32_t knife = Game_Object(OBJ_player_bullet);
    if (Game_Call(self, other, FN_collision_rectangle, x - WISP_KNIFE_REACH, y - WISP_KNIFE_BAND,
                  x + WISP_KNIFE_REACH, y, knife, false, false)
            .Bool())
        WispStartDash(self, other, WISP_HEADING_DOWN);
    if (Game_Call(self, other, FN_collision_rectangle, x - WISP_KNIFE_REACH, y + 1, x + WISP_KNIFE_REACH,
                  y + WISP_KNIFE_BAND, knife, false, false)
            .Bool())
        WispStartDash(self, other, WISP_HEADING_UP);
}

void WispDash(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& count = Game_Var(self, VAR_quick_count);
    count += GameValue(1) * slow;
    // The tests below use a copy of this step's count, so they all judge the same value even
    // though the last block resets the field.
    const GameValue q = count;
    const GameValue heading = Game_Var(self, VAR_quick_dir);
    if (WispReached(self, other, q, WISP_WIND_UP))
    {
        Game_SetBuiltin(self, BV_image_angle, heading + 180);
        Game_SetBuiltin(self, BV_sprite_index, WISP_DASH_LOOK);
    }
    // The frame follows the count itself, 1 up to just under 6, so slowed time slows the wind-up
    // as well.
    if (q >= WISP_WIND_UP && q < WISP_LUNGE) Game_SetBuiltin(self, BV_image_index, q);
    if (q >= WISP_LUNGE && q < WISP_JUMP)
    {
        Game_SetBuiltin(self, BV_image_index, WISP_LUNGE);
        Game_HeadingMove(self, other, heading, WISP_LUNGE_SPEED, slow);
    }
    // Unlike the lunge, the jump passes no slow factor: it is a single leap on reaching the mark,
    // not a speed held over several steps.
    if (WispReached(self, other, q, WISP_JUMP)) Game_HeadingMove(self, other, heading, WISP_JUMP_LENGTH);
    if (q >= WISP_JUMP && q < WISP_DASH_END)
    {
        // Plays the frames backwards: count 11 shows frame 6, count 13 frame 4 and count 16 frame
        // 1.
        Game_SetBuiltin(self, BV_image_index, GameValue(WISP_LUNGE) - (q - WISP_JUMP));
        Game_SetBuiltin(self, BV_image_angle, heading);
    }
    if (q >= WISP_DASH_END)
    {
        // The next dash needs this 0 to begin at its wind-up. Clearing `quick_move` below sends
        // the next active step back to charging and watching for knives.
        Game_Var(self, VAR_quick_count) = 0;
        Game_SetBuiltin(self, BV_image_index, 0);
        Game_SetBuiltin(self, BV_image_angle, 0);
        Game_SetBuiltin(self, BV_sprite_index, WISP_DRIFT_LOOK);
        Game_Var(self, VAR_quick_move) = 0;
    }
}

// The body at scale 1, with the instance's angle, shaken sideways; the sprite and frame as
// whole numbers.
void WispDrawBody(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    Game_Call(self, other, FN_draw_sprite_ext, std::trunc(Game_Builtin(self, BV_sprite_index).Real()),
              std::trunc(Game_Builtin(self, BV_image_index).Real()), x, y, 1, 1,
              Game_Builtin(self, BV_image_angle), WISP_WHITE, 1);
}

// The glow canvas: black, then four rings of nine silhouettes each, 3, 2, 1 and 0 pixels
// round the centre, the outer ring in its own colour.
void WispDrawCanvas(CInstance* self, CInstance* other, const WispGlow& glow)
{
    // Surfaces live in volatile video memory and can vanish while the game runs, so the canvas is
    // checked at each draw. A new one needs no other care, as its whole content is repainted
    // below.
    if (!Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_bold_out_surf)).Bool())
        Game_Var(self, VAR_bold_out_surf) = WispCanvas(self, other);
    Game_Call(self, other, FN_surface_set_target, Game_Var(self, VAR_bold_out_surf));
    // Black adds nothing under the additive blending used later, so the canvas's background stays
    // invisible on screen.
    Game_Call(self, other, FN_draw_set_colour, 0);
    Game_Call(self, other, FN_draw_rectangle, 0, 0, WISP_CANVAS, WISP_CANVAS, false);
    Game_Call(self, other, FN_draw_set_colour, WISP_WHITE);
    const GameValue shake = Game_Var(self, VAR_dmage_shockwave);
    for (int ring = 0; ring < 4; ++ring)
    {
        // The outer colour goes down first and the three inner rings are painted over it, which
        // leaves it showing at the rim.
        const GameValue colour =
            ring == 0
                ? Game_Call(self, other, FN_make_colour_rgb, glow.outerRed, glow.outerGreen, glow.outerBlue)
                : Game_Call(self, other, FN_make_colour_rgb, glow.innerRed, glow.innerGreen, glow.innerBlue);
        // Fog from 0 to 1 replaces the sprite's colours with one flat colour but keeps its shape,
        // which makes the silhouettes.
        Game_Call(self, other, FN_gpu_set_fog, true, colour, 0, 1);
        const int distance = 3 - ring;
        for (int j = 0; j <= 8; ++j)
            WispDrawBody(self, other,
                         GameValue(WISP_CANVAS_CENTRE) + shake + Game_Sin360(self, other, j * 45) * distance,
                         GameValue(WISP_CANVAS_CENTRE) + Game_Cos360(self, other, j * 45) * distance);
    }
    // Both states outlive this function: with the fog left on, later sprites would come out flat,
    // and with the target left set they would land on the canvas.
    Game_Call(self, other, FN_gpu_set_fog, false, WISP_WHITE, 0, 0);
    Game_Call(self, other, FN_surface_reset_target);
}
} // namespace

void Wisp_Create(CInstance* self, CInstance* other, const EnemyStats& stats)
{
    Enemy_SetRecord(self, other, stats, WISP_START_VALUES);
}

// True means a gate ended the step. The result is false even when the death call was made, because
// the step runs on through the flash and shake.
bool Wisp_StepHead(CInstance* self, CInstance* other)
{
    if (Enemy_PauseGate(self, other)) return true;
    if (Enemy_TransitionGate(self, other)) return true;
    Game_SetBuiltin(self, BV_depth, 0);
    if (Game_Var(self, VAR_enemy_hp) <= 0) Enemy_Die(self, other, 0);
    Enemy_FlashAndShake(self);
    return false;
}

void Wisp_StepActive(CInstance* self, CInstance* other)
{
    Enemy_ActivateByView(self, other);
    if (Game_Var(self, VAR_frame_on).Bool())
    {
        GameValue& speed = Game_Var(self, VAR_move_speed);
        if (speed < WISP_DRIFT_TOP) speed += WISP_DRIFT_GAIN;
        const int32_t player = Game_Object(OBJ_player);
        const GameValue dx = Game_BuiltinOf(player, BV_x) - Game_X(self);
        const GameValue dy = Game_BuiltinOf(player, BV_y) - WISP_AIM_ABOVE - Game_Y(self);
        // The arguments are given as dx, dy instead of the usual dy, dx, which makes 0 point down.
        // A player 100 pixels right and level with the aim height gives a quarter turn, about 90,
        // meaning right.
        const GameValue heading = Game_Call(self, other, FN_arctan2, dx, dy) * WISP_DEGREES;
        const GameValue slow = Game_Global(VAR_slow_speed);
        // The drift is applied before the dash or charge is chosen, so it goes on during a dash
        // and adds to its movement.
        Game_HeadingMove(self, other, heading, Game_Var(self, VAR_move_speed), slow);
        if (Game_Var(self, VAR_quick_move).Bool())
            WispDash(self, other, slow);
        else
            WispChargeAndWatch(self, other, slow);
    }
    // Counts calls by a whole 1, whether or not `frame_on` is set and whatever the slow factor, so
    // the equality below is met exactly at 15.
    GameValue& active = Game_Var(self, VAR_system_count);
    active += 1;
    if (active == WISP_OPEN_AFTER) Game_Var(self, VAR_invincible) = ENEMY_OPEN;
}

void Wisp_Draw(CInstance* self, CInstance* other, const WispGlow& glow)
{
    if (Game_Script(psl_Script_frameout, self, other, WISP_HIDE_MARGIN, WISP_HIDE_MARGIN).Bool()) return;
    // Painted before the blend mode and alpha change, since those would otherwise affect the
    // canvas's own drawing.
    WispDrawCanvas(self, other, glow);
    const GameValue pulse = Game_FirstVarOr(OBJ_stage_task, VAR_count, 0);
    Game_Call(self, other, FN_gpu_set_blendmode, WISP_BLEND_ADD);
    Game_Call(self, other, FN_draw_set_alpha, GameValue(0.75) + Game_Sin360(self, other, pulse * 5) * 0.25);
    // Taking off 64 puts the canvas's centre on the wisp. The sideways shake is already painted
    // into the canvas, so it is added for the body alone.
    Game_Call(self, other, FN_draw_surface, Game_Var(self, VAR_bold_out_surf),
              Game_X(self) - WISP_CANVAS_CENTRE, Game_Y(self) - WISP_CANVAS_CENTRE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_gpu_set_blendmode, WISP_BLEND_NORMAL);
    const GameValue x = Game_X(self) + Game_Var(self, VAR_dmage_shockwave);
    WispDrawBody(self, other, x, Game_Y(self));
    if (Game_Var(self, VAR_damage_flash).Bool())
    {
        Game_Call(self, other, FN_gpu_set_fog, true, WISP_WHITE, 0, 1);
        WispDrawBody(self, other, x, Game_Y(self));
        Game_Call(self, other, FN_gpu_set_fog, false, WISP_WHITE, 0, 0);
    }
    Game_Script(psl_Script_mp_sweeper, self, other, WISP_GRAZE_RADIUS);
}

void Wisp_Destroy(CInstance* self, CInstance* other)
{
    // A surface is not released along with the instance that made it, so without this call each
    // destroyed wisp would leave its canvas in video memory.
    Game_Call(self, other, FN_surface_free, Game_Var(self, VAR_bold_out_surf));
}
