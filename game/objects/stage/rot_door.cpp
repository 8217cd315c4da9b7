// The revolving door: four wings a quarter turn apart turn about a vertical axis through the
// door's x. The wing that stands across the corridor is a thin wall that sweeps sideways as
// the door turns, pushes the player out of its way and stops thrown knives; between two such
// wings there is a short opening. Slow motion turns it five times slower and widens the
// opening, the time stop halts it (the opening widened, the standing wing still blocking).
// The picture is drawn from the same angle: a fixed frame, then the four wings squeezed by
// the cosine of their angles, shaded, and the end faces of two of them.
#include <algorithm>
#include <cmath>

#include "game/shapes/DoorKnifeStop.h"
#include "game/shapes/TimeStopTint.h"
#include "game/shapes/Travel.h"

namespace
{
// Drawn behind the player's effects.
constexpr int ROT_DOOR_DEPTH_BEHIND_VISION = 40;
// Out of view by more than this the door stands still and harmless; drawn up to the larger.
constexpr int ROT_DOOR_STEP_MARGIN = 64;
constexpr int ROT_DOOR_DRAW_MARGIN = 128;
// A wing: its face starts 5.5 pixels off the axis (6 for the incoming wing's wall), runs
// 57 pixels and is 11 pixels thick; the body spans y + 5 to y + 91 for every test.
constexpr double WING_OFFSET = 5.5;
constexpr double WING_OFFSET_INCOMING = 6;
constexpr double WING_LENGTH = 57;
constexpr double WING_THICKNESS = 11;
constexpr int BODY_TOP = 5;
constexpr int BODY_BOTTOM = 91;
// The angles: the near wing blocks above -35, the next below -55, each widened in slow motion
// and during the time stop.
constexpr double NEAR_WING_END = -35;
constexpr double NEXT_WING_START = -55;
constexpr double OPENING_WIDENING = 10;
constexpr double TURN_NORMAL = 1;
constexpr double TURN_SLOW = 0.2;
constexpr double QUARTER_TURN = 90;
// The pushes: a strip of 32 pixels on each side, the player kept 6 pixels clear, at most
// 8 pixels a step and side.
constexpr int PUSH_STRIP = 32;
constexpr int PUSH_CLEAR = 6;
constexpr int PUSH_MOST = 8;

// The drawing: sprites, the shading's black at half alpha, and the shading heights.
constexpr int SPRITE_WING = 741;
constexpr int SPRITE_FRAME = 742;
constexpr int WING_FACE = 0;
constexpr int WING_END = 1;
constexpr int WING_HUB = 2;
constexpr int HUB_OFFSET = 6;
constexpr int WHITE = 16777215;
constexpr int BLACK = 0;
constexpr double SHADE_ALPHA = 0.5;
constexpr int SHADE_TOP = 3;
constexpr int SHADE_BOTTOM = 45;
constexpr int SHADE_TALL_BOTTOM = 92;
constexpr double SHADE_HEIGHT = 42;
constexpr double SHADE_HEIGHT_BACK = 45;
constexpr double TALL_SHADE_LIMIT = -45;
constexpr double HALF_TURN = 180;
constexpr double EIGHTH_TURN = 45;
constexpr double GREY_FULL = 255;
constexpr double GREY_SWING = 128;
constexpr double GREY_BACK = 63;
constexpr double GREY_BACK_SWING = 192;

// The player's slow motion and time stop (no player reads as off).
bool PlayerSlow()
{
    return Game_FirstVarOr(OBJ_player, VAR_slow, 0).Bool();
}

// Moves the player by 1 pixel at a time in `dir`, at most 8 times, until she is clear of
// `limit` (left of it when pushed left, right of it when pushed right).
void Push(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& x2, const GameValue& limit,
          int dir)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue y = Game_Y(self);
    if (Game_Call(self, other, FN_collision_rectangle, x1, y + BODY_TOP, x2, y + BODY_BOTTOM, player, false,
                  false) == TARGET_NOONE)
        return;
    auto clear = [&]
    {
        const GameValue px = Game_BuiltinOf(player, BV_x);
        return dir < 0 ? px < limit : px > limit;
    };
    if (clear()) return;
    for (int i = 0; i < PUSH_MOST; ++i)
    {
        Game_SetBuiltinOn(player, BV_x, Game_BuiltinOf(player, BV_x) + dir);
        if (clear()) break;
    }
}

// A grey of the drawing: the level truncated toward zero (kept within 0..255 where asked).
GameValue Grey(CInstance* self, CInstance* other, const GameValue& level)
{
    const GameValue g = std::trunc(level.Real());
    return Game_Call(self, other, FN_make_colour_rgb, g, g, g);
}

void Rect(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1, const GameValue& x2,
          const GameValue& y2)
{
    Game_Call(self, other, FN_draw_rectangle, x1, y1, x2, y2, false);
}
void Tri(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1, const GameValue& x2,
         const GameValue& y2, const GameValue& x3, const GameValue& y3)
{
    Game_Call(self, other, FN_draw_triangle, x1, y1, x2, y2, x3, y3, false);
}
} // namespace

void psl_Object_rot_door_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_rot) = 0;
    Game_Var(self, VAR_collision_line_l) = 0;
    Game_Var(self, VAR_collision_line_r) = 0;
    Game_Var(self, VAR_collision_true) = 0;
    Game_SetBuiltin(self, BV_depth,
                    Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth) + ROT_DOOR_DEPTH_BEHIND_VISION);
}

GAME_PRECREATE_INHERITED(rot_door)

void psl_Object_rot_door_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Script(psl_Script_frameout, self, other, ROT_DOOR_STEP_MARGIN, ROT_DOOR_STEP_MARGIN)) return;
    const bool slow = PlayerSlow();
    const double widening = slow || Game_TimeStopOn() ? OPENING_WIDENING : 0;

    GameValue& rot = Game_Var(self, VAR_rot);
    GameValue& left = Game_Var(self, VAR_collision_line_l);
    GameValue& right = Game_Var(self, VAR_collision_line_r);
    GameValue& blocking = Game_Var(self, VAR_collision_true);
    const GameValue x = Game_X(self);
    if (rot > widening + NEAR_WING_END)
    {
        blocking = 1;
        const GameValue r = rot - QUARTER_TURN;
        const GameValue c = Game_Cos360(self, other, r);
        const GameValue s = Game_Sin360(self, other, r);
        left = x + c * WING_OFFSET + s * WING_OFFSET + c * WING_LENGTH;
        right = left - s * WING_THICKNESS;
    }
    else if (rot < NEXT_WING_START - widening)
    {
        blocking = 1;
        const GameValue c = Game_Cos360(self, other, rot);
        const GameValue s = Game_Sin360(self, other, rot);
        left = x + c * WING_OFFSET_INCOMING + s * WING_OFFSET + c * WING_LENGTH;
        right = left - s * WING_THICKNESS;
    }
    else
        blocking = 0;

    if (blocking == 1)
    {
        const GameValue l = left, r = right;
        Push(self, other, l - PUSH_STRIP, l, l - PUSH_CLEAR, -1);
        Push(self, other, r, r + PUSH_STRIP, r + PUSH_CLEAR, 1);
        const GameValue y = Game_Y(self);
        Game_DoorStopsKnife(self, other, l, y + BODY_TOP, r, y + BODY_BOTTOM);
    }

    if (Game_Script(psl_Script_theworld, self, other)) return;
    GameValue& turned = Game_Var(self, VAR_rot);
    turned -= slow ? TURN_SLOW : TURN_NORMAL;
    if (turned <= -QUARTER_TURN) turned += QUARTER_TURN;
}

void psl_Object_rot_door_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, ROT_DOOR_DRAW_MARGIN, ROT_DOOR_DRAW_MARGIN)) return;
    const bool tinted = Game_TimeStopOn();
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue R = Game_Var(self, VAR_rot);
    auto c = [&](const GameValue& a) { return Game_Cos360(self, other, a); };
    auto s = [&](const GameValue& a) { return Game_Sin360(self, other, a); };
    // Where a wing's face begins and ends, on either side of the wing.
    auto N = [&](const GameValue& a) { return x + c(a) * WING_OFFSET - s(a) * WING_OFFSET; };
    auto F = [&](const GameValue& a) { return N(a) + c(a) * WING_LENGTH; };
    auto N2 = [&](const GameValue& a) { return x + c(a) * WING_OFFSET + s(a) * WING_OFFSET; };
    auto F2 = [&](const GameValue& a) { return N2(a) + c(a) * WING_LENGTH; };
    auto wing = [&](int frameIndex, const GameValue& at, const GameValue& scale, const GameValue& colour)
    {
        if (tinted) Game_Call(self, other, FN_shader_set, GAME_TIME_STOP_SHADER);
        Game_Call(self, other, FN_draw_sprite_ext, SPRITE_WING, frameIndex, at, y, scale, 1, 0, colour, 1);
        if (tinted) Game_Call(self, other, FN_shader_reset);
        Game_Call(self, other, FN_draw_set_colour, BLACK);
        Game_Call(self, other, FN_draw_set_alpha, SHADE_ALPHA);
    };
    auto shaded = [&] { Game_Call(self, other, FN_draw_set_alpha, 1); };
    auto white = [&] { Game_Call(self, other, FN_draw_set_colour, WHITE); };

    if (tinted) Game_Call(self, other, FN_shader_set, GAME_TIME_STOP_SHADER);
    Game_Call(self, other, FN_draw_sprite, SPRITE_FRAME, 0, x, y);
    Game_Call(self, other, FN_draw_sprite, SPRITE_WING, WING_HUB, x - HUB_OFFSET, y);

    // 1: the wing behind, mirrored to the left of the hub.
    {
        const GameValue a = R - HALF_TURN;
        const GameValue back = c(R - QUARTER_TURN);
        wing(WING_FACE, N(a), c(a), Grey(self, other, back * GREY_SWING + GREY_FULL));
        Rect(self, other, N(a) - 1, y + SHADE_TOP, F(a), y + SHADE_BOTTOM);
        Tri(self, other, N(a) - 1, y + SHADE_BOTTOM, F(a) - 1, y + SHADE_BOTTOM, F(a) - 1,
            y + SHADE_BOTTOM - back * SHADE_HEIGHT_BACK);
        shaded();
    }
    // 2: the wing going away; its grey held within 255 (layer 6 draws over it).
    {
        const GameValue a = R - QUARTER_TURN;
        const double level = std::min(GREY_FULL, (c(a + QUARTER_TURN) * GREY_SWING + GREY_FULL).Real());
        wing(WING_FACE, N(a), c(a), Grey(self, other, level));
        Rect(self, other, N(a) - 1, y + SHADE_TOP, F(a), y + SHADE_BOTTOM);
        Tri(self, other, N(a) - 1, y + SHADE_BOTTOM, F(a) - 1, y + SHADE_BOTTOM, F(a) - 1,
            y + SHADE_BOTTOM - c(R) * SHADE_HEIGHT);
        shaded();
    }
    // 3: the wing coming round.
    {
        const GameValue a = R + QUARTER_TURN;
        const GameValue at = x + c(a) * WING_OFFSET + s(R - QUARTER_TURN) * WING_OFFSET;
        wing(WING_FACE, at, c(a), Grey(self, other, c(a) * GREY_FULL));
        Rect(self, other, N(a), y + SHADE_TOP, F(a) - 1, y + SHADE_BOTTOM);
        Rect(self, other, N(a), y + SHADE_TOP, F(a) - 1 - c(a) * WING_LENGTH * c(a + EIGHTH_TURN),
             y + SHADE_TALL_BOTTOM);
        shaded();
    }
    // 4: the wing facing the viewer.
    {
        const GameValue a = R;
        const GameValue h = y + SHADE_TOP + c(a) * SHADE_HEIGHT;
        wing(WING_FACE, N2(a), c(a), WHITE);
        Rect(self, other, N2(a), y + SHADE_TOP, F2(a) - 1, h);
        Tri(self, other, N2(a) - 1, h, F2(a) - 1, h, N2(a) - 1, y + SHADE_BOTTOM);
        if (R >= TALL_SHADE_LIMIT)
            Rect(self, other, N2(a), y + SHADE_TOP, F2(a) - 1 - c(a) * WING_LENGTH * c(a + EIGHTH_TURN),
                 y + SHADE_TALL_BOTTOM);
        shaded();
        white();
    }
    // 5: the end face of layer 4's wing, on the incoming wall's line.
    {
        const GameValue a = R;
        const GameValue mid = x + c(a) * WING_OFFSET_INCOMING + c(a) * WING_LENGTH;
        wing(WING_END, F(a), s(a), WHITE);
        Rect(self, other, mid + s(a) * WING_OFFSET, y + SHADE_TOP, mid - s(a) * WING_OFFSET - 1,
             y + SHADE_TOP + c(a) * SHADE_HEIGHT);
        shaded();
        white();
    }
    // 6: the going wing again, over layer 2.
    {
        const GameValue a = R - QUARTER_TURN;
        const GameValue h = y + SHADE_TOP - c(a) * SHADE_HEIGHT;
        wing(WING_FACE, N(a), c(a), Grey(self, other, GameValue(GREY_BACK) - c(a) * GREY_BACK_SWING));
        Rect(self, other, N(a) - 1, y + SHADE_TOP, F(a), h);
        Tri(self, other, N(a) - 1, h, F(a) - 1, h, N(a) - 1, y + SHADE_BOTTOM);
        shaded();
    }
    // 7: the end face of layer 6's wing, on the near wall's line.
    {
        const GameValue a = R - QUARTER_TURN;
        const GameValue mid = x + c(a) * WING_OFFSET + c(a) * WING_LENGTH;
        wing(WING_END, F(a), s(a), WHITE);
        Rect(self, other, mid + s(a) * WING_OFFSET, y + SHADE_TOP, mid - s(a) * WING_OFFSET - 1,
             y + SHADE_TOP - c(a) * SHADE_HEIGHT);
        shaded();
        white();
    }
}
