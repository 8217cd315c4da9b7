// Sections of the shop whose features come later: empty until then.
#include "game/objects/shop/Purchase.h"

void Purchase_ItemList(CInstance*, CInstance*) {}
void Purchase_ItemRowReset(CInstance*, CInstance*) {}
void Purchase_QuantityDialog(CInstance*, CInstance*) {}
void Purchase_BossRushDialog(CInstance*, CInstance*) {}
void Purchase_QuantityReset(CInstance*, CInstance*) {}
void Purchase_CursorEase(CInstance*, CInstance*) {}
void Purchase_Prices(CInstance*, CInstance*) {}
void Purchase_ArrowPhase(CInstance*, CInstance*) {}
void Purchase_Description(CInstance*, CInstance*) {}
