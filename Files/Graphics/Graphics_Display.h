// Display hooks used outside the graphics layer.
#pragma once

// Called before the error dialog is shown; nothing needs doing on this platform.
void GR_Display_BeforeDialog();
