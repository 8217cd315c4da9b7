// The engineer as she jumps out of her robot: she falls 6 pixels a step to the ground, lands
// crouching (with her landing sound) and stands; sent back by her stage controller she turns,
// crouches, then rises 5 pixels a step until she is back in the robot, which she sets on its
// way home. Nothing gates her step; the engine draws her.
#include "game/objects/stage/TesviRobo.h"
#include "game/runtime/Game_StartValues.h"

namespace
{
constexpr int ENGINEER_AIRBORNE = 854;
constexpr int ENGINEER_CROUCH = 855;
constexpr int ENGINEER_STAND = 833;
constexpr int ENGINEER_LANDS = 14;
constexpr double ENGINEER_FALL = 6;
constexpr double ENGINEER_RISE = 5;
constexpr double ENGINEER_FEET = 32;
constexpr int ENGINEER_LIFTS = 6;
constexpr double ENGINEER_RISE_AT = 15;
constexpr double ENGINEER_STAND_FRAME = 4;
// She is back in once at most this far below the robot's origin.
constexpr double ENGINEER_INSIDE = 9;

constexpr GameStartValue ENGINEER_START[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_landing, 0},
    {VAR_back_on, 0},
    {VAR_back_count, 0},
};

bool EngineerSolidBelow(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self) + ENGINEER_FEET).Bool();
}

void EngineerGoBack(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_back_count);
    count += 1;
    if (count == 1)
    {
        Game_SetBuiltin(self, BV_image_xscale, GameValue(0) - Game_Builtin(self, BV_image_xscale));
        Game_SetBuiltin(self, BV_sprite_index, ENGINEER_CROUCH);
    }
    if (count == ENGINEER_RISE_AT) Game_SetBuiltin(self, BV_sprite_index, ENGINEER_AIRBORNE);
    if (count < ENGINEER_RISE_AT) return;
    Game_SetBuiltin(self, BV_y, Game_Y(self) - ENGINEER_RISE);
    // The height test reads the first robot; the hand-over reaches every one.
    const int32_t robots = Game_Object(OBJ_tesvi_stage05_ivent_robo);
    if (Game_Exists(self, other, OBJ_tesvi_stage05_ivent_robo) &&
        Game_Y(self) <= Game_BuiltinOf(robots, BV_y) + ENGINEER_INSIDE)
    {
        Game_SetVarOn(robots, VAR_back_on, 1);
        Game_SetVarOn(robots, VAR_sprite_anim, ROBO_POSE_CLOSING);
        Game_Call(self, other, FN_instance_destroy);
    }
}
} // namespace

void psl_Object_tesvi_stage05_ivent_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, ENGINEER_START);
}

GAME_PRECREATE_INHERITED(tesvi_stage05_ivent)

void psl_Object_tesvi_stage05_ivent_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_back_on).Bool())
        EngineerGoBack(self, other);
    else if (Game_Var(self, VAR_landing).Bool())
    {
        if (Game_Builtin(self, BV_sprite_index) == ENGINEER_AIRBORNE)
        {
            Game_SetBuiltin(self, BV_sprite_index, ENGINEER_CROUCH);
            Game_Sound(self, other, ENGINEER_LANDS);
        }
        if (Game_Builtin(self, BV_sprite_index) == ENGINEER_CROUCH &&
            Game_Builtin(self, BV_image_index) >= ENGINEER_STAND_FRAME)
            Game_SetBuiltin(self, BV_sprite_index, ENGINEER_STAND);
    }
    else
    {
        Game_SetBuiltin(self, BV_y, Game_Y(self) + ENGINEER_FALL);
        if (EngineerSolidBelow(self, other))
        {
            Game_Var(self, VAR_landing) = 1;
            for (int i = 0; i < ENGINEER_LIFTS; ++i)
                if (EngineerSolidBelow(self, other)) Game_SetBuiltin(self, BV_y, Game_Y(self) - 1);
        }
    }
}
