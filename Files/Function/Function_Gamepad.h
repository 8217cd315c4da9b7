// Function_Gamepad: the gamepad_* built-ins over the gamepad slots and the mapping database.
#pragma once

#include <cstdint>

// The built-in codes above 32767 (gp_face1 .. gp_axisrv) as the slot's button or axis flags:
// the pad layout on slots 0-3, the standard layout (or the controller's own order) elsewhere.
int32_t Gamepad_MapButton(int32_t device, int32_t code);
int32_t Gamepad_MapAxis(int32_t device, int32_t code);

// Adds the family's rows in order, then loads the mapping database and starts the device layer.
void Gamepad_RegisterBuiltins();
