// Function_Tile: the legacy tile built-ins over the running room's tile table (add, query,
// change and remove one tile by id, or every tile of one depth).
#pragma once

// The rows of the drawing family: tile_get_x/1 ... tile_layer_depth/2.
void Function_Tile_AddRows();
