// The stone throne's drawing: the whole set piece in pseudo-3D, each part a fraction of the way
// with the view's centre so that the parts further back drift more slowly: the backdrop's tiers,
// the projector coming down from above (removed with three explosions once the boss is beaten
// and the monitor has closed), the monitor with its face, its two slanted side panels, its four
// side displays opening one after another and the player's silhouette, the seated figure under
// its fading shadow or the piece of the boss's entrance, and the three pedestals as solids in
// perspective. Everything but the monitor goes through the time-stop shader while time is
// stopped; the monitor then shows its grey picture.
#include <cmath>

#include "game/shapes/ArenaParallax.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
// The draw event packs the view's centre, the anchor position and the time-stop state into one
// DrawContext, and the helpers take their positions from it, so the parts of one frame agree on
// the same view. Parts are painted back to front, later calls covering earlier ones. Fog, blend
// mode, draw colour and shader are global drawing state, so a helper that changes one sets it back
// to neutral before it returns. Projector also changes the game: it clears its own flag and makes
// the explosions.
constexpr int WHITE = 0xFFFFFF;
constexpr double VIEW_HALF_WIDTH = 320;

constexpr int SPRITE_TIERS = 791;
constexpr int SPRITE_PROJECTOR = 497;
constexpr int SPRITE_MONITOR = 495;
constexpr int SPRITE_MONITOR_STOPPED = 496;
constexpr int SPRITE_DISPLAYS[2][3] = {{498, 499, 502}, {500, 501, 503}}; // running, stopped
constexpr int SPRITE_FIGURE = 843;
constexpr int SPRITE_DESCENDING = 844;
constexpr int SPRITE_RISING = 845;
constexpr int SPRITE_FIRST_CHANGE = 846;
constexpr int SPRITE_SECOND_CHANGE = 847;
constexpr int SPRITE_PEDESTAL_SIDE = 796;
constexpr int SPRITE_PEDESTAL_FRONT = 797;

struct DrawContext
{
    CInstance* self;
    CInstance* other;
    bool stopped;
    double C; // the view's centre
    double startX;
    double y;
    // With k = 0 a part stays at startX, with k = 1 it sits on the view's centre. For startX 1000,
    // C 1200 and k = 0.25 the result is 1050, so a larger k means less drift across the screen.
    double X(double k) const { return startX - (startX - C) * k; }
};

double VarOf(CInstance* self, GameVariable var) { return Game_Var(self, var).Real(); }

GameValue Rgb(const DrawContext& d, int r, int g, int b)
{
    return Game_Call(d.self, d.other, FN_make_colour_rgb, r, g, b);
}

void SpriteExt(const DrawContext& d, int sprite, const GameValue& frame, double x, double y, double xs, double ys,
               const GameValue& colour, double alpha)
{
    Game_Call(d.self, d.other, FN_draw_sprite_ext, sprite, frame, x, y, xs, ys, 0, colour, alpha);
}

// The corners are x, y pairs in the order top left, top right, bottom right, bottom left; another
// order twists or flips the picture.
void SpritePos(const DrawContext& d, int sprite, const GameValue& frame, const double (&corners)[8], double alpha)
{
    Game_Call(d.self, d.other, FN_draw_sprite_pos, sprite, frame, corners[0], corners[1], corners[2], corners[3],
              corners[4], corners[5], corners[6], corners[7], alpha);
}

double Floor(const DrawContext& d, double v) { return Game_Call(d.self, d.other, FN_floor, v).Real(); }

void Projector(const DrawContext& d)
{
    CInstance* self = d.self;
    if (!Game_Var(self, VAR_projector_on)) return;
    // The factor is 90 / 140, so a projector_y of 0 to 140 covers a quarter sine wave: k falls
    // from 1 (140 pixels up) to 0 (in place), slowing down as it arrives.
    const double k = 1 - Game_Script(psl_Script_sin360, self, d.other, VarOf(self, VAR_projector_y) * 0.642857142857143).Real();
    double f = 0;
    if (Game_Var(self, VAR_monitor_count) > GameValue(0)) f = 1 + Floor(d, VarOf(self, VAR_projector_anim));
    const double x27 = d.X(0.27), x185 = d.X(0.185);
    SpriteExt(d, SPRITE_PROJECTOR, f, x27, (d.y - 200) - 140 * k, 1, 1, WHITE, 1);
    // The two side units also travel sideways, from 54 pixels off the centre line at k = 1 to 150
    // at k = 0. They use the frames four after the middle unit's, and the left one is mirrored by
    // its negative scale.
    SpriteExt(d, SPRITE_PROJECTOR, f + 4, (x185 + 150) - 96 * k, (d.y - 220) - 140 * k, 1, 1, WHITE, 1);
    SpriteExt(d, SPRITE_PROJECTOR, f + 4, (x185 - 150) + 96 * k, (d.y - 220) - 140 * k, -1, 1, WHITE, 1);
    // This frame's projector is already drawn; clearing the flag makes the next call return at the
    // top, so the explosions are made once. They stand at the lowered positions, whatever k is.
    if (Game_Var(self, VAR_monitor_count) <= GameValue(0) && Game_Exists(self, d.other, OBJ_QVdestroy_0_60))
    {
        Game_Var(self, VAR_projector_on) = 0;
        const GameValue depth = Game_Builtin(self, BV_depth);
        Game_Make(self, d.other, x27, d.y - 200, depth, OBJ_bomb);
        Game_Make(self, d.other, x185 + 150, d.y - 220, depth, OBJ_bomb);
        Game_Make(self, d.other, x185 - 150, d.y - 220, depth, OBJ_bomb);
    }
}

double Clamped(double level)
{
    if (level >= 1) level = 1;
    if (level <= 0) level = 0;
    return level;
}

void Monitor(const DrawContext& d)
{
    CInstance* self = d.self;
    const double mc = VarOf(self, VAR_monitor_count);
    if (!(mc > 0)) return;
    // The two counters are floored separately before they are added, so the sum is always a whole
    // frame. Damage swaps the first counter for its own and starts 20 frames further on.
    double F = Floor(d, VarOf(self, VAR_monitor_anim2) * 2) + Floor(d, VarOf(self, VAR_monitor_anim));
    if (Game_Var(self, VAR_monitor_damage))
        F = 20 + Floor(d, VarOf(self, VAR_monitor_damage_anim) * 2) + Floor(d, VarOf(self, VAR_monitor_anim));
    // The opacity swings between 0.25 and 0.75: monitor_alpha 0 gives 0.75, 1 gives 0.5 and 2
    // gives 0.25. A time stop holds it at the middle value.
    double A = 0.5 + Game_Script(psl_Script_cos360, self, d.other, VarOf(self, VAR_monitor_alpha) * 90).Real() * 0.25;
    int M = SPRITE_MONITOR;
    if (d.stopped)
    {
        A = 0.5;
        M = SPRITE_MONITOR_STOPPED;
    }
    const double top = d.y - 150;
    const double x22 = d.X(0.22), x15 = d.X(0.15);
    SpriteExt(d, M, F, Game_Call(self, d.other, FN_round, d.X(0.25)).Real(), top, 1, mc, WHITE, A);
    // At mc = 1 the panel is 56 pixels high at its inner edge and 80 at its outer one, which makes
    // it seem to slant towards the viewer. The heights scale with mc, so the panels open together
    // with the monitor.
    SpritePos(d, M, F,
              {x22 + 100, top - 28 * mc, x15 + 165, top - 54 * mc, x15 + 165, top + 26 * mc, x22 + 100, top + 28 * mc},
              A);
    SpritePos(d, M, F,
              {x15 - 165, top - 54 * mc, x22 - 100, top - 28 * mc, x22 - 100, top + 28 * mc, x15 - 165, top + 26 * mc},
              A);
    const double sub = VarOf(self, VAR_submonitor_count);
    // One counter opens four displays in turn: at 2.5 the first two are full size, the third is at
    // half and the fourth is still at 0.
    const double s1 = Clamped(sub), s2 = Clamped(sub - 1), s3 = Clamped(sub - 2), s4 = Clamped(sub - 3);
    const int* displays = SPRITE_DISPLAYS[d.stopped ? 1 : 0];
    const GameValue fog = d.stopped ? Rgb(d, 227, 227, 227) : Rgb(d, 228, 255, 200);
    // The fog replaces the player's sprite colours with one flat colour, leaving a silhouette. It
    // has to be off again before the displays are drawn, or they would turn flat as well.
    Game_Call(self, d.other, FN_gpu_set_fog, true, fog, 0, 1);
    Game_Call(self, d.other, FN_draw_sprite_ext, Game_Var(self, VAR_p_sprite), Game_Var(self, VAR_p_index), x22 - 50,
              d.y - 176, Game_Var(self, VAR_p_xscale) * 0.5 * s4 * mc, Game_Var(self, VAR_p_yscale) * 0.5 * s4 * mc, 0,
              WHITE, A * 0.5);
    Game_Call(self, d.other, FN_gpu_set_fog, false, WHITE, 0, 0);
    Game_Call(self, d.other, FN_gpu_set_blendmode, 1);
    SpriteExt(d, displays[0], 0, x22 + 50, d.y - 128, mc * s3, mc * s3, WHITE, A * 0.5);
    SpriteExt(d, displays[1], 0, x22 - 50, d.y - 176, mc * s4, mc * s4, WHITE, A * 0.5);
    // The outer displays change width as the view moves. With C 100 left of startX, t is 0.1: the
    // right one is 1.1 wide and the left one 0.9, its negative scale mirroring it.
    const double t = (d.startX - d.C) * 0.001;
    SpriteExt(d, displays[2], 0, x15 + 125, d.y - 156, (1 + t) * mc * s1, mc * s1, WHITE, A * 0.7);
    SpriteExt(d, displays[2], 0, x15 - 125, d.y - 156, (t - 1) * mc * s2, mc * s2, WHITE, A * 0.7);
    Game_Call(self, d.other, FN_gpu_set_blendmode, 0);
}

// A computed frame number is truncated toward zero.
GameValue Frame(double f) { return std::trunc(f); }

void FigureAndPiece(const DrawContext& d)
{
    CInstance* self = d.self;
    const double x23 = d.X(0.23);
    const double phase = VarOf(self, VAR_sprite_count);
    const double anim = VarOf(self, VAR_anim);
    // At ivent_bool00 = 0 the piece hangs 300 pixels above its resting height, and at 100 it rests
    // at y - 45.
    const double lowered = (d.y - 45) - (100 - VarOf(self, VAR_ivent_bool00)) * 3;
    if (phase < 4)
    {
        Game_Call(self, d.other, FN_draw_sprite, SPRITE_FIGURE, Frame(anim * 0.1), x23 + 1, d.y - 71);
        Game_Call(self, d.other, FN_gpu_set_fog, true, Rgb(d, 25, 24, 33), 0, 1);
        // A flat dark copy on the same frame and position covers the figure exactly; it is opaque
        // at tesvi_alpha 0 and gone at 1.
        SpriteExt(d, SPRITE_FIGURE, Frame(anim * 0.1), x23 + 1, d.y - 71, 1, 1, WHITE,
                  1 - VarOf(self, VAR_tesvi_alpha));
        Game_Call(self, d.other, FN_gpu_set_fog, false, WHITE, 0, 0);
    }
    if (phase == 0) Game_Call(self, d.other, FN_draw_sprite, SPRITE_DESCENDING, Frame(anim * 0.5), x23, lowered);
    if (phase >= 1 && phase <= 2)
        Game_Call(self, d.other, FN_draw_sprite, SPRITE_FIRST_CHANGE, Frame(VarOf(self, VAR_anim2)), x23, d.y - 45);
    if (phase == 3)
        Game_Call(self, d.other, FN_draw_sprite, SPRITE_SECOND_CHANGE, Frame(VarOf(self, VAR_anim3)), x23, d.y - 45);
    if (phase == 4) Game_Call(self, d.other, FN_draw_sprite, SPRITE_RISING, Frame(anim * 0.5), x23, lowered);
}

enum PedestalShade
{
    LIGHT,
    DARK
};
// A shading triangle: the top point, the bottom point and the point below the top one, on the
// bottom row or (to the ground) on the throne's own y.
struct PedestalTriangle
{
    PedestalShade shade;
    int top;        // a1 .. a4
    int bottom;     // b1 .. b4
    bool toGround;
};
constexpr PedestalTriangle MIDDLE_SHADES[] = {{LIGHT, 2, 2, false}, {DARK, 3, 4, false}};
constexpr PedestalTriangle RIGHT_SHADES[] = {{DARK, 3, 4, false}, {LIGHT, 2, 1, false}, {LIGHT, 4, 3, true}};
constexpr PedestalTriangle LEFT_SHADES[] = {{LIGHT, 2, 2, false}, {DARK, 3, 4, false}, {DARK, 1, 2, true}};

template <size_t N>
void Pedestal(const DrawContext& d, double p, double dd, const PedestalTriangle (&shades)[N], const GameValue& c4)
{
    CInstance* self = d.self;
    const double yT = d.y - 48, yB = d.y - 7;
    // Both rows are subtracted from p, so index 1 is the rightmost corner on screen and 4 the
    // leftmost. The top row is centred on p - dd.
    const double a[5] = {0, dd - 51, dd - 35, dd + 35, dd + 51};
    // The bottom row is 20 pixels wider on either side and moves by only 0.6875 of dd. With dd =
    // 128 the top shifts 128 pixels and the bottom 88, which gives the perspective.
    const double b[5] = {0, (dd - 51 - 20) - dd * 0.3125, (dd - 35 - 20) - dd * 0.3125, (dd + 35 + 20) - dd * 0.3125,
                         (dd + 51 + 20) - dd * 0.3125};
    for (const PedestalTriangle& s : shades)
    {
        const GameValue colour = s.shade == LIGHT ? Rgb(d, 170, 168, 174) : Rgb(d, 36, 34, 48);
        Game_Call(self, d.other, FN_draw_set_colour, colour);
        const double low = s.toGround ? d.y : yB;
        Game_Call(self, d.other, FN_draw_triangle, p - a[s.top], yT, p - b[s.bottom], low, p - a[s.top], low, false);
    }
    Game_Call(self, d.other, FN_draw_set_colour, WHITE);
    // Six strips, 8 pixels apart, slide from the top row's centre towards the bottom row's. At i =
    // 5 the shift is about 0.309 of dd, close to the 0.3125 between the rows.
    for (int i = 0; i < 6; ++i)
        SpriteExt(d, SPRITE_PEDESTAL_FRONT, i, (p - dd) + (dd * 0.28125) * (i * 0.22), yT + 8 * i, 1, 1, c4, 1);
    SpritePos(d, SPRITE_PEDESTAL_SIDE, 0, {p - a[2], yT, p - a[1], yT, p - b[1], yB, p - b[2], yB}, 1);
    SpritePos(d, SPRITE_PEDESTAL_SIDE, 0, {p - a[4], yT, p - a[3], yT, p - b[3], yB, p - b[4], yB}, 1);
    SpriteExt(d, SPRITE_PEDESTAL_SIDE, 1, p - b[2], yB, 1, 1, c4, 1);
    SpriteExt(d, SPRITE_PEDESTAL_SIDE, 1, p - b[4], yB, 1, 1, c4, 1);
}
} // namespace

void psl_Object_stone_gyokuza_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const DrawContext d{self, other, Game_TimeStopOn(),
                        Game_FirstVarOr(OBJ_gauge, VAR_xx, 0).Real() + VIEW_HALF_WIDTH, VarOf(self, VAR_start_x),
                        Game_Y(self).Real()};
    const GameValue c1 = Rgb(d, 110, 110, 110), c2 = Rgb(d, 140, 140, 140), c3 = Rgb(d, 170, 170, 170),
                    c4 = Rgb(d, 200, 200, 200);
    // The monitor is drawn between an untint and a tint because it picks its own stopped sprites;
    // under the shader they would be altered a second time.
    auto tint = [&] { if (d.stopped) Game_Call(self, other, FN_shader_set, GAME_TIME_STOP_SHADER); };
    auto untint = [&] { if (d.stopped) Game_Call(self, other, FN_shader_reset); };

    tint();
    SpriteExt(d, SPRITE_TIERS, 3, d.X(0.25), d.y, 1, 1, c1, 1);
    SpriteExt(d, SPRITE_TIERS, 2, d.X(0.23), d.y, 1, 1, c2, 1);
    SpriteExt(d, SPRITE_TIERS, 1, d.X(0.21) + 192, d.y, 1, 1, c3, 1);
    SpriteExt(d, SPRITE_TIERS, 1, d.X(0.21), d.y, 1, 1, c3, 1);
    SpriteExt(d, SPRITE_TIERS, 1, d.X(0.21) - 192, d.y, 1, 1, c3, 1);
    Projector(d);
    untint();
    Monitor(d);
    tint();
    FigureAndPiece(d);
    Pedestal(d, d.startX, (d.startX - d.C) * 0.2, MIDDLE_SHADES, c4);
    // With the view centred on startX, dd is 128 and the top lands at startX + 192, the same
    // offset as the right copy of the front tier.
    Pedestal(d, d.startX + 320, (d.startX + 640 - d.C) * 0.2, RIGHT_SHADES, c4);
    Pedestal(d, d.startX - 320, (d.startX - 640 - d.C) * 0.2, LEFT_SHADES, c4);
    untint();
}
