// Stage 00's flight scene: once the player passes x 1920 the input is taken and the camera pans
// right to the workshop character, who is then sent off (`tesvi`'s `move`). When she has flown
// out of the view at the top she is removed and a message plays; after it the camera pans back,
// the input returns and the scene's progress entry is set, so that a later visit only removes
// her on the controller's first step.
#include "game/objects/stage/Stage00Story.h"
#include "game/shapes/StageController.h"
#include "game/shapes/StoryScene.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The progress entry the scene sets at its end.
constexpr int FLIGHT_SEEN = 201;
// The player's x past which the scene takes over.
constexpr double FLIGHT_START_X = 1920;
// The camera pans by this much a step: right to the character, then back.
constexpr double FLIGHT_PAN_STEP = 5;
constexpr double FLIGHT_PAN_RIGHT_TO = 2080;
constexpr double FLIGHT_PAN_BACK_TO = 1920;
// She has left the view once she is this far above its top edge.
constexpr double FLIGHT_GONE_ABOVE = 48;

// The camera's fixed target (0 without a pause map); writes to a missing map do nothing.
GameValue FlightCamera()
{
    return StoryScene_Read(OBJ_scroll, VAR_v_scrollx);
}
} // namespace

void Stage00_StoryFlight(CInstance* self, CInstance* other)
{
    if (StageController_Flag(FLIGHT_SEEN))
    {
        if (Game_Var(self, VAR_room_count) == GameValue(1) && Game_Exists(self, other, OBJ_tesvi))
            StoryScene_DestroyAll(self, other, OBJ_tesvi);
        return;
    }

    if (Player_X() > GameValue(FLIGHT_START_X))
    {
        StoryScene_Lock(true);
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_scroll_mode, 1);
        Game_Var(self, VAR_ivent_bool01a) = 1;
    }
    if (Game_Var(self, VAR_ivent_bool01a).Bool() && !Game_Var(self, VAR_ivent_bool01b).Bool())
    {
        if (FlightCamera() < GameValue(FLIGHT_PAN_RIGHT_TO))
            Game_SetVarOn(Game_Object(OBJ_scroll), VAR_v_scrollx, FlightCamera() + FLIGHT_PAN_STEP);
        if (FlightCamera() >= GameValue(FLIGHT_PAN_RIGHT_TO))
        {
            Game_Var(self, VAR_ivent_bool01b) = 1;
            Game_SetVarOn(Game_Object(OBJ_tesvi), VAR_move, 1);
        }
    }
    if (Game_Exists(self, other, OBJ_tesvi) &&
        Game_BuiltinOf(Game_Object(OBJ_tesvi), BV_y) < StoryScene_Read(OBJ_gauge, VAR_yy) - FLIGHT_GONE_ABOVE)
    {
        Game_Var(self, VAR_ivent_bool01c) = 1;
        StoryScene_Message(self, other, "#s01");
        StoryScene_DestroyAll(self, other, OBJ_tesvi);
    }
    if (Game_Var(self, VAR_ivent_bool01c).Bool() && !Game_Var(self, VAR_ivent_bool01d).Bool() &&
        StoryScene_Ended(self, other, "#s01"))
        Game_Var(self, VAR_ivent_bool01d) = 1;
    if (Game_Var(self, VAR_ivent_bool01d).Bool())
    {
        if (FlightCamera() > GameValue(FLIGHT_PAN_BACK_TO))
            Game_SetVarOn(Game_Object(OBJ_scroll), VAR_v_scrollx, FlightCamera() - FLIGHT_PAN_STEP);
        if (FlightCamera() <= GameValue(FLIGHT_PAN_BACK_TO))
        {
            StageController_SetFlag(FLIGHT_SEEN);
            StoryScene_Lock(false);
            Game_SetVarOn(Game_Object(OBJ_scroll), VAR_scroll_mode, 0);
        }
    }
}
