// Item pick-up: every item touching the circle above the player's feet is taken in the step,
// in the order of the touch list. Its effect goes to the saved globals (a skill or carried
// item joins the list, an upgrade raises its count and marks its entry of `save_temp`), the
// HUD shows it, a sound plays, the pause menu is held back and the item goes without its
// destroy event.
#include "game/objects/player/Player.h"
#include "game/shapes/SkillList.h"

#include <utility>

namespace
{
constexpr int SOUND_PICK_UP = 114;
// The touch circle.
constexpr int TOUCH_HEIGHT = 32;
constexpr int TOUCH_RADIUS = 16;
constexpr const char* ITEM_PREFIX = "QVitem_";
constexpr int ITEM_PREFIX_LENGTH = 7;
// The carried item that item 89 gives (kind 3), and where its count stands.
constexpr int DELIVERY_ENTRY = 13;
constexpr int DELIVERY_COUNT = 133;
constexpr int ALL_SKILLS = 7;
constexpr const char* ALL_SKILLS_ACHIEVEMENT = "morvane_13";

// The numbers that raise an upgrade count and mark their own entry of `save_temp`.
struct ItemUpgrade
{
    int first;
    int last;
    GameVariable count;
};
constexpr ItemUpgrade ITEM_UPGRADES[] = {
    {20, 39, VAR_hpup}, {40, 59, VAR_mpup}, {60, 69, VAR_exitem_A}, {70, 79, VAR_exitem_B}, {80, 84, VAR_exaction},
};
// The numbers that only mark their own entry, and the entries some of them clear.
constexpr int MARK_FIRST = 90, MARK_LAST = 94, MARK_ALONE = 95;
constexpr std::pair<int, int> MARK_CLEARS[] = {{91, 214}, {92, 215}};

bool Within(const GameValue& n, int first, int last)
{
    return n >= first && n <= last;
}

void MarkEntry(CInstance* self, CInstance* other, const GameValue& n)
{
    Game_SetElement(Game_Global(VAR_save_temp), n.Int(), Game_Call(self, other, FN_string, n));
}

// Whether the list holds every skill 1 to 7: the achievement is queued when it does.
void AllSkillsCheck(CInstance* self, CInstance* other)
{
    const GameValue list = Game_Global(VAR_skill);
    int count = 0;
    const GameValue length = Game_Call(self, other, FN_array_length_1d, list);
    for (GameValue i = 0; i < length; i += 1)
    {
        const GameValue rounded = Game_Call(self, other, FN_round, Game_Element(list, i.Int()));
        for (int skill = 1; skill <= ALL_SKILLS; ++skill)
            if (rounded == skill) count += 1;
    }
    if (count == ALL_SKILLS) Game_Script(psl_Script_ach_send, self, other, ALL_SKILLS_ACHIEVEMENT);
}

// Item 89: the delivery call joins the list once, and its count rises.
void DeliveryItem(CInstance* self, CInstance* other)
{
    const GameValue list = Game_Global(VAR_skill);
    bool held = false;
    GameValue total = Game_Global(VAR_skill_total);
    const GameValue length = list.Kind() == ValueKind::Array ? Game_Call(self, other, FN_array_length_1d, list) : 0;
    if (total > length) total = length;
    for (GameValue j = 0; j < total; j += 1)
        if (Game_Element(list, j.Int()) == DELIVERY_ENTRY) held = true;
    if (!held) SkillList_Append(self, other, DELIVERY_ENTRY);
    GameValue& counts = Game_Global(VAR_save_temp);
    if (Game_Element(counts, DELIVERY_COUNT) == "#") Game_SetElement(counts, DELIVERY_COUNT, "0");
    const GameValue carried = Game_Script(psl_Script_string_to_round, self, other, Game_Element(counts, DELIVERY_COUNT));
    Game_SetElement(counts, DELIVERY_COUNT, Game_Call(self, other, FN_string, carried + 1));
}

// The item's effect by its number.
void ItemEffect(CInstance* self, CInstance* other, const GameValue& n)
{
    if (Within(n, 0, 19))
    {
        SkillList_Append(self, other, n);
        AllSkillsCheck(self, other);
        return;
    }
    for (const ItemUpgrade& upgrade : ITEM_UPGRADES)
    {
        if (!Within(n, upgrade.first, upgrade.last)) continue;
        Game_Global(upgrade.count) += 1;
        MarkEntry(self, other, n);
        return;
    }
    if (n == 89)
    {
        DeliveryItem(self, other);
        return;
    }
    if (Within(n, MARK_FIRST, MARK_LAST) || n == MARK_ALONE)
    {
        MarkEntry(self, other, n);
        for (const auto& [number, cleared] : MARK_CLEARS)
            if (n == number) Game_SetElement(Game_Global(VAR_save_temp), cleared, "#");
    }
}

bool IsItem(CInstance* self, CInstance* other, const GameValue& instance)
{
    if (!Game_Call(self, other, FN_instance_exists, instance).Bool()) return false;
    const GameValue name =
        Game_Call(self, other, FN_object_get_name, Game_BuiltinOf(Game_Target(instance), BV_object_index));
    return Game_Call(self, other, FN_string_copy, name, 1, ITEM_PREFIX_LENGTH) == ITEM_PREFIX;
}

void PickUp(CInstance* self, CInstance* other, const GameValue& item)
{
    const int32_t target = Game_Target(item);
    const GameValue n = Game_VarOf(target, VAR_item_number);
    if (Game_Exists(self, other, OBJ_gauge))
    {
        Game_SetVarOn(Game_Object(OBJ_gauge), VAR_item_sirial, n);
        Game_SetVarOn(Game_Object(OBJ_gauge), VAR_item_get, 1);
    }
    ItemEffect(self, other, n);
    Game_Sound(self, other, SOUND_PICK_UP);
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_outpause, 1);
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_outpause_count, 0);
    Game_Call(self, other, FN_instance_destroy, target, false);
}
} // namespace

// Phase 35: the items touching the circle of radius 16 around (x, y - 32).
void Player_ItemPickUp(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self) - TOUCH_HEIGHT;
    if (Game_Call(self, other, FN_collision_circle, x, y, TOUCH_RADIUS, TARGET_ALL, false, true) == TARGET_NOONE)
        return;
    const GameValue touching =
        Game_Script(psl_Script_collision_c, self, other, x, y, TOUCH_RADIUS, TARGET_ALL, false, true);
    for (GameValue i = 0; i < Game_Call(self, other, FN_ds_list_size, touching); i += 1)
    {
        const GameValue instance = Game_Call(self, other, FN_ds_list_find_value, touching, i);
        if (IsItem(self, other, instance)) PickUp(self, other, instance);
    }
    Game_Call(self, other, FN_ds_list_destroy, touching);
}
