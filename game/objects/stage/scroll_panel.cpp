// The pause screen's status panel: the plate that rises from the view's bottom edge while the
// screen opens, its two chains and ornaments, the menu's icon strip and cursor, the table of
// the player's statistics, the two flip plates and, once the opening is complete, the gem
// counters. It only reads state; the pause screen's step animates the counters it follows.
#include <cmath>

#include "game/objects/stage/Scroll.h"

namespace
{
constexpr int PANEL_WHITE = 16777215;
constexpr int HALIGN_LEFT = 0;
constexpr int HALIGN_RIGHT = 2;
// The panel rises this many pixels per opening step; the chains slide this many per unit.
constexpr int PANEL_RISE = 8;
constexpr int CHAIN_SLIDE = 10;
// The screen is fully open at this opening step, the flip animation done at this phase.
constexpr int PANEL_OPEN = 10;
constexpr int PANEL_PHASE_END = 90;

constexpr int SPRITE_CHAIN = 108;
constexpr int SPRITE_SIDE = 109;
constexpr int SPRITE_PLATE = 110;
constexpr int SPRITE_FLIP_FIRST = 112;
constexpr int SPRITE_FLIP_SECOND = 113;
constexpr int SPRITE_ROTATING = 114;
constexpr int SPRITE_SLIDING = 115;
constexpr int SPRITE_ICONS = 131;
constexpr int SPRITE_MARKER = 676;

// The chain pieces' distances from the anchor, beyond `chain`, nearest last.
constexpr int CHAIN_PIECES[] = {148, 74, 0};

// One column of the statistics table: where its labels start and its values end.
struct PanelColumn
{
    int labelX;
    int valueX;
};
constexpr PanelColumn PANEL_COLUMNS[] = {{143, 200}, {213, 270}, {283, 340}, {353, 410}};

// One entry of the table: its column, its row (0 to 2) and its label in both editions.
struct PanelEntry
{
    int column;
    int row;
    const char* label;
    const char* chinese;
};
enum PanelStat
{
    STAT_LEVEL,
    STAT_EXP,
    STAT_NEXT,
    STAT_HPMAX,
    STAT_MPMAX,
    STAT_KNIFE,
    STAT_ATK,
    STAT_DEF,
    STAT_TIME,
    STAT_GOLD,
    STAT_MAP,
    STAT_COUNT
};
constexpr PanelEntry PANEL_ENTRIES[STAT_COUNT] = {
    {0, 0, "LEVEL", "等级"},   {0, 1, "EXP", "经验"}, {0, 2, "NEXT", "接下来"}, {1, 0, "HPMAX", "生命值"},
    {1, 1, "MPMAX", "魔法值"}, {1, 2, "KNIFE", "刀"}, {2, 0, "ATK", "攻击"},    {2, 1, "DEF", "防御"},
    {2, 2, "TIME", "时间"},    {3, 0, "GD", "金"},    {3, 1, "MAP", "地图"},
};

// The text rows: the first one's height above the plate's base, and their spacing.
struct PanelRows
{
    int first;
    int pitch;
};
constexpr PanelRows ROWS_ENGLISH = {380, 9};
constexpr PanelRows ROWS_CHINESE = {367, 13};
// In the Chinese layout the values stand this far below their labels.
constexpr int CHINESE_VALUE_DROP = 6;

constexpr GameVariable GEM_COUNTERS[] = {VAR_juel00, VAR_juel01, VAR_juel02, VAR_juel03,
                                         VAR_juel04, VAR_juel05, VAR_juel06};

struct PanelPen
{
    CInstance* self;
    CInstance* other;

    GameValue Sin(const GameValue& degrees) const
    {
        return Game_Script(psl_Script_sin360, self, other, degrees);
    }
    GameValue Cos(const GameValue& degrees) const
    {
        return Game_Script(psl_Script_cos360, self, other, degrees);
    }
    GameValue Text(const GameValue& value) const { return Game_Call(self, other, FN_string, value); }
    void Sprite(int sprite, const GameValue& frame, const GameValue& x, const GameValue& y) const
    {
        Game_Call(self, other, FN_draw_sprite, sprite, frame, x, y);
    }
    void SpriteExt(int sprite, const GameValue& x, const GameValue& y, const GameValue& xscale,
                   const GameValue& yscale, const GameValue& angle) const
    {
        Game_Call(self, other, FN_draw_sprite_ext, sprite, 0, x, y, xscale, yscale, angle, PANEL_WHITE, 1);
    }
    void Write(const GameValue& x, const GameValue& y, const GameValue& text) const
    {
        Game_Call(self, other, FN_draw_text, x, y, text);
    }
};

// The decimal digit shown after the point: the third character of the fraction's text, so it
// comes from the two-decimal text ("0.10" for 0.099), and "0" when the fraction is whole.
GameValue DecimalDigit(const PanelPen& pen, const GameValue& power)
{
    const GameValue fraction = Game_Call(pen.self, pen.other, FN_frac, power);
    const GameValue digit = Game_Call(pen.self, pen.other, FN_string_char_at, pen.Text(fraction), 3);
    return digit == GameValue("") ? GameValue("0") : digit;
}

// A power as the panel shows it: its whole part, a point and its first decimal.
GameValue PowerText(const PanelPen& pen, const GameValue& power)
{
    return pen.Text(Game_Call(pen.self, pen.other, FN_floor, power)) + "." + DecimalDigit(pen, power);
}

} // namespace

void Scroll_DrawStatusPanel(CInstance* self, CInstance* other)
{
    const PanelPen pen{self, other};
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue rise = Game_Var(self, VAR_pause_count) * PANEL_RISE;
    const GameValue slide = Game_Var(self, VAR_pause_count3) * CHAIN_SLIDE;
    const GameValue phase = Game_Var(self, VAR_pause_count4);
    const GameValue chain = Game_Var(self, VAR_chain);
    const bool chinese = Game_Global(VAR_steam_china).Bool();

    // The two chains: three pieces each, from their anchors at 45 degrees down and inwards.
    const GameValue rightX = x + 625 + slide;
    const GameValue rightY = y + 244 - slide;
    for (int piece : CHAIN_PIECES)
    {
        const GameValue d = chain + piece;
        pen.Sprite(SPRITE_CHAIN, 0, rightX + d * pen.Sin(315), rightY + d * pen.Cos(315));
    }
    const GameValue leftX = x + 15 + slide;
    const GameValue leftY = y + 244 + slide;
    for (int piece : CHAIN_PIECES)
    {
        const GameValue d = chain + piece;
        pen.SpriteExt(SPRITE_CHAIN, leftX + d * pen.Sin(45), leftY + d * pen.Cos(45), -1, 1, 0);
    }

    pen.Sprite(SPRITE_SIDE, 0, x + 135 - rise, y + 360 - rise);
    pen.SpriteExt(SPRITE_SIDE, x + 505 + rise, y + 360 - rise, -1, 1, 0);
    pen.SpriteExt(SPRITE_ROTATING, x + 442, y + 391 - rise, 1, 1, GameValue(-85.5) + phase * 0.95);
    pen.Sprite(SPRITE_PLATE, chinese ? 1 : 0, x + 320, y + 360 - rise);
    pen.Sprite(SPRITE_SLIDING, 0, x + 230 + phase, y + (chinese ? 365 : 376) - rise);

    // The menu's icon strip, the cursor's square on the selected icon and the animated marker.
    const GameValue icon = Game_Var(self, VAR_icon_x);
    pen.Sprite(SPRITE_ICONS, 1, x + 467, y + 364 - rise);
    Game_Call(self, other, FN_draw_rectangle, x + 467 + icon, y + 364 - rise, x + 477 + icon, y + 374 - rise,
              true);
    pen.Sprite(SPRITE_MARKER, std::trunc((Game_Var(self, VAR_anim) * 0.25).Real()), x + 466, y + 392 - rise);

    // The statistics table: labels left-aligned, then values right-aligned on the same rows
    // (in the Chinese layout a smaller font, a little below the labels).
    const PanelRows& rows = chinese ? ROWS_CHINESE : ROWS_ENGLISH;
    GameValue rowY[3];
    for (int r = 0; r < 3; ++r)
        rowY[r] = y + (rows.first + rows.pitch * r) - rise;
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_halign, HALIGN_LEFT);
    for (const PanelEntry& entry : PANEL_ENTRIES)
        pen.Write(x + PANEL_COLUMNS[entry.column].labelX, rowY[entry.row],
                  chinese ? entry.chinese : entry.label);
    if (chinese)
    {
        Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font3));
        for (GameValue& row : rowY)
            row += CHINESE_VALUE_DROP;
    }

    // A missing HUD or player reads as 0.
    const GameValue level = Game_FirstVarOr(OBJ_gauge, VAR_player_level, 0);
    const GameValue attack = Game_FirstVarOr(OBJ_player, VAR_atk_power, 0);
    const GameValue defence = Game_FirstVarOr(OBJ_player, VAR_def_power, 0);
    GameValue values[STAT_COUNT];
    values[STAT_LEVEL] = pen.Text(level);
    values[STAT_EXP] = pen.Text(Game_Call(self, other, FN_round, Game_Global(VAR_experience)));
    values[STAT_NEXT] = pen.Text(Game_Element(Game_Global(VAR_exp_list), level.Int()));
    values[STAT_HPMAX] = pen.Text(Game_Global(VAR_hpup) * 10 + 100);
    values[STAT_MPMAX] = pen.Text(Game_Global(VAR_mpup) * 10 + 100);
    values[STAT_KNIFE] = pen.Text(Game_Global(VAR_exitem_A) * 3 + 18);
    values[STAT_ATK] = PowerText(pen, attack);
    values[STAT_DEF] = PowerText(pen, defence);
    values[STAT_TIME] = pen.Text(Game_Global(VAR_exitem_B) * 15 + 85);
    values[STAT_GOLD] = pen.Text(Game_Global(VAR_gold));
    values[STAT_MAP] = pen.Text(Scroll_MapPercent(self, other)) + "%";
    Game_Call(self, other, FN_draw_set_halign, HALIGN_RIGHT);
    for (int stat = 0; stat < STAT_COUNT; ++stat)
    {
        const PanelEntry& entry = PANEL_ENTRIES[stat];
        pen.Write(x + PANEL_COLUMNS[entry.column].valueX, rowY[entry.row], values[stat]);
    }

    // The flip plates: the first folds flat as the phase climbs to 90, the second unfolds.
    const GameValue cosine = pen.Cos(phase);
    pen.SpriteExt(SPRITE_FLIP_FIRST, x + 320, y + 406 - rise + cosine * 5, 1, cosine, 0);
    pen.SpriteExt(SPRITE_FLIP_SECOND, x + 320, y + 406 - rise + cosine * 15, 1, pen.Sin(phase), 0);

    // The gem counters appear once the opening is complete, four digits each.
    if (phase < PANEL_PHASE_END || Game_Var(self, VAR_pause_count) < PANEL_OPEN) return;
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font3));
    Game_Call(self, other, FN_draw_set_halign, HALIGN_RIGHT);
    for (int k = 0; k < 7; ++k)
    {
        const GameValue count = GameValue("000") + pen.Text(Game_Global(GEM_COUNTERS[k]));
        pen.Write(x + 268 + 20 * k, y + 343, Game_Script(psl_Script_string_right, self, other, count, 4));
    }
}
