// The shop's description panel: while it is on, the current menu's title and the current
// entry's description are typed out from the text table, found under the menu's marker line
// (its number in two digits followed by "+purchase"). A change of line starts that text over;
// "*" in a description breaks the line. The shop types silently.
#include "game/objects/shop/Purchase.h"
#include "game/shapes/KeyedLines.h"
#include "game/shapes/TypedText.h"

namespace
{
// The cursor of each menu, whose entry the description describes.
constexpr GameVariable TEXT_MENU_ENTRY[] = {
    VAR_purchase_select00x, VAR_purchase_select01x, VAR_purchase_select02x,
    VAR_purchase_select03x, VAR_purchase_select04x,
};
// Top menu: the boss-rush entry describes itself with the line of the confirmation's yes.
constexpr int TEXT_BOSS_RUSH_ENTRY = 2;
constexpr int TEXT_BOSS_RUSH_LINE = 3;
// From a marker: the title, and the description of entry 0.
constexpr int TEXT_TITLE_LINE = 1, TEXT_FIRST_ENTRY_LINE = 2;

GameValue TextMarker(CInstance* self, CInstance* other, const GameValue& menu)
{
    return Game_TextKeyLine(self, other, Game_TextTwoDigits(self, other, menu) + GameValue("+purchase"));
}

// The cursor of the menu shown (entry 0 for a menu of no list).
GameValue TextEntry(CInstance* self, const GameValue& menu)
{
    for (int m = 0; m < PURCHASE_BOSS_RUSH + 1; ++m)
        if (menu == m) return Game_Var(self, TEXT_MENU_ENTRY[m]);
    return 0;
}

// A line that differs from the one kept starts its typing over.
void TextRestartIfChanged(CInstance* self, GameVariable kept, GameVariable count, const GameValue& line)
{
    if (Game_Var(self, kept) == line) return;
    Game_Var(self, kept) = line;
    Game_Var(self, count) = 0;
}
} // namespace

void Purchase_Description(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_texton) == 1)) return;
    const GameValue menu = Game_Var(self, VAR_purchase_numb);
    GameValue& marker = Game_Var(self, VAR_skilltext_number);
    marker = TextMarker(self, other, menu);
    const GameValue title = Game_TextLine(self, other, marker + TEXT_TITLE_LINE);
    GameValue description;
    if (menu == PURCHASE_TOP_MENU && Game_Var(self, VAR_purchase_select00x) == TEXT_BOSS_RUSH_ENTRY &&
        Game_Var(self, VAR_purchase_select00y) == 0)
    {
        marker = TextMarker(self, other, PURCHASE_BOSS_RUSH);
        description = Game_TextLine(self, other, marker + TEXT_BOSS_RUSH_LINE);
    }
    else
        description = Game_TextLine(self, other, marker + TEXT_FIRST_ENTRY_LINE + TextEntry(self, menu));
    TextRestartIfChanged(self, VAR_name_temp, VAR_skillname_count, title);
    TextRestartIfChanged(self, VAR_desc_temp, VAR_skilldesc_count, description);
    const GameValue shown = Game_Call(self, other, FN_string_replace_all, description, "*", "\n");
    Game_TypeNameThenDescription(self, other, Game_Call(self, other, FN_string_length, title),
                                 Game_Call(self, other, FN_string_length, shown), GameTypingStart::WithName);
    Game_ShowTypedNameAndDescription(self, other, title, shown);
    Game_TypingSounds(self, other, GAME_TYPING_SILENT);
}
