// Room_ElementFunctions: the built-ins that create, find, read and change the background,
// sprite, tilemap and single-tile elements of a room's layers, the tilemap cell built-ins
// and the cell-value helpers. RoomLayers_Register registers them by these names.
#pragma once

#include <cstdint>

// Declares the script-callable functions for a layer's elements, plus two hooks through which
// drawing leaves this module. The functions share one signature so that they can sit in one
// registration table: the arguments come in as argc and args, the answer goes out through result,
// and the C++ return type stays void. Three kinds of subject appear: layer elements (F_layer_*,
// and F_tilemap_* for an existing tilemap), packed cell values (F_tile_*), and tile-set resources
// (F_tileset_*). Scripts normally create or look up an element first and then pass its id to the
// setters and getters. The types are used here just through pointers, so forward declarations are
// enough; sources that look inside them need the full definitions.
struct ScriptValue;
class CInstance;
class CBackground;
struct CLayerTilemapElement;

// How draw_tile and draw_tilemap hand their drawing on (the calling instance's depth, 0
// without one). Null until the renderer installs them: until then nothing is drawn.
extern void (*ElementDrawTileHook)(const CBackground* tileSet, uint32_t value, int32_t frame, float x,
                                   float y, float depth);
// Unlike the tile hook, this one gets no cell value or frame, so a renderer has to read what it
// needs about the map from the element, which it may not change through this const pointer. Both
// hooks are plain function pointers with one slot each: a second installation replaces the first,
// and a lambda with captures can't be stored. Because null is a normal state, test the pointer
// before every call. Positions travel as float, which holds whole numbers exactly up to 16777216;
// 16777217 would already be rounded.
extern void (*ElementDrawTilemapHook)(const CLayerTilemapElement* tilemap, float x, float y, float depth);

// Background elements (layer_background_change shares layer_background_sprite's implementation).
void F_layer_background_get_id(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
// As with the rest of the family, the valid arguments are args[0] to args[argc - 1]; with argc 2,
// reading args[2] would run past what the caller supplied.
void F_layer_background_exists(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
// Makes a layer element, which is not the same thing as the CBackground resource that the tile
// hook and the F_tileset_* functions deal with.
void F_layer_background_create(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
// Ends the life of an element, so an id that a script kept from the create or get_id call no
// longer names a usable element afterwards.
void F_layer_background_destroy(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                ScriptValue* args);
// From here to F_layer_background_change come the setters. Their names carry no "set", so the bare
// property name writes and the matching name with "get_" reads.
void F_layer_background_visible(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                ScriptValue* args);
// Horizontal and vertical tiling are separate properties with separate calls, so a background can
// repeat along one axis alone.
void F_layer_background_htiled(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
void F_layer_background_vtiled(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
void F_layer_background_xscale(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
void F_layer_background_yscale(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
void F_layer_background_stretch(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                ScriptValue* args);
void F_layer_background_blend(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
void F_layer_background_alpha(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
// The index is the animation frame being shown, while the speed below governs how that frame
// advances. Neither one selects the sprite.
void F_layer_background_index(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
void F_layer_background_speed(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
// Since this body also serves layer_background_change, an edit to it alters both script names at
// once.
void F_layer_background_sprite(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
// Kept as a declaration of its own although the behaviour is shared. It has no getter under its
// own name; F_layer_background_get_sprite reads the property it writes.
void F_layer_background_change(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
// Start of the background getters. A property added to the setters above needs its counterpart
// here, or scripts could write it without being able to read it back.
void F_layer_background_get_visible(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                    ScriptValue* args);
void F_layer_background_get_sprite(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
void F_layer_background_get_htiled(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
void F_layer_background_get_vtiled(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
void F_layer_background_get_xscale(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
void F_layer_background_get_yscale(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
void F_layer_background_get_stretch(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                    ScriptValue* args);
void F_layer_background_get_blend(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                  ScriptValue* args);
void F_layer_background_get_alpha(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                  ScriptValue* args);
void F_layer_background_get_index(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                  ScriptValue* args);
void F_layer_background_get_speed(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                  ScriptValue* args);

// Sprite elements.
void F_layer_sprite_get_id(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                           ScriptValue* args);
// Lets a script test an id before using it, which matters for ids kept across a destroy call.
void F_layer_sprite_exists(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                           ScriptValue* args);
void F_layer_sprite_create(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                           ScriptValue* args);
void F_layer_sprite_destroy(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                            ScriptValue* args);
// Replaces the sprite an existing element shows. There is no F_layer_sprite_sprite; the reading
// side of this call is F_layer_sprite_get_sprite.
void F_layer_sprite_change(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                           ScriptValue* args);
void F_layer_sprite_index(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);
void F_layer_sprite_speed(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);
void F_layer_sprite_xscale(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                           ScriptValue* args);
void F_layer_sprite_yscale(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                           ScriptValue* args);
// Rotation is offered for sprite elements but has no counterpart among the background or
// single-tile functions here.
void F_layer_sprite_angle(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);
void F_layer_sprite_blend(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);
void F_layer_sprite_alpha(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);
// Sprite elements have a position of their own, written one axis per call; the background family
// above has no x or y functions.
void F_layer_sprite_x(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_sprite_y(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_sprite_get_sprite(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
void F_layer_sprite_get_index(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
void F_layer_sprite_get_speed(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
void F_layer_sprite_get_xscale(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
void F_layer_sprite_get_yscale(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
void F_layer_sprite_get_angle(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
void F_layer_sprite_get_blend(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
void F_layer_sprite_get_alpha(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
// Each call fills one result, so reading a full position takes this call and the one for y.
void F_layer_sprite_get_x(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);
void F_layer_sprite_get_y(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);

// Tilemap elements and their cells.
void F_layer_tilemap_get_id(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                            ScriptValue* args);
void F_layer_tilemap_exists(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                            ScriptValue* args);
void F_layer_tilemap_create(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                            ScriptValue* args);
// The last of four F_layer_tilemap_* functions, which deal with the element's existence. Its
// contents and properties are handled by the F_tilemap_* functions that follow.
void F_layer_tilemap_destroy(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                             ScriptValue* args);
void F_tilemap_tileset(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tilemap_x(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tilemap_y(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Addresses the map by cell column and row, whereas the _at_pixel variant below takes a position
// in pixels. Mixing the two up still gives valid-looking numbers but reaches the wrong cell.
void F_tilemap_set(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tilemap_set_at_pixel(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                            ScriptValue* args);
void F_tilemap_get_tileset(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                           ScriptValue* args);
// Size of a single tile in pixels, not of the map. A map 20 cells wide with 32-pixel tiles covers
// 20 * 32 = 640 pixels. This file declares no setter for it, since the size belongs to the tile
// set.
void F_tilemap_get_tile_width(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
void F_tilemap_get_tile_height(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
// Map size counted in cells; unlike the tile size above, it can be changed, through
// F_tilemap_set_width and F_tilemap_set_height.
void F_tilemap_get_width(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tilemap_get_height(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);
// Here the setter does carry "set" in its name, unlike F_tilemap_x or F_tilemap_tileset, so the
// naming pattern of the family can't be relied on blindly.
void F_tilemap_set_width(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tilemap_set_height(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);
void F_tilemap_get_x(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tilemap_get_y(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tilemap_get(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tilemap_get_at_pixel(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                            ScriptValue* args);
// Gives the column under a pixel position rather than the cell's contents. Together with the row
// from the next function it can be passed on to F_tilemap_get or F_tilemap_set.
void F_tilemap_get_cell_x_at_pixel(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
void F_tilemap_get_cell_y_at_pixel(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
void F_tilemap_clear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// May run without a calling instance, so self has to be checked before its depth is read; the
// depth handed to the hook is then 0.
void F_draw_tilemap(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Needs no tilemap element: the tile set, the cell value and the frame reach the hook as separate
// arguments. The value stays a 32-bit unsigned integer on the way, because a float could not hold
// every such value exactly.
void F_draw_tile(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The global mask is one setting shared by the tilemaps, while F_tilemap_set_mask below works on
// one tilemap.
void F_tilemap_set_global_mask(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
void F_tilemap_get_global_mask(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                               ScriptValue* args);
void F_tilemap_set_mask(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tilemap_get_mask(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tilemap_get_frame(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Tile sets (backgrounds used as tile sets): their texture, texture coordinates and name.
void F_tileset_get_texture(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                           ScriptValue* args);
void F_tileset_get_uvs(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tileset_get_name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Cell values.
void F_tile_set_empty(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Works on a cell value, not on a stored cell. To alter a map, a script reads the value with
// F_tilemap_get, passes it through functions like this one, and writes the outcome back with
// F_tilemap_set.
void F_tile_set_index(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Flip, mirror and rotate are separate properties of the same value, so they can be combined by
// passing the result of one call into the next.
void F_tile_set_flip(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tile_set_mirror(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tile_set_rotate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tile_get_empty(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tile_get_index(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tile_get_flip(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tile_get_mirror(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_tile_get_rotate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Single tile elements.
void F_layer_tile_exists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Creates a free-standing tile element. Despite the similar names, F_layer_tile_* takes elements,
// F_tile_* takes cell values, and F_tilemap_* takes whole maps; their arguments are not
// interchangeable.
void F_layer_tile_create(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_tile_destroy(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);
// Pairs with F_layer_tile_get_sprite, as no setter here is named after the sprite.
void F_layer_tile_change(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_tile_xscale(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_tile_yscale(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_tile_blend(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_tile_alpha(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_tile_x(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_tile_y(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Chooses which part of the image the tile shows, which is a different matter from where the tile
// stands (F_layer_tile_x and F_layer_tile_y).
void F_layer_tile_region(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_tile_visible(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                          ScriptValue* args);
void F_layer_tile_get_sprite(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                             ScriptValue* args);
void F_layer_tile_get_xscale(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                             ScriptValue* args);
void F_layer_tile_get_yscale(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                             ScriptValue* args);
void F_layer_tile_get_blend(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                            ScriptValue* args);
void F_layer_tile_get_alpha(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                            ScriptValue* args);
void F_layer_tile_get_x(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_layer_tile_get_y(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// A region is more than one number, yet it has to leave through the single result value, unlike
// the scalar getters around it.
void F_layer_tile_get_region(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                             ScriptValue* args);
void F_layer_tile_get_visible(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                              ScriptValue* args);
