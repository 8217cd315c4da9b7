// The MP orb: it bursts out of a grazed or swept enemy in a random direction and curves toward
// the player, turning a degree more each step, with a short coloured trail. Touching her it
// gives MP (a graze orb HP too), feeds the HUD's time stock, flashes her outline, asks for its
// sound and counts on the graze popup. Once she is knocked back it gives up and flees toward a
// point circling far outside the view, faster every step, until it is off screen.
#include <utility>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/SoundRequests.h"

namespace
{
// Its look: the sprite by edition, its frame the kind.
constexpr int ORB_SPRITE = 207;
constexpr int ORB_SPRITE_CHINA = 208;

// Flight: base speed, and the turn allowance's start and cap in one-degree turns a step.
constexpr int ORB_SPEED = 8;
constexpr int ORB_HOMING_START = 1;
constexpr int ORB_HOMING_CAP = 30;
// Radians to degrees as the game writes the factor (180 / 3.14).
constexpr double ORB_DEGREES = 57.324840764;
// Fleeing: the target's distance from the view's centre, its turn a step, the speed gained a
// step, and the margin beyond the view at which the orb is gone.
constexpr int ORB_FLEE_DISTANCE = 1280;
constexpr int ORB_FLEE_TURN = 3;
constexpr double ORB_FLEE_GAIN = 0.2;
constexpr int ORB_FLEE_MARGIN = 64;
constexpr int ORB_VIEW_HALF_WIDTH = 320;
constexpr int ORB_VIEW_HALF_HEIGHT = 180;
// The player's pick-up circle.
constexpr int ORB_REACH = 16;

// Gains: a base and a share of the kind-0 gems held, for MP and (graze orbs) HP; HP grows only
// from 1 up.
constexpr double ORB_SWEEP_MP = 0.13, ORB_SWEEP_MP_PER_GEM = 0.0001;
constexpr double ORB_GRAZE_MP = 0.45, ORB_GRAZE_MP_PER_GEM = 0.0002;
constexpr double ORB_GRAZE_HP = 0.45, ORB_GRAZE_HP_PER_GEM = 0.000075;
constexpr int ORB_HP_FLOOR = 1;
// The outline flash shows only at this graphic level or below.
constexpr int ORB_FLASH_LEVEL = 1;

// The trail: the last index kept (six points), its width, and the darkening per segment.
constexpr int ORB_TRAIL_LAST = 5;
constexpr int ORB_TRAIL_WIDTH = 4;
constexpr int ORB_TRAIL_FADE = 20;

// A kind's colours: the trail's newer end (its older end is 20 darker) and the outline flash.
struct OrbColours
{
    int trail[3];
    int outline[3];
};
constexpr OrbColours ORB_COLOURS[] = {
    {{255, 168, 223}, {255, 168, 223}}, // sweep orb
    {{168, 178, 255}, {0, 159, 255}},   // graze orb
};

// The graze popup: it counts orbs that come while its count is below this; it starts 80 above
// the player, its sound.
constexpr int GRAZE_OPEN_STEPS = 50;
constexpr int GRAZE_START_ABOVE = 80;
constexpr int GRAZE_MADE_DEPTH = -100;
constexpr int GRAZE_SOUND = 160;
// What a graze orb adds to it (3 and then 1 more), and a sweep orb.
constexpr int GRAZE_ORB_ADDS = 3;
constexpr int GRAZE_ORB_EXTRA = 1;
constexpr int SWEEP_ORB_ADDS = 1;

const OrbColours& KindColours(CInstance* self)
{
    return ORB_COLOURS[Game_Var(self, VAR_set_index) == 0 ? 0 : 1];
}
GameValue Rgb(CInstance* self, CInstance* other, const int (&rgb)[3], int darker)
{
    return Game_Call(self, other, FN_make_colour_rgb, rgb[0] - darker, rgb[1] - darker, rgb[2] - darker);
}

constexpr GameStartValue ORB_START_VALUES[] = {
    {VAR_set_index, 0},
    {VAR_dir, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_move_speed, ORB_SPEED},
    {VAR_x_array, 0, GameStartKind::Array},
    {VAR_y_array, 0, GameStartKind::Array},
    {VAR_homing, ORB_HOMING_START},
};
constexpr GameStartValue ORB_FLIGHT_START_VALUES[] = {
    {VAR_dis_x, 0},
    {VAR_dis_y, 0},
    {VAR_outframe, 0},
    {VAR_outacceleration, 0},
    {VAR_out_dir, 0, GameStartKind::Computed, Game_StartRandomAngle},
};

// This step's target: the player while homing (her knock-back turns the orb to fleeing from
// the next step), else the point circling 1280 pixels from the view's centre.
void ChooseTarget(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    if (Game_Var(self, VAR_outframe) == 0)
    {
        Game_Var(self, VAR_dis_x) = Game_BuiltinOf(player, BV_x);
        Game_Var(self, VAR_dis_y) = Game_BuiltinOf(player, BV_y);
        if (Game_VarOf(player, VAR_knock_back)) Game_Var(self, VAR_outframe) = 1;
        return;
    }
    if (Game_Var(self, VAR_outframe) != 1) return;
    Game_Var(self, VAR_outacceleration) += ORB_FLEE_GAIN;
    // The view's corner as the HUD records it; without a HUD, (0, 0).
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    GameValue& heading = Game_Var(self, VAR_out_dir);
    Game_Var(self, VAR_dis_x) =
        left + ORB_VIEW_HALF_WIDTH + Game_Script(psl_Script_sin360, self, other, heading) * ORB_FLEE_DISTANCE;
    Game_Var(self, VAR_dis_y) =
        top + ORB_VIEW_HALF_HEIGHT + Game_Script(psl_Script_cos360, self, other, heading) * ORB_FLEE_DISTANCE;
    heading += ORB_FLEE_TURN;
}

// Turns toward the target by at most `homing` degrees (one more allowed each step, up to 30),
// then moves along the new heading.
void TurnAndMove(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue toward =
        Game_Call(self, other, FN_arctan2, Game_Var(self, VAR_dis_x) - x, Game_Var(self, VAR_dis_y) - y) * ORB_DEGREES;
    GameValue& dir = Game_Var(self, VAR_dir);
    dir = Game_Script(psl_Script_homing360, self, other, dir, toward, Game_Var(self, VAR_homing));
    GameValue& homing = Game_Var(self, VAR_homing);
    if (homing < ORB_HOMING_CAP) homing += 1;

    const GameValue speed = Game_Var(self, VAR_move_speed) + Game_Var(self, VAR_outacceleration);
    Game_SetBuiltin(self, BV_x, x + Game_Script(psl_Script_sin360, self, other, dir) * speed);
    Game_SetBuiltin(self, BV_y, y + Game_Script(psl_Script_cos360, self, other, dir) * speed);
}

// The trail moves one place older (six points at most) and takes the new position first.
void RecordTrail(CInstance* self, CInstance* other)
{
    for (const auto& [var, position] : {std::pair{VAR_x_array, Game_X(self)}, std::pair{VAR_y_array, Game_Y(self)}})
    {
        GameValue& trail = Game_Var(self, var);
        trail = Game_Script(psl_Script_array_shift, self, other, trail, 0, ORB_TRAIL_LAST);
        Game_SetElement(trail, 0, position);
    }
}

// The graze popup counts the orb while it is open, or a new one starts.
void CountOnPopup(CInstance* self, CInstance* other)
{
    const bool graze = Game_Var(self, VAR_set_index) == 1;
    if (Game_Exists(self, other, OBJ_graze))
    {
        const int32_t popup = Game_Object(OBJ_graze);
        if (!(Game_VarOf(popup, VAR_count) < GRAZE_OPEN_STEPS)) return;
        Game_SetVarOn(popup, VAR_graze_count,
                      Game_VarOf(popup, VAR_graze_count) + (graze ? GRAZE_ORB_ADDS : SWEEP_ORB_ADDS));
        if (graze) Game_SetVarOn(popup, VAR_graze_count, Game_VarOf(popup, VAR_graze_count) + GRAZE_ORB_EXTRA);
        Game_SetVarOn(popup, VAR_count, 0);
        return;
    }
    Game_Sound(self, other, GRAZE_SOUND);
    const int32_t player = Game_Object(OBJ_player);
    const int32_t made = Game_Make(self, other, Game_BuiltinOf(player, BV_x),
                                   Game_BuiltinOf(player, BV_y) - GRAZE_START_ABOVE, GRAZE_MADE_DEPTH, OBJ_graze);
    if (graze) Game_SetVarOn(made, VAR_set_index, 1);
}

// The pick-up: the gains, the HUD's time stock, the orb gone, its sound, the outline flash and
// the popup. Partners that are missing are left alone.
void Absorb(CInstance* self, CInstance* other)
{
    const GameValue gems = Game_Global(VAR_juel00);
    if (Game_Var(self, VAR_set_index) == 0)
        Game_Global(VAR_mp) += ORB_SWEEP_MP + gems * ORB_SWEEP_MP_PER_GEM;
    else
    {
        Game_Global(VAR_mp) += ORB_GRAZE_MP + gems * ORB_GRAZE_MP_PER_GEM;
        if (Game_Global(VAR_hp) >= ORB_HP_FLOOR) Game_Global(VAR_hp) += ORB_GRAZE_HP + gems * ORB_GRAZE_HP_PER_GEM;
    }
    const int32_t hud = Game_Object(OBJ_gauge);
    Game_SetVarOn(hud, VAR_time_stop_count, Game_FirstVarOr(hud, VAR_time_stop_count, 0) + 1);
    Game_Call(self, other, FN_instance_destroy);
    Game_RequestSound(VAR_loop_audio_28);
    if (Game_Global(VAR_graphic_level) <= ORB_FLASH_LEVEL)
    {
        const int32_t vision = Game_Object(OBJ_player_vision);
        // The graze orb's blue for `set_index` 1, the sweep orb's pink for any other.
        const OrbColours& flash = ORB_COLOURS[Game_Var(self, VAR_set_index) == 1 ? 1 : 0];
        Game_SetVarOn(vision, VAR_make_colors, Rgb(self, other, flash.outline, 0));
        Game_SetVarOn(vision, VAR_outline_true, 1);
        Game_SetVarOn(vision, VAR_outline, 0);
    }
    CountOnPopup(self, other);
}
} // namespace

void psl_Object_mp_get_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, ORB_START_VALUES);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetStartValues(self, other, ORB_FLIGHT_START_VALUES);
}

GAME_PRECREATE_INHERITED(mp_get_ob)

// No time-stop gate and no slow motion: orbs fly on while time is stopped or slowed. Without a
// player the orb holds still.
void psl_Object_mp_get_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Exists(self, other, OBJ_player))
    {
        ChooseTarget(self, other);
        TurnAndMove(self, other);
        RecordTrail(self, other);
        if (Game_Var(self, VAR_outframe) == 0 &&
            Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), ORB_REACH,
                      Game_Object(OBJ_player), false, true) != TARGET_NOONE)
            Absorb(self, other);
    }
    if (Game_Var(self, VAR_outframe) == 1 &&
        Game_Script(psl_Script_frameout, self, other, ORB_FLEE_MARGIN, ORB_FLEE_MARGIN))
        Game_Call(self, other, FN_instance_destroy);
}

// Drawn while paused too: the trail's segments whose older point is set, then the orb on top.
void psl_Object_mp_get_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue& xs = Game_Var(self, VAR_x_array);
    const GameValue& ys = Game_Var(self, VAR_y_array);
    const GameValue points = Game_Call(self, other, FN_array_length_1d, xs);
    if (points > 1)
    {
        const OrbColours& colours = KindColours(self);
        for (GameValue i = 0; i < points - 1; i += 1)
        {
            const int32_t newer = i.Int();
            const GameValue olderX = Game_Element(xs, newer + 1);
            const GameValue olderY = Game_Element(ys, newer + 1);
            if (olderX == 0 || olderY == 0) continue;
            const int darker = ORB_TRAIL_FADE * newer;
            Game_Call(self, other, FN_draw_line_width_color, Game_Element(xs, newer), Game_Element(ys, newer),
                      olderX, olderY, ORB_TRAIL_WIDTH, Rgb(self, other, colours.trail, darker),
                      Rgb(self, other, colours.trail, darker + ORB_TRAIL_FADE));
        }
    }
    Game_Call(self, other, FN_draw_sprite, Game_Global(VAR_steam_china) ? ORB_SPRITE_CHINA : ORB_SPRITE,
              Game_Var(self, VAR_set_index), Game_X(self), Game_Y(self));
}

// Releases the trail.
void psl_Object_mp_get_ob_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_x_array) = 0;
    Game_Var(self, VAR_y_array) = 0;
}
