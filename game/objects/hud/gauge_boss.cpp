// The HUD's boss gauge: while a fight is on, a thin bar of cycling colours near the top of the
// screen shows the boss's health, growing in from its right end over the fight's first 100
// steps, with a blinking red trail behind it that holds the health of before the last hits
// for 180 steps and then runs down to the bar; the health itself stands to the left as five
// characters. The gauge knows nine bosses and their full health and follows whichever exists.
#include "game/objects/hud/Gauge.h"
#include "game/shapes/Travel.h"

namespace
{
// The bosses the gauge knows, in the order it looks at them (a later one present wins), each
// with the health it starts a fight with.
struct GaugeBossRow
{
    GameObject object;
    int fullHealth;
};
constexpr GaugeBossRow GAUGE_BOSSES[] = {
    {OBJ_QVenemy_0_08, 1000}, {OBJ_QVenemy_0_12, 2000},  {OBJ_QVenemy_0_28, 3500},
    {OBJ_QVenemy_0_46, 6000}, {OBJ_QVenemy_0_60, 6000},  {OBJ_QVenemy_0_70, 10000},
    {OBJ_QVenemy_0_0a, 8000}, {OBJ_QVenemy_0_1a, 12000}, {OBJ_QVenemy_0_3a, 6000},
};

constexpr int BOSS_GROW_STEPS = 100;
constexpr double BOSS_GROW_RATE = 0.01;
constexpr int BOSS_TRAIL_WAIT = 180;
constexpr double BOSS_TRAIL_FALL = 0.01;
// The bar: its right end, its rows and its full length, relative to the HUD's anchor.
constexpr int BOSS_BAR_RIGHT = 515;
constexpr int BOSS_BAR_TOP = 8;
constexpr int BOSS_BAR_BOTTOM = 13;
constexpr int BOSS_BAR_LENGTH = 167;
// The hue turns twice a degree a step; the three components stand a third of a turn apart.
constexpr int BOSS_HUE_RATE = 2;
constexpr int BOSS_HUE_MID = 128;
constexpr int BOSS_HUE_SWING = 127;
constexpr int BOSS_HUE_PHASES[3] = {0, 120, 240};
// The number: where it stands and how many characters it shows.
constexpr int BOSS_NUMBER_X = 326;
constexpr int BOSS_NUMBER_Y = 8;
constexpr int BOSS_NUMBER_WIDTH = 5;

bool BossFight(CInstance* self)
{
    return Game_Var(self, VAR_boss_mode) == 1;
}

// The health of the boss when one exists and has set its health (a boss sets it as it is
// created); false otherwise, and the boss then counts as absent.
bool BossHealth(CInstance* self, CInstance* other, const GaugeBossRow& boss, GameValue* health)
{
    if (!Game_Exists(self, other, boss.object)) return false;
    *health = Game_FirstVarOr(boss.object, VAR_enemy_hp, GameValue());
    return health->Kind() != ValueKind::Undefined;
}

// A filled bar `fraction` of the full length long, grown in by `boss_count`, ending at the
// right end.
void BossBar(CInstance* self, CInstance* other, const GameValue& fraction)
{
    const GameValue x = Gauge_X(self);
    const GameValue y = Gauge_Y(self);
    const GameValue right = x + BOSS_BAR_RIGHT;
    const GameValue length =
        GameValue(BOSS_BAR_LENGTH) * fraction * (Game_Var(self, VAR_boss_count) * BOSS_GROW_RATE);
    Game_Call(self, other, FN_draw_rectangle, right - length, y + BOSS_BAR_TOP, right, y + BOSS_BAR_BOTTOM,
              false);
}

GameValue BossHueComponent(CInstance* self, CInstance* other, int phase)
{
    const GameValue angle = Game_Var(self, VAR_anim) * BOSS_HUE_RATE + phase;
    return Game_Call(self, other, FN_floor,
                     GameValue(BOSS_HUE_MID) + GameValue(BOSS_HUE_SWING) * Game_Sin360(self, other, angle));
}
} // namespace

void Gauge_BossFillIn(CInstance* self, CInstance*)
{
    if (BossFight(self) && Game_Var(self, VAR_boss_count) < BOSS_GROW_STEPS)
        Game_Var(self, VAR_boss_count) += 1;
}

// The health as a fraction of the full health, of the last boss of the table present; with
// none the fraction stays.
void Gauge_BossRatio(CInstance* self, CInstance* other)
{
    GameValue health;
    for (const GaugeBossRow& boss : GAUGE_BOSSES)
        if (BossHealth(self, other, boss, &health))
            Game_Var(self, VAR_boss_hp) = health / GameValue(boss.fullHealth);
}

// A rise lifts the trail at once; after a change it waits 180 steps, then falls a hundredth a
// step while it is above the bar.
void Gauge_BossTrail(CInstance* self, CInstance*)
{
    GameValue& trail = Game_Var(self, VAR_enemy_hp_impact);
    const GameValue health = Game_Var(self, VAR_boss_hp);
    if (trail < health)
    {
        trail = health;
        Game_Var(self, VAR_enemy_hp_impact_count) = 0;
        return;
    }
    if (Game_Var(self, VAR_boss_hp_temp) != health)
    {
        Game_Var(self, VAR_enemy_hp_impact_count) = 0;
        Game_Var(self, VAR_boss_hp_temp) = health;
    }
    Game_Var(self, VAR_enemy_hp_impact_count) += 1;
    if (Game_Var(self, VAR_enemy_hp_impact_count) >= BOSS_TRAIL_WAIT && trail > health)
        trail -= BOSS_TRAIL_FALL;
}

// The trail in the blink colour, then the bar in the colour of the hue of this step.
void Gauge_BossGauge(CInstance* self, CInstance* other, GaugeDraw& draw)
{
    if (!BossFight(self)) return;
    Game_Call(self, other, FN_draw_set_halign, 0);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font3));
    Game_Call(self, other, FN_draw_set_colour, draw.blinkColour);
    BossBar(self, other, Game_Var(self, VAR_enemy_hp_impact));
    Game_Call(self, other, FN_draw_set_colour, GAUGE_WHITE);
    Game_Call(self, other, FN_draw_set_colour,
              Game_Call(self, other, FN_make_colour_rgb, BossHueComponent(self, other, BOSS_HUE_PHASES[0]),
                        BossHueComponent(self, other, BOSS_HUE_PHASES[1]),
                        BossHueComponent(self, other, BOSS_HUE_PHASES[2])));
    BossBar(self, other, Game_Var(self, VAR_boss_hp));
    Game_Call(self, other, FN_draw_set_colour, GAUGE_WHITE);
}

// Each boss of the table present shows its whole health, zero-padded to five characters, on
// one spot (the later on top), in the font and colour the status panel leaves.
void Gauge_BossHpNumber(CInstance* self, CInstance* other, GaugeDraw&)
{
    if (!BossFight(self)) return;
    const GameValue x = Gauge_X(self) + BOSS_NUMBER_X;
    const GameValue y = Gauge_Y(self) + BOSS_NUMBER_Y;
    GameValue health;
    for (const GaugeBossRow& boss : GAUGE_BOSSES)
    {
        if (!BossHealth(self, other, boss, &health)) continue;
        const GameValue whole = Game_Call(self, other, FN_floor, health);
        const GameValue text =
            Game_Script(psl_Script_string_right, self, other,
                        GameValue("0000") + Game_Call(self, other, FN_string, whole), BOSS_NUMBER_WIDTH);
        Game_Call(self, other, FN_draw_text, x, y, text);
    }
}
