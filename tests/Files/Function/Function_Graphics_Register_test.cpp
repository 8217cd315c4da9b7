// The drawing family's registration: every name in its fixed order with its argument count,
// and the names that share one implementation bound to the same function.
#include "Files/Function/Function_Graphics.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"

namespace
{
struct GraphicsRegRow
{
    const char* name;
    int32_t argumentCount;
};

// The whole family in registration order.
const GraphicsRegRow kGraphicsRegRows[] = {
    {"display_get_width", 0},
    {"display_get_height", 0},
    {"display_get_colordepth", 0},
    {"display_get_frequency", 0},
    {"display_get_orientation", 0},
    {"display_set_size", 2},
    {"display_set_colordepth", 1},
    {"display_set_frequency", 1},
    {"display_set_all", 4},
    {"display_test_all", 4},
    {"display_reset", 1},
    {"display_mouse_get_x", 0},
    {"display_mouse_get_y", 0},
    {"display_mouse_set", 2},
    {"draw_enable_drawevent", 1},
    {"display_get_windows_vertex_buffer_method", 0},
    {"display_get_windows_alternate_sync", 0},
    {"display_set_windows_vertex_buffer_method", 1},
    {"display_set_windows_alternate_sync", 1},
    {"display_set_ui_visibility", 1},
    {"display_set_timing_method", 1},
    {"display_get_timing_method", 0},
    {"display_set_sleep_margin", 1},
    {"display_get_sleep_margin", 0},
    {"window_set_visible", 1},
    {"window_get_visible", 0},
    {"window_set_fullscreen", 1},
    {"window_get_fullscreen", 0},
    {"window_set_showborder", 1},
    {"window_get_showborder", 0},
    {"window_set_showicons", 1},
    {"window_get_showicons", 0},
    {"window_set_stayontop", 1},
    {"window_get_stayontop", 0},
    {"window_set_sizeable", 1},
    {"window_get_sizeable", 0},
    {"window_set_caption", 1},
    {"window_get_caption", 0},
    {"window_set_cursor", 1},
    {"window_get_cursor", 0},
    {"window_set_color", 1},
    {"window_set_colour", 1},
    {"window_get_color", 0},
    {"window_get_colour", 0},
    {"window_set_min_width", 1},
    {"window_set_max_width", 1},
    {"window_set_min_height", 1},
    {"window_set_max_height", 1},
    {"window_set_position", 2},
    {"window_set_size", 2},
    {"window_set_rectangle", 4},
    {"window_center", 0},
    {"window_default", 0},
    {"window_get_x", 0},
    {"window_get_y", 0},
    {"window_get_width", 0},
    {"window_get_height", 0},
    {"window_get_visible_rects", 4},
    {"window_mouse_get_x", 0},
    {"window_mouse_get_y", 0},
    {"window_mouse_set", 2},
    {"window_view_mouse_get_x", 1},
    {"window_view_mouse_get_y", 1},
    {"window_view_mouse_set", 3},
    {"window_views_mouse_get_x", 0},
    {"window_views_mouse_get_y", 0},
    {"window_views_mouse_set", 2},
    {"screen_save", 1},
    {"screen_save_part", 5},
    {"draw_getpixel", 2},
    {"draw_getpixel_ext", 2},
    {"draw_set_color", 1},
    {"draw_set_colour", 1},
    {"draw_set_alpha", 1},
    {"draw_get_color", 0},
    {"draw_get_colour", 0},
    {"draw_get_alpha", 0},
    {"make_color", 3},
    {"make_colour", 3},
    {"make_color_rgb", 3},
    {"make_colour_rgb", 3},
    {"make_color_hsv", 3},
    {"make_colour_hsv", 3},
    {"color_get_red", 1},
    {"colour_get_red", 1},
    {"color_get_green", 1},
    {"colour_get_green", 1},
    {"color_get_blue", 1},
    {"colour_get_blue", 1},
    {"color_get_hue", 1},
    {"colour_get_hue", 1},
    {"color_get_saturation", 1},
    {"colour_get_saturation", 1},
    {"color_get_value", 1},
    {"colour_get_value", 1},
    {"merge_color", 3},
    {"merge_colour", 3},
    {"draw_set_blend_mode", 1},
    {"draw_set_blend_mode_ext", 2},
    {"draw_set_color_write_enable", 4},
    {"draw_set_colour_write_enable", 4},
    {"draw_set_alpha_test", 1},
    {"draw_set_alpha_test_ref_value", 1},
    {"draw_get_alpha_test", 0},
    {"draw_get_alpha_test_ref_value", 0},
    {"draw_clear", 1},
    {"draw_clear_alpha", 2},
    {"draw_point", 2},
    {"draw_line", 4},
    {"draw_line_width", 5},
    {"draw_rectangle", 5},
    {"draw_roundrect", 5},
    {"draw_roundrect_ext", 7},
    {"draw_triangle", 7},
    {"draw_circle", 4},
    {"draw_ellipse", 5},
    {"draw_arrow", 5},
    {"draw_button", 5},
    {"draw_healthbar", 11},
    {"draw_path", 4},
    {"draw_point_color", 3},
    {"draw_point_colour", 3},
    {"draw_line_color", 6},
    {"draw_line_colour", 6},
    {"draw_line_width_color", 7},
    {"draw_line_width_colour", 7},
    {"draw_rectangle_color", 9},
    {"draw_rectangle_colour", 9},
    {"draw_roundrect_color", 7},
    {"draw_roundrect_colour", 7},
    {"draw_roundrect_color_ext", 9},
    {"draw_roundrect_colour_ext", 9},
    {"draw_triangle_color", 10},
    {"draw_triangle_colour", 10},
    {"draw_circle_color", 6},
    {"draw_circle_colour", 6},
    {"draw_ellipse_color", 7},
    {"draw_ellipse_colour", 7},
    {"draw_get_circle_precision", 0},
    {"draw_set_circle_precision", 1},
    {"draw_primitive_begin", 1},
    {"draw_primitive_begin_texture", 2},
    {"draw_primitive_end", 0},
    {"draw_vertex", 2},
    {"draw_vertex_color", 4},
    {"draw_vertex_colour", 4},
    {"draw_vertex_texture", 4},
    {"draw_vertex_texture_color", 6},
    {"draw_vertex_texture_colour", 6},
    {"sprite_get_uvs", 2},
    {"background_get_uvs", 2},
    {"font_get_uvs", 2},
    {"sprite_get_texture", 2},
    {"background_get_texture", 1},
    {"font_get_texture", 1},
    {"texture_exists", 1},
    {"texture_set_interpolation", 1},
    {"texture_set_interpolation_ext", 2},
    {"texture_set_blending", 1},
    {"texture_set_repeat", 1},
    {"texture_set_repeat_ext", 2},
    {"texture_get_width", 1},
    {"texture_get_height", 1},
    {"texture_preload", 1},
    {"texture_set_priority", 2},
    {"texture_global_scale", 1},
    {"texture_get_uvs", 1},
    {"draw_get_font", 0},
    {"draw_set_font", 1},
    {"draw_get_halign", 0},
    {"draw_set_halign", 1},
    {"draw_get_valign", 0},
    {"draw_set_valign", 1},
    {"string_width", 1},
    {"string_height", 1},
    {"string_width_ext", 3},
    {"string_height_ext", 3},
    {"draw_text", 3},
    {"draw_text_ext", 5},
    {"draw_text_transformed", 6},
    {"draw_text_ext_transformed", 8},
    {"draw_text_color", 8},
    {"draw_text_colour", 8},
    {"draw_text_transformed_color", 11},
    {"draw_text_transformed_colour", 11},
    {"draw_text_ext_color", 10},
    {"draw_text_ext_colour", 10},
    {"draw_text_ext_transformed_color", 13},
    {"draw_text_ext_transformed_colour", 13},
    {"collision_shape", 9},
    {"draw_self", 0},
    {"draw_sprite", 4},
    {"draw_shape", 11},
    {"draw_shape_string", 10},
    {"draw_sprite_ext", 9},
    {"draw_sprite_pos", 11},
    {"draw_sprite_stretched", 6},
    {"draw_sprite_stretched_ext", 8},
    {"draw_sprite_part", 8},
    {"draw_sprite_part_ext", 12},
    {"draw_sprite_general", 16},
    {"draw_sprite_tiled", 4},
    {"draw_sprite_tiled_ext", 8},
    {"draw_background", 3},
    {"draw_background_ext", 8},
    {"draw_background_stretched", 5},
    {"draw_background_stretched_ext", 7},
    {"draw_background_part", 7},
    {"draw_background_part_ext", 11},
    {"draw_background_general", 15},
    {"draw_background_tiled", 3},
    {"draw_background_tiled_ext", 7},
    {"shader_enable_corner_id", 1},
    {"tile_get_x", 1},
    {"tile_get_y", 1},
    {"tile_get_left", 1},
    {"tile_get_top", 1},
    {"tile_get_width", 1},
    {"tile_get_height", 1},
    {"tile_get_depth", 1},
    {"tile_get_visible", 1},
    {"tile_get_xscale", 1},
    {"tile_get_yscale", 1},
    {"tile_get_blend", 1},
    {"tile_get_alpha", 1},
    {"tile_get_background", 1},
    {"tile_set_visible", 2},
    {"tile_set_background", 2},
    {"tile_set_region", 5},
    {"tile_set_position", 3},
    {"tile_set_depth", 2},
    {"tile_set_scale", 3},
    {"tile_set_blend", 2},
    {"tile_set_alpha", 2},
    {"tile_get_count", 0},
    {"tile_get_id", 1},
    {"tile_get_ids", 0},
    {"tile_get_ids_at_depth", 1},
    {"tile_add", 8},
    {"tile_exists", 1},
    {"tile_delete", 1},
    {"tile_layer_hide", 1},
    {"tile_layer_show", 1},
    {"tile_layer_delete", 1},
    {"tile_layer_shift", 3},
    {"tile_layer_find", 3},
    {"tile_layer_delete_at", 3},
    {"tile_layer_depth", 2},
    {"surface_create", 2},
    {"surface_create_ext", 3},
    {"surface_create_special", 3},
    {"surface_resize", 3},
    {"surface_free", 1},
    {"surface_exists", 1},
    {"surface_get_width", 1},
    {"surface_get_height", 1},
    {"surface_get_texture", 1},
    {"surface_get_target", 0},
    {"surface_set_target", 1},
    {"surface_get_target_ext", 1},
    {"surface_set_target_ext", 2},
    {"surface_reset_target", 0},
    {"surface_depth_disable", 1},
    {"surface_get_depth_disable", 0},
    {"draw_surface", 3},
    {"draw_surface_ext", 8},
    {"draw_surface_stretched", 5},
    {"draw_surface_stretched_ext", 7},
    {"draw_surface_part", 7},
    {"draw_surface_part_ext", 11},
    {"draw_surface_general", 15},
    {"draw_surface_tiled", 3},
    {"draw_surface_tiled_ext", 7},
    {"surface_save", 2},
    {"surface_save_part", 6},
    {"surface_getpixel", 3},
    {"surface_getpixel_ext", 3},
    {"surface_copy", 4},
    {"surface_copy_part", 8},
    {"skeleton_animation_set", 1},
    {"skeleton_animation_get", 0},
    {"skeleton_animation_mix", 3},
    {"skeleton_animation_set_ext", 2},
    {"skeleton_animation_get_ext", 1},
    {"skeleton_animation_get_duration", 1},
    {"skeleton_animation_get_frames", 1},
    {"skeleton_animation_clear", 1},
    {"skeleton_skin_set", 2},
    {"skeleton_skin_get", 2},
    {"skeleton_attachment_set", 2},
    {"skeleton_attachment_get", 2},
    {"skeleton_attachment_create", 8},
    {"skeleton_attachment_create_colour", 10},
    {"skeleton_attachment_create_color", 10},
    {"skeleton_collision_draw_set", 1},
    {"skeleton_bone_data_get", 2},
    {"skeleton_bone_data_set", 2},
    {"skeleton_bone_state_get", 2},
    {"skeleton_bone_state_set", 2},
    {"draw_skeleton", 11},
    {"draw_skeleton_time", 11},
    {"draw_skeleton_instance", 4},
    {"draw_skeleton_collision", 9},
    {"draw_enable_skeleton_blendmodes", 1},
    {"draw_get_enable_skeleton_blendmodes", 0},
    {"skeleton_animation_list", 2},
    {"skeleton_skin_list", 2},
    {"skeleton_bone_list", 2},
    {"skeleton_slot_list", 2},
    {"skeleton_slot_data", 2},
    {"skeleton_slot_data_instance", 1},
    {"skeleton_slot_colour_set", 3},
    {"skeleton_slot_color_set", 3},
    {"skeleton_slot_colour_get", 1},
    {"skeleton_slot_color_get", 1},
    {"skeleton_slot_alpha_get", 1},
    {"skeleton_animation_get_frame", 1},
    {"skeleton_animation_set_frame", 2},
    {"skeleton_get_minmax", 0},
    {"skeleton_get_num_bounds", 0},
    {"skeleton_get_bounds", 1},
    {"skeleton_find_slot", 3},
    {"draw_enable_swf_aa", 1},
    {"draw_set_swf_aa_level", 1},
    {"draw_get_swf_aa_level", 0},
};

class GraphicsRegistration : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Function_Clear();
        Function_Graphics_Register();
    }
    void TearDown() override { Function_Clear(); }

    BuiltinFunction FunctionOf(const std::string& name)
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name.c_str(), &id)) << name;
        return id >= 0 ? BuiltinFunctions[id].function : nullptr;
    }
};

TEST_F(GraphicsRegistration, TheTableHoldsTheFamilyInOrderWithItsArgumentCounts)
{
    const int32_t expected = static_cast<int32_t>(sizeof kGraphicsRegRows / sizeof kGraphicsRegRows[0]);
    ASSERT_EQ(BuiltinFunctionCount, expected);
    std::map<std::string, int> prefixes;
    for (int32_t i = 0; i < expected; ++i)
    {
        const BuiltinFunctionEntry& row = BuiltinFunctions[i];
        EXPECT_STREQ(row.name, kGraphicsRegRows[i].name) << "row " << i;
        EXPECT_EQ(row.argumentCount, kGraphicsRegRows[i].argumentCount) << row.name;
        EXPECT_NE(row.function, nullptr) << row.name;
        const std::string name = row.name;
        std::string prefix = name.substr(0, name.find('_') + 1);
        if (prefix != "draw_" && prefix != "window_" && prefix != "skeleton_" && prefix != "tile_" &&
            prefix != "display_" && prefix != "surface_" && prefix != "texture_")
            prefix = "others";
        ++prefixes[prefix];
    }
    const std::map<std::string, int> counts = {{"draw_", 119},   {"window_", 43},  {"skeleton_", 37},
                                               {"tile_", 35},    {"display_", 23}, {"surface_", 22},
                                               {"texture_", 12}, {"others", 34}};
    EXPECT_EQ(prefixes, counts);
}

TEST_F(GraphicsRegistration, SharedNamesAreBoundToOneFunction)
{
    // Every colour name has its color spelling on the same function, and the reverse.
    int pairs = 0;
    for (const GraphicsRegRow& row : kGraphicsRegRows)
    {
        std::string name = row.name;
        const size_t at = name.find("colour");
        if (at == std::string::npos) continue;
        std::string other = name;
        other.replace(at, 6, "color");
        EXPECT_EQ(FunctionOf(name), FunctionOf(other)) << name;
        ++pairs;
    }
    EXPECT_GT(pairs, 0);
    for (const GraphicsRegRow& row : kGraphicsRegRows)
    {
        std::string name = row.name;
        const size_t at = name.find("color");
        if (at == std::string::npos || name.find("colordepth") != std::string::npos) continue;
        std::string other = name;
        other.replace(at, 5, "colour");
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(other.c_str(), &id)) << name;
    }
    const char* const sameFunction[][2] = {
        {"make_colour", "make_colour_rgb"},
        {"make_color", "make_colour_rgb"},
        {"skeleton_animation_get", "skeleton_animation_get_ext"},
    };
    for (const auto& p : sameFunction)
        EXPECT_EQ(FunctionOf(p[0]), FunctionOf(p[1])) << p[0];
    EXPECT_NE(FunctionOf("make_colour_rgb"), FunctionOf("make_colour_hsv"));
}
} // namespace
