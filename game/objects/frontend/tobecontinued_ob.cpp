// The to-be-continued card: the room that holds it shows the caption "to be continued", fades
// every caption out and returns to the title room.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int CARD_TITLE_ROOM = 2;
constexpr int CARD_CAPTION_AT = 60;
constexpr int CARD_FADE_AT = 300;
constexpr int CARD_LEAVE_AT = 450;
// The same text in every edition and language.
constexpr const char* CARD_TEXT = "to be continued";
constexpr int CARD_CAPTION_TURNS = 50;
} // namespace

void psl_Object_tobecontinued_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
}

void psl_Object_tobecontinued_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == CARD_CAPTION_AT)
    {
        const int32_t caption = Game_Make(self, other, 320, 180, 0, OBJ_patapata_anim);
        Game_SetVarOn(caption, VAR_set_string, CARD_TEXT);
        Game_SetVarOn(caption, VAR_anim_len, CARD_CAPTION_TURNS);
    }
    // Every caption in the room fades, not only the card's own.
    if (count == CARD_FADE_AT) Game_SetVarOn(Game_Object(OBJ_patapata_anim), VAR_fadeout, 1);
    if (count == CARD_LEAVE_AT) Game_Call(self, other, FN_room_goto, CARD_TITLE_ROOM);
}

GAME_PRECREATE_INHERITED(tobecontinued_ob)
