// The gem crate that the rooms place: its frame is the kind of gem it holds. Broken, it bursts
// into (8 - kind) x 2 gems of that kind and writes its kind into the saved progress, so that
// on every later build of its room it removes itself before it is seen; the break after which
// the crates of all seven kinds are written sends their achievement.
#include "game/shapes/BreakableFrame.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
constexpr EnemyStats CRATE_STATS = {100, 3, 0, 2, nullptr, 0, 0, ENEMY_WEAPONS_ONLY};
constexpr int CRATE_WHITE = 16777215;
constexpr GameStartValue CRATE_START_VALUES[] = {
    {VAR_not_damage_counter, 1}, {VAR_damage_flash, 0},    {VAR_flash_count, 0},
    {VAR_dmage_shockwave, 0},    {VAR_shockwave_count, 0},
};
// The crates' record slots in `save_temp`: the first, one per kind 0 to 6.
constexpr int CRATE_FIRST_SLOT = 250;
constexpr int CRATE_KINDS = 7;
constexpr const char* CRATE_ACHIEVEMENT = "morvane_14";
// Kind k gives (8 - k) x 2 gems, scattered 16 pixels to either side, 48 above and 32 below.
constexpr int CRATE_GEM_KINDS_END = 8;
constexpr int CRATE_GEMS_PER_STEP = 2;
constexpr int CRATE_GEM_SPREAD = 16;
constexpr int CRATE_GEM_ABOVE = 48;
constexpr int CRATE_GEM_BELOW = 32;
constexpr int CRATE_GEM_DEPTH = -10;

void CrateSlot(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_item_number) =
        CRATE_FIRST_SLOT + Game_Call(self, other, FN_floor, Game_Builtin(self, BV_image_index));
}

// Whether `save_temp` has an element at the index; one past its entries is neither read nor
// written.
bool CrateSlotExists(CInstance* self, CInstance* other, const GameValue& index)
{
    const GameValue& saved = Game_Global(VAR_save_temp);
    if (saved.Kind() != ValueKind::Array || !index.IsNumber() || std::isnan(index.Real())) return false;
    return index >= 0 && index < Game_Call(self, other, FN_array_length_1d, saved);
}

void CrateRecordAndGems(CInstance* self, CInstance* other)
{
    const GameValue slot = Game_Var(self, VAR_item_number);
    if (CrateSlotExists(self, other, slot)) Game_SetElement(Game_Global(VAR_save_temp), slot.Int(), slot);

    int written = 0;
    for (int i = 0; i < CRATE_KINDS; ++i)
    {
        const int index = CRATE_FIRST_SLOT + i;
        if (!CrateSlotExists(self, other, index)) continue;
        const GameValue entry = Game_Element(Game_Global(VAR_save_temp), index);
        if (entry.Kind() == ValueKind::String && entry == GameValue("#"))
            Game_SetElement(Game_Global(VAR_save_temp), index, "0");
        if (Game_Script(psl_Script_string_to_round, self, other,
                        Game_Element(Game_Global(VAR_save_temp), index)) == index)
            ++written;
    }
    if (written == CRATE_KINDS) Game_Script(psl_Script_ach_send, self, other, CRATE_ACHIEVEMENT);
    Game_Call(self, other, FN_show_debug_message, Game_Call(self, other, FN_string, slot));

    const GameValue frame = Game_Builtin(self, BV_image_index);
    const double count = std::trunc(((CRATE_GEM_KINDS_END - frame) * CRATE_GEMS_PER_STEP).Real());
    const GameValue kind = Game_Call(self, other, FN_floor, frame);
    // A count that is no number makes no gems.
    for (int i = 0; !std::isnan(count) && i < count; ++i)
    {
        const GameValue x =
            Game_X(self) + Game_Call(self, other, FN_random_range, -CRATE_GEM_SPREAD, CRATE_GEM_SPREAD);
        const GameValue y =
            Game_Y(self) + Game_Call(self, other, FN_random_range, -CRATE_GEM_ABOVE, CRATE_GEM_BELOW);
        const int32_t gem = Game_Make(self, other, x, y, CRATE_GEM_DEPTH, OBJ_juel);
        Game_SetVarOn(gem, VAR_juel_number, kind);
    }
}

constexpr BreakableFrame CRATE_FRAME = {640, CrateSlot, CrateRecordAndGems, false};
} // namespace

void psl_Object_QVenemy_b_01_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_item_number) = CRATE_FIRST_SLOT;
    Enemy_SetFirstSix(self, CRATE_STATS);
    Game_SetStartValues(self, other, CRATE_START_VALUES);
    Game_SetBuiltin(self, BV_image_blend, CRATE_WHITE);
    Game_Var(self, VAR_collision_on) = 1;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_Var(self, VAR_not_fighting) = 1;
}

GAME_PRECREATE_INHERITED(QVenemy_b_01)

void psl_Object_QVenemy_b_01_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Breakable_Step(self, other, CRATE_FRAME)) Game_Script(psl_Script_item_destroy, self, other);
}

void psl_Object_QVenemy_b_01_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Breakable_Draw(self, other, false);
}
