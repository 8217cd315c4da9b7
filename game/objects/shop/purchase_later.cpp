// Sections of the shop whose features come later: empty until then.
#include "game/objects/shop/Purchase.h"

void Purchase_CursorEase(CInstance*, CInstance*) {}
void Purchase_ArrowPhase(CInstance*, CInstance*) {}
void Purchase_Description(CInstance*, CInstance*) {}
