// The invisible block of the fifth stage's talisman gates and fire talismans. It is solid by
// being one of the collision test's listed kinds (no `collision_on`: solid wherever its mask
// lies); its own step stops one thrown knife a step that touches its box, which drops away
// with the knife's clang. It draws nothing.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/DoorKnifeStop.h"
#include "game/shapes/StepGate.h"

void psl_Object_w_or_b_col_Create_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

GAME_PRECREATE_INHERITED(w_or_b_col)

void psl_Object_w_or_b_col_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    Game_DoorStopsKnife(self, other, Game_Builtin(self, BV_bbox_left), Game_Builtin(self, BV_bbox_top),
                        Game_Builtin(self, BV_bbox_right), Game_Builtin(self, BV_bbox_bottom));
}

// An empty draw: the block's sprite is never drawn.
void psl_Object_w_or_b_col_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
