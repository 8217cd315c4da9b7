// The HUD's status panel: HP and MP regenerate a little every step, HP, MP, money and the gem
// counts are kept within their limits, and the HP damage trail holds the old HP for 180
// unpaused steps after a loss before it runs down. The draw shows the panel, the bars with
// the trail behind the HP bar, the numbers, the frame rate and the clear marks.
#include <string_view>

#include "game/objects/hud/Gauge.h"

namespace
{
constexpr double MP_PER_LEVEL = 0.0005;
constexpr double MP_BASE = 0.01;
constexpr double MP_PER_GEM = 0.000004;
constexpr double HP_PER_GEM = 0.000004;
constexpr double GOLD_MAX = 99999999;
constexpr double GEM_MAX = 9999;
constexpr GameVariable GEM_COUNTS[] = {VAR_juel00, VAR_juel01, VAR_juel02, VAR_juel03,
                                       VAR_juel04, VAR_juel05, VAR_juel06};
constexpr int TRAIL_WAIT = 180;
constexpr int HP_BAR_SPRITE = 85, MP_BAR_SPRITE = 86;
constexpr int CHINESE_PIECES_SPRITE = 183;
constexpr double CHINESE_FILL_SCALE = 9.09;
constexpr int CHINESE_PIECE_SIZE = 11;

// The clear marks: sprites and places by edition and by whether the second ending is done.
struct ClearMark
{
    int sprite;
    int dx;
};
struct ClearMarks
{
    ClearMark first;
    ClearMark second; // sprite 0: none
    int dy;
};
constexpr ClearMarks CLEAR_MARKS[2][2] = {
    {{{164, 323}, {0, 0}, -3}, {{166, 323}, {164, 343}, -3}},
    {{{165, 323}, {0, 0}, -6}, {{167, 323}, {165, 345}, -6}},
};
constexpr int SAVE_FIRST_ENDING = 228;
constexpr int SAVE_SECOND_ENDING = 234;

GameValue WholeHp(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_floor, Game_Global(VAR_hp));
}

// The last `count` characters of `zeros` followed by the text of `value`.
GameValue Padded(CInstance* self, CInstance* other, const char* zeros, const GameValue& value, int count)
{
    return Game_Script(psl_Script_string_right, self, other,
                       GameValue(zeros) + Game_Call(self, other, FN_string, value), count);
}

void ChinesePieces(CInstance* self, CInstance* other)
{
    const GameValue x = Gauge_X(self);
    const GameValue y = Gauge_Y(self);
    Game_Call(self, other, FN_draw_sprite, CHINESE_PIECES_SPRITE, 0, x + 138, y + 5);
    Game_Call(self, other, FN_draw_sprite, CHINESE_PIECES_SPRITE, 1, x + 125, y + 17);
    GameValue fillH = (Game_Global(VAR_hp) / Gauge_MaxHp() - 0.64) * CHINESE_FILL_SCALE;
    GameValue fillM = (Game_Global(VAR_mp) / Gauge_MaxMp() - 0.51) * CHINESE_FILL_SCALE;
    for (GameValue* fill : {&fillH, &fillM})
    {
        if (*fill >= 1) *fill = 1;
        if (*fill <= 0) *fill = 0;
    }
    Game_Call(self, other, FN_draw_sprite_part, CHINESE_PIECES_SPRITE, 2, 0, 0, fillH * CHINESE_PIECE_SIZE,
              CHINESE_PIECE_SIZE, x + 138, y + 5);
    Game_Call(self, other, FN_draw_sprite_part, CHINESE_PIECES_SPRITE, 3, 0, 0, fillM * CHINESE_PIECE_SIZE,
              CHINESE_PIECE_SIZE, x + 125, y + 17);
}

// Whether the save's progress flag holds the text "1".
bool Done(int flag)
{
    const GameValue value = Game_Element(Game_Global(VAR_save_temp), flag);
    const char* text = value.Text();
    return text && std::string_view(text) == "1";
}
} // namespace

void Gauge_Regeneration(CInstance* self, CInstance* other)
{
    if (Gauge_Input(VAR_ignore_A) || Game_Exists(self, other, OBJ_textbox) || Gauge_Input(VAR_pause)) return;
    Game_Global(VAR_mp) += Game_Var(self, VAR_player_level) * MP_PER_LEVEL +
                           (GameValue(MP_BASE) + Game_Global(VAR_juel01) * MP_PER_GEM);
    Game_Global(VAR_hp) += Game_Global(VAR_juel05) * HP_PER_GEM;
}

void Gauge_KeepInRange(CInstance*, CInstance*)
{
    if (Game_Global(VAR_hp) <= 0) Game_Global(VAR_hp) = 0;
    if (Game_Global(VAR_mp) <= 0) Game_Global(VAR_mp) = 0;
    if (Game_Global(VAR_hp) > Gauge_MaxHp()) Game_Global(VAR_hp) = Gauge_MaxHp();
    if (Game_Global(VAR_mp) > Gauge_MaxMp()) Game_Global(VAR_mp) = Gauge_MaxMp();
    if (Game_Global(VAR_gold) >= GOLD_MAX) Game_Global(VAR_gold) = GOLD_MAX;
}

void Gauge_GemsInRange(CInstance*, CInstance*)
{
    for (GameVariable gem : GEM_COUNTS)
        if (Game_Global(gem) >= GEM_MAX) Game_Global(gem) = GEM_MAX;
}

// A rise lifts the trail at once; after a loss it waits until the whole HP has stood still
// for 180 steps, then falls 1 HP a step.
void Gauge_HpTrail(CInstance* self, CInstance* other)
{
    GameValue& trail = Game_Var(self, VAR_hp_impact);
    if (trail < Game_Global(VAR_hp))
    {
        trail = Game_Global(VAR_hp);
        Game_Var(self, VAR_hp_impact_count) = 0;
    }
    else
    {
        if (Game_Var(self, VAR_hp_temp) != WholeHp(self, other)) Game_Var(self, VAR_hp_impact_count) = 0;
        Game_Var(self, VAR_hp_impact_count) += 1;
        if (Game_Var(self, VAR_hp_impact_count) >= TRAIL_WAIT &&
            Game_Var(self, VAR_hp_impact) > Game_Global(VAR_hp))
            Game_Var(self, VAR_hp_impact) -= 1;
    }
    Game_Var(self, VAR_hp_temp) = WholeHp(self, other);
}

void Gauge_PanelBackground(CInstance* self, CInstance* other, GaugeDraw& draw)
{
    const int frame = Game_Global(VAR_exitem_B) == 0 ? 0 : 2;
    Game_Call(self, other, FN_draw_sprite, draw.panelSprite, frame, Gauge_X(self), Gauge_Y(self));
}

void Gauge_StatusPanel(CInstance* self, CInstance* other, GaugeDraw& draw)
{
    const GameValue x = Gauge_X(self);
    const GameValue y = Gauge_Y(self);
    Game_Call(self, other, FN_draw_set_colour, draw.blinkColour);
    Game_Call(self, other, FN_draw_rectangle, x + 73, y + 8,
              x + 73 + GameValue(100) * Game_Var(self, VAR_hp_impact) / Gauge_MaxHp(), y + 13, false);
    Game_Call(self, other, FN_draw_set_colour, GAUGE_WHITE);
    Game_Call(self, other, FN_draw_sprite_ext, HP_BAR_SPRITE, Game_Var(self, VAR_var_anim), x + 74, y + 8,
              Game_Global(VAR_hp) / Gauge_MaxHp(), 1, 0, GAUGE_WHITE, 1.1);
    Game_Call(self, other, FN_draw_sprite_ext, MP_BAR_SPRITE, Game_Var(self, VAR_var_anim), x + 74, y + 20,
              Game_Global(VAR_mp) / Gauge_MaxMp(), 1, 0, GAUGE_WHITE, 1.1);
    const int frame = Game_Global(VAR_exitem_B) == 0 ? 1 : 3;
    Game_Call(self, other, FN_draw_sprite, draw.panelSprite, frame, x, y);
    if (Game_Global(VAR_steam_china)) ChinesePieces(self, other);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font3));
    Game_Call(self, other, FN_draw_text, x + 60, y + 8, Padded(self, other, "00", WholeHp(self, other), 3));
    Game_Call(self, other, FN_draw_text, x + 60, y + 20,
              Padded(self, other, "00", Game_Call(self, other, FN_floor, Game_Global(VAR_mp)), 3));
    Game_Call(self, other, FN_draw_text, x + 214, y + 8, Padded(self, other, "0000000", Game_Global(VAR_gold), 8));
    Game_Call(self, other, FN_draw_text, x + 11, y + 5,
              Game_Call(self, other, FN_string, Game_Builtin(self, BV_fps)));
}

void Gauge_ClearMarks(CInstance* self, CInstance* other, GaugeDraw&)
{
    if (!Done(SAVE_FIRST_ENDING)) return;
    const ClearMarks& marks = CLEAR_MARKS[Game_Global(VAR_steam_china) ? 1 : 0][Done(SAVE_SECOND_ENDING) ? 1 : 0];
    const GameValue frame = Game_Call(self, other, FN_floor, Game_Var(self, VAR_anim) * 0.25);
    const GameValue y = Gauge_Y(self) + marks.dy;
    for (const ClearMark& mark : {marks.first, marks.second})
        if (mark.sprite) Game_Call(self, other, FN_draw_sprite, mark.sprite, frame, Gauge_X(self) + mark.dx, y);
}
