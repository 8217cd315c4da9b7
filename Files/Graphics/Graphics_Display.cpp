// Display hooks used outside the graphics layer.
#include "Files/Graphics/Graphics_Display.h"

void GR_Display_BeforeDialog() {}
