// The HUD's sub-weapon window: the selected entry of the skill list as an icon with its name
// in the HUD's corner, and where the selection changes. The skill button's hold is counted;
// the player reads a short one as a use of the selected entry. With two or more entries a hold
// of 15 steps holds the game and spreads the list as a fan of icons on a circle, up and down
// turn it one entry at a time (a held direction repeats), and letting go folds it and lets the
// game run again. Two more buttons step through the list at any time without the fan. The
// window runs in every step, paused or not.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/objects/hud/Gauge.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr int SKILL_PRESS_HOLD = 15;
constexpr int SKILL_OPEN_FULL = 10;
constexpr double SKILL_OPEN_RATE = 0.1;
constexpr int SKILL_MOVE_STEPS = 10;
// A held direction repeats once its count passes 45, and goes on from 44.
constexpr int SKILL_REPEAT_AFTER = 45;
constexpr int SKILL_REPEAT_FROM = 44;
constexpr int SOUND_SKILL_OPEN = 25;
constexpr int SOUND_SKILL_CHANGE = 26;
constexpr int SOUND_SKILL_CLOSE = 27;
constexpr int SKILL_PAUSE_IN_FORCE = 2;

// The fan: icons on a circle of radius 64 around (x − 35, y + 29), the names beside them.
constexpr int SKILL_FAN_X = -35;
constexpr int SKILL_FAN_Y = 29;
constexpr int SKILL_FAN_RADIUS = 64;
constexpr int SKILL_NAME_X = 16;
constexpr int SKILL_NAME_Y = 38;
constexpr int SKILL_ICONS = 192, SKILL_ICONS_CHINESE = 193;
constexpr int SKILL_NAME_SHIFT_CHINESE = -3;
// Entry ids 1 to 13 have names; from 10 on they are stocks, whose count the progress array
// keeps at the id + 120.
constexpr int SKILL_ID_FIRST = 1;
constexpr int SKILL_ID_LAST = 13;
constexpr int SKILL_STOCK_FIRST = 10;
constexpr int SKILL_STOCK_SLOT = 120;

// The entry names by id (element id − 1), in both editions; the numbers are the costs.
constexpr const char* SKILL_NAMES[SKILL_ID_LAST][2] = {
    {"THOUSAND DAGGER COST 40", "千把匕首 费用 40"},
    {"STUN KNIFE COST 10", "电刃 费用 10"},
    {"AUTO AIM COST 30", "自动瞄准 费用 30"},
    {"CHAINSAW COST 15", "链锯 费用 15"},
    {"SHIELD DAGGER COST 25", "盾牌匕首 费用 25"},
    {"LOST HOLY SWORD", "失落的神圣之剑"},
    {"BOUND KNIFE COST 15", "弹跳刀 费用 15"},
    {"", ""},
    {"", ""},
    {"HEALTH RECOVERY STOCK", "生命恢复 库存"},
    {"MAGIC RECOVERY STOCK", "魔法恢复 库存"},
    {"TIME RECOVERY STOCK", "时间恢复 库存"},
    {"SHOP STOCK", "商店 库存"},
};

void SkillSetInput(GameVariable var, const GameValue& value)
{
    Game_SetVarOn(Game_Object(OBJ_input_task), var, value);
}

// The skill button's hold: up by 1 a step while held, to 15; down by 1 a step while not.
void SkillCountPress(CInstance* self)
{
    GameValue& press = Game_Var(self, VAR_skill_press);
    const bool held = Gauge_Input(VAR_systembutton03).Bool();
    if (held && press < SKILL_PRESS_HOLD) press += 1;
    if (!held && press > 0) press -= 1;
}

// The selection kept within the list: below the first is the last, past the last the first.
void SkillWrap()
{
    GameValue& use = Game_Global(VAR_skilluse);
    const GameValue last = Game_Global(VAR_skill_total) - 1;
    if (use < 0) use = last;
    if (use > last) use = 0;
}

void SkillStepSelection(CInstance* self, CInstance* other, int by)
{
    Game_Global(VAR_skilluse) += by;
    Game_Sound(self, other, SOUND_SKILL_CHANGE);
    SkillWrap();
}

// Holding the button 15 steps opens the fan over 10 steps, the game held from the first.
void SkillOpen(CInstance* self, CInstance* other)
{
    if (!(Gauge_Input(VAR_systembutton03) && Game_Var(self, VAR_skill_press) >= SKILL_PRESS_HOLD &&
          Game_Var(self, VAR_skill_open) < SKILL_OPEN_FULL))
        return;
    if (Gauge_Input(VAR_outpause) == 0) Game_Sound(self, other, SOUND_SKILL_OPEN);
    Game_Var(self, VAR_skill_change_mode) = 1;
    SkillSetInput(VAR_outpause, 1);
    Game_Var(self, VAR_skill_open) += 1;
}

bool SkillMoving(CInstance* self)
{
    return Game_Var(self, VAR_skill_change_up) || Game_Var(self, VAR_skill_change_down);
}

// Let go, the fan folds once the pause is in force and no move is under way; folded, the
// game runs again.
void SkillFoldAndClose(CInstance* self, CInstance* other)
{
    const bool pauseInForce = Gauge_Input(VAR_outpause_count) == SKILL_PAUSE_IN_FORCE;
    if (!Gauge_Input(VAR_systembutton03) && Game_Var(self, VAR_skill_open) > 0 && pauseInForce &&
        !SkillMoving(self))
        Game_Var(self, VAR_skill_open) -= 1;
    if (!Gauge_Input(VAR_systembutton03) && Game_Var(self, VAR_skill_open) == 0 &&
        Game_Var(self, VAR_skill_press) > 0 && pauseInForce)
    {
        if (Game_Var(self, VAR_skill_change_mode) == 1)
        {
            SkillSetInput(VAR_outpause, 0);
            Game_Sound(self, other, SOUND_SKILL_CLOSE);
            Game_Var(self, VAR_skill_change_mode) = 0;
        }
        Game_Var(self, VAR_skill_press) = 0;
    }
}

// One direction's hold while no move is under way: its count, and whether a move starts
// (the first held step, then each time the count passes 45).
struct SkillDirection
{
    GameVariable button;
    GameVariable press;
    GameVariable moving;
};
constexpr SkillDirection SKILL_UP = {VAR_systembutton_up, VAR_skill_change_up_press, VAR_skill_change_up};
constexpr SkillDirection SKILL_DOWN = {VAR_systembutton_down, VAR_skill_change_down_press,
                                       VAR_skill_change_down};

void SkillCountDirection(CInstance* self, const SkillDirection& direction)
{
    GameValue& press = Game_Var(self, direction.press);
    if (Gauge_Input(direction.button))
        press += 1;
    else
        press = 0;
}

// A move starts only while none is under way, so when both directions would start in one
// step the move up is the one taken.
void SkillStartMove(CInstance* self, CInstance* other, const SkillDirection& direction)
{
    GameValue& press = Game_Var(self, direction.press);
    if (press == 1 && !SkillMoving(self))
    {
        Game_Var(self, direction.moving) = 1;
        Game_Sound(self, other, SOUND_SKILL_CHANGE);
    }
    if (press > SKILL_REPEAT_AFTER && !SkillMoving(self))
    {
        Game_Var(self, direction.moving) = 1;
        Game_Sound(self, other, SOUND_SKILL_CHANGE);
        press = SKILL_REPEAT_FROM;
    }
}

// While the fan is held open: a move turns it by one entry's angle over 10 steps and then
// moves the selection.
void SkillMoves(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_skill_change_mode) != 1) return;
    if (!SkillMoving(self))
    {
        SkillCountDirection(self, SKILL_UP);
        SkillCountDirection(self, SKILL_DOWN);
        SkillStartMove(self, other, SKILL_UP);
        SkillStartMove(self, other, SKILL_DOWN);
    }
    const GameValue separate = Game_Var(self, VAR_skill_separate);
    const GameValue turn = separate / GameValue(SKILL_MOVE_STEPS);
    GameValue& angle = Game_Var(self, VAR_skill_change_y);
    if (Game_Var(self, VAR_skill_change_up) == 1) angle -= turn;
    if (Game_Var(self, VAR_skill_change_down) == 1) angle += turn;
    if (angle <= -separate)
    {
        angle = 0;
        Game_Var(self, VAR_skill_change_up) = 0;
        Game_Global(VAR_skilluse) += 1;
    }
    if (angle >= separate)
    {
        angle = 0;
        Game_Var(self, VAR_skill_change_down) = 0;
        Game_Global(VAR_skilluse) -= 1;
    }
    SkillWrap();
}

// A count or an index as a whole number: cut toward zero, 0 when it is no number.
int64_t SkillWhole(const GameValue& value, int64_t limit)
{
    if (!value.IsNumber()) return 0;
    const double real = value.Real();
    if (!(std::fabs(real) < static_cast<double>(limit))) return 0;
    return static_cast<int64_t>(real);
}

// The name of an entry: its id's name, for a stock with its count after a space; none for an
// id without a name.
bool SkillName(CInstance* self, CInstance* other, const GameValue& id, GameValue* name)
{
    if (!(id >= SKILL_ID_FIRST && id < SKILL_ID_LAST + 1)) return false;
    *name = Game_Element(Game_Var(self, VAR_sub_name), (id - 1).Int());
    if (id >= SKILL_STOCK_FIRST)
        *name = *name + " " +
                Game_Call(self, other, FN_string,
                          Game_Element(Game_Global(VAR_save_temp), (id + SKILL_STOCK_SLOT).Int()));
    return true;
}

// One slot of the fan: the entry's icon at the slot's angle and, for the selected slot or in
// an open fan, its name.
void SkillDrawSlot(CInstance* self, CInstance* other, int64_t slot, const GameValue& id)
{
    const bool chinese = Game_Global(VAR_steam_china).Bool();
    const int icons = chinese ? SKILL_ICONS_CHINESE : SKILL_ICONS;
    const int shift = chinese ? SKILL_NAME_SHIFT_CHINESE : 0;
    const GameValue open = Game_Var(self, VAR_skill_open);
    const GameValue angle = Game_Var(self, VAR_skill_change_y) + Game_Var(self, VAR_skill_separate) *
                                                                     GameValue(static_cast<double>(slot)) *
                                                                     (open * SKILL_OPEN_RATE);
    const GameValue cos = Game_Cos360(self, other, angle);
    const GameValue sin = Game_Sin360(self, other, angle);
    const GameValue x = Gauge_X(self);
    const GameValue y = Gauge_Y(self);
    Game_Call(self, other, FN_draw_sprite_ext, icons, id - 1,
              x + SKILL_FAN_X + GameValue(SKILL_FAN_RADIUS) * cos,
              y + SKILL_FAN_Y + GameValue(SKILL_FAN_RADIUS) * sin, 1, 1, -angle, GAUGE_WHITE, 1);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    if (!(slot == 0 || open > 0)) return;
    GameValue name;
    if (!SkillName(self, other, id, &name)) return;
    Game_Call(self, other, FN_draw_text, x + SKILL_NAME_X + GameValue(SKILL_FAN_RADIUS) * cos,
              y + SKILL_NAME_Y + angle + shift, name);
}
} // namespace

// The names by id in the edition's column.
GameValue Gauge_SubWeaponNames(CInstance* self, CInstance* other)
{
    const int edition = Game_Global(VAR_steam_china) ? 1 : 0;
    GameValue names = Game_Array(self, other);
    for (int i = 0; i < SKILL_ID_LAST; ++i)
        Game_SetElement(names, i, SKILL_NAMES[i][edition]);
    return names;
}

void Gauge_SubWeaponWindowStep(CInstance* self, CInstance* other)
{
    const GameValue total = Game_Global(VAR_skill_total);
    const bool blocked = Gauge_Input(VAR_ignore_A) || Game_Exists(self, other, OBJ_textbox);
    if (total == 1)
    {
        if (!blocked) SkillCountPress(self);
        return;
    }
    if (!(total > 1)) return;
    if (!Gauge_Input(VAR_outpause) && !blocked) SkillCountPress(self);
    SkillOpen(self, other);
    SkillFoldAndClose(self, other);
    SkillMoves(self, other);
    if (Gauge_Input(VAR_button07_count) == 1) SkillStepSelection(self, other, 1);
    if (Gauge_Input(VAR_button08_count) == 1) SkillStepSelection(self, other, -1);
}

// Slot s shows the entry s places after the selected one, around the list; higher slots are
// drawn first, so the selected one lies on top. Only entries the list holds are drawn, and
// the selection is read around the list's count, so a list shorter than its count, or a
// selection outside it, draws what there is.
void Gauge_SubWeaponWindow(CInstance* self, CInstance* other, GaugeDraw&)
{
    constexpr int64_t SKILL_COUNT_LIMIT = INT32_MAX;
    const GameValue& total = Game_Global(VAR_skill_total);
    if (!(total.IsNumber() && total.Real() > 0)) return;
    const int64_t count = SkillWhole(total, SKILL_COUNT_LIMIT);
    if (count <= 0) return;
    const GameValue& list = Game_Global(VAR_skill);
    const int64_t held = std::min<int64_t>(count, Game_Call(self, other, FN_array_length_1d, list).Int());
    const int64_t selected =
        ((SkillWhole(Game_Global(VAR_skilluse), SKILL_COUNT_LIMIT) % count) + count) % count;
    std::vector<std::pair<int64_t, int64_t>> slots; // slot, entry
    for (int64_t entry = 0; entry < held; ++entry)
        slots.push_back({((entry - selected) % count + count) % count, entry});
    std::sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [slot, entry] : slots)
    {
        const GameValue id = Game_Element(list, static_cast<int32_t>(entry));
        if (id.IsNumber() && std::isfinite(id.Real())) SkillDrawSlot(self, other, slot, id);
    }
}
