// The collectible items of the stages: 23 objects that differ only in the number they carry
// (which reward the player's pick-up records) and, for the HP and MP upgrades, the look the
// Chinese edition gives them. Each floats and sparkles while it is near the view, and goes
// away on its first such Draw once the saved globals record its number as taken. The player's
// step collects them.
#include "game/runtime/Game_Runtime.h"

namespace
{
// The view margins beyond which an item does nothing at all.
constexpr int ITEM_VIEW_MARGIN = 128;
// Members without a look of their own in the Chinese edition.
constexpr int NO_CHINESE_SPRITE = -1;

// Create of every member: its default number, the float and sparkle counters at rest, and
// the Chinese edition's look where the member has one.
void ItemCreate(CInstance* self, int number, int chineseSprite)
{
    Game_Var(self, VAR_item_number) = number;
    Game_Var(self, VAR_verticalp) = 0;
    Game_Var(self, VAR_particle_count) = 0;
    if (chineseSprite != NO_CHINESE_SPRITE && Game_Global(VAR_steam_china))
        Game_SetBuiltin(self, BV_sprite_index, chineseSprite);
}

// Draw of every member: nothing while the item's box lies wholly outside the view enlarged by
// the margins; otherwise it bobs, sparkles and then checks whether it was taken already.
void ItemDraw(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_frameout, self, other, ITEM_VIEW_MARGIN, ITEM_VIEW_MARGIN)) return;
    Game_Script(psl_Script_item_effect, self, other);
    Game_Script(psl_Script_item_destroy, self, other);
}
} // namespace

// The members: object, default number, sprite in the Chinese edition. The seven skills carry
// the number one above their suffix, every other member its suffix.
#define ITEM_MEMBERS(MEMBER)                                                                                 \
    MEMBER(QVitem_0_00, 1, NO_CHINESE_SPRITE)                                                                \
    MEMBER(QVitem_0_01, 2, NO_CHINESE_SPRITE)                                                                \
    MEMBER(QVitem_0_02, 3, NO_CHINESE_SPRITE)                                                                \
    MEMBER(QVitem_0_03, 4, NO_CHINESE_SPRITE)                                                                \
    MEMBER(QVitem_0_04, 5, NO_CHINESE_SPRITE)                                                                \
    MEMBER(QVitem_0_05, 6, NO_CHINESE_SPRITE)                                                                \
    MEMBER(QVitem_0_06, 7, NO_CHINESE_SPRITE)                                                                \
    MEMBER(QVitem_0_20, 20, 195)                                                                             \
    MEMBER(QVitem_0_40, 40, 197)                                                                             \
    MEMBER(QVitem_0_60, 60, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_70, 70, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_80, 80, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_81, 81, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_82, 82, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_83, 83, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_84, 84, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_89, 89, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_90, 90, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_91, 91, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_92, 92, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_93, 93, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_94, 94, NO_CHINESE_SPRITE)                                                               \
    MEMBER(QVitem_0_95, 95, NO_CHINESE_SPRITE)

#define ITEM_MEMBER(object, number, chineseSprite)                                                           \
    GAME_PRECREATE_INHERITED(object)                                                                         \
    void psl_Object_##object##_Create_0(CInstance* self, CInstance*)                                         \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        ItemCreate(self, number, chineseSprite);                                                             \
    }                                                                                                        \
    void psl_Object_##object##_Draw_0(CInstance* self, CInstance* other)                                     \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        ItemDraw(self, other);                                                                               \
    }

ITEM_MEMBERS(ITEM_MEMBER)
#undef ITEM_MEMBER
#undef ITEM_MEMBERS
