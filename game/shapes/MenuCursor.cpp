// The menu cursor's easing and the menu caption's turn-over.
#include "game/shapes/MenuCursor.h"

namespace
{
// Within this distance the cursor stands on its place (both ends included).
constexpr double MENU_CURSOR_SNAP = 0.1;
constexpr double MENU_CURSOR_EASE = 0.2;
} // namespace

void Game_MenuCursorEase(GameValue& iconX, const GameValue& choice)
{
    const GameValue place = choice * MENU_CURSOR_PITCH;
    // From 0 toward item 2 (place 24) the cursor goes to 4.8, then 8.64, slowing as it nears.
    iconX += (place - iconX) * MENU_CURSOR_EASE;
    // Easing alone keeps leaving four fifths of the distance, so the snap ends it: one item away,
    // it lands on the 22nd step.
    if (iconX >= place - MENU_CURSOR_SNAP && iconX <= place + MENU_CURSOR_SNAP) iconX = place;
}

void Game_MenuCaptionRetarget(CInstance* self, CInstance* other, const GameValue& choice, GameValue& shown,
                              std::span<const char* const> texts, GameMenuCaptionSound sound)
{
    // Leaving here without a caption keeps `shown` at its old value, which is what makes a later
    // call try again.
    if (!Game_Exists(self, other, OBJ_patapata_anim_s) || choice == shown) return;
    const int32_t captions = Game_Object(OBJ_patapata_anim_s);
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (choice != GameValue(static_cast<int>(i))) continue;
        Game_SetVarOn(captions, VAR_set_string, texts[i]);
        Game_SetVarOn(captions, VAR_change_string, 1);
        if (sound == GameMenuCaptionSound::On) Game_SetVarOn(captions, VAR_sound, 1);
        break;
    }
    shown = choice;
}
