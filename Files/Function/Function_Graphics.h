// Function_Graphics: the drawing built-ins that draw no resource (draw state, colours, shapes,
// user primitives, pixel reads), the drawing switches other modules read, the colour functions
// compiled game code calls directly, and the registration of the drawing family.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// ---- Switches (plain globals, read by other modules) -----------------------------------------
// The draw-event switch is DrawEventsEnabled (Room_Mainloop): draw_enable_drawevent sets it.

// The corner-id switch is the quad writers' (GR_Quad_SetCornerIds): shader_enable_corner_id
// sets it.
// Vector-sprite anti-aliasing: off, level 1.0 at start (the level is kept within 0..1).
extern bool SwfAntiAliasSwitch;
extern float SwfAntiAliasLevel;
// Skeleton drawing uses its own blend modes: off at start.
extern bool SkeletonBlendModesSwitch;

// Relaunch: every switch above, and the corner ids, back to their start values.
void Function_Graphics_ResetSwitches();

// ---- Colour functions called by compiled game code -------------------------------------------

// ((b << 8) + g) << 8 + r in 32-bit arithmetic, no masking of the parts.
int32_t Colour_MakeFromRGB(int32_t r, int32_t g, int32_t b);
int32_t Colour_GetRed(int32_t colour);   // colour & 0xFF
int32_t Colour_GetGreen(int32_t colour); // (colour >> 8) & 0xFF
int32_t Colour_GetBlue(int32_t colour);  // (colour >> 16) & 0xFF, arithmetic shift first

// ---- Pixel reads -----------------------------------------------------------------------------

// The pixel of the current target that shows room position (x, y) through the view being
// drawn. Null (the start value, until views map positions) = the coordinates rounded.
extern bool (*Draw_RoomToPixel)(int32_t view, float x, float y, int32_t* px, int32_t* py);

// ---- Registration ----------------------------------------------------------------------------

// Enters the drawing family into the built-in table in its registration order (group
// "Graphic..").
void Function_Graphics_Register();

#define GRAPHICS_BUILTIN(name)                                                                               \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
GRAPHICS_BUILTIN(draw_enable_drawevent);
GRAPHICS_BUILTIN(draw_getpixel);
GRAPHICS_BUILTIN(draw_getpixel_ext);
GRAPHICS_BUILTIN(draw_set_colour);
GRAPHICS_BUILTIN(draw_set_alpha);
GRAPHICS_BUILTIN(draw_get_colour);
GRAPHICS_BUILTIN(draw_get_alpha);
GRAPHICS_BUILTIN(make_colour_rgb);
GRAPHICS_BUILTIN(make_colour_hsv);
GRAPHICS_BUILTIN(colour_get_red);
GRAPHICS_BUILTIN(colour_get_green);
GRAPHICS_BUILTIN(colour_get_blue);
GRAPHICS_BUILTIN(colour_get_hue);
GRAPHICS_BUILTIN(colour_get_saturation);
GRAPHICS_BUILTIN(colour_get_value);
GRAPHICS_BUILTIN(merge_colour);
GRAPHICS_BUILTIN(draw_set_blend_mode);
GRAPHICS_BUILTIN(draw_set_blend_mode_ext);
GRAPHICS_BUILTIN(draw_set_colour_write_enable);
GRAPHICS_BUILTIN(draw_set_alpha_test);
GRAPHICS_BUILTIN(draw_set_alpha_test_ref_value);
GRAPHICS_BUILTIN(draw_get_alpha_test);
GRAPHICS_BUILTIN(draw_get_alpha_test_ref_value);
GRAPHICS_BUILTIN(draw_clear);
GRAPHICS_BUILTIN(draw_clear_alpha);
GRAPHICS_BUILTIN(draw_point);
GRAPHICS_BUILTIN(draw_line);
GRAPHICS_BUILTIN(draw_line_width);
GRAPHICS_BUILTIN(draw_rectangle);
GRAPHICS_BUILTIN(draw_roundrect);
GRAPHICS_BUILTIN(draw_roundrect_ext);
GRAPHICS_BUILTIN(draw_triangle);
GRAPHICS_BUILTIN(draw_circle);
GRAPHICS_BUILTIN(draw_ellipse);
GRAPHICS_BUILTIN(draw_arrow);
GRAPHICS_BUILTIN(draw_button);
GRAPHICS_BUILTIN(draw_healthbar);
GRAPHICS_BUILTIN(draw_path);
GRAPHICS_BUILTIN(draw_point_colour);
GRAPHICS_BUILTIN(draw_line_colour);
GRAPHICS_BUILTIN(draw_line_width_colour);
GRAPHICS_BUILTIN(draw_rectangle_colour);
GRAPHICS_BUILTIN(draw_roundrect_colour);
GRAPHICS_BUILTIN(draw_roundrect_colour_ext);
GRAPHICS_BUILTIN(draw_triangle_colour);
GRAPHICS_BUILTIN(draw_circle_colour);
GRAPHICS_BUILTIN(draw_ellipse_colour);
GRAPHICS_BUILTIN(draw_get_circle_precision);
GRAPHICS_BUILTIN(draw_set_circle_precision);
GRAPHICS_BUILTIN(draw_primitive_begin);
GRAPHICS_BUILTIN(draw_primitive_begin_texture);
GRAPHICS_BUILTIN(draw_primitive_end);
GRAPHICS_BUILTIN(draw_vertex);
GRAPHICS_BUILTIN(draw_vertex_colour);
GRAPHICS_BUILTIN(draw_vertex_texture);
GRAPHICS_BUILTIN(draw_vertex_texture_colour);
GRAPHICS_BUILTIN(shader_enable_corner_id);
GRAPHICS_BUILTIN(draw_enable_skeleton_blendmodes);
GRAPHICS_BUILTIN(draw_get_enable_skeleton_blendmodes);
GRAPHICS_BUILTIN(draw_enable_swf_aa);
GRAPHICS_BUILTIN(draw_set_swf_aa_level);
GRAPHICS_BUILTIN(draw_get_swf_aa_level);
#undef GRAPHICS_BUILTIN
