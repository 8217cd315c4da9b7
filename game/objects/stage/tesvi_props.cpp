// The workshop character's props. Her object, which she places beside herself, counts the
// steps it has been there (`count`, read by the stage controller to open her dialogue): not
// while the game is paused, while time is stopped or while it is far outside the view. The
// laboratory piece, placed by the room, stands behind her and her object. Both show the
// sprite their object has and draw as the stage objects do.
#include "game/shapes/WorkshopCharacter.h"

namespace
{
constexpr int LABORATORY_DEPTH = 570;
} // namespace

GAME_PRECREATE_INHERITED(tesvi_ob)

void psl_Object_tesvi_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
}

void psl_Object_tesvi_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Workshop_Gate(self, other, true)) return;
    Game_Var(self, VAR_count) += 1;
}

void psl_Object_tesvi_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_Draw(self, other);
}

GAME_PRECREATE_INHERITED(stage00_tesvi_labo_ob)

void psl_Object_stage00_tesvi_labo_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, LABORATORY_DEPTH);
}

void psl_Object_stage00_tesvi_labo_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_Draw(self, other);
}
