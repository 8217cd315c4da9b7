// Function_Camera: the camera and view built-ins: creating, destroying, applying and querying
// cameras, changing their rectangle, follow settings, scripts and matrices, and reading and
// writing the current room's 8 view slots.
#pragma once

// Registers the 33 camera and 14 view names in their fixed order. The runner calls it before
// any other group so that these names hold the first built-in indices.
void Function_Camera_Register();
