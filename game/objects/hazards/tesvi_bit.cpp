// The jet boss's two bits and its flyer. A bit follows the boss's position trail five places
// back on its own side, swings round the boss in depth when the boss turns (frame, brightness
// and drawing order follow the turn), tilts its barrel while the boss asks, and keeps the trail
// of its muzzle point, which it draws as two thin fading lines; the boss fires from that point.
// The flyer crosses the view at a fixed height and drops a small bomb every six steps over the
// middle of the view. Neither has a record; both hold in the pause and the time stop and read
// the slow-motion rate themselves.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr int BIT_SPRITE = 481;
// The turn runs from 0 to 40; the bits change places at its middle.
constexpr double BIT_TURN_END = 40;
constexpr double BIT_TURN_MIDDLE = 20;
constexpr double BIT_TURN_ARC = 4.5;
constexpr double BIT_FRAME_PER_TURN = 0.174;
constexpr double BIT_LAST_FRAME = 6;
constexpr double BIT_DIM_PER_TURN = 0.0125;
constexpr double BIT_SIDE = 26;
constexpr double BIT_BULGE = 16;
// The tilt: quarter units of 3 degrees a step, up to 15 units.
constexpr double BIT_TILT_STEP = 0.25;
constexpr double BIT_TILT_MOST = 15;
constexpr double BIT_TILT_UNIT = 3;
// The boss's trail entry the bits stand on.
constexpr int BIT_TRAIL_BACK = 5;
constexpr int BIT_TRAIL_LAST = 8;
constexpr int BIT_TRAIL_SEGMENTS = 7;
constexpr double BIT_LINE_OFFSET = 4.5;
constexpr double BIT_LINE_WIDTH = 3;
constexpr int BIT_WHITE = 16777215;

constexpr GameStartValue BIT_START_VALUES[] = {
    {VAR_set_dir, 0},
    {VAR_dir_count, 0},
    {VAR_anim, 0},
    {VAR_dark, 0},
    {VAR_angle, 0},
    {VAR_angle_on, 0},
    {VAR_angle_count, 0},
    {VAR_juko_px, 0},
    {VAR_juko_py, 0},
    {VAR_juko_color, 255},
    {VAR_juko_alpha, 0.5},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_angle, 0, GameStartKind::Array},
};

// The flyer: its speed, the middle of the view where it bombs, and where it leaves.
constexpr double FLYER_SPEED = 4;
constexpr double FLYER_BOMB_FROM = 64;
constexpr double FLYER_BOMB_TO = 576;
constexpr double FLYER_GONE_RIGHT = 688;
constexpr double FLYER_GONE_LEFT = -48;
constexpr double FLYER_BOMB_EVERY = 6;
constexpr double FLYER_BOMB_DROP = 19;
constexpr double FLYER_BOMB_SCALE = 0.2;
constexpr double FLYER_BOMB_TURN = 4;
constexpr int FLYER_BOMB_SOUND = 3;
constexpr double FLYER_DEPTH = 640;

constexpr GameStartValue FLYER_START_VALUES[] = {
    {VAR_bullet_count, 0},
    {VAR_bullet_angle, 0},
};

// Moves the value toward the bound by the step, or sets the bound once it is reached.
void TowardBound(GameValue& value, const GameValue& step, double bound, bool rising)
{
    if (rising ? value < bound : value > bound)
        value += rising ? step : -step;
    else
        value = GameValue(bound);
}

// The trail: one place older (nine entries at most), the newest value first.
void Remember(CInstance* self, CInstance* other, GameVariable trail, const GameValue& value)
{
    GameValue& past = Game_Var(self, trail);
    past = Game_Script(psl_Script_array_shift, self, other, past, 0, BIT_TRAIL_LAST);
    Game_SetElement(past, 0, value);
}

// One line of a trail segment, offset by the two angles.
void TrailLine(CInstance* self, CInstance* other, int i, const GameValue& a1, const GameValue& a2)
{
    const GameValue& xs = Game_Var(self, VAR_afterarray_x);
    const GameValue& ys = Game_Var(self, VAR_afterarray_y);
    const GameValue dx = Game_Sin360(self, other, a1) * BIT_LINE_OFFSET;
    const GameValue dy = Game_Cos360(self, other, a2) * BIT_LINE_OFFSET;
    Game_Call(self, other, FN_draw_line_width, Game_Element(xs, i) + dx,
              Game_Element(ys, i) - GameValue(1) + dy, Game_Element(xs, i + 1) + dx,
              Game_Element(ys, i + 1) - GameValue(1) + dy, BIT_LINE_WIDTH);
}
} // namespace

void psl_Object_tesvi_bit_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, BIT_START_VALUES);
}

GAME_PRECREATE_INHERITED(tesvi_bit_ob)

void psl_Object_tesvi_bit_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    if (!Game_Exists(self, other, OBJ_QVenemy_0_60))
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const int32_t boss = Game_Object(OBJ_QVenemy_0_60);
    const GameValue slow = Game_Global(VAR_slow_speed);
    const bool facing = Game_BuiltinOf(boss, BV_image_xscale) == 1;
    GameValue& turn = Game_Var(self, VAR_dir_count);
    TowardBound(turn, slow, facing ? 0 : BIT_TURN_END, !facing);
    const GameValue c = Game_Sin360(self, other, Game_Var(self, VAR_dir_count) * BIT_TURN_ARC);

    const bool tilting = Game_Var(self, VAR_angle_on).Bool();
    const double tiltTo = !tilting ? 0 : facing ? BIT_TILT_MOST : -BIT_TILT_MOST;
    GameValue& tilt = Game_Var(self, VAR_angle_count);
    TowardBound(tilt, slow * BIT_TILT_STEP, tiltTo, tilting == facing);

    GameValue tx = 0, ty = 0;
    const GameValue trailX = Game_VarOf(boss, VAR_afterarray_x);
    if (Game_Call(self, other, FN_array_length_1d, trailX) > BIT_TRAIL_BACK)
    {
        tx = Game_Element(trailX, BIT_TRAIL_BACK);
        ty = Game_Element(Game_VarOf(boss, VAR_afterarray_y), BIT_TRAIL_BACK);
    }
    Game_SetBuiltin(self, BV_y, ty);
    const GameValue bossDepth = Game_BuiltinOf(boss, BV_depth);
    const GameValue phase = Game_Var(self, VAR_dir_count);
    const bool frontHalf = phase < BIT_TURN_MIDDLE;
    if (Game_Var(self, VAR_set_dir) == 0)
    {
        Game_Var(self, VAR_anim) = phase * BIT_FRAME_PER_TURN;
        Game_Var(self, VAR_dark) = GameValue(1) - phase * BIT_DIM_PER_TURN;
        Game_SetBuiltin(self, BV_image_xscale, 1);
        Game_SetBuiltin(self, BV_depth, frontHalf ? bossDepth - GameValue(1) : bossDepth + GameValue(1));
        Game_SetBuiltin(self, BV_x, tx + GameValue(BIT_SIDE) + c * BIT_BULGE);
    }
    if (Game_Var(self, VAR_set_dir) == 1)
    {
        Game_Var(self, VAR_anim) = GameValue(BIT_LAST_FRAME) - phase * BIT_FRAME_PER_TURN;
        Game_Var(self, VAR_dark) = GameValue(1) - (GameValue(BIT_TURN_END) - phase) * BIT_DIM_PER_TURN;
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_SetBuiltin(self, BV_depth, frontHalf ? bossDepth + GameValue(1) : bossDepth - GameValue(1));
        Game_SetBuiltin(self, BV_x, tx - GameValue(BIT_SIDE) - c * BIT_BULGE);
    }
    const GameValue angle = Game_Var(self, VAR_angle_count) * BIT_TILT_UNIT;
    Game_Var(self, VAR_angle) = angle;
    // The muzzle lies turn - 20 pixels from the origin across the barrel.
    const GameValue reach = phase - GameValue(BIT_TURN_MIDDLE);
    Game_Var(self, VAR_juko_px) = Game_X(self) + Game_Sin360(self, other, angle + GameValue(90)) * reach;
    Game_Var(self, VAR_juko_py) = Game_Y(self) + Game_Cos360(self, other, angle + GameValue(90)) * reach;
    Remember(self, other, VAR_afterarray_x, Game_Var(self, VAR_juko_px));
    Remember(self, other, VAR_afterarray_y, Game_Var(self, VAR_juko_py));
    Remember(self, other, VAR_afterarray_angle, angle);
}

void psl_Object_tesvi_bit_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue grey = std::trunc(Game_Var(self, VAR_dark).Real() * 255);
    Game_Call(self, other, FN_draw_sprite_ext, BIT_SPRITE, std::trunc(Game_Var(self, VAR_anim).Real()),
              Game_X(self), Game_Y(self), Game_Builtin(self, BV_image_xscale), 1, Game_Var(self, VAR_angle),
              Game_Call(self, other, FN_make_colour_rgb, grey, grey, grey), 1);
    const GameValue angles = Game_Var(self, VAR_afterarray_angle);
    if (Game_Call(self, other, FN_array_length_1d, angles) < BIT_TRAIL_LAST) return;
    for (int i = 0; i < BIT_TRAIL_SEGMENTS; ++i)
    {
        // Both ends take the newer angle sideways and the older one up and down.
        const GameValue a1 = Game_Element(angles, i), a2 = Game_Element(angles, i + 1);
        Game_Call(self, other, FN_draw_set_alpha,
                  Game_Var(self, VAR_juko_alpha) *
                      (GameValue(1) - GameValue(i) / GameValue(BIT_TRAIL_SEGMENTS)));
        Game_Call(self, other, FN_draw_set_colour, Game_Var(self, VAR_juko_color));
        TrailLine(self, other, i, a1, a2);
        TrailLine(self, other, i, a1 - GameValue(180), a2 - GameValue(180));
        Game_Call(self, other, FN_draw_set_colour, BIT_WHITE);
        Game_Call(self, other, FN_draw_set_alpha, 1);
    }
}

void psl_Object_tesvi_away_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, FLYER_DEPTH);
    Game_SetStartValues(self, other, FLYER_START_VALUES);
}

GAME_PRECREATE_INHERITED(tesvi_away_ob)

void psl_Object_tesvi_away_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;

    // Not slowed; past the far edge it is destroyed and the step runs on.
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    if (Game_Builtin(self, BV_image_xscale) == 1)
    {
        Game_SetBuiltin(self, BV_x, Game_X(self) + GameValue(FLYER_SPEED));
        if (Game_X(self) >= left + GameValue(FLYER_GONE_RIGHT)) Game_Call(self, other, FN_instance_destroy);
    }
    else
    {
        Game_SetBuiltin(self, BV_x, Game_X(self) - GameValue(FLYER_SPEED));
        if (Game_X(self) <= left + GameValue(FLYER_GONE_LEFT)) Game_Call(self, other, FN_instance_destroy);
    }
    const GameValue x = Game_X(self);
    if (!(x >= left + GameValue(FLYER_BOMB_FROM) && x <= left + GameValue(FLYER_BOMB_TO))) return;
    GameValue& count = Game_Var(self, VAR_bullet_count);
    count += Game_Global(VAR_slow_speed);
    if (!(count >= FLYER_BOMB_EVERY)) return;
    count = GameValue(0);
    const int32_t bomb = Game_Make(self, other, x, Game_Y(self) - GameValue(FLYER_BOMB_DROP),
                                   Game_Builtin(self, BV_depth) - GameValue(1), OBJ_QVenemy_0_68);
    Game_SetBuiltinOn(bomb, BV_image_xscale, FLYER_BOMB_SCALE);
    Game_SetBuiltinOn(bomb, BV_image_yscale, FLYER_BOMB_SCALE);
    Game_SetBuiltinOn(bomb, BV_image_angle, Game_Var(self, VAR_bullet_angle));
    Game_Var(self, VAR_bullet_angle) += GameValue(FLYER_BOMB_TURN);
    Game_Sound(self, other, FLYER_BOMB_SOUND);
}
