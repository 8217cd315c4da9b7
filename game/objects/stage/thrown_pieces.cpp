// The thrown can, which pops out of the recovery point, and the pieces of a broken chandelier:
// both bounce about as the bouncing piece does. The can lies and rolls once settled, sounds
// its bounces and floats in water; a piece is silent, falls through water and goes once settled.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/BouncingPiece.h"

void psl_Object_akikan_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_BouncingPieceCreate(self, other);
}

GAME_PRECREATE_INHERITED(akikan_ob)

void psl_Object_akikan_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_BouncingPieceStep(self, other, GAME_BOUNCING_CAN);
}

void psl_Object_akikan_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_BouncingPieceDraw(self, other);
}

void psl_Object_drop_chandelier_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_BouncingPieceCreate(self, other);
}

GAME_PRECREATE_INHERITED(drop_chandelier)

void psl_Object_drop_chandelier_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_BouncingPieceStep(self, other, GAME_BOUNCING_DEBRIS);
}

void psl_Object_drop_chandelier_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_BouncingPieceDraw(self, other);
}
