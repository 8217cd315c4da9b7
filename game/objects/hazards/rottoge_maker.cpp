// The drum: an upright cylinder `yscale` tiles high that turns about its axis, carrying a
// helix of spike rows 8 pixels and 30 degrees apart. It draws itself in depth, the far
// spikes behind its body and the near ones in front, sends an invisible hitbox down its face
// once a turn, and keeps the machine sound loud while it is near the middle of the view.
// It has no pause gate: only the player's time stop holds it.
#include <algorithm>
#include <cmath>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr GameStartValue DRUM_START_VALUES[] = {
    {VAR_yscale, 4},
    {VAR_rot, 0},
};
constexpr GameStartValue DRUM_TURN_VALUES[] = {
    {VAR_set_dir, -1},
    {VAR_create_d, 1},
    {VAR_anim, 0},
};
constexpr int DRUM_DEPTH = 500;
// The turn a step in degrees and the body's animation, at normal speed and in slow mode.
constexpr double DRUM_TURN = 8;
constexpr double DRUM_TURN_SLOW = 2;
constexpr double DRUM_ANIM = 0.5;
constexpr double DRUM_ANIM_SLOW = 0.1;
constexpr double DRUM_ANIM_CYCLE = 2;
constexpr double DRUM_WHOLE_TURN = 360;
// The hitbox leaves once a turn, as the angle falls below this.
constexpr double DRUM_HITBOX_ANGLE = 90;
// Rows: 4 a tile, 8 pixels and 30 degrees apart.
constexpr int DRUM_TILE = 32;
constexpr int DRUM_ROWS_PER_TILE = 4;
constexpr int DRUM_ROW_HEIGHT = 8;
constexpr int DRUM_ROW_MIDDLE = 4;
constexpr double DRUM_ROW_TURN = 30;
constexpr double DRUM_FAR_SIDE = 180;
// The sprites: base, body (three frames a group), spike and near-side marker.
constexpr int DRUM_BASE_SPRITE = 412;
constexpr int DRUM_BODY_SPRITE = 409;
constexpr int DRUM_SPIKE_SPRITE = 410;
constexpr int DRUM_MARKER_SPRITE = 413;
constexpr int DRUM_BODY_GROUP = 3;
// A spike's picture follows its angle; it stands this far off the axis.
constexpr double DRUM_FRAME_PER_DEGREE = 0.238;
constexpr double DRUM_SPIKE_REACH = 6.5;
// The machine sound: full within 200 pixels of the view's middle, silent beyond 400.
constexpr double DRUM_SOUND_FULL_AT = 200;
constexpr double DRUM_SOUND_TOP = 100;
constexpr double DRUM_VIEW_HALF_WIDTH = 320;
constexpr double DRUM_VIEW_HALF_HEIGHT = 180;
constexpr int DRUM_TILE_HALF = 16;

GameValue Whole(const GameValue& value)
{
    return std::trunc(value.Real());
}

// A grey of the whole part of g.
GameValue Grey(CInstance* self, CInstance* other, const GameValue& g)
{
    const GameValue level = Whole(g);
    return Game_Call(self, other, FN_make_colour_rgb, level, level, level);
}

// The spike of row i at the angle a: lit dimmer on the top row.
void Spike(CInstance* self, CInstance* other, double row, const GameValue& a)
{
    const GameValue shade = Game_Sin360(self, other, a + 15);
    const GameValue g = row == 1 ? GameValue(64) + shade * 64 : GameValue(128) + shade * 127;
    const GameValue dir = Game_Var(self, VAR_set_dir);
    Game_Call(self, other, FN_draw_sprite_ext, DRUM_SPIKE_SPRITE, Whole(a * DRUM_FRAME_PER_DEGREE),
              Game_X(self) + GameValue(DRUM_SPIKE_REACH) * Game_Sin360(self, other, a - 90) * dir,
              Game_Y(self) + GameValue(row) * DRUM_ROW_HEIGHT + DRUM_ROW_MIDDLE, dir, 1, 0,
              Grey(self, other, g), 1);
}

void Marker(CInstance* self, CInstance* other, double row, const GameValue& a)
{
    const GameValue h = GameValue(128) + Game_Sin360(self, other, a + 195) * 127;
    const GameValue dir = Game_Var(self, VAR_set_dir);
    Game_Call(self, other, FN_draw_sprite_ext, DRUM_MARKER_SPRITE, Whole(a * DRUM_FRAME_PER_DEGREE),
              Game_X(self) + GameValue(DRUM_SPIKE_REACH) * Game_Sin360(self, other, a + 90) * dir,
              Game_Y(self) + GameValue(row) * DRUM_ROW_HEIGHT + DRUM_ROW_MIDDLE,
              Game_Cos360(self, other, a + 90) * dir, 1, 0, Grey(self, other, h), 1);
}

// The indices of the rows (or tiles) of the given pitch that can reach into the view, whose
// top lies `offset` below the drum's top: none when the offset is not a number.
struct DrumSpan
{
    double from = 0;
    double to = -1;
};
DrumSpan InView(const GameValue& offset, double pitch)
{
    constexpr double VIEW_HEIGHT = 360;
    constexpr double SLACK = 2;
    DrumSpan span;
    const double o = offset.Real();
    if (!std::isfinite(o)) return span;
    span.from = std::max(0.0, std::floor(o / pitch) - SLACK);
    span.to = std::ceil((o + VIEW_HEIGHT) / pitch) + SLACK;
    return span;
}

// Raises the machine sound's loudness to what the drum's distance from the view's middle gives.
void RaiseSound(CInstance* self, CInstance* other)
{
    const GameValue middleY = Game_Y(self) + Game_Var(self, VAR_yscale) * DRUM_TILE_HALF;
    const GameValue viewX = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + DRUM_VIEW_HALF_WIDTH;
    const GameValue viewY = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + DRUM_VIEW_HALF_HEIGHT;
    const GameValue d = Game_Call(self, other, FN_point_distance, Game_X(self), middleY, viewX, viewY);
    GameValue v = GameValue(DRUM_SOUND_FULL_AT) - d / 2;
    if (v <= 0) v = 0;
    if (v >= DRUM_SOUND_TOP) v = DRUM_SOUND_TOP;
    if (Game_FirstVarOr(OBJ_audio_task, VAR_volume_1021, 0) < v)
        Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_volume_1021, v);
}
} // namespace

void psl_Object_rottoge_maker_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, DRUM_START_VALUES);
    Game_SetBuiltin(self, BV_depth, DRUM_DEPTH);
    Game_SetStartValues(self, other, DRUM_TURN_VALUES);
}

GAME_PRECREATE_INHERITED(rottoge_maker)

void psl_Object_rottoge_maker_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& rot = Game_Var(self, VAR_rot);
    GameValue& anim = Game_Var(self, VAR_anim);
    const bool stopped = Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
    if (Game_FirstVarOr(OBJ_player, VAR_slow, 0))
    {
        rot -= DRUM_TURN_SLOW;
        anim += DRUM_ANIM_SLOW;
    }
    else if (!stopped)
    {
        rot -= DRUM_TURN;
        anim += DRUM_ANIM;
    }
    if (anim >= DRUM_ANIM_CYCLE) anim -= DRUM_ANIM_CYCLE;
    if (rot < DRUM_HITBOX_ANGLE && !Game_Var(self, VAR_create_d))
    {
        const int32_t hitbox = Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_QVenemy_a_02);
        const GameValue dir = Game_Var(self, VAR_set_dir);
        Game_SetVarOn(hitbox, VAR_set_dir, dir);
        Game_SetVarOn(hitbox, VAR_yscale, Game_Var(self, VAR_yscale));
        Game_SetBuiltinOn(hitbox, BV_image_xscale, dir);
        Game_Var(self, VAR_create_d) = 1;
    }
    if (rot < 0)
    {
        rot += DRUM_WHOLE_TURN;
        Game_Var(self, VAR_create_d) = 0;
    }
    if (!stopped && !Game_FirstVarOr(OBJ_input_task, VAR_pause, 0)) RaiseSound(self, other);
}

// Rows and tiles are drawn only where they can reach into the view, so that a drum of any
// height draws at most a view's height of them. The view is read from the camera of view 0
// as this frame shows it: the HUD's record of it is made in the HUD's drawing, after the
// drum's, and so lags a frame behind a moving camera.
void psl_Object_rottoge_maker_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue tiles = Game_Var(self, VAR_yscale);
    const GameValue rows = tiles * DRUM_ROWS_PER_TILE;
    const GameValue rot = Game_Var(self, VAR_rot);
    const GameValue viewTop =
        Game_Call(self, other, FN_camera_get_view_y, Game_Builtin(self, BV_view_camera, 0));
    const DrumSpan rowSpan = InView(viewTop - y, DRUM_ROW_HEIGHT);
    const DrumSpan tileSpan = InView(viewTop - y, DRUM_TILE);
    const auto angle = [&](double row) { return rot + GameValue(DRUM_ROW_TURN) * row; };
    const auto farSide = [&](const GameValue& a)
    { return Game_Script(psl_Script_dir360, self, other, a) >= DRUM_FAR_SIDE; };
    const auto carries = [&](double row) { return row > 0 && GameValue(row) < rows - 1; };

    Game_Call(self, other, FN_draw_sprite, DRUM_BASE_SPRITE, 0, x, y);
    for (double i = rowSpan.from; i <= rowSpan.to && GameValue(i) < rows; ++i)
    {
        const GameValue a = angle(i);
        if (carries(i) && farSide(a)) Spike(self, other, i, a);
    }
    const GameValue group = Game_Call(self, other, FN_round, Game_Var(self, VAR_anim)) * DRUM_BODY_GROUP;
    for (double i = tileSpan.from; i <= tileSpan.to && GameValue(i) < tiles; ++i)
    {
        const GameValue top = y + GameValue(i) * DRUM_TILE;
        if (i == 0) Game_Call(self, other, FN_draw_sprite, DRUM_BODY_SPRITE, group, x, top);
        if (i > 0 && GameValue(i) < tiles - 1)
            Game_Call(self, other, FN_draw_sprite, DRUM_BODY_SPRITE, group + 1, x, top);
        if (GameValue(i) == tiles - 1)
            Game_Call(self, other, FN_draw_sprite, DRUM_BODY_SPRITE, group + 2, x, top);
    }
    for (double i = rowSpan.from; i <= rowSpan.to && GameValue(i) < rows; ++i)
    {
        if (!carries(i)) continue;
        const GameValue a = angle(i);
        const bool far = farSide(a);
        if (!far) Spike(self, other, i, a);
        if (far && i > 1) Marker(self, other, i, a);
    }
}
