// Function_Surface: the script face of surfaces (creating, freeing, resizing, targets,
// drawing, copying, reading pixels back and saving them) and of saving the screen. The
// drawing family's registration adds their rows at their places in its order.
#pragma once

#include <cstdint>

// Compiled game code sets a surface target directly: Surface_SetTarget(slot 0, id).
bool Surface_SetTargetSimple(int32_t id);

// The rows of the drawing family: screen_save/1, screen_save_part/5.
void Function_Surface_AddScreenRows();
// The rows of the drawing family: surface_create/2 ... surface_copy_part/8.
void Function_Surface_AddRows();
