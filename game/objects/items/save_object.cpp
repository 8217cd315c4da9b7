// The save point: a player who has been away from it and then touches it for five steps (or a
// room controller's request, ten steps after it is made) writes the game into the slot in
// play, with the point's own place as where a load puts the player back. The save sound plays
// and a sequence follows: 43 steps on, the caption rises above the point and the stage 00
// character reacts; 163 steps after the save the point may save again. Far off the view,
// paused or in a time stop it stands.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StandingPoint.h"

namespace
{
// The player's depth plus this is the point's.
constexpr int SAVE_POINT_DEPTH_BEHIND = 50;
// Active only within this far outside the view.
constexpr int SAVE_POINT_ACTIVE_X = 320, SAVE_POINT_ACTIVE_Y = 256;
// The contact rectangle, from (x - 16, y - 96) to (x + 16, y).
constexpr int SAVE_CONTACT_HALF_WIDTH = 16, SAVE_CONTACT_HEIGHT = 96;
// The surroundings circle, around (x, y - 48): a player outside it has left the point.
constexpr int SAVE_SURROUNDINGS_ABOVE = 48, SAVE_SURROUNDINGS_RADIUS = 128;
// The contact step that saves, and the step of a requested save that saves.
constexpr int SAVE_CONTACT_STEPS = 5;
constexpr int SAVE_AUTO_STEPS = 10;
constexpr int SAVE_SOUND = 97;
// The sequence: its first timer grows by a half a step up to this, then its second counts the
// steps to its end; the caption is made 80 pixels above the point at depth 0.
constexpr double SAVE_FLAME_RATE = 0.5;
constexpr int SAVE_FLAME_FULL = 22;
constexpr int SAVE_SEQUENCE_STEPS = 120;
constexpr int SAVE_CAPTION_ABOVE = 80, SAVE_CAPTION_DEPTH = 0;

bool PlayerInRectangle(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    return Game_Call(self, other, FN_collision_rectangle, x - SAVE_CONTACT_HALF_WIDTH,
                     y - SAVE_CONTACT_HEIGHT, x + SAVE_CONTACT_HALF_WIDTH, y, Game_Object(OBJ_player), true,
                     true) != TARGET_NOONE;
}

bool PlayerNearby(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self) - SAVE_SURROUNDINGS_ABOVE,
                     SAVE_SURROUNDINGS_RADIUS, Game_Object(OBJ_player), true, true) != TARGET_NOONE;
}

// The save into the slot in play (its result is not looked at), the sound, and the sequence
// begun with the point blocked and the request done.
void Save(CInstance* self, CInstance* other)
{
    Game_Script(psl_Script_load_save_data, self, other, 1, Game_Global(VAR_savenumber), Game_X(self),
                Game_Y(self), 0);
    Game_Sound(self, other, SAVE_SOUND);
    Game_Var(self, VAR_save_complete) = 1;
    Game_Var(self, VAR_leave) = 0;
    Game_Var(self, VAR_auto_save) = 0;
    Game_Var(self, VAR_auto_count) = 0;
}

// The sequence's second part: in its first step the character reacts and the caption is made.
void RunSequence(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_save_complete_count);
    count += 1;
    if (count != 1) return;
    if (Game_Exists(self, other, OBJ_bessim_ob)) Game_SetVarOn(Game_Object(OBJ_bessim_ob), VAR_save, 1);
    Game_Make(self, other, Game_X(self), Game_Y(self) - SAVE_CAPTION_ABOVE, SAVE_CAPTION_DEPTH,
              OBJ_save_complete_v);
}
} // namespace

void psl_Object_save_object_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (GameVariable var :
         {VAR_save_count, VAR_save_complete, VAR_save_complete_count, VAR_save_flame, VAR_leave})
        Game_Var(self, var) = 0;
    if (Game_Exists(self, other, OBJ_player))
        Game_SetBuiltin(self, BV_depth,
                        Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + SAVE_POINT_DEPTH_BEHIND);
    Game_Var(self, VAR_auto_save) = 0;
    Game_Var(self, VAR_auto_count) = 0;
}

GAME_PRECREATE_INHERITED(save_object)

// Contact counts only outside the sequence; the surroundings test runs always, so a player who
// walks off during the sequence finds the point ready when it ends. The count must be exactly
// 5 to save: one that passes 5 while the player has not been away goes on and never saves.
void psl_Object_save_object_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StandingPointGate(self, other, SAVE_POINT_ACTIVE_X, SAVE_POINT_ACTIVE_Y)) return;
    if (Game_Var(self, VAR_auto_save)) Game_Var(self, VAR_auto_count) += 1;
    if (!Game_Var(self, VAR_save_complete))
    {
        if (PlayerInRectangle(self, other)) Game_Var(self, VAR_save_count) += 1;
        if ((Game_Var(self, VAR_save_count) == SAVE_CONTACT_STEPS && Game_Var(self, VAR_leave)) ||
            Game_Var(self, VAR_auto_count) >= SAVE_AUTO_STEPS)
            Save(self, other);
    }
    if (!PlayerNearby(self, other))
    {
        Game_Var(self, VAR_save_count) = 0;
        Game_Var(self, VAR_leave) = 1;
    }
    GameValue& flame = Game_Var(self, VAR_save_flame);
    if (Game_Var(self, VAR_save_complete))
        flame += SAVE_FLAME_RATE;
    else
        flame = 0;
    if (Game_Var(self, VAR_save_complete) && Game_Var(self, VAR_save_flame) >= SAVE_FLAME_FULL)
        RunSequence(self, other);
    GameValue& count = Game_Var(self, VAR_save_complete_count);
    if (count >= SAVE_SEQUENCE_STEPS)
    {
        count = 0;
        Game_Var(self, VAR_save_complete) = 0;
    }
}

void psl_Object_save_object_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawStandingPoint(self, other);
}

void psl_Object_save_object_Draw_73(CInstance*, CInstance*)
{
    GameFrame frame;
}
