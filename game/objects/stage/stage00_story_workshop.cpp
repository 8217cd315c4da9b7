// Stage 00's workshop scenes. The workshop introduction: the first time the player walks into
// the workshop the input is locked and the workshop character makes her entrance; 20 steps
// after she has placed her object her dialogue opens, one of its lines hands over the first
// extra item beside that object, the line that names the time-stop button fades the music
// out, and its end records the scene as seen and gives the input back. Once seen, every new
// controller places her in the workshop in her final pose, with the item beside her again
// while it has never been picked up.
#include "game/objects/stage/Stage00Story.h"
#include "game/shapes/StageController.h"
#include "game/shapes/StoryScene.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The save slot's entry the introduction's end sets.
constexpr int WORKSHOP_SEEN = 203;
// The workshop's cell, and the x the player must be left of for the scene to start.
constexpr int WORKSHOP_COLUMN = 6;
constexpr int WORKSHOP_ROW = 11;
constexpr double WORKSHOP_START_X = 4240;
// The character's entrance and, once seen, her place in the final pose.
constexpr double ARRIVAL_X = 3791;
constexpr double ARRIVAL_Y = 1000;
constexpr double STANDING_X = 4056;
constexpr double STANDING_Y = 1008;
constexpr int CHARACTER_DEPTH = 550;
// Her object's count at which the dialogue opens.
constexpr int DIALOGUE_AT = 20;
constexpr const char* DIALOGUE = "#s05";
// The item: beside her object, or, once seen, this far from her.
constexpr double ITEM_BESIDE_PROP = 32;
constexpr double ITEM_RIGHT = 73;
constexpr double ITEM_BELOW = 16;
// The line that hands over the item, and the line that names the time-stop button, in each
// language of the dialogue text.
constexpr StoryPhrases HANDOVER_LINES = {"そう、商売", "Yup, business",       "对，生意",
                                         "그래, 장사", "Je vends des choses", "Genau."};
constexpr StoryPhrases TIME_STOP_LINES = {"[時止めボタン]ね", "[Stop Time Button.]", "[时停键]",
                                          "[시간 정지 버튼]", "[Arrêt du temps]",    "[Zeitstopptaste] also"};

void Introduction(CInstance* self, CInstance* other)
{
    if (!StoryScene_InCell(WORKSHOP_COLUMN, WORKSHOP_ROW)) return;
    if (Player_X() < WORKSHOP_START_X && !Game_Var(self, VAR_ivent_bool02a))
    {
        Game_Var(self, VAR_ivent_bool02a) = 1;
        StoryScene_Lock(true);
        const int32_t character =
            Game_Make(self, other, ARRIVAL_X, ARRIVAL_Y, CHARACTER_DEPTH, OBJ_tesvi_room);
        Game_SetVarOn(character, VAR_move, 1);
        StoryScene_Music("1");
    }
    if (Game_Var(self, VAR_ivent_bool02a) && !Game_Var(self, VAR_ivent_bool02b) &&
        Game_Exists(self, other, OBJ_tesvi_ob) &&
        Game_VarOf(Game_Object(OBJ_tesvi_ob), VAR_count) == DIALOGUE_AT)
    {
        StoryScene_Message(self, other, DIALOGUE);
        Game_Var(self, VAR_ivent_bool02b) = 1;
        StoryScene_Music("ivent03");
    }
    if (!Game_Var(self, VAR_ivent_bool02c) && StoryScene_LineFound(self, other, HANDOVER_LINES, DIALOGUE))
    {
        // Her object is read plainly: the line comes only after she has placed it.
        const int32_t prop = Game_Object(OBJ_tesvi_ob);
        Game_Make(self, other, Game_BuiltinOf(prop, BV_x) + ITEM_BESIDE_PROP, Game_BuiltinOf(prop, BV_y), 0,
                  OBJ_QVitem_0_70);
        Game_Var(self, VAR_ivent_bool02c) = 1;
    }
    if (StoryScene_LineFound(self, other, TIME_STOP_LINES, DIALOGUE)) StoryScene_Music("1");
    if (Game_Var(self, VAR_ivent_bool02b) && StoryScene_Ended(self, other, DIALOGUE))
    {
        StageController_SetFlag(WORKSHOP_SEEN);
        StoryScene_Lock(false);
        StoryScene_Music("bgm00");
    }
}

// Once seen: she stands in the workshop from the controller's first step.
void Revisit(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_room_count) != 1) return;
    const int32_t character = Game_Make(self, other, STANDING_X, STANDING_Y, CHARACTER_DEPTH, OBJ_tesvi_room);
    Game_SetVarOn(character, VAR_ivent_skip, 1);
    Game_SetBuiltinOn(character, BV_image_xscale, -1);
    if (Game_Global(VAR_exitem_B) == 0)
        Game_Make(self, other, Game_BuiltinOf(character, BV_x) + ITEM_RIGHT,
                  Game_BuiltinOf(character, BV_y) + ITEM_BELOW, 0, OBJ_QVitem_0_70);
}
} // namespace

void Stage00_StoryWorkshop(CInstance* self, CInstance* other)
{
    if (StageController_Flag(WORKSHOP_SEEN))
        Revisit(self, other);
    else
        Introduction(self, other);
}
