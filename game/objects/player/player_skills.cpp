// The skill button and the skill list: a short tap of button 3 uses the selected entry. Skills
// 1 to 7 pay their cost (magic while time runs, the time gauge while it is stopped), check the
// knife stock and start; carried items (entries 10 and above) are used up one at a time.
#include "game/objects/player/Player.h"
#include "game/objects/player/Player_Skills.h"

namespace
{
// The HUD counts the skill button's hold up to this; a hold that reaches it selects instead.
constexpr int SKILL_PRESS_SELECTS = 15;
constexpr int SOUND_SKILL = 8;
constexpr int SOUND_SWORD = 153;
constexpr int SOUND_DELIVERY_REFUSED = 39;
// The refusal signs of `mini_status`, above the player.
constexpr int SIGN_NO_MAGIC = 2;
constexpr int SIGN_NO_TIME = 12;
constexpr int SIGN_HEIGHT = 80;
constexpr int SIGN_DEPTH = -500;
// Skill weapons appear this far above the feet.
constexpr int WEAPON_HEIGHT = 28;
constexpr int BEHIND_PLAYER = 10;

// Animations of the skill throws.
constexpr int ANIM_THROW = 10;
constexpr int ANIM_THROW_DOWN = 22;
constexpr int ANIM_VOLLEY = 43;
constexpr int ANIM_VOLLEY_AIR = 44;
constexpr int DIR_RIGHT = 0;
constexpr int DIR_UP = 90;
constexpr int DIR_LEFT = 180;
constexpr int DIR_DOWN = 270;

// The skills' costs and the knives they use.
struct SkillCost
{
    int cost;
    int knivesAbove; // knife_total must be above this (or at least it, with atLeast)
    bool atLeast;
    int knivesUsed;
};
constexpr SkillCost SKILL_BARRAGE = {40, 0, false, 0};
constexpr SkillCost SKILL_STUN = {10, 0, false, 1};
constexpr SkillCost SKILL_VOLLEY = {30, 0, false, 0};
constexpr SkillCost SKILL_CHAINSAW = {15, 10, true, 10};
constexpr SkillCost SKILL_SHIELD = {25, 5, true, 5};
constexpr SkillCost SKILL_SWORD = {1, 1, true, 1};
constexpr SkillCost SKILL_BOUNCING = {15, 7, false, 7};

// Items: entries from 10 on carry kind entry - 10; their counts stand in `save_temp` from 130.
constexpr int ITEM_FIRST_ENTRY = 10;
constexpr int ITEM_COUNT_BASE = 130;
constexpr int ITEM_HEALTH = 0;
constexpr int ITEM_MAGIC = 1;
constexpr int ITEM_TIME = 2;
constexpr int ITEM_DELIVERY = 3;
constexpr int ITEM_DRINK = 50;
constexpr int COUNTER_HEALTH = 3;
constexpr int COUNTER_MAGIC = 2;
constexpr int TIME_REFILL_BASE = 85;
constexpr int TIME_REFILL_PER_ITEM = 15;
constexpr int DELIVERY_DEPTH = 50;

bool Is(CInstance* self, GameVariable var, int value)
{
    return Game_Var(self, var) == value;
}

// Whether the value is a number (of any of the engine's number kinds).
bool IsNumber(const GameValue& value)
{
    switch (value.Kind())
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool:
        return true;
    default:
        return false;
    }
}

// The length of an array value, 0 for anything else.
GameValue LengthOf(CInstance* self, CInstance* other, const GameValue& array)
{
    if (array.Kind() != ValueKind::Array) return 0;
    return Game_Call(self, other, FN_array_length_1d, array);
}

// `skill`[`skilluse`]; -1 (no skill) for an empty list, a cursor outside it or no number.
GameValue SelectedEntry(CInstance* self, CInstance* other)
{
    const GameValue list = Game_Global(VAR_skill);
    const GameValue cursor = Game_Global(VAR_skilluse);
    if (!IsNumber(cursor) || !(cursor >= 0) || !(cursor < LengthOf(self, other, list))) return -1;
    const GameValue entry = Game_Element(list, cursor.Int());
    return IsNumber(entry) ? entry : GameValue(-1);
}
bool Selected(CInstance* self, CInstance* other, int entry)
{
    return SelectedEntry(self, other) == entry;
}

int32_t MakeSign(CInstance* self, CInstance* other, int sign)
{
    const int32_t made = Game_Make(self, other, Game_X(self), Game_Y(self) - SIGN_HEIGHT, SIGN_DEPTH, OBJ_mini_status);
    Game_SetVarOn(made, VAR_set_index, sign);
    return made;
}

// The cost rule: the time gauge pays while time is stopped (a stop without the HUD reads it
// as empty), the magic points otherwise; a shortfall shows a new refusal sign. With `take`
// false nothing is taken. Whether the cost was met.
bool PayCost(CInstance* self, CInstance* other, int cost, bool take = true)
{
    if (Is(self, VAR_pause, 1))
    {
        if (Game_FirstVarOr(OBJ_gauge, VAR_time_stop_count, 0) >= cost)
        {
            if (take) Game_Var(self, VAR_time_decrease) += cost;
            return true;
        }
        MakeSign(self, other, SIGN_NO_TIME);
        return false;
    }
    if (Is(self, VAR_pause, 0))
    {
        if (Game_Global(VAR_mp) >= cost)
        {
            if (take) Game_Global(VAR_mp) -= cost;
            return true;
        }
        MakeSign(self, other, SIGN_NO_MAGIC);
    }
    return false;
}

// The cost, then the knife stock (the cost stays paid when the knives are short); the knives
// used are taken on success.
bool PayAndArm(CInstance* self, CInstance* other, const SkillCost& skill, bool take = true)
{
    if (!PayCost(self, other, skill.cost, take)) return false;
    GameValue& knives = Game_Var(self, VAR_knife_total);
    if (skill.atLeast ? !(knives >= skill.knivesAbove) : !(knives > skill.knivesAbove)) return false;
    knives -= skill.knivesUsed;
    return true;
}

void RestartVisionAnim(int anim)
{
    Player_SetVisionAnim(anim);
    Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_anim_count, 0);
}

// The throw of skills 2 and 4: forward, or down when airborne with down held; no upward throw.
void SkillThrowStart(CInstance* self)
{
    Game_Var(self, VAR_attack) = 1;
    RestartVisionAnim(ANIM_THROW);
    if (Is(self, VAR_player_dir, 1)) Game_Var(self, VAR_attack_dir) = DIR_RIGHT;
    if (Is(self, VAR_player_dir, -1)) Game_Var(self, VAR_attack_dir) = DIR_LEFT;
    if (!Is(self, VAR_ground_D, 0) && Game_Var(self, VAR_p_button_down))
    {
        RestartVisionAnim(ANIM_THROW_DOWN);
        Game_Var(self, VAR_attack_dir) = DIR_DOWN;
    }
}

int32_t MakeAboveFeet(CInstance* self, CInstance* other, const GameValue& depth, GameObject object)
{
    return Game_Make(self, other, Game_X(self), Game_Y(self) - WEAPON_HEIGHT, depth, object);
}

// Skills 1 to 5.
void StartFirstSkills(CInstance* self, CInstance* other)
{
    if (Selected(self, other, 1) && PayAndArm(self, other, SKILL_BARRAGE))
    {
        Game_Var(self, VAR_skill00) = 1;
        Game_Var(self, VAR_skill_ignore) = 1;
        Game_Sound(self, other, SOUND_SKILL);
    }
    if (Selected(self, other, 2) && PayAndArm(self, other, SKILL_STUN))
    {
        SkillThrowStart(self);
        Game_Var(self, VAR_skill01) = 1;
    }
    if (Selected(self, other, 3) && PayAndArm(self, other, SKILL_VOLLEY))
    {
        Game_Var(self, VAR_skill02) = 1;
        Game_Sound(self, other, SOUND_SKILL);
    }
    if (Selected(self, other, 4) && PayAndArm(self, other, SKILL_CHAINSAW))
    {
        SkillThrowStart(self);
        Game_Var(self, VAR_skill03) = 1;
    }
    if (Selected(self, other, 5) && !Game_Exists(self, other, OBJ_rotgia_weapon) &&
        PayAndArm(self, other, SKILL_SHIELD))
        MakeAboveFeet(self, other, 0, OBJ_rotgia_weapon);
}

// Skill 6 calls the sword knife (its cost is only checked) or, once it has appeared, sends it
// away; skill 7 throws the bouncing knife upward.
void StartLastSkills(CInstance* self, CInstance* other)
{
    if (Selected(self, other, 6))
    {
        if (!Game_Exists(self, other, OBJ_sord_knife))
        {
            if (PayAndArm(self, other, SKILL_SWORD, false))
            {
                MakeAboveFeet(self, other, Game_Builtin(self, BV_depth) + BEHIND_PLAYER, OBJ_sord_knife);
                Game_Sound(self, other, SOUND_SWORD);
            }
        }
        else if (Game_FirstVarOr(OBJ_sord_knife, VAR_app, 0) == 1)
            Game_SetVarOn(Game_Object(OBJ_sord_knife), VAR_des, 1);
    }
    if (Selected(self, other, 7) && PayAndArm(self, other, SKILL_BOUNCING))
    {
        Game_Var(self, VAR_attack) = 1;
        RestartVisionAnim(ANIM_VOLLEY);
        Game_Var(self, VAR_attack_dir) = DIR_UP;
        if (!Is(self, VAR_ground_D, 0)) RestartVisionAnim(ANIM_VOLLEY_AIR);
        Game_Var(self, VAR_skill07) = 1;
    }
}

// The map cells where no delivery can be called.
bool DeliveryBlocked()
{
    const int32_t map = Game_Object(OBJ_scroll);
    const GameValue column = Game_VarOf(map, VAR_map_point_x);
    const GameValue row = Game_VarOf(map, VAR_map_point_y);
    return (column == 6 && row == 11) || (row == 1 && column >= 16 && column <= 21) || (row == 17 && column <= 13);
}

// A rising number near the player for a drink.
void DrinkCounter(CInstance* self, CInstance* other, int style)
{
    const GameValue dx = Game_Call(self, other, FN_random_range, -16, 16);
    const GameValue dy = Game_Call(self, other, FN_random_range, -32, -64);
    const int32_t counter = Game_Make(self, other, Game_X(self) + dx - 16, Game_Y(self) + dy, 0, OBJ_counter_object);
    Game_SetVarOn(counter, VAR_counter_val, ITEM_DRINK);
    Game_SetVarOn(counter, VAR_counter_img, style);
}

// One carried item used up: the last of its kind leaves the list. A kind whose count lies
// outside `save_temp` uses nothing up.
void UseUpItem(CInstance* self, CInstance* other, const GameValue& kind)
{
    GameValue& counts = Game_Global(VAR_save_temp);
    const GameValue slot = GameValue(ITEM_COUNT_BASE) + kind;
    if (!(slot >= 0) || !(slot < LengthOf(self, other, counts))) return;
    const GameValue left = Game_Script(psl_Script_string_to_round, self, other, Game_Element(counts, slot.Int()));
    if (left <= 1)
    {
        Game_Global(VAR_skill) = Game_Script(psl_Script_array_delete, self, other, Game_Global(VAR_skill),
                                             Game_Global(VAR_skilluse), Game_Global(VAR_skill_total));
        Game_Global(VAR_skill_total) -= 1;
        Game_Global(VAR_skilluse) = 0;
        Game_SetElement(counts, slot.Int(), "#");
    }
    else
        Game_SetElement(counts, slot.Int(), Game_Call(self, other, FN_string, left - 1));
}

// A carried item: no cost; the delivery call is refused in some map cells.
void UseItem(CInstance* self, CInstance* other)
{
    const GameValue entry = SelectedEntry(self, other);
    if (!(entry >= ITEM_FIRST_ENTRY)) return;
    const GameValue kind = entry - ITEM_FIRST_ENTRY;
    bool blocked = kind == ITEM_DELIVERY && DeliveryBlocked();
    if (!blocked) UseUpItem(self, other, kind);
    if (kind == ITEM_HEALTH)
    {
        Game_Global(VAR_hp) += ITEM_DRINK;
        DrinkCounter(self, other, COUNTER_HEALTH);
    }
    if (kind == ITEM_MAGIC)
    {
        Game_Global(VAR_mp) += ITEM_DRINK;
        DrinkCounter(self, other, COUNTER_MAGIC);
    }
    if (kind == ITEM_TIME)
        Game_SetVarOn(Game_Object(OBJ_gauge), VAR_time_stop_count,
                      GameValue(TIME_REFILL_BASE) + GameValue(TIME_REFILL_PER_ITEM) * Game_Global(VAR_exitem_B));
    if (kind == ITEM_DELIVERY)
    {
        if (DeliveryBlocked())
        {
            blocked = true;
            Game_Sound(self, other, SOUND_DELIVERY_REFUSED);
        }
        if (!blocked) Game_Make(self, other, 0, 0, DELIVERY_DEPTH, OBJ_tesvi_delivery);
    }
}
} // namespace

// Phase 38: a tap of the skill button, seen on the first step it is released while the HUD's
// count is still short of a hold; the sword knife goes once another entry is selected.
void Player_SkillInput(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_skill_on) = 0;
    if (Game_Exists(self, other, OBJ_gauge))
    {
        const GameValue press = Game_VarOf(Game_Object(OBJ_gauge), VAR_skill_press);
        if (press > 0 && press < SKILL_PRESS_SELECTS && Is(self, VAR_attack, 0) && Is(self, VAR_destroy, 0) &&
            Is(self, VAR_knock_back, 0) && Is(self, VAR_p_button03, 0))
        {
            Game_SetVarOn(Game_Object(OBJ_gauge), VAR_skill_press, 0);
            Game_Var(self, VAR_skill_on) = 1;
        }
    }
    if (Game_Exists(self, other, OBJ_sord_knife) && !Selected(self, other, 6) &&
        Game_FirstVarOr(OBJ_sord_knife, VAR_app, 0) == 1)
        Game_SetVarOn(Game_Object(OBJ_sord_knife), VAR_des, 1);
}

// Phase 39: the start of the selected skill or the use of the selected item, while none of
// skills 1 to 4 runs; then the timed skills.
void Player_Skills(CInstance* self, CInstance* other)
{
    if (Is(self, VAR_skill_on, 1) && Is(self, VAR_skill00, 0) && Is(self, VAR_skill01, 0) &&
        Is(self, VAR_skill02, 0) && Is(self, VAR_skill03, 0))
    {
        StartFirstSkills(self, other);
        StartLastSkills(self, other);
        UseItem(self, other);
    }
    Player_TimedSkills(self, other);
}
