// The HUD's slow-mode pieces: a pendulum that hangs from the clock dial and swings once across
// the slow-mode period, growing in and shrinking away over 10 steps; and the charge ring over
// the player's head, four quarters filling inside a frame that pops in once the charge
// reaches 20 and pops out after it has been dropped.
#include "game/objects/hud/Gauge.h"

namespace
{
constexpr int PENDULUM_FULL = 10;
constexpr int PENDULUM_REST = 180; // the slow-mode count the swing ends at
constexpr int PENDULUM_SWING = 30; // degrees either way
constexpr int PIVOT_X = 288, PIVOT_Y = 28;
constexpr int PENDULUM_LENGTH = 58;
constexpr double BOB_FRAMES_PER_COUNT = 0.138888888;
constexpr int ROD_SPRITE = 103, BOB_SPRITE = 104;
constexpr int QUARTER_SPRITE = 156, FRAME_SPRITE = 157;
constexpr int CHARGE_SHOWN = 20;
constexpr int CHARGE_START = 30;
constexpr double CHARGE_PERCENT = 1.428571428;
constexpr int FRAME_POP = 5;
constexpr int FRAME_HOLD = 20;
constexpr double QUARTER_FRAMES_PER_PERCENT = 0.52;
constexpr int QUARTER_FULL = 13;
constexpr int RING_RISE = 80;

// The quarters: the percentage each starts from, the frame it is drawn at and its turn.
struct Quarter
{
    int from;
    int dx;
    int dy;
    int angle;
};
constexpr Quarter QUARTERS[] = {{0, 0, 0, 0}, {25, 1, 0, -90}, {50, 1, 1, -180}, {75, 0, 1, -270}};

void Pendulum(CInstance* self, CInstance* other)
{
    GameValue size = Game_Var(self, VAR_huriko_rot);
    if (!(size > 0)) return;
    const GameValue a = Gauge_Player(VAR_slow) ? Gauge_Player(VAR_slow_count) : GameValue(PENDULUM_REST);
    const GameValue angle = GameValue(PENDULUM_SWING) * Game_Script(psl_Script_cos360, self, other, a);
    const GameValue px = Gauge_X(self) + PIVOT_X;
    const GameValue py = Gauge_Y(self) + PIVOT_Y;
    Game_Call(self, other, FN_draw_sprite_ext, ROD_SPRITE, 0, px, py, 1, size * 0.1, angle, GAUGE_WHITE, 1);
    const GameValue r = GameValue(PENDULUM_LENGTH) * (size * 0.1);
    Game_Call(self, other, FN_draw_sprite_ext, BOB_SPRITE, Game_Call(self, other, FN_floor, a * BOB_FRAMES_PER_COUNT),
              px + r * Game_Script(psl_Script_sin360, self, other, angle),
              py + r * Game_Script(psl_Script_cos360, self, other, angle), 1, 1, 1, GAUGE_WHITE, 1);
}

// The frame pops in over 5 draws once the charge reaches 20 and stays at least 20 draws.
void RingFrameState(CInstance* self)
{
    const GameValue charge = Gauge_Player(VAR_tame);
    if (charge >= CHARGE_SHOWN) Game_Var(self, VAR_snail) = 1;
    if (Game_Var(self, VAR_snail))
    {
        if (Game_Var(self, VAR_snail_count) < FRAME_POP) Game_Var(self, VAR_snail_count) += 1;
    }
    else
    {
        if (Game_Var(self, VAR_snail_count) > 0) Game_Var(self, VAR_snail_count) -= 1;
        Game_Var(self, VAR_snail_count2) = 0;
    }
    if (Game_Var(self, VAR_snail_count) >= FRAME_POP)
    {
        Game_Var(self, VAR_snail_count2) += 1;
        if (Game_Var(self, VAR_snail_count2) >= FRAME_HOLD && charge < CHARGE_SHOWN)
            Game_Var(self, VAR_snail) = 0;
    }
}

void Ring(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x);
    const GameValue py = Game_BuiltinOf(player, BV_y) - RING_RISE;
    const GameValue charge = Gauge_Player(VAR_tame);
    if (charge > CHARGE_START)
    {
        GameValue p = (charge - CHARGE_START) * CHARGE_PERCENT;
        if (p < 0) p = 0;
        if (p > 100) p = 100;
        // Each quarter fills over its 25 percent; the ones before it are full.
        GameValue fill[4] = {0, 0, 0, 0};
        for (int q = 0; q < 4; ++q)
        {
            if (!(p >= QUARTERS[q].from)) continue;
            fill[q] = (p - QUARTERS[q].from) * QUARTER_FRAMES_PER_PERCENT;
            for (int before = 0; before < q; ++before)
                fill[before] = QUARTER_FULL;
        }
        if (p >= 100)
            for (GameValue& f : fill)
                f = QUARTER_FULL;
        for (int q = 0; q < 4; ++q)
        {
            if (!(p >= (q == 0 ? 1 : QUARTERS[q].from))) continue;
            Game_Call(self, other, FN_draw_sprite_ext, QUARTER_SPRITE, Game_Call(self, other, FN_floor, fill[q]),
                      px + QUARTERS[q].dx, py + QUARTERS[q].dy, 1, 1, QUARTERS[q].angle, GAUGE_WHITE, 1);
        }
    }
    const GameValue pop = Game_Var(self, VAR_snail_count);
    if (pop > 0)
        Game_Call(self, other, FN_draw_sprite_ext, FRAME_SPRITE, 0, px + 1, py, pop * 0.2, GameValue(2) - pop * 0.2, 0,
                  GAUGE_WHITE, 1);
}
} // namespace

void Gauge_PendulumSize(CInstance* self, CInstance*)
{
    GameValue& size = Game_Var(self, VAR_huriko_rot);
    const bool slow = Gauge_Player(VAR_slow).Bool();
    if (slow && size < PENDULUM_FULL) size += 1;
    if (!slow && size > 0) size -= 1;
}

void Gauge_PendulumAndRing(CInstance* self, CInstance* other, GaugeDraw&)
{
    Pendulum(self, other);
    RingFrameState(self);
    Ring(self, other);
}
