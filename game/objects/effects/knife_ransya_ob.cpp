// The overlay on the player during the rapid knife throw: it sits on the player's drawn image,
// 10 in front of it, copying its place and facing every step. It is held for the first 40 steps
// of a time stop and while the player is held still.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int RAPID_OVERLAY_IN_FRONT = 10;
constexpr double RAPID_OVERLAY_STOP_HOLD = 40;

void FollowVision(CInstance* self)
{
    const int32_t vision = Game_Object(OBJ_player_vision);
    Game_SetBuiltin(self, BV_image_xscale, Game_BuiltinOf(vision, BV_image_xscale));
    Game_SetBuiltin(self, BV_x, Game_BuiltinOf(vision, BV_x));
    Game_SetBuiltin(self, BV_y, Game_BuiltinOf(vision, BV_y));
}
} // namespace

GAME_PRECREATE_INHERITED(knife_ransya_ob)

void psl_Object_knife_ransya_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    FollowVision(self);
    Game_SetBuiltin(self, BV_depth,
                    Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth) - RAPID_OVERLAY_IN_FRONT);
}

void psl_Object_knife_ransya_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    bool held;
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0))
        held = Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) < RAPID_OVERLAY_STOP_HOLD;
    else
        held = Game_FirstVarOr(OBJ_player, VAR_stop, 0).Bool();
    Game_SetBuiltin(self, BV_image_speed, held ? 0 : 1);
    FollowVision(self);
}
