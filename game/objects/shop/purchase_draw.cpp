// What the shop draws.
#include "game/objects/shop/Purchase.h"
#include "game/shapes/WhiteTransport.h"

void psl_Object_purchase_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

// The white screen of the transport, over everything else.
void psl_Object_purchase_Draw_75(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawTransport(self, other);
}
